#include "engine/render/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <sys/mman.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/ImageHeader.h"
#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/base/Ref.h"
#include "engine/base/Singleton.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

// Decoded pixels of a 256-colour file in their 8-bit form (a quarter of RGBA's memory), shared
// by the cache's slot and the jobs that make a texture of them. Written by no one once made;
// only the loader converts them (a conversion writes the surface's blit map).
using Compact = std::shared_ptr<SDL_Surface>;

// Reads and decodes an image file as the image library gives it (the caller owns the pixels).
// Any thread: it touches no shared state. nullptr with the reason on failure. The header is
// read first: the decoder allocates whatever size a file declares.
SDL_Surface* readImage(const std::string& path, std::string* error) {
    std::string refusal;
    const std::optional<ImageHeader> header = checkImage(path, &refusal);
    if (!header) {
        *error = "the file " + refusal;
        return nullptr;
    }
    // Decoded as the format its header gives, never as one the image library guesses.
    // (The library's typed load still guesses by content first: only its loaders of one format
    // keep to that format.)
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    SDL_Surface* loaded = nullptr;
    if (file) loaded = header->format == ImageFormat::Png ? IMG_LoadPNG_RW(file) : IMG_LoadJPG_RW(file);
    if (file) SDL_RWclose(file);
    if (!loaded) *error = IMG_GetError();
    return loaded;
}

// Marks (as a surface's userdata) pixels in memory mapped for them alone (see rgbaOf).
int g_mappedPixels = 0;

// Frees a surface of the cache, and its mapped pixels. Any thread.
void freePixels(SDL_Surface* surface) {
    if (!surface) return;
    // Someone else's reference keeps the surface, and its pixels, alive.
    const bool last = surface->refcount <= 1;
    void* mapped = last && surface->userdata == &g_mappedPixels ? surface->pixels : nullptr;
    const size_t bytes = static_cast<size_t>(surface->pitch) * static_cast<size_t>(surface->h);
    SDL_FreeSurface(surface);  // a surface made of given pixels leaves them alone
    if (mapped) munmap(mapped, bytes);
}

// RGBA pixels of the surface (left to the caller; freePixels frees them), or nullptr with the
// reason. They are copied into memory mapped for them alone: the C library's heap, after the
// first 400 KB block it gave back, keeps every such block for later, and the race's memory
// then grew by tens of megabytes over restarts. Mapped, each texture's pixels go back whole.
SDL_Surface* rgbaOf(SDL_Surface* surface, std::string* error) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        *error = SDL_GetError();
        return nullptr;
    }
    const size_t bytes = static_cast<size_t>(rgba->pitch) * static_cast<size_t>(rgba->h);
    void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pixels == MAP_FAILED) return rgba;  // the heap's pixels serve
    SDL_Surface* mapped =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels, rgba->w, rgba->h, 32, rgba->pitch, SDL_PIXELFORMAT_RGBA32);
    if (!mapped) {
        munmap(pixels, bytes);
        return rgba;
    }
    std::memcpy(pixels, rgba->pixels, bytes);
    SDL_FreeSurface(rgba);
    mapped->userdata = &g_mappedPixels;
    return mapped;
}

bool isCompact(const SDL_Surface* surface) {
    return SDL_ISPIXELFORMAT_INDEXED(surface->format->format) && surface->format->BitsPerPixel == 8;
}

// RGBA pixels of the file; its compact pixels too when asked for (`compact` not null) and the
// file has 256 colours. nullptr with the reason on failure.
SDL_Surface* decodeImage(const std::string& path, Compact* compact, std::string* error) {
    SDL_Surface* loaded = readImage(path, error);
    if (!loaded) return nullptr;
    SDL_Surface* rgba = rgbaOf(loaded, error);
    if (compact && rgba && isCompact(loaded)) {
        *compact = Compact(loaded, SDL_FreeSurface);
    } else {
        SDL_FreeSurface(loaded);
    }
    return rgba;
}

struct Slot;

struct DecodeJob {
    std::string path;          // full path
    std::string name;          // as asked for, for the log
    Slot* slot = nullptr;      // its entry in the cache; the main thread's alone (the worker never reads it)
    bool keepCompact = false;  // keep the compact pixels of a 256-colour file
    Compact from;              // when set: the texture is made of these, the file is not read
};

