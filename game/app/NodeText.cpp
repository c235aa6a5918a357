/*
 * Reads and writes text on nodes whose concrete type the caller does not know, and shortens large
 * counts for display. The two accessors try the label type first and the widget type second;
 * plateNumber is independent of them and touches no node.
 */
#include "game/app/NodeText.h"

#include "engine/scene/Label.h"
#include "engine/ui/Text.h"

namespace game {

bool setNodeText(engine::Node* node, const std::string& text) {
    // dynamic_cast of a null pointer gives null, so a null node falls through both tests to false.
    if (auto* label = dynamic_cast<engine::Label*>(node)) {
        label->setString(text);
        return true;
    }
    if (auto* widget = dynamic_cast<engine::ui::Text*>(node)) {
        widget->setString(text);
        return true;
    }
    return false;
}

std::string nodeText(const engine::Node* node) {
    if (auto* label = dynamic_cast<const engine::Label*>(node)) return label->getString();
    if (auto* widget = dynamic_cast<const engine::ui::Text*>(node)) return widget->getString();
    return {};
}

// Examples: 1250000 gives "1.2M", 12900000 gives "12M" and -1990000 gives "-1.9M": the digits are
// cut toward zero for either sign.
std::string plateNumber(long long value) {
    constexpr long long kMillion = 1'000'000;
    const bool negative = value < 0;
    // In unsigned arithmetic, so that the most negative value has a magnitude too.
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    if (magnitude < static_cast<unsigned long long>(kMillion)) return std::to_string(value);
    // Must stay ordered from largest to smallest, because the loop stops at the first unit that
    // fits.
    static const struct {
        unsigned long long unit;
        char suffix;
    } kUnits[] = {{1'000'000'000'000'000'000ULL, 'E'},
                  {1'000'000'000'000'000ULL, 'P'},
                  {1'000'000'000'000ULL, 'T'},
                  {1'000'000'000ULL, 'B'},
                  {1'000'000ULL, 'M'}};
    std::string text = negative ? "-" : "";
    for (const auto& unit : kUnits) {
        if (magnitude < unit.unit) continue;
        const unsigned long long whole = magnitude / unit.unit;
        text += std::to_string(whole);
        const unsigned long long tenth = magnitude % unit.unit / (unit.unit / 10);
        // For 2050000 the remainder 50000 divided by 100000 is 0, so the result is "2M", not
        // "2.0M".
        if (whole < 10 && tenth > 0) text += "." + std::to_string(tenth);
        return text + unit.suffix;
    }
    return text;
}

}  // namespace game
