#include "engine/render/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/base/Ref.h"
#include "engine/base/Singleton.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

// Decoded pixels on their way from the worker to the main thread; freed unless taken.
struct Pixels {
    SDL_Surface* surface = nullptr;
    explicit Pixels(SDL_Surface* s) : surface(s) {}
    ~Pixels() {
        if (surface) SDL_FreeSurface(surface);
    }
    SDL_Surface* take() { return std::exchange(surface, nullptr); }
};
using PixelsPtr = std::shared_ptr<Pixels>;  // shared: std::function needs copyable captures

// Reads and decodes an image file into RGBA pixels (the caller owns them). Any thread: it
// touches no shared state. nullptr with the reason on failure.
SDL_Surface* decodeImage(const std::string& path, std::string* error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        *error = IMG_GetError();
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) *error = SDL_GetError();
    return rgba;
}

struct DecodeJob {
    std::string path;  // full path
    std::string name;  // as asked for, for the log
};

}  // namespace

struct TextureCache::Impl {
    // --- main thread only ---
    std::unordered_map<std::string, RefPtr<Texture>> textures;       // by full path
    std::unordered_set<std::string> reported;                        // names whose failure was logged
    std::unordered_map<std::string, std::vector<Callback>> waiting;  // by full path: loads in flight
    // Completions posted to MainQueue hold a weak copy: after a reset they find it expired.
    std::shared_ptr<int> alive = std::make_shared<int>(0);

    // --- shared with the worker ---
    mutable std::mutex mutex;              // guards jobs, stopping, busy
    mutable std::condition_variable wake;  // worker: a job arrived or stop
    mutable std::condition_variable idle;  // waiters: the worker ran dry
    std::deque<DecodeJob> jobs;
    bool stopping = false;
    unsigned busy = 0;   // jobs taken by the worker and not yet posted
    std::thread worker;  // started on the first background load

    ~Impl() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (worker.joinable()) worker.join();
    }

    void reportFailure(const std::string& name, const std::string& error) {
        if (!reported.insert(name).second) return;
        if (error.empty()) {
            log("[EE] TextureCache: image file \"%s\" not found", name.c_str());
        } else {
            log("[EE] TextureCache: cannot decode image file \"%s\": %s", name.c_str(), error.c_str());
        }
    }

    void runWorker(std::weak_ptr<int> token);
    void enqueue(DecodeJob job);
    static void completeLoad(Impl* cache, const std::weak_ptr<int>& alive, const std::string& path,
                             const std::string& name, const PixelsPtr& pixels, const std::string& error);
};

namespace {}  // namespace

// Runs on the main thread from MainQueue: makes the texture and runs the callbacks.
void TextureCache::Impl::completeLoad(Impl* cache, const std::weak_ptr<int>& alive, const std::string& path,
                                      const std::string& name, const PixelsPtr& pixels,
                                      const std::string& error) {
    if (alive.expired()) return;  // the cache was reset: the load is dropped
    std::vector<Callback> callbacks;
    auto waiting = cache->waiting.find(path);
    if (waiting != cache->waiting.end()) {
        callbacks = std::move(waiting->second);
        cache->waiting.erase(waiting);
    }
    RefPtr<Texture> texture;
    auto cached = cache->textures.find(path);
    if (cached != cache->textures.end()) {
        texture = cached->second;  // a synchronous load got there first
    } else if (pixels && pixels->surface) {
        texture = Texture::makeWithSurface(pixels->take(), path);
        if (texture) cache->textures.emplace(path, texture);
    } else {
        cache->reportFailure(name, error);
    }
    // `cache` may be gone after a callback (a reset); only locals are used from here on.
    for (auto& callback : callbacks) {
        if (callback) callback(texture.get());
    }
}

void TextureCache::Impl::enqueue(DecodeJob job) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        jobs.push_back(std::move(job));
        if (!worker.joinable())
            worker = std::thread([this, token = std::weak_ptr<int>(alive)] { runWorker(token); });
    }
    wake.notify_one();
}

