#pragma once
// Small sound files written by the tests themselves, a temporary folder, and a wait on the
// audio thread. The dummy audio driver consumes samples in real time, so a play of N ms ends
// about N ms after it starts; tests wait for such ends with a generous deadline instead of
// sleeping a fixed time.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace audiotest {

/// A mono 16-bit PCM WAV of a square wave lasting milliseconds at rate samples per second.
inline std::string pcmWav(int milliseconds, int rate = 22050) {
    const uint32_t samples = static_cast<uint32_t>(rate) * static_cast<uint32_t>(milliseconds) / 1000u;
    std::string out;
    auto put32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto put16 = [&out](uint16_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
    };
    out += "RIFF";
    put32(36 + samples * 2);
    out += "WAVEfmt ";
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(static_cast<uint32_t>(rate));
    put32(static_cast<uint32_t>(rate) * 2);
    put16(2);
    put16(16);
    out += "data";
    put32(samples * 2);
    for (uint32_t i = 0; i < samples; ++i) put16((i / 25) % 2 ? static_cast<uint16_t>(-3000) : 3000);
    return out;
}

/// A WAV whose format chunk names an encoding no decoder knows (tag 0x1234).
inline std::string unknownEncodingWav() {
    std::string wav = pcmWav(20);
    wav[20] = 0x34;
    wav[21] = 0x12;
    return wav;
}

/// An MP3 of frames silent MPEG-1 layer III frames (mono, 128 kbit/s, 44.1 kHz): 1152 samples,
/// about 26 ms, per frame. All-zero side information decodes to silence.
inline std::string silentMp3(int frames) {
    std::string frame(417, '\0');  // 144 * 128000 / 44100 bytes, no padding
    frame[0] = static_cast<char>(0xFF);
    frame[1] = static_cast<char>(0xFB);  // MPEG-1, layer III, no CRC
    frame[2] = static_cast<char>(0x90);  // 128 kbit/s, 44.1 kHz
    frame[3] = static_cast<char>(0xC4);  // mono, original
    std::string out;
    for (int i = 0; i < frames; ++i) out += frame;
    return out;
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

/// Polls condition until it holds or the deadline passes; true when it held. For waiting on the
/// audio thread only.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds deadline = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

/// Sets an environment variable for the scope, restoring the old value (or its absence).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (hadOld_) {
            ::setenv(name_.c_str(), old_.c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_, old_;
    bool hadOld_ = false;
};

}  // namespace audiotest
