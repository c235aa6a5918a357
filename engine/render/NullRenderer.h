#pragma once
// The headless renderer: draws nothing and allocates nothing. It still counts what a drawing
// renderer would do (quads, batches by texture, skipped quads; see getStats), so tests and
// benchmarks can see the drawing order without pixels. drawsPixels() is false, so labels skip
// rasterising their text (their sizes are still measured). Main thread only.

#include "engine/render/Renderer.h"

namespace engine {

class NullRenderer final : public Renderer {
public:
    void beginFrame(Color4B clear) override;
    void endFrame() override {}
    void drawQuad(Texture* texture, const QuadVertex corners[4], Color4B color) override;
    void drawColorQuad(const Vec2 corners[4], Color4B color) override;
    void pushClip(const Rect& designRect) override;
    void popClip() override;
    bool drawsPixels() const override { return false; }

    /// How deep the clips are nested right now (a frame should end at 0).
    int getClipDepth() const { return clipDepth_; }
    unsigned getFrameCount() const { return frames_; }

private:
    void batchOf(const void* texture);

    const void* batchTexture_ = nullptr;
    bool batchOpen_ = false;
    int clipDepth_ = 0;
    unsigned frames_ = 0;
};

}  // namespace engine
