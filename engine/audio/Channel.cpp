#include "engine/audio/Channel.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/MixerState.h"

namespace engine::audio {

int Channel::boundIndex() const {
    auto state = state_.lock();
    return state && state->ownsChannel(index_, serial_) ? index_ : -1;
}

// While the handle is bound, the mixer channel belongs to this play or to nothing (the play
// ended and nothing was started there since): so Mix_Playing on it speaks of this play only.

Result Channel::isPlaying(bool& playing) const {
    playing = false;
    const int index = boundIndex();
    if (index < 0) return Result::InvalidHandle;
    playing = Mix_Playing(index) != 0;
    return Result::Ok;
}

Result Channel::getPaused(bool& paused) const {
    paused = false;
    const int index = boundIndex();
    if (index < 0) return Result::InvalidHandle;
    paused = Mix_Playing(index) != 0 && Mix_Paused(index) != 0;
    return Result::Ok;
}

Result Channel::setPaused(bool paused) {
    const int index = boundIndex();
    if (index < 0) return Result::InvalidHandle;
    if (Mix_Playing(index) == 0) return Result::Ok;  // ended: resuming must not restart anything
    if (paused) {
        Mix_Pause(index);
    } else {
        Mix_Resume(index);
    }
    return Result::Ok;
}

Result Channel::stop() {
    const int index = boundIndex();
    if (index < 0) return Result::InvalidHandle;
    Mix_HaltChannel(index);
    return Result::Ok;
}

Result Channel::setVolume(float volume) {
    const int index = boundIndex();
    if (index < 0) return Result::InvalidHandle;
    if (std::isnan(volume)) return Result::InvalidParam;
    if (Mix_Playing(index) == 0) return Result::Ok;
    const float clamped = std::clamp(volume, 0.0f, 1.0f);
    Mix_Volume(index, static_cast<int>(std::lround(clamped * MIX_MAX_VOLUME)));
    return Result::Ok;
}

Result Channel::getVolume(float& volume) const {
    volume = 0.0f;
    const int index = boundIndex();
    if (index < 0) return Result::InvalidHandle;
    volume = static_cast<float>(Mix_Volume(index, -1)) / MIX_MAX_VOLUME;
    return Result::Ok;
}

}  // namespace engine::audio
