/*
 * Holds the typed text and mirrors it into a child Label, while Keyboard decides which field
 * receives input. A tap attaches the field; Keyboard can then reach insert() and deleteBackward(),
 * which change text_, redraw through refresh() and report through notify(). The text is filtered
 * on its way in, so the rest of the code can rely on well-formed UTF-8. While the field is
 * attached, a touch listener watches for touches outside it; it must be gone before the field is,
 * since it holds a bare pointer to it.
 */
#include "engine/ui/TextField.h"

#include "engine/base/Utf8.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/platform/Director.h"
#include "engine/ui/Keyboard.h"

namespace engine::ui {
namespace {

// Only printable, well-formed text enters a field: control characters and broken UTF-8 are
// dropped, so that the text can always be counted, deleted and drawn character by character.
// At most `limit` characters are kept (0 = all).
std::string printable(const std::string& text, size_t limit = 0) {
    std::string out;
    size_t kept = 0;
    for (size_t i = 0; i < text.size() && (limit == 0 || kept < limit);) {
        size_t n = utf8::sequenceLength(text, i);
        // No valid sequence starts here: skip a single byte and try again at the next one.
        if (n == 0) {
            ++i;
            continue;
        }
        auto c = static_cast<unsigned char>(text[i]);
        // Multi-byte characters pass whole; among single bytes, those below 0x20 and 0x7F are
        // dropped. Dropped ones don't use up the limit: "a", tab, "bc" with limit 2 gives "ab".
        if (n > 1 || (c >= 0x20 && c != 0x7F)) {
            out.append(text, i, n);
            ++kept;
        }
        i += n;
    }
    return out;
}

}  // namespace

TextField* TextField::create() {
    return createAutoreleased<TextField>();
}

TextField* TextField::create(const std::string& placeholder, const std::string& fontFile, float fontSize) {
    TextField* field = create();
    if (!field) return nullptr;
    field->setFontName(fontFile);
    field->setFontSize(fontSize);
    field->setPlaceHolder(placeholder);
    return field;
}

bool TextField::init() {
    if (!Widget::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    label_ = Label::create();
    if (!label_) return false;
    addChild(label_);
    setTouchEnabled(true);
    refresh();
    return true;
}

TextField::~TextField() {
    // detachWithIME() would not do here: it notifies, and notify() takes a reference to an object
    // already being destroyed.
    watchOutsideTouches(false);
    Keyboard::i().detach(this);
}

void TextField::setContentSize(Size size) {
    Widget::setContentSize(size);
    refresh();
}

void TextField::setString(const std::string& text) {
    text_ = printable(text, maxLength_ > 0 ? static_cast<size_t>(maxLength_) : 0);
    refresh();
}

void TextField::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refresh();
}

void TextField::setPlaceHolderColor(Color4B color) {
    placeholderColor_ = color;
    refresh();
}

void TextField::setTextColor(Color4B color) {
    textColor_ = color;
    refresh();
}

void TextField::setFontSize(float size) {
    label_->setFontSize(size);
    refresh();
}

void TextField::setFontName(const std::string& fontFile) {
    label_->setFontFile(fontFile);
    refresh();
}

void TextField::setTextHorizontalAlignment(TextHAlignment alignment) {
    label_->setHorizontalAlignment(alignment);
    refresh();
}

void TextField::setTextVerticalAlignment(TextVAlignment alignment) {
    label_->setVerticalAlignment(alignment);
    refresh();
}

void TextField::setPasswordEnabled(bool enabled) {
    password_ = enabled;
    refresh();
}

// The label shows the text (or bullets), or the placeholder when the text is empty, placed in
// the field by the label's alignment.
void TextField::refresh() {
    // A size can be set before init() has made the label.
    if (!label_) return;
    if (text_.empty()) {
        label_->setString(placeholder_);
        label_->setTextColor(placeholderColor_);
    } else {
        std::string shown;
        if (password_) {
            // Counts code points, not bytes, so a two-byte character shows one bullet.
            for (size_t i = utf8::length(text_); i > 0; --i) shown += "\u2022";
        } else {
            shown = text_;
        }
        label_->setString(shown);
        label_->setTextColor(textColor_);
    }
    Size size = getContentSize();
    Size text = label_->getContentSize();
    if (size.width <= 0 && size.height <= 0) {
        // A field with no size takes that of its label. The base class method is called directly
        // because this class's own setContentSize() would call refresh() again.
        Widget::setContentSize(text);
        size = text;
    }
    float ax = label_->getHorizontalAlignment() == TextHAlignment::Left    ? 0
               : label_->getHorizontalAlignment() == TextHAlignment::Right ? 1
                                                                           : 0.5f;
    // The same fraction serves as anchor and position, which lines up the matching edges: in a
    // field 200 wide, right alignment puts the label's right edge at x 200.
    label_->setAnchorPoint(Vec2(ax, 0.5f));
    label_->setPosition(size.width * ax, size.height / 2);
}

void TextField::notify(EventType type) {
    // Keeps the field alive if the listener removes it; the copy of the function lets the listener
    // be replaced while it runs.
    RefPtr<TextField> self(this);
    if (onEvent_) {
        auto fn = onEvent_;
        fn(this, type);
    }
}

bool TextField::isAttached() const {
    return Keyboard::i().getAttached() == this;
}

bool TextField::attachWithIME() {
    // A second call does nothing, so AttachWithIme is reported once per attachment.
    if (isAttached()) return true;
    Keyboard::i().attach(this);
    watchOutsideTouches(true);
    notify(EventType::AttachWithIme);
    return true;
}

void TextField::detachWithIME() {
    if (!isAttached()) return;
    Keyboard::i().detach(this);
    watchOutsideTouches(false);
    notify(EventType::DetachWithIme);
}

void TextField::onExit() {
    detachWithIME();
    Widget::onExit();
}

void TextField::onTouchEnded(Touch* touch, TouchEvent* event) {
    RefPtr<TextField> self(this);  // the touch callback may remove the field
    // Read before the base class handles the end of the touch, which may change the highlight.
    // isRunning() is asked afterwards, because the callback may have taken the field out of the
    // scene.
    bool tapped = isHighlighted();
    Widget::onTouchEnded(touch, event);
    if (tapped && isEnabled() && isRunning()) attachWithIME();
}

void TextField::insert(const std::string& utf8) {
    size_t room = 0;  // 0 = no limit
    if (maxLength_ > 0) {
        size_t used = utf8::length(text_);
        // Returning when full matters twice over: the subtraction below can't wrap around when the
        // text is already longer than the limit, and room can't become 0, which printable() takes
        // as no limit. With limit 10 and 8 used, room is 2.
        if (used >= static_cast<size_t>(maxLength_)) return;
        room = static_cast<size_t>(maxLength_) - used;
    }
    std::string add = printable(utf8, room);
    // Input with nothing printable in it changes nothing and reports nothing.
    if (add.empty()) return;
    text_ += add;
    refresh();
    notify(EventType::InsertText);
}

void TextField::deleteBackward() {
    if (text_.empty()) return;
    // Steps back over continuation bytes (10xxxxxx) to the start of the last character. For the
    // bytes 61 C3 A9, end goes from 2 to 1 and only 61 is left.
    size_t end = text_.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;
    text_.resize(end);
    refresh();
    notify(EventType::DeleteBackward);
}

// While attached, a touch that begins outside the field takes the keyboard away from it.
void TextField::watchOutsideTouches(bool on) {
    EventDispatcher& dispatcher = Director::i().getEventDispatcher();
    // outside_ also serves as the flag for being registered, so repeated calls neither add a
    // second listener nor release one twice.
    if (on && !outside_) {
        outside_ = EventListenerTouchOneByOne::create();
        outside_->retain();
        outside_->onTouchBegan = [this](Touch* touch, TouchEvent*) {
            if (!hitTestWorld(touch->getLocation())) detachWithIME();
            // The touch is only observed, not claimed, so whatever lies under it can still
            // respond.
            return false;
        };
        dispatcher.addEventListenerWithFixedPriority(outside_, -1);
    } else if (!on && outside_) {
        dispatcher.removeEventListener(outside_);
        outside_->release();
        outside_ = nullptr;
    }
}

}  // namespace engine::ui
