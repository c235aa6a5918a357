// frostvale: the desktop program. Opens the game's window and runs the game in it, or, with
// --headless-shot, runs the first frames without a display and writes a picture of them.
//
//   frostvale [--res DIR] [--server URL]
//   frostvale --headless-shot FILE [--frames N] [--res DIR] [--server URL]
//
// Exit status: 0 done; 1 the runtime folder, the launch or the picture failed; 2 bad
// arguments; 3 no display could be opened for the window (scripts/run-desktop then draws the
// first screen to a picture instead).
//
// DIR is the runtime folder (default: the build's res/). URL, "http://HOST:PORT", is where the
// game's servers are for this run (default: the settings' base URLs, docs/server-client.md). The writable
// folder is the desktop default ($XDG_DATA_HOME/frostvale, else ~/.local/share/frostvale).

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "desktop/AssetFolder.h"
#include "desktop/DesktopAlerts.h"
#include "desktop/DesktopView.h"
#include "desktop/DialogOverlay.h"
#include "desktop/FrameLoop.h"
#include "desktop/OffscreenView.h"
#include "desktop/PlatformScope.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/View.h"
#include "game/app/GameApp.h"
#include "game/server/RequestBase.h"
#include "game/state/Sound.h"

#ifndef FROSTVALE_RES_DIR
#error "FROSTVALE_RES_DIR names the build's runtime folder"
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kNoDisplay = 3;  // the exit status when no display could be opened

struct Arguments {
    std::string shot;  // --headless-shot FILE; empty = the window
    int frames = 30;
    bool framesGiven = false;
    std::string res = FROSTVALE_RES_DIR;
};

void usage(FILE* to) {
    std::fprintf(to,
                 "usage: frostvale [--res DIR] [--server URL]\n"
                 "       frostvale --headless-shot FILE [--frames N] [--res DIR] [--server URL]\n"
                 "  --headless-shot FILE  run without a display and write the last frame to FILE (PNG)\n"
                 "  --frames N            frames to run before the picture (default 30)\n"
                 "  --res DIR             the runtime folder (default %s)\n"
                 "  --server URL          the game's servers for this run, http://HOST:PORT\n",
                 FROSTVALE_RES_DIR);
}

bool parse(int argc, char** argv, Arguments& args) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--headless-shot" && hasValue) {
            args.shot = argv[++i];
        } else if (arg == "--frames" && hasValue) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || n < 1 || n > 100000) {
                std::fprintf(stderr, "frostvale: --frames needs a number from 1 to 100000\n");
                return false;
            }
            args.frames = static_cast<int>(n);
            args.framesGiven = true;
        } else if (arg == "--res" && hasValue) {
            args.res = argv[++i];
        } else if (arg == "--server" && hasValue) {
            if (!game::RequestBase::setServerRoot(argv[++i])) {
                std::fprintf(stderr, "frostvale: --server wants http://HOST:PORT or https://HOST:PORT\n");
                return false;
            }
        } else {
            std::fprintf(stderr, "frostvale: unknown or incomplete argument '%s'\n", arg.c_str());
            return false;
        }
    }
    if (args.framesGiven && args.shot.empty()) {
        std::fprintf(
            stderr,
            "frostvale: --frames counts the frames before a picture: it needs --headless-shot FILE\n");
        return false;
    }
    return true;
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void logFirstFrame(Clock::time_point start) {
    engine::log("[II] First frame drawn %.1f ms after start", millisecondsSince(start));
}

// The platform's part of the launch: the GL attributes are asked before any view exists.
bool launch(game::GameApp& app) {
    const engine::GLContextAttrs attrs = app.getGLContextAttrs();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencilBits);
    if (!app.applicationDidFinishLaunching()) {
        engine::log("[EE] The launch failed");
        return false;
    }
    if (!engine::Director::i().getView()) {
        engine::log("[EE] No view to show the game in");
        return false;
    }
    return true;
}

// SDL falls back to a driver that shows nothing (offscreen) when no display answers; unless
// such a driver was asked for, the game would then run unseen.
bool reachedADisplay() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && asked[0] != '\0') return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

const char* displayName() {
    if (const char* x = std::getenv("DISPLAY"); x && x[0] != '\0') return x;
    if (const char* w = std::getenv("WAYLAND_DISPLAY"); w && w[0] != '\0') return w;
    return "(none set)";
}

// The window: the game runs until the window is closed.
int runWindow(desktop::PlatformScope& platform, Clock::time_point start) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0 || !reachedADisplay()) {
        engine::log("[EE] No display could be opened at %s (%s): a display is needed to play", displayName(),
                    SDL_WasInit(SDL_INIT_VIDEO) ? "only a driver without a screen answered" : SDL_GetError());
        return kNoDisplay;
    }
    // Fingers and the mouse are told apart by the view itself.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    desktop::DialogOverlay overlay;
    desktop::DesktopAlerts alerts(overlay);
    engine::View::setFactory(desktop::DesktopView::factory(overlay));
    int status = 1;
    {
        game::GameApp app;
        if (launch(app)) {
            auto* view = dynamic_cast<desktop::DesktopView*>(engine::Director::i().getView());
            if (view) {
                const Clock::time_point loopStart = Clock::now();
                desktop::runFrameLoop(*view, [start] { logFirstFrame(start); });
                engine::log("[II] %u frames in %.1f s", engine::Director::i().getTotalFrames(),
                            millisecondsSince(loopStart) / 1000);
                status = 0;
            } else {
                engine::log("[EE] The game did not open the desktop window");
            }
        }
        platform.close();  // sound, fonts, then the window and the video, while the game exists
    }
    return status;
}

// No display: the first frames are drawn offscreen and the last one is written to a file.
int runHeadless(desktop::PlatformScope& platform, const Arguments& args, Clock::time_point start) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::View::setFactory(
        desktop::OffscreenView::factory(engine::Size(960, 640), desktop::OffscreenView::Drawing::OnRequest));
    int status = 1;
    {
        game::GameApp app;
        if (launch(app)) {
            engine::Director& director = engine::Director::i();
            const float dt = static_cast<float>(director.getAnimationInterval());
            for (int i = 0; i < args.frames; ++i) {
                director.mainLoop(dt);
                if (i == 0) logFirstFrame(start);
            }
            auto* view = dynamic_cast<desktop::OffscreenView*>(director.getView());
            if (view && view->saveScreenshot(args.shot)) {
                engine::log("[II] Picture of frame %d written to %s", args.frames, args.shot.c_str());
                status = 0;
            }
        }
        platform.close();
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const Clock::time_point start = Clock::now();
    Arguments args;
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        usage(stdout);
        return 0;
    }
    if (!parse(argc, argv, args)) {
        usage(stderr);
        return 2;
    }
    desktop::AssetFolder assets;
    std::string error;
    if (!assets.use(args.res, &error, game::GameApp::startFiles())) {
        std::fprintf(stderr, "frostvale: %s\n", error.c_str());
        return 1;
    }
    // The window's first frame does not wait for the audio device to be probed and opened.
    game::Sound::openDeviceInBackground(true);
    desktop::PlatformScope platform;
    return args.shot.empty() ? runWindow(platform, start) : runHeadless(platform, args, start);
}
