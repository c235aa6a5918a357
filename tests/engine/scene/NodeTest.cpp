/*
 * Builds small node trees and checks what engine::Node does with them: lookup, drawing order,
 * opacity, transforms, entering and leaving a running scene, and per-frame updates. Probe nodes
 * write their enter, exit, update and destruction events into a shared Journal, and the tests
 * compare its joined text, so the order of events is checked as well as their presence. Tests that
 * need a live tree start a scene through the Director and step time with Headless frames; the
 * others call the nodes directly. Taking the journal or clearing its lines separates the phases of
 * a test.
 */
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include "engine/base/Ref.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"
#include "tests/support/Headless.h"
#include "tests/support/ProbeNode.h"
#include "tests/support/RecordingRenderer.h"

namespace {

using engine::Node;
using engine::RefPtr;
using engine::Vec2;
using testsupport::fakeTexture;
using testsupport::Journal;
using testsupport::ProbeNode;
using testsupport::ProbeScene;

class NodeTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so run goes first and the journal can still be
    // written to while it does.
    Journal journal;  // outlives every probe
    testsupport::Headless run;

    ProbeNode* probe(const std::string& name) { return ProbeNode::create(name, &journal); }
    /// A running scene to hang trees on.
    ProbeScene* runScene() {
        ProbeScene* scene = ProbeScene::create("S", &journal);
        engine::Director::i().runWithScene(scene);
        // Drops what starting the scene wrote, so a test's first expectation covers its own nodes
        // and nothing of the scene S.
        journal.lines.clear();
        return scene;
    }
};

TEST_F(NodeTest, FindsChildrenByNameAndTagAndDescendantsInDrawingOrder) {
    RefPtr<Node> root(Node::create());
    Node* a = Node::create();
    Node* b = Node::create();
    Node* deepUnderA = Node::create();
    // b is added first but with the higher z, so order of addition and order of drawing disagree
    // and the twin search below can tell them apart.
    root->addChild(b, 1, "b");
    root->addChild(a, 0, 7);
    a->setName("a");
    a->addChild(deepUnderA, 0, "twin");
    Node* twinUnderB = Node::create();
    b->addChild(twinUnderB, 0, "twin");

    EXPECT_EQ(root->getChildByName("a"), a);
    EXPECT_EQ(root->getChildByTag(7), a);
    EXPECT_EQ(root->getChildByName("twin"), nullptr) << "only direct children";
    EXPECT_EQ(root->getChildByTag(99), nullptr);
    // a (z 0) is drawn before b (z 1): its subtree is searched first.
    EXPECT_EQ(root->findDescendant("twin"), deepUnderA);

    // The twin under a leaves the tree together with a, so the same search now falls through to
    // the one under b.
    root->removeChildByName("a");
    EXPECT_EQ(root->findDescendant("twin"), twinUnderB);
    EXPECT_EQ(a->getParent(), nullptr);
}

TEST_F(NodeTest, DrawsByZThenOrderOfAdditionAndNegativeZBeforeParent) {
    testsupport::RecordingRenderer renderer;
    RefPtr<ProbeNode> parent(probe("P"));
    parent->setDrawTexture(fakeTexture(0));
    // Two children share each z value and they are added out of z order, so both the sort and its
    // tie-break show. By z the children are k1 k5 at -1, k2 k4 at 0 and k0 k3 at 1; the parent is
    // drawn between the negative ones and the rest.
    const int zs[] = {1, -1, 0, 1, 0, -1};
    std::vector<ProbeNode*> kids;
    for (int i = 0; i < 6; ++i) {
        ProbeNode* kid = probe("k" + std::to_string(i));
        kid->setDrawTexture(fakeTexture(i + 1));
        parent->addChild(kid, zs[i]);
        kids.push_back(kid);
    }
    auto drawnOrder = [&] {
        // The recorder keeps adding quads, so without this a second call would also report the
        // first drawing.
        renderer.quads.clear();
        parent->visit(renderer, engine::AffineTransform::identity());
        std::string order;
        for (auto& q : renderer.quads) {
            // Fake textures are told apart by address alone: the distance from texture 0 is the
            // index given to fakeTexture. The parent has 0 and child i has i + 1, so a distance of
            // 2 reads as k1.
            int index = static_cast<int>(reinterpret_cast<char*>(q.texture) -
                                         reinterpret_cast<char*>(fakeTexture(0)));
            order += index == 0 ? "P " : "k" + std::to_string(index - 1) + " ";
        }
        return order;
    };
    EXPECT_EQ(drawnOrder(), "k1 k5 P k2 k4 k0 k3 ");

    kids[2]->setLocalZOrder(2);  // the highest z now: drawn last
    EXPECT_EQ(drawnOrder(), "k1 k5 P k4 k0 k3 k2 ");
    // k3 arrived between k1 and k5, so it lands between them and not behind them, although its z
    // was changed last.
    kids[3]->setLocalZOrder(-1);  // keeps its place of arrival among the z -1 children
    EXPECT_EQ(drawnOrder(), "k1 k3 k5 P k4 k0 k2 ");

    kids[0]->setVisible(false);
    EXPECT_EQ(drawnOrder(), "k1 k3 k5 P k4 k2 ");
}

