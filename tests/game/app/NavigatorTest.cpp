/*
 * Drives the Navigator singleton on a headless director and checks three things after each
 * operation: the order and flags of the screen hooks, the lines it logs, and the stack it is left
 * with. Screen overrides the four hooks and writes them through g_hooks into the fixture's vector,
 * while navLines() reads the log held by the Headless run. SetUp starts each test from one root
 * screen with both records emptied. Stack, hooks and log are checked straight after a call, but
 * the scene on screen only after frames have run.
 */
#include "game/app/Navigator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/SceneController.h"
#include "tests/support/Headless.h"

using namespace game;

namespace {

std::vector<std::string>* g_hooks = nullptr;

// A screen that records its hooks as "name:hook(flag)".
class Screen : public SceneController {
public:
    static Screen* create(const std::string& name) {
        // The screen comes back autoreleased, so a test that reads it after the stack has let it
        // go holds its own RefPtr.
        Screen* s = engine::createAutoreleased<Screen>();
        s->setName(name);
        return s;
    }
    void sceneWillAppear(bool b) override { note("willAppear", b); }
    void sceneDidAppear(bool b) override { note("didAppear", b); }
    void sceneWillDisappear(bool b) override { note("willDisappear", b); }
    void sceneDidDisappear(bool b) override { note("didDisappear", b); }

private:
    void note(const char* hook, bool b) {
        // A hook that fires with no fixture listening is dropped. For the root screen shown
        // without animation the entry reads "root:willAppear(0)".
        if (g_hooks) g_hooks->push_back(getName() + ":" + hook + "(" + (b ? "1" : "0") + ")");
    }
};

using Anim = Navigator::Animation;

class NavigatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The navigator is a singleton, so the stack of an earlier test has to go before this one
        // builds its own.
        Navigator::resetForTests();
        g_hooks = &hooks;
        root = Screen::create("root");
        engine::Director::i().runWithScene(root->createScene());
        Navigator::i()->setRootWithoutDirector(root);
        // The frame lets the director take up the root scene. Clearing afterwards drops the root's
        // own appear hooks and start-up log lines, so tests see only what they cause.
        run.runFrames(1);
        hooks.clear();
        run.log().clear();
    }
    void TearDown() override {
        Navigator::resetForTests();
        // Members are destroyed after TearDown, hooks before run, so a screen that dies with the
        // run must not find a pointer to the dead vector.
        g_hooks = nullptr;
    }
    // The navigator's own lines, in order.
    std::vector<std::string> navLines() {
        std::vector<std::string> out;
        for (const auto& line : run.log().lines()) {
            // rfind with position 0 can match only at the start of the line, which makes it a
            // prefix test.
            if (line.rfind("-------", 0) == 0) out.push_back(line);
        }
        // Emptying the log makes each call return just the lines since the last one. Some tests
        // call navLines() for this effect alone.
        run.log().clear();
        return out;
    }
    Screen* shownScreen() {
        engine::Scene* scene = engine::Director::i().getRunningScene();
        // Gives null when no scene runs, the scene is empty, or its first child is not a Screen.
        return scene && !scene->getChildren().empty() ? dynamic_cast<Screen*>(scene->getChildren()[0])
                                                      : nullptr;
    }

    testsupport::Headless run;
    std::vector<std::string> hooks;
    Screen* root = nullptr;
};

TEST_F(NavigatorTest, SetRootWithoutDirectorCallsAppearHooksAndLogsNothing) {
    // Drops the root that SetUp installed, so the size of 1 below counts s alone.
    Navigator::resetForTests();
    Screen* s = Screen::create("s");
    engine::RefPtr<Screen> keep(s);
    Navigator::i()->setRootWithoutDirector(s);
    EXPECT_EQ(hooks, (std::vector<std::string>{"s:willAppear(0)", "s:didAppear(0)"}));
    EXPECT_TRUE(navLines().empty());
    EXPECT_EQ(Navigator::i()->size(), 1u);
}

