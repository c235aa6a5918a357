#pragma once
// The sound library: a System plays decoded sounds on a fixed set of mixer channels through the
// platform's audio device (SDL2_mixer underneath). The calls follow the life of a sound player:
//
//   std::unique_ptr<System> system;
//   System::create(system);            // brings up the audio driver
//   system->init(32);                  // opens the device with 32 channels
//   Sound s;  system->createSound("file:///android_asset/res/snd/hit.wav", kCreateStream | kLoopOff, s);
//   Channel c; system->playSound(s, c); // plays at once, volume 1
//   c.setVolume(0.5f); c.isPlaying(playing); c.setPaused(true); c.stop();
//   system->close(); system->release();
//
// Every call returns a Result (engine/audio/Result.h lists the codes). Failures that come from
// outside (no driver, no device, a missing or undecodable file) also write one "[EE]" log line
// with the platform's reason, naming the file where there is one; misuse of handles only
// returns its code, since a stale handle is an ordinary event (a play ended, a channel reused).
//
// Ownership: the caller owns the System (std::unique_ptr). The System owns every sound's samples
// and every channel; Sound and Channel are handles that turn stale, never dangling, when what
// they name is gone (see their headers). Destroying a System releases it.
//
// One device per process: the mixer drives a single audio device, so only one System can be
// initialised at a time; init() on a second one returns DeviceBusy until the first is closed.
//
// Headless runs: with SDL_AUDIODRIVER=dummy the device consumes samples in real time without
// making a sound, so plays end after their length and report their state truthfully.
//
// Threads: one thread (the main thread in the game) makes every call of a System and of its
// handles; openInBackground() makes create() and init() on a thread of its own and hands the
// system over to the main thread, which owns it from then on. The mixing runs on the audio
// driver's thread; prepareSound's decodes run on threads of their own that touch only their
// file and the mixer's decoders.
//
// The platform's own messages: the sound library's driver beneath (ALSA on Linux) writes its
// complaints about a missing card straight to standard error, a dozen lines; create() turns
// them off, so that a machine without a sound device gets the one line the caller writes.

#include <functional>
#include <memory>
#include <string>

#include "engine/audio/Channel.h"
#include "engine/audio/Result.h"
#include "engine/audio/Sound.h"

namespace engine::audio {

/// Mode bits of createSound. kLoopOff and kLoopNormal exclude each other; neither means off.
using Mode = unsigned;
constexpr Mode kDefault = 0x0;
constexpr Mode kLoopOff = 0x1;     ///< a play ends at the end of the sound
constexpr Mode kLoopNormal = 0x2;  ///< a play repeats the sound until it is stopped
/// Open as a stream. Accepted for the caller's intent; the mixer decodes every sound whole at
/// creation (sound effects are short), so a stream behaves exactly like any other sound.
constexpr Mode kCreateStream = 0x80;

class System {
public:
    /// The most channels init() accepts.
    static constexpr int kMaxChannels = 256;

    /// Makes a system into out and starts the platform's audio subsystem (the driver that
    /// SDL_AUDIODRIVER names, or the platform's default). On failure out is empty: NoDriver.
    [[nodiscard]] static Result create(std::unique_ptr<System>& out);

    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    /// Opens the audio device (44.1 kHz stereo, or what the device offers) with maxChannels
    /// mixer channels, 1 to kMaxChannels (else InvalidParam). DeviceBusy when another System
    /// is initialised, DeviceFailed when the device cannot be opened, AlreadyInitialised on a
    /// second call; InvalidHandle after release().
    [[nodiscard]] Result init(int maxChannels);

    /// The mixer library's version as major * 10000 + minor * 100 + patch (2.6.2 -> 20602).
    /// Works before init(); InvalidHandle after release().
    [[nodiscard]] Result getVersion(unsigned& version) const;

    /// Decodes the sound at path into out (out is made empty first). path is an asset URL
    /// "file:///android_asset/NAME", whose NAME is looked up through engine::FileUtils
    /// (fullPathForFilename: the asset root, then the search paths) and must be relative
    /// without ".." parts; or a plain path, absolute or looked up the same way. mode: see Mode.
    /// NoSystem before init(), InvalidParam for bad mode bits, FileNotFound, BadFormat (each
    /// with one "[EE]" line naming the file).
    /// If prepareSound started a decode of the file, its samples are taken (waiting for the
    /// decode when it has not ended); the file is not read again.
    [[nodiscard]] Result createSound(const std::string& path, Mode mode, Sound& out);

    /// Starts decoding the sound file at path (as createSound finds it) on a thread of its
    /// own, so that the next createSound of the file takes the samples instead of decoding
    /// them on the calling thread: a long piece of music is ready when it is wanted, and the
    /// frame that wants it does not stall. A failed decode is reported by that createSound, as
    /// its own would be. A second call for a file already being prepared does nothing. The
    /// samples wait until that createSound or close(), which waits for the decodes still
    /// running. Ok; NoSystem before init(); FileNotFound (nothing logged: createSound logs it).
    [[nodiscard]] Result prepareSound(const std::string& path);
    /// Whether a decode that prepareSound started for the file has ended and waits for its
    /// createSound. For tests and loading screens.
    bool isPrepared(const std::string& path) const;

    /// Plays sound on a free mixer channel at once (not paused), at volume 1, repeating when
    /// the sound was made with kLoopNormal; out names the play (made empty first). The search
    /// for a free channel starts after the one used last, so a channel is reused as late as
    /// possible. NoSystem, InvalidHandle (a stale sound or one of another system),
    /// NoFreeChannel.
    [[nodiscard]] Result playSound(const Sound& sound, Channel& out);

    /// count: how many channels have a play that lasts (paused ones included); 0 on errors.
    [[nodiscard]] Result getChannelsPlaying(int& count) const;

    /// Stops every play, frees every sound and closes the device; handles turn stale. A
    /// closed system may be initialised again. Ok when not initialised; InvalidHandle after
    /// release().
    [[nodiscard]] Result close();

    /// close(), then stops the audio subsystem that create() started. Every later call on the
    /// system returns InvalidHandle (a second release() too); destroy it afterwards.
    [[nodiscard]] Result release();

    /// Releases every System that still exists, whoever owns it: the platform's shutdown calls
    /// it before the video and SDL stop, so that an owner that lives until the process ends
    /// (the game's sound player) makes no call into the audio library afterwards. Their later
    /// calls return InvalidHandle. A background opening still running is waited for first.
    /// Returns how many were still unreleased.
    static int releaseAll();

    /// What a background opening gives: create()'s and init()'s results (init's is Ok when
    /// create failed and it did not run) and the system (empty when create failed).
    using Opened = std::function<void(Result created, Result initialised, std::unique_ptr<System> system)>;
    /// create() and init(maxChannels) on a thread of their own, so that the caller's frames go
    /// on while the driver probes the device (a quarter of a second or more); then `done` runs
    /// on the main thread through engine::MainQueue, and the system is the main thread's. Main
    /// thread; one opening at a time (a second call waits for the first's thread).
    static void openInBackground(int maxChannels, Opened done);

private:
    System();

    std::shared_ptr<detail::MixerState> state_;  // null after release()
    bool audioStarted_ = false;                  // create() started the audio subsystem
};

}  // namespace engine::audio
