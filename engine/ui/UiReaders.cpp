/*
 * Turns layout records into widgets and gives the loader one accessor function per reader name. A
 * reader creates its widget, applies the standard node properties, then the attributes widgets
 * share, then those of its own kind. Except for buttons, the kinds share one template that
 * receives this last step as a function pointer. The readers of scrolling widgets also decide how
 * a child is attached. Reader objects are function-local statics that keep nothing about the nodes
 * they make, so one object serves many records.
 */
#include "engine/ui/UiReaders.h"

#include "engine/layout/LayoutLoader.h"
#include "engine/layout/LayoutRecord.h"
#include "engine/layout/NodeReader.h"
#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"

namespace engine::ui {
namespace {

// Attributes every widget takes besides the standard node ones.
void applyWidgetProps(Widget* widget, const LayoutRecord& r) {
    // An absent attribute leaves the widget's own default alone. Without the has() tests the
    // fallbacks would overwrite it: touchEnabled falls back to false here, which would switch off
    // buttons that start with touches on.
    if (r.has("enabled")) widget->setEnabled(r.getBool("enabled", true));
    if (r.has("touchEnabled")) widget->setTouchEnabled(r.getBool("touchEnabled", false));
    if (r.has("swallowTouches")) widget->setSwallowTouches(r.getBool("swallowTouches", true));
}

// WidgetReader applies the standard properties directly after create(), which leaves no place to
// load images in between, so buttons have a reader of their own.
class ButtonReader : public NodeReader {
public:
    // The reader is built on the first call and shared by later ones; callers must not delete it.
    static NodeReader* i() {
        static ButtonReader reader;
        return &reader;
    }
    Node* createNodeWithFlatBuffers(const LayoutRecord& r) override {
        Button* button = Button::create();
        if (!button) return nullptr;
        button->loadTextures(r.getString("normal"), r.getString("pressed"), r.getString("disabled"));
        setPropsWithFlatBuffers(button, r);  // an explicit size replaces the normal image's
        applyWidgetProps(button, r);
        if (r.has("font")) button->setTitleFontName(r.getString("font"));
        if (r.has("fontSize")) button->setTitleFontSize(r.getFloat("fontSize", 24));
        // The title takes red, green and blue only, so an alpha given in titleColor has no effect.
        if (auto c = r.getColor("titleColor")) button->setTitleColor(Color3B{c->r, c->g, c->b});
        if (r.has("text")) button->setTitleText(r.getString("text"));
        return button;
    }
};

// An empty value gives the fallback silently, while an unknown word is reported and then gives the
// fallback too, so a typo does not stop the widget from being built. The comparison is
// case-sensitive: "Left" is reported.
TextHAlignment hAlignOf(const LayoutRecord& r, TextHAlignment fallback) {
    std::string a = r.getString("halign");
    if (a.empty()) return fallback;
    if (a == "left") return TextHAlignment::Left;
    if (a == "center") return TextHAlignment::Center;
    if (a == "right") return TextHAlignment::Right;
    r.reportBadValue("halign", "left, center or right");
    return fallback;
}

// Readers for widgets whose attributes need no more than "make it, apply the standard
// properties, then apply these".
template <class T>
class WidgetReader : public NodeReader {
public:
    using Apply = void (*)(T*, const LayoutRecord&);
    // The function is called for each record without a null test, so it must not be null.
    explicit WidgetReader(Apply apply) : apply_(apply) {}
    Node* createNodeWithFlatBuffers(const LayoutRecord& r) override {
        T* widget = T::create();
        if (!widget) return nullptr;
        // The order matters: the kind's own function runs last, so it sees the position and size
        // from the standard properties and can override what was set before. applyText depends on
        // this when it reads the position.
        setPropsWithFlatBuffers(widget, r);
        applyWidgetProps(widget, r);
        apply_(widget, r);
        return widget;
    }

private:
    Apply apply_;
};

void applyText(Text* text, const LayoutRecord& r) {
    // The position from the standard properties is kept here and put back at the end, so whatever
    // the setters below do to it, the text stays where the layout placed it.
    Vec2 pos = text->getPosition();
    if (r.has("font")) text->setFontName(r.getString("font"));
    if (r.has("fontSize")) text->setFontSize(r.getFloat("fontSize", 24));
    if (auto c = r.getColor("textColor")) text->setTextColor(*c);
    if (auto d = r.getSize("dimensions")) text->setTextAreaSize(*d);
    text->setTextHorizontalAlignment(hAlignOf(r, TextHAlignment::Left));
    // The colour alone switches the shadow on, with an offset of (2, -2) unless shadowOffset gives
    // another. A shadowOffset without shadowColor is ignored.
    if (auto c = r.getColor("shadowColor")) {
        Vec2 offset = r.getVec2("shadowOffset").value_or(Vec2(2, -2));
        text->enableShadow(*c, Size(offset.x, offset.y), 0);
    }
    text->setString(r.getString("text"));
    text->setPosition(pos);
}

void applyTextField(TextField* field, const LayoutRecord& r) {
    if (r.has("font")) field->setFontName(r.getString("font"));
    if (r.has("fontSize")) field->setFontSize(r.getFloat("fontSize", 24));
    if (auto c = r.getColor("textColor")) field->setTextColor(*c);
    if (auto c = r.getColor("placeholderColor")) field->setPlaceHolderColor(*c);
    field->setTextHorizontalAlignment(hAlignOf(r, TextHAlignment::Left));
    // The length limit and password mode go in before the text, so the field already has them when
    // its first string arrives. Both are set even when absent from the record, to 0 and false.
    field->setMaxLength(r.getInt("maxLength", 0));
    field->setPasswordEnabled(r.getBool("password", false));
    field->setPlaceHolder(r.getString("placeholder"));
    field->setString(r.getString("text"));
}

// Also used for scroll, list and page views, which therefore accept the same panel attributes. The
// background's alpha travels separately as the opacity: a colour with alpha 128 gives a solid fill
// with opacity 128.
void applyLayout(Layout* layout, const LayoutRecord& r) {
    if (auto c = r.getColor("background")) {
        layout->setBackGroundColorType(Layout::BackGroundColorType::Solid);
        layout->setBackGroundColor(Color3B{c->r, c->g, c->b});
        layout->setBackGroundColorOpacity(c->a);
    }
    if (r.has("clip")) layout->setClippingEnabled(r.getBool("clip", false));
}

ScrollView::Direction directionOf(const LayoutRecord& r, ScrollView::Direction fallback) {
    std::string d = r.getString("direction");
    if (d.empty()) return fallback;
    if (d == "vertical") return ScrollView::Direction::Vertical;
    if (d == "horizontal") return ScrollView::Direction::Horizontal;
    if (d == "both") return ScrollView::Direction::Both;
    if (d == "none") return ScrollView::Direction::None;
    r.reportBadValue("direction", "vertical, horizontal, both or none");
    return fallback;
}

void applyScrollView(ScrollView* view, const LayoutRecord& r) {
    applyLayout(view, r);
    // The fallback is the direction the view already has, so a record without one keeps the
    // default of the class, which may differ for a list.
    view->setDirection(directionOf(r, view->getDirection()));
    if (r.has("scrollBar")) view->setScrollBarEnabled(r.getBool("scrollBar", true));
    if (auto size = r.getSize("innerSize")) view->setInnerContainerSize(*size);
    // Comes after the direction and inner size, so that the jump starts from their final values.
    view->jumpToTop();
}

void applyListView(ListView* list, const LayoutRecord& r) {
    applyScrollView(list, r);
    if (r.has("margin")) list->setItemsMargin(r.getFloat("margin", 0));
}

// Pages take only the panel attributes; direction, scrollBar, innerSize and margin are not read
// for them.
void applyPageView(PageView* pages, const LayoutRecord& r) {
    applyLayout(pages, r);
}

// Children of scrolling widgets from a layout go where the widget keeps its content.
class ScrollViewReader : public WidgetReader<ScrollView> {
public:
    ScrollViewReader() : WidgetReader(applyScrollView) {}
    void attachChild(Node* parent, Node* child, const LayoutRecord&) override {
        // The cast is unchecked: parent must be a ScrollView, such as the one this reader creates.
        // The child's z-order is passed on explicitly to keep it inside the container.
        static_cast<ScrollView*>(parent)->addToContainer(child, child->getLocalZOrder());
    }
};

class ListViewReader : public WidgetReader<ListView> {
public:
    ListViewReader() : WidgetReader(applyListView) {}
    void attachChild(Node* parent, Node* child, const LayoutRecord&) override {
        // Items are appended, so their order in the list is the order of these calls.
        static_cast<ListView*>(parent)->pushBackCustomItem(child);
    }
};

class PageViewReader : public WidgetReader<PageView> {
public:
    PageViewReader() : WidgetReader(applyPageView) {}
    void attachChild(Node* parent, Node* child, const LayoutRecord&) override {
        static_cast<PageView*>(parent)->addPage(child);
    }
};

// Each R has its own instantiation and so its own static reader, built on the first call.
template <class R>
NodeReader* single() {
    static R reader;
    return &reader;
}

// The registered functions take no arguments, so the apply function comes in as a template
// argument. Each pair of type and function thus gets a separate accessor with a separate static
// reader.
template <class T, void (*Apply)(T*, const LayoutRecord&)>
NodeReader* simple() {
    static WidgetReader<T> reader(Apply);
    return &reader;
}

}  // namespace

// Passes the accessors themselves, not their results: a reader is built when its accessor is first
// called.
void registerUiReaders(LayoutLoader& loader) {
    loader.registerReaderObject("ButtonReader", &ButtonReader::i);
    loader.registerReaderObject("TextReader", &simple<Text, applyText>);
    loader.registerReaderObject("TextFieldReader", &simple<TextField, applyTextField>);
    loader.registerReaderObject("LayoutReader", &simple<Layout, applyLayout>);
    loader.registerReaderObject("ScrollViewReader", &single<ScrollViewReader>);
    loader.registerReaderObject("ListViewReader", &single<ListViewReader>);
    loader.registerReaderObject("PageViewReader", &single<PageViewReader>);
}

}  // namespace engine::ui
