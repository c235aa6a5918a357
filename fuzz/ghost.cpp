// The ghost path in both its outside forms, on any text. As JSON text (what the server sends):
// a path read back from its own text reads back the same again (six decimals settle after one
// round). As the dictionary form (what the profile stores, here read from a property list):
// the path survives a round trip through the dictionary form exactly. The two forms agree.

#include <cstring>
#include <optional>

#include "engine/base/Plist.h"
#include "fuzz/FuzzSupport.h"
#include "game/race/GhostPath.h"

using game::GhostPath;

namespace {

// Equal to the bit: a sample that went NaN must not make a round trip look broken.
bool samePath(const GhostPath& a, const GhostPath& b) {
    return a.points.size() == b.points.size() &&
           (a.points.empty() ||
            std::memcmp(a.points.data(), b.points.data(), a.points.size() * sizeof(game::GhostPoint)) == 0);
}

void checkJsonForm(const std::string& text) {
    const std::optional<GhostPath> read = GhostPath::fromJsonString(text);
    if (!read) return;
    const std::optional<GhostPath> once = GhostPath::fromJsonString(read->asJsonString());
    FUZZ_CHECK(once.has_value() && once->size() == read->size());
    const std::optional<GhostPath> twice = GhostPath::fromJsonString(once->asJsonString());
    FUZZ_CHECK(twice.has_value() && samePath(*twice, *once));
    FUZZ_CHECK(samePath(GhostPath::create(once->asValueVector()), *once));
}

void checkDictionaryForm(const std::string& text) {
    const std::optional<engine::ValueVector> list = engine::plist::parseVector(text, "input");
    if (!list) return;
    const GhostPath path = GhostPath::create(*list);
    FUZZ_CHECK(path.size() == list->size());
    FUZZ_CHECK(samePath(GhostPath::create(path.asValueVector()), path));
    const std::optional<GhostPath> wire = GhostPath::fromJsonString(path.asJsonString());
    FUZZ_CHECK(wire.has_value() && wire->size() == path.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::text(data, size);
    checkJsonForm(text);
    checkDictionaryForm(text);
    return 0;
}
