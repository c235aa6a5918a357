#include "engine/base/Plist.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <pugixml.hpp>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine::plist {
namespace {

bool validUtf8(const char* s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        unsigned c = *p;
        int extra = 0;
        unsigned min = 0;
        if (c < 0x80) {
            ++p;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, c &= 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, c &= 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, c &= 0x07;
        } else {
            return false;
        }
        ++p;
        for (int k = 0; k < extra; ++k, ++p) {
            if ((*p & 0xC0) != 0x80) return false;
            c = (c << 6) | (*p & 0x3F);
        }
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    }
    return true;
}

struct Reader {
    const std::string& source;
    std::string error;

    bool fail(const std::string& why) {
        if (error.empty()) error = why;
        return false;
    }

    bool text(pugi::xml_node node, std::string& out) {
        const char* s = node.child_value();
        if (!validUtf8(s)) return fail("invalid UTF-8 in <" + std::string(node.name()) + ">");
        out = s;
        return true;
    }

    bool read(pugi::xml_node node, Value& out, int depth) {
        if (depth > kMaxDepth) return fail("nesting deeper than " + std::to_string(kMaxDepth));
        const char* name = node.name();
        if (!std::strcmp(name, "dict")) return readDict(node, out, depth);
        if (!std::strcmp(name, "array")) return readArray(node, out, depth);
        if (!std::strcmp(name, "string") || !std::strcmp(name, "date")) {
            std::string s;
            if (!text(node, s)) return false;
            out = Value(std::move(s));
            return true;
        }
        if (!std::strcmp(name, "integer")) return readInteger(node, out);
        if (!std::strcmp(name, "real")) return readReal(node, out);
        if (!std::strcmp(name, "true")) return out = Value(true), true;
        if (!std::strcmp(name, "false")) return out = Value(false), true;
        return fail("unknown element <" + std::string(name) + ">");
    }

    bool readInteger(pugi::xml_node node, Value& out) {
        std::string s = node.child_value();
        s.erase(0, s.find_first_not_of(" \t\r\n"));
        s.erase(s.find_last_not_of(" \t\r\n") + 1);
        errno = 0;
        char* end = nullptr;
        long long v = std::strtoll(s.c_str(), &end, 10);
        if (s.empty() || *end != '\0') return fail("not an integer: \"" + s.substr(0, 40) + "\"");
        if (errno == ERANGE) return fail("integer out of range: \"" + s.substr(0, 40) + "\"");
        out = Value(static_cast<int64_t>(v));
        return true;
    }

    bool readReal(pugi::xml_node node, Value& out) {
        std::string s = node.child_value();
        char* end = nullptr;
        double v = std::strtod(s.c_str(), &end);
        while (end && (*end == ' ' || *end == '\n' || *end == '\t' || *end == '\r')) ++end;
        if (s.empty() || end == s.c_str() || *end != '\0') {
            return fail("not a real: \"" + s.substr(0, 40) + "\"");
        }
        if (!std::isfinite(v)) return fail("real out of range: \"" + s.substr(0, 40) + "\"");
        out = Value(v);
        return true;
    }

    bool readDict(pugi::xml_node node, Value& out, int depth) {
        ValueMap map;
        for (pugi::xml_node key = node.child("key"); key; key = key.next_sibling("key")) {
            std::string k;
            if (!text(key, k)) return false;
            pugi::xml_node valueNode = key.next_sibling();
            if (!valueNode || !std::strcmp(valueNode.name(), "key")) {
                return fail("key \"" + k + "\" has no value");
            }
            Value v;
            if (!read(valueNode, v, depth + 1)) return false;
            map[k] = std::move(v);
        }
        out = Value(std::move(map));
        return true;
    }

    bool readArray(pugi::xml_node node, Value& out, int depth) {
        ValueVector vec;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            Value v;
            if (!read(child, v, depth + 1)) return false;
            vec.push_back(std::move(v));
        }
        out = Value(std::move(vec));
        return true;
    }
};

// Depth of the element tree, without recursion (pugixml itself parses iteratively).
int elementDepth(const pugi::xml_document& doc) {
    int depth = 0, maxDepth = 0;
    pugi::xml_node node = doc.first_child();
    while (node) {
        if (node.first_child()) {
            node = node.first_child();
            maxDepth = std::max(maxDepth, ++depth);
            continue;
        }
        while (node && !node.next_sibling()) {
            node = node.parent();
            --depth;
            if (node == doc) return maxDepth;
        }
        if (node) node = node.next_sibling();
    }
    return maxDepth;
}

}  // namespace

