/*
 * Loads one layout that holds the kinds of placement and checks where the layout pass puts the
 * nodes, at two screen widths with a height of 640. A tree is given its root size, by hand or by
 * fitting it to the screen, and the pass then works from parent to child, so a child sees its
 * parent's new size. Further tests change the frame size under a running scene and expect shown
 * trees to follow at once, and a tree that was off the screen to catch up when it enters.
 * Coordinates start at the bottom left, so a top margin is subtracted from the height.
 */
#include "engine/layout/LayoutPass.h"

#include <gtest/gtest.h>

#include "engine/base/Ref.h"
#include "engine/layout/LayoutRule.h"
#include "engine/platform/Director.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Layer.h"
#include "tests/engine/layout/LayoutFixture.h"

namespace {

using engine::Node;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;

// Every node is 100 x 50 unless it stretches; the comment gives where its box must land.
const char* const kPlaced = R"(<layout>
  <node class="Node" name="root">
    <node class="Node" name="left" size="100,50" anchor="0,0" left="20" pos="1,2"/>
    <node class="Node" name="leftCentred" size="100,50" anchor="0.5,0.5" left="20"/>
    <node class="Node" name="right" size="100,50" anchor="1,1" right="24" top="20"/>
    <node class="Node" name="rightBottomAnchor" size="100,50" anchor="0,0" right="24" bottom="5"/>
    <node class="Node" name="centre" size="100,50" anchor="0.5,0.5" hcenter="10" vcenter="-10"/>
    <node class="Node" name="centreCorner" size="100,50" anchor="0,0" hcenter="0" vcenter="0"/>
    <node class="Node" name="percent" size="100,50" anchor="0.5,0.5" xpercent="0.25" ypercent="0.75"/>
    <node class="Node" name="scaled" size="100,50" anchor="0.5,0.5" scale="2" left="0" top="0"/>
    <node class="Node" name="first" size="100,50" anchor="0,0" left="10" right="30" hcenter="99"/>
    <node class="Node" name="bar" anchor="0,0" size="1,40" stretch="width" left="10" right="30" top="0"/>
    <node class="Node" name="panel" anchor="0.5,0.5" stretch="both" left="0" right="0" top="100" bottom="20">
      <node class="Node" name="inPanel" size="10,10" anchor="1,0" right="0" bottom="0"/>
    </node>
    <node class="Node" name="squeezed" anchor="0,0" size="5,5" stretch="width" left="800" right="800"/>
    <node class="Node" name="unplaced" size="100,50" pos="33,44"/>
  </node>
</layout>)";

class LayoutPassAtWidth : public layouttest::LayoutFixture, public ::testing::WithParamInterface<float> {
protected:
    // The frame size has to be in the options before the headless run is built, so this calls
    // setUpWith() in place of the base SetUp().
    void SetUp() override {
        testsupport::Headless::Options options;
        options.frame = Size(GetParam(), 640);
        setUpWith(options);
    }
};

