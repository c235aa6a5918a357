#pragma once
// A push button: three looks (normal, pressed, disabled images) and an optional title.
// Touch-enabled from the start. Its content size is the normal image's size unless set; the
// looks are stretched to the content size. Without a pressed image the normal one is shown
// slightly darker while pressed; without a disabled image, grey.

#include <string>

#include "engine/ui/Widget.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

namespace engine::ui {

class Button : public Widget {
public:
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "");
    bool init() override;
    const char* className() const override { return "Button"; }

    /// Image files resolved through the search paths; an empty name keeps no image for that look.
    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled);
    void loadTextureNormal(const std::string& file);
    void loadTexturePressed(const std::string& file);
    void loadTextureDisabled(const std::string& file);

    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleFontSize(float size);
    void setTitleFontName(const std::string& fontFile);
    void setTitleColor(Color3B color);
    /// The title label (created on first use), centred on the button.
    Label* getTitleRenderer();

    void setContentSize(Size size) override;

protected:
    void onLookChanged() override;

private:
    void fitLooks();

    Sprite* normal_ = nullptr;  // children of the button; the tree owns them
    Sprite* pressed_ = nullptr;
    Sprite* disabled_ = nullptr;
    Label* title_ = nullptr;
    bool sizeFromImage_ = true;
};

}  // namespace engine::ui
