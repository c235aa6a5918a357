/*
 * Translates SDL's keys, names and controller events into the engine's values and keeps the open
 * controllers. Names and events for a control end in the same switch, so both give the same
 * result. A pad is opened on its added event and stored under its instance id, which its later
 * axis, button and removal events carry. What the engine has no value for comes back as an empty
 * optional.
 */
#include "desktop/SdlControls.h"

#include <algorithm>
#include <cctype>

#include "engine/base/Log.h"
#include "engine/event/ControlInput.h"

namespace desktop {

using engine::Key;

std::optional<Key> keyFromSdl(SDL_Keycode key) {
    // Works by offset, so the engine's letters must stay consecutive and in order, as SDL's are:
    // SDLK_c is 2 past SDLK_a and gives the key 2 past Key::A. The digits below depend on the same
    // rule from Num0.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (key - SDLK_0));
    switch (key) {
        case SDLK_ESCAPE:
            return Key::Escape;
        // Both Return codes and the keypad's Enter become one key, so the game cannot tell them
        // apart.
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_LSHIFT:
            return Key::LeftShift;
        case SDLK_RSHIFT:
            return Key::RightShift;
        case SDLK_LCTRL:
            return Key::LeftCtrl;
        case SDLK_RCTRL:
            return Key::RightCtrl;
        case SDLK_LALT:
            return Key::LeftAlt;
        case SDLK_RALT:
            return Key::RightAlt;
        case SDLK_AC_BACK:
            return Key::Back;
        default:
            return std::nullopt;
    }
}

std::optional<Key> keyFromName(const std::string& name) {
    const SDL_Keycode code = SDL_GetKeyFromName(name.c_str());
    if (code == SDLK_UNKNOWN) return std::nullopt;
    // A name SDL knows can still give nothing: "F1" has a key code, but the table above has no
    // entry for it.
    return keyFromSdl(code);
}

std::optional<engine::PadAxis> padAxisFromName(const std::string& name) {
    switch (SDL_GameControllerGetAxisFromString(name.c_str())) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            return engine::PadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY:
            return engine::PadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            return engine::PadAxis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            return engine::PadAxis::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            return engine::PadAxis::TriggerLeft;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            return engine::PadAxis::TriggerRight;
        // An unknown name arrives here as SDL_CONTROLLER_AXIS_INVALID.
        default:
            return std::nullopt;
    }
}

namespace {

// Takes an int because it serves both the raw byte of an event and SDL's enum, whose invalid value
// is -1; that value and buttons without a case give nothing.
std::optional<engine::PadButton> padButtonFromSdl(int button) {
    using B = engine::PadButton;
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return B::A;
        case SDL_CONTROLLER_BUTTON_B:
            return B::B;
        case SDL_CONTROLLER_BUTTON_X:
            return B::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return B::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return B::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return B::Guide;
        case SDL_CONTROLLER_BUTTON_START:
            return B::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return B::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return B::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return B::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return B::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return B::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return B::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return B::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return B::DpadRight;
        default:
            return std::nullopt;
    }
}

std::optional<engine::PadAxis> padAxisFromSdl(int axis) {
    // Checked before the cast, because the event carries a plain number. It also ensures that SDL
    // returns a name below: a null pointer must not become a std::string.
    if (axis < 0 || axis >= SDL_CONTROLLER_AXIS_MAX) return std::nullopt;
    // The detour through SDL's name lets events and typed names share one axis table.
    return padAxisFromName(SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(axis)));
}

}  // namespace

std::optional<engine::PadButton> padButtonFromName(const std::string& name) {
    return padButtonFromSdl(SDL_GameControllerGetButtonFromString(name.c_str()));
}

float padAxisValue(Sint16 value) {
    // The raw range is not symmetric: 32767 gives exactly 1, but -32768 gives about -1.00003,
    // which the clamp brings back to -1.
    return std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
}

Gamepads::~Gamepads() {
    for (auto& [id, controller] : open_) SDL_GameControllerClose(controller);
}

void Gamepads::open(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        engine::log("[EE] Can't open the gamepad %d: %s", deviceIndex, SDL_GetError());
        return;
    }
    // The device index only serves to open the pad and can change as others come and go. The
    // instance id stays the same while the pad is connected, so it is the key here and the pad id
    // for ControlInput.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (open_.count(id)) {  // SDL announces pads present at start-up once more
        // Opening an open pad again returns the same controller with one more reference. This
        // close gives that reference back, and the stored pointer stays valid.
        SDL_GameControllerClose(controller);
        return;
    }
    open_[id] = controller;
    const char* name = SDL_GameControllerName(controller);
    engine::log("[II] Gamepad %d connected: %s", static_cast<int>(id), name ? name : "(unnamed)");
    engine::ControlInput::i().padAdded(id);
}

void Gamepads::close(SDL_JoystickID id) {
    auto found = open_.find(id);
    // A pad that failed to open has no entry, so ControlInput is told of a removal only for a pad
    // it was told about.
    if (found == open_.end()) return;
    SDL_GameControllerClose(found->second);
    open_.erase(found);
    engine::log("[II] Gamepad %d disconnected", static_cast<int>(id));
    engine::ControlInput::i().padRemoved(id);
}

bool Gamepads::handleEvent(const SDL_Event& event) {
    engine::ControlInput& input = engine::ControlInput::i();
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device, "which" is a device index; for a removed one, below, it is the
            // instance id. The two must not be swapped.
            open(event.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            close(event.cdevice.which);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            if (auto axis = padAxisFromSdl(event.caxis.axis)) {
                input.padAxis(event.caxis.which, *axis, padAxisValue(event.caxis.value));
            }
            // An axis the engine does not name is dropped, yet the event still counts as handled;
            // buttons do the same.
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (auto button = padButtonFromSdl(event.cbutton.button)) {
                input.padButton(event.cbutton.which, *button, event.type == SDL_CONTROLLERBUTTONDOWN);
            }
            return true;
        default:
            return false;
    }
}

}  // namespace desktop
