// Textured quads on the software path, placed as sprites are (sticking out of the view, turned,
// flipped, under a clipping panel), compared pixel by pixel with a reference computed per pixel
// from the sprite's transform: the texel the pixel's centre maps to. The texture is a smooth
// gradient, so a wrongly mapped triangle differs by far more than filtering does.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/SdlRenderer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using engine::AffineTransform;
using engine::Color4B;
using engine::Rect;
using engine::Vec2;

constexpr int kW = 960, kH = 640;
constexpr int kTexW = 1400, kTexH = 720;  // the main menu's background is of this kind

Color4B texel(int x, int y) {
    return Color4B{static_cast<uint8_t>(x * 255 / kTexW), static_cast<uint8_t>(y * 255 / kTexH),
                   static_cast<uint8_t>((x + y) * 255 / (kTexW + kTexH)), 255};
}

class QuadPictureTest : public rendertest::RenderFixture {
protected:
    void SetUp() override {
        setUpWith(engine::Size(kW, kH));
        writePng("img/grid.png", kTexW, kTexH, texel);
    }

    struct Counts {
        int wrong = 0;     // pixels that differ from the reference by more than filtering can
        int compared = 0;  // pixels compared (those near an edge of the quad or clip are not)
    };

    // Compares the drawn frame with the reference for a sprite of the whole texture drawn
    // through its world transform, limited to clip (design space) when given.
    Counts compare(engine::Sprite* sprite, const Rect* clip = nullptr) {
        const AffineTransform toFrame =
            engine::Director::i().getDesignToFrameTransform().after(sprite->getNodeToWorldTransform());
        const AffineTransform toLocal = toFrame.inverse();
        const float margin = 1.5f / std::fabs(sprite->getScaleX()) + 1.5f;  // local units near an edge
        Counts counts;
        for (int y = 0; y < kH; y += 2) {
            for (int x = 0; x < kW; x += 2) {
                const Vec2 local = toLocal.apply(Vec2(x + 0.5f, y + 0.5f));
                const float dx = std::min(local.x, kTexW - local.x), dy = std::min(local.y, kTexH - local.y);
                const bool inQuad = dx > 0 && dy > 0;
                if (std::fabs(dx) < margin || std::fabs(dy) < margin) continue;  // the edge band
                bool inClip = true;
                if (clip) {
                    const float designX = x + 0.5f, designY = kH - (y + 0.5f);
                    const float cx = std::min(designX - clip->minX(), clip->maxX() - designX);
                    const float cy = std::min(designY - clip->minY(), clip->maxY() - designY);
                    if (std::fabs(cx) < 2 || std::fabs(cy) < 2) continue;
                    inClip = cx > 0 && cy > 0;
                }
                int tx = static_cast<int>(local.x), ty = kTexH - 1 - static_cast<int>(local.y);
                if (sprite->isFlippedX()) tx = kTexW - 1 - tx;
                const Color4B want = inQuad && inClip ? texel(tx, ty) : Color4B{0, 0, 0, 255};
                const Color4B got = renderer_->readPixel(x, y).value_or(Color4B{1, 2, 3, 4});
                ++counts.compared;
                counts.wrong += !rendertest::near(got, want, 16);
            }
        }
        return counts;
    }
};

TEST_F(QuadPictureTest, SpritesStickingOutTurnedAndFlippedMapEveryPixelRight) {
    struct Case {
        const char* name;
        Vec2 at;
        float rotation;
        float scaleX;
        bool flipX;
    };
    const Case cases[] = {
        {"past both sides (the menu's background)", {480, 320}, 0, 1, false},
        {"past both sides, flipped", {480, 320}, 0, 1, true},
        {"past both sides, mirrored by its scale", {480, 320}, 0, -1, false},
        {"turned 30 degrees", {480, 320}, 30, 1, false},
        {"turned 30 degrees, flipped", {480, 320}, 30, 1, true},
        {"turned 90 degrees", {480, 320}, 90, 1, false},
        {"turned 180 degrees", {480, 320}, 180, 1, false},
        {"small, turned, out of the right edge", {1000, 300}, 20, 0.3f, false},
        {"inside the view, turned", {480, 320}, 15, 0.4f, false},
    };
    for (const Case& c : cases) {
        engine::Sprite* sprite = engine::Sprite::create("img/grid.png");
        ASSERT_TRUE(sprite);
        sprite->setPosition(c.at);
        sprite->setRotation(c.rotation);
        sprite->setScaleX(c.scaleX);
        sprite->setScaleY(std::fabs(c.scaleX));
        sprite->setFlippedX(c.flipX);
        scene()->addChild(sprite);
        frame();
        const Counts counts = compare(sprite);
        EXPECT_GT(counts.compared, 100000) << c.name;
        EXPECT_EQ(counts.wrong, 0) << c.name << ": " << counts.wrong << " of " << counts.compared;
        sprite->removeFromParent();
    }
}

TEST_F(QuadPictureTest, ATurnedSpriteUnderAClippingPanelIsCutAtThePanelAndMappedRight) {
    const Rect panelRect(300, 150, 400, 300);
    auto* panel = engine::ui::Layout::create();
    panel->setAnchorPoint(Vec2(0, 0));
    panel->setPosition(panelRect.origin);
    panel->setContentSize(panelRect.size);
    panel->setClippingEnabled(true);
    scene()->addChild(panel);
    engine::Sprite* sprite = engine::Sprite::create("img/grid.png");
    ASSERT_TRUE(sprite);
    sprite->setPosition(Vec2(200, 150));  // the panel's centre, in the panel
    sprite->setRotation(30);
    panel->addChild(sprite);
    frame();
    const Counts counts = compare(sprite, &panelRect);
    EXPECT_EQ(counts.wrong, 0) << counts.wrong << " of " << counts.compared;
}

}  // namespace