TEST_F(NavigatorTest, PushLogsHooksInOrderAndStacks) {
    Screen* a = Screen::create("a");
    Navigator::i()->push(a, Anim::CrossFade);
    std::string desc = a->getDescription();
    EXPECT_EQ(navLines(), (std::vector<std::string>{"----------> push : " + desc, "----------->transition",
                                                    "-----------> End transition", "----------> END push"}));
    // Animated: will-hooks get true; did-hooks get false for a cross-fade (not complete on screen).
    EXPECT_EQ(hooks, (std::vector<std::string>{"root:willDisappear(1)", "a:willAppear(1)",
                                               "root:didDisappear(0)", "a:didAppear(0)"}));
    EXPECT_EQ(Navigator::i()->top(), a);  // the stack has its new top before the fade ends
    // The new scene is shown only once the cross-fade has run out, so shownScreen() is asked after
    // settling.
    ASSERT_TRUE(run.settle());
    EXPECT_EQ(shownScreen(), a);
}

TEST_F(NavigatorTest, LastLinesOfEveryOperation) {
    struct Case {
        const char* name;
        std::function<void(Screen*)> op;
        const char* first;
        const char* last;
    };
    // The cases share one navigator and build on each other: setRoot leaves one screen, push makes
    // two, change swaps the upper one. The blank at the end of "END change " is part of the
    // expected text.
    const Case cases[] = {
        {"setRoot", [](Screen* s) { Navigator::i()->setRoot(s, Anim::None); },
         "----------> SetRoot : ", "----------> END SetRoot"},
        {"push", [](Screen* s) { Navigator::i()->push(s, Anim::None); },
         "----------> push : ", "----------> END push"},
        {"change", [](Screen* s) { Navigator::i()->change(s, Anim::None); },
         "----------> change : ", "----------> END change "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen* s = Screen::create(c.name);
        c.op(s);
        auto lines = navLines();
        // This has to stop the test on a wrong count, because front() and back() need a line to
        // return.
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines.front(), c.first + s->getDescription());
        EXPECT_EQ(lines.back(), c.last);
    }
}

TEST_F(NavigatorTest, PopWithOneScreenWritesOnlyItsFirstLine) {
    // The last screen cannot be popped: the call logs its opening line, then leaves stack and
    // hooks untouched.
    Navigator::i()->pop(Anim::CrossFade);
    EXPECT_EQ(navLines(), (std::vector<std::string>{"----------> pop"}));
    EXPECT_EQ(Navigator::i()->size(), 1u);
    EXPECT_TRUE(hooks.empty());
}

TEST_F(NavigatorTest, PushThenPopWithoutAnimationBringsTheEarlierScreenBack) {
    Navigator::i()->push(Screen::create("a"), Anim::None);
    // Runs the pushed scene in, so that before is the scene of "a" and not the root's first one.
    run.runFrames(1);
    engine::Scene* before = engine::Director::i().getRunningScene();
    hooks.clear();
    Navigator::i()->pop(Anim::None);
    // Without animation the flags are the reverse of the cross-fade push above: will-hooks get 0,
    // did-hooks get 1.
    EXPECT_EQ(hooks, (std::vector<std::string>{"a:willDisappear(0)", "root:willAppear(0)",
                                               "a:didDisappear(1)", "root:didAppear(1)"}));
    run.runFrames(1);
    EXPECT_EQ(shownScreen(), root);
    EXPECT_NE(engine::Director::i().getRunningScene(), before);  // a new scene, no transition in between
    EXPECT_FALSE(engine::Director::i().isSceneChanging());
    EXPECT_EQ(Navigator::i()->size(), 1u);
}