std::optional<Value> parse(const std::string& xml, const std::string& source) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        log("[EE] Can't read property list %s: %s at offset %lld", source.c_str(), parsed.description(),
            static_cast<long long>(parsed.offset));
        return std::nullopt;
    }
    if (elementDepth(doc) > kMaxDepth + 2) {
        log("[EE] Can't read property list %s: nesting deeper than %d", source.c_str(), kMaxDepth);
        return std::nullopt;
    }
    pugi::xml_node root = doc.child("plist");
    pugi::xml_node top = root ? root.first_child() : doc.document_element();
    while (top && top.type() != pugi::node_element) top = top.next_sibling();
    if (!top) {
        log("[EE] Can't read property list %s: no root value", source.c_str());
        return std::nullopt;
    }
    Reader reader{source, {}};
    Value value;
    if (!reader.read(top, value, 0)) {
        log("[EE] Can't read property list %s: %s", source.c_str(), reader.error.c_str());
        return std::nullopt;
    }
    return value;
}

std::optional<ValueMap> parseMap(const std::string& xml, const std::string& source) {
    auto value = parse(xml, source);
    if (!value) return std::nullopt;
    if (value->getType() != Value::Type::Map) {
        log("[EE] Can't read property list %s: root is %s, not a dict", source.c_str(),
            Value::typeName(value->getType()));
        return std::nullopt;
    }
    return std::move(value->asValueMap());
}

std::optional<ValueVector> parseVector(const std::string& xml, const std::string& source) {
    auto value = parse(xml, source);
    if (!value) return std::nullopt;
    if (value->getType() != Value::Type::Vector) {
        log("[EE] Can't read property list %s: root is %s, not an array", source.c_str(),
            Value::typeName(value->getType()));
        return std::nullopt;
    }
    return std::move(value->asValueVector());
}

ValueMap readMapFile(const std::string& path) {
    auto text = FileUtils::readFile(path);
    if (!text) {
        log("[EE] Can't read property list %s: no such file", path.c_str());
        return {};
    }
    auto map = parseMap(*text, path);
    return map ? std::move(*map) : ValueMap();
}

ValueVector readVectorFile(const std::string& path) {
    auto text = FileUtils::readFile(path);
    if (!text) {
        log("[EE] Can't read property list %s: no such file", path.c_str());
        return {};
    }
    auto vec = parseVector(*text, path);
    return vec ? std::move(*vec) : ValueVector();
}

namespace {

void writeValue(pugi::xml_node parent, const Value& value) {
    switch (value.getType()) {
        case Value::Type::Map: {
            pugi::xml_node dict = parent.append_child("dict");
            const ValueMap& map = value.asValueMap();
            std::vector<const ValueMap::value_type*> entries;
            entries.reserve(map.size());
            for (const auto& entry : map) entries.push_back(&entry);
            std::sort(entries.begin(), entries.end(),
                      [](auto* a, auto* b) { return a->first < b->first; });
            for (const auto* entry : entries) {
                dict.append_child("key").text().set(entry->first.c_str());
                writeValue(dict, entry->second);
            }
            break;
        }
        case Value::Type::Vector: {
            pugi::xml_node array = parent.append_child("array");
            for (const Value& v : value.asValueVector()) writeValue(array, v);
            break;
        }
        case Value::Type::Integer:
            parent.append_child("integer").text().set(std::to_string(value.asInt64()).c_str());
            break;
        case Value::Type::Float:
        case Value::Type::Double:
            parent.append_child("real").text().set(formatNumber(value.asDouble()).c_str());
            break;
        case Value::Type::Boolean: parent.append_child(value.asBool() ? "true" : "false"); break;
        case Value::Type::String:
            parent.append_child("string").text().set(value.asString().c_str());
            break;
        case Value::Type::Null: parent.append_child("string"); break;
    }
}

}  // namespace

std::string serialize(const Value& root) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node doctype = doc.append_child(pugi::node_doctype);
    doctype.set_value(
        "plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    pugi::xml_node plist = doc.append_child("plist");
    plist.append_attribute("version") = "1.0";
    writeValue(plist, root);
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return std::move(out).str();
}

bool writeFile(const Value& root, const std::string& path) {
    return FileUtils::writeFileAtomically(path, serialize(root));
}

}  // namespace engine::plist
