/*
 * Plays effects by id, keeping for each loaded one its sound and the channel of its last play.
 * Construction starts the library, either at once or in the background, and both ways end in
 * adopt(), which loads the effects or drops a library that failed to start. While system_ is null,
 * preloadFx() loads nothing, so sounds_ stays empty and the other calls find no effect to act on.
 * playFx() stores the channel that stopFx(), pauseFx() and resumeFx() later use.
 */
#include "game/state/Sound.h"

#include "engine/base/Log.h"
#include "engine/base/Singleton.h"
#include "game/state/Settings.h"

namespace game {

namespace audio = engine::audio;

namespace {

constexpr int kChannels = 32;
constexpr float kVolume = 0.5f;

// Read by the constructor alone, so a change made while a Sound exists matters only to the next
// one.
bool g_openInBackground = false;  // main thread only, set before the first i()

}  // namespace

Sound* Sound::i() {
    return &engine::Singleton<Sound>::get();
}

void Sound::resetForTests() {
    engine::Singleton<Sound>::resetForTests();
}

void Sound::openDeviceInBackground(bool on) {
    g_openInBackground = on;
}

Sound::Sound() {
    files_ = {
        {FxButton, "res/snd/button_sound.wav"},
        {FxShot, "res/snd/shoot.wav"},
        {FxReload, "res/snd/shoot_reloading.wav"},
        {FxHit, "res/snd/hit.wav"},
        {FxMiss, "res/snd/miss.wav"},
        {FxApplause, "res/snd/applause.mp3"},
        {FxGameOver, "res/snd/Fuuu_GameOver.wav"},
        {FxMove, "res/snd/move.mp3"},
    };
    if (g_openInBackground) {
        // The callback captures no this: it hands the library to the Sound that i() gives when it
        // runs. Until then system_ is null, the same state as after a failed start.
        audio::System::openInBackground(kChannels, [](audio::Result created, audio::Result initialised,
                                                      std::unique_ptr<audio::System> system) {
            Sound::i()->adopt(created, initialised, std::move(system));
        });
        return;
    }
    std::unique_ptr<audio::System> system;
    const audio::Result created = audio::System::create(system);
    // Without a system there is nothing to initialise; the Ok given instead is never looked at,
    // because adopt() tests created first and returns.
    const audio::Result initialised =
        created == audio::Result::Ok ? system->init(kChannels) : audio::Result::Ok;
    adopt(created, initialised, std::move(system));
}

void Sound::adopt(audio::Result created, audio::Result initialised, std::unique_ptr<audio::System> system) {
    // Ownership is taken before the checks, so both failure branches can free the library through
    // goSilent().
    system_ = std::move(system);
    if (created != audio::Result::Ok) {
        engine::log("[EE] Error of FMOD creation: %d", audio::code(created));
        goSilent();
        return;
    }
    if (initialised != audio::Result::Ok) {
        engine::log("[EE] Error of FMOD initialization: %d", audio::code(initialised));
        goSilent();
        return;
    }
    unsigned version = 0;
    (void)system_->getVersion(version);
    engine::log("[II] FMOD created and initialized successfully (version: %d)", static_cast<int>(version));
    // Counts through the ids 0 to 6, so these must stay contiguous. FxMove (7) is loaded apart
    // because it alone loops.
    for (int id = FxButton; id <= FxGameOver; ++id) preloadFx(static_cast<Id>(id), false);
    preloadFx(FxMove, true);
}

// Without a sound device the game is played all the same; the player (or whoever reads the
// log) is told so once, and every later call stays quiet.
void Sound::goSilent() {
    system_.reset();
    engine::logLine(kSilentLine);
}

Sound::~Sound() {
    // Null after a failed start, or when a background start has not been adopted yet; there is
    // then nothing to close.
    if (!system_) return;
    sounds_.clear();  // the handles only; close() frees what they name
    audio::Result r = system_->close();
    if (r != audio::Result::Ok) engine::log("[EE] Error of FMOD closing: %d", audio::code(r));
    r = system_->release();
    if (r != audio::Result::Ok) engine::log("[EE] Error of FMOD releasing: %d", audio::code(r));
}

std::string Sound::getFullPath(const std::string& name) {
    return "file:///android_asset/" + name;
}

void Sound::preloadFx(Id id, bool loop) {
    // Without a library nothing can load; the start already logged why.
    if (!system_) return;
    auto file = files_.find(id);
    const std::string path = getFullPath(file == files_.end() ? std::string() : file->second);

    audio::Sound sound;
    audio::Result r = system_->createSound(
        path, audio::kCreateStream | (loop ? audio::kLoopNormal : audio::kLoopOff), sound);
    if (r != audio::Result::Ok) {
        engine::log("[EE] Error of FMOD sound creating: %d", audio::code(r));
        return;
    }
    int subSounds = 0;
    r = sound.getNumSubSounds(subSounds);
    // Until the sound is in sounds_ no other code here holds its handle, so this error path and
    // the next release it themselves.
    if (r != audio::Result::Ok) {
        engine::log("[EE] Error of FMOD getting number of sub sounds: %d", audio::code(r));
        (void)sound.release();
        return;
    }
    // When the file has sub sounds, number 0 is the one kept and played; with a count of 0 the
    // file's own sound is kept.
    if (subSounds > 0) {
        audio::Sound first;
        r = sound.getSubSound(0, first);
        if (r != audio::Result::Ok) {
            engine::log("[EE] Error of FMOD getting of sub sound: %d", audio::code(r));
            (void)sound.release();
            return;
        }
        sound = first;
    }
    // The first sound loaded for an effect is the one kept; a later one is freed at once.
    if (!sounds_.emplace(id, std::make_pair(sound, audio::Channel())).second) (void)sound.release();
}

void Sound::playFx(Id id) {
    if (!Settings::i()->isSoundEnabled()) return;
    // Retries a load that failed earlier, with the same loop choice as at the start: true for
    // FxMove alone.
    if (!isLoaded(id)) preloadFx(id, id == FxMove);
    auto it = sounds_.find(id);
    // Also protects the use of system_ below: entries are added only while system_ is set, so
    // finding one means the library is there.
    if (it == sounds_.end()) return;
    // Bound by reference, so assigning channel below updates the map entry.
    auto& [sound, channel] = it->second;

    bool playing = false;
    if (!channel.isNull()) (void)channel.isPlaying(playing);  // a stale channel reports false
    if (playing) return;  // an effect never overlaps itself; the call is dropped

    audio::Channel next;
    const audio::Result r = system_->playSound(sound, next);
    if (r != audio::Result::Ok) {
        engine::log("[EE] Error of FMOD sound playing: %d", audio::code(r));
        return;
    }
    (void)next.setVolume(kVolume);
    // Stored only after a successful start, so a failed play leaves the earlier channel in place.
    channel = next;
}

void Sound::stopFx(Id id) {
    if (!Settings::i()->isSoundEnabled()) return;
    auto it = sounds_.find(id);
    // The channel stays in the entry after the stop; the next playFx() finds it no longer playing
    // and replaces it.
    if (it != sounds_.end()) (void)it->second.second.stop();
}

void Sound::pauseFx(Id id) {
    if (!Settings::i()->isSoundEnabled()) return;
    auto it = sounds_.find(id);
    if (it != sounds_.end()) (void)it->second.second.setPaused(true);
}

void Sound::resumeFx(Id id) {
    if (!Settings::i()->isSoundEnabled()) return;
    auto it = sounds_.find(id);
    if (it != sounds_.end()) (void)it->second.second.setPaused(false);
}

// The pointer leads into the map entry, which lasts as long as this Sound; a later playFx()
// overwrites the channel in place, so the same pointer then shows the newer play.
const audio::Channel* Sound::getChannel(Id id) const {
    auto it = sounds_.find(id);
    if (it == sounds_.end() || it->second.second.isNull()) return nullptr;
    return &it->second.second;
}

}  // namespace game
