#include "engine/ui/UiReaders.h"

#include "engine/layout/LayoutLoader.h"
#include "engine/layout/LayoutRecord.h"
#include "engine/layout/NodeReader.h"
#include "engine/scene/Label.h"
#include "engine/ui/Button.h"

namespace engine::ui {
namespace {

// Attributes every widget takes besides the standard node ones.
void applyWidgetProps(Widget* widget, const LayoutRecord& r) {
    if (r.has("enabled")) widget->setEnabled(r.getBool("enabled", true));
    if (r.has("touchEnabled")) widget->setTouchEnabled(r.getBool("touchEnabled", false));
    if (r.has("swallowTouches")) widget->setSwallowTouches(r.getBool("swallowTouches", true));
}

class ButtonReader : public NodeReader {
public:
    static NodeReader* i() {
        static ButtonReader reader;
        return &reader;
    }
    Node* createNodeWithFlatBuffers(const LayoutRecord& r) override {
        Button* button = Button::create();
        if (!button) return nullptr;
        button->loadTextures(r.getString("normal"), r.getString("pressed"), r.getString("disabled"));
        setPropsWithFlatBuffers(button, r);
        if (auto size = r.getSize("size")) button->setContentSize(*size);
        applyWidgetProps(button, r);
        if (r.has("font")) button->setTitleFontName(r.getString("font"));
        if (r.has("fontSize")) button->setTitleFontSize(r.getFloat("fontSize", 24));
        if (auto c = r.getColor("titleColor")) button->setTitleColor(Color3B{c->r, c->g, c->b});
        if (r.has("text")) button->setTitleText(r.getString("text"));
        return button;
    }
};

}  // namespace

void registerUiReaders(LayoutLoader& loader) {
    loader.registerReaderObject("ButtonReader", &ButtonReader::i);
}

}  // namespace engine::ui
