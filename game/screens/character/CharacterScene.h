#pragma once
// The character screen, pushed by the main menu: the pane (CharacterPane) with the current
// character's name, level, abilities and styles. Its add buttons spend skill points (onAdd);
// "butClose" pops the screen, "butStore" pushes the character store, "butFb" does nothing.
//
// Spending a point takes it only when it raises the ability: the player has a point, the
// ability's points are below its maximum, and the player is signed in (the profile raises no
// ability for a guest). A click that can raise nothing plays the click and changes nothing.
//
// Layout "csd/Character/CharacterScene.csb" with the pane "nodePane" holding "butClose",
// "butStore" and "butFb". Main thread only.

#include "game/app/SceneController.h"

namespace game {

class CharacterPane;

class CharacterScene : public SceneController {
public:
    static constexpr const char* kLayout = "csd/Character/CharacterScene.csb";

    /// The screen for the current character (`charId`, as the menu read it; the pane reads the
    /// profile's own); nullptr when the base cannot initialise.
    static CharacterScene* create(int charId);
    bool init(int charId);
    const char* className() const override { return "CharacterScene"; }

    /// Spends a skill point on the ability of the indicator tag (0 endurance, 1 breath,
    /// 2 speed; others raise nothing), as the top of this file says.
    void onAdd(engine::Ref* sender, int tag);

    CharacterPane* getPane() const { return pane_; }
    int getCharId() const { return charId_; }

private:
    void bindPaneButtons();

    int charId_ = 0;
    CharacterPane* pane_ = nullptr;  // in the layout; the tree owns it
};

}  // namespace game
