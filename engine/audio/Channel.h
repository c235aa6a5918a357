#pragma once
// A handle to one play of a sound (System::playSound): ask whether it still plays, pause,
// resume, stop it, change its volume.
//
// A play lasts from playSound() until it ends: a one-shot sound at its end, a looping sound
// never on its own; stop(), the sound's release() and the system's close() end any play. Paused
// plays have not ended and report isPlaying true.
//
// What a handle's calls do:
//   - while its play lasts: act on it and return Ok;
//   - after the play ended, while its mixer channel has not been used again: do nothing and
//     return Ok (isPlaying and getPaused report false);
//   - once its mixer channel plays another sound, after the system's close() or release(), and
//     for an empty handle: return InvalidHandle, never touching whatever plays now (isPlaying
//     and getPaused report false).
// So a handle kept from an old play can never stop, pause or change another sound.
//
// The handle is a small value; copies refer to the same play. Threads: the thread that uses its
// System (the main thread in the game); the mixing runs on the audio driver's thread, which is
// why a play can end between two calls.

#include <cstdint>
#include <memory>

#include "engine/audio/Result.h"

namespace engine::audio {

namespace detail {
struct MixerState;
}

class Channel {
public:
    Channel() = default;

    /// True for an empty handle (none was ever given out into it).
    bool isNull() const { return serial_ == 0; }

    /// playing: true while the play lasts, paused or not; false otherwise (also on errors).
    [[nodiscard]] Result isPlaying(bool& playing) const;
    /// paused: true while the play lasts and is paused; false otherwise (also on errors).
    [[nodiscard]] Result getPaused(bool& paused) const;
    /// Pauses (true) or resumes (false) the play where it is.
    [[nodiscard]] Result setPaused(bool paused);
    /// Ends the play at once.
    [[nodiscard]] Result stop();
    /// Volume of this play, 0 (silent) to 1 (as recorded; the default of every new play).
    /// Values outside are clamped; NaN is InvalidParam. The mixer keeps 129 steps, so the value
    /// read back is the nearest step.
    [[nodiscard]] Result setVolume(float volume);
    /// volume: the play's volume as the mixer holds it; 0 on errors.
    [[nodiscard]] Result getVolume(float& volume) const;

    /// True when both handles name the same play (both empty counts as the same).
    bool operator==(const Channel& o) const {
        return serial_ == o.serial_ && index_ == o.index_ && !state_.owner_before(o.state_) &&
               !o.state_.owner_before(state_);
    }
    bool operator!=(const Channel& o) const { return !(*this == o); }

private:
    friend class System;
    Channel(std::weak_ptr<detail::MixerState> state, int index, uint64_t serial)
        : state_(std::move(state)), index_(index), serial_(serial) {}
    /// The mixer channel of the play when the handle is still bound to it, else -1.
    int boundIndex() const;

    std::weak_ptr<detail::MixerState> state_;
    int index_ = -1;
    uint64_t serial_ = 0;
};

}  // namespace engine::audio
