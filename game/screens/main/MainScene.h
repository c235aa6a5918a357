#pragma once
// The main menu: the hub screen at the bottom of the screen stack. It shows the player's coins,
// level, experience bar and current character, refreshed every time it becomes the running
// screen, and leads to every mode of the game.
//
// Behind the sign-in gate (GameApp::checkAuthAndExecute, with the same action for a guest who
// leaves the sign-in screen): "butSingleGame" (the track selection with the catalogue's list;
// a catalogue without a list logs its format error at the click and opens nothing),
// "butCharBig" and "butCharacter" (the character screen for the current character) and
// "butStore" (the character store). Each plays the click first.

#include "game/app/SceneController.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

namespace game {

class MainAvatar;

class MainScene : public SceneController {
public:
    static MainScene* create();
    bool init() override;
    const char* className() const override { return "MainScene"; }

    /// Refreshes the picture, coins, level and experience from the profile, and asks for the
    /// outcome of a stored competition that has ended (askStoredCompetition).
    void onEnter() override;

    /// The names the menu looks up in "csd/Main/MainScene.csb".
    static const char* const kLayout;

private:
    void bindButtons(engine::Node* root, engine::Node* center, engine::Node* bottom);

    engine::Label* coins_ = nullptr;  // inside the layout; the tree owns them
    MainAvatar* avatar_ = nullptr;
    engine::Sprite* character_ = nullptr;
};

}  // namespace game
