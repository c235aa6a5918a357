/*
 * Builds the control table once and answers two questions from it: which action an input has in a
 * place, and how the controls read as text. Both lookups scan the same rows, so a new binding
 * reaches the game and the settings text together. Row order matters: actionOf takes the first
 * match, and describe lists actions and labels in the order they first appear.
 */
#include "game/input/ControlMap.h"

#include <algorithm>

namespace game {

using engine::Key;
using engine::PadAxis;
using engine::PadButton;
using A = ControlAction;
using C = ControlContext;

namespace {

ControlInputId in(Key key) {
    return ControlInputId::of(key);
}
ControlInputId in(PadButton button) {
    return ControlInputId::of(button);
}
ControlInputId in(PadAxis axis) {
    return ControlInputId::of(axis);
}

// The four directions of one place: the arrows and the left stick, with W A S D on the race and
// the range, and the d-pad in menus.
void directions(std::vector<ControlBinding>& table, C context) {
    // The four arrays run in parallel: index i must mean the same direction in each.
    const A actions[] = {A::Up, A::Down, A::Left, A::Right};
    const Key arrows[] = {Key::Up, Key::Down, Key::Left, Key::Right};
    const Key letters[] = {Key::W, Key::S, Key::A, Key::D};
    const PadButton dpad[] = {PadButton::DpadUp, PadButton::DpadDown, PadButton::DpadLeft,
                              PadButton::DpadRight};
    for (int i = 0; i < 4; ++i) table.push_back({context, actions[i], in(arrows[i]), "Стрелки"});
    if (context != C::Menu) {
        for (int i = 0; i < 4; ++i) table.push_back({context, actions[i], in(letters[i]), "WASD"});
    }
    // One axis stands for the whole stick, so the same input gets four rows with different
    // actions; actionOf leaves these rows out.
    for (A action : actions) table.push_back({context, action, in(PadAxis::LeftX), "стик"});
    if (context == C::Menu) {
        for (int i = 0; i < 4; ++i)
            table.push_back({context, actions[i], in(dpad[i]), "Стрелки"});  // the d-pad's arrows
    }
}

// Escape and Back share the label "Esc", so describe shows it once for both.
void pause(std::vector<ControlBinding>& table, C context) {
    table.push_back({context, A::Pause, in(Key::Escape), "Esc"});
    table.push_back({context, A::Pause, in(Key::Back), "Esc"});
    table.push_back({context, A::Pause, in(Key::P), "P"});
    table.push_back({context, A::Pause, in(PadButton::Start), "Start"});
}

// An input may recur in different places: Escape pauses in Race and Range but goes back in Menu,
// and pad A fires in Range but confirms in Menu. Within one place a second action for the same
// input would never be found by actionOf, since the earlier row wins.
std::vector<ControlBinding> makeTable() {
    std::vector<ControlBinding> t;
    directions(t, C::Race);
    t.push_back({C::Race, A::Force, in(Key::LeftShift), "Shift"});
    t.push_back({C::Race, A::Force, in(Key::RightShift), "Shift"});
    t.push_back({C::Race, A::Force, in(PadAxis::TriggerRight), "правый курок"});
    pause(t, C::Race);

    directions(t, C::Range);
    t.push_back({C::Range, A::Breath, in(Key::B), "B"});
    t.push_back({C::Range, A::Breath, in(Key::LeftCtrl), "Ctrl"});
    t.push_back({C::Range, A::Breath, in(Key::RightCtrl), "Ctrl"});
    t.push_back({C::Range, A::Breath, in(PadAxis::TriggerLeft), "левый курок"});
    t.push_back({C::Range, A::Fire, in(Key::Space), "Пробел"});
    t.push_back({C::Range, A::Fire, in(Key::Return), "Enter"});
    t.push_back({C::Range, A::Fire, in(PadButton::A), "A"});
    pause(t, C::Range);

    directions(t, C::Menu);
    t.push_back({C::Menu, A::Confirm, in(Key::Return), "Enter"});
    t.push_back({C::Menu, A::Confirm, in(PadButton::A), "A"});
    t.push_back({C::Menu, A::Back, in(Key::Escape), "Esc"});
    t.push_back({C::Menu, A::Back, in(Key::Back), "Esc"});
    t.push_back({C::Menu, A::Back, in(PadButton::B), "B"});
    return t;
}

const char* placeName(C context) {
    switch (context) {
        case C::Race:
            return "Гонка";
        case C::Range:
            return "Стрельбище";
        case C::Menu:
            return "Меню";
    }
    return "";
}

// What an action is called in a place; the four directions share one line.
const char* actionName(A action, C context) {
    switch (action) {
        case A::Up:
        case A::Down:
        case A::Left:
        case A::Right:
            // describe groups by this text rather than by action, so one shared word per place is
            // what folds four directions into one line. Two other actions given the same name in a
            // place would merge too.
            return context == C::Race ? "ехать" : context == C::Range ? "прицел" : "выбор";
        case A::Confirm:
            return "нажать";
        case A::Back:
            return "назад";
        case A::Pause:
            return "пауза";
        case A::Force:
            return "рывок";
        case A::Breath:
            return "дыхание";
        case A::Fire:
            return "выстрел";
        case A::None:
            break;
    }
    return "";
}

}  // namespace

// The static is initialised on the first call, once even if several threads arrive together, and
// is not changed afterwards, so the returned reference stays valid.
const std::vector<ControlBinding>& ControlMap::bindings() {
    static const std::vector<ControlBinding> table = makeTable();
    return table;
}

// Escape in Race gives Pause. LeftX gives None in every place, because returning its first row
// would report Up for any stick movement.
ControlAction ControlMap::actionOf(const ControlInputId& input, ControlContext context) {
    for (const ControlBinding& b : bindings()) {
        // The stick is bound once per direction: it is read as a whole (Controls), not here.
        const bool stick = b.input.kind == ControlInputId::Kind::Axis && b.input.axis == PadAxis::LeftX;
        if (b.context == context && b.input == input && !stick) return b.action;
    }
    return A::None;
}

std::string ControlMap::describe() {
    std::string text;
    // The places are listed by hand, in an order different from the enum's; a new one appears in
    // the text only when added here.
    for (C context : {C::Race, C::Range, C::Menu}) {
        if (!text.empty()) text += '\n';
        text += placeName(context);
        std::vector<std::pair<std::string, std::vector<std::string>>> lines;  // action name, labels
        for (const ControlBinding& b : bindings()) {
            if (b.context != context) continue;
            const std::string name = actionName(b.action, context);
            auto line =
                std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.first == name; });
            // insert may move the vector's storage, so `line` takes the iterator it returns.
            if (line == lines.end()) line = lines.insert(lines.end(), {name, {}});
            // In Menu the arrow keys, the stick and the d-pad give the labels "Стрелки", "стик"
            // and "Стрелки" again; the repeat is dropped and the line reads "Стрелки, стик —
            // выбор".
            if (std::find(line->second.begin(), line->second.end(), b.label) == line->second.end())
                line->second.push_back(b.label);
        }
        for (const auto& [name, labels] : lines) {
            text += "\n\u00A0\u00A0";  // no-break spaces: the indent survives wrapping
            // The separator goes before every label but the first, so Race pause becomes "Esc, P,
            // Start — пауза".
            for (size_t i = 0; i < labels.size(); ++i) text += (i ? ", " : "") + labels[i];
            text += " — " + name;
        }
    }
    return text;
}

}  // namespace game
