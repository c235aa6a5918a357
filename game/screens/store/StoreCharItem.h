#pragma once
// One card of the character store (layout "csd/Store/StoreCharItem.csb", root class
// StoreCharItem): the picture "sprLotIco", the price "txtPriceVal" on "sprPriceBg", the three
// ability bars "endurNode", "breathNode", "speedNode" (CharacterIndic, tags from the layout),
// the buttons "butBuy" and "butSel" (both tell onAction(card)) and the level lock "sprLock"
// with "txtLock".
//   Owned        buy hidden, select shown, lock hidden
//   ForSale      buy shown, select hidden, lock hidden
//   LevelLocked  buy shown, select hidden, lock shown
// Built by StoreCharItemReader (registered as "StoreCharItemReader"). Main thread only.

#include <functional>
#include <string>

#include "engine/base/Value.h"
#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

namespace engine {
class Sprite;
namespace ui {
class Button;
}
}  // namespace engine

namespace game {

class CharacterIndic;

class StoreCharItem : public engine::Node {
public:
    static constexpr const char* kLayout = "csd/Store/StoreCharItem.csb";
    static constexpr float kFadeIn = 0.5f;
    enum class State : int { Owned = 0, ForSale = 1, LevelLocked = 2 };
    using ActionCallback = std::function<void(StoreCharItem* sender)>;

    static StoreCharItem* create();
    bool init() override;
    const char* className() const override { return "StoreCharItem"; }

    /// Finds the children, binds the buttons, sets the bars' maxima ("endurMax", "breathMax",
    /// "speedMax"), the price ("cost"), the lock label ("level_min"), the picture ("icon") and
    /// the values ("endur", "breath", "speed") from the catalogue entry; then fades in.
    void configure(const engine::ValueMap& entry);
    void setState(State state);
    State getState() const { return state_; }
    /// "%d" above 0; otherwise empty, and the price plate (with its coin) hidden.
    void setCoins(int coins);
    /// "Require \n%d level".
    void setLevel(int level);
    void setIcon(const std::string& file);
    void setEndur(int value);
    void setBreath(int value);
    void setSpeed(int value);
    /// The buy button while it is shown, otherwise the select button (either may be null).
    engine::ui::Button* getBut() const;

    ActionCallback onAction;

private:
    engine::Sprite* sprLotIco_ = nullptr;  // the card's children; the tree owns them
    engine::Node* sprPriceBg_ = nullptr;
    engine::Node* txtPriceVal_ = nullptr;
    engine::ui::Button* butBuy_ = nullptr;
    engine::ui::Button* butSel_ = nullptr;
    engine::Node* sprLock_ = nullptr;
    engine::Node* txtLock_ = nullptr;
    CharacterIndic* bars_[3] = {};
    State state_ = State::ForSale;
};

class StoreCharItemReader : public WidgetReader<StoreCharItem, StoreCharItemReader> {
public:
    static constexpr const char* kName = "StoreCharItemReader";
};

}  // namespace game