void TextureCache::Impl::runWorker(std::weak_ptr<int> token) {
    for (;;) {
        DecodeJob job;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (stopping) break;
            job = std::move(jobs.front());
            jobs.pop_front();
            ++busy;
        }
        std::string error;
        auto pixels = std::make_shared<Pixels>(decodeImage(job.path, &error));
        Impl* self = this;
        MainQueue::i().post([self, token, path = std::move(job.path), name = std::move(job.name), pixels,
                             error] { completeLoad(self, token, path, name, pixels, error); });
        {
            std::lock_guard<std::mutex> lock(mutex);
            --busy;
        }
        idle.notify_all();
    }
    SDL_TLSCleanup();  // SDL keeps this thread's error text; a std::thread must free it itself
}

// --- the cache --------------------------------------------------------------------------

TextureCache& TextureCache::i() {
    return Singleton<TextureCache>::get();
}

void TextureCache::resetForTests() {
    Singleton<TextureCache>::resetForTests();
}

TextureCache::TextureCache() : impl_(std::make_unique<Impl>()) {
    // The image library sets up its decoders on first use, unguarded: do it here, on the main
    // thread, before any worker decodes.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

TextureCache::~TextureCache() = default;

Texture* TextureCache::addImage(const std::string& file) {
    if (file.empty()) return nullptr;
    std::string path = FileUtils::i().fullPathForFilename(file);
    if (path.empty()) {
        impl_->reportFailure(file, "");
        return nullptr;
    }
    auto cached = impl_->textures.find(path);
    if (cached != impl_->textures.end()) return cached->second.get();
    std::string error;
    SDL_Surface* surface = decodeImage(path, &error);
    if (!surface) {
        impl_->reportFailure(file, error);
        return nullptr;
    }
    RefPtr<Texture> texture = Texture::makeWithSurface(surface, path);
    if (!texture) return nullptr;
    impl_->textures.emplace(path, texture);
    return texture.get();
}

void TextureCache::addImageAsync(const std::string& file, Callback callback) {
    std::string path = file.empty() ? std::string() : FileUtils::i().fullPathForFilename(file);
    if (path.empty()) {
        if (!file.empty()) impl_->reportFailure(file, "");
        MainQueue::i().post([alive = std::weak_ptr<int>(impl_->alive), callback = std::move(callback)] {
            if (!alive.expired() && callback) callback(nullptr);
        });
        return;
    }
    auto cached = impl_->textures.find(path);
    if (cached != impl_->textures.end()) {
        MainQueue::i().post([alive = std::weak_ptr<int>(impl_->alive), texture = cached->second,
                             callback = std::move(callback)] {
            if (!alive.expired() && callback) callback(texture.get());
        });
        return;
    }
    auto& waiting = impl_->waiting[path];
    bool first = waiting.empty();
    waiting.push_back(std::move(callback));
    if (first) impl_->enqueue(DecodeJob{path, file});
}

Texture* TextureCache::getTextureForKey(const std::string& key) const {
    auto found = impl_->textures.find(key);
    if (found == impl_->textures.end() && !key.empty()) {
        found = impl_->textures.find(FileUtils::i().fullPathForFilename(key));
    }
    return found == impl_->textures.end() ? nullptr : found->second.get();
}

void TextureCache::removeTexture(Texture* texture) {
    if (!texture) return;
    for (auto it = impl_->textures.begin(); it != impl_->textures.end(); ++it) {
        if (it->second.get() == texture) {
            impl_->textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    removeTexture(getTextureForKey(key));
}

void TextureCache::removeAllTextures() {
    impl_->textures.clear();
}

size_t TextureCache::getTextureCount() const {
    return impl_->textures.size();
}

size_t TextureCache::getPendingAsyncCount() const {
    return impl_->waiting.size();
}

bool TextureCache::waitForAsyncDecodes(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(impl_->mutex);
    return impl_->idle.wait_for(lock, timeout, [this] { return impl_->jobs.empty() && impl_->busy == 0; });
}

}  // namespace engine
