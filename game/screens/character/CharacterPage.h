#pragma once
// One page of the character screen's style carousel (layout "csd/Character/CharacterPage.csb",
// root class CharacterPage): the style's picture "sprCharacter", the lock overlay
// "sprLockOvl" holding the price "txtCost" ("за %d") and the buy button "butBuy", and the
// selection switch "nodeSelbut" (a SwitchNode). A click on "butBuy" tells onBuy(page).
//   Available  lock overlay hidden, switch enabled
//   Locked     lock overlay shown, switch disabled
// Built by CharacterPageReader (registered as "CharacterPageReader"). Main thread only.

#include <functional>
#include <string>

#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

namespace engine {
class Sprite;
}

namespace game {

class SwitchNode;

class CharacterPage : public engine::Node {
public:
    static constexpr const char* kLayout = "csd/Character/CharacterPage.csb";
    enum class State : int { Available = 0, Locked = 1 };
    using BuyCallback = std::function<void(CharacterPage* sender)>;

    static CharacterPage* create();
    const char* className() const override { return "CharacterPage"; }

    /// Finds the children (missing ones are left out), configures the switch, binds "butBuy".
    void configure();
    void setImage(const std::string& file);
    void setCost(int cost);
    void setState(State state);
    State getState() const { return state_; }
    SwitchNode* getSwitch() const { return switch_; }

    BuyCallback onBuy;

private:
    engine::Sprite* sprCharacter_ = nullptr;  // the page's children; the tree owns them
    engine::Node* sprLockOvl_ = nullptr;
    engine::Node* txtCost_ = nullptr;
    SwitchNode* switch_ = nullptr;
    State state_ = State::Available;
};

class CharacterPageReader : public WidgetReader<CharacterPage, CharacterPageReader> {
public:
    static constexpr const char* kName = "CharacterPageReader";
};

}  // namespace game
