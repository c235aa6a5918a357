/*
 * Turns layout records into live nodes. Creating a node, creating a timeline and preloading all
 * begin in load, which resolves the name and keeps one shared parse per full path. For a node
 * tree, build then walks the records recursively, picks a reader by class name plus "Reader", and
 * hangs the children on the node that reader made. Attributes reach nodes through
 * setPropsWithFlatBuffers, which also stores the placement rule for the layout pass to apply
 * later. Custom readers must be registered before build meets their class, or a plain node takes
 * its place.
 */
#include "engine/layout/LayoutLoader.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Singleton.h"
#include "engine/layout/ActionTimeline.h"
#include "engine/layout/LayoutFile.h"
#include "engine/layout/LayoutRule.h"
#include "engine/layout/NodeReader.h"
#include "engine/layout/SceneReaders.h"
#include "engine/scene/Node.h"
#include "engine/ui/UiReaders.h"

namespace engine {

// --- NodeReader ---------------------------------------------------------------------------

void NodeReader::attachChild(Node* parent, Node* child, const LayoutRecord&) {
    // The child's z came with its standard properties (read, and reported when bad, once).
    parent->addChild(child, child->getLocalZOrder());
}

namespace {

// Collects the placement attributes of one record; null when none is usable. An attribute that is
// absent stays unset, which differs from 0: left="0" is a margin of zero, no left at all is no
// placement.
std::shared_ptr<const LayoutRule> ruleOf(const LayoutRecord& r) {
    auto rule = std::make_shared<LayoutRule>();
    // A bad value is reported and ignored, not taken as 0.
    auto opt = [&](const char* key, std::optional<float>& out) {
        const std::string* text = r.find(key);
        float v = 0;
        if (!text) return;
        if (parseFloats(*text, &v, 1)) {
            out = v;
        } else {
            r.reportBadValue(key, "a number");
        }
    };
    opt("left", rule->left);
    opt("right", rule->right);
    opt("hcenter", rule->hcenter);
    opt("xpercent", rule->percentX);
    opt("bottom", rule->bottom);
    opt("top", rule->top);
    opt("vcenter", rule->vcenter);
    opt("ypercent", rule->percentY);
    std::string stretch = r.getString("stretch");
    if (!stretch.empty()) {
        rule->stretchWidth = stretch == "width" || stretch == "both";
        rule->stretchHeight = stretch == "height" || stretch == "both";
        if (!rule->stretchWidth && !rule->stretchHeight) r.reportBadValue("stretch", "width, height or both");
    }
    if (rule->empty()) return nullptr;
    return rule;
}

}  // namespace

// An absent attribute leaves the node's own value alone, so defaults set by a reader survive. One
// that is present but unreadable differs by type: tag, rotation, z, opacity and the flags take the
// fallback given here, while anchor, size, pos and color are left unset. The layout rule is set
// every time, even to null.
void NodeReader::setPropsWithFlatBuffers(Node* node, const LayoutRecord& r) {
    if (!node) return;
    if (r.has("name")) node->setName(r.getString("name"));
    if (r.has("tag")) node->setTag(r.getInt("tag", -1));
    if (auto v = r.getVec2("anchor")) node->setAnchorPoint(*v);
    if (auto v = r.getSize("size")) {
        node->setContentSize(*v);
        node->setFillsScreen(false);  // a layer given its size keeps it
    }
    if (auto v = r.getVec2("pos")) node->setPosition(*v);
    if (const std::string* scale = r.find("scale")) {
        float f[2];
        // parseFloats wants exactly n numbers, so "0.5,2" passes here as separate x and y scales,
        // while "2" fails here and is read below as one uniform scale.
        if (parseFloats(*scale, f, 2)) {
            node->setScale(f[0], f[1]);
        } else if (parseFloats(*scale, f, 1)) {
            node->setScale(f[0]);
        } else {
            r.reportBadValue("scale", "\"s\" or \"sx,sy\"");
        }
    }
    if (r.has("rotation")) node->setRotation(r.getFloat("rotation", 0));
    if (r.has("z")) node->setLocalZOrder(r.getInt("z", 0));
    // Clamped before the cast, since uint8_t would wrap: 300 becomes 255 instead of 44.
    if (r.has("opacity"))
        node->setOpacity(static_cast<uint8_t>(std::clamp(r.getInt("opacity", 255), 0, 255)));
    if (r.has("cascadeOpacity")) node->setCascadeOpacityEnabled(r.getBool("cascadeOpacity", true));
    if (r.has("visible")) node->setVisible(r.getBool("visible", true));
    if (auto c = r.getColor("color")) node->setColor(Color3B{c->r, c->g, c->b});
    node->setLayoutRule(ruleOf(r));
}

// --- LayoutLoader -------------------------------------------------------------------------

LayoutLoader& LayoutLoader::i() {
    return Singleton<LayoutLoader>::get();
}

// The first registration of a name wins, so the names taken here cannot be replaced by later
// calls.
LayoutLoader::LayoutLoader() {
    registerSceneReaders(*this);
    ui::registerUiReaders(*this);
}

void LayoutLoader::registerReaderObject(const std::string& readerName, ReaderFactory factory) {
    readers_.emplace(readerName, std::move(factory));  // an existing name is kept as it is
}

bool LayoutLoader::isRegistered(const std::string& readerName) const {
    return readers_.count(readerName) > 0;
}

void LayoutLoader::purgeCache() {
    cache_.clear();
}

// Only successful parses are cached; a failed file is tried and logged again on every call.
std::shared_ptr<const LayoutFile> LayoutLoader::load(const std::string& file) {
    std::string path = FileUtils::i().fullPathForFilename(file);
    if (path.empty()) {
        log("[EE] Can't load layout %s: no such file", file.c_str());
        return nullptr;
    }
    auto cached = cache_.find(path);
    if (cached != cache_.end()) return cached->second;
    auto text = FileUtils::readFile(path);
    if (!text) {
        log("[EE] Can't load layout %s: can't read %s", file.c_str(), path.c_str());
        return nullptr;
    }
    auto parsed = parseLayout(*text, file, kMaxDepth);
    if (!parsed) return nullptr;
    auto shared = std::make_shared<const LayoutFile>(std::move(*parsed));
    cache_.emplace(path, shared);
    return shared;
}

std::optional<std::vector<std::string>> LayoutLoader::preload(const std::string& file) {
    std::shared_ptr<const LayoutFile> parsed = load(file);
    if (!parsed) return std::nullopt;
    std::vector<std::string> images;
    std::set<std::string> seen;
    // Depth first, in file order, with a stack of its own: a file may nest kMaxDepth deep.
    std::vector<const LayoutRecord*> pending{&parsed->root};
    // The record pointers stay valid because parsed holds the file for the whole walk, even if the
    // cache drops it.
    while (!pending.empty()) {
        const LayoutRecord* record = pending.back();
        pending.pop_back();
        for (const char* key : {"image", "normal", "pressed", "disabled"}) {
            const std::string* value = record->find(key);
            if (value && !value->empty() && seen.insert(*value).second) images.push_back(*value);
        }
        // Pushed in reverse so that the first child is popped first: for children A and B, B goes
        // in before A, then A and everything under it come out before B.
        for (auto child = record->children.rbegin(); child != record->children.rend(); ++child) {
            pending.push_back(&*child);
        }
    }
    return images;
}

Node* LayoutLoader::build(const LayoutRecord& record, NodeReader** readerOut) {
    auto it = readers_.find(record.className + "Reader");
    // An empty factory counts as no reader; calling an empty std::function would throw.
    NodeReader* reader = it != readers_.end() && it->second ? it->second() : nullptr;
    Node* node = reader ? reader->createNodeWithFlatBuffers(record) : nullptr;
    if (!node) {
        // Only a missing reader can be expected. A registered reader that returns null is logged
        // as an error for each record, whatever the setting.
        if (!reader && missingReadersExpected_) {
            if (standInsTold_.insert(record.className).second)
                log("[II] Layout: class %s has no reader here; plain nodes stand in",
                    record.className.c_str());
        } else {
            log("[EE] Layout %s:%d: can't create a node of class %s%s; a plain node stands in",
                record.file.c_str(), record.line, record.className.c_str(),
                reader ? "" : " (no reader registered)");
        }
        // The failed reader is dropped so that its attachChild, which may rely on its own node
        // class, is never handed the plain node.
        reader = nullptr;
        node = Node::create();
        NodeReader::setPropsWithFlatBuffers(node, record);
    }
    *readerOut = reader;
    for (const LayoutRecord& childRecord : record.children) {
        NodeReader* childReader = nullptr;
        Node* child = build(childRecord, &childReader);
        if (reader) {
            reader->attachChild(node, child, childRecord);
        } else {
            node->addChild(child, child->getLocalZOrder());
        }
    }
    return node;
}

Node* LayoutLoader::createNode(const std::string& file) {
    auto layout = load(file);
    if (!layout) return nullptr;
    NodeReader* reader = nullptr;
    return build(layout->root, &reader);
}

ActionTimeline* LayoutLoader::createTimeline(const std::string& file) {
    auto layout = load(file);
    if (!layout) return nullptr;
    return ActionTimeline::create(layout->timeline);
}

}  // namespace engine
