#include "engine/audio/System.h"

#include <SDL.h>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/audio/MixerState.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"

namespace engine::audio {
namespace {

// True while some System has the mixer's single device open. Atomic: a background opening
// sets it on its own thread.
std::atomic<bool> g_deviceOpen{false};

// Every System that exists, for releaseAll; guarded by liveSystemsLock() (a background opening
// makes its System on its own thread).
std::vector<System*>& liveSystems() {
    static auto* systems = new std::vector<System*>;  // never destroyed: read at exit
    return *systems;
}
std::mutex& liveSystemsLock() {
    static auto* lock = new std::mutex;  // never destroyed, like the list
    return *lock;
}

// The thread of the background opening; main thread only (started and joined there).
std::thread& openingThread() {
    static auto* thread = new std::thread;
    return *thread;
}

void joinOpening() {
    if (openingThread().joinable()) openingThread().join();
}

// ALSA writes its complaints (no card, no default device) to standard error itself, past
// SDL and the log; a handler that drops them leaves the one line the caller writes. The
// library SDL loads later is this same one.
#if defined(__linux__) && !defined(__ANDROID__)
extern "C" void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void quietAlsa() {
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);  // kept open
        if (!alsa) return true;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(dropAlsaMessage);
        return true;
    }();
    (void)done;
}
#else
void quietAlsa() {}
#endif

constexpr std::string_view kAssetPrefix = "file:///android_asset/";
constexpr Mode kKnownModes = kLoopOff | kLoopNormal | kCreateStream;

// An asset name must stay inside the asset folder: relative, and no ".." part.
bool staysInAssets(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

// The full path of a sound's path or asset URL, or "" when there is no such file.
std::string resolvePath(const std::string& path) {
    std::string_view view(path);
    if (view.substr(0, kAssetPrefix.size()) == kAssetPrefix) {
        std::string_view name = view.substr(kAssetPrefix.size());
        if (!staysInAssets(name)) return {};
        return FileUtils::i().fullPathForFilename(std::string(name));
    }
    return FileUtils::i().fullPathForFilename(path);
}

// A missing sound as its log line names it: the file looked for on this machine, then the
// name the caller gave (an asset URL means nothing to someone looking at a desktop folder).
std::string describeMissing(const std::string& path) {
    std::string_view view(path);
    if (view.substr(0, kAssetPrefix.size()) != kAssetPrefix) return path;
    std::string_view name = view.substr(kAssetPrefix.size());
    if (!staysInAssets(name)) return path + " (outside the asset folder)";
    std::string root = FileUtils::i().assetRoot();
    if (root.empty()) root = "./";
    return root + std::string(name) + " (" + path + ")";
}

}  // namespace

namespace detail {

// Any thread: it touches nothing but the file and the mixer's decoders (the device's format is
// read, never written, while the device is open).
DecodedSound decodeSoundFile(const std::string& full) {
    DecodedSound decoded;
    SDL_RWops* file = SDL_RWFromFile(full.c_str(), "rb");
    if (!file) {
        decoded.result = Result::FileNotFound;
        decoded.failure = "[EE] Can't open sound file " + full + ": " + SDL_GetError();
        return decoded;
    }
    decoded.chunk.reset(Mix_LoadWAV_RW(file, 1));  // 1: the mixer closes the file
    if (!decoded.chunk) {
        decoded.result = Result::BadFormat;
        decoded.failure = "[EE] Can't decode sound file " + full + ": " + Mix_GetError();
    }
    return decoded;
}

}  // namespace detail

System::System() : state_(std::make_shared<detail::MixerState>()) {
    std::lock_guard<std::mutex> lock(liveSystemsLock());
    liveSystems().push_back(this);
}

System::~System() {
    (void)release();
    std::lock_guard<std::mutex> lock(liveSystemsLock());
    std::vector<System*>& systems = liveSystems();
    systems.erase(std::remove(systems.begin(), systems.end(), this), systems.end());
}

