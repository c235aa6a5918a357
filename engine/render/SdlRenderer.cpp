#include "engine/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

unsigned g_nextSerial = 1;  // main thread only

SDL_Color toSdl(Color4B c) {
    return SDL_Color{c.r, c.g, c.b, c.a};
}

SDL_FPoint toFrame(const AffineTransform& t, Vec2 p) {
    Vec2 q = t.apply(p);
    return SDL_FPoint{q.x, q.y};
}

}  // namespace

struct SdlRenderer::Impl {
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* target = nullptr;  // the offscreen surface, owned; null for a window
    unsigned serial = g_nextSerial++;
    AffineTransform toFrame;

    // The open batch: quads of one texture (or of none: coloured quads) not yet handed to SDL.
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;  // 0,1,2, 0,2,3 for each quad; grown on demand, never rewritten
    SDL_Texture* batchTexture = nullptr;
    bool batchOpen = false;

    std::vector<SDL_Rect> clips;           // nested clip rectangles in pixels, already intersected
    std::unordered_set<Texture*> uploads;  // textures whose upload this renderer owns

    ~Impl() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (target) SDL_FreeSurface(target);
    }
};

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window, bool vsync) {
    if (!window) {
        log("[EE] SdlRenderer: no window to draw into");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    impl->renderer = SDL_CreateRenderer(window, -1, flags);
    if (!impl->renderer) impl->renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl->renderer) {
        log("[EE] SdlRenderer: cannot create a renderer for the window: %s", SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(impl->renderer, SDL_BLENDMODE_BLEND);
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(impl)));
}

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int width, int height) {
    if (width <= 0 || height <= 0) {
        log("[EE] SdlRenderer: offscreen size %dx%d is not positive", width, height);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    // ARGB8888 is the software blitters' fastest target format.
    impl->target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (impl->target) impl->renderer = SDL_CreateSoftwareRenderer(impl->target);
    if (!impl->renderer) {
        log("[EE] SdlRenderer: cannot create an offscreen renderer of %dx%d: %s", width, height,
            SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(impl->renderer, SDL_BLENDMODE_BLEND);
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(impl)));
}

SdlRenderer::SdlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlRenderer::~SdlRenderer() {
    // SDL destroys a renderer's textures with it; the textures themselves live on.
    for (Texture* texture : impl_->uploads) {
        texture->upload_ = nullptr;
        texture->uploadOwner_ = nullptr;
    }
}

SDL_Renderer* SdlRenderer::getSdlRenderer() const {
    return impl_->renderer;
}

Size SdlRenderer::getOutputSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    return Size(static_cast<float>(w), static_cast<float>(h));
}

void SdlRenderer::dropUpload(Texture* texture) {
    if (impl_->uploads.erase(texture) == 0) return;
    SDL_DestroyTexture(texture->upload_);
    texture->upload_ = nullptr;
    texture->uploadOwner_ = nullptr;
}

// --- frame ------------------------------------------------------------------------------

