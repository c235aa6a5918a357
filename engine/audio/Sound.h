#pragma once
// A handle to a sound made by System::createSound: decoded samples ready to be played on any
// number of channels at once.
//
// The handle is a small value (copy it freely); the samples belong to the System. They live
// until release() is called on any copy of the handle or the system is closed or released;
// after that every copy reports InvalidHandle. A default-made handle is empty and reports
// InvalidHandle too. Calls never touch another sound: a handle is bound to its own sound by a
// serial number that is never given out twice.
//
// Threads: the thread that uses its System (the main thread in the game).

#include <cstdint>
#include <memory>

#include "engine/audio/Result.h"

namespace engine::audio {

namespace detail {
struct MixerState;
}

class Sound {
public:
    Sound() = default;

    /// False for an empty handle. A non-empty handle may still be stale (released); the calls
    /// below tell.
    bool isNull() const { return serial_ == 0; }

    /// The number of sub-sounds (the sounds inside a container file). The formats the mixer
    /// decodes hold one sound each, so a valid sound always has 0.
    [[nodiscard]] Result getNumSubSounds(int& count) const;
    /// Sub-sound index into out. With no sub-sounds every index is InvalidParam and out is
    /// made empty.
    [[nodiscard]] Result getSubSound(int index, Sound& out) const;
    /// Length of one pass through the sound in milliseconds (rounded down).
    [[nodiscard]] Result getLength(unsigned& milliseconds) const;
    /// Whether the sound repeats endlessly when played (it was made with kLoopNormal).
    [[nodiscard]] Result getLoop(bool& loop) const;
    /// Frees the samples. Channels playing the sound stop at once. Every copy of the handle is
    /// stale afterwards.
    [[nodiscard]] Result release();

private:
    friend class System;
    Sound(std::weak_ptr<detail::MixerState> state, int slot, uint64_t serial)
        : state_(std::move(state)), slot_(slot), serial_(serial) {}

    std::weak_ptr<detail::MixerState> state_;
    int slot_ = -1;
    uint64_t serial_ = 0;
};

}  // namespace engine::audio
