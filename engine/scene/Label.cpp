#include "engine/scene/Label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/platform/Director.h"
#include "engine/render/FontCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

float contentScale() {
    float scale = Director::i().getContentScaleFactor();
    return scale > 0 ? scale : 1;
}

// Screen pixels per design unit: the text is rasterised at this scale, so that it is sharp in a
// large or dense window. Held within bounds so that a freak frame size makes no huge texture.
float pixelScale() {
    const float s = std::fabs(Director::i().getDesignToFrameTransform().d);
    return std::clamp(std::isfinite(s) && s > 0 ? s : 1.0f, 0.25f, 4.0f);
}

int pixelSizeOf(float fontSize) {
    return std::max(1, static_cast<int>(std::lround(fontSize * contentScale())));
}

int widthOf(TTF_Font* font, const std::string& text) {
    if (text.empty()) return 0;
    int w = 0, h = 0;
    return TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0 ? w : 0;
}

size_t codePointLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Greedy wrapping of one paragraph (no '\n') to maxWidth pixels: between words where it can,
// between characters inside a word wider than the line.
void wrapParagraph(TTF_Font* font, const std::string& paragraph, int maxWidth,
                   std::vector<std::string>& out) {
    std::string line;
    size_t start = 0;
    for (;;) {
        size_t end = paragraph.find(' ', start);
        std::string word =
            paragraph.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string candidate = line.empty() ? word : line + " " + word;
        if (widthOf(font, candidate) <= maxWidth) {
            line = std::move(candidate);
        } else {
            if (!line.empty()) out.push_back(std::move(line));
            line.clear();
            if (widthOf(font, word) <= maxWidth) {
                line = std::move(word);
            } else {
                for (size_t i = 0; i < word.size();) {
                    size_t n =
                        std::min(codePointLength(static_cast<unsigned char>(word[i])), word.size() - i);
                    std::string longer = line + word.substr(i, n);
                    if (!line.empty() && widthOf(font, longer) > maxWidth) {
                        out.push_back(std::move(line));
                        line = word.substr(i, n);
                    } else {
                        line = std::move(longer);
                    }
                    i += n;
                }
            }
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    out.push_back(std::move(line));
}

Color4B faded(Color4B c, Color3B tint, uint8_t opacity) {
    return Color4B{static_cast<uint8_t>(c.r * tint.r / 255), static_cast<uint8_t>(c.g * tint.g / 255),
                   static_cast<uint8_t>(c.b * tint.b / 255), static_cast<uint8_t>(c.a * opacity / 255)};
}

}  // namespace

Label* Label::create() {
    return createAutoreleased<Label>();
}

Label* Label::create(const std::string& text, const std::string& fontFile, float fontSize) {
    Label* label = create();
    if (!label) return nullptr;
    label->text_ = text;
    label->fontFile_ = fontFile;
    label->fontSize_ = fontSize;
    label->relayout();
    return label;
}

bool Label::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    relayout();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setFontFile(const std::string& fontFile) {
    if (fontFile == fontFile_) return;
    fontFile_ = fontFile;
    relayout();
}

void Label::setFontSize(float size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    relayout();
}

// Colours, vertical alignment and the shadow are applied by the quads: no new pixels needed.
void Label::setTextColor(Color4B color) {
    textColor_ = color;
}

void Label::setDimensions(float width, float height) {
    Size dimensions(std::max(0.0f, width), std::max(0.0f, height));
    if (dimensions == dimensions_) return;
    dimensions_ = dimensions;
    relayout();
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
    if (alignment == hAlign_) return;
    hAlign_ = alignment;
    dirty_ = true;  // lines move inside the texture
}

void Label::setVerticalAlignment(TextVAlignment alignment) {
    vAlign_ = alignment;
}

void Label::enableShadow(Color4B color, Size offset, int blurRadius) {
    shadow_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
    blurRadius_ = blurRadius;
}

void Label::disableShadow() {
    shadow_ = false;
}

void Label::setOverflow(Overflow overflow) {
    if (overflow == overflow_) return;
    overflow_ = overflow;
    relayout();
}

float Label::getShownFontSize() const {
    if (pixelSize_ <= 0) return fontSize_;
    return std::min(fontSize_, static_cast<float>(pixelSize_) / contentScale());
}

// Breaks the text into lines_ (at '\n', and between words at wrapWidth pixels when > 0) and
// measures them in the font; returns the block's widest line.
int Label::breakLines(TTF_Font* font, int wrapWidth) {
    lines_.clear();
    lineWidths_.clear();
    for (size_t start = 0;;) {
        size_t end = text_.find('\n', start);
        std::string paragraph =
            text_.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (wrapWidth > 0) {
            wrapParagraph(font, paragraph, wrapWidth, lines_);
        } else {
            lines_.push_back(std::move(paragraph));
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    int widest = 0;
    for (const std::string& line : lines_) {
        lineWidths_.push_back(widthOf(font, line));
        widest = std::max(widest, lineWidths_.back());
    }
    return widest;
}

// The font for Shrink: the set size, or the largest smaller one in which every line fits the
// area (whole lines: no wrapping), at least kMinShrinkPixels.
TTF_Font* Label::shrunkFont(TTF_Font* font, int areaWidth, int areaHeight) {
    auto fits = [&](TTF_Font* f) {
        const int widest = breakLines(f, 0);
        const int height = static_cast<int>(lines_.size() - 1) * TTF_FontLineSkip(f) + TTF_FontHeight(f);
        return widest <= areaWidth && (areaHeight <= 0 || height <= areaHeight);
    };
    while (!fits(font) && pixelSize_ > kMinShrinkPixels) {
        // The width shrinks about in proportion to the size; step at least one pixel.
        const int widest = *std::max_element(lineWidths_.begin(), lineWidths_.end());
        const int guess = widest > 0 ? pixelSize_ * areaWidth / widest : pixelSize_ - 1;
        pixelSize_ = std::max(kMinShrinkPixels, std::min(pixelSize_ - 1, guess));
        TTF_Font* smaller = FontCache::i().getFont(fontFile_, pixelSize_);
        if (!smaller) break;
        font = smaller;
    }
    return font;
}

void Label::relayout() {
    lines_.clear();
    lineWidths_.clear();
    blockWidth_ = blockHeight_ = 0;
    dirty_ = true;
    texture_.reset();
    pixelSize_ = pixelSizeOf(fontSize_);
    TTF_Font* font = text_.empty() ? nullptr : FontCache::i().getFont(fontFile_, pixelSize_);
    if (!font) {
        setContentSize(text_.empty() ? dimensions_ : Size());
        return;
    }
    float scale = contentScale();
    int wrapWidth = static_cast<int>(std::lround(dimensions_.width * scale));
    int widest = 0;
    if (overflow_ == Overflow::Shrink && wrapWidth > 0) {
        font = shrunkFont(font, wrapWidth, static_cast<int>(std::lround(dimensions_.height * scale)));
        widest = breakLines(font, 0);
    } else {
        widest = breakLines(font, wrapWidth);
    }
    blockWidth_ = std::max(wrapWidth, widest);
    lineSkip_ = TTF_FontLineSkip(font);
    blockHeight_ = static_cast<int>(lines_.size() - 1) * lineSkip_ + TTF_FontHeight(font);
    setContentSize(Size(dimensions_.width > 0 ? dimensions_.width : blockWidth_ / scale,
                        dimensions_.height > 0 ? dimensions_.height : blockHeight_ / scale));
}

// The font the lines are rasterised in at k screen pixels per layout pixel: the laid-out size
// times k, or a pixel or two less where hinting at that size would make a line wider than its
// laid-out room (so text never reaches out of its area). widths: each line's width in it.
TTF_Font* Label::rasterFont(float k, std::vector<int>& widths) const {
    constexpr int kTries = 4;
    int size = std::max(1, static_cast<int>(std::lround(pixelSize_ * k)));
    TTF_Font* font = nullptr;
    for (int attempt = 0; attempt < kTries; ++attempt, --size) {
        TTF_Font* candidate = FontCache::i().getFont(fontFile_, std::max(1, size));
        if (!candidate) break;
        font = candidate;
        widths.clear();
        bool fits = true;
        for (size_t i = 0; i < lines_.size(); ++i) {
            widths.push_back(widthOf(font, lines_[i]));
            if (widths.back() > std::ceil(lineWidths_[i] * k) + 1) fits = false;
        }
        if (fits || size <= 1) break;
    }
    return font;
}

void Label::renderText() {
    dirty_ = false;
    texture_.reset();
    renderedScale_ = pixelScale();
    textureWidth_ = textureHeight_ = 0;
    if (blockWidth_ <= 0 || blockHeight_ <= 0) return;
    // The lines as laid out (in layout pixels, at the content scale), drawn in the font of the
    // screen's size: only the raster changes with the window, never the layout.
    const float k = renderedScale_ / contentScale();
    std::vector<int> widths;
    TTF_Font* font = rasterFont(k, widths);
    if (!font) return;
    int width = static_cast<int>(std::lround(blockWidth_ * k));
    for (int w : widths) width = std::max(width, w);
    const int skip = TTF_FontLineSkip(font);
    const int height = static_cast<int>(lines_.size() - 1) * skip + TTF_FontHeight(font);
    SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!block) return;
    // Transparent white, so that filtering at glyph edges blends towards the glyph colour.
    SDL_FillRect(block, nullptr, SDL_MapRGBA(block->format, 255, 255, 255, 0));
    const SDL_Color white{255, 255, 255, 255};
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].empty()) continue;
        SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, lines_[i].c_str(), white);
        if (!glyphs) continue;
        SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);  // copy the coverage as alpha
        int x = 0;
        if (hAlign_ == TextHAlignment::Center) x = (width - widths[i]) / 2;
        if (hAlign_ == TextHAlignment::Right) x = width - widths[i];
        SDL_Rect at{x, static_cast<int>(i) * skip, glyphs->w, glyphs->h};
        SDL_BlitSurface(glyphs, nullptr, block, &at);
        SDL_FreeSurface(glyphs);
    }
    texture_ = Texture::makeWithSurface(block, "label \"" + text_.substr(0, 32) + "\"");
    textureWidth_ = width;
    textureHeight_ = height;
    ++renderCount_;
}

