/*
 * Shows a rectangle of a texture as one tinted quad. Files, textures and frames all end up as a
 * texture plus a rectangle in texture pixels, and setTextureRect derives the content size from
 * that rectangle. A size set by hand therefore has to come after the image, because each new image
 * or rectangle overwrites it.
 */
#include "engine/scene/Sprite.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace engine {

Sprite* Sprite::create() {
    return createAutoreleased<Sprite>();
}

Sprite* Sprite::create(const std::string& file) {
    Sprite* sprite = create();
    if (sprite) sprite->setTexture(file);
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    Sprite* sprite = create();
    if (sprite) sprite->setTexture(texture);
    return sprite;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    Sprite* sprite = create();
    if (sprite) sprite->setSpriteFrame(frame);
    return sprite;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::i().getSpriteFrameByName(name);
    if (!frame) log("[EE] Sprite: no sprite frame named \"%s\"", name.c_str());
    return createWithSpriteFrame(frame);
}

bool Sprite::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

void Sprite::setTexture(const std::string& file) {
    setTexture(TextureCache::i().addImage(file));
}

void Sprite::setTexture(Texture* texture) {
    texture_ = texture;
    // Setting a texture selects the whole image, so a narrower rectangle must be set afterwards;
    // null leaves an empty one.
    setTextureRect(texture ? Rect(0, 0, static_cast<float>(texture->getPixelsWide()),
                                  static_cast<float>(texture->getPixelsHigh()))
                           : Rect());
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    texture_ = frame ? frame->getTexture() : nullptr;
    setTextureRect(frame ? frame->getRect() : Rect());
}

void Sprite::setTextureRect(const Rect& rect) {
    textureRect_ = rect;
    float scale = Director::i().getContentScaleFactor();
    // The fallback avoids dividing by zero or producing a negative size. With a factor of 2, a
    // rectangle 200 pixels wide becomes 100 units.
    if (scale <= 0) scale = 1;
    setContentSize(Size(rect.size.width / scale, rect.size.height / scale));
}

void Sprite::draw(Renderer& renderer, const AffineTransform& toWorld) {
    Texture* texture = texture_.get();
    Size size = getContentSize();
    // Both sizes are tested because a content size set by hand can be positive while the rectangle
    // is empty.
    if (!texture || size.width <= 0 || size.height <= 0 || textureRect_.size.width <= 0 ||
        textureRect_.size.height <= 0) {
        return;
    }
    auto w = static_cast<float>(texture->getPixelsWide()), h = static_cast<float>(texture->getPixelsHigh());
    // Pixels become fractions of the texture: in one 256 wide, a rectangle from x 64 to 192 gives
    // u0 = 0.25 and u1 = 0.75. Flipping swaps the two, which mirrors the image without moving the
    // corners.
    float u0 = textureRect_.minX() / w, u1 = textureRect_.maxX() / w;
    float v0 = textureRect_.minY() / h, v1 = textureRect_.maxY() / h;  // v0 is the top edge
    if (flipX_) std::swap(u0, u1);
    if (flipY_) std::swap(v0, v1);
    // Corners run from the origin along the width, then up. Node y grows upwards while v grows
    // downwards, so y = 0 takes v1.
    const QuadVertex corners[4] = {
        {toWorld.apply({0, 0}), {u0, v1}},
        {toWorld.apply({size.width, 0}), {u1, v1}},
        {toWorld.apply({size.width, size.height}), {u1, v0}},
        {toWorld.apply({0, size.height}), {u0, v0}},
    };
    Color3B tint = getColor();
    renderer.drawQuad(texture, corners, Color4B{tint.r, tint.g, tint.b, getDisplayedOpacity()});
}

}  // namespace engine
