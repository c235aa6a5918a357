/*
 * Maps a result code to its enumerator's spelling through string literals, so the returned pointer
 * stays valid for the whole run and is not to be freed.
 */
#include "engine/audio/Result.h"

namespace engine::audio {

const char* resultName(Result r) {
    switch (r) {
        case Result::Ok:
            return "Ok";
        case Result::FileNotFound:
            return "FileNotFound";
        case Result::BadFormat:
            return "BadFormat";
        case Result::NoSystem:
            return "NoSystem";
        case Result::InvalidHandle:
            return "InvalidHandle";
        case Result::InvalidParam:
            return "InvalidParam";
        case Result::NoDriver:
            return "NoDriver";
        case Result::DeviceFailed:
            return "DeviceFailed";
        case Result::DeviceBusy:
            return "DeviceBusy";
        case Result::AlreadyInitialised:
            return "AlreadyInitialised";
        case Result::NoFreeChannel:
            return "NoFreeChannel";
        case Result::MixerFailed:
            return "MixerFailed";
    }
    // Reached only by a value outside the enumerators, such as 12 cast to Result; with no default
    // case, compilers can warn when a new code lacks a name.
    return "Unknown";
}

}  // namespace engine::audio
