// Labels in a window larger than the design: the text is rasterised at the window's pixel
// scale, so it is pixel for pixel the font drawn at that size (not a small raster enlarged),
// while its layout stays that of the design size; an unchanged label is rendered once.

#include <SDL_ttf.h>

#include "engine/render/FontCache.h"
#include "engine/scene/Label.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using engine::Label;
using engine::Vec2;

class LabelScaleTest : public rendertest::RenderFixture {
protected:
    static constexpr int kW = 1920, kH = 1280;  // twice the design size
    void SetUp() override { setUpWith(engine::Size(kW, kH)); }

    Label* addLabel(const std::string& text, float size, Vec2 topLeft) {
        Label* label = Label::create(text, "", size);
        label->setAnchorPoint(Vec2(0, 1));
        label->setPosition(topLeft);
        scene()->addChild(label);
        return label;
    }
};

TEST_F(LabelScaleTest, TextIsTheFontDrawnAtTheWindowsSizePixelForPixel) {
    const std::string text = "Снег 42";
    Label* label = addLabel(text, 24, Vec2(400, 400));
    const engine::Size designSize = label->getContentSize();
    frame();

    // The reference, drawn another way: the font itself at 2 × 24 pixels, white glyphs whose
    // coverage over the black frame is their grey.
    TTF_Font* font = engine::FontCache::i().getFont("", 48);
    ASSERT_NE(font, nullptr);
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    ASSERT_NE(glyphs, nullptr);
    SDL_Surface* ref = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(glyphs);
    ASSERT_NE(ref, nullptr);
    const int left = 800, top = kH - 800;  // design (400, 400), y down
    int inked = 0, wrong = 0;
    for (int y = 0; y < ref->h; ++y) {
        for (int x = 0; x < ref->w; ++x) {
            const Uint8 coverage = static_cast<const Uint8*>(ref->pixels)[y * ref->pitch + 4 * x + 3];
            const auto px = renderer_->readPixel(left + x, top + y);
            ASSERT_TRUE(px);
            inked += coverage > 128;
            wrong += std::abs(px->r - coverage) > 4;
        }
    }
    SDL_FreeSurface(ref);
    EXPECT_GT(inked, 300);
    EXPECT_EQ(wrong, 0) << "pixels that differ from the font at 48 px";

    // The layout is the design size's: what a 960 x 640 window measures.
    engine::Director::i().setFrameSize(engine::Size(960, 640));
    Label* small = addLabel(text, 24, Vec2(400, 200));
    EXPECT_EQ(small->getContentSize(), designSize);
    EXPECT_EQ(label->getContentSize(), designSize);
}

TEST_F(LabelScaleTest, AnUnchangedLabelIsRenderedOnceAndAgainOnlyWhenTheScaleChanges) {
    Label* label = addLabel("Тренировка", 28, Vec2(300, 300));
    frame(3);
    EXPECT_EQ(label->getRenderCount(), 1u);
    engine::Director::i().setFrameSize(engine::Size(960, 640));  // the window was made smaller
    frame(3);
    EXPECT_EQ(label->getRenderCount(), 2u);
    label->setPosition(Vec2(310, 300));
    frame(2);
    EXPECT_EQ(label->getRenderCount(), 2u);
}

}  // namespace
