#pragma once
// Textures by file: each image file is decoded once and shared. Files are resolved through
// FileUtils' search paths and decoded with SDL2_image (the format is recognised by content,
// so names without an extension work). The cache holds one reference to each texture it
// keeps; sprites hold their own, so removing a texture from the cache never breaks a sprite.
//
// Before a file is decoded its header is read (engine/base/ImageHeader.h): a file that is not a
// PNG or JPEG, or that declares more than kMaxImageSide pixels either way, is not decoded.
//
// Failures: a file that cannot be found or decoded gives nullptr and ONE log line naming it,
// the first time it is asked for ("[EE] TextureCache: ..."); later requests for the same name
// retry silently (a file that appears later is loaded), so a sprite asking every frame does
// not flood the log.
//
// Background loading: addImageAsync decodes on the cache's own loader thread; the callbacks run
// on the main thread, through MainQueue, at a later drain. What a frame costs the main thread,
// and why:
//   - The loads asked for during a frame are handed to the loader together, at the start of
//     the next frame (startAsyncLoads, called by the director): one lock, and the loader never
//     takes turns with the frame at the queue's lock load by load.
//   - The loader is not woken for them while it has had work in the last 2 s: it then looks for
//     more every 8 ms. Waking a sleeping thread is a system call that cost 4-25 µs here, several
//     times a second in a race. (Only the first loads after a pause wake it.)
//   - The loader decodes and makes the texture; the main thread files it and runs the
//     callbacks, for all that is ready in one MainQueue function.
//   - The pixels of the cache's textures go back to the loader to be freed while it is awake
//     (Texture::setPixelsRelease): freeing 400 KB on the main thread while the loader ran made
//     the allocator give memory back to the system mid-frame (40-60 µs a tile measured).
// The loader touches no node, renderer or cache state: it reads the file, decodes it, makes a
// texture that nothing else has seen and hands it over under the cache's lock.
//
// Threads: every call is main thread only. Singleton through i(); resetForTests() gives a fresh
// cache (loads still in flight are dropped: their callbacks never run).

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/base/Singleton.h"

namespace engine {

class Texture;

class TextureCache {
public:
    static TextureCache& i();
    /// Drops every texture, stops the worker (waiting for the file it is decoding) and forgets
    /// logged failures. Tests only.
    static void resetForTests();

    /// The texture of the image file, loaded now if not cached. nullptr when missing or
    /// undecodable (logged once per name). The cache owns the reference; retain to keep it.
    Texture* addImage(const std::string& file);

    /// Called on the main thread with the texture, or nullptr when the file is missing or
    /// undecodable (logged once per name).
    using Callback = std::function<void(Texture*)>;
    /// What a background load keeps besides the texture.
    enum class Keep {
        Texture,  ///< the texture alone
        /// Also the decoded pixels of a 256-colour file in their 8-bit form (a quarter of the
        /// texture's memory): once the texture is removed, a later load of the file (either
        /// kind) makes it of them again, on the loader for a background load, without reading
        /// or decoding the file. Kept until removeAllTextures. Other files keep nothing.
        Compact,
    };
    /// Loads the image file in the background. The callback always runs later, from
    /// MainQueue's drain, never inside this call, even when the texture is already cached.
    /// Several requests for one file share one decode; callbacks run in request order. The
    /// decode starts once the load is handed to the loader: at the start of the next frame, or
    /// in waitForAsyncDecodes.
    void addImageAsync(const std::string& file, Callback callback, Keep keep = Keep::Texture);

    /// The cached texture of the file name (as given to addImage, or its full path), or nullptr.
    Texture* getTextureForKey(const std::string& key) const;
    /// Drops the cache's reference to the texture (sprites that show it keep theirs).
    void removeTexture(Texture* texture);
    void removeTextureForKey(const std::string& key);
    /// Drops every texture and every file's compact pixels. Background loads in flight still
    /// complete and are cached then.
    void removeAllTextures();
    size_t getTextureCount() const;
    /// Files whose compact pixels are kept (Keep::Compact).
    size_t getCompactImageCount() const;
    /// Image files read and decoded since the cache was made, by either thread (a texture made
    /// of kept compact pixels is not counted).
    size_t getDecodeCount() const;

    /// Background loads asked for and not yet handed to the main thread.
    size_t getPendingAsyncCount() const;
    /// Hands the background loads asked for since the last call to the loader, all under one
    /// lock, waking it only if it sleeps. The director calls it at the start of every frame.
    /// Main thread; does nothing before the cache exists (it does not make it).
    static void startAsyncLoads();
    /// Hands over what was asked for and wakes the loader, then waits until it has decoded
    /// every file queued so far and posted the results to MainQueue (which must still be
    /// drained), and has freed the pixels of the textures dropped so far. False on timeout.
    /// Tests and loading screens.
    bool waitForAsyncDecodes(std::chrono::milliseconds timeout);

    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

private:
    friend class Singleton<TextureCache>;
    TextureCache();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
