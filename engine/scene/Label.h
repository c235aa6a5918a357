#pragma once
// A text label: UTF-8 text in a font of the given size and colour, optionally wrapped to a
// text-area width, aligned, with a drop shadow. Its content size is the laid-out text's size.
// Every setter measures the text at once, so the content size is always current; the pixels
// are rendered lazily, once per change of text or style, into a texture the label keeps:
// drawing an unchanged label costs one quad (plus one for the shadow). Without a drawing
// renderer nothing is rendered, but sizes are still measured with the real font.

#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Label : public Node {
public:
    /// fontFile: a .ttf resolved through the search paths; empty = the engine's default font.
    static Label* create();
    static Label* create(const std::string& text, const std::string& fontFile, float fontSize);
    bool init() override;
    const char* className() const override { return "Label"; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontFile(const std::string& fontFile);
    const std::string& getFontFile() const { return fontFile_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    /// The colour of the glyphs (the node colour tints them too).
    void setTextColor(Color4B color);
    Color4B getTextColor() const { return textColor_; }
    /// Width at which lines wrap (0 = no wrapping); height 0 = as tall as the text.
    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    void setVerticalAlignment(TextVAlignment alignment);
    void enableShadow(Color4B color, Size offset, int blurRadius = 0);
    void disableShadow();

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

    /// How many times this label's text was rendered (to check that unchanged text is cached).
    unsigned getRenderCount() const { return renderCount_; }

protected:
    /// Measures the text with the current style and sets the content size.
    void relayout();

    std::string text_;
    std::string fontFile_;
    float fontSize_ = 24;
    Color4B textColor_;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    bool shadow_ = false;
    Color4B shadowColor_{0, 0, 0, 128};
    Size shadowOffset_{2, -2};
    mutable bool dirty_ = true;
    mutable RefPtr<Texture> texture_;
    mutable unsigned renderCount_ = 0;
};

}  // namespace engine