int System::releaseAll() {
    joinOpening();
    std::vector<System*> systems;
    {
        std::lock_guard<std::mutex> lock(liveSystemsLock());
        systems = liveSystems();
    }
    int released = 0;
    for (System* system : systems) {
        if (!system->state_) continue;
        (void)system->release();
        ++released;
    }
    return released;
}

void System::openInBackground(int maxChannels, Opened done) {
    joinOpening();
    openingThread() = std::thread([maxChannels, done = std::move(done)] {
        auto system = std::make_shared<std::unique_ptr<System>>();
        const Result created = create(*system);
        const Result initialised = created == Result::Ok ? (*system)->init(maxChannels) : Result::Ok;
        // SDL keeps per-thread state (its error text) for a thread it did not start; freed
        // here, as this thread ends, or it would outlive the thread.
        SDL_TLSCleanup();
        MainQueue::i().post([done, created, initialised, system] {
            if (done) done(created, initialised, std::move(*system));
        });
    });
}

Result System::create(std::unique_ptr<System>& out) {
    out.reset();
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("[EE] No audio driver: %s", SDL_GetError());
        return Result::NoDriver;
    }
    // The mixer marks a channel paused with the tick count of the pause, so a pause within the
    // first millisecond after SDL started (tick 0) would not take. Let the clock pass zero.
    while (SDL_GetTicks() == 0) SDL_Delay(1);
    out.reset(new System());
    out->audioStarted_ = true;
    return Result::Ok;
}

Result System::init(int maxChannels) {
    if (!state_) return Result::InvalidHandle;
    if (state_->open) return Result::AlreadyInitialised;
    if (maxChannels < 1 || maxChannels > kMaxChannels) return Result::InvalidParam;
    if (g_deviceOpen) return Result::DeviceBusy;

    // Loads the MP3 decoder now rather than at the first MP3; if it is missing, MP3 files fail
    // to decode with their own log line, and WAV files still play.
    Mix_Init(MIX_INIT_MP3);
    // 512 frames per period keeps the delay of a button click near 12 ms.
    if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 512, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
        log("[EE] Can't open the audio device: %s", Mix_GetError());
        Mix_Quit();
        return Result::DeviceFailed;
    }
    const int channels = Mix_AllocateChannels(maxChannels);
    int frequency = 0;
    Uint16 format = 0;
    int outputChannels = 0;
    Mix_QuerySpec(&frequency, &format, &outputChannels);

    detail::MixerState& st = *state_;
    st.channels.assign(static_cast<size_t>(channels), detail::ChannelSlot{});
    st.nextChannel = 0;
    st.frequency = frequency;
    st.outputChannels = outputChannels;
    st.bytesPerSample = SDL_AUDIO_BITSIZE(format) / 8;
    st.open = true;
    g_deviceOpen = true;
    return Result::Ok;
}

Result System::getVersion(unsigned& version) const {
    version = 0;
    if (!state_) return Result::InvalidHandle;
    const SDL_version* v = Mix_Linked_Version();
    version = static_cast<unsigned>(v->major) * 10000u + static_cast<unsigned>(v->minor) * 100u +
              static_cast<unsigned>(v->patch);
    return Result::Ok;
}

Result System::createSound(const std::string& path, Mode mode, Sound& out) {
    out = Sound();
    if (!state_) return Result::InvalidHandle;
    if (!state_->open) return Result::NoSystem;
    if ((mode & ~kKnownModes) != 0 || ((mode & kLoopOff) && (mode & kLoopNormal))) {
        return Result::InvalidParam;
    }
    const std::string full = resolvePath(path);
    if (full.empty()) {
        log("[EE] Sound file not found: %s", describeMissing(path).c_str());
        return Result::FileNotFound;
    }
    detail::MixerState& st = *state_;
    std::optional<detail::DecodedSound> prepared = st.takePrepared(full);
    detail::DecodedSound decoded = prepared ? std::move(*prepared) : detail::decodeSoundFile(full);
    if (decoded.result != Result::Ok) {
        log("%s", decoded.failure.c_str());
        return decoded.result;
    }
    detail::ChunkPtr chunk = std::move(decoded.chunk);

    size_t index = 0;
    while (index < st.sounds.size() && st.sounds[index].chunk) ++index;
    if (index == st.sounds.size()) st.sounds.emplace_back();
    detail::SoundSlot& slot = st.sounds[index];
    slot.chunk = std::move(chunk);
    slot.serial = st.takeSerial();
    slot.loop = (mode & kLoopNormal) != 0;
    out = Sound(state_, static_cast<int>(index), slot.serial);
    return Result::Ok;
}

