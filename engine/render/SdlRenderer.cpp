#include "engine/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/base/FileUtils.h"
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

// How SDL's software renderer takes quads (SDL 2.26, measured pixel by pixel against a
// reference computed per pixel, see docs/performance.md "Quads on the software path"):
// - two triangles that form an axis-aligned rectangle with the shared diagonal from the
//   top-left to the bottom-right corner go to its rectangle path: drawn right, flipped or
//   not, inside or sticking out of the view, about 17 times faster than as triangles;
// - its triangle path maps texture coordinates wrongly (half the quad torn) or reads out of
//   bounds (a crash) once a triangle reaches well past the view's edges, and also when an
//   axis-aligned pair goes through it. Inside the view it is right.
// So axis-aligned quads are listed from the top-left corner, and other quads that reach out
// of the clip rectangle are first clipped to it (widened by kClipMargin pixels, which that
// path takes right) and listed from the corner furthest up and right, which keeps a clipped
// rectangle off the rectangle path (its texture coordinates are not axis-aligned).
constexpr float kAlignedEpsilon = 1e-3f;  // pixels: corners this close count as one line
constexpr float kClipMargin = 1.0f;       // pixels outside the clip rectangle a triangle may reach
constexpr int kMaxPolygon = 8;            // a quad clipped by four edges has at most 8 corners

struct ClipBox {
    float x0, y0, x1, y1;
};

SDL_Vertex lerp(const SDL_Vertex& a, const SDL_Vertex& b, float t) {
    return SDL_Vertex{SDL_FPoint{a.position.x + (b.position.x - a.position.x) * t,
                                 a.position.y + (b.position.y - a.position.y) * t},
                      a.color,
                      SDL_FPoint{a.tex_coord.x + (b.tex_coord.x - a.tex_coord.x) * t,
                                 a.tex_coord.y + (b.tex_coord.y - a.tex_coord.y) * t}};
}

// One Sutherland-Hodgman step: keeps the part of the polygon on the inner side of one edge.
// axis 0 clips x, 1 clips y; keepBelow keeps coordinates at most `limit`, else at least.
int clipEdge(const SDL_Vertex* in, int n, SDL_Vertex* out, int axis, float limit, bool keepBelow) {
    auto coord = [axis](const SDL_Vertex& v) { return axis == 0 ? v.position.x : v.position.y; };
    auto inside = [&](const SDL_Vertex& v) { return keepBelow ? coord(v) <= limit : coord(v) >= limit; };
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const SDL_Vertex& a = in[i];
        const SDL_Vertex& b = in[(i + 1) % n];
        const bool aIn = inside(a), bIn = inside(b);
        if (aIn) out[m++] = a;
        if (aIn != bIn) out[m++] = lerp(a, b, (limit - coord(a)) / (coord(b) - coord(a)));
    }
    return m;
}

// Clips the polygon (n corners in poly, room for kMaxPolygon) to the box; returns the count.
int clipToBox(SDL_Vertex* poly, int n, const ClipBox& box) {
    SDL_Vertex scratch[kMaxPolygon];
    n = clipEdge(poly, n, scratch, 0, box.x0, false);
    n = clipEdge(scratch, n, poly, 0, box.x1, true);
    n = clipEdge(poly, n, scratch, 1, box.y0, false);
    return clipEdge(scratch, n, poly, 1, box.y1, true);
}

bool within(const SDL_Vertex* poly, int n, const ClipBox& box) {
    for (int i = 0; i < n; ++i) {
        const SDL_FPoint p = poly[i].position;
        if (p.x < box.x0 || p.x > box.x1 || p.y < box.y0 || p.y > box.y1) return false;
    }
    return true;
}

bool near(float a, float b) {
    return std::fabs(a - b) <= kAlignedEpsilon;
}

// True when the quad (bottom-left, bottom-right, top-right, top-left of the node) is an
// axis-aligned rectangle whose texture runs along the axes (not turned by 90 degrees); its
// corners are then made exactly equal where they are nearly so.
bool alignRectangle(SDL_Vertex* q) {
    const bool edgesAlongX = near(q[0].position.y, q[1].position.y) &&
                             near(q[3].position.y, q[2].position.y) &&
                             near(q[0].position.x, q[3].position.x) && near(q[1].position.x, q[2].position.x);
    if (!edgesAlongX) return false;
    q[1].position.y = q[0].position.y;
    q[2].position.y = q[3].position.y;
    q[3].position.x = q[0].position.x;
    q[2].position.x = q[1].position.x;
    return true;
}

// The index of the corner that has the least (x + y), or, with upRight, the most (x - y).
int cornerIndex(const SDL_Vertex* poly, int n, bool upRight) {
    auto key = [upRight](const SDL_FPoint& p) { return upRight ? p.y - p.x : p.x + p.y; };
    int best = 0;
    for (int i = 1; i < n; ++i) {
        if (key(poly[i].position) < key(poly[best].position)) best = i;
    }
    return best;
}

}  // namespace

struct SdlRenderer::Impl {
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* target = nullptr;  // the offscreen surface, owned; null for a window
    unsigned serial = g_nextSerial++;
    AffineTransform toFrame;

    // The open batch: quads of one texture (or of none: coloured quads) not yet handed to SDL,
    // as triangle fans (a quad is one fan of 3 to 8 corners, see addQuad).
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    SDL_Texture* batchTexture = nullptr;
    bool batchOpen = false;

    std::vector<SDL_Rect> clips;           // nested clip rectangles in pixels, already intersected
    SDL_Rect viewport{0, 0, 0, 0};         // the whole output in pixels, read at beginFrame
    std::unordered_set<Texture*> uploads;  // textures whose upload this renderer owns

