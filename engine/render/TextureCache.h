#pragma once
// Textures by file: each image file is decoded once and shared. Files are resolved through
// FileUtils' search paths and decoded with SDL2_image (the format is recognised by content,
// so names without an extension work). The cache holds one reference to each texture it
// keeps; sprites hold their own, so removing a texture from the cache never breaks a sprite.
//
// Failures: a file that cannot be found or decoded gives nullptr and ONE log line naming it,
// the first time it is asked for ("[EE] TextureCache: ..."); later requests for the same name
// retry silently (a file that appears later is loaded), so a sprite asking every frame does
// not flood the log.
//
// Background loading: addImageAsync decodes on the cache's own worker thread; the texture is
// made and the callbacks run on the main thread, through MainQueue, at its next drain. The
// worker touches no node, texture, renderer or cache state: it only reads the file and hands
// decoded pixels over.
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
    /// Loads the image file in the background. The callback always runs later, from
    /// MainQueue's drain, never inside this call, even when the texture is already cached.
    /// Several requests for one file share one decode; callbacks run in request order.
    void addImageAsync(const std::string& file, Callback callback);

    /// The cached texture of the file name (as given to addImage, or its full path), or nullptr.
    Texture* getTextureForKey(const std::string& key) const;
    /// Drops the cache's reference to the texture (sprites that show it keep theirs).
    void removeTexture(Texture* texture);
    void removeTextureForKey(const std::string& key);
    /// Drops every texture. Background loads in flight still complete and are cached then.
    void removeAllTextures();
    size_t getTextureCount() const;

    /// Background loads asked for and not yet handed to the main thread.
    size_t getPendingAsyncCount() const;
    /// Waits until the worker has decoded every file queued so far and posted the results to
    /// MainQueue (which must still be drained). False on timeout. Tests and loading screens.
    bool waitForAsyncDecodes(std::chrono::milliseconds timeout) const;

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
