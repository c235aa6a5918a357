#pragma once
// Text of the labels a layout holds. A layout's text label may be an engine label or a text
// widget; screens set and read it through these without caring which. Main thread only.

#include <string>

namespace engine {
class Node;
}

namespace game {

/// Sets the text of a Label or ui::Text; false (nothing changed) for another node or null.
bool setNodeText(engine::Node* node, const std::string& text);
/// The text of a Label or ui::Text; "" for another node or null.
std::string nodeText(const engine::Node* node);
/// Gives a Label or ui::Text a text area `width` wide, keeping its height; nothing for another
/// node or null.
void setNodeTextWidth(engine::Node* node, float width);
/// A name in a row of a table: a Label gets a text area `width` wide (its height kept) holding
/// `text` on one line, or, when it is wider, its longest beginning (whole characters) that fits
/// with "…" after it. A ui::Text gets the width and the whole text; another node, nothing.
void setNodeTextOneLine(engine::Node* node, const std::string& text, float width);
/// A race time as the result screens show it: "%ld:%02ld", the whole seconds' minutes within
/// the hour and seconds (3725 s gives "2:05"; whole hours are not shown).
std::string raceTimeText(long long nanos);

/// A count as a plate shows it (coins, points): in full up to 999999, then abbreviated to at
/// most four characters and a sign: "1M", "1.2M", "12M", "999M", "1B", "2.1B" (then T, P, E; one decimal
/// below ten, cut off rather than rounded, so a plate never shows more than there is). The
/// plate's label should also shrink long text to fit (the layout's overflow="shrink").
std::string plateNumber(long long value);

}  // namespace game
