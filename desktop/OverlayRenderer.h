#pragma once
// A renderer that draws the scene through another renderer and then, before the frame is
// presented, the desktop's dialogs over it. The window view hands this one to the director, so
// the dialogs show above every scene and transition without being part of any. Main thread only.

#include "engine/render/Renderer.h"

namespace desktop {

class DialogOverlay;

class OverlayRenderer final : public engine::Renderer {
public:
    /// Neither is owned; both must outlive this renderer.
    OverlayRenderer(engine::Renderer& target, DialogOverlay& overlay) : target_(target), overlay_(overlay) {}

    void beginFrame(engine::Color4B clear) override { target_.beginFrame(clear); }
    /// Draws the dialogs, then ends (presents) the target's frame.
    void endFrame() override;
    void drawQuad(engine::Texture* texture, const engine::QuadVertex corners[4],
                  engine::Color4B color) override {
        target_.drawQuad(texture, corners, color);
    }
    void drawColorQuad(const engine::Vec2 corners[4], engine::Color4B color) override {
        target_.drawColorQuad(corners, color);
    }
    void pushClip(const engine::Rect& designRect) override { target_.pushClip(designRect); }
    void popClip() override { target_.popClip(); }
    bool drawsPixels() const override { return target_.drawsPixels(); }

private:
    engine::Renderer& target_;
    DialogOverlay& overlay_;
};

}  // namespace desktop
