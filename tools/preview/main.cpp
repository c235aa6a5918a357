// frostvale-preview: draws one layout file to a PNG, for content work.
//
//   frostvale-preview LAYOUT OUT.png [--width W] [--res DIR]
//   frostvale-preview --sheet OUT.png LAYOUT... [--res DIR]
//
// LAYOUT is a file found through the runtime folder's search paths ("csd/Main/MainScene.csb")
// or a path to a file; several joined by '+' are drawn one over the other, the first at the
// bottom ("screen.csb+overlay.csb"). The picture is W × 640 pixels (default 960; 1386 for a wide phone): the
// layout is sized to the visible part of the 960 × 640 design with the fixed-height policy,
// laid out, and drawn in one frame. Only the engine's own classes are known: a record of a
// game widget draws as a plain node (with its children).
// --sheet draws a contact sheet: one row per layout, each drawn at 960 (3:2) and at 1386
// (19.5:9) pixels wide, side by side on a neutral background. A row given as "shots:PREFIX"
// takes the pictures PREFIX-960.png and PREFIX-1386.png drawn elsewhere instead (screens the
// game fills in, shot by the headless driver at those sizes).
// Exit status: 0 written, 1 the layout or picture failed, 2 bad arguments.

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "desktop/AssetFolder.h"
#include "desktop/OffscreenView.h"
#include "desktop/PlatformScope.h"
#include "desktop/TempFolder.h"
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
                 "       frostvale-preview --sheet OUT.png LAYOUT|shots:PREFIX... [--res DIR]\n"
                 "  LAYOUT     a layout file under the runtime folder (csd/...) or a path to one;\n"
                 "             A+B draws B over A\n"
                 "  --width W  picture width in pixels, 320 to 4096 (default 960); the height is 640\n"
                 "  --res DIR  the runtime folder (default %s)\n",
                 FROSTVALE_RES_DIR);
}

// The layouts of an argument: one, or several joined by '+' (drawn one over the other, the
// first at the bottom). A layout given as a path that exists from here is loaded from there;
// anything else is a name for the search paths.
std::vector<std::string> layerNames(const std::string& arg) {
    std::vector<std::string> out;
    size_t begin = 0;
    while (begin <= arg.size()) {
        size_t end = arg.find('+', begin);
        if (end == std::string::npos) end = arg.size();
        std::string part = arg.substr(begin, end - begin);
        std::error_code ec;
        if (std::filesystem::is_regular_file(part, ec)) part = std::filesystem::absolute(part, ec).string();
        out.push_back(part);
        begin = end + 1;
    }
    return out;
}

std::string layoutName(const std::string& arg) {
    std::string out;
    for (const std::string& part : layerNames(arg)) out += (out.empty() ? "" : "+") + part;
    return out;
}

// Draws the layout at width × 640 into the PNG file out; says nothing on success.
int drawLayout(const std::string& layout, const std::string& out, int width) {
    engine::Director& director = engine::Director::i();
    std::unique_ptr<desktop::OffscreenView> owned = desktop::OffscreenView::create(
        "Frostvale preview", engine::Size(static_cast<float>(width), kDesignHeight));
    if (!owned) return 1;
    desktop::OffscreenView* view = owned.get();
    director.setView(std::move(owned));
    director.setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::FixedHeight);

    engine::Scene* scene = engine::Scene::create();
    for (const std::string& layer : layerNames(layout)) {
        engine::Node* root = engine::LayoutLoader::i().createNode(layer);
        if (!root) {
            std::fprintf(stderr, "frostvale-preview: can't load the layout %s\n", layer.c_str());
            return 1;
        }
        root->setContentSize(director.getVisibleSize());
        engine::doLayout(root);
        scene->addChild(root);
    }
    director.runWithScene(scene);
    director.mainLoop(static_cast<float>(director.getAnimationInterval()));
    const bool written = view->saveScreenshot(out);
    director.end();
    director.setView(nullptr);
    return written ? 0 : 1;
}

