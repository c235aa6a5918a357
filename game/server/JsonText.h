#pragma once
// Parsing JSON text that comes from outside the game: the servers' replies and the ghost paths
// they hand out. Such a text may be anything, so the parse must hold whatever arrives.
//
// The text is parsed with RapidJSON's iterative parser, which keeps its stack on the heap, and
// arrays and objects may nest at most kMaxJsonDepth deep: a deeper text is refused as soon as
// the parser meets the limit, before any more of it is built. Nothing that reads the document
// afterwards can then recurse deeply either (RapidJSON's own comparison, copy and writing do).
//
// No shared state: any thread, one document per thread.

#include <string>

#include "rapidjson/fwd.h"

namespace game {

/// Most arrays and objects that may enclose a value of an outside JSON text (the root counts
/// as one). The replies and ghosts the game reads nest four at most.
constexpr int kMaxJsonDepth = 64;

/// Parses text into document. False, with exactly one line
///   [EE] <what> format error: <reason> (at offset N).
/// when the text is no JSON, nests deeper than kMaxJsonDepth ("nesting deeper than 64 levels")
/// or holds a NUL character (the parser would take it for the end of the text); the document
/// is then null.
[[nodiscard]] bool parseJsonText(const std::string& text, rapidjson::Document& document, const char* what);

}  // namespace game
