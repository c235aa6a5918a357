// frostvale-preview: draws one layout file to a PNG, for content work.
//
//   frostvale-preview LAYOUT OUT.png [--width W] [--res DIR]
//
// LAYOUT is a file found through the runtime folder's search paths ("csd/Main/MainScene.csb")
// or a path to a file. The picture is W × 640 pixels (default 960; 1386 for a wide phone): the
// layout is sized to the visible part of the 960 × 640 design with the fixed-height policy,
// laid out, and drawn in one frame. Only the engine's own classes are known: a record of a
// game widget draws as a plain node (with its children).
// Exit status: 0 written, 1 the layout or picture failed, 2 bad arguments.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "desktop/AssetFolder.h"
#include "desktop/OffscreenView.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/LayoutPass.h"
#include "engine/platform/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#ifndef FROSTVALE_RES_DIR
#error "FROSTVALE_RES_DIR names the build's runtime folder"
#endif

namespace {

constexpr float kDesignWidth = 960;
constexpr float kDesignHeight = 640;

void usage(FILE* to) {
    std::fprintf(to,
                 "usage: frostvale-preview LAYOUT OUT.png [--width W] [--res DIR]\n"
                 "  LAYOUT     a layout file under the runtime folder (csd/...) or a path to one\n"
                 "  --width W  picture width in pixels, 320 to 4096 (default 960); the height is 640\n"
                 "  --res DIR  the runtime folder (default %s)\n",
                 FROSTVALE_RES_DIR);
}

// A layout given as a path that exists from here is loaded from there; anything else is a
// name for the search paths.
std::string layoutName(const std::string& arg) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(arg, ec)) return std::filesystem::absolute(arg, ec).string();
    return arg;
}

int draw(const std::string& layout, const std::string& out, int width) {
    engine::Director& director = engine::Director::i();
    std::unique_ptr<desktop::OffscreenView> owned = desktop::OffscreenView::create(
        "Frostvale preview", engine::Size(static_cast<float>(width), kDesignHeight));
    if (!owned) return 1;
    desktop::OffscreenView* view = owned.get();
    director.setView(std::move(owned));
    director.setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::FixedHeight);

    engine::Node* root = engine::LayoutLoader::i().createNode(layout);
    if (!root) {
        std::fprintf(stderr, "frostvale-preview: can't load the layout %s\n", layout.c_str());
        return 1;
    }
    root->setContentSize(director.getVisibleSize());
    engine::doLayout(root);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(root);
    director.runWithScene(scene);
    director.mainLoop(static_cast<float>(director.getAnimationInterval()));
    const bool written = view->saveScreenshot(out);
    director.end();
    director.setView(nullptr);
    if (!written) return 1;
    std::printf("%s: %d x %d\n", out.c_str(), width, static_cast<int>(kDesignHeight));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string positional[2];
    int count = 0;
    int width = static_cast<int>(kDesignWidth);
    std::string res = FROSTVALE_RES_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        if (arg == "--width" && i + 1 < argc) {
            char* end = nullptr;
            const long w = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || w < 320 || w > 4096) {
                std::fprintf(stderr, "frostvale-preview: --width needs a number from 320 to 4096\n");
                return 2;
            }
            width = static_cast<int>(w);
        } else if (arg == "--res" && i + 1 < argc) {
            res = argv[++i];
        } else if (count < 2 && arg.rfind("--", 0) != 0) {
            positional[count++] = arg;
        } else {
            std::fprintf(stderr, "frostvale-preview: unexpected argument '%s'\n", arg.c_str());
            usage(stderr);
            return 2;
        }
    }
    if (count != 2) {
        usage(stderr);
        return 2;
    }
    desktop::AssetFolder assets;
    std::string error;
    if (!assets.use(res, &error)) {
        std::fprintf(stderr, "frostvale-preview: %s\n", error.c_str());
        return 1;
    }
    engine::FileUtils::i().addSearchPath("res");
    return draw(layoutName(positional[0]), positional[1], width);
}
