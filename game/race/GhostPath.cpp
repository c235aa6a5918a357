#include "game/race/GhostPath.h"

#include <charconv>
#include <cmath>

#include "engine/base/Log.h"
#include "game/server/JsonText.h"
#include "rapidjson/document.h"

namespace game {

namespace {

const char* const kAngle = "angle";
const char* const kX = "x";
const char* const kY = "y";
const char* const kValue = "value";

float mapFloat(const engine::ValueMap& map, const char* key) {
    const auto it = map.find(key);
    return it == map.end() ? 0.0f : it->second.asFloat();
}

// JSON has no words for infinity or NaN; "%f" would write "inf"/"nan" and the server would
// store a ghost that can never be read back. A sample that went non-finite is written as 0.
double finiteOrZero(float v) {
    return std::isfinite(v) ? static_cast<double>(v) : 0.0;
}

float jsonFloat(const rapidjson::Value& object, const char* key) {
    const auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsNumber()) return 0.0f;
    return static_cast<float>(it->value.GetDouble());
}

// Appends v as printf's "%f" would in the C locale (six decimals). std::to_chars is used in
// place of printf because it ignores the process locale (a decimal comma would break the JSON)
// and is several times faster.
void appendFixed(std::string& text, float v) {
    char digits[64];  // the longest finite float in fixed notation is 47 characters
    const auto result =
        std::to_chars(digits, digits + sizeof digits, finiteOrZero(v), std::chars_format::fixed, 6);
    text.append(digits, result.ptr);
}

}  // namespace

GhostPoint::GhostPoint(const engine::ValueMap& map)
    : angle(mapFloat(map, kAngle)),
      x(mapFloat(map, kX)),
      y(mapFloat(map, kY)),
      value(mapFloat(map, kValue)) {}

engine::ValueMap GhostPoint::asValueMap() const {
    return engine::ValueMap{{kAngle, engine::Value(angle)},
                            {kX, engine::Value(x)},
                            {kY, engine::Value(y)},
                            {kValue, engine::Value(value)}};
}

GhostPath GhostPath::create(const engine::ValueVector& list) {
    GhostPath path;
    path.points.reserve(list.size());
    for (const engine::Value& element : list) path.points.emplace_back(element.asValueMap());
    return path;
}

engine::ValueVector GhostPath::asValueVector() const {
    engine::ValueVector list;
    list.reserve(points.size());
    for (const GhostPoint& point : points) list.emplace_back(point.asValueMap());
    return list;
}

std::string GhostPath::asJsonString() const {
    std::string text;
    text.reserve(2 + points.size() * 72);
    text += '[';
    for (size_t n = 0; n < points.size(); ++n) {
        const GhostPoint& p = points[n];
        if (n > 0) text += ',';
        text += "{\"angle\":";
        appendFixed(text, p.angle);
        text += ",\"x\":";
        appendFixed(text, p.x);
        text += ",\"y\":";
        appendFixed(text, p.y);
        text += ",\"value\":";
        appendFixed(text, p.value);
        text += '}';
    }
    text += ']';
    return text;
}

std::optional<GhostPath> GhostPath::fromJson(const rapidjson::Value& json) {
    if (!json.IsArray()) {
        engine::logLine("[EE] Ghost path format error: the ghost is not a JSON array.");
        return std::nullopt;
    }
    GhostPath path;
    path.points.reserve(json.Size());
    for (const rapidjson::Value& element : json.GetArray()) {
        if (!element.IsObject()) {
            path.points.emplace_back();
            continue;
        }
        path.points.emplace_back(jsonFloat(element, kAngle), jsonFloat(element, kX), jsonFloat(element, kY),
                                 jsonFloat(element, kValue));
    }
    return path;
}

std::optional<GhostPath> GhostPath::fromJsonString(const std::string& text) {
    rapidjson::Document document;
    if (!parseJsonText(text, document, "Ghost path")) return std::nullopt;
    return fromJson(document);
}

}  // namespace game
