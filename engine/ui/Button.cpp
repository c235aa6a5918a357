/*
 * Builds a push button from up to three image sprites and a title label, all children of the
 * button. Loading an image or changing the size leads to fitLooks, which centres and stretches the
 * images and then calls onLookChanged to pick the visible one. The member pointers don't own the
 * children, so an image must be replaced through the load methods to keep them valid.
 */
#include "engine/ui/Button.h"

#include "engine/render/Texture.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace engine::ui {
namespace {

constexpr int kLookZ = -1;  // looks under the title and any children from the layout
constexpr Color3B kPressedTint{200, 200, 200};
constexpr Color3B kDisabledTint{140, 140, 140};

Sprite* makeLook(Node* parent, const std::string& file) {
    Sprite* look = Sprite::create(file);
    look->setAnchorPoint(Vec2(0.5f, 0.5f));
    parent->addChild(look, kLookZ);
    return look;
}

// The slot is passed by reference so that it's cleared along with the removed child. An empty file
// name just leaves the slot empty.
void setLook(Node* parent, Sprite*& slot, const std::string& file) {
    if (slot) {
        parent->removeChild(slot);
        slot = nullptr;
    }
    if (!file.empty()) slot = makeLook(parent, file);
}

}  // namespace

Button* Button::create() {
    return createAutoreleased<Button>();
}

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    Button* button = create();
    if (button) button->loadTextures(normal, pressed, disabled);
    return button;
}

bool Button::init() {
    if (!Widget::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setTouchEnabled(true);
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled) {
    loadTextureNormal(normal);
    loadTexturePressed(pressed);
    loadTextureDisabled(disabled);
}

void Button::loadTextureNormal(const std::string& file) {
    setLook(this, normal_, file);
    // Calls the Node version on purpose: the button's own setContentSize would clear
    // sizeFromImage_, and later images would no longer set the size.
    if (normal_ && sizeFromImage_) Node::setContentSize(normal_->getContentSize());
    fitLooks();
}

void Button::loadTexturePressed(const std::string& file) {
    setLook(this, pressed_, file);
    fitLooks();
}

void Button::loadTextureDisabled(const std::string& file) {
    setLook(this, disabled_, file);
    fitLooks();
}

void Button::setContentSize(Size size) {
    // From here on the size is fixed, and a new normal image is stretched to it.
    sizeFromImage_ = false;
    Widget::setContentSize(size);
    fitLooks();
}

// Every look and the title sit at the centre, stretched to the button's size.
void Button::fitLooks() {
    Size size = getContentSize();
    Vec2 centre(size.width / 2, size.height / 2);
    for (Sprite* look : {normal_, pressed_, disabled_}) {
        if (!look) continue;
        look->setPosition(centre);
        // A 100 by 60 image on a 200 by 60 button gets scales 2 and 1. An image without a size
        // keeps scale 1, which avoids a division by zero.
        Size own = look->getContentSize();
        look->setScale(own.width > 0 ? size.width / own.width : 1,
                       own.height > 0 ? size.height / own.height : 1);
    }
    // The title is only centred; its scale is left alone.
    if (title_) title_->setPosition(centre);
    onLookChanged();
}

void Button::onLookChanged() {
    bool disabled = !isEnabled();
    // Disabled wins over pressed, so a highlighted button that is disabled shows the disabled
    // look.
    bool pressed = !disabled && isHighlighted();
    Sprite* shown = normal_;
    Color3B tint{255, 255, 255};
    if (disabled) {
        if (disabled_) {
            shown = disabled_;
        } else {
            tint = kDisabledTint;
        }
    } else if (pressed) {
        if (pressed_) {
            shown = pressed_;
        } else {
            tint = kPressedTint;
        }
    }
    for (Sprite* look : {normal_, pressed_, disabled_}) {
        // Without a normal image, shown can be null, and then the other looks are hidden as well.
        if (look) look->setVisible(look == shown);
    }
    // White is applied too, which clears the darker tint once the button is released or enabled
    // again.
    if (shown) shown->setColor(tint);
}

Label* Button::getTitleRenderer() {
    // The label is made on first use, so any title setter creates it, while getTitleText leaves a
    // button without a title as it is.
    if (!title_) {
        title_ = Label::create();
        title_->setAnchorPoint(Vec2(0.5f, 0.5f));
        title_->setHorizontalAlignment(TextHAlignment::Center);
        addChild(title_, 0);
        fitLooks();
    }
    return title_;
}

void Button::setTitleText(const std::string& text) {
    getTitleRenderer()->setString(text);
}

std::string Button::getTitleText() const {
    return title_ ? title_->getString() : std::string();
}

void Button::setTitleFontSize(float size) {
    getTitleRenderer()->setFontSize(size);
}

void Button::setTitleFontName(const std::string& fontFile) {
    getTitleRenderer()->setFontFile(fontFile);
}

void Button::setTitleColor(Color3B color) {
    getTitleRenderer()->setColor(color);
}

}  // namespace engine::ui
