#pragma once
// One node of a layout file as read: its class, its attributes (as text) and its children.
// Typed getters parse an attribute on demand; a value that does not parse logs one "[EE]" line
// naming the file, line and attribute, and the getter returns its fallback.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

struct LayoutRecord {
    std::string className;
    std::vector<std::pair<std::string, std::string>> attributes;  // in file order
    std::vector<LayoutRecord> children;
    std::string file;  // for messages
    int line = 0;

    bool has(const std::string& key) const { return find(key) != nullptr; }
    const std::string* find(const std::string& key) const;

    std::string getString(const std::string& key, const std::string& fallback = "") const;
    float getFloat(const std::string& key, float fallback) const;
    int getInt(const std::string& key, int fallback) const;
    bool getBool(const std::string& key, bool fallback) const;
    /// "x,y"
    std::optional<Vec2> getVec2(const std::string& key) const;
    /// "w,h"
    std::optional<Size> getSize(const std::string& key) const;
    /// "r,g,b" (alpha 255) or "r,g,b,a", each 0..255, or "#rrggbb" / "#rrggbbaa".
    std::optional<Color4B> getColor(const std::string& key) const;
    /// "x,y,w,h"
    std::optional<Rect> getRect(const std::string& key) const;

    /// Logs a bad value of an attribute of this record.
    void reportBadValue(const std::string& key, const std::string& expected) const;
};

/// Parses "a,b,..." into exactly n finite floats.
bool parseFloats(const std::string& text, float* out, int n);

}  // namespace engine
