#include "fuzz/FuzzSupport.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace fuzz {

namespace {

std::string& folderPath() {
    static std::string path;
    return path;
}

}  // namespace

void setUp() {
    // Replaying one input, the log says what the code made of it.
    engine::setLogToStderr(std::getenv("FUZZ_LOG") != nullptr);
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "frostvale-fuzz-XXXXXX").string();
    if (ec || !::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "fuzz: cannot make a temporary folder\n");
        std::abort();
    }
    folderPath() = pattern + "/";
    engine::FileUtils::i().setAssetRoot(folderPath());
    engine::FileUtils::i().setWritablePath(folderPath());
    // The folder goes with the process, however it ends (libFuzzer exits without unwinding).
    static const std::string toRemove = folderPath();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(toRemove, ignored);
    });
}

const std::string& folder() {
    return folderPath();
}

void fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "fuzz: check failed: %s (%s:%d)\n", what, file, line);
    std::error_code ignored;  // abort() runs no exit handlers
    std::filesystem::remove_all(folderPath(), ignored);
    std::abort();
}

}  // namespace fuzz