TEST_P(LayoutPassAtWidth, PlacesEveryNodeAgainstItsParentsSize) {
    const float W = GetParam(), H = 640;
    // The expected numbers below assume that design points and frame points agree. If they did
    // not, the test stops here instead of failing line after line.
    ASSERT_EQ(engine::Director::i().getVisibleSize(), Size(W, H));
    write("csd/placed.csb", kPlaced);
    RefPtr<Node> root(load("csd/placed.csb"));
    ASSERT_TRUE(root);
    // The root in the file has no size. Margins, centring and percentages are measured against it,
    // so it must be set before the pass.
    root->setContentSize(engine::Director::i().getVisibleSize());
    engine::doLayout(root.get());
    auto pos = [&](const char* name) { return root->findDescendant(name)->getPosition(); };
    auto size = [&](const char* name) { return root->findDescendant(name)->getContentSize(); };

    EXPECT_EQ(pos("left"), Vec2(20, 2)) << "an axis without a placement keeps pos";
    // The margin is to the box, not to the anchor point: 20 plus half of the width of 100 gives
    // 70.
    EXPECT_EQ(pos("leftCentred").x, 70);
    // With the anchor in the top right corner the position is that corner: at width 960 it is 936,
    // 620.
    EXPECT_EQ(pos("right"), Vec2(W - 24, H - 20));
    // The same right margin with the anchor at the left edge takes the node's width off as well:
    // 960 - 24 - 100 = 836.
    EXPECT_EQ(pos("rightBottomAnchor"), Vec2(W - 24 - 100, 5));
    // The centre values are offsets from the parent's middle, with y upwards: at width 960 this is
    // 490, 310.
    EXPECT_EQ(pos("centre"), Vec2(W / 2 + 10, H / 2 - 10));
    // The box is centred whatever the anchor, so a corner anchor lies half a size away from the
    // middle: 430, 295 at width 960.
    EXPECT_EQ(pos("centreCorner"), Vec2(W / 2 - 50, H / 2 - 25));
    EXPECT_EQ(pos("percent"), Vec2(W * 0.25f, H * 0.75f));
    // Scale 2 makes the box 200 x 100, so the middle anchor lies 100 from the left edge and 50
    // below the top.
    EXPECT_EQ(pos("scaled"), Vec2(100, H - 50)) << "margins count the scaled size";
    EXPECT_EQ(pos("first").x, 10) << "left comes before right and hcenter";
    // Stretching takes both margins off the parent's width, 960 - 10 - 30 = 920. The height of 40
    // stays as written in the file, since only the width stretches.
    EXPECT_EQ(size("bar"), Size(W - 40, 40));
    EXPECT_EQ(pos("bar"), Vec2(10, H - 40));
    EXPECT_EQ(size("panel"), Size(W, H - 120));
    // The height is 640 - 100 - 20 = 520, and the middle anchor lies half of that above the bottom
    // margin: 20 + 260 = 280.
    EXPECT_EQ(pos("panel"), Vec2(W / 2, 20 + (H - 120) / 2));
    EXPECT_EQ(pos("inPanel"), Vec2(W, 0)) << "children are placed in their parent's new size";
    // At width 960 the margins would leave 960 - 1600 = -640, which is held at 0.
    EXPECT_EQ(size("squeezed").width, 0)
        << "margins wider than the parent leave no width, not a negative one";
    EXPECT_EQ(pos("unplaced"), Vec2(33, 44));
    EXPECT_EQ(size("unplaced"), Size(100, 50));
}

// The pass runs again after every change of size, so it must not build on its own last result: a
// margin added to the previous position would make the nodes drift.
TEST_P(LayoutPassAtWidth, RunningThePassTwiceChangesNothing) {
    write("csd/placed.csb", kPlaced);
    RefPtr<Node> root(load("csd/placed.csb"));
    ASSERT_TRUE(root);
    root->setContentSize(engine::Director::i().getVisibleSize());
    engine::doLayout(root.get());
    std::vector<Vec2> once;
    for (Node* child : root->getChildren()) once.push_back(child->getPosition());
    engine::doLayout(root.get());
    size_t i = 0;
    for (Node* child : root->getChildren()) EXPECT_EQ(child->getPosition(), once[i++]) << child->getName();
}

INSTANTIATE_TEST_SUITE_P(LayoutPass, LayoutPassAtWidth, ::testing::Values(960.0f, 1386.0f),
                         [](const auto& info) {
                             // The width is cut to an integer because a test name may not contain
                             // a dot: Width960 and Width1386.
                             return "Width" + std::to_string(static_cast<int>(info.param));
                         });

