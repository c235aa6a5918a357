#pragma once
// Internal to engine/audio: the state a System shares with its handles. Included only by the
// audio sources (it brings in the mixer's header, which nothing outside the engine may see).
//
// A System owns its MixerState through a shared_ptr; Sound and Channel handles keep a weak_ptr,
// so a handle that outlives its system finds nothing and reports InvalidHandle. Slots are named
// by serial numbers drawn from one counter that never goes back, so a handle never matches a
// slot filled after it was made (not after close() and a new init() either).
//
// Threads: everything here is touched by the thread that calls the audio API only. The mixer's
// own thread ends plays (a channel stops playing on its own) but never starts one, so a channel
// found free stays free until this thread plays on it.

#include <SDL_mixer.h>

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/Result.h"

namespace engine::audio::detail {

struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

struct SoundSlot {
    ChunkPtr chunk;       // decoded samples; null while the slot is free
    uint64_t serial = 0;  // the serial of the sound in it; 0 while free
    bool loop = false;    // played with endless repeats
};

/// A sound file's samples, or why there are none (the "[EE]" line to write).
struct DecodedSound {
    ChunkPtr chunk;
    Result result = Result::Ok;
    std::string failure;
};
/// Reads and decodes the file at the full path. Any thread, while the device is open.
DecodedSound decodeSoundFile(const std::string& full);

struct ChannelSlot {
    uint64_t serial = 0;  // the serial of the latest play on this mixer channel; 0 before any
};

struct MixerState {
    bool open = false;  // init() succeeded and close() has not run
    std::vector<SoundSlot> sounds;
    std::vector<ChannelSlot> channels;  // one per mixer channel while open
    int nextChannel = 0;                // where the search for a free channel starts
    uint64_t nextSerial = 1;
    // Decodes started by prepareSound, by full path, each on a thread of its own (the future's).
    // Only this thread touches the list; destroying an entry waits for its decode.
    std::vector<std::pair<std::string, std::future<DecodedSound>>> prepared;
    // The device's real format, for lengths in milliseconds.
    int frequency = 0;
    int outputChannels = 0;
    int bytesPerSample = 0;

    uint64_t takeSerial() { return nextSerial++; }
    /// The prepared decode of the file, waited for and taken from the list; nothing when none
    /// was prepared.
    std::optional<DecodedSound> takePrepared(const std::string& full) {
        for (auto it = prepared.begin(); it != prepared.end(); ++it) {
            if (it->first != full) continue;
            DecodedSound decoded = it->second.get();
            prepared.erase(it);
            return decoded;
        }
        return std::nullopt;
    }
    /// The live slot of a sound handle, or null.
    SoundSlot* findSound(int slot, uint64_t serial) {
        if (!open || slot < 0 || slot >= static_cast<int>(sounds.size())) return nullptr;
        SoundSlot& s = sounds[static_cast<size_t>(slot)];
        return s.chunk && s.serial == serial ? &s : nullptr;
    }
    /// True when the mixer channel still belongs to the play with this serial.
    bool ownsChannel(int index, uint64_t serial) const {
        return open && index >= 0 && index < static_cast<int>(channels.size()) &&
               channels[static_cast<size_t>(index)].serial == serial;
    }
};

}  // namespace engine::audio::detail
