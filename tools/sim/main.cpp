// frostvale-sim: the game headless, driven by a script of commands (docs/driver.md).
//
//   frostvale-sim [--home DIR] [--res DIR] [--size WxH] [--server URL] [--fps N] [--draw-every-frame]
//                 [SCRIPT]
//
// Reads SCRIPT (or standard input when it is absent or "-"), one command a line, and stops at
// the first command that fails, naming its line. Log lines and the output of dump, boxes and
// alerts go to standard output; errors to standard error.
// Exit status: 0 every command succeeded, 1 a command or the set-up failed, 2 bad arguments.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "desktop/PlatformScope.h"
#include "game/server/RequestBase.h"
#include "tools/sim/Driver.h"

namespace {

void usage(FILE* to) {
    std::fprintf(
        to,
        "usage: frostvale-sim [--home DIR] [--res DIR] [--size WxH] [--server URL] [--fps N] "
        "[--draw-every-frame] [SCRIPT]\n"
        "  --home DIR          the game's writable folder (default: a fresh temporary folder)\n"
        "  --res DIR           the runtime folder (default: the build's res/)\n"
        "  --size WxH          the simulated screen in pixels (default 960x640; 64 to 8192 each)\n"
        "  --server URL        the game's servers for this run, http://HOST:PORT (default: the settings)\n"
        "  --fps N             frames a second of the manual clock (default 60; 10 to 480)\n"
        "  --draw-every-frame  draw every frame, not only the pictures shot asks for (slow)\n"
        "  SCRIPT              commands, one a line (default: standard input); see docs/driver.md\n");
}

// "WxH" with both sides from 64 to 8192 pixels.
bool parseSize(const std::string& text, engine::Size& size) {
    char* end = nullptr;
    const long w = std::strtol(text.c_str(), &end, 10);
    if (!end || *end != 'x') return false;
    const char* rest = end + 1;
    const long h = std::strtol(rest, &end, 10);
    if (end == rest || *end != '\0' || w < 64 || h < 64 || w > 8192 || h > 8192) return false;
    size = engine::Size(static_cast<float>(w), static_cast<float>(h));
    return true;
}

// A whole number of frames a second within the driver's range.
bool parseFps(const std::string& text, int& fps) {
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || n < sim::Driver::kMinFps || n > sim::Driver::kMaxFps)
        return false;
    fps = static_cast<int>(n);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    sim::Driver::Options options;
    std::string script;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--home" || arg == "--res") && i + 1 < argc) {
            (arg == "--home" ? options.home : options.res) = argv[++i];
        } else if (arg == "--size" && i + 1 < argc) {
            if (!parseSize(argv[++i], options.frame)) {
                std::fprintf(stderr, "frostvale-sim: --size wants WxH, 64 to 8192 pixels each\n");
                return 2;
            }
        } else if (arg == "--server" && i + 1 < argc) {
            options.server = argv[++i];
            if (!game::RequestBase::setServerRoot(options.server)) {
                std::fprintf(stderr, "frostvale-sim: --server wants http://HOST:PORT or https://HOST:PORT\n");
                return 2;
            }
        } else if (arg == "--fps" && i + 1 < argc) {
            if (!parseFps(argv[++i], options.fps)) {
                std::fprintf(stderr, "frostvale-sim: --fps wants a whole number from %d to %d\n",
                             sim::Driver::kMinFps, sim::Driver::kMaxFps);
                return 2;
            }
        } else if (arg == "--draw-every-frame") {
            options.drawEveryFrame = true;
        } else if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else if (script.empty() && (arg == "-" || arg.rfind("--", 0) != 0)) {
            script = arg;
        } else {
            std::fprintf(stderr, "frostvale-sim: unexpected argument '%s'\n", arg.c_str());
            usage(stderr);
            return 2;
        }
    }

    std::ifstream file;
    if (!script.empty() && script != "-") {
        std::error_code ec;
        // A folder opens as a stream on Linux and reads as nothing: it would pass as empty.
        if (!std::filesystem::is_directory(script, ec)) file.open(script);
        if (!file.is_open()) {
            std::fprintf(stderr, "frostvale-sim: can't read the script %s\n", script.c_str());
            return 1;
        }
    }
    std::istream& in = file.is_open() ? static_cast<std::istream&>(file) : std::cin;

    options.out = &std::cout;
    desktop::PlatformScope platform;  // goes last: after the driver has let the game go
    sim::Driver driver(options);
    if (!driver.ready() || !driver.launch()) {
        std::cout.flush();
        std::fprintf(stderr, "frostvale-sim: can't start the game: %s\n", driver.error().c_str());
        return 1;
    }
    if (driver.runScript(in) != 0) {
        std::cout.flush();
        std::fprintf(stderr, "frostvale-sim: %s\n", driver.error().c_str());
        return 1;
    }
    if (in.bad()) {
        std::cout.flush();
        std::fprintf(stderr, "frostvale-sim: can't read the script %s\n", script.c_str());
        return 1;
    }
    return 0;
}
