/*
 * Supplies the loader with readers for the basic scene classes. One template creates the node and
 * applies the standard properties, then hands it to a function for the attributes of its class, so
 * those later calls can override what the standard ones set. Unknown words in the alignment and
 * overflow attributes are reported and replaced by the default. registerSceneReaders has to run
 * before a layout that uses these classes is loaded.
 */
#include "engine/layout/SceneReaders.h"

#include "engine/layout/LayoutLoader.h"
#include "engine/layout/LayoutRecord.h"
#include "engine/layout/NodeReader.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

namespace engine {
namespace {

// A reader whose whole job is "make a T, then apply the standard properties, then `extra`".
template <class T, void (*Extra)(T*, const LayoutRecord&)>
class SimpleReader : public NodeReader {
public:
    // Each template instantiation has one static reader, shared by its callers, so the returned
    // pointer must not be deleted.
    static NodeReader* i() {
        static SimpleReader reader;
        return &reader;
    }
    Node* createNodeWithFlatBuffers(const LayoutRecord& options) override {
        T* node = T::create();
        if (!node) return nullptr;
        setPropsWithFlatBuffers(node, options);
        Extra(node, options);
        return node;
    }
};

void noExtra(Node*, const LayoutRecord&) {}
// Layer needs its own empty function because a template argument that points to a function taking
// Layer* cannot be one that takes Node*.
void noLayerExtra(Layer*, const LayoutRecord&) {}

void spriteExtra(Sprite* sprite, const LayoutRecord& r) {
    // Taken before the image and rect calls, so the size put back below is the one the standard
    // properties left.
    Size size = sprite->getContentSize();
    bool sized = r.has("size");
    if (r.has("image")) sprite->setTexture(r.getString("image"));
    if (auto rect = r.getRect("rect")) sprite->setTextureRect(*rect);
    if (sized) sprite->setContentSize(size);  // an explicit size wins over the image's
    sprite->setFlippedX(r.getBool("flipX", false));
    sprite->setFlippedY(r.getBool("flipY", false));
}

TextHAlignment hAlignOf(const LayoutRecord& r) {
    std::string a = r.getString("halign", "left");
    if (a == "center") return TextHAlignment::Center;
    if (a == "right") return TextHAlignment::Right;
    if (a != "left") r.reportBadValue("halign", "left, center or right");
    return TextHAlignment::Left;
}

TextVAlignment vAlignOf(const LayoutRecord& r) {
    std::string a = r.getString("valign", "top");
    if (a == "center") return TextVAlignment::Center;
    if (a == "bottom") return TextVAlignment::Bottom;
    if (a != "top") r.reportBadValue("valign", "top, center or bottom");
    return TextVAlignment::Top;
}

Label::Overflow overflowOf(const LayoutRecord& r) {
    std::string a = r.getString("overflow", "wrap");
    if (a == "shrink") return Label::Overflow::Shrink;
    if (a != "wrap") r.reportBadValue("overflow", "wrap or shrink");
    return Label::Overflow::Wrap;
}

void labelExtra(Label* label, const LayoutRecord& r) {
    // The position from the standard properties is saved here and set again last, so it holds
    // whatever the font, dimension and text setters in between do.
    Vec2 pos = label->getPosition();
    if (r.has("font")) label->setFontFile(r.getString("font"));
    label->setFontSize(r.getFloat("fontSize", label->getFontSize()));
    if (auto c = r.getColor("textColor")) label->setTextColor(*c);
    if (auto d = r.getSize("dimensions")) label->setDimensions(d->width, d->height);
    label->setHorizontalAlignment(hAlignOf(r));
    label->setVerticalAlignment(vAlignOf(r));
    label->setOverflow(overflowOf(r));
    if (auto c = r.getColor("shadowColor")) {
        Vec2 offset = r.getVec2("shadowOffset").value_or(Vec2(2, -2));
        label->enableShadow(*c, Size(offset.x, offset.y), 0);
    }
    label->setString(r.getString("text"));
    label->setPosition(pos);
}

void colorLayerExtra(ColorLayer* layer, const LayoutRecord& r) {
    Color4B c = r.getColor("fill").value_or(Color4B{0, 0, 0, 255});
    layer->setColor(Color3B{c.r, c.g, c.b});
    // The alpha of fill serves as the opacity only when the record has no opacity of its own: a
    // fill of "255,0,0,128" alone gives red at opacity 128.
    if (!r.has("opacity")) layer->setOpacity(c.a);
}

}  // namespace

void registerSceneReaders(LayoutLoader& loader) {
    // What is registered is a function, not a reader; the static reader behind it is constructed
    // on the first call.
    loader.registerReaderObject("NodeReader", &SimpleReader<Node, noExtra>::i);
    loader.registerReaderObject("LayerReader", &SimpleReader<Layer, noLayerExtra>::i);
    loader.registerReaderObject("SpriteReader", &SimpleReader<Sprite, spriteExtra>::i);
    loader.registerReaderObject("ColorLayerReader", [] {
        static SimpleReader<ColorLayer, colorLayerExtra> reader;
        return static_cast<NodeReader*>(&reader);
    });
    loader.registerReaderObject("LabelReader", [] {
        static SimpleReader<Label, labelExtra> reader;
        return static_cast<NodeReader*>(&reader);
    });
}

}  // namespace engine
