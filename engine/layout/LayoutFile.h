#pragma once
// A parsed layout file: the root record of its node tree and its timeline.

#include <memory>
#include <optional>
#include <string>

#include "engine/layout/LayoutRecord.h"
#include "engine/layout/Timeline.h"

namespace engine {

struct LayoutFile {
    LayoutRecord root;
    std::shared_ptr<const TimelineData> timeline;
};

/// Parses the text of a layout file; `source` names it in messages. nullopt (one "[EE]" line)
/// when the text is refused.
std::optional<LayoutFile> parseLayout(const std::string& text, const std::string& source, int maxDepth);

}  // namespace engine