TEST_F(NodeTest, OpacityCascadesThroughParentsThatCascade) {
    RefPtr<Node> root(Node::create());
    Node* mid = Node::create();
    Node* leaf = Node::create();
    root->addChild(mid);
    mid->addChild(leaf);

    // Displayed opacity is the node's own opacity times the parent's displayed one over 255. With
    // root at 128 the untouched children show 255 * 128 / 255 = 128; once mid is 128 as well, it
    // shows 128 * 128 / 255, about 64, and the leaf follows it.
    root->setOpacity(128);
    EXPECT_EQ(mid->getDisplayedOpacity(), 128);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 128);
    mid->setOpacity(128);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 64);
    EXPECT_EQ(leaf->getOpacity(), 255) << "a child's own opacity is not touched";

    // The flag governs what a node hands to its children, not what it takes from its own parent.
    mid->setCascadeOpacityEnabled(false);
    EXPECT_EQ(mid->getDisplayedOpacity(), 64) << "mid still follows root";
    EXPECT_EQ(leaf->getDisplayedOpacity(), 255) << "but passes nothing on";
    mid->setCascadeOpacityEnabled(true);

    Node* late = Node::create();
    mid->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 64) << "a child added later takes the cascade";
    mid->removeChild(late);
}

// One row of the transform table: the node's settings, a point in its own space and the place
// where that point must land in the parent's space. The text names the row when a check fails.
struct TransformCase {
    const char* what;
    Vec2 position, anchor;
    engine::Size size;
    float scaleX, scaleY, rotation;
    Vec2 nodePoint, parentPoint;
};

TEST_F(NodeTest, NodeToParentFollowsPositionAnchorScaleAndClockwiseRotation) {
    // A point is taken relative to the anchor, scaled, rotated, then moved to the position. In the
    // third row the anchor lies at (20, 10), so (40, 20) is (20, 10) away from it, scales to (40,
    // 30) and lands at (140, 130). A clockwise quarter turn maps (x, y) to (y, -x): in the fifth
    // row the offset (10, 0) becomes (0, -10), giving (50, 40).
    const TransformCase cases[] = {
        {"translation", {10, 20}, {0, 0}, {0, 0}, 1, 1, 0, {1, 2}, {11, 22}},
        {"anchor at the centre", {100, 100}, {0.5f, 0.5f}, {40, 20}, 1, 1, 0, {0, 0}, {80, 90}},
        {"scale about the anchor", {100, 100}, {0.5f, 0.5f}, {40, 20}, 2, 3, 0, {40, 20}, {140, 130}},
        {"90 degrees clockwise", {0, 0}, {0, 0}, {0, 0}, 1, 1, 90, {10, 0}, {0, -10}},
        {"rotation about the anchor", {50, 50}, {0.5f, 0.5f}, {20, 20}, 1, 1, 90, {20, 10}, {50, 40}},
        {"180 degrees with scale", {0, 0}, {0, 0}, {0, 0}, 2, 1, 180, {1, 1}, {-2, -1}},
    };
    for (const TransformCase& c : cases) {
        RefPtr<Node> node(Node::create());
        node->setContentSize(c.size);
        node->setAnchorPoint(c.anchor);
        node->setPosition(c.position);
        node->setScale(c.scaleX, c.scaleY);
        node->setRotation(c.rotation);
        // Compared with a tolerance, because sines and cosines in floating point do not give exact
        // zeros.
        Vec2 p = node->getNodeToParentTransform().apply(c.nodePoint);
        EXPECT_NEAR(p.x, c.parentPoint.x, 1e-4) << c.what;
        EXPECT_NEAR(p.y, c.parentPoint.y, 1e-4) << c.what;
    }
}

