// The table of keyboard and gamepad controls: what each input means in each place, and the
// description the settings screen shows, made from the same table.

#include "game/input/ControlMap.h"

#include <gtest/gtest.h>

using namespace game;
using engine::Key;
using engine::PadAxis;
using engine::PadButton;
using A = ControlAction;
using C = ControlContext;

namespace {

// Walks a table in which a row names an input, a place and the action expected from
// ControlMap::actionOf. The rows ending in None count as much as the others: they pin that an
// input is dead there. Return, for one, confirms in the menu, fires on the range and does nothing
// in the race.
TEST(ControlMapTest, EachInputMeansOneActionInEachPlace) {
    struct Case {
        ControlInputId input;
        C context;
        A action;
    };
    const Case cases[] = {
        {ControlInputId::of(Key::Return), C::Menu, A::Confirm},
        {ControlInputId::of(Key::Return), C::Range, A::Fire},
        {ControlInputId::of(Key::Return), C::Race, A::None},
        {ControlInputId::of(Key::Space), C::Range, A::Fire},
        {ControlInputId::of(Key::Escape), C::Menu, A::Back},
        {ControlInputId::of(Key::Escape), C::Race, A::Pause},
        {ControlInputId::of(Key::Back), C::Range, A::Pause},
        {ControlInputId::of(Key::P), C::Race, A::Pause},
        {ControlInputId::of(Key::P), C::Menu, A::None},
        {ControlInputId::of(Key::W), C::Race, A::Up},
        {ControlInputId::of(Key::A), C::Range, A::Left},
        {ControlInputId::of(Key::A), C::Menu, A::None},
        {ControlInputId::of(Key::Down), C::Menu, A::Down},
        {ControlInputId::of(Key::LeftShift), C::Race, A::Force},
        {ControlInputId::of(Key::LeftShift), C::Range, A::None},
        {ControlInputId::of(Key::B), C::Range, A::Breath},
        {ControlInputId::of(Key::RightCtrl), C::Range, A::Breath},
        {ControlInputId::of(PadButton::A), C::Menu, A::Confirm},
        {ControlInputId::of(PadButton::A), C::Range, A::Fire},
        {ControlInputId::of(PadButton::B), C::Menu, A::Back},
        {ControlInputId::of(PadButton::B), C::Range, A::None},
        {ControlInputId::of(PadButton::Start), C::Race, A::Pause},
        {ControlInputId::of(PadButton::DpadLeft), C::Menu, A::Left},
        {ControlInputId::of(PadAxis::TriggerRight), C::Race, A::Force},
        {ControlInputId::of(PadAxis::TriggerLeft), C::Range, A::Breath},
        {ControlInputId::of(PadAxis::TriggerLeft), C::Race, A::None},
        {ControlInputId::of(PadAxis::LeftX), C::Race, A::None},  // the stick is read as a whole
    };
    for (const Case& c : cases) {
        // All rows fail at the same EXPECT line, so the trace is what tells them apart. The enums
        // have no printed form here and go out as numbers.
        SCOPED_TRACE(testing::Message()
                     << "input kind " << static_cast<int>(c.input.kind) << " key "
                     << engine::keyName(c.input.key) << " context " << static_cast<int>(c.context));
        EXPECT_EQ(ControlMap::actionOf(c.input, c.context), c.action);
    }
}

// Checks the text by order as well as by content: the heading of a place must come before its own
// lines, and the places must follow one another as listed.
TEST(ControlMapTest, TheSettingsTextListsEveryInputOfEachPlaceOnce) {
    const std::string text = ControlMap::describe();
    const char* lines[] = {
        "Гонка\n",
        "\u00A0\u00A0Стрелки, WASD, стик — ехать\n",
        "\u00A0\u00A0Shift, правый курок — рывок\n",
        "\u00A0\u00A0Esc, P, Start — пауза\n",
        "Стрельбище\n",
        "\u00A0\u00A0B, Ctrl, левый курок — дыхание\n",
        "\u00A0\u00A0Пробел, Enter, A — выстрел\n",
        "Меню\n",
        "\u00A0\u00A0Стрелки, стик — выбор\n",
        "\u00A0\u00A0Enter, A — нажать\n",
    };
    // The next search starts where the last line was found. A missing line leaves the position
    // alone, so it is reported once and doesn't make the lines after it fail too.
    size_t from = 0;
    for (const char* line : lines) {
        const size_t at = text.find(line, from);
        EXPECT_NE(at, std::string::npos) << line << " in\n" << text;
        if (at != std::string::npos) from = at;
    }
    // The closing line is checked apart because no newline may follow it. The length is asserted
    // first: with a shorter text the unsigned subtraction would wrap and substr would throw.
    const std::string last = "\u00A0\u00A0Esc, B — назад";
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

}  // namespace
