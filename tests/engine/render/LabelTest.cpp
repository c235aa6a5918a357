// Labels: measured on every change (headless too), rendered only when text or style changed.

#include "engine/scene/Label.h"

#include "engine/render/FontCache.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/ColorLayer.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using engine::Color4B;
using engine::Label;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using rendertest::near;
using rendertest::str;

constexpr Color4B kBlack{0, 0, 0, 255};

// Places labels on the fixture's scene and reads the drawn frame back. Undrawn pixels read as
// kBlack, so counting those that differ from it tells whether a region holds ink.
class LabelTest : public rendertest::RenderFixture {
protected:
    // The label is centred on pos, which the tests rely on when they work out its area.
    Label* addLabel(const std::string& text, float size, Vec2 pos) {
        Label* label = Label::create(text, "", size);
        label->setPosition(pos);
        scene()->addChild(label);
        return label;
    }
    /// The brightest red channel inside the label's box (its glyphs' colour).
    Color4B brightestIn(Rect box) {
        // Brightness is the sum of the three channels. The start value has alpha 0 and comes back
        // unchanged when the sampled pixels are all black.
        Color4B best{0, 0, 0, 0};
        for (float y = box.minY() + 1; y < box.maxY(); y += 2)
            for (float x = box.minX() + 1; x < box.maxX(); x += 2) {
                Color4B c = at(x, y);
                if (c.r + c.g + c.b > best.r + best.g + best.b) best = c;
            }
        return best;
    }
};

TEST_F(LabelTest, MeasuresLatinAndCyrillicHeadless) {
    engine::NullRenderer null;
    // null lives on this test's stack, so the director gets the fixture's renderer back before the
    // test ends.
    engine::Director::i().setRenderer(&null);
    struct Case {
        const char* text;
    };
    const Case cases[] = {{"Игрок"}, {"Нет"}, {"Да"}, {"за %d"}, {"Frostvale"}};
    for (const Case& c : cases) {
        Label* label = addLabel(c.text, 24, Vec2(100, 100));
        Size size = label->getContentSize();
        EXPECT_GT(size.width, 10) << c.text;
        EXPECT_GT(size.height, 20) << c.text;
        EXPECT_LT(size.height, 40) << c.text;
    }
    Label* shortText = addLabel("Да", 24, Vec2());
    Label* longText = addLabel("Да Да Да", 24, Vec2());
    EXPECT_GT(longText->getContentSize().width, 3 * shortText->getContentSize().width);
    Label* big = addLabel("Да", 48, Vec2());
    EXPECT_GT(big->getContentSize().height, 1.8f * shortText->getContentSize().height);
    shortText->setString("Да\nНет");
    EXPECT_EQ(shortText->getLineCount(), 2u);
    // Half the height at size 48 stands for one line at size 24; two lines must come close to
    // twice that.
    EXPECT_GT(shortText->getContentSize().height, 1.8f * big->getContentSize().height / 2);
    frame(3);
    EXPECT_EQ(longText->getRenderCount(), 0u) << "nothing is rasterised headless";
    EXPECT_EQ(null.getStats().quads, 0u);
    engine::Director::i().setRenderer(renderer_.get());
}

TEST_F(LabelTest, WrapsToTheTextAreaWidth) {
    Label* label = addLabel("один два три четыре пять шесть семь", 24, Vec2(480, 320));
    float oneLine = label->getContentSize().height;
    EXPECT_EQ(label->getLineCount(), 1u);
    // A height of 0 lets the box grow with its lines, while the width stays exactly as given; with
    // both set, the box is exactly that size.
    label->setDimensions(150, 0);
    EXPECT_GT(label->getLineCount(), 2u);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 150);
    EXPECT_GT(label->getContentSize().height, 2.5f * oneLine);
    label->setDimensions(150, 300);
    EXPECT_EQ(label->getContentSize(), Size(150, 300));
    // A word longer than the area breaks between letters rather than spilling out.
    label->setString("Ооооооооооооооооооооооооо");
    label->setDimensions(100, 0);
    EXPECT_GT(label->getLineCount(), 2u);
    frame();
    Rect box = label->getBoundingBox();
    EXPECT_GT(countNot(kBlack, box), 20);
    // The strip starts 2 units past the edge, so smoothing at the border itself is not counted.
    EXPECT_EQ(countNot(kBlack, Rect(box.maxX() + 2, box.minY(), 60, box.size.height)), 0)
        << "nothing past the width";
}