void Label::draw(Renderer& renderer, const AffineTransform& toWorld) {
    if (lines_.empty() || !renderer.drawsPixels()) return;
    if (dirty_ || pixelScale() != renderedScale_) renderText();
    if (!texture_) return;
    // One texture pixel on one screen pixel: the quad is the texture's size in design units.
    float w = textureWidth_ / renderedScale_, h = textureHeight_ / renderedScale_;
    float boxHeight = getContentSize().height;
    float y = boxHeight - h;  // top
    if (vAlign_ == TextVAlignment::Center) y = (boxHeight - h) / 2;
    if (vAlign_ == TextVAlignment::Bottom) y = 0;
    auto quadAt = [&](float dx, float dy, QuadVertex corners[4]) {
        corners[0] = {toWorld.apply({dx, y + dy}), {0, 1}};
        corners[1] = {toWorld.apply({dx + w, y + dy}), {1, 1}};
        corners[2] = {toWorld.apply({dx + w, y + dy + h}), {1, 0}};
        corners[3] = {toWorld.apply({dx, y + dy + h}), {0, 0}};
    };
    QuadVertex corners[4];
    uint8_t opacity = getDisplayedOpacity();
    if (shadow_) {
        quadAt(shadowOffset_.width, shadowOffset_.height, corners);
        renderer.drawQuad(texture_.get(), corners, faded(shadowColor_, Color3B{255, 255, 255}, opacity));
    }
    quadAt(0, 0, corners);
    renderer.drawQuad(texture_.get(), corners, faded(textColor_, getColor(), opacity));
}

}  // namespace engine