// A job done by the worker, on its way to the main thread. The texture is made by the worker
// (nothing else has seen it yet: its counts are the worker's until the handover under the
// cache's mutex), so that the main thread only files it.
struct Decoded {
    DecodeJob job;
    RefPtr<Texture> texture;  // null when the file could not be decoded
    Compact compact;          // the file's compact pixels, when the job asked to keep them
    std::string error;
};

// While it has had work lately the loader looks for more at this interval instead of sleeping
// until it is woken: waking a sleeping thread is a system call (4-25 µs measured on a shared
// machine), which a race's streaming would otherwise pay in its frames several times a second.
constexpr std::chrono::milliseconds kPollInterval(8);
constexpr std::chrono::seconds kLinger(2);

// Pixels of the cache's textures that are gone, for the loader to free while it is awake
// (see Texture::setPixelsRelease). Freeing 400 KB on the main thread while the loader ran made
// the allocator hand memory back to the system in the middle of a frame, and the system then
// waited for the loader's processor to drop its mappings: 40-60 µs a tile, measured. While
// the loader sleeps nothing else of ours runs, and the main thread frees them as before.
// Lives until the process ends: a texture may outlive every cache.
class DroppedPixels {
public:
    static DroppedPixels& i() {
        static auto* dropped = new DroppedPixels;
        return *dropped;
    }
    // Texture::PixelsRelease. Main thread (textures are main thread only). Allocates nothing
    // while fewer than kReserved wait.
    static void release(SDL_Surface* surface) {
        DroppedPixels& d = i();
        {
            std::lock_guard<std::mutex> lock(d.mutex_);
            d.surfaces_.push_back(surface);
            d.count_.store(d.surfaces_.size());
        }
        // Pairs with sleep(): either the loader sees the surface before it sleeps, or this
        // sees the loader asleep (or gone) and frees it here.
        if (!d.loaderAwake_.load()) d.freeAll(d.mainSpare_);
    }
    bool waiting() const { return count_.load() > 0; }
    // Whether any wait or are being freed.
    bool busy() const { return waiting() || freeing_.load() > 0; }
    // Frees every surface waiting. Any thread; `spare` is the caller's own buffer (its
    // capacity is swapped in, so that neither side allocates once both have grown).
    void freeAll(std::vector<SDL_Surface*>& spare) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (surfaces_.empty()) return;
            surfaces_.swap(spare);
            freeing_.fetch_add(1);
            count_.store(0);
        }
        for (SDL_Surface* surface : spare) freePixels(surface);
        spare.clear();
        freeing_.fetch_sub(1);
    }
    // The loader: awake while it runs or polls; before it sleeps (or ends) it says so and
    // then looks once more. False when something came meanwhile: it must not sleep then.
    void wake() { loaderAwake_.store(true); }
    bool sleep() {
        loaderAwake_.store(false);
        if (!waiting()) return true;
        loaderAwake_.store(true);
        return false;
    }

private:
    static constexpr size_t kReserved = 512;
    DroppedPixels() {
        surfaces_.reserve(kReserved);
        mainSpare_.reserve(kReserved);
    }
    std::mutex mutex_;  // guards surfaces_
    std::vector<SDL_Surface*> surfaces_;
    std::vector<SDL_Surface*> mainSpare_;  // main thread's freeAll buffer
    std::atomic<size_t> count_{0};         // surfaces_.size(), read without the lock
    std::atomic<int> freeing_{0};          // freeAll calls freeing what they took
    std::atomic<bool> loaderAwake_{false};
};

// A cache texture of the decoded pixels (which it takes), or null. Any thread: the texture
// is seen by no one else until it is handed over.
RefPtr<Texture> makeTexture(SDL_Surface* pixels, const std::string& path) {
    RefPtr<Texture> texture = pixels ? Texture::makeWithSurface(pixels, path) : nullptr;
    if (texture) texture->setPixelsRelease(&DroppedPixels::release);
    return texture;
}

