#pragma once
// The Android back key: the Java class com.frostvale.game.BackKey reports each press through
// its native pressed(), on the frame-loop thread; the library reports it to the engine's
// controls as a press and release of engine::Key::Back, which the game's controls take as its
// back action (game/input/Controls.h). The desktop has no such key; Escape does the same there.
//
// Native entry point: Java_com_frostvale_game_BackKey_pressed, the static method
// `static native void pressed()` of com.frostvale.game.BackKey. Main (frame-loop) thread only.

namespace game {

class BackKey {
public:
    /// Reports one press and release of the back key (delivered at the next frame).
    static void press();

    static constexpr const char* kJavaClass = "com/frostvale/game/BackKey";
};

}  // namespace game