TEST_F(NodeTest, WorldAndNodeSpaceConvertBothWaysThroughNestedTransforms) {
    RefPtr<Node> root(Node::create());
    Node* parent = Node::create();
    Node* child = Node::create();
    root->addChild(parent);
    parent->addChild(child);
    parent->setPosition(100, 50);
    parent->setRotation(90);  // parent's x axis points down in the world
    child->setPosition(10, 0);
    child->setScale(2);
    child->setContentSize({8, 4});
    child->setAnchorPoint({0.5f, 0.5f});

    // The child's anchor sits 10 units along the parent's x axis: 10 down from (100, 50).
    Vec2 anchorWorld = child->convertToWorldSpace({4, 2});
    EXPECT_NEAR(anchorWorld.x, 100, 1e-4);
    EXPECT_NEAR(anchorWorld.y, 40, 1e-4);
    // One unit along the child's x is two world units down; along its y, two units right.
    Vec2 alongX = child->convertToWorldSpace({5, 2});
    EXPECT_NEAR(alongX.x, 100, 1e-4);
    EXPECT_NEAR(alongX.y, 38, 1e-4);
    Vec2 alongY = child->convertToWorldSpace({4, 3});
    EXPECT_NEAR(alongY.x, 102, 1e-4);
    EXPECT_NEAR(alongY.y, 40, 1e-4);

    // Node space and back must return the starting point, also for points far outside the child.
    // The tolerance is wider here because two conversions add up their rounding.
    for (Vec2 world : {Vec2(0, 0), Vec2(123, -45), Vec2(100, 40)}) {
        Vec2 back = child->convertToWorldSpace(child->convertToNodeSpace(world));
        EXPECT_NEAR(back.x, world.x, 1e-3);
        EXPECT_NEAR(back.y, world.y, 1e-3);
    }
    // Scaled by 2 and turned, the 8 x 4 content covers x 96 to 104 and y 32 to 48 in the world.
    // Its corner (8, 0) is (4, -2) from the anchor, scaled (8, -4), turned (-4, -8), hence (96,
    // 32). The last point, (100, 50), is the parent's origin and lies above that area.
    EXPECT_TRUE(child->hitTest({100, 40}));
    EXPECT_TRUE(child->hitTest({96.2f, 32.2f}));   // just inside the content corner (8, 0)
    EXPECT_FALSE(child->hitTest({95.8f, 31.8f}));  // just outside it
    EXPECT_FALSE(child->hitTest({100, 50}));
}

TEST_F(NodeTest, EntersParentsFirstAndExitsChildrenFirst) {
    ProbeScene* scene = runScene();
    ProbeNode* a = probe("A");
    ProbeNode* b = probe("B");
    b->addChild(probe("C"));
    a->addChild(b);
    a->addChild(probe("D"));
    EXPECT_EQ(journal.take(), "") << "nothing enters off the screen";

    scene->addChild(a);
    EXPECT_EQ(journal.take(), "enter A, enter B, enter C, enter D");
    EXPECT_TRUE(a->findDescendant("C")->isRunning());

    // Leaving the scene gives up the parent's reference; this one keeps the subtree alive until
    // the scene holds it again, and is released after that.
    a->retain();
    scene->removeChild(a, false);
    EXPECT_EQ(journal.take(), "exit C, exit B, exit D, exit A");
    EXPECT_FALSE(b->isRunning());
    scene->addChild(a);
    a->release();
    EXPECT_EQ(journal.take(), "enter A, enter B, enter C, enter D") << "a subtree can come back";
}

// A node that, when it leaves, takes a sibling with it.
class TakesSiblingOnExit : public ProbeNode {
public:
    static TakesSiblingOnExit* create(Journal* journal) {
        return engine::createAutoreleased<TakesSiblingOnExit>(std::string("T"), journal);
    }
    // The victim goes before the base class records this node's own exit, which puts the victim's
    // lines first in the journal. It runs while the parent is still in the middle of removing this
    // node, so the parent's child list changes under that removal.
    void onExit() override {
        if (Node* parent = getParent()) parent->removeChildByName("victim");
        ProbeNode::onExit();
    }
};