// A number on a plate: Shrink keeps it on one line inside the area, smaller only when needed,
// and drawn inside the area.
TEST_F(LabelTest, ShrinkKeepsALongLineWholeInsideTheArea) {
    Label* label = addLabel("1234", 28, Vec2(240, 160));
    label->setDimensions(124, 56);
    label->setOverflow(Label::Overflow::Shrink);
    EXPECT_EQ(label->getLineCount(), 1u);
    EXPECT_FLOAT_EQ(label->getShownFontSize(), 28) << "what fits keeps its size";

    // Eleven digits are too wide for 124 units at size 28, so the size drops but stays at 10 or
    // more.
    label->setString("12345678901");
    EXPECT_EQ(label->getLineCount(), 1u);
    EXPECT_LT(label->getShownFontSize(), 28);
    EXPECT_GE(label->getShownFontSize(), 10);
    EXPECT_EQ(label->getContentSize(), Size(124, 56));
    frame();
    // Glyphs inside the area, nothing outside it: the plate's own room, left and right of it.
    const Rect area(240 - 62, 160 - 28, 124, 56);
    EXPECT_GT(countNot(kBlack, area), 10);
    // The area is 124 by 56 around (240, 160), so x runs from 178 to 302. The strips cover 118 to
    // 176 and 304 to 362, 2 units clear of it on each side.
    EXPECT_EQ(countNot(kBlack, Rect(area.minX() - 60, area.minY(), 58, area.size.height)), 0);
    EXPECT_EQ(countNot(kBlack, Rect(area.maxX() + 2, area.minY(), 58, area.size.height)), 0);

    label->setOverflow(Label::Overflow::Wrap);
    EXPECT_GT(label->getLineCount(), 1u) << "the same text wraps without Shrink";
}

TEST_F(LabelTest, RendersOnlyWhenTextOrStyleChanges) {
    Label* label = addLabel("Игрок", 32, Vec2(480, 320));
    frame(3);
    EXPECT_EQ(label->getRenderCount(), 1u);
    Rect box = label->getBoundingBox();
    EXPECT_TRUE(near(brightestIn(box), Color4B{255, 255, 255, 255}, 10)) << str(brightestIn(box));

    // Colour, opacity, position, vertical alignment and shadow come from the quads: no new pixels.
    label->setTextColor(Color4B{255, 0, 0, 255});
    // Setting the text it already has does not count as a change.
    label->setString("Игрок");
    label->setPosition(Vec2(480, 330));
    frame(2);
    EXPECT_EQ(label->getRenderCount(), 1u);
    box = label->getBoundingBox();
    Color4B red = brightestIn(box);
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.g, 40) << str(red);

    // Several changes between frames cost one render at the next draw.
    label->setString("Нет");
    label->setFontSize(40);
    label->setString("Да");
    EXPECT_EQ(label->getRenderCount(), 1u) << "rendering waits for the draw";
    // The first of these frames renders the final state, "Да" at size 40; the other two reuse it.
    frame(3);
    EXPECT_EQ(label->getRenderCount(), 2u);
}

