#pragma once
// A node that shows a texture, or a rectangle of one. Content size = the rectangle's size in
// design units (an explicit setContentSize afterwards stretches the rectangle over it); anchor
// point (0.5, 0.5). Tinted by its colour, faded by its displayed opacity; normal alpha blending.
// A sprite without a texture draws nothing and has size 0 (a missing image file logs once in
// the TextureCache). Files go through the TextureCache, so sprites of one file share a texture.

#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;
class Texture;

class Sprite : public Node {
public:
    static Sprite* create();
    /// A sprite of the image file (resolved through the search paths). A missing file gives a
    /// sprite with no texture (never nullptr) and one log line naming the file.
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture* texture);
    /// A sprite of the frame (its texture and rectangle); a null frame gives no texture.
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    /// A sprite of the SpriteFrameCache's frame of that name; an unknown name gives no texture
    /// and one log line.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    const char* className() const override { return "Sprite"; }

    /// Shows the image file (whole); keeps the content size in step.
    void setTexture(const std::string& file);
    void setTexture(Texture* texture);
    /// Shows the frame's texture and rectangle.
    void setSpriteFrame(SpriteFrame* frame);
    Texture* getTexture() const { return texture_.get(); }
    /// The part of the texture shown, in texture pixels (origin top-left).
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return textureRect_; }
    void setFlippedX(bool flipped) { flipX_ = flipped; }
    void setFlippedY(bool flipped) { flipY_ = flipped; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }
    /// Blending is always normal alpha blending.

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    RefPtr<Texture> texture_;
    Rect textureRect_;
    bool flipX_ = false, flipY_ = false;
};

}  // namespace engine
