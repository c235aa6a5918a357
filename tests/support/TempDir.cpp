/*
 * Makes a uniquely named folder for one object's lifetime and deletes it in the destructor. path_
 * doubles as the success flag: it stays empty when the folder could not be made, and writing,
 * reading and removal then do nothing.
 */
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/base/FileUtils.h"

namespace testsupport {

TempDir::TempDir(bool asWritablePath) {
    std::error_code ec;
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string;
    // afterwards it holds the folder's real name.
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "frostvale-test-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) {
        ADD_FAILURE() << "TempDir: cannot make a temporary folder";
        return;
    }
    path_ = pattern + "/";
    if (asWritablePath) engine::FileUtils::i().setWritablePath(path_);
}

TempDir::~TempDir() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

bool TempDir::write(const std::string& name, const std::string& content) const {
    if (path_.empty()) return false;
    std::filesystem::path full = file(name);
    std::error_code ec;
    std::filesystem::create_directories(full.parent_path(), ec);
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out.flush());
}

std::optional<std::string> TempDir::read(const std::string& name) const {
    if (path_.empty()) return std::nullopt;
    return engine::FileUtils::readFile(file(name));
}

}  // namespace testsupport
