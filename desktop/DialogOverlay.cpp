/*
 * Queues modal dialogs and shows the front one, with node building put off until a drawing or a
 * button rectangle is needed. push() and choose() only change the queue and mark the layout dirty;
 * draw() and buttonRect() then call rebuild(), which they also do when the director's visible size
 * has changed. Hit testing uses the rectangles recorded by that same layout, so clicks and picture
 * agree. Clicks, Return and Escape all end in choose(), the one place where a dialog leaves the
 * queue.
 */
#include "desktop/DialogOverlay.h"

#include <algorithm>
#include <utility>

#include "engine/platform/Director.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace desktop {
namespace {

using engine::Color4B;
using engine::Rect;
using engine::Size;
using engine::Vec2;

// The game's own panel and dialog button (content/img/Common/panel_small.svg, btn.svg): a Snow
// card with a Frost edge and a Glacier title band, Night text, blue buttons with a lip.
const char* const kPanelImage = "img/Common/panel_small.png";  // 480 x 320, band 64 high
const char* const kButtonImage = "img/Common/btn.png";         // 220 x 64, face 56 high
constexpr Size kPanelArt{480, 320};
constexpr float kBandHeight = 64;       // of the art, from its top
constexpr float kBandTitleCentre = 36;  // from the art's top
constexpr float kPanelWidth = 480;
constexpr float kMargin = 32;
constexpr float kTitleSize = 28;
constexpr float kTextSize = 22;
constexpr float kButtonHeight = 64;
// With the 56-high face at the top of the 64-high art, its middle lies 8 + 28 = 36 above the
// bottom.
constexpr float kButtonLabelCentre = 36;  // from the button's bottom
constexpr float kButtonGap = 16;
constexpr float kGap = 24;
const char* const kBoldFont = "fonts/DejaVuSans-Bold.ttf";

const Color4B kShade{12, 34, 54, 150};  // the dark see-through plate's navy
const Color4B kSnow{246, 250, 253, 255};
const Color4B kNight{16, 42, 67, 255};
const Color4B kGlacier{46, 124, 192, 255};

engine::ColorLayer* box(Color4B color, Rect rect) {
    engine::ColorLayer* layer = engine::ColorLayer::create(color, rect.size.width, rect.size.height);
    layer->setPosition(rect.origin);
    return layer;
}

// A picture stretched over rect; a plain box of `fallback` when it cannot be loaded.
engine::Node* stretched(const char* image, Size art, Rect rect, Color4B fallback) {
    engine::Sprite* sprite = engine::Sprite::create(image);
    if (!sprite) return box(fallback, rect);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(rect.origin);
    // The scale is relative to the art's size, so `art` has to match the picture: a 200-wide
    // button from the 220-wide art is scaled by about 0.91.
    sprite->setScale(rect.size.width / art.width, rect.size.height / art.height);
    return sprite;
}

engine::Label* label(const std::string& text, const std::string& font, float size, float wrapWidth,
                     Color4B colour) {
    engine::Label* l = engine::Label::create(text, font, size);
    l->setTextColor(colour);
    // A wrapWidth of 0 leaves the text unwrapped, as the button captions need.
    if (wrapWidth > 0) {
        l->setDimensions(wrapWidth, 0);
        l->setHorizontalAlignment(engine::TextHAlignment::Center);
    }
    l->setAnchorPoint(Vec2(0.5f, 0.5f));
    return l;
}

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares the Node
// that root_ holds.
DialogOverlay::DialogOverlay() = default;
DialogOverlay::~DialogOverlay() = default;

void DialogOverlay::push(Dialog dialog) {
    if (dialog.buttons.empty()) dialog.buttons.push_back(Button{"OK", nullptr});
    const int last = static_cast<int>(dialog.buttons.size()) - 1;
    // At least one button exists by now, so `last` is not negative and both indices end up valid;
    // with two buttons, a defaultButton of 5 becomes 1.
    dialog.defaultButton = std::clamp(dialog.defaultButton, 0, last);
    dialog.cancelButton = std::clamp(dialog.cancelButton, 0, last);
    queue_.push_back(std::move(dialog));
    // A dialog queued behind another leaves the nodes on screen valid; choose() marks them dirty
    // when its turn comes.
    if (queue_.size() == 1) dirty_ = true;
}

// Replaces the nodes and rectangles with those of the front dialog, or leaves none when the queue
// is empty. It also forgets a press in progress, since its index belongs to the old layout.
void DialogOverlay::rebuild() {
    root_.reset();
    buttonRects_.clear();
    pressed_ = -1;
    dirty_ = false;
    builtFor_ = engine::Director::i().getVisibleSize();
    if (queue_.empty()) return;
    const Dialog& dialog = queue_.front();
    const Size screen = builtFor_;

    engine::Node* root = engine::Node::create();
    root->setContentSize(screen);
    root->addChild(box(kShade, Rect(0, 0, screen.width, screen.height)));

    // On a 960-wide screen this gives 480, and `inner` is 416; a narrow screen shrinks the panel
    // down to 240 at the least.
    const float width = std::min(kPanelWidth, std::max(screen.width - 2 * kMargin, 240.0f));
    const float inner = width - 2 * kMargin;
    engine::Label* title = label(dialog.title, kBoldFont, kTitleSize, inner, kSnow);
    engine::Label* text = label(dialog.text, "", kTextSize, inner, kNight);
    // The band keeps its height; the body grows with the text (the art stretches only a little).
    const float band = kBandHeight * width / kPanelArt.width;
    // For a text 50 high the body is 24 + 50 + 24 + 64 + 16 = 178, and with a band of 64 the panel
    // is 242 high.
    const float body = kGap + text->getContentSize().height + kGap + kButtonHeight + kMargin / 2;
    const float height = std::max(band + body, kPanelArt.height * 0.6f);
    // A panel taller than the screen starts at y = 0, so the buttons at its bottom stay reachable
    // and the top runs off instead.
    const Rect panel((screen.width - width) / 2, std::max(0.0f, (screen.height - height) / 2), width, height);
    root->addChild(stretched(kPanelImage, kPanelArt, panel, kSnow));

    const float centreX = panel.origin.x + width / 2;
    const float scaleY = height / kPanelArt.height;
    // The offset follows the picture's vertical stretch: in a panel 242 high, 36 becomes about 27.
    title->setPosition(centreX, panel.maxY() - kBandTitleCentre * scaleY);
    root->addChild(title);
    const float textTop = panel.maxY() - band - kGap;
    text->setPosition(centreX, textTop - text->getContentSize().height / 2);
    root->addChild(text);

    const size_t count = dialog.buttons.size();
    // Buttons share the inner width equally: two of them in 416 get (416 - 16) / 2 = 200 each.
    const float buttonWidth =
        (inner - kButtonGap * static_cast<float>(count - 1)) / static_cast<float>(count);
    for (size_t i = 0; i < count; ++i) {
        const Rect rect(panel.origin.x + kMargin + static_cast<float>(i) * (buttonWidth + kButtonGap),
                        panel.origin.y + kMargin / 2, buttonWidth, kButtonHeight);
        root->addChild(stretched(kButtonImage, Size(220, 64), rect, kGlacier));
        engine::Label* caption = label(dialog.buttons[i].title, kBoldFont, kTextSize, 0, kSnow);
        caption->setPosition(rect.origin.x + rect.size.width / 2, rect.origin.y + kButtonLabelCentre);
        root->addChild(caption);
        // Added in button order, so an index here is also the index into dialog.buttons.
        buttonRects_.push_back(rect);
    }
    root_ = root;
}

void DialogOverlay::draw(engine::Renderer& renderer) {
    if (queue_.empty()) return;
    if (dirty_ || builtFor_ != engine::Director::i().getVisibleSize()) rebuild();
    if (root_) root_->visit(renderer, engine::AffineTransform::identity());
}

Rect DialogOverlay::buttonRect(int index) {
    if (queue_.empty()) return Rect();
    if (dirty_ || builtFor_ != engine::Director::i().getVisibleSize()) rebuild();
    if (index < 0 || index >= static_cast<int>(buttonRects_.size())) return Rect();
    return buttonRects_[static_cast<size_t>(index)];
}

bool DialogOverlay::press(Vec2 design) {
    if (queue_.empty()) return false;
    pressed_ = -1;
    for (int i = 0; i < static_cast<int>(queue_.front().buttons.size()); ++i) {
        // buttonRect() may rebuild and reset pressed_, but that happens before the assignment, and
        // the following calls find the layout current.
        if (buttonRect(i).containsPoint(design)) pressed_ = i;
    }
    return true;
}

bool DialogOverlay::release(Vec2 design) {
    if (queue_.empty()) return false;
    // Taken out before buttonRect() is called, because a rebuild there would clear it.
    const int pressed = std::exchange(pressed_, -1);
    if (pressed >= 0 && buttonRect(pressed).containsPoint(design)) choose(pressed);
    // True even when no button was hit, so the touch stays with the dialog.
    return true;
}

bool DialogOverlay::confirm() {
    if (queue_.empty()) return false;
    choose(queue_.front().defaultButton);
    return true;
}

bool DialogOverlay::cancel() {
    if (queue_.empty()) return false;
    choose(queue_.front().cancelButton);
    return true;
}

void DialogOverlay::choose(int index) {
    if (queue_.empty()) return;
    // Moved into a local so that the running action stays alive after its dialog has left the
    // queue, even if it pushes another.
    Dialog closed = std::move(queue_.front());
    queue_.pop_front();
    dirty_ = true;
    pressed_ = -1;
    // The dialog is gone before its action runs, so the action may queue the next one.
    if (index >= 0 && index < static_cast<int>(closed.buttons.size()) &&
        closed.buttons[static_cast<size_t>(index)].onChosen) {
        closed.buttons[static_cast<size_t>(index)].onChosen();
    }
}

}  // namespace desktop
