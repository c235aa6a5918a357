// Reads the engine's XML layout format into records and timeline data (docs/layout-format.md).

#include <algorithm>
#include <cstring>
#include <vector>

#include <pugixml.hpp>

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/layout/LayoutFile.h"

namespace engine {
namespace {

// Line numbers of byte offsets, from a table of where each line starts.
class LineTable {
public:
    explicit LineTable(const std::string& text) {
        starts_.push_back(0);
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') starts_.push_back(i + 1);
        }
    }
    // Counts the line starts at or before the offset, which is the 1-based line number. For
    // "ab\ncd" starts_ is {0, 3}: offset 2 gives 1 and offset 3 gives 2. A negative offset,
    // pugixml's mark for an unknown position, gives 0.
    int lineOf(ptrdiff_t offset) const {
        if (offset < 0) return 0;
        auto after = std::upper_bound(starts_.begin(), starts_.end(), static_cast<size_t>(offset));
        return static_cast<int>(after - starts_.begin());
    }

private:
    std::vector<size_t> starts_;
};

// Holds the state of one parse. source and lines are references, so both must outlive the parser.
// The read methods return false at the first problem and their callers pass that straight up, with
// the reason left in error.
struct Parser {
    const std::string& source;
    const LineTable& lines;
    int maxDepth;
    std::string error;

    int lineOf(pugi::xml_node node) const { return lines.lineOf(node.offset_debug()); }

    bool fail(pugi::xml_node node, const std::string& why) {
        // Keeps the first message, and returns false so that a caller can report and leave in one
        // statement.
        if (error.empty()) error = "line " + std::to_string(lineOf(node)) + ": " + why;
        return false;
    }

    // Fills out from one <node> and recurses for its child nodes. The top node has depth 1, so
    // with maxDepth 128 the 128th level is read and the 129th refused. On failure out may be half
    // filled; parseLayout then drops the whole file.
    bool readNode(pugi::xml_node xml, LayoutRecord& out, int depth) {
        if (depth > maxDepth) return fail(xml, "nodes nested deeper than " + std::to_string(maxDepth));
        out.className = xml.attribute("class").value();
        if (out.className.empty()) return fail(xml, "<node> without class");
        out.file = source;
        out.line = lineOf(xml);
        for (pugi::xml_attribute a : xml.attributes()) {
            // Character references can spell what the raw text may not (&#xD800;).
            if (!utf8::isValid(a.value()))
                return fail(xml, "invalid UTF-8 in attribute " + std::string(a.name()));
            if (std::strcmp(a.name(), "class") != 0) out.attributes.emplace_back(a.name(), a.value());
        }
        for (pugi::xml_node child : xml.children()) {
            // Text and other non-element content inside a node is passed over without an error.
            if (child.type() != pugi::node_element) continue;
            if (std::strcmp(child.name(), "node") != 0) {
                return fail(child, "unexpected <" + std::string(child.name()) + "> inside <node>");
            }
            // The child is built in place. The reference from back() stays valid during the
            // recursion because that call appends to the child's own children, not to this vector.
            out.children.emplace_back();
            if (!readNode(child, out.children.back(), depth + 1)) return false;
        }
        return true;
    }

    // Reads a frame number from 0 to 1000000 and leaves out unchanged on failure. A missing
    // attribute reads as "", where strtol consumes nothing; *end catches trailing characters as in
    // "12x"; a value too large for long is clamped by strtol and then fails the range check.
    bool number(pugi::xml_node node, const char* attr, int& out) {
        pugi::xml_attribute a = node.attribute(attr);
        char* end = nullptr;
        long v = std::strtol(a.value(), &end, 10);
        if (!a || end == a.value() || *end || v < 0 || v > 1000000) {
            return fail(node, std::string("attribute ") + attr + " must be a frame number");
        }
        out = static_cast<int>(v);
        return true;
    }

