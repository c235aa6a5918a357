#pragma once
// A one-line text input. Tapping it attaches it to the keyboard; typing goes into it; Return,
// a touch elsewhere, detachWithIME() or leaving the screen detach it. Its owner hears of it
// through one event callback: AttachWithIme (0, it took the keyboard), DetachWithIme (1, it
// gave it up), InsertText (2), DeleteBackward (3).

#include <functional>
#include <string>

#include "engine/scene/Label.h"
#include "engine/ui/Widget.h"

namespace engine {
class EventListenerTouchOneByOne;
}

namespace engine::ui {

class TextField : public Widget {
public:
    enum class EventType { AttachWithIme = 0, DetachWithIme = 1, InsertText = 2, DeleteBackward = 3 };
    using EventCallback = std::function<void(Ref* sender, EventType type)>;

    static TextField* create();
    static TextField* create(const std::string& placeholder, const std::string& fontFile, float fontSize);
    bool init() override;
    const char* className() const override { return "TextField"; }
    ~TextField() override;

    /// Sets the text without control characters and broken UTF-8, cut to the maximum length.
    /// Reports nothing.
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setPlaceHolderColor(Color4B color);
    void setTextColor(Color4B color);
    void setFontSize(float size);
    void setFontName(const std::string& fontFile);
    void setTextHorizontalAlignment(TextHAlignment alignment);
    void setTextVerticalAlignment(TextVAlignment alignment);
    /// 0 = no limit; counted in characters (UTF-8 code points). Typing and setString() stop at
    /// the limit; a text already longer is kept until it is set again.
    void setMaxLength(int length) { maxLength_ = length; }
    /// Shows a bullet per character instead of the text.
    void setPasswordEnabled(bool enabled);

    /// One listener: "add" (the widget API's name) replaces the one set before.
    void addEventListener(EventCallback callback) { onEvent_ = std::move(callback); }

    bool attachWithIME();
    void detachWithIME();
    bool isAttached() const;

    void onExit() override;
    void setContentSize(Size size) override;

protected:
    void onTouchEnded(Touch* touch, TouchEvent* event) override;

private:
    friend class Keyboard;
    void insert(const std::string& utf8);
    void deleteBackward();
    void refresh();
    void notify(EventType type);
    void watchOutsideTouches(bool on);

    std::string text_;
    std::string placeholder_;
    Color4B textColor_{255, 255, 255, 255};
    Color4B placeholderColor_{255, 255, 255, 127};
    int maxLength_ = 0;
    bool password_ = false;
    Label* label_ = nullptr;
    EventListenerTouchOneByOne* outside_ = nullptr;  // registered while attached
    EventCallback onEvent_;
};

}  // namespace engine::ui
