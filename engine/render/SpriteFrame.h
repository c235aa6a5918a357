#pragma once
// A named part of a texture: the rectangle (texture pixels, origin top-left) a sprite shows.
// Holds a reference to its texture. Main thread only.

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Texture;

class SpriteFrame : public Ref {
public:
    /// A frame of the rectangle of the texture (autoreleased). nullptr for a null texture.
    /// The rectangle is clamped to the texture.
    static SpriteFrame* create(Texture* texture, const Rect& rectInPixels);
    /// A frame of the whole texture.
    static SpriteFrame* create(Texture* texture);

    Texture* getTexture() const { return texture_.get(); }
    const Rect& getRect() const { return rect_; }

    bool init(Texture* texture, const Rect& rectInPixels);
    SpriteFrame() = default;  // use create()

private:
    RefPtr<Texture> texture_;
    Rect rect_;
};

}  // namespace engine
