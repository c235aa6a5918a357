/*
 * Reads and writes text on the two kinds of text node by trying a dynamic_cast to each, and
 * formats times and counts for display. The one-line variant fits a name by measuring it in the
 * label itself, so the label's text and dimensions change while it works. The two formatters touch
 * no node and keep no state; their results are plain strings for a caller to set.
 */
#include "game/app/NodeText.h"

#include <cstdio>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/ui/Text.h"

namespace game {

bool setNodeText(engine::Node* node, const std::string& text) {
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

void setNodeTextWidth(engine::Node* node, float width) {
    if (auto* label = dynamic_cast<engine::Label*>(node)) {
        label->setDimensions(width, label->getContentSize().height);
    } else if (auto* text = dynamic_cast<engine::ui::Text*>(node)) {
        text->setTextAreaSize(engine::Size(width, text->getContentSize().height));
    }
}

void setNodeTextOneLine(engine::Node* node, const std::string& text, float width) {
    auto* label = dynamic_cast<engine::Label*>(node);
    if (!label) {
        setNodeTextWidth(node, width);
        setNodeText(node, text);
        return;
    }
    // Read before the dimensions are cleared for measuring, so that the last line can restore it.
    const float height = label->getDimensions().height;
    label->setDimensions(0, 0);  // measured on one line
    // Each probe leaves its string in the label, so a text that fits whole needs no further call.
    auto fits = [label, width](const std::string& shown) {
        label->setString(shown);
        return label->getContentSize().width <= width;
    };
    if (!fits(text)) {
        std::vector<size_t> ends;  // where each whole UTF-8 character ends
        // A byte of the form 10xxxxxx continues a character, so a cut before it would split one.
        // "éa" is three bytes and gives the ends 2 and 3.
        for (size_t i = 1; i <= text.size(); ++i) {
            if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ends.push_back(i);
        }
        size_t lo = 0, hi = ends.size();  // the first lo characters fit with the ellipsis
        while (lo < hi) {
            // Rounded up so that mid is above lo; with lo = 0 and hi = 1, rounding down would give
            // 0 and the loop could repeat forever. For five characters of which three fit, mid is
            // 3, then 4, and lo ends at 3.
            const size_t mid = (lo + hi + 1) / 2;
            if (fits(text.substr(0, ends[mid - 1]) + "…")) {
                lo = mid;
            } else {
                hi = mid - 1;
            }
        }
        // Set again because the last probe may have been one that was too wide. When not even one
        // character fits, the ellipsis stands alone.
        label->setString((lo ? text.substr(0, ends[lo - 1]) : std::string()) + "…");
    }
    label->setDimensions(width, height);
}

std::string raceTimeText(long long nanos) {
    // The division drops the fraction: 125.9 s counts as 125 s and shows as "2:05".
    const long seconds = static_cast<long>(nanos / 1'000'000'000);
    const long minutes = seconds / 60;
    char text[48];
    std::snprintf(text, sizeof text, "%ld:%02ld", minutes - (minutes / 60) * 60, seconds - minutes * 60);
    return text;
}

std::string plateNumber(long long value) {
    constexpr long long kMillion = 1'000'000;
    const bool negative = value < 0;
    // In unsigned arithmetic, so that the most negative value has a magnitude too.
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    if (magnitude < static_cast<unsigned long long>(kMillion)) return std::to_string(value);
    static const struct {
        unsigned long long unit;
        char suffix;
    } kUnits[] = {{1'000'000'000'000'000'000ULL, 'E'},
                  {1'000'000'000'000'000ULL, 'P'},
                  {1'000'000'000'000ULL, 'T'},
                  {1'000'000'000ULL, 'B'},
                  {1'000'000ULL, 'M'}};
    std::string text = negative ? "-" : "";
    // The units must run from largest to smallest, as the first one not above the magnitude is
    // taken.
    for (const auto& unit : kUnits) {
        if (magnitude < unit.unit) continue;
        const unsigned long long whole = magnitude / unit.unit;
        text += std::to_string(whole);
        // For 2,150,000,000 whole is 2 and the remainder 150,000,000 / 100,000,000 gives 1, hence
        // "2.1B".
        const unsigned long long tenth = magnitude % unit.unit / (unit.unit / 10);
        if (whole < 10 && tenth > 0) text += "." + std::to_string(tenth);
        return text + unit.suffix;
    }
    return text;
}

}  // namespace game
