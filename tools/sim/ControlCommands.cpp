/*
 * Turns script words and steering directions into key and gamepad reports for the shared
 * engine::ControlInput. runControlCommand picks a parser by the command's name, and the parser
 * checks its arguments before it reports anything, so a refused line leaves the input untouched.
 * steerWith takes no text: it reports a direction as arrow keys or as stick axes.
 */
#include "tools/sim/ControlCommands.h"

#include "desktop/SdlControls.h"
#include "engine/event/ControlInput.h"
#include "tools/sim/ScriptText.h"

namespace sim {

namespace {

bool keyCommand(const std::string& name, const std::string& rest, std::string& error) {
    const std::optional<engine::Key> key = desktop::keyFromName(rest);
    if (!key) {
        error = "malformed " + name + ": \"" + rest +
                "\" is not a key the game knows (SDL's names: Escape, Up, W, "
                "Space, Return, Left Shift, ...)";
        return false;
    }
    engine::ControlInput& input = engine::ControlInput::i();
    if (name == "keydown") {
        input.keyDown(*key);
    } else {
        input.keyUp(*key);
    }
    return true;
}

// Both lookups run only when there are exactly two words, so a shorter or longer line ends in the
// error. The range test is a negated "inside", which refuses a NaN too.
bool padCommand(const std::vector<std::string>& args, std::string& error) {
    const auto axis = args.size() == 2 ? desktop::padAxisFromName(args[0]) : std::nullopt;
    const auto value = args.size() == 2 ? parseNumber(args[1]) : std::nullopt;
    if (!axis || !value || !(*value >= -1 && *value <= 1)) {
        error =
            "malformed pad: expected \"pad AXIS VALUE\" (leftx, lefty, rightx, righty, lefttrigger, "
            "righttrigger; VALUE from -1 to 1)";
        return false;
    }
    engine::ControlInput::i().padAxis(kDriverPad, *axis, *value);
    return true;
}

bool padButtonCommand(const std::vector<std::string>& args, std::string& error) {
    const auto button = args.size() == 2 ? desktop::padButtonFromName(args[0]) : std::nullopt;
    // A set button implies two words, so args[1] exists by the time it is read.
    if (!button || (args[1] != "0" && args[1] != "1")) {
        error =
            "malformed padbutton: expected \"padbutton BUTTON 0|1\" (a, b, x, y, back, start, "
            "leftshoulder, dpup, ...)";
        return false;
    }
    engine::ControlInput::i().padButton(kDriverPad, *button, args[1] == "1");
    return true;
}

}  // namespace

void steerWith(SteerBy by, engine::Vec2 direction) {
    engine::ControlInput& input = engine::ControlInput::i();
    const float length = direction.length();
    // A zero direction stays zero instead of being divided by its length; that centres the stick,
    // or leaves no key wanted.
    const engine::Vec2 unit = length > 0 ? direction / length : engine::Vec2();
    if (by == SteerBy::Pad) {
        input.padAxis(kDriverPad, engine::PadAxis::LeftX, unit.x);
        input.padAxis(kDriverPad, engine::PadAxis::LeftY, -unit.y);
        return;
    }
    if (by != SteerBy::Keys) return;
    // Eight sectors of 45 degrees: a key counts where its axis is more than sin(22.5°) of it.
    constexpr float kSector = 0.3827f;
    const std::pair<engine::Key, bool> keys[] = {{engine::Key::Right, unit.x > kSector},
                                                 {engine::Key::Left, unit.x < -kSector},
                                                 {engine::Key::Up, unit.y > kSector},
                                                 {engine::Key::Down, unit.y < -kSector}};
    // (3, 4) becomes (0.6, 0.8), so Right and Up are held; (5, 1) becomes about (0.98, 0.20), so
    // Right alone is. Keys already in the wanted state are skipped, so the same direction can be
    // passed again without repeated presses.
    for (const auto& [key, wanted] : keys) {
        if (wanted && !input.isKeyDown(key)) input.keyDown(key);
        if (!wanted && input.isKeyDown(key)) input.keyUp(key);
    }
}

bool runControlCommand(const std::string& name, const std::string& rest, bool& handled, std::string& error) {
    handled = true;
    if (name == "keydown" || name == "keyup") return keyCommand(name, rest, error);
    if (name == "pad") return padCommand(words(rest), error);
    if (name == "padbutton") return padButtonCommand(words(rest), error);
    handled = false;
    return false;
}

}  // namespace sim
