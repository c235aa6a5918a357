#pragma once
// The game's music: a calm loop under the menus and a driving one under the race and the
// range, played through the engine's sound library on the device that Sound opened.
//
//   loop   file                       played while
//   Menu   "res/snd/music_menu.mp3"   any other screen is on top of the stack
//   Race   "res/snd/music_race.mp3"   the race or the range is on top (SceneController::musicLoop)
//
// The application tells the music which loop the screen on top wants (play); the music plays
// it only while "music_enabled" is on (Settings, default on) and the application is in the
// foreground. refresh() applies the switch at once: off stops the loop, on starts the wanted
// one from its beginning. Going to the background pauses the loop where it is; coming back
// resumes it. Asking for the loop that already plays changes nothing, so moving between menus
// never restarts the music. A loop is loaded the first time it is wanted and stays loaded; a
// file that cannot be loaded is logged by the sound library, the music stays silent and the
// next play() tries again. While one loop plays the other is decoded on another thread, so a
// race that starts does not decode its music in its first frame.
//
// The files are made 11 dB quieter than the effects (RMS −30 against −19 dBFS, docs/sounds.md)
// and play at the effects' volume of 0.5, so the music lies under every effect.
//
// One Music per process (i(), made on first use, never destroyed: engine/base/Singleton.h).
// When the platform closes the sound library at exit, its handles turn stale and do nothing.
// Main thread only.

#include <map>

#include "engine/audio/Channel.h"
#include "engine/audio/Sound.h"
#include "engine/base/Singleton.h"

namespace game {

class Music {
public:
    enum class Loop : int { None = 0, Menu = 1, Race = 2 };

    static Music* i() { return &engine::Singleton<Music>::get(); }
    /// For tests only: stops the music and forgets every loaded loop.
    static void resetForTests() { engine::Singleton<Music>::resetForTests(); }

    ~Music();
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    /// The loop the screen on top wants; None is silence. Starts it (from its beginning) unless
    /// it plays already, the switch is off or the application is in the background.
    void play(Loop loop);
    /// Applies "music_enabled" now: off stops the music, on starts the wanted loop.
    void refresh();
    /// The application went to the background (true: the loop pauses where it is) or came back.
    void setBackground(bool background);

    Loop wanted() const { return wanted_; }
    /// The loop that sounds now: started, not paused, not ended. None otherwise.
    Loop sounding() const;

    static constexpr float kVolume = 0.5f;

private:
    friend class engine::Singleton<Music>;
    Music() = default;
    bool allowed() const;
    void start();
    void stop();
    /// The loop's sound, loaded now if it is not (or no longer) loaded; null on failure.
    const engine::audio::Sound* load(Loop loop);
    /// Has the loop that is not playing decoded in the background (System::prepareSound) unless
    /// it is loaded, so that switching to it does not decode in a frame.
    void prepareOther();

    Loop wanted_ = Loop::None;
    Loop current_ = Loop::None;  // the loop channel_ plays (paused in the background)
    bool background_ = false;
    engine::audio::Channel channel_;
    std::map<Loop, engine::audio::Sound> sounds_;
};

}  // namespace game
