#include "game/state/KeptFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "engine/base/FileUtils.h"
#include "engine/base/System.h"

namespace game {

std::optional<std::string> keepAside(const std::string& from, const std::string& base, int& error) {
    error = 0;
    const std::string stamped =
        base + engine::sys::formatLocalTime("%Y%m%d-%H%M%S", engine::sys::nowSeconds());
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const std::string target = attempt == 1 ? stamped : stamped + "-" + std::to_string(attempt);
        // link() refuses an existing name, so an earlier kept copy is never replaced.
        if (::link(from.c_str(), target.c_str()) == 0) {
            ::unlink(from.c_str());
            return target;
        }
        if (errno == EEXIST || engine::FileUtils::isFileExist(target)) continue;
        // A folder without hard links: a plain rename onto a name just seen to be free.
        if (std::rename(from.c_str(), target.c_str()) == 0) return target;
        error = errno;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace game
