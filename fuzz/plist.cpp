// The property-list reader on any text: it never crashes, and what it accepts survives a round
// trip through the writer: the text written reads back as an equal value, and writing that
// value again gives the same text.

#include <optional>

#include "engine/base/Plist.h"
#include "engine/base/Value.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<engine::Value> value = engine::plist::parse(fuzz::text(data, size), "input");
    if (!value) return 0;
    const std::string written = engine::plist::serialize(*value);
    const std::optional<engine::Value> again = engine::plist::parse(written, "written");
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == *value);
    FUZZ_CHECK(engine::plist::serialize(*again) == written);
    return 0;
}
