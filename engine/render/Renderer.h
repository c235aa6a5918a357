#pragma once
// What the scene graph draws through. SdlRenderer draws with SDL into a window or an offscreen
// surface; NullRenderer draws nothing (headless). Quads arrive in drawing order; a drawing
// renderer batches consecutive quads of the same texture into one draw call. Main thread only.
//
// Coordinates: every position passed in is in design space (y up). A drawing renderer maps it
// to frame pixels (y down) with the Director's getDesignToFrameTransform(), read at beginFrame,
// so the Director alone owns the design-resolution policy.

#include "engine/base/Geometry.h"

namespace engine {

class Texture;

/// One corner of a quad: position in design space (y up), texture coordinate (0..1, v down).
struct QuadVertex {
    Vec2 position;
    Vec2 uv;
};

/// What the last (or current) frame cost; reset by beginFrame.
struct RenderStats {
    unsigned quads = 0;    ///< quads that were drawn (textured and coloured)
    unsigned batches = 0;  ///< draw calls they took (one per run of quads of the same texture)
    unsigned skipped = 0;  ///< quads that drew nothing: no texture, no pixels, or clipped away
};

class Renderer {
public:
    virtual ~Renderer() = default;

    /// Starts a frame: clears to the colour and reads the design-to-frame transform.
    virtual void beginFrame(Color4B clear) = 0;
    /// Ends the frame: draws what is batched, then presents it (window) or keeps it for a
    /// screenshot (offscreen).
    virtual void endFrame() = 0;

    /// A textured quad, corners in the order bottom-left, bottom-right, top-right, top-left,
    /// tinted and faded by colour (a = opacity; normal alpha blending). A null texture, or one
    /// without pixels, draws nothing.
    virtual void drawQuad(Texture* texture, const QuadVertex corners[4], Color4B color) = 0;
    /// A plain coloured quad (colour layers), same corner order.
    virtual void drawColorQuad(const Vec2 corners[4], Color4B color) = 0;

    /// Limits drawing to a design-space rectangle (intersected with the current clip) until
    /// the matching popClip. A popClip without a pushClip is a programming error (ignored).
    virtual void pushClip(const Rect& designRect) = 0;
    virtual void popClip() = 0;

    /// False for the null renderer: nodes may skip preparing what would be drawn (labels do
    /// not rasterise their text).
    virtual bool drawsPixels() const { return true; }

    const RenderStats& getStats() const { return stats_; }

protected:
    RenderStats stats_;
};

}  // namespace engine