TEST_F(NodeTest, RemovingASiblingFromOnExitRemovesBothOnce) {
    ProbeScene* scene = runScene();
    scene->addChild(probe("before"));
    scene->addChild(probe("victim"));  // before the taker: its removal shifts the taker's index
    TakesSiblingOnExit* taker = TakesSiblingOnExit::create(&journal);
    scene->addChild(taker);
    scene->addChild(probe("after"));
    // With the pool's references gone, removal destroys a node at once, and its "gone" line
    // appears in the middle of the sequence instead of at some later drain.
    engine::AutoreleasePool::i().drain();  // the tree holds the only references
    journal.lines.clear();

    // The taker starts at index 2 and slides to 1 when the victim leaves. A removal that went on
    // with the old index would take out "after" instead.
    scene->removeChild(taker);
    EXPECT_EQ(journal.take(), "exit victim, gone victim, exit T, gone T");
    ASSERT_EQ(scene->getChildrenCount(), 2u);
    EXPECT_EQ(scene->getChildren()[0]->getName(), "before");
    EXPECT_EQ(scene->getChildren()[1]->getName(), "after");
}

// A node that removes itself from the tree when it updates, and optionally a sibling.
class Quitter : public ProbeNode {
public:
    // Name of the sibling to take along; left empty, the node removes just itself.
    std::string alsoRemove;
    void update(float dt) override {
        // Recorded before the removal, since the object may no longer exist once removeFromParent
        // returns. Nothing may follow that call for the same reason.
        ProbeNode::update(dt);
        if (Node* parent = getParent()) {
            if (!alsoRemove.empty()) parent->removeChildByName(alsoRemove);
            removeFromParent();  // last reference: destroyed right here
        }
    }
};

TEST_F(NodeTest, NodesMayRemoveThemselvesAndLaterSiblingsDuringTheUpdateWalk) {
    ProbeScene* scene = runScene();
    ProbeNode* first = probe("first");
    auto* quitter = engine::createAutoreleased<Quitter>(std::string("quitter"), &journal);
    quitter->alsoRemove = "later";
    ProbeNode* later = probe("later");
    // The cast gives the list one element type. Adding and scheduling go in the same order, so
    // "later" is due after the quitter within a frame.
    for (ProbeNode* n : {first, static_cast<ProbeNode*>(quitter), later}) {
        scene->addChild(n);
        n->scheduleUpdate();
    }
    engine::AutoreleasePool::i().drain();  // the tree holds the only references
    journal.lines.clear();

    // "later" is still waiting for its turn when the quitter removes it, so it exits without an
    // update in this frame. The second frame shows that the walk has lost neither its place nor
    // "first".
    run.runFrames(1);
    EXPECT_EQ(journal.take(),
              "update first, update quitter, exit later, gone later, exit quitter, gone quitter");
    run.runFrames(1);
    EXPECT_EQ(journal.take(), "update first");
}

TEST_F(NodeTest, ActionsAndSchedulesWaitWhileTheNodeIsOffTheScreen) {
    ProbeScene* scene = runScene();
    // Holds the node through the stretches in which no parent does.
    RefPtr<ProbeNode> node(probe("N"));
    node->scheduleUpdate();
    int ticks = 0;
    // An interval of 0 fires once per frame, so ticks counts the frames in which the node was
    // live.
    node->schedule([&](float) { ++ticks; }, 0, "tick");
    run.runFrames(2);
    EXPECT_EQ(journal.take(), "");
    EXPECT_EQ(ticks, 0);

    scene->addChild(node.get());
    journal.lines.clear();
    run.runFrames(2);
    EXPECT_EQ(journal.take(), "update N, update N");
    EXPECT_EQ(ticks, 2);

    scene->removeChild(node.get(), false);  // off the screen but not cleaned up: paused
    journal.lines.clear();
    run.runFrames(2);
    EXPECT_EQ(journal.take(), "");
    scene->addChild(node.get());
    // One more tick and not three: the two frames spent off the screen are not made up for.
    run.runFrames(1);
    EXPECT_EQ(ticks, 3);

    // Cleanup is the default for removeChild. Coming back to the scene does not restore the
    // schedule, so ticks stays at 3.
    scene->removeChild(node.get());  // with cleanup: unscheduled for good
    scene->addChild(node.get());
    run.runFrames(1);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(node->isScheduled("tick"));
}

}  // namespace
