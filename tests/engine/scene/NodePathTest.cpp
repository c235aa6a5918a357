#include "engine/scene/NodePath.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/platform/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionCrossFade.h"
#include "tests/support/Headless.h"

namespace {

using engine::Node;

Node* add(Node* parent, const std::string& name) {
    Node* node = Node::create();
    node->setName(name);
    parent->addChild(node);
    return node;
}

// The scene:
//   nodeCenter
//     butGo                     (a)
//     "" (unnamed)
//       butPlay                 (b)
//   nodeOverlay                 drawn on top of nodeCenter
//     butGo                     (c)
//     nodeDeep
//       butPlay                 (d, hidden)
class NodePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Scene* scene = engine::Scene::create();
        Node* center = add(scene, "nodeCenter");
        a_ = add(center, "butGo");
        b_ = add(add(center, ""), "butPlay");
        Node* overlay = add(scene, "nodeOverlay");
        c_ = add(overlay, "butGo");
        d_ = add(add(overlay, "nodeDeep"), "butPlay");
        d_->setVisible(false);
        engine::Director::i().runWithScene(scene);
    }

    testsupport::Headless run_;
    Node* a_ = nullptr;
    Node* b_ = nullptr;
    Node* c_ = nullptr;
    Node* d_ = nullptr;
};

TEST_F(NodePathTest, PathsEndTheNameChainAndTheNodeOnTopWins) {
    struct Case {
        const char* path;
        char node;   // the match on the screen: 'a' to 'd', or '-'
        char first;  // the first match at all, or '-'
        int matches;
    };
    const Case cases[] = {
        {"butGo", 'c', 'c', 1},                // the overlay is on top
        {"nodeCenter/butGo", 'a', 'a', 1},     // the path narrows it
        {"/nodeCenter//butGo/", 'a', 'a', 1},  // empty steps are ignored
        {"butPlay", 'b', 'd', 2},              // the hidden one on top is passed over
        {"nodeCenter/butPlay", 'b', 'b', 1},   // unnamed nodes are left out of the chain
        {"nodeDeep/butPlay", '-', 'd', 1},     // found, but not on the screen
        {"nodeOverlay/butPlay", '-', '-', 0},  // nodeDeep is the nearest name
        {"butG", '-', '-', 0},                 // whole names only
        {"", '-', '-', 0},
    };
    auto named = [this](char letter) -> Node* {
        Node* const nodes[] = {a_, b_, c_, d_};
        return letter == '-' ? nullptr : nodes[letter - 'a'];
    };
    for (const Case& c : cases) {
        const engine::NodeSearch found = engine::findByNamePath(engine::shownScene(), c.path);
        EXPECT_EQ(found.node, named(c.node)) << c.path;
        EXPECT_EQ(found.first, named(c.first)) << c.path;
        EXPECT_EQ(found.matches, c.matches) << c.path;
        // The test harness finds what the driver finds.
        EXPECT_EQ(run_.findNode(c.path), found.best()) << c.path;
    }
}

TEST_F(NodePathTest, TheHarnessTapsTheVisibleMatchBelowAHiddenOneOnTop) {
    b_->setContentSize(engine::Size(10, 10));
    int touched = 0;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](engine::Touch*, engine::TouchEvent*) {
        ++touched;
        return true;
    };
    engine::Director::i().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, b_);
    EXPECT_TRUE(run_.tapNode("butPlay"));
    EXPECT_EQ(touched, 1);
    EXPECT_FALSE(run_.tapNode("nodeDeep/butPlay"));
}

TEST_F(NodePathTest, DuringATransitionTheIncomingSceneIsSearched) {
    engine::Scene* next = engine::Scene::create();
    Node* incoming = add(next, "butGo");
    engine::Director::i().replaceScene(engine::TransitionCrossFade::create(0.2f, next));
    run_.runFrames(1);
    ASSERT_TRUE(engine::Director::i().isSceneChanging());
    EXPECT_EQ(engine::findByNamePath(engine::shownScene(), "butGo").node, incoming);
}

}  // namespace
