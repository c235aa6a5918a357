#pragma once
// The drawing renderer: SDL's renderer over a window, or a software renderer over an offscreen
// surface (pictures without a display: tests, the headless driver's screenshots, previews).
//
// Drawing: quads are transformed to frame pixels and collected; consecutive quads of the same
// texture (or consecutive coloured quads) go to SDL in one SDL_RenderGeometry call. The vertex
// and index buffers are kept between frames, so a steady frame allocates nothing here.
// An axis-aligned quad is handed over from its top-left corner, so that SDL's software
// renderer draws it as a rectangle; any other quad that reaches out of the clip rectangle is
// first clipped to it, since SDL's software triangles tear (or crash) well past the view's edges.
// Clipping: pushClip/popClip set SDL's clip rectangle to the intersection of the nested
// rectangles (in pixels); a quad under an empty clip is skipped.
// Textures are uploaded on first draw and owned by this renderer (see Texture.h).
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "engine/render/Renderer.h"

struct SDL_Renderer;
struct SDL_Vertex;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

class SdlRenderer final : public Renderer {
public:
    /// A renderer for the window (accelerated when available, software otherwise). The window
    /// stays the caller's. nullptr (one log line) when SDL cannot make one. An OpenGL renderer
    /// whose OpenGL runs on the processor (Mesa's llvmpipe, softpipe, swrast) is not taken: SDL's
    /// software renderer draws the same picture for a fraction of the processor's time (one
    /// "[II]" line says so).
    static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window, bool vsync);
    /// A renderer over an offscreen RGBA surface of width × height pixels; needs no display
    /// or video driver. nullptr (one log line) for a non-positive size or when SDL fails.
    static std::unique_ptr<SdlRenderer> createOffscreen(int width, int height);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    /// The drawing surface's size in pixels (what the Director's frame size should be).
    Size getOutputSize() const;

    void beginFrame(Color4B clear) override;
    void endFrame() override;
    void drawQuad(Texture* texture, const QuadVertex corners[4], Color4B color) override;
    void drawColorQuad(const Vec2 corners[4], Color4B color) override;
    void pushClip(const Rect& designRect) override;
    void popClip() override;

    /// Writes the drawn picture to a PNG file. Offscreen: the last finished frame, at any time.
    /// Window: the back buffer, so call it after drawing and before endFrame presents.
    /// The file is replaced atomically (FileUtils::writeFileAtomically): on any failure of the
    /// picture or of a write, the flush or the close (a full disk), false with one "[EE]" line
    /// naming the file and the reason, and an old file of that name is left as it was.
    [[nodiscard]] bool saveScreenshot(const std::string& path);
    /// One pixel of the drawn picture (x right, y down from the top-left), or nothing when
    /// outside. Same timing as saveScreenshot. For tests.
    std::optional<Color4B> readPixel(int x, int y);

    /// Off: quads are still transformed and batched but nothing (no clear, no quad, no
    /// present) is handed to SDL: measures the CPU side of drawing. On by default.
    void setRasterizationEnabled(bool enabled) { rasterize_ = enabled; }

    /// The SDL renderer (for the platform layer); owned by this object.
    SDL_Renderer* getSdlRenderer() const;

private:
    friend class Texture;
    struct Impl;
    explicit SdlRenderer(std::unique_ptr<Impl> impl);
    /// Called by a texture that is being destroyed while this renderer holds its upload.
    void dropUpload(Texture* texture);
    /// This renderer's upload of the texture, made on first use; nullptr when it failed.
    SDL_Texture* uploadOf(Texture* texture);
    /// Ends the open batch unless it is of this texture (nullptr: coloured quads).
    void openBatch(SDL_Texture* texture);
    /// Hands the open batch to SDL in one call.
    void flush();
    /// Adds one quad (frame pixels; bottom-left, bottom-right, top-right, top-left of the
    /// node) to the open batch as a triangle fan SDL draws right (see the source).
    void addQuad(SDL_Vertex corners[4]);
    bool clippedAway() const;
    void applyClip();

    std::unique_ptr<Impl> impl_;
    bool rasterize_ = true;
};

}  // namespace engine