// One file's entry: its texture, and the callbacks of a background load in flight. A slot
// with a load in flight stays until the load ends (its job points at it), whatever is removed.
struct Slot {
    RefPtr<Texture> texture;
    Compact compact;  // kept after the texture is removed, until removeAllTextures
    std::vector<TextureCache::Callback> waiting;  // the load's callbacks, in request order
    bool loading = false;
};

}  // namespace

struct TextureCache::Impl {
    // --- main thread only ---
    // By full path. An arriving load finds its slot through its job, with no lookup: the
    // addresses of a map's elements outlive rehashing.
    std::unordered_map<std::string, Slot> slots;
    size_t textureCount = 0;                   // slots with a texture
    size_t loadingCount = 0;                   // slots with a load in flight
    size_t compactCount = 0;                   // slots with compact pixels
    std::unordered_set<std::string> reported;  // names whose failure was logged
    std::vector<DecodeJob> asked;              // loads asked for since the last handover to the worker
    std::vector<Decoded> arrivedSpare;         // an empty buffer for `done`, its capacity kept
    // Completions posted to MainQueue hold a weak copy: after a reset they find it expired.
    std::shared_ptr<int> alive = std::make_shared<int>(0);

    // --- shared with the worker ---
    mutable std::mutex mutex;              // guards jobs, done, deliveryPosted, stopping, busy, asleep
    mutable std::condition_variable wake;  // worker: jobs or dropped pixels arrived, or stop
    mutable std::condition_variable idle;  // waiters: the worker ran dry
    std::vector<DecodeJob> jobs;           // handed over, not yet taken by the worker
    std::vector<Decoded> done;             // decoded, not yet taken by the main thread
    bool deliveryPosted = false;           // a delivery of `done` waits in MainQueue
    bool stopping = false;
    bool asleep = false;             // the worker waits to be woken (it stopped polling)
    unsigned busy = 0;               // jobs taken by the worker whose results are not yet in `done`
    std::atomic<size_t> decodes{0};  // files read and decoded, by either thread
    std::thread worker;              // started on the first background load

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

    void setTexture(Slot& slot, RefPtr<Texture> texture) {
        textureCount += (texture ? 1 : 0) - (slot.texture ? 1 : 0);
        slot.texture = std::move(texture);
    }
    void setCompact(Slot& slot, Compact compact) {
        compactCount += (compact ? 1 : 0) - (slot.compact ? 1 : 0);
        slot.compact = std::move(compact);
    }
    // Drops the slot's texture; the slot goes too unless its load is in flight or it keeps
    // compact pixels.
    void dropTexture(std::unordered_map<std::string, Slot>::iterator it) {
        setTexture(it->second, nullptr);
        if (!it->second.loading && !it->second.compact) slots.erase(it);
    }
    // The texture of the job's file: made of its compact pixels when it has them, else read
    // and decoded. Any thread.
    RefPtr<Texture> textureFor(const DecodeJob& job, Compact* compact, std::string* error) {
        SDL_Surface* rgba = nullptr;
        if (job.from) {
            rgba = rgbaOf(job.from.get(), error);
        } else {
            decodes.fetch_add(1, std::memory_order_relaxed);
            rgba = decodeImage(job.path, job.keepCompact ? compact : nullptr, error);
        }
        return makeTexture(rgba, job.path);
    }

    void runWorker(const std::weak_ptr<int>& token);
    void decodeBatch(std::vector<DecodeJob>& batch, std::vector<SDL_Surface*>& freeing,
                     const std::weak_ptr<int>& token);
    void handOver(bool wakeAlways);
    static void deliver(Impl* cache, const std::weak_ptr<int>& alive);
    void completeLoad(Decoded& decoded);
};

// Main thread: everything asked for since the last call goes to the worker under one lock.
// The worker is woken only when it sleeps (it polls while it has had work lately) or when
// wakeAlways. (Handing each load over as it was asked for woke the worker in the middle of the
// frame that asked, and the two threads then took turns at the queue's lock, load by load.)
void TextureCache::Impl::handOver(bool wakeAlways) {
    if (asked.empty() && !wakeAlways) return;
    bool wakeUp = wakeAlways;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (DecodeJob& job : asked) jobs.push_back(std::move(job));
        if (!worker.joinable() && !asked.empty()) {
            DroppedPixels::i().wake();
            worker = std::thread([this, token = std::weak_ptr<int>(alive)] { runWorker(token); });
        }
        wakeUp = wakeUp || asleep;
    }
    asked.clear();
    if (wakeUp) wake.notify_one();
}

