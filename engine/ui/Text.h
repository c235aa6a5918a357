#pragma once
// A text widget: a label that can also take touches. Its content size follows the text.

#include <string>

#include "engine/scene/Label.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class Text : public Widget {
public:
    static Text* create();
    static Text* create(const std::string& text, const std::string& fontFile, float fontSize);
    bool init() override;
    const char* className() const override { return "Text"; }

    void setString(const std::string& text);
    const std::string& getString() const;
    void setFontSize(float size);
    void setFontName(const std::string& fontFile);
    void setTextColor(Color4B color);
    /// Wrap width and height (0 = as the text needs).
    void setTextAreaSize(Size size);
    void setTextHorizontalAlignment(TextHAlignment alignment);
    void setTextVerticalAlignment(TextVAlignment alignment);
    void enableShadow(Color4B color, Size offset, int blurRadius = 0);
    /// The label that draws the text.
    Label* getVirtualRenderer() const { return label_; }

private:
    void fit();
    Label* label_ = nullptr;
};

}  // namespace engine::ui
