#pragma once
// The pane of the prize screen (node "winPane", inside "centerNode", of
// "csd/Compet/Win/WinScene.csb"): the place's medal "placeImage" ("img/Compet/Win/%i.png",
// places 1 to 3), the prize "prizeDescText", and, for a prize handed over in person, the phone
// block "phonePanel" with its field "phoneField"; "okButton" confirms.
//
// The phone field keeps digits only: on every event its text is filtered through
// CommonUtils::ReturnOnlyAllowedChars with "\d". While it holds the keyboard the pane slides to
// (0, 260) over 1/3 s, so the keyboard leaves the field in sight, and back to (0, 0) when the
// field gives the keyboard up. Confirming while the field holds the keyboard gives it up,
// hides the keyboard and submits 0.5 s later; otherwise at once. Submitting plays the button
// sound and tells onPhone(the field's text).
//
// Built by WinPaneReader (registered as "WinPaneReader"). Main thread only.

#include <functional>
#include <string>

#include "engine/scene/Node.h"
#include "game/app/WidgetReader.h"

namespace engine {
class Sprite;
namespace ui {
class TextField;
}
}  // namespace engine

namespace game {

class WinPane : public engine::Node {
public:
    static constexpr const char* kDigits = "\\d";
    static constexpr float kSlide = 1.0f / 3;
    static constexpr float kKeyboardUp = 260;
    static constexpr float kSubmitDelay = 0.5f;

    static WinPane* create();
    bool init() override;
    const char* className() const override { return "WinPane"; }

    void configure();
    /// The medal of place, clamped into 1 .. 3.
    void setPlace(int place);
    void setPrizeDesc(const std::string& text);
    void needPhone(bool need);

    engine::ui::TextField* getPhoneField() const { return phoneField_; }
    int getEditingTag() const { return editingTag_; }

    std::function<void(const std::string& phone)> onPhone;

private:
    void onTextField(engine::Ref* sender, int event);
    void confirm();
    void submit();

    engine::Sprite* placeImage_ = nullptr;  // in the layout; the tree owns them
    engine::Node* prizeDescText_ = nullptr;
    engine::Node* phonePanel_ = nullptr;
    engine::ui::TextField* phoneField_ = nullptr;
    int editingTag_ = -1;
};

class WinPaneReader : public WidgetReader<WinPane, WinPaneReader> {
public:
    static constexpr const char* kName = "WinPaneReader";
};

}  // namespace game