void TextureCache::Impl::runWorker(const std::weak_ptr<int>& token) {
    std::vector<DecodeJob> batch;       // taken from `jobs` whole; its capacity is kept
    std::vector<SDL_Surface*> freeing;  // DroppedPixels::freeAll's buffer
    DroppedPixels& dropped = DroppedPixels::i();
    auto lingerUntil = std::chrono::steady_clock::now() + kLinger;
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
        // Dropped pixels first, and again after every decode: a loader that always has work
        // must not let them pile up.
        if (dropped.waiting()) {
            lock.unlock();
            dropped.freeAll(freeing);
            lock.lock();
            idle.notify_all();
            continue;
        }
        if (!jobs.empty()) {
            batch.swap(jobs);
            busy = static_cast<unsigned>(batch.size());
            lock.unlock();
            decodeBatch(batch, freeing, token);
            lingerUntil = std::chrono::steady_clock::now() + kLinger;
            lock.lock();
            continue;
        }
        if (std::chrono::steady_clock::now() < lingerUntil) {
            wake.wait_for(lock, kPollInterval);
        } else if (dropped.sleep()) {
            asleep = true;
            wake.wait(lock, [&] { return stopping || !jobs.empty(); });
            asleep = false;
            dropped.wake();
        }
    }
    lock.unlock();
    do {
        dropped.freeAll(freeing);
    } while (!dropped.sleep());  // from here on the main thread frees what it drops
    SDL_TLSCleanup();            // SDL keeps this thread's error text; a std::thread must free it itself
}

// Worker: decodes the batch, handing each result to `done` as it is ready, and frees the
// pixels dropped meanwhile.
void TextureCache::Impl::decodeBatch(std::vector<DecodeJob>& batch, std::vector<SDL_Surface*>& freeing,
                                     const std::weak_ptr<int>& token) {
    for (DecodeJob& job : batch) {
        DroppedPixels::i().freeAll(freeing);
        Decoded decoded{std::move(job), nullptr, nullptr, {}};
        decoded.texture = textureFor(decoded.job, &decoded.compact, &decoded.error);
        bool post = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            done.push_back(std::move(decoded));
            post = !std::exchange(deliveryPosted, true);
        }
        // Posted before `busy` drops, so that waitForAsyncDecodes finds it in MainQueue.
        if (post) MainQueue::i().post([self = this, token] { deliver(self, token); });
        {
            std::lock_guard<std::mutex> lock(mutex);
            --busy;
        }
        idle.notify_all();
    }
    batch.clear();
}

// Main thread, from MainQueue: every load decoded since the last delivery.
void TextureCache::Impl::deliver(Impl* cache, const std::weak_ptr<int>& alive) {
    if (alive.expired()) return;  // the cache was reset: the loads are dropped
    std::vector<Decoded> arrived = std::move(cache->arrivedSpare);
    {
        std::lock_guard<std::mutex> lock(cache->mutex);
        arrived.swap(cache->done);
        cache->deliveryPosted = false;
    }
    for (Decoded& decoded : arrived) {
        // A callback may reset the cache: what is left of the batch is then dropped.
        if (alive.expired()) return;
        cache->completeLoad(decoded);
    }
    if (alive.expired()) return;
    arrived.clear();
    cache->arrivedSpare = std::move(arrived);
}