// A window resized (or a phone turned) under a running screen with an overlay, and a screen that
// waited off the screen meanwhile: every layout that fills the screen is laid out again.
TEST_P(LayoutPassAtWidth, AChangeOfTheVisibleSizeLaysOutTheShownScreensAndOverlaysAgain) {
    write("csd/placed.csb", kPlaced);
    engine::Director& director = engine::Director::i();
    Node* screen = load("csd/placed.csb");
    Node* overlay = load("csd/placed.csb");
    // Screen and overlay are kept alive by the scene they are added to. This one stays out of it,
    // so the RefPtr has to hold it until it is added to the next scene.
    RefPtr<Node> waiting(load("csd/placed.csb"));
    // Sizes the root to the visible size and makes it follow later changes. The overlay shows that
    // this means the screen and not the parent: it sits in the panel, which is 120 lower than the
    // screen, and is still expected to be 640 high.
    for (Node* root : {screen, overlay, waiting.get()}) engine::fitToScreen(root);
    scene()->addChild(screen);
    screen->findDescendant("panel")->addChild(overlay);  // an overlay deep in the screen

    // No frame runs inside the loop, so the new layout must be in place when setFrameSize()
    // returns. The widths go up and down, so a size that can only grow would fail.
    for (float width : {1386.0f, 640.0f, 960.0f}) {
        SCOPED_TRACE(width);
        director.setFrameSize(Size(width, 640));
        EXPECT_EQ(scene()->getContentSize(), Size(width, 640));
        EXPECT_EQ(screen->getContentSize(), Size(width, 640));
        EXPECT_EQ(screen->findDescendant("right")->getPosition(), Vec2(width - 24, 620)) << "the coin plate";
        EXPECT_EQ(overlay->getContentSize(), Size(width, 640));
        EXPECT_EQ(overlay->findDescendant("bar")->getContentSize(), Size(width - 40, 40));
    }
    director.setFrameSize(Size(1386, 640));
    // The kept width is the one fitted at the start. In the run at 960 it differs from the 1386
    // that the visible size has by now.
    EXPECT_EQ(waiting->getContentSize(), Size(GetParam(), 640)) << "not shown: left as it was";
    engine::Scene* next = engine::Scene::create();
    next->addChild(waiting.get());
    // The frame that follows carries out the change of scene, and entering is what lays the
    // waiting tree out. After it the test reads nothing but waiting, which its RefPtr still holds.
    director.replaceScene(next);
    headless_->runFrames(1);
    EXPECT_EQ(waiting->getContentSize(), Size(1386, 640)) << "laid out again as it entered";
    EXPECT_EQ(waiting->findDescendant("right")->getPosition(), Vec2(1386 - 24, 620));
}

// A layer is the screen's size by contract: a dimming layer that kept the old width left the
// new strip of a widened window undimmed. One given a size of its own keeps it.
TEST_P(LayoutPassAtWidth, LayersWithoutASizeOfTheirOwnFollowTheVisibleSize) {
    write("csd/layers.csb", R"(<layout><node class="Node" name="root" size="960,640">
  <node class="ColorLayer" name="dim" fill="#10204080"/>
  <node class="ColorLayer" name="box" fill="#10204080" size="300,200"/>
</node></layout>)");
    // Layers from a file and layers made in code go through the same change of size. In each pair
    // one has a size of its own and one has none.
    Node* root = load("csd/layers.csb");
    engine::fitToScreen(root);
    scene()->addChild(root);
    engine::Layer* screen = engine::Layer::create();
    engine::ColorLayer* sized = engine::ColorLayer::create(engine::Color4B{0, 0, 0, 255}, 100, 50);
    scene()->addChild(screen);
    screen->addChild(engine::ColorLayer::create(engine::Color4B{0, 0, 0, 128}));
    screen->addChild(sized);
    // The layer without a size was added first and both have the same z, so it is the front child.
    const engine::Node* dimOfScreen = screen->getChildren().front();

    // Widens to 1280 or 1706, so a layer that kept its first width cannot pass by chance.
    engine::Director::i().setFrameSize(Size(GetParam() + 320, 640));  // wider than at the start
    const Size visible = engine::Director::i().getVisibleSize();
    EXPECT_EQ(screen->getContentSize(), visible);
    EXPECT_EQ(dimOfScreen->getContentSize(), visible);
    EXPECT_EQ(root->findDescendant("dim")->getContentSize(), visible);
    EXPECT_EQ(sized->getContentSize(), Size(100, 50));
    EXPECT_EQ(root->findDescendant("box")->getContentSize(), Size(300, 200));
}

// Runs without a fixture: the pass needs no scene and no director. Called on the child alone, it
// must still read the parent's size, so right 0 and top 0 give 400 - 40 = 360 and 300 - 30 = 270
// for the bottom left anchor.
TEST(LayoutPass, PlacesTheGivenNodeInItsParentToo) {
    RefPtr<Node> parent(Node::create());
    parent->setContentSize(Size(400, 300));
    Node* child = Node::create();
    parent->addChild(child);
    child->setContentSize(Size(40, 30));
    auto rule = std::make_shared<engine::LayoutRule>();
    rule->right = 0;
    rule->top = 0;
    child->setLayoutRule(rule);
    engine::doLayout(child);
    EXPECT_EQ(child->getPosition(), Vec2(360, 270));
    engine::doLayout(nullptr);             // nothing to do, nothing breaks
    engine::AutoreleasePool::i().drain();  // no frame runs here to let the nodes go
}

}  // namespace
