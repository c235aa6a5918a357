/*
 * Wraps a Label in a Widget and passes text, font and style settings on to it. Setters that can
 * change the label's measure call fit() afterwards, which copies the label's size to the widget so
 * that layout and touches use the text's real extent. The string itself is kept only in the label.
 */
#include "engine/ui/Text.h"

namespace engine::ui {

Text* Text::create() {
    return createAutoreleased<Text>();
}

Text* Text::create(const std::string& text, const std::string& fontFile, float fontSize) {
    Text* widget = create();
    if (!widget) return nullptr;
    widget->setFontName(fontFile);
    widget->setFontSize(fontSize);
    widget->setString(text);
    return widget;
}

bool Text::init() {
    if (!Widget::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    label_ = Label::create();
    if (!label_) return false;
    // Anchored at its bottom-left corner, the label starts at the widget's origin and so fills
    // exactly the size that fit() copies.
    label_->setAnchorPoint(Vec2(0, 0));
    addChild(label_);
    return true;
}

// The widget is exactly as large as its text.
void Text::fit() {
    setContentSize(label_->getContentSize());
}

void Text::setString(const std::string& text) {
    label_->setString(text);
    fit();
}

const std::string& Text::getString() const {
    return label_->getString();
}

void Text::setFontSize(float size) {
    label_->setFontSize(size);
    fit();
}

void Text::setFontName(const std::string& fontFile) {
    label_->setFontFile(fontFile);
    fit();
}

void Text::setTextColor(Color4B color) {
    // Colour doesn't affect the measured size, so no fit() is needed.
    label_->setTextColor(color);
}

void Text::setTextAreaSize(Size size) {
    label_->setDimensions(size.width, size.height);
    fit();
}

void Text::setTextHorizontalAlignment(TextHAlignment alignment) {
    label_->setHorizontalAlignment(alignment);
}

void Text::setTextVerticalAlignment(TextVAlignment alignment) {
    label_->setVerticalAlignment(alignment);
}

void Text::enableShadow(Color4B color, Size offset, int blurRadius) {
    label_->enableShadow(color, offset, blurRadius);
}

}  // namespace engine::ui
