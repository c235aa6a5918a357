/*
 * Lets mkdtemp choose the unique part of the name, so callers with the same prefix get different
 * folders.
 */
#include "desktop/TempFolder.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace desktop {

std::optional<std::string> makeTempFolder(const std::string& prefix) {
    const char* tmp = std::getenv("TMPDIR");
    // A relative TMPDIR is passed over, so the returned path is absolute.
    std::string pattern = (tmp && tmp[0] == '/') ? tmp : "/tmp";
    pattern += "/" + prefix + "-XXXXXX";
    // mkdtemp writes the chosen letters over the X's in place, so it needs a writable,
    // zero-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) return std::nullopt;  // mkdtemp makes it 0700
    return std::string(buffer.data());
}

void removeFolder(const std::string& path) {
    std::error_code ec;
    // With an error code, a file system error does not throw.
    std::filesystem::remove_all(path, ec);
}

}  // namespace desktop
