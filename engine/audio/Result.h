#pragma once
// Result codes of the sound library (engine/audio). Every call of System, Sound and Channel
// returns one; 0 is success. The numbers are fixed: the game writes them into its log lines, so
// a code read in a log always means the same thing.
//
//   code  name                meaning
//   ----  ------------------  ---------------------------------------------------------------
//    0    Ok                  the call did what it says
//    1    FileNotFound        the sound file does not exist or cannot be opened (also an asset
//                             URL whose name leaves the asset folder: absolute or with "..")
//    2    BadFormat           the file exists but is not audio the mixer can decode (not WAV,
//                             AIFF, VOC or MP3, or a damaged file of such a kind)
//    3    NoSystem            the system is not initialised (init() not called, failed, or
//                             the system was closed)
//    4    InvalidHandle       the handle is empty, was released, belongs to a released system,
//                             or (channels) its mixer channel now plays another sound
//    5    InvalidParam        an argument is out of range: channel count, mode bits that
//                             contradict each other or are unknown, a sub-sound index, a volume
//                             that is not a number
//    6    NoDriver            create(): no audio driver could be started (SDL_AUDIODRIVER
//                             names none that exists, or the platform has none)
//    7    DeviceFailed        init(): the audio device could not be opened
//    8    DeviceBusy          init(): another System has the audio device open (the mixer
//                             drives one device per process)
//    9    AlreadyInitialised  init() on a system that is already initialised
//   10    NoFreeChannel       playSound(): every channel is busy (playing or paused)
//   11    MixerFailed         the mixer refused an operation for a reason of its own (logged)

namespace engine::audio {

enum class Result : int {
    Ok = 0,
    FileNotFound = 1,
    BadFormat = 2,
    NoSystem = 3,
    InvalidHandle = 4,
    InvalidParam = 5,
    NoDriver = 6,
    DeviceFailed = 7,
    DeviceBusy = 8,
    AlreadyInitialised = 9,
    NoFreeChannel = 10,
    MixerFailed = 11,
};

/// The code as a number, for log lines ("... %d", code(r)).
constexpr int code(Result r) {
    return static_cast<int>(r);
}

/// The name of a code as in the table above ("FileNotFound"); "Unknown" for other numbers.
const char* resultName(Result r);

}  // namespace engine::audio
