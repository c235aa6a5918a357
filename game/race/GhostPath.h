#pragma once
// A ghost path: the recording of one run, sampled seven times a second, and its two outside
// forms. The dictionary form is what the profile stores (a list of maps with the float entries
// "angle", "x", "y", "value"); the JSON text is what travels to and from the server:
//   [{"angle":-1.500000,"x":100.000000,"y":200.000000,"value":0.500000},...]
// with six decimals per number, "," between samples and no white space anywhere.
//
// Plain value types, copied freely. No shared state: any thread, one object per thread.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "rapidjson/fwd.h"

namespace game {

/// One sample of a run.
struct GhostPoint {
    float angle = 0.0f;  ///< the skier's heading, radians
    float x = 0.0f;      ///< position, layout units
    float y = 0.0f;      ///< position, layout units
    float value = 0.0f;  ///< the push amount, 0 to 1

    GhostPoint() = default;
    GhostPoint(float angle, float x, float y, float value) : angle(angle), x(x), y(y), value(value) {}
    /// From the dictionary form: each entry read as a float; a missing entry (or one that is no
    /// number) reads as 0.
    explicit GhostPoint(const engine::ValueMap& map);

    /// The dictionary form: the float entries "angle", "x", "y", "value".
    engine::ValueMap asValueMap() const;

    bool operator==(const GhostPoint& o) const {
        return angle == o.angle && x == o.x && y == o.y && value == o.value;
    }
    bool operator!=(const GhostPoint& o) const { return !(*this == o); }
};

/// An ordered list of samples.
struct GhostPath {
    /// The most samples a stored or received path may hold: over an hour at seven a second
    /// (a race records 800-2,100). The profile refuses longer ones.
    static constexpr size_t kMaxPoints = 30000;

    std::vector<GhostPoint> points;

    /// One sample per element of list, in order; each element is taken as a dictionary (an
    /// element of another kind gives an all-zero sample, so sample times stay in step).
    static GhostPath create(const engine::ValueVector& list);

    /// The dictionary form: one map per sample, in order.
    engine::ValueVector asValueVector() const;

    /// The JSON text form (see the top of this file). An empty path gives "[]"; the upload
    /// sends only paths with at least one sample.
    std::string asJsonString() const;

    /// Reads a parsed JSON array back: one sample per element, in order, the element's numbers
    /// "angle", "x", "y" and "value" read as floating point (a missing or non-number member
    /// reads as 0; an element that is not an object gives an all-zero sample). Nothing (and one
    /// "[EE]" line) when json is not an array.
    static std::optional<GhostPath> fromJson(const rapidjson::Value& json);

    /// Parses text as outside JSON (parseJsonText: any text is safe) and reads it with
    /// fromJson. Nothing (and one "[EE] Ghost path format error: ..." line) when the text is not
    /// JSON, nests too deeply or is not an array; the caller then keeps whatever ghost it had.
    static std::optional<GhostPath> fromJsonString(const std::string& text);

    bool empty() const { return points.empty(); }
    size_t size() const { return points.size(); }
    bool operator==(const GhostPath& o) const { return points == o.points; }
    bool operator!=(const GhostPath& o) const { return !(*this == o); }
};

}  // namespace game
