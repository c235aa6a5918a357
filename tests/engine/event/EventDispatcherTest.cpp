/*
 * Drives touches through a running scene and compares what listeners wrote into the fixture's
 * journal with the expected calls. Each touch is reported to the runner, delivered by running a
 * frame, and then read with `take()`, which also empties the journal for the next step. The first
 * tests cover who may claim and swallow a touch, the next ones the order in which listeners are
 * asked. The rest cover listeners and nodes that come, go or are destroyed, also in the middle of
 * a touch or a dispatch.
 */
#include "engine/event/EventDispatcher.h"

#include <gtest/gtest.h>

#include "engine/base/Ref.h"
#include "engine/event/EventListener.h"
#include "engine/event/TouchInput.h"
#include "engine/scene/Node.h"
#include "tests/engine/event/TouchFixture.h"

namespace {

using engine::EventListenerTouchAllAtOnce;
using engine::EventListenerTouchOneByOne;
using engine::Node;
using engine::RefPtr;
using engine::Touch;
using engine::TouchEvent;
using engine::Vec2;

class EventDispatcherTest : public touchtest::TouchFixture {};

// --- one by one ---------------------------------------------------------------------------

struct ClaimCase {
    // Also becomes the test's name suffix, so it may hold only letters, digits and underscores.
    const char* name;
    // The first is what Top's began handler returns, the second its swallow setting; swallowing
    // matters only together with a claim.
    bool topClaims, topSwallows;
    const char* expected;
};

class OneByOneClaims : public EventDispatcherTest, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(OneByOneClaims, OnlyClaimersHearTheRestAndASwallowingClaimerStopsLowerListeners) {
    const ClaimCase& c = GetParam();
    Node* low = Node::create();
    Node* top = Node::create();
    scene->addChild(low);
    scene->addChild(top);  // later sibling: drawn on top, asked first
    // Low claims by default and does not swallow, so it hears the whole stroke whenever its
    // "began" gets through.
    dispatcher().addEventListenerWithSceneGraphPriority(recorder("Low"), low);
    bool claims = c.topClaims;
    dispatcher().addEventListenerWithSceneGraphPriority(
        recorder("Top", c.topSwallows, [claims](Touch*) { return claims; }), top);
    stroke();
    EXPECT_EQ(take(), c.expected);
}

// The two refusing rows expect the same text: a listener set to swallow that refuses the touch
// does not hold it back.
INSTANTIATE_TEST_SUITE_P(
    EventDispatcher, OneByOneClaims,
    ::testing::Values(
        ClaimCase{"TopRefuses", false, false, "Top began 0, Low began 0, Low moved 0, Low ended 0"},
        ClaimCase{"TopRefusesSwallowing", false, true, "Top began 0, Low began 0, Low moved 0, Low ended 0"},
        ClaimCase{"TopSwallows", true, true, "Top began 0, Top moved 0, Top ended 0"},
        ClaimCase{"BothClaim", true, false,
                  "Top began 0, Low began 0, Top moved 0, Low moved 0, Top ended 0, Low ended 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventDispatcherTest, AllAtOnceListenersGetOnlyTheTouchesNoOneByOneListenerSwallowed) {
    Node* left = Node::create();
    scene->addChild(left);
    dispatcher().addEventListenerWithSceneGraphPriority(
        recorder("Left", true, [](Touch* t) { return t->getLocation().x < 480; }), left);
    Node* all = Node::create();
    // Placed below Left by its z of -1.
    scene->addChild(all, -1);
    dispatcher().addEventListenerWithSceneGraphPriority(allRecorder("All"), all);

    // Both fingers go down before one frame runs. Left is asked about each in turn, claims touch 0
    // (100 < 480) and refuses touch 1 (700), so only touch 1 is left for All.
    run.touchDown({100, 100}, 0);
    run.touchDown({700, 100}, 1);
    run.runFrames(1);
    EXPECT_EQ(take(), "Left began 0, Left began 1, All began 1");
    run.touchMove({110, 100}, 0);
    run.touchMove({710, 100}, 1);
    run.runFrames(1);
    // Left was asked about touch 1 but refused it, so it hears no move of that finger.
    EXPECT_EQ(take(), "Left moved 0, All moved 1");
    run.touchUp({110, 100}, 0);
    run.touchUp({710, 100}, 1);
    run.runFrames(1);
    EXPECT_EQ(take(), "Left ended 0, All ended 1");
}

TEST_F(EventDispatcherTest, TwoFingersAreClaimedByDifferentListenersAndEachHearsOnlyItsOwn) {
    Node* left = Node::create();
    Node* right = Node::create();
    scene->addChild(left);
    scene->addChild(right);
    dispatcher().addEventListenerWithSceneGraphPriority(
        recorder("L", true, [](Touch* t) { return t->getLocation().x < 480; }), left);
    dispatcher().addEventListenerWithSceneGraphPriority(
        recorder("R", true, [](Touch* t) { return t->getLocation().x >= 480; }), right);

    down({700, 300}, 1);
    EXPECT_EQ(take(), "R began 1");
    down({100, 300}, 0);
    // R is the later sibling and is asked first. It refuses x = 100, so its swallow setting does
    // not apply and L gets its chance.
    EXPECT_EQ(take(), "R began 0, L began 0");
    // The fingers are interleaved on purpose: claims are kept per touch id, so lifting finger 1
    // must not end L's hold on finger 0.
    move({120, 300}, 0);
    move({720, 300}, 1);
    up({720, 300}, 1);
    move({130, 300}, 0);
    up({130, 300}, 0);
    EXPECT_EQ(take(), "L moved 0, R moved 1, R ended 1, L moved 0, L ended 0");
}

TEST_F(EventDispatcherTest, DisabledListenersHearNothing) {
    Node* node = Node::create();
    scene->addChild(node);
    auto* l = recorder("A");
    dispatcher().addEventListenerWithSceneGraphPriority(l, node);
    // Switched off and on while registered; the listener does not have to be added again.
    l->setEnabled(false);
    stroke();
    EXPECT_EQ(take(), "");
    l->setEnabled(true);
    stroke();
    EXPECT_EQ(take(), "A began 0, A moved 0, A ended 0");
}

TEST_F(EventDispatcherTest, AClaimerDisabledDuringItsTouchHearsNoMoreAndLetsTheTouchGo) {
    Node* node = Node::create();
    scene->addChild(node);
    auto* l = recorder("A");
    dispatcher().addEventListenerWithSceneGraphPriority(l, node);
    down({1, 1});
    l->setEnabled(false);
    move({2, 1});
    up({2, 1});
    EXPECT_EQ(take(), "A began 0");
    // The claim is gone as well, not merely muted, and no "cancelled" was written for it.
    EXPECT_FALSE(l->hasClaimed(0));
}

// --- order ----------------------------------------------------------------------------------

TEST_F(EventDispatcherTest, SceneGraphListenersAreAskedInReverseDrawingOrder) {
    // Drawing order: Back(-5), [Below(-1) Parent Child1 Child2], Front(10).
    Node* front = nodeWithRecorder("Front", scene, 10);
    // Parent itself is drawn after its child with negative z and before the children at 0, so it
    // is asked between Child1 and Below.
    Node* parent = nodeWithRecorder("Parent", scene, 0);
    nodeWithRecorder("Child1", parent, 0);
    nodeWithRecorder("Child2", parent, 0);
    nodeWithRecorder("Below", parent, -1);
    nodeWithRecorder("Back", scene, -5);
    (void)front;
    down({1, 1});
    EXPECT_EQ(take(),
              "Front began 0, Child2 began 0, Child1 began 0, Parent began 0, Below began 0, Back began 0");
    // Lifts the finger and throws away the "ended" lines, leaving no touch down at the end.
    up({1, 1});
    take();
}

TEST_F(EventDispatcherTest, OrderFollowsChangesOfTheTreeAndOfZ) {
    Node* a = nodeWithRecorder("A");
    Node* b = nodeWithRecorder("B");
    // Taps once and returns the names in the order they were asked: "B began 0" and "A began 0"
    // give "BA". Other lines are skipped, and the journal is emptied for the next tap.
    auto tap = [this] {
        down({1, 1});
        up({1, 1});
        std::string order;
        for (const std::string& line : heard) {
            if (line.find("began") != std::string::npos) order += line.substr(0, line.find(' '));
        }
        heard.clear();
        return order;
    };
    EXPECT_EQ(tap(), "BA");
    a->setLocalZOrder(1);
    EXPECT_EQ(tap(), "AB");
    // A child at z 0 is drawn after its parent, so C is asked just before B, while A with z 1
    // stays first.
    Node* c = nodeWithRecorder("C", b, 0);
    EXPECT_EQ(tap(), "ACB");
    // Keeps the node alive between leaving the scene and being added below B. Its listener comes
    // back with it and is not registered again.
    RefPtr<Node> keep(a);
    a->removeFromParent();
    EXPECT_EQ(tap(), "CB");
    b->addChild(a, -1);
    EXPECT_EQ(tap(), "CBA");
    // With z -2 C is now drawn before A (-1), and both before B, so the asking order becomes B, A,
    // C.
    c->setLocalZOrder(-2);
    EXPECT_EQ(tap(), "BAC");

    // Only an ancestor without listeners changes: the listeners below it move with it.
    Node* panel1 = Node::create();
    Node* panel2 = Node::create();
    // Both panels have z 5, so the later one wins the tie and Y comes before X; raising panel1 to
    // 6 turns that round.
    scene->addChild(panel1, 5);
    scene->addChild(panel2, 5);
    nodeWithRecorder("X", panel1);
    nodeWithRecorder("Y", panel2);
    EXPECT_EQ(tap(), "YXBAC");
    panel1->setLocalZOrder(6);
    EXPECT_EQ(tap(), "XYBAC");
}

TEST_F(EventDispatcherTest, FixedPrioritiesBelowZeroComeFirstAndAboveZeroLastLowestFirst) {
    nodeWithRecorder("Graph");
    // Added in mixed order, so the result can only come from the priorities: -10, -1, the scene
    // graph, 1, 1 again, then 5.
    dispatcher().addEventListenerWithFixedPriority(recorder("P5"), 5);
    dispatcher().addEventListenerWithFixedPriority(recorder("M1"), -1);
    dispatcher().addEventListenerWithFixedPriority(recorder("P1"), 1);
    dispatcher().addEventListenerWithFixedPriority(recorder("M10"), -10);
    dispatcher().addEventListenerWithFixedPriority(recorder("P1b"), 1);  // equal: in order of adding
    down({1, 1});
    EXPECT_EQ(take(), "M10 began 0, M1 began 0, Graph began 0, P1 began 0, P1b began 0, P5 began 0");
    up({1, 1});
}

// --- node lifetime --------------------------------------------------------------------------

TEST_F(EventDispatcherTest, ListenersArePausedWhileTheirNodeIsOffTheScreen) {
    // Nothing in a tree owns the node yet, and `stroke()` runs frames, after which the pool would
    // let go of it. The reference keeps it alive here and between its stays in scenes.
    RefPtr<Node> node(Node::create());
    dispatcher().addEventListenerWithSceneGraphPriority(recorder("A"), node.get());
    stroke();
    EXPECT_EQ(take(), "") << "not in any scene yet";

    // This scene is never handed to the director, so being in a scene is not enough to wake the
    // listener.
    RefPtr<engine::Scene> other(engine::Scene::create());
    other->addChild(node.get());
    stroke();
    EXPECT_EQ(take(), "") << "in a scene that is not running";

    node->removeFromParent();
    scene->addChild(node.get());
    stroke();
    EXPECT_EQ(take(), "A began 0, A moved 0, A ended 0");

    node->removeFromParent();
    stroke();
    EXPECT_EQ(take(), "");
}

TEST_F(EventDispatcherTest, ANodesListenersMadeOnceHearEachTouchOnceAfterItComesBack) {
    // As a widget's init makes them: before the node is on any screen.
    RefPtr<Node> top(Node::create());
    // Builds a handler for one phase that writes a line per touch, so a touch delivered twice
    // would show as a repeated line.
    auto line = [this](const char* what) {
        return [this, what](const std::vector<Touch*>& touches, TouchEvent*) {
            for (Touch* t : touches)
                heard.push_back(std::string("All ") + what + " " + std::to_string(t->getId()));
        };
    };
    // Takes three handlers and none for cancelling; the cancelled finger further down arrives at
    // the "ended" one.
    EventListenerTouchAllAtOnce::createForNode(top.get(), line("began"), line("moved"), line("ended"));
    RefPtr<Node> cover(Node::create());
    EventListenerTouchOneByOne::createSwallowerForNode(cover.get());

    // The second visit matters most: were the listener registered again on each return, every line
    // would appear twice.
    for (int visit = 0; visit < 2; ++visit) {
        scene->addChild(top.get());
        stroke();
        EXPECT_EQ(take(), "All began 0, All moved 0, All ended 0") << "visit " << visit;
        top->removeFromParent();
    }
    scene->addChild(top.get());
    down({100, 100});
    // Reported straight to the touch input rather than through the fixture, so it needs its own
    // frame to be delivered.
    engine::TouchInput::i().touchCancelled(0, {100, 100});
    run.runFrames(1);
    EXPECT_EQ(take(), "All began 0, All ended 0") << "a cancelled finger lets go like a lifted one";

    scene->addChild(cover.get());  // drawn above `top`: swallows everything
    stroke();
    EXPECT_EQ(take(), "");
    cover->removeFromParent();
    stroke();
    EXPECT_EQ(take(), "All began 0, All moved 0, All ended 0");
}

TEST_F(EventDispatcherTest, ANodeLeavingTheScreenMidTouchLosesTheTouchForGood) {
    RefPtr<Node> node(Node::create());
    scene->addChild(node.get());
    dispatcher().addEventListenerWithSceneGraphPriority(recorder("A"), node.get());
    down({10, 10});
    // The finger is still down here. Leaving the screen drops the claim, and returning does not
    // restore it, so the later move and lift go unheard.
    node->removeFromParent();
    move({20, 10});
    scene->addChild(node.get());
    move({30, 10});
    up({30, 10});
    EXPECT_EQ(take(), "A began 0") << "back on screen, it must not get a touch it no longer holds";
    // A new touch with the same id starts afresh.
    stroke();
    EXPECT_EQ(take(), "A began 0, A moved 0, A ended 0");
}

TEST_F(EventDispatcherTest, AListenerIsReleasedWithItsNode) {
    // The test's own reference lets the listener be examined after its node is gone.
    RefPtr<EventListenerTouchOneByOne> listener(recorder("A"));
    {
        Node* node = Node::create();
        scene->addChild(node);
        dispatcher().addEventListenerWithSceneGraphPriority(listener.get(), node);
        run.runFrames(1);  // the pool lets go of the creation references
        EXPECT_TRUE(listener->isRegistered());
        // One reference is the test's, the other comes with the registration; it is given back
        // when the node is destroyed, which leaves 1.
        EXPECT_EQ(listener->referenceCount(), 2);
        node->removeFromParent();  // destroyed here
    }
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_EQ(listener->referenceCount(), 1);
    stroke();
    EXPECT_EQ(take(), "");
}

TEST_F(EventDispatcherTest, AHandlerMayDestroyItsOwnNodeAndTheNodesBelow) {
    Node* below = nodeWithRecorder("Below");
    Node* self = Node::create();
    scene->addChild(self);
    auto* l = recorder("Self");
    // The recorder's handler is copied before it is replaced, so the new one can still write the
    // journal line.
    auto record = l->onTouchBegan;
    l->onTouchBegan = [record, self, below](Touch* t, TouchEvent* e) {
        record(t, e);
        // Below would be asked next. It leaves before its turn and so writes nothing.
        below->removeFromParent();
        self->removeFromParent();  // the node and its listener's owner go now
        // Only a constant is returned after the removals: the nodes may no longer be used at this
        // point, and the claim has no effect.
        return true;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(l, self);
    stroke();
    EXPECT_EQ(take(), "Self began 0") << "a removed listener hears no more, not even of its own claim";
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(EventDispatcherTest, ListenersAddedDuringADispatchTakePartFromTheNextEvent) {
    Node* node = Node::create();
    scene->addChild(node);
    auto* adder = recorder("Adder");
    auto record = adder->onTouchBegan;
    // Lets only the first touch add listeners; otherwise the second touch would add another pair.
    int added = 0;
    adder->onTouchBegan = [&, record](Touch* t, TouchEvent* e) {
        record(t, e);
        if (added++ == 0) {
            nodeWithRecorder("New", scene, -1);  // below the adder: would be asked next
            // Both newcomers have places after the adder, one lower in the scene and one behind
            // the scene graph, so a dispatch that picked them up at once would reach them with
            // this very touch.
            dispatcher().addEventListenerWithFixedPriority(recorder("Fixed"), 1);
        }
        // Claims nothing, so the adder writes no "moved" or "ended" lines that would mix with the
        // newcomers'.
        return false;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(adder, node);
    down({1, 1});
    EXPECT_EQ(take(), "Adder began 0");
    up({1, 1});
    down({1, 1}, 1);
    EXPECT_EQ(take(), "Adder began 1, New began 1, Fixed began 1");
    up({1, 1}, 1);
}

TEST_F(EventDispatcherTest, AListenerRemovedDuringADispatchIsNotCalledAfterwards) {
    auto* victim = recorder("Victim");
    Node* low = Node::create();
    scene->addChild(low);
    dispatcher().addEventListenerWithSceneGraphPriority(victim, low);
    Node* top = Node::create();
    scene->addChild(top);
    // Claims but does not swallow, so the victim's silence can come only from its removal.
    auto* remover = recorder("Remover");
    auto record = remover->onTouchBegan;
    remover->onTouchBegan = [&, record](Touch* t, TouchEvent* e) {
        record(t, e);
        dispatcher().removeEventListener(victim);
        return true;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(remover, top);
    stroke();
    EXPECT_EQ(take(), "Remover began 0, Remover moved 0, Remover ended 0");
}

TEST_F(EventDispatcherTest, ARemovedAndReAddedListenerHoldsNoOldClaims) {
    Node* node = Node::create();
    scene->addChild(node);
    // Keeps the listener alive while it is unregistered, so that the same object can be added
    // again.
    RefPtr<EventListenerTouchOneByOne> l(recorder("A"));
    dispatcher().addEventListenerWithSceneGraphPriority(l.get(), node);
    down({1, 1});
    dispatcher().removeEventListener(l.get());
    EXPECT_FALSE(l->hasClaimed(0));
    dispatcher().addEventListenerWithSceneGraphPriority(l.get(), node);
    // The listener is registered again but its claim on touch 0 went with the removal, so this
    // lift is not told to it.
    up({1, 1});
    EXPECT_EQ(take(), "A began 0");
}

TEST_F(EventDispatcherTest, RemovingEveryListenerOfANodeLeavesOthersAlone) {
    Node* a = nodeWithRecorder("A");
    Node* b = Node::create();
    scene->addChild(b);
    dispatcher().addEventListenerWithSceneGraphPriority(recorder("B1"), b);
    dispatcher().addEventListenerWithSceneGraphPriority(recorder("B2"), b);
    // One call takes off both of b's listeners while b itself stays in the scene.
    dispatcher().removeEventListenersForTarget(b);
    (void)a;
    down({1, 1});
    EXPECT_EQ(take(), "A began 0");
    up({1, 1});
}

}  // namespace