TEST_F(LabelTest, ShadowIsASecondQuadAtTheOffset) {
    scene()->addChild(engine::ColorLayer::create(kBlack, 960, 640));
    Label* label = addLabel("I", 80, Vec2(480, 320));
    frame();
    // Counts the black layer's and the label's quads, the base for the shadow's one more.
    unsigned plain = renderer_->getStats().quads;
    Rect box = label->getBoundingBox();
    float right = box.maxX() + 12;
    // The same strip is checked before and after: it is empty now, so ink found in it later comes
    // from the shadow. It lies right of the box and 20 units lower, matching the shadow's offset.
    EXPECT_EQ(countNot(kBlack, Rect(box.maxX() + 2, box.minY() - 20, 30, box.size.height)), 0);
    label->enableShadow(Color4B{0, 255, 0, 255}, Size(20, -20), 0);
    frame();
    EXPECT_EQ(renderer_->getStats().quads, plain + 1);
    // The shadow draws the label's existing pixels again in another colour.
    EXPECT_EQ(label->getRenderCount(), 1u);
    EXPECT_GT(countNot(kBlack, Rect(box.maxX() + 2, box.minY() - 20, 30, box.size.height)), 0)
        << "shadow at " << right;
    label->disableShadow();
    frame();
    EXPECT_EQ(renderer_->getStats().quads, plain);
}

TEST_F(LabelTest, AlignsLinesInsideTheTextArea) {
    struct Case {
        engine::TextHAlignment align;
        bool leftInked, rightInked;
    };
    const Case cases[] = {
        {engine::TextHAlignment::Left, true, false},
        {engine::TextHAlignment::Right, false, true},
        {engine::TextHAlignment::Center, false, false},
    };
    for (const Case& c : cases) {
        // A label left from the previous case would put ink into the strips.
        scene()->removeAllChildren();
        Label* label = addLabel("Да", 32, Vec2(480, 320));
        label->setDimensions(400, 0);
        label->setHorizontalAlignment(c.align);
        frame();
        Rect box = label->getBoundingBox();
        // The box is 400 wide and the short word far narrower, so ink in a 60-unit strip at one
        // end shows the side the line was moved to. Centred text leaves both strips empty.
        bool left = countNot(kBlack, Rect(box.minX(), box.minY(), 60, box.size.height)) > 0;
        bool right = countNot(kBlack, Rect(box.maxX() - 60, box.minY(), 60, box.size.height)) > 0;
        EXPECT_EQ(left, c.leftInked) << static_cast<int>(c.align);
        EXPECT_EQ(right, c.rightInked) << static_cast<int>(c.align);
        // Without this, the centred case would also pass if nothing were drawn.
        EXPECT_GT(countNot(kBlack, box), 0);
    }
}

TEST_F(LabelTest, MissingOrCorruptFontLogsOnceAndDrawsNothing) {
    // This file exists but cannot be opened as a font, while fonts/none.ttf is not written at all.
    // The two fail at different steps and log different lines.
    ASSERT_TRUE(dir_.write("fonts/broken.ttf", "this is no font"));
    struct Case {
        const char* font;
        const char* line;
    };
    const Case cases[] = {
        {"fonts/none.ttf", "[EE] Label: font file not found \"fonts/none.ttf\""},
        {"fonts/broken.ttf", "[EE] Label: cannot open font file \"fonts/broken.ttf\""},
    };
    for (const Case& c : cases) {
        log().clear();
        Label* label = nullptr;
        for (int i = 0; i < 3; ++i) {
            label = Label::create("Игрок", c.font, 24);
            label->setPosition(480, 320);
            scene()->addChild(label);
            // Three labels, each changing its text, need the same font again and again; the
            // failure must be reported the first time only.
            label->setString("Нет");
        }
        frame(2);
        EXPECT_EQ(label->getContentSize(), Size()) << c.font;
        EXPECT_EQ(label->getLineCount(), 0u);
        EXPECT_EQ(log().count(c.line), 1) << c.font;
        // Counts errors of any kind, so no second message may come along with the expected one.
        EXPECT_EQ(log().count("[EE]"), 1) << c.font;
        EXPECT_EQ(renderer_->getStats().quads, 0u);
        EXPECT_EQ(countNot(kBlack, Rect(400, 290, 160, 60)), 0);
    }
}

TEST_F(LabelTest, OneFontPerFileAndSize) {
    addLabel("a", 24, Vec2());
    addLabel("b", 24, Vec2());
    addLabel("c", 30, Vec2());
    // The labels a and b share one font, and c at size 30 opens another. The exact count also
    // needs the cache to start the test empty.
    EXPECT_EQ(engine::FontCache::i().getOpenFontCount(), 2u);
}

}  // namespace
