#pragma once
// Finding the track entries' ghosts in a profile's text without reading their samples: what
// lets the profile load defer them (see game/state/ProfileFile.h).
//
// The scan walks the text element by element, as the property-list reader reads it, and
// jumps over each track entry's "ghost" array ("tracks" → entry → "ghost") with a byte search
// instead of reading its samples. It follows only the layout the profile writer produces and
// hand edits that keep to it: property-list elements without attributes (but <plist>'s), text
// only in keys and scalars, keys without carriage returns and without references but those the
// writer writes ("&amp;", "&lt;", "&gt;", "&#N;" up to 127; keys are compared as the reader
// reads them), no comments, CDATA or processing instructions after the prolog, no nested array
// in a ghost, no key twice in the top dictionary, in "tracks" or in a track entry. Whatever
// the writer writes is within it. Anything else refuses the text, and the caller reads it in
// full with the property-list reader. Within that layout each span is exactly the array the
// reader would find there, so the text without the spans reads as the rest of the profile.
//
// Threads: no shared state; any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game::ghostscan {

/// A track entry's "ghost" list as it lies in the text.
struct Span {
    std::string key;  ///< the track entry's key under "tracks"
    size_t cut;       ///< where its "<key>ghost</key>" starts
    size_t array;     ///< where its "<array>" starts
    size_t end;       ///< just past its "</array>"
};

/// The spans of every track entry's ghost in text, in text order; nothing when the text is not
/// laid out as the scan expects (an empty list when it is, but holds no ghost).
std::optional<std::vector<Span>> findGhosts(std::string_view text);

/// The text without each span's key and array: the rest of the profile.
std::string withoutGhosts(std::string_view text, const std::vector<Span>& spans);

}  // namespace game::ghostscan
