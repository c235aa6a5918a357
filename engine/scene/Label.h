#pragma once
// A text label: UTF-8 text in a font of the given size and colour, optionally wrapped to a
// text-area width, aligned, with a drop shadow. Its content size is the laid-out text's size
// (the text area's width, and its height when given, if set). Anchor point (0.5, 0.5).
// Every setter measures the text at once, so the content size is always current; the pixels
// are rendered lazily, once per change of text or style, into a texture the label keeps:
// drawing an unchanged label costs one quad (plus one for the shadow). The layout (lines,
// content size) is worked out at the design size, the same in every window; the pixels are
// rasterised at the window's pixel scale (screen pixels per design unit, between 0.25 and 4),
// so text stays sharp in a large or dense window, and a window that changes its scale renders
// each label once more at its next draw. Without a drawing
// renderer nothing is rendered, but sizes are still measured with the real font.
// Lines break at '\n' and, with a text-area width, between words (a word wider than the area
// is broken between characters). Fonts come from the FontCache; a missing or unreadable font
// is logged once, and the label then has size 0 and draws nothing. The glyphs are drawn in
// the text colour tinted by the node colour; the shadow is the same glyphs in the shadow
// colour, moved by the offset (blur radius 0: a sharp shadow). Main thread only.

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

struct _TTF_Font;  // SDL2_ttf's TTF_Font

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

    /// What a line does that is wider than the text area (setDimensions' width):
    enum class Overflow {
        Wrap,    ///< it breaks between words (the default)
        Shrink,  ///< it stays whole, and the font is made smaller until the widest line fits
                 ///< the width (and every line the height, when one is given), down to
                 ///< kMinShrinkPixels; text that fits keeps its size. A counter on a plate.
    };
    static constexpr int kMinShrinkPixels = 6;
    void setOverflow(Overflow overflow);
    Overflow getOverflow() const { return overflow_; }
    /// The font size the text is laid out in: the set size, or less when Shrink made it fit.
    float getShownFontSize() const;
    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    void setVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    /// Offset in design units (x right, y up). Only blur radius 0 is drawn; others draw as 0.
    void enableShadow(Color4B color, Size offset, int blurRadius = 0);
    void disableShadow();
    bool isShadowEnabled() const { return shadow_; }
    /// Number of laid-out lines (0 for empty text or a missing font).
    size_t getLineCount() const { return lines_.size(); }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

    /// How many times this label's text was rendered (to check that unchanged text is cached).
    unsigned getRenderCount() const { return renderCount_; }

protected:
    /// Measures the text with the current style, breaks it into lines and sets the content
    /// size; the pixels are rendered again at the next draw.
    void relayout();
    /// Rasterises the lines into texture_ (white glyphs; colours come from the quads).
    void renderText();
    int breakLines(_TTF_Font* font, int wrapWidth);
    _TTF_Font* shrunkFont(_TTF_Font* font, int areaWidth, int areaHeight);
    _TTF_Font* rasterFont(float k, std::vector<int>& widths) const;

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
    int blurRadius_ = 0;
    std::vector<std::string> lines_;        // laid out by relayout()
    std::vector<int> lineWidths_;           // pixels
    int lineSkip_ = 0;                      // pixels from one line's top to the next
    int blockWidth_ = 0, blockHeight_ = 0;  // the rendered text's pixels
    Overflow overflow_ = Overflow::Wrap;
    int pixelSize_ = 0;  // the font's pixel size the lines were laid out in
    bool dirty_ = true;
    float renderedScale_ = 0;                   // screen pixels per design unit of texture_
    int textureWidth_ = 0, textureHeight_ = 0;  // texture_'s pixels
    RefPtr<Texture> texture_;
    unsigned renderCount_ = 0;
};

}  // namespace engine