    bool readKey(pugi::xml_node xml, TimelineProperty property, TimelineKey& key) {
        if (!number(xml, "frame", key.frame)) return false;
        const char* value = xml.attribute("value").value();
        float f[2] = {0, 0};
        switch (property) {
            case TimelineProperty::Position:
            case TimelineProperty::Scale:
                // A scale may be one number for both axes: "2" fails as a pair, passes as a single
                // value and becomes 2,2. A position has no such short form.
                if (!parseFloats(value, f, 2)) {
                    if (property == TimelineProperty::Position || !parseFloats(value, f, 1)) {
                        return fail(xml, "key value must be \"x,y\"");
                    }
                    f[1] = f[0];
                }
                break;
            case TimelineProperty::Rotation:
            case TimelineProperty::Opacity:
                if (!parseFloats(value, f, 1)) return fail(xml, "key value must be a number");
                break;
            case TimelineProperty::Visible:
                // strcmp gives 0 on a match, so this is true only when the value equals neither
                // word.
                if (std::strcmp(value, "true") && std::strcmp(value, "false")) {
                    return fail(xml, "key value must be true or false");
                }
                f[0] = std::strcmp(value, "true") == 0 ? 1.0f : 0.0f;
                break;
            case TimelineProperty::Image:
                if (!utf8::isValid(value)) return fail(xml, "invalid UTF-8");
                key.image = value;
                break;
        }
        // Rotation, opacity and visibility leave b at 0; an image key leaves both numbers at 0.
        key.a = f[0], key.b = f[1];
        return true;
    }

    bool readTimeline(pugi::xml_node xml, TimelineData& out) {
        if (!number(xml, "duration", out.duration)) return false;
        for (pugi::xml_node child : xml.children()) {
            if (child.type() != pugi::node_element) continue;
            if (!std::strcmp(child.name(), "animation")) {
                AnimationInfo info;
                info.name = child.attribute("name").value();
                if (info.name.empty()) return fail(child, "<animation> without name");
                if (!number(child, "start", info.startIndex) || !number(child, "end", info.endIndex))
                    return false;
                // Equal start and end frames are accepted.
                if (info.endIndex < info.startIndex) return fail(child, "animation ends before it starts");
                out.animations.push_back(std::move(info));
            } else if (!std::strcmp(child.name(), "track")) {
                if (!readTrack(child, out)) return false;
            } else {
                return fail(child, "unexpected <" + std::string(child.name()) + "> inside <timeline>");
            }
        }
        return true;
    }

    // Appends the track to out only after its property and keys have been read. A track without
    // keys is kept with an empty list.
    bool readTrack(pugi::xml_node xml, TimelineData& out) {
        static const std::pair<const char*, TimelineProperty> kProperties[] = {
            {"position", TimelineProperty::Position}, {"scale", TimelineProperty::Scale},
            {"rotation", TimelineProperty::Rotation}, {"opacity", TimelineProperty::Opacity},
            {"visible", TimelineProperty::Visible},   {"image", TimelineProperty::Image}};
        TimelineTrack track;
        track.nodePath = xml.attribute("node").value();
        const char* property = xml.attribute("property").value();
        // A missing property attribute reads as "" and matches no entry, so it is refused like an
        // unknown name.
        auto found = std::find_if(std::begin(kProperties), std::end(kProperties),
                                  [&](const auto& p) { return !std::strcmp(p.first, property); });
        if (found == std::end(kProperties))
            return fail(xml, "unknown track property \"" + std::string(property) + "\"");
        track.property = found->second;
        for (pugi::xml_node key : xml.children("key")) {
            track.keys.emplace_back();
            if (!readKey(key, track.property, track.keys.back())) return false;
        }
        // Keys may stand in any order in the file but leave here sorted by frame. The sort is
        // stable, so keys of the same frame keep their file order: frames 10, 0, 10 become 0, 10,
        // 10 with the earlier-written 10 first.
        std::stable_sort(track.keys.begin(), track.keys.end(),
                         [](const TimelineKey& a, const TimelineKey& b) { return a.frame < b.frame; });
        out.tracks.push_back(std::move(track));
        return true;
    }
};

// Walks the document with a loop, so its own stack use does not grow with the nesting. depth is 0
// at the top level and rises by one per descent: <layout> with three nested <node> gives 3, and
// text counts as a level too. The caller allows two levels beyond maxDepth, which leaves the exact
// limit, reported with a line number, to readNode.
int elementDepth(const pugi::xml_document& doc) {
    int depth = 0, deepest = 0;
    pugi::xml_node node = doc.first_child();
    while (node) {
        if (node.first_child()) {
            node = node.first_child();
            deepest = std::max(deepest, ++depth);
            continue;
        }
        // Climbs until a node with a next sibling is found; reaching the document itself means the
        // walk is complete.
        while (node && !node.next_sibling()) {
            node = node.parent();
            --depth;
            if (node == doc) return deepest;
        }
        if (node) node = node.next_sibling();
    }
    return deepest;
}

}  // namespace

