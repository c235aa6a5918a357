/*
 * Runs cross-fades between probe scenes one frame at a time and checks which scene is running, how
 * opaque each one is drawn and when each is entered, left and destroyed. Every scene draws one
 * quad with its own fake texture, so the recording renderer shows a scene's alpha in the last
 * frame, while the journal shows the order of its life events. A fade is requested from inside a
 * frame, and that frame draws it at its starting point; later frames move it on.
 */
#include "engine/scene/TransitionCrossFade.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/MainQueue.h"
#include "engine/platform/Director.h"
#include "tests/support/Headless.h"
#include "tests/support/ProbeNode.h"
#include "tests/support/RecordingRenderer.h"

namespace {

using engine::Director;
using engine::TransitionCrossFade;
using testsupport::fakeTexture;
using testsupport::ProbeNode;
using testsupport::ProbeScene;

class TransitionCrossFadeTest : public ::testing::Test {
protected:
    testsupport::Journal journal;  // outlives every probe
    testsupport::Headless run;
    testsupport::RecordingRenderer renderer;

    void SetUp() override { Director::i().setRenderer(&renderer); }
    // The renderer member is destroyed before run, so the Director has to let go of it here, while
    // it still exists.
    void TearDown() override { Director::i().setRenderer(nullptr); }

    /// A scene whose one child draws a quad with fake texture `index`.
    ProbeScene* scene(const std::string& name, int index) {
        ProbeScene* s = ProbeScene::create(name, &journal);
        ProbeNode* content = ProbeNode::create(name + ".content", &journal);
        content->setContentSize({10, 10});
        content->setDrawTexture(fakeTexture(index));
        s->addChild(content);
        return s;
    }
    /// Alpha of the quad drawn with texture `index` in the last frame, or -1.
    int alphaOf(int index) const {
        for (const auto& q : renderer.quads) {
            if (q.texture == fakeTexture(index)) return q.color.a;
        }
        // Lies outside 0 to 255, so a scene that is not drawn differs from one drawn fully
        // transparent.
        return -1;
    }
    /// Asks for the cross-fade from inside a frame, as a touch handler or a reply would.
    void crossFadeInFrame(ProbeScene* to, float seconds = 0.2f) {
        // The fade is built when the queue runs the task, not now. The task holds a plain pointer
        // to the scene, and the frame run right after the post picks it up.
        engine::MainQueue::i().post(
            [to, seconds] { Director::i().replaceScene(TransitionCrossFade::create(seconds, to)); });
        run.runFrames(1);
    }
    std::string runningName() const { return Director::i().getRunningScene()->getName(); }
};

TEST_F(TransitionCrossFadeTest, FadesTheIncomingSceneInOverTwelveFramesThenReleasesTheOldOne) {
    Director::i().runWithScene(scene("A", 0));
    run.runFrames(1);
    journal.lines.clear();

    crossFadeInFrame(scene("B", 1));
    EXPECT_EQ(journal.take(), "enter B, enter B.content") << "the old scene keeps running under the fade";
    // While the fade lasts, the running scene is the transition itself, not A or B.
    EXPECT_NE(dynamic_cast<engine::TransitionScene*>(Director::i().getRunningScene()), nullptr);
    EXPECT_EQ(alphaOf(0), 255);
    EXPECT_EQ(alphaOf(1), 0);
    EXPECT_EQ(renderer.quads[0].texture, fakeTexture(0)) << "the outgoing scene is drawn first, beneath";

    for (int frame = 1; frame <= 11; ++frame) {
        run.runFrames(1);
        EXPECT_EQ(alphaOf(0), 255) << frame;
        // Alpha grows linearly: frame 1 gives 21.25 and frame 3 gives 63.75, drawn as 21 and 64.
        // The tolerance of just over a half lets a tie such as 127.5 in frame 6 round either way.
        EXPECT_NEAR(alphaOf(1), 255.0 * frame / 12, 0.51) << frame;
    }
    EXPECT_TRUE(Director::i().isSceneChanging());
    EXPECT_EQ(journal.take(), "");

    run.runFrames(1);  // the twelfth frame after the one that asked: 0.2 s
    EXPECT_EQ(runningName(), "B");
    EXPECT_FALSE(Director::i().isSceneChanging());
    EXPECT_EQ(journal.take(), "exit A.content, exit A, gone A, gone A.content")
        << "B is not entered a second time";
    // The incoming scene must not keep a partly faded opacity once it runs alone.
    EXPECT_EQ(Director::i().getRunningScene()->getOpacity(), 255);
    EXPECT_EQ(alphaOf(0), -1);
    EXPECT_EQ(alphaOf(1), 255);
}

TEST_F(TransitionCrossFadeTest, APlainReplacementDuringTheFadeEndsItAndReleasesBothScenes) {
    Director::i().runWithScene(scene("A", 0));
    crossFadeInFrame(scene("B", 1));
    // Stops well short of the twelve frames, so both scenes are still alive when C is asked for.
    run.runFrames(5);
    journal.lines.clear();

    Director::i().replaceScene(scene("C", 2));
    run.runFrames(1);
    EXPECT_EQ(runningName(), "C");
    EXPECT_EQ(
        journal.take(),
        "exit A.content, exit A, gone A, gone A.content, exit B.content, exit B, gone B, gone B.content, "
        "enter C, enter C.content");
    EXPECT_EQ(alphaOf(2), 255);
    // Longer than a whole fade, so a leftover one would have had time to finish and put B back.
    run.runFrames(20);  // the ended fade does not come back
    EXPECT_EQ(runningName(), "C");
}

TEST_F(TransitionCrossFadeTest, ACrossFadeDuringACrossFadeGoesOnFromTheSceneComingIn) {
    Director::i().runWithScene(scene("A", 0));
    crossFadeInFrame(scene("B", 1));
    run.runFrames(5);
    journal.lines.clear();

    crossFadeInFrame(scene("C", 2));
    // A is let go as soon as the second fade starts, and B takes its place as the outgoing scene.
    EXPECT_EQ(journal.take(), "exit A.content, exit A, gone A, gone A.content, enter C, enter C.content");
    EXPECT_EQ(alphaOf(1), 255) << "B, half faded in, is shown whole beneath C";
    EXPECT_EQ(alphaOf(2), 0);
    // The new fade takes its full twelve frames; the five already spent on the first do not count.
    run.runFrames(12);
    EXPECT_EQ(runningName(), "C");
    EXPECT_EQ(journal.take(), "exit B.content, exit B, gone B, gone B.content");
}

TEST_F(TransitionCrossFadeTest, RefusesAMissingIncomingScene) {
#ifdef NDEBUG
    EXPECT_EQ(TransitionCrossFade::create(0.2f, nullptr), nullptr);
#else
    // Debug builds stop at the caller's mistake.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The call runs in a child process that has to die, and the text is searched for in what it
    // prints to the error stream.
    EXPECT_DEATH(TransitionCrossFade::create(0.2f, nullptr), "incoming scene is null");
#endif
}

}  // namespace
