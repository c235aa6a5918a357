#pragma once
// What the scene graph draws through. One implementation draws with SDL into a window or an
// offscreen surface; the null one draws nothing (headless). Quads arrive in drawing order;
// implementations batch consecutive quads of the same texture. Main thread only.

#include "engine/base/Geometry.h"

namespace engine {

class Texture;

/// One corner of a quad: position in design space (y up), texture coordinate (0..1, v down).
struct QuadVertex {
    Vec2 position;
    Vec2 uv;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    /// Starts a frame: clears to the colour. `designToScreen` maps design space to pixels.
    virtual void beginFrame(Color4B clear) = 0;
    /// Ends the frame and presents it (window) or keeps it for a screenshot (offscreen).
    virtual void endFrame() = 0;

    /// A textured quad, corners in the order bottom-left, bottom-right, top-right, top-left,
    /// tinted and faded by colour (a = opacity). A null texture draws nothing.
    virtual void drawQuad(Texture* texture, const QuadVertex corners[4], Color4B color) = 0;
    /// A plain coloured quad (colour layers), same corner order.
    virtual void drawColorQuad(const Vec2 corners[4], Color4B color) = 0;

    /// Limits drawing to a design-space rectangle (intersected with the current clip) until
    /// the matching popClip.
    virtual void pushClip(const Rect& designRect) = 0;
    virtual void popClip() = 0;

    /// False for the null renderer: nodes may skip preparing what would be drawn.
    virtual bool drawsPixels() const { return true; }
};

}  // namespace engine
