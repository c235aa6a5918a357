#include "engine/audio/Sound.h"

#include "engine/audio/MixerState.h"

namespace engine::audio {

Result Sound::getNumSubSounds(int& count) const {
    count = 0;
    auto state = state_.lock();
    if (!state || !state->findSound(slot_, serial_)) return Result::InvalidHandle;
    return Result::Ok;
}

Result Sound::getSubSound(int /*index*/, Sound& out) const {
    auto state = state_.lock();
    const bool valid = state && state->findSound(slot_, serial_);
    out = Sound();  // after the check: out may be this very handle
    // Every format the mixer decodes holds a single sound, so no index names a sub-sound.
    return valid ? Result::InvalidParam : Result::InvalidHandle;
}

Result Sound::getLength(unsigned& milliseconds) const {
    milliseconds = 0;
    auto state = state_.lock();
    detail::SoundSlot* slot = state ? state->findSound(slot_, serial_) : nullptr;
    if (!slot) return Result::InvalidHandle;
    const uint64_t frameBytes = static_cast<uint64_t>(state->bytesPerSample) * state->outputChannels;
    if (frameBytes == 0 || state->frequency <= 0) return Result::Ok;
    const uint64_t frames = slot->chunk->alen / frameBytes;
    milliseconds = static_cast<unsigned>(frames * 1000 / static_cast<uint64_t>(state->frequency));
    return Result::Ok;
}

Result Sound::getLoop(bool& loop) const {
    loop = false;
    auto state = state_.lock();
    detail::SoundSlot* slot = state ? state->findSound(slot_, serial_) : nullptr;
    if (!slot) return Result::InvalidHandle;
    loop = slot->loop;
    return Result::Ok;
}

Result Sound::release() {
    auto state = state_.lock();
    detail::SoundSlot* slot = state ? state->findSound(slot_, serial_) : nullptr;
    if (!slot) return Result::InvalidHandle;
    slot->chunk.reset();  // the mixer halts every channel that plays these samples first
    slot->serial = 0;
    slot->loop = false;
    return Result::Ok;
}

}  // namespace engine::audio
