#pragma once
// An image in memory, ready to draw. Created by the TextureCache (from image files) or by
// text rendering; shared by the sprites that show it (a Ref). Main thread only.
//
// Pixels and renderers: a texture keeps its decoded pixels (RGBA, 8 bits a channel) for its
// whole life, whatever renderer is active, so its size is known headless and it can be drawn
// by any renderer. An SdlRenderer uploads it on first draw and owns that upload: destroying
// the renderer drops its uploads (the textures stay valid), and a texture drawn by another
// renderer is uploaded again for that one (the older upload is dropped). So caches and
// sprites survive any number of renderers; nothing is ever reloaded from disk for that.

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class SdlRenderer;

class Texture : public Ref {
public:
    /// A texture that takes ownership of the surface (any pixel format; converted to RGBA
    /// when needed). `key` names it (the file path, or a description for generated ones).
    /// Autoreleased. nullptr for a null surface or a failed conversion (the surface is freed
    /// either way; the failure is logged).
    static Texture* createWithSurface(SDL_Surface* surface, std::string key);
    /// The same, not autoreleased: the returned pointer holds the only reference.
    static RefPtr<Texture> makeWithSurface(SDL_Surface* surface, std::string key);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    /// The content size in design units (pixels / content scale).
    Size getContentSize() const;
    /// The file it was loaded from, or a descriptive key for generated textures.
    const std::string& getPath() const { return path_; }

    /// The decoded pixels (RGBA32), owned by the texture; never null.
    SDL_Surface* getSurface() const { return surface_; }
    /// The current upload (renderer-private), or nullptr when no renderer has drawn it.
    void* getNativeHandle() const { return upload_; }
    /// How many times the pixels were uploaded to a renderer (tests: renderer changes).
    unsigned getUploadCount() const { return uploads_; }

    /// Takes the pixels when the texture goes, instead of SDL_FreeSurface on the thread that
    /// drops the last reference. The texture cache gives the pixels it decoded in the
    /// background back to its loader thread this way, so that the main thread never frees
    /// (and the allocator never trims) that memory in a frame. Called once, from the
    /// destructor; it owns the surface from then on. Set by the creator, before sharing.
    using PixelsRelease = void (*)(SDL_Surface* surface);
    void setPixelsRelease(PixelsRelease release) { release_ = release; }

protected:
    ~Texture() override;

private:
    friend class SdlRenderer;
    Texture(SDL_Surface* rgbaSurface, std::string key);

    int width_, height_;
    std::string path_;
    SDL_Surface* surface_;
    // Written only by the SdlRenderer that uploaded it (main thread).
    SDL_Texture* upload_ = nullptr;
    SdlRenderer* uploadOwner_ = nullptr;
    unsigned uploadFailedFor_ = 0;  // serial of the renderer that failed to upload it (logged once)
    unsigned uploads_ = 0;
    PixelsRelease release_ = nullptr;  // nullptr: SDL_FreeSurface
};

}  // namespace engine
