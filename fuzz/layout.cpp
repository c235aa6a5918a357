// The layout loader and its timelines on any text: the text is a layout file that the loader
// builds into a tree (with the engine's scene and widget readers) and whose timeline then runs
// on that tree in a running scene: every animation played through, and frames across the
// whole timeline shown. Nothing may crash, leak or touch a node after it is gone.

#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/base/Ref.h"
#include "engine/layout/ActionTimeline.h"
#include "engine/layout/LayoutFile.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/SceneReaders.h"
#include "engine/platform/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UiReaders.h"
#include "fuzz/FuzzSupport.h"

namespace {

using engine::Director;

constexpr const char* kFile = "csd/Fuzz.csb";
constexpr float kFrame = 1.0f / 60;

void writeInput(const uint8_t* data, size_t size) {
    std::ofstream out(fuzz::folder() + kFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void runTimeline(engine::Node* root, engine::ActionTimeline* timeline, const engine::TimelineData& data) {
    Director& director = Director::i();
    director.getRunningScene()->addChild(root);
    root->runAction(timeline);
    for (const engine::AnimationInfo& animation : data.animations) {
        timeline->play(animation.name, false);
        for (int frame = 0; frame < 3; ++frame) director.mainLoop(kFrame * 20);
    }
    constexpr int kSamples = 8;
    for (int k = 0; k <= kSamples; ++k) timeline->gotoFrameAndPause(data.duration * k / kSamples);
    timeline->gotoFrameAndPlay(0, true);
    director.mainLoop(kFrame);
    root->removeFromParent();
    director.mainLoop(kFrame);  // drains the autorelease pool
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    std::filesystem::create_directories(fuzz::folder() + "csd");
    engine::LayoutLoader& loader = engine::LayoutLoader::i();
    engine::registerSceneReaders(loader);
    engine::ui::registerUiReaders(loader);
    Director::i().runWithScene(engine::Scene::create());
    Director::i().mainLoop(kFrame);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeInput(data, size);
    engine::LayoutLoader& loader = engine::LayoutLoader::i();
    loader.purgeCache();
    engine::RefPtr<engine::Node> root(loader.createNode(kFile));
    engine::RefPtr<engine::ActionTimeline> timeline(loader.createTimeline(kFile));
    if (root && timeline) {
        // The same parse the loader made: the animation names to play.
        const std::optional<engine::LayoutFile> file =
            engine::parseLayout(fuzz::text(data, size), kFile, engine::LayoutLoader::kMaxDepth);
        FUZZ_CHECK(file.has_value());
        static const engine::TimelineData kNoAnimations;
        runTimeline(root.get(), timeline.get(), file->timeline ? *file->timeline : kNoAnimations);
    }
    root.reset();
    timeline.reset();
    Director::i().mainLoop(kFrame);
    return 0;
}
