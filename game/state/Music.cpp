#include "game/state/Music.h"

#include "engine/audio/System.h"
#include "game/state/Settings.h"
#include "game/state/Sound.h"

namespace game {

namespace audio = engine::audio;

namespace {

const char* fileOf(Music::Loop loop) {
    return loop == Music::Loop::Race ? "res/snd/music_race.mp3" : "res/snd/music_menu.mp3";
}

}  // namespace

Music::~Music() {
    stop();
    for (auto& [loop, sound] : sounds_) (void)sound.release();  // stale handles report and do nothing
}

bool Music::allowed() const {
    return !background_ && Settings::i()->getBoolValue("music_enabled", true);
}

void Music::play(Loop loop) {
    // A repeated request leaves a running loop alone, but tries again if music is allowed and an
    // earlier start failed.
    if (loop == wanted_ && (current_ == loop || !allowed())) return;
    wanted_ = loop;
    stop();
    if (allowed()) start();
}

void Music::refresh() {
    if (!Settings::i()->getBoolValue("music_enabled", true)) {
        // wanted_ survives this, so a refresh() after the setting is back on starts the same loop.
        stop();
    } else if (current_ != wanted_ && !background_) {
        stop();
        start();
    }
}

void Music::setBackground(bool background) {
    if (background == background_) return;
    background_ = background;
    // An existing channel is paused rather than stopped, and current_ stays set.
    if (current_ != Loop::None) {
        (void)channel_.setPaused(background);
    } else if (!background && allowed()) {
        start();  // the switch came on, or the loop changed, while in the background
    }
}

Music::Loop Music::sounding() const {
    bool playing = false, paused = false;
    (void)channel_.isPlaying(playing);
    (void)channel_.getPaused(paused);
    // current_ alone is not enough, since it keeps its value while the channel is paused.
    return playing && !paused ? current_ : Loop::None;
}

void Music::start() {
    if (wanted_ == Loop::None) return;
    const audio::Sound* sound = load(wanted_);
    audio::System* system = Sound::i()->getSystem();
    if (!sound || !system) return;
    audio::Channel channel;
    if (system->playSound(*sound, channel) != audio::Result::Ok) return;
    (void)channel.setVolume(kVolume);
    channel_ = channel;
    current_ = wanted_;
    prepareOther();
}

// The other loop is decoded in the background while this one plays: decoding the race's music
// when a race starts took 6.6 ms of that race's first frame.
void Music::prepareOther() {
    const Loop other = current_ == Loop::Race ? Loop::Menu : Loop::Race;
    auto found = sounds_.find(other);
    bool looping = false;
    if (found != sounds_.end() && found->second.getLoop(looping) == audio::Result::Ok) return;
    if (audio::System* system = Sound::i()->getSystem()) {
        (void)system->prepareSound(Sound::getFullPath(fileOf(other)));  // createSound reports failures
    }
}

void Music::stop() {
    if (current_ == Loop::None) return;
    (void)channel_.stop();
    channel_ = audio::Channel();
    current_ = Loop::None;
}

const audio::Sound* Music::load(Loop loop) {
    auto found = sounds_.find(loop);
    bool looping = false;
    // The library may have been started afresh since (tests): its old handles report so.
    if (found != sounds_.end() && found->second.getLoop(looping) == audio::Result::Ok) return &found->second;
    audio::System* system = Sound::i()->getSystem();
    if (!system) return nullptr;
    audio::Sound sound;
    if (system->createSound(Sound::getFullPath(fileOf(loop)), audio::kCreateStream | audio::kLoopNormal,
                            sound) != audio::Result::Ok) {
        return nullptr;  // logged by the library
    }
    // Replaces a stale handle under the same key, or adds the first one.
    return &(sounds_[loop] = sound);
}

}  // namespace game