Result System::prepareSound(const std::string& path) {
    if (!state_) return Result::InvalidHandle;
    if (!state_->open) return Result::NoSystem;
    std::string full = resolvePath(path);
    if (full.empty()) return Result::FileNotFound;
    detail::MixerState& st = *state_;
    for (const auto& [preparedPath, decode] : st.prepared) {
        if (preparedPath == full) return Result::Ok;
    }
    std::future<detail::DecodedSound> decode = std::async(std::launch::async, [full] {
        detail::DecodedSound decoded = detail::decodeSoundFile(full);
        SDL_TLSCleanup();  // SDL keeps this thread's error text; a thread of ours must free it
        return decoded;
    });
    st.prepared.emplace_back(std::move(full), std::move(decode));
    return Result::Ok;
}

bool System::isPrepared(const std::string& path) const {
    if (!state_) return false;
    const std::string full = resolvePath(path);
    for (const auto& [preparedPath, decode] : state_->prepared) {
        if (preparedPath == full)
            return decode.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    return false;
}

Result System::playSound(const Sound& sound, Channel& out) {
    out = Channel();
    if (!state_) return Result::InvalidHandle;
    if (!state_->open) return Result::NoSystem;
    if (sound.state_.lock() != state_) return Result::InvalidHandle;
    detail::MixerState& st = *state_;
    detail::SoundSlot* slot = st.findSound(sound.slot_, sound.serial_);
    if (!slot) return Result::InvalidHandle;

    // A free channel stays free until this thread plays on it (the mixer only ends plays), so
    // the one found here is still free when the play starts on it.
    const int count = static_cast<int>(st.channels.size());
    int index = -1;
    for (int k = 0; k < count && index < 0; ++k) {
        const int candidate = (st.nextChannel + k) % count;
        if (Mix_Playing(candidate) == 0) index = candidate;
    }
    if (index < 0) return Result::NoFreeChannel;

    Mix_Volume(index, MIX_MAX_VOLUME);  // before the start, so no sample goes out at an old volume
    if (Mix_PlayChannel(index, slot->chunk.get(), slot->loop ? -1 : 0) < 0) {
        log("[EE] Can't play a sound: %s", Mix_GetError());
        return Result::MixerFailed;
    }
    const uint64_t serial = st.takeSerial();
    st.channels[static_cast<size_t>(index)].serial = serial;
    st.nextChannel = (index + 1) % count;
    out = Channel(state_, index, serial);
    return Result::Ok;
}

Result System::getChannelsPlaying(int& count) const {
    count = 0;
    if (!state_) return Result::InvalidHandle;
    if (!state_->open) return Result::NoSystem;
    count = Mix_Playing(-1);
    return Result::Ok;
}

Result System::close() {
    if (!state_) return Result::InvalidHandle;
    detail::MixerState& st = *state_;
    if (!st.open) return Result::Ok;
    Mix_HaltChannel(-1);
    st.prepared.clear();  // waits for the decodes still running
    st.sounds.clear();    // frees the samples while the device is still open
    st.channels.clear();
    st.open = false;
    Mix_CloseAudio();
    Mix_Quit();
    g_deviceOpen = false;
    return Result::Ok;
}

Result System::release() {
    if (!state_) return Result::InvalidHandle;
    const Result closed = close();
    state_.reset();  // every handle's weak reference expires here
    if (audioStarted_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioStarted_ = false;
    }
    return closed;
}

}  // namespace engine::audio
