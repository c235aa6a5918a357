/*
 * Turns a texture and a pixel rectangle into a sprite frame, the whole-texture form passing the
 * full size to the other.
 */
#include "engine/render/SpriteFrame.h"

#include <algorithm>

#include "engine/render/Texture.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rectInPixels) {
    return createAutoreleased<SpriteFrame>(texture, rectInPixels);
}

SpriteFrame* SpriteFrame::create(Texture* texture) {
    if (!texture) return nullptr;
    return create(texture, Rect(0, 0, static_cast<float>(texture->getPixelsWide()),
                                static_cast<float>(texture->getPixelsHigh())));
}

bool SpriteFrame::init(Texture* texture, const Rect& r) {
    if (!texture) return false;
    texture_ = texture;
    auto w = static_cast<float>(texture->getPixelsWide()), h = static_cast<float>(texture->getPixelsHigh());
    // The far edge is clamped from the near one, so sizes never go negative: on a texture 100
    // wide, x 90 to 130 gives width 10, 120 to 150 gives 0.
    float x0 = std::clamp(r.minX(), 0.0f, w), x1 = std::clamp(r.maxX(), x0, w);
    float y0 = std::clamp(r.minY(), 0.0f, h), y1 = std::clamp(r.maxY(), y0, h);
    rect_ = Rect(x0, y0, x1 - x0, y1 - y0);
    return true;
}

}  // namespace engine
