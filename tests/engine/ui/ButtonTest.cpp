/*
 * Feeds touches to buttons through the UI fixture and compares the reports they send, in order,
 * with the expected text. Each helper-made button is registered under its name, so lines such as
 * "b Began" and "b click" tell which button heard what, and take() hands over the lines gathered
 * since the last call. The last tests look at the sprites inside a button to see which look it
 * shows in each state.
 */
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::Size;
using engine::Vec2;
using engine::ui::Button;

// Adds to the fixture a way to make a listening button and a way to read its current look.
class ButtonTest : public uitest::UiFixture {
protected:
    /// A 100 x 50 button centred at the point.
    Button* button(const std::string& name, Vec2 at, engine::Node* parent = nullptr) {
        Button* b = Button::create();
        b->setContentSize(Size(100, 50));
        b->setPosition(at);
        b->setName(name);
        (parent ? parent : scene())->addChild(b);
        listen(b, name);
        return b;
    }

    /// The texture of the one look sprite shown.
    engine::Texture* shownLook(Button* b) {
        engine::Texture* shown = nullptr;
        int visible = 0;
        // Goes by the visibility of the sprite children: whichever is visible counts as the look,
        // and more or fewer than one is reported as a failure.
        for (engine::Node* child : b->getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(child);
            if (sprite && sprite->isVisible()) {
                shown = sprite->getTexture();
                ++visible;
            }
        }
        // EXPECT and not ASSERT, since ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_EQ(visible, 1);
        return shown;
    }
};

TEST_F(ButtonTest, ATouchThatBeginsAndEndsInsideIsAClick) {
    Button* b = button("b", {200, 200});
    // The button covers x 150 to 250 and y 175 to 225, so both this point and the one where the
    // finger lifts are inside, though neither is the centre.
    down({180, 190});
    EXPECT_TRUE(b->isHighlighted());
    move({240, 215});
    up({240, 215});
    EXPECT_FALSE(b->isHighlighted());
    EXPECT_EQ(take(), "b Began, b Moved, b Ended, b click");
}

TEST_F(ButtonTest, MovingOutUnhighlightsAndReleasingOutsideCancels) {
    Button* b = button("b", {200, 200});
    down({200, 200});
    move({260, 200});  // right edge is at 250
    EXPECT_FALSE(b->isHighlighted());
    up({260, 200});
    EXPECT_EQ(take(), "b Began, b Moved, b Canceled");

    // Leaving the button does not end the press. The highlight follows the finger, and the place
    // where it lifts decides between a click and a cancel.
    down({200, 200});
    move({200, 300});
    move({210, 205});  // back in before lifting
    EXPECT_TRUE(b->isHighlighted());
    up({210, 205});
    EXPECT_EQ(take(), "b Began, b Moved, b Moved, b Ended, b click");
}

TEST_F(ButtonTest, ATouchThatBeginsOutsideIsNotTheButtons) {
    button("b", {200, 200});
    drag({100, 200}, {200, 200});
    EXPECT_EQ(take(), "");
}

TEST_F(ButtonTest, ADisabledButtonGetsNoTouchAndDisablingDuringAPressCancels) {
    Button* b = button("b", {200, 200});
    b->setEnabled(false);
    tap({200, 200});
    EXPECT_EQ(take(), "");
    b->setEnabled(true);
    down({200, 200});
    // The highlight drops at once, and the press ends in a single Canceled: lifting the finger
    // inside afterwards brings no Ended and no click.
    b->setEnabled(false);
    EXPECT_FALSE(b->isHighlighted());
    up({200, 200});
    EXPECT_EQ(take(), "b Began, b Canceled");
}

TEST_F(ButtonTest, AHiddenButtonOrOneUnderAHiddenParentGetsNoTouch) {
    engine::Node* panel = engine::Node::create();
    scene()->addChild(panel);
    Button* b = button("b", {200, 200}, panel);
    // The button's own visible flag stays set here; the hidden parent alone must be enough to keep
    // touches away.
    panel->setVisible(false);
    tap({200, 200});
    EXPECT_EQ(take(), "");
    panel->setVisible(true);
    b->setVisible(false);
    tap({200, 200});
    EXPECT_EQ(take(), "");
}