    ~Impl() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (target) SDL_FreeSurface(target);
    }
};

namespace {

// The name of the OpenGL implementation behind an OpenGL renderer whose context is current
// (SDL makes it current when it makes the renderer), or empty for another renderer.
std::string openGlRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
        std::strncmp(info.name, "opengl", 6) != 0) {
        return {};
    }
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;  // GL_RENDERER
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

// Mesa's rasterisers that run on the processor. Through OpenGL they cost several times what
// SDL's own software renderer costs for the same picture (measured: 90 % of the process).
bool isSoftwareRasteriser(const std::string& glRenderer) {
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (glRenderer.find(name) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window, bool vsync) {
    if (!window) {
        log("[EE] SdlRenderer: no window to draw into");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    impl->renderer = SDL_CreateRenderer(window, -1, flags);
    if (impl->renderer) {
        const std::string glRenderer = openGlRendererName(impl->renderer);
        if (isSoftwareRasteriser(glRenderer)) {
            log("[II] SdlRenderer: OpenGL draws on the processor (%s); SDL's software renderer draws instead",
                glRenderer.c_str());
            SDL_DestroyRenderer(impl->renderer);
            impl->renderer = nullptr;
            // Else SDL may show the software renderer's pixels through an OpenGL texture: the
            // same rasteriser again, for every frame's copy to the window.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
    }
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
    impl_->indices.clear();
    impl_->batchOpen = false;
    impl_->clips.clear();
    SDL_RenderSetClipRect(impl_->renderer, nullptr);  // the clear must cover the whole frame
    SDL_GetRendererOutputSize(impl_->renderer, &impl_->viewport.w, &impl_->viewport.h);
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
    ++stats_.batches;
    if (rasterize_) {
        SDL_RenderGeometry(m.renderer, m.batchTexture, m.vertices.data(), static_cast<int>(m.vertices.size()),
                           m.indices.data(), static_cast<int>(m.indices.size()));
    }
    m.vertices.clear();
    m.indices.clear();
}

void SdlRenderer::addQuad(SDL_Vertex corners[4]) {
    Impl& m = *impl_;
    SDL_Vertex poly[kMaxPolygon];
    int n = 4;
    int first = 0;
    if (alignRectangle(corners)) {
        std::copy(corners, corners + 4, poly);
        first = cornerIndex(poly, n, false);
    } else {
        std::copy(corners, corners + 4, poly);
        const SDL_Rect clip = m.clips.empty() ? m.viewport : m.clips.back();
        const ClipBox box{static_cast<float>(clip.x) - kClipMargin, static_cast<float>(clip.y) - kClipMargin,
                          static_cast<float>(clip.x + clip.w) + kClipMargin,
                          static_cast<float>(clip.y + clip.h) + kClipMargin};
        if (!within(poly, n, box)) n = clipToBox(poly, n, box);
        if (n < 3) {
            ++stats_.skipped;
            return;
        }
        first = cornerIndex(poly, n, true);
    }
    const int base = static_cast<int>(m.vertices.size());
    for (int k = 0; k < n; ++k) m.vertices.push_back(poly[(first + k) % n]);
    for (int k = 1; k + 1 < n; ++k) m.indices.insert(m.indices.end(), {base, base + k, base + k + 1});
    ++stats_.quads;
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
    SDL_Vertex quad[4];
    for (int k = 0; k < 4; ++k) {
        quad[k] = SDL_Vertex{toFrame(impl_->toFrame, corners[k].position), c,
                             SDL_FPoint{corners[k].uv.x, corners[k].uv.y}};
    }
    addQuad(quad);
}

void SdlRenderer::drawColorQuad(const Vec2 corners[4], Color4B color) {
    if (color.a == 0 || clippedAway()) {
        ++stats_.skipped;
        return;
    }
    openBatch(nullptr);
    SDL_Color c = toSdl(color);
    SDL_Vertex quad[4];
    for (int k = 0; k < 4; ++k)
        quad[k] = SDL_Vertex{toFrame(impl_->toFrame, corners[k]), c, SDL_FPoint{0, 0}};
    addQuad(quad);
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

namespace {

// A stream that appends what is written to a string (the image library writes its PNG there).
SDL_RWops* stringWriter(std::string* out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->hidden.unknown.data1 = out;
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(self->hidden.unknown.data1)
            ->append(static_cast<const char*>(data), size * count);
        return count;
    };
    rw->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
        const auto* text = static_cast<std::string*>(self->hidden.unknown.data1);
        return offset == 0 && whence == RW_SEEK_CUR ? static_cast<Sint64>(text->size()) : -1;
    };
    rw->close = [](SDL_RWops* self) {
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
}

}  // namespace

// The picture is made in memory and written by the atomic writer, which checks every write,
// the flush and the close: the image library's own file writing ignores a full disk and left
// a 0-byte file reported as written.
bool SdlRenderer::saveScreenshot(const std::string& path) {
    flush();
    Size size = getOutputSize();
    int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    bool ok = shot && SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels,
                                           shot->pitch) == 0;
    std::string png;
    SDL_RWops* writer = ok ? stringWriter(&png) : nullptr;
    ok = writer && IMG_SavePNG_RW(shot, writer, 1) == 0 && !png.empty();
    if (!ok) log("[EE] SdlRenderer: cannot make the screenshot \"%s\": %s", path.c_str(), SDL_GetError());
    if (shot) SDL_FreeSurface(shot);
    return ok && FileUtils::writeFileAtomically(path, png);  // logs its own failure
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
