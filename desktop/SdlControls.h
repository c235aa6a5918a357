#pragma once
// SDL's keys and game controllers in the engine's terms (engine/event/Controls.h), and the
// gamepads of the desktop program.
//
// Names are SDL's: keys as SDL_GetKeyName prints them ("Escape", "Up", "W", "Space", "Return",
// "Left Shift"), gamepad axes and buttons as SDL's game-controller layer names them ("leftx",
// "righttrigger", "a", "start", "dpup"). The headless driver reads its key and pad commands
// with the name functions; the window translates its events with the others.
//
// Gamepads: SDL's game-controller layer (SDL_INIT_GAMECONTROLLER) knows the common pads by
// their mapping; a pad plugged in while the game runs is opened and reported to ControlInput
// (its SDL instance id is the pad id), a pad pulled out is closed and reported gone, which
// releases what it held. Main thread only.

#include <SDL.h>

#include <map>
#include <optional>
#include <string>

#include "engine/event/Controls.h"

namespace desktop {

/// The engine's key for an SDL key code; nothing for keys the engine does not name.
std::optional<engine::Key> keyFromSdl(SDL_Keycode key);
/// The engine's key for SDL's name of a key ("Left Shift"; letters in either case).
std::optional<engine::Key> keyFromName(const std::string& name);
std::optional<engine::PadAxis> padAxisFromName(const std::string& name);
std::optional<engine::PadButton> padButtonFromName(const std::string& name);
/// SDL's raw axis value (−32768..32767) as −1..1 (triggers 0..1).
float padAxisValue(Sint16 value);

/// The open gamepads of the desktop program.
class Gamepads {
public:
    Gamepads() = default;
    /// Closes every pad still open (their removal is not reported: the program is ending).
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    /// Handles a game-controller event (device added or removed, axis, button) and reports it
    /// to ControlInput; true when the event was one of those.
    bool handleEvent(const SDL_Event& event);
    size_t openCount() const { return open_.size(); }

private:
    void open(int deviceIndex);
    void close(SDL_JoystickID id);

    std::map<SDL_JoystickID, SDL_GameController*> open_;
};

}  // namespace desktop