TEST_F(ButtonTest, AButtonScaledToNothingCoversNoPoint) {
    Button* b = button("b", {500, 500});
    // A zero scale has no inverse, so a touch cannot be mapped back into the button's space. One
    // tap far away and one right on its position check that neither counts as a hit.
    b->setScale(0);
    tap({10, 10});
    tap({500, 500});
    EXPECT_EQ(take(), "");
    b->setScale(1);
    tap({500, 500});
    EXPECT_EQ(take(), "b Began, b Ended, b click");
}

TEST_F(ButtonTest, TheButtonOnTopSwallowsTheTouchUnlessItIsToldNotTo) {
    button("low", {200, 200});
    // Added later, so it lies on top. It covers x 170 to 270 and the low one 150 to 250: 210 is in
    // both, 160 in the low one alone.
    Button* top = button("top", {220, 200});
    tap({210, 200});
    EXPECT_EQ(take(), "top Began, top Ended, top click");
    tap({160, 200});  // only the low one is there
    EXPECT_EQ(take(), "low Began, low Ended, low click");
    top->setSwallowTouches(false);
    tap({210, 200});
    // Both buttons get each phase of the touch, the top one first, before the next phase starts.
    EXPECT_EQ(take(), "top Began, low Began, top Ended, top click, low Ended, low click");
}

TEST_F(ButtonTest, CallbacksMayRemoveTheButton) {
    Button* b = button("b", {200, 200});
    // Takes the place of the click callback set by the helper, which is why "b click" is missing
    // below while the touch reports remain.
    b->addClickEventListener([&](engine::Ref* sender) {
        heard.push_back("click");
        static_cast<Button*>(sender)->removeFromParent();  // and it is destroyed
    });
    tap({200, 200});
    EXPECT_EQ(take(), "b Began, b Ended, click");
    EXPECT_EQ(scene()->getChildrenCount(), 0u);

    Button* c = button("c", {200, 200});
    // Here the touch callback is the one replaced. It removes the button at the very first report,
    // so the rest of the drag finds nobody to report to.
    c->addTouchEventListener([&](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        heard.push_back("touch " + std::to_string(static_cast<int>(type)));
        static_cast<Button*>(sender)->removeFromParent();
    });
    drag({200, 200}, {210, 200});
    EXPECT_EQ(take(), "touch 0") << "gone at its first report: no more reports, no click";
}

TEST_F(ButtonTest, ShowsItsPressedAndDisabledLooks) {
    writePng("img/n.png", 20, 10);
    writePng("img/p.png", 20, 10);
    writePng("img/d.png", 20, 10);
    Button* b = Button::create("img/n.png", "img/p.png", "img/d.png");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->getContentSize(), Size(20, 10)) << "as large as its normal image";
    b->setPosition(Vec2(100, 100));
    scene()->addChild(b);
    engine::TextureCache& cache = engine::TextureCache::i();
    // Asking the cache again for the same path returns the texture already loaded, so comparing
    // pointers is enough to identify the image.
    EXPECT_EQ(shownLook(b), cache.addImage("img/n.png"));
    down({100, 100});
    EXPECT_EQ(shownLook(b), cache.addImage("img/p.png"));
    up({100, 100});
    EXPECT_EQ(shownLook(b), cache.addImage("img/n.png"));
    b->setEnabled(false);
    EXPECT_EQ(shownLook(b), cache.addImage("img/d.png"));

    b->setTitleText("Старт");
    EXPECT_EQ(b->getTitleText(), "Старт");
    // Half of the 20 x 10 content. After the resize to 200 x 80 the title has to move to the new
    // middle, (100, 40).
    EXPECT_EQ(b->getTitleRenderer()->getPosition(), Vec2(10, 5)) << "centred";
    b->setContentSize(Size(200, 80));
    EXPECT_EQ(b->getTitleRenderer()->getPosition(), Vec2(100, 40));
}

TEST_F(ButtonTest, WithoutAPressedImageTheNormalOneDarkens) {
    writePng("img/n.png", 20, 10);
    Button* b = Button::create("img/n.png");
    b->setPosition(Vec2(100, 100));
    scene()->addChild(b);
    // Relies on the normal look being the button's first child.
    auto* look = dynamic_cast<engine::Sprite*>(b->getChildren().front());
    ASSERT_TRUE(look);
    engine::Color3B normal = look->getColor();
    down({100, 100});
    // Checks that the colour changes and later returns exactly, not how dark it gets.
    EXPECT_NE(look->getColor(), normal);
    EXPECT_TRUE(look->isVisible());
    up({100, 100});
    EXPECT_EQ(look->getColor(), normal);
}

}  // namespace