// Files the texture and runs the load's callbacks. `this` may be gone after a callback (a
// reset); only locals are used from there on.
void TextureCache::Impl::completeLoad(Decoded& decoded) {
    Slot& slot = *decoded.job.slot;
    std::vector<Callback> callbacks = std::move(slot.waiting);
    slot.waiting.clear();
    slot.loading = false;
    --loadingCount;
    // When a synchronous load got there first, its texture stays and this one goes.
    if (!slot.texture) setTexture(slot, std::move(decoded.texture));
    if (decoded.compact && !slot.compact) setCompact(slot, std::move(decoded.compact));
    RefPtr<Texture> texture = slot.texture;
    if (!texture) {
        reportFailure(decoded.job.name, decoded.error);
        setCompact(slot, nullptr);
        slots.erase(decoded.job.path);
    }
    for (auto& callback : callbacks) {
        if (callback) callback(texture.get());
    }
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
    auto cached = impl_->slots.find(path);
    if (cached != impl_->slots.end() && cached->second.texture) return cached->second.texture.get();
    // Kept compact pixels serve unless a background load converts them now (only one thread
    // may convert a surface at a time).
    const bool fromCompact = cached != impl_->slots.end() && !cached->second.loading;
    DecodeJob job{path, file, nullptr, false, fromCompact ? cached->second.compact : nullptr};
    std::string error;
    RefPtr<Texture> texture = impl_->textureFor(job, nullptr, &error);
    if (!texture) {
        impl_->reportFailure(file, error);
        return nullptr;
    }
    impl_->setTexture(impl_->slots[path], texture);
    return texture.get();
}

void TextureCache::addImageAsync(const std::string& file, Callback callback, Keep keep) {
    std::string path = file.empty() ? std::string() : FileUtils::i().fullPathForFilename(file);
    if (path.empty()) {
        if (!file.empty()) impl_->reportFailure(file, "");
        MainQueue::i().post([alive = std::weak_ptr<int>(impl_->alive), callback = std::move(callback)] {
            if (!alive.expired() && callback) callback(nullptr);
        });
        return;
    }
    Slot& slot = impl_->slots[path];
    if (slot.texture) {
        MainQueue::i().post([alive = std::weak_ptr<int>(impl_->alive), texture = slot.texture,
                             callback = std::move(callback)] {
            if (!alive.expired() && callback) callback(texture.get());
        });
        return;
    }
    slot.waiting.push_back(std::move(callback));
    if (slot.loading) return;  // shares the decode in flight
    slot.loading = true;
    ++impl_->loadingCount;
    impl_->asked.push_back(DecodeJob{std::move(path), file, &slot, keep == Keep::Compact, slot.compact});
}

Texture* TextureCache::getTextureForKey(const std::string& key) const {
    auto found = impl_->slots.find(key);
    if (found == impl_->slots.end() && !key.empty()) {
        found = impl_->slots.find(FileUtils::i().fullPathForFilename(key));
    }
    return found == impl_->slots.end() ? nullptr : found->second.texture.get();
}

void TextureCache::removeTexture(Texture* texture) {
    if (!texture) return;
    // The cache keeps each texture under its own path: no walk over every texture (each a
    // cache miss) is needed to find it.
    auto it = impl_->slots.find(texture->getPath());
    if (it != impl_->slots.end() && it->second.texture.get() == texture) impl_->dropTexture(it);
}

void TextureCache::removeTextureForKey(const std::string& key) {
    removeTexture(getTextureForKey(key));
}

void TextureCache::removeAllTextures() {
    for (auto it = impl_->slots.begin(); it != impl_->slots.end();) {
        auto next = std::next(it);
        impl_->setCompact(it->second, nullptr);
        impl_->dropTexture(it);
        it = next;
    }
}

size_t TextureCache::getTextureCount() const {
    return impl_->textureCount;
}

size_t TextureCache::getCompactImageCount() const {
    return impl_->compactCount;
}

size_t TextureCache::getDecodeCount() const {
    return impl_->decodes.load(std::memory_order_relaxed);
}

size_t TextureCache::getPendingAsyncCount() const {
    return impl_->loadingCount;
}

void TextureCache::startAsyncLoads() {
    if (Singleton<TextureCache>::exists()) i().impl_->handOver(false);
}

bool TextureCache::waitForAsyncDecodes(std::chrono::milliseconds timeout) {
    impl_->handOver(true);
    std::unique_lock<std::mutex> lock(impl_->mutex);
    return impl_->idle.wait_for(lock, timeout, [this] {
        return impl_->jobs.empty() && impl_->busy == 0 && !DroppedPixels::i().busy();
    });
}

}  // namespace engine
