/*
 * Maps keys, pad axes and pad buttons to fixed names through tables indexed by enumerator value.
 * Each lookup checks the range first and falls back to a fixed text, so it never returns null. The
 * strings are literals: callers may keep the pointers and must not free them.
 */
#include "engine/event/Controls.h"

namespace engine {

namespace {

// Order must follow Key exactly: Key::Num0 has the value 27 and finds "0" at index 27.
const char* const kKeyNames[] = {
    "Unknown",   "A",          "B",        "C",         "D",      "E",      "F",          "G",
    "H",         "I",          "J",        "K",         "L",      "M",      "N",          "O",
    "P",         "Q",          "R",        "S",         "T",      "U",      "V",          "W",
    "X",         "Y",          "Z",        "0",         "1",      "2",      "3",          "4",
    "5",         "6",          "7",        "8",         "9",      "Escape", "Return",     "Space",
    "Backspace", "Tab",        "Up",       "Down",      "Left",   "Right",  "Left Shift", "Right Shift",
    "Left Ctrl", "Right Ctrl", "Left Alt", "Right Alt", "AC Back"};
// Catches a key added without a name, which would otherwise let keyName read past the table. It
// compares counts only, so two swapped names still compile.
static_assert(sizeof kKeyNames / sizeof *kKeyNames == static_cast<size_t>(Key::Count), "a name per key");

const char* const kAxisNames[] = {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};
static_assert(sizeof kAxisNames / sizeof *kAxisNames == static_cast<size_t>(PadAxis::Count),
              "a name per axis");

// Same order as PadButton: DpadUp is 11, and index 11 holds "dpup".
const char* const kButtonNames[] = {"a",
                                    "b",
                                    "x",
                                    "y",
                                    "back",
                                    "guide",
                                    "start",
                                    "leftstick",
                                    "rightstick",
                                    "leftshoulder",
                                    "rightshoulder",
                                    "dpup",
                                    "dpdown",
                                    "dpleft",
                                    "dpright"};
static_assert(sizeof kButtonNames / sizeof *kButtonNames == static_cast<size_t>(PadButton::Count),
              "a name per button");

}  // namespace

const char* keyName(Key key) {
    const auto index = static_cast<size_t>(key);
    // Count and anything above it share the entry of Key::Unknown.
    return index < static_cast<size_t>(Key::Count) ? kKeyNames[index] : kKeyNames[0];
}

const char* padAxisName(PadAxis axis) {
    const auto index = static_cast<size_t>(axis);
    // PadAxis has no enumerator for an unknown axis, so the fallback is a literal outside the
    // table.
    return index < static_cast<size_t>(PadAxis::Count) ? kAxisNames[index] : "unknown";
}

const char* padButtonName(PadButton button) {
    // The underlying type is unsigned, so the upper bound is the only check needed.
    const auto index = static_cast<size_t>(button);
    return index < static_cast<size_t>(PadButton::Count) ? kButtonNames[index] : "unknown";
}

}  // namespace engine
