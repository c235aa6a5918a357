#include "engine/render/NullRenderer.h"

#include <cassert>

namespace engine {

void NullRenderer::beginFrame(Color4B /*clear*/) {
    stats_ = RenderStats{};
    batchOpen_ = false;
    clipDepth_ = 0;
    ++frames_;
}

// Counts a new batch whenever the texture changes, as the drawing renderer would; clips end
// batches there too.
void NullRenderer::batchOf(const void* texture) {
    if (!batchOpen_ || batchTexture_ != texture) ++stats_.batches;
    batchTexture_ = texture;
    batchOpen_ = true;
}

void NullRenderer::drawQuad(Texture* texture, const QuadVertex* /*corners*/, Color4B color) {
    if (!texture || color.a == 0) {
        ++stats_.skipped;
        return;
    }
    batchOf(texture);
    ++stats_.quads;
}

void NullRenderer::drawColorQuad(const Vec2* /*corners*/, Color4B color) {
    if (color.a == 0) {
        ++stats_.skipped;
        return;
    }
    batchOf(nullptr);
    ++stats_.quads;
}

void NullRenderer::pushClip(const Rect& /*designRect*/) {
    ++clipDepth_;
    batchOpen_ = false;
}

void NullRenderer::popClip() {
    assert(clipDepth_ > 0 && "popClip without pushClip");
    if (clipDepth_ == 0) return;
    --clipDepth_;
    batchOpen_ = false;
}

}  // namespace engine