void SdlRenderer::beginFrame(Color4B clear) {
    stats_ = RenderStats{};
    impl_->toFrame = Director::i().getDesignToFrameTransform();
    impl_->vertices.clear();
    impl_->batchOpen = false;
    impl_->clips.clear();
    SDL_RenderSetClipRect(impl_->renderer, nullptr);  // the clear must cover the whole frame
    if (!rasterize_) return;
    SDL_SetRenderDrawColor(impl_->renderer, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(impl_->renderer);
}

void SdlRenderer::endFrame() {
    flush();
    if (!impl_->clips.empty()) {
        log("[EE] SdlRenderer: %zu clip(s) still pushed at the end of the frame", impl_->clips.size());
        impl_->clips.clear();
        SDL_RenderSetClipRect(impl_->renderer, nullptr);
    }
    if (!rasterize_) return;
    if (impl_->target) {
        SDL_RenderFlush(impl_->renderer);  // the surface now holds the finished frame
    } else {
        SDL_RenderPresent(impl_->renderer);
    }
}

void SdlRenderer::flush() {
    Impl& m = *impl_;
    if (!m.batchOpen) return;
    m.batchOpen = false;
    if (m.vertices.empty()) return;
    int quadCount = static_cast<int>(m.vertices.size() / 4);
    size_t needed = static_cast<size_t>(quadCount) * 6;
    for (size_t q = m.indices.size() / 6; m.indices.size() < needed; ++q) {
        int base = static_cast<int>(q * 4);
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    ++stats_.batches;
    if (rasterize_) {
        SDL_RenderGeometry(m.renderer, m.batchTexture, m.vertices.data(), static_cast<int>(m.vertices.size()),
                           m.indices.data(), quadCount * 6);
    }
    m.vertices.clear();
}

// --- quads ------------------------------------------------------------------------------

SDL_Texture* SdlRenderer::uploadOf(Texture* texture) {
    if (texture->uploadOwner_ == this) return texture->upload_;
    if (texture->uploadFailedFor_ == impl_->serial) return nullptr;
    if (texture->uploadOwner_) texture->uploadOwner_->dropUpload(texture);
    SDL_Texture* upload = SDL_CreateTextureFromSurface(impl_->renderer, texture->surface_);
    if (!upload) {
        texture->uploadFailedFor_ = impl_->serial;
        log("[EE] SdlRenderer: cannot upload the texture \"%s\": %s", texture->path_.c_str(), SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(upload, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(upload, SDL_ScaleModeLinear);  // scaled sprites on GPU renderers
    texture->upload_ = upload;
    texture->uploadOwner_ = this;
    ++texture->uploads_;
    impl_->uploads.insert(texture);
    return upload;
}

bool SdlRenderer::clippedAway() const {
    return !impl_->clips.empty() && SDL_RectEmpty(&impl_->clips.back());
}

void SdlRenderer::openBatch(SDL_Texture* texture) {
    Impl& m = *impl_;
    if (m.batchOpen && m.batchTexture == texture) return;
    flush();
    m.batchTexture = texture;
    m.batchOpen = true;
}

void SdlRenderer::drawQuad(Texture* texture, const QuadVertex corners[4], Color4B color) {
    if (!texture || color.a == 0 || clippedAway()) {
        ++stats_.skipped;
        return;
    }
    SDL_Texture* upload = uploadOf(texture);
    if (!upload) {
        ++stats_.skipped;
        return;
    }
    openBatch(upload);
    SDL_Color c = toSdl(color);
    for (int k = 0; k < 4; ++k) {
        impl_->vertices.push_back(SDL_Vertex{toFrame(impl_->toFrame, corners[k].position), c,
                                             SDL_FPoint{corners[k].uv.x, corners[k].uv.y}});
    }
    ++stats_.quads;
}

void SdlRenderer::drawColorQuad(const Vec2 corners[4], Color4B color) {
    if (color.a == 0 || clippedAway()) {
        ++stats_.skipped;
        return;
    }
    openBatch(nullptr);
    SDL_Color c = toSdl(color);
    for (int k = 0; k < 4; ++k) {
        impl_->vertices.push_back(SDL_Vertex{toFrame(impl_->toFrame, corners[k]), c, SDL_FPoint{0, 0}});
    }
    ++stats_.quads;
}

// --- clipping ---------------------------------------------------------------------------

void SdlRenderer::pushClip(const Rect& designRect) {
    flush();
    Impl& m = *impl_;
    SDL_FPoint a = toFrame(m.toFrame, designRect.origin);
    SDL_FPoint b = toFrame(m.toFrame, Vec2(designRect.maxX(), designRect.maxY()));
    int x0 = static_cast<int>(std::lround(std::min(a.x, b.x)));
    int x1 = static_cast<int>(std::lround(std::max(a.x, b.x)));
    int y0 = static_cast<int>(std::lround(std::min(a.y, b.y)));
    int y1 = static_cast<int>(std::lround(std::max(a.y, b.y)));
    SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
    if (!m.clips.empty()) {
        SDL_Rect inter;
        if (!SDL_IntersectRect(&rect, &m.clips.back(), &inter)) inter = SDL_Rect{0, 0, 0, 0};
        rect = inter;
    }
    m.clips.push_back(rect);
    applyClip();
}

void SdlRenderer::popClip() {
    if (impl_->clips.empty()) {
        SDL_assert(!"popClip without pushClip");
        return;
    }
    flush();
    impl_->clips.pop_back();
    applyClip();
}

void SdlRenderer::applyClip() {
    const Impl& m = *impl_;
    if (m.clips.empty()) {
        SDL_RenderSetClipRect(m.renderer, nullptr);
    } else if (!SDL_RectEmpty(&m.clips.back())) {
        SDL_RenderSetClipRect(m.renderer, &m.clips.back());
    }
    // An empty clip is not given to SDL: quads under it are skipped before they reach it.
}

// --- reading the picture ----------------------------------------------------------------

bool SdlRenderer::saveScreenshot(const std::string& path) {
    flush();
    Size size = getOutputSize();
    int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    bool ok = shot && SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels,
                                           shot->pitch) == 0;
    ok = ok && IMG_SavePNG(shot, path.c_str()) == 0;
    if (!ok) log("[EE] SdlRenderer: cannot write the screenshot \"%s\": %s", path.c_str(), SDL_GetError());
    if (shot) SDL_FreeSurface(shot);
    return ok;
}

std::optional<Color4B> SdlRenderer::readPixel(int x, int y) {
    flush();
    Size size = getOutputSize();
    if (x < 0 || y < 0 || x >= static_cast<int>(size.width) || y >= static_cast<int>(size.height))
        return std::nullopt;
    Uint8 px[4];
    SDL_Rect rect{x, y, 1, 1};
    if (SDL_RenderReadPixels(impl_->renderer, &rect, SDL_PIXELFORMAT_RGBA32, px, 4) != 0) return std::nullopt;
    return Color4B{px[0], px[1], px[2], px[3]};
}

}  // namespace engine