int draw(const std::string& layout, const std::string& out, int width) {
    const int status = drawLayout(layout, out, width);
    if (status == 0) std::printf("%s: %d x %d\n", out.c_str(), width, static_cast<int>(kDesignHeight));
    return status;
}

constexpr int kSheetWidths[] = {960, 1386};
constexpr int kSheetGap = 24;
constexpr const char* kShots = "shots:";

// Draws every layout at both widths into temporary pictures, then pastes them into one.
int drawSheet(const std::vector<std::string>& layouts, const std::string& out) {
    const int columns = static_cast<int>(std::size(kSheetWidths));
    int sheetWidth = kSheetGap;
    for (int w : kSheetWidths) sheetWidth += w + kSheetGap;
    const int rows = static_cast<int>(layouts.size());
    const int sheetHeight = kSheetGap + rows * (static_cast<int>(kDesignHeight) + kSheetGap);
    SDL_Surface* sheet =
        SDL_CreateRGBSurfaceWithFormat(0, sheetWidth, sheetHeight, 32, SDL_PIXELFORMAT_RGBA32);
    if (!sheet) return 1;
    SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 0x5A, 0x63, 0x6E, 0xFF));
    // Each drawing goes through a file of its own temporary folder, never beside the sheet.
    const std::optional<std::string> temp = desktop::makeTempFolder("frostvale-preview");
    if (!temp) {
        SDL_FreeSurface(sheet);
        std::fprintf(stderr, "frostvale-preview: can't make a temporary folder\n");
        return 1;
    }
    const std::string part = *temp + "/part.png";
    int status = 0;
    for (int row = 0; row < rows && status == 0; ++row) {
        int x = kSheetGap;
        for (int column = 0; column < columns && status == 0; ++column) {
            const std::string& entry = layouts[static_cast<size_t>(row)];
            std::string picturePath = part;
            if (entry.rfind(kShots, 0) == 0) {
                picturePath =
                    entry.substr(std::strlen(kShots)) + "-" + std::to_string(kSheetWidths[column]) + ".png";
            } else {
                status = drawLayout(layoutName(entry), part, kSheetWidths[column]);
            }
            SDL_Surface* picture = status == 0 ? IMG_Load(picturePath.c_str()) : nullptr;
            if (!picture) std::fprintf(stderr, "frostvale-preview: can't read %s\n", picturePath.c_str());
            if (!picture) {
                status = 1;
                break;
            }
            SDL_Rect at{x, kSheetGap + row * (static_cast<int>(kDesignHeight) + kSheetGap), picture->w,
                        picture->h};
            SDL_BlitSurface(picture, nullptr, sheet, &at);
            SDL_FreeSurface(picture);
            x += kSheetWidths[column] + kSheetGap;
        }
    }
    desktop::removeFolder(*temp);
    if (status == 0 && IMG_SavePNG(sheet, out.c_str()) != 0) status = 1;
    SDL_FreeSurface(sheet);
    if (status == 0) std::printf("%s: contact sheet of %d layouts\n", out.c_str(), rows);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    bool sheet = false;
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
        } else if (arg == "--sheet") {
            sheet = true;
        } else if (arg.rfind("--", 0) != 0) {
            positional.push_back(arg);
        } else {
            std::fprintf(stderr, "frostvale-preview: unexpected argument '%s'\n", arg.c_str());
            usage(stderr);
            return 2;
        }
    }
    if (sheet ? positional.size() < 2 : positional.size() != 2) {
        usage(stderr);
        return 2;
    }
    desktop::PlatformScope platform;
    desktop::AssetFolder assets;
    std::string error;
    if (!assets.use(res, &error)) {
        std::fprintf(stderr, "frostvale-preview: %s\n", error.c_str());
        return 1;
    }
    engine::FileUtils::i().addSearchPath("res");
    engine::LayoutLoader::i().setMissingReadersExpected(true);  // the game's readers are not here
    if (sheet) return drawSheet({positional.begin() + 1, positional.end()}, positional[0]);
    return draw(layoutName(positional[0]), positional[1], width);
}