TEST_F(NavigatorTest, PoppedScreenIsReleased) {
    engine::RefPtr<Screen> watch;
    Screen* a = Screen::create("a");
    Navigator::i()->push(a, Anim::None);
    run.runFrames(1);
    watch = a;
    // The count includes the reference of watch, so falling to 1 means that stack, scene and
    // autorelease pool have all let go.
    int held = a->referenceCount();
    Navigator::i()->pop(Anim::None);
    run.runFrames(1);
    EXPECT_LT(a->referenceCount(), held);
    EXPECT_EQ(a->referenceCount(), 1);  // only our watch is left
}

TEST_F(NavigatorTest, ChangeOnEmptyStackBehavesLikePush) {
    Navigator::resetForTests();
    Screen* a = Screen::create("a");
    Navigator::i()->change(a, Anim::None);
    EXPECT_EQ(Navigator::i()->size(), 1u);
    // With no screen to leave, the disappear half of the hook sequence is missing.
    EXPECT_EQ(hooks, (std::vector<std::string>{"a:willAppear(0)", "a:didAppear(1)"}));
}

TEST_F(NavigatorTest, ChangeReplacesTheTop) {
    Screen* a = Screen::create("a");
    Navigator::i()->push(a, Anim::None);
    Screen* b = Screen::create("b");
    Navigator::i()->change(b, Anim::None);
    // The stack goes from root, a to root, b: the depth stays at 2 and the screen below is not
    // touched.
    EXPECT_EQ(Navigator::i()->size(), 2u);
    EXPECT_EQ(Navigator::i()->bottom(), root);
    EXPECT_EQ(Navigator::i()->top(), b);
}

TEST_F(NavigatorTest, PopToKeepsTheFirstTwoOfFour) {
    Screen* second = Screen::create("second");
    Navigator::i()->push(second, Anim::None);
    Screen* third = Screen::create("third");
    Navigator::i()->push(third, Anim::None);
    Navigator::i()->push(Screen::create("fourth"), Anim::None);
    engine::RefPtr<Screen> watchThird(third);
    run.runFrames(1);
    hooks.clear();
    // Called only to empty the log of the three pushes.
    navLines();

    Navigator::i()->popTo(second, Anim::None);
    EXPECT_EQ(Navigator::i()->size(), 2u);
    EXPECT_EQ(Navigator::i()->top(), second);
    // Only the screen that was on top and the one that comes back get hooks. The third screen is
    // dropped from the middle without any.
    EXPECT_EQ(hooks, (std::vector<std::string>{"fourth:willDisappear(0)", "second:willAppear(0)",
                                               "fourth:didDisappear(1)", "second:didAppear(1)"}));
    EXPECT_EQ(navLines().back(), "----------> END popTo");
    run.runFrames(1);
    EXPECT_EQ(watchThird->referenceCount(), 1);  // released by the stack
}

TEST_F(NavigatorTest, PopToAScreenNotOnTheStackOrOnTopWritesOnlyTheFirstLine) {
    Screen* a = Screen::create("a");
    Navigator::i()->push(a, Anim::None);
    navLines();
    Screen* stranger = Screen::create("stranger");
    Navigator::i()->popTo(stranger, Anim::None);
    EXPECT_EQ(navLines(), (std::vector<std::string>{"----------> popTo : " + stranger->getDescription()}));
    Navigator::i()->popTo(a, Anim::None);
    EXPECT_EQ(navLines(), (std::vector<std::string>{"----------> popTo : " + a->getDescription()}));
    // Neither call changed the stack, which still holds root and a.
    EXPECT_EQ(Navigator::i()->size(), 2u);
}

TEST_F(NavigatorTest, SetRootLeavesOnlyTheNewScreen) {
    Navigator::i()->push(Screen::create("a"), Anim::None);
    Screen* fresh = Screen::create("fresh");
    Navigator::i()->setRoot(fresh, Anim::CrossFade);
    // The stack is cut to the new screen at once, before the fade has settled.
    EXPECT_EQ(Navigator::i()->size(), 1u);
    EXPECT_EQ(Navigator::i()->bottom(), fresh);
    ASSERT_TRUE(run.settle());
    EXPECT_EQ(shownScreen(), fresh);
}

}  // namespace
