#pragma once
// The game's eight sound effects, played through the engine's sound library (engine/audio).
//
// There is one Sound per process, made by the first i() (the application makes it at launch).
// Making it starts the sound library with 32 channels and loads every effect from the asset
// folder ("file:///android_asset/res/snd/..."); FxMove is loaded looping, the others not.
// Every effect stays loaded until the process ends. An effect whose file is missing or
// undecodable is not loaded; each playFx of it tries again (and logs again), so a file that
// appears later is picked up.
//
// Every operation asks Settings::i()->isSoundEnabled() first and does nothing when effects are
// off: no load, no play, no stop, pause or resume. Turning effects off does not stop a play that
// is already running.
//
// An effect never overlaps itself: playFx while its last play still lasts (paused included) is
// dropped, not queued. Each play runs at volume 0.5.
//
// Log lines, each with the library's result code (engine/audio/Result.h):
//   "[EE] Error of FMOD creation: %d"               the library could not start (no driver)
//   "[EE] Error of FMOD initialization: %d"         the device could not be opened
//   "[II] FMOD created and initialized successfully (version: %d)"
//   "[EE] Error of FMOD sound creating: %d"         an effect's file is missing or undecodable
//   "[EE] Error of FMOD getting number of sub sounds: %d"
//   "[EE] Error of FMOD getting of sub sound: %d"
//   "[EE] Error of FMOD sound playing: %d"          no channel was free, or the mixer refused
//   "[EE] Error of FMOD closing: %d", "[EE] Error of FMOD releasing: %d"   at destruction
// After a failed start nothing is loaded and every play does nothing, quietly.
//
// Off the first frame's path: probing and opening the audio device takes a quarter of a second
// and more, which the window's first frame would wait for. When openDeviceInBackground(true)
// was called before the first i() (the desktop program does), the start runs on a thread of
// its own (engine::audio::System::openInBackground) and the effects load when it is done, on
// the main thread; until then the game is silent and every operation does nothing. Tests and
// the headless driver keep the start in i() itself, so their runs stay deterministic.
//
// Main thread only; the library mixes on the audio driver's thread.

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/audio/System.h"
#include "engine/base/Singleton.h"

namespace game {

class Sound {
public:
    enum Id : int {
        FxButton = 0,    // "res/snd/button_sound.wav", every button click
        FxShot = 1,      // "res/snd/shoot.wav"
        FxReload = 2,    // "res/snd/shoot_reloading.wav", 0.5 s after a shot
        FxHit = 3,       // "res/snd/hit.wav"
        FxMiss = 4,      // "res/snd/miss.wav"
        FxApplause = 5,  // "res/snd/applause.mp3", after a hit
        FxGameOver = 6,  // "res/snd/Fuuu_GameOver.wav", after a miss
        FxMove = 7,      // "res/snd/move.mp3", loops while the skier moves
    };

    /// Logged once when the sound library or device cannot be started: the game plays on.
    static constexpr const char* kSilentLine = "[II] No sound device: the game goes on without sound";

    /// The single Sound, made (and every effect loaded) on the first call.
    static Sound* i();
    /// Before the first i(): whether the start runs off the main thread (see above).
    static void openDeviceInBackground(bool on);
    /// For tests only: destroys the Sound (closing and releasing the library, with their log
    /// lines on failure) so that the next i() starts afresh with the current assets and settings.
    static void resetForTests();

    /// Closes, then releases the library.
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    /// Plays the effect (loading it first if it is not loaded), unless effects are off or its
    /// last play still lasts.
    void playFx(Id id);
    /// Stop, pause or resume the effect's last play. Nothing when effects are off, the effect is
    /// not loaded or has not played yet.
    void stopFx(Id id);
    void pauseFx(Id id);
    void resumeFx(Id id);
    /// Loads the effect's file as a stream, looping when loop is true. Keeps the first sound
    /// loaded for id: a second load of a loaded effect is released again.
    void preloadFx(Id id, bool loop);

    /// "file:///android_asset/" followed by name: the asset URL of a file in the application's
    /// asset folder.
    static std::string getFullPath(const std::string& name);

    // For tests and diagnostics.
    /// True when the effect's sound is loaded.
    bool isLoaded(Id id) const { return sounds_.count(id) != 0; }
    /// The effect's last play, or null when it is not loaded or has not played. Owned by Sound.
    const engine::audio::Channel* getChannel(Id id) const;
    /// The library, or null when it could not start. Owned by Sound.
    engine::audio::System* getSystem() const { return system_.get(); }

private:
    void goSilent();
    friend class engine::Singleton<Sound>;
    Sound();
    /// Takes the library started (or not) and loads the effects.
    void adopt(engine::audio::Result created, engine::audio::Result initialised,
               std::unique_ptr<engine::audio::System> system);

    std::unique_ptr<engine::audio::System> system_;  // null when creation or init failed
    // The loaded effects with the channel each last played on (empty before the first play).
    std::map<Id, std::pair<engine::audio::Sound, engine::audio::Channel>> sounds_;
    std::map<Id, std::string> files_;  // the file of each effect
};

}  // namespace game
