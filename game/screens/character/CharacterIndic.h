#pragma once
// One ability bar of the character screen and the store's cards: the bar "sprInd", whose
// width shows value / maximum, the label "txtVal" ("%d/%d") and, on the character screen, the
// add button "butAdd", whose click tells onAdd(indicator). The bar's width is
// base + min(value / maximum, 1) x 178, with the base by the indicator's tag (1: 9, 2: 13,
// 3: 21, any other: 8), so a value above the maximum shows a full bar and, say, "12/10".
// Built by CharacterIndicReader (registered as "CharacterIndicReader"). Main thread only.

#include <functional>

#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

namespace engine {
class Sprite;
namespace ui {
class Button;
}
}  // namespace engine

namespace game {

class CharacterIndic : public engine::Node {
public:
    using AddCallback = std::function<void(CharacterIndic* sender)>;

    static constexpr float kBarSpan = 178;
    static constexpr int kDefaultMax = 10;

    static CharacterIndic* create();
    const char* className() const override { return "CharacterIndic"; }

    /// Finds "butAdd" (optional; its click tells onAdd) and "sprInd".
    void configure();
    /// A maximum below 1 is taken as 1, so that the bar never divides by zero.
    void setMax(int max);
    int getMax() const { return max_; }
    /// The bar's width (texture origin and height kept) and "txtVal".
    void setValue(int value);
    int getValue() const { return value_; }
    void setButAddEnabled(bool enabled);
    engine::ui::Button* getButAdd() const { return butAdd_; }
    /// The bar's width for a value, by this indicator's tag.
    float barWidth(int value) const;

    AddCallback onAdd;

private:
    engine::Sprite* sprInd_ = nullptr;  // the indicator's children; the tree owns them
    engine::ui::Button* butAdd_ = nullptr;
    int max_ = kDefaultMax;
    int value_ = 0;
};

class CharacterIndicReader : public WidgetReader<CharacterIndic, CharacterIndicReader> {
public:
    static constexpr const char* kName = "CharacterIndicReader";
};

}  // namespace game