// A failed check logs one line and returns at once, so nothing partly read gets out. source is
// used only for messages and for the records' file field.
std::optional<LayoutFile> parseLayout(const std::string& text, const std::string& source, int maxDepth) {
    LineTable lines(text);
    // Checked on the raw text: names, values and text between tags all stay well-formed.
    if (size_t bad = utf8::firstInvalid(text); bad != std::string::npos) {
        log("[EE] Can't load layout %s: invalid UTF-8 at line %d", source.c_str(),
            lines.lineOf(static_cast<ptrdiff_t>(bad)));
        return std::nullopt;
    }
    pugi::xml_document doc;
    // As a fragment, so that text outside the root element is kept, and refused below.
    pugi::xml_parse_result parsed = doc.load_buffer(
        text.data(), text.size(), pugi::parse_default | pugi::parse_fragment, pugi::encoding_utf8);
    if (!parsed) {
        log("[EE] Can't load layout %s: %s at offset %lld", source.c_str(), parsed.description(),
            static_cast<long long>(parsed.offset));
        return std::nullopt;
    }
    // Check the depth before walking recursively, so a hostile file cannot exhaust the stack.
    if (elementDepth(doc) > maxDepth + 2) {
        log("[EE] Can't load layout %s: nodes nested deeper than %d", source.c_str(), maxDepth);
        return std::nullopt;
    }
    // Whitespace alone outside the root is dropped by parse_default and does not count as text. An
    // empty file leaves the count at 0 and is refused below.
    int elements = 0;
    for (pugi::xml_node n : doc.children()) {
        if (n.type() == pugi::node_element) ++elements;
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            elements = 2;  // text outside the root
    }
    if (elements != 1) {
        log("[EE] Can't load layout %s: not one root element", source.c_str());
        return std::nullopt;
    }
    pugi::xml_node root = doc.document_element();
    Parser parser{source, lines, maxDepth, {}};
    if (std::strcmp(root.name(), "layout") != 0) {
        log("[EE] Can't load layout %s: the root element is <%s>, not <layout>", source.c_str(), root.name());
        return std::nullopt;
    }
    pugi::xml_node tree = root.child("node");
    if (!tree) {
        log("[EE] Can't load layout %s: no <node> in <layout>", source.c_str());
        return std::nullopt;
    }
    LayoutFile file;
    // Allocated even when the file has no <timeline>, so a returned LayoutFile has a non-null
    // timeline.
    auto timeline = std::make_shared<TimelineData>();
    // The timeline is read only if the tree succeeded, so the error logged below belongs to the
    // earlier failure.
    bool ok = parser.readNode(tree, file.root, 1);
    if (ok) {
        if (pugi::xml_node xml = root.child("timeline")) ok = parser.readTimeline(xml, *timeline);
    }
    if (!ok) {
        log("[EE] Can't load layout %s: %s", source.c_str(), parser.error.c_str());
        return std::nullopt;
    }
    file.timeline = std::move(timeline);
    return file;
}

}  // namespace engine
