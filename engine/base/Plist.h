#pragma once
// XML property lists: dict, array, string, integer, real, true, false (and date, read as a
// string). Reading is tolerant of whitespace and comments but refuses documents it cannot
// represent faithfully: not well-formed XML, a root of the wrong type, nesting deeper than
// kMaxDepth, integers outside 64 bits, non-finite reals, invalid UTF-8. A refused document
// logs one "[EE]" line naming its source and gives an empty result.
// Writing sorts dictionary keys so files diff cleanly. Any thread.

#include <optional>
#include <string>

#include "engine/base/Value.h"

namespace engine::plist {

constexpr int kMaxDepth = 256;

/// Parses a document whose root is a dict. `source` names the document in error lines.
std::optional<ValueMap> parseMap(const std::string& xml, const std::string& source);
/// Parses a document whose root is an array.
std::optional<ValueVector> parseVector(const std::string& xml, const std::string& source);
/// Parses a document with a root of any kind.
std::optional<Value> parse(const std::string& xml, const std::string& source);

/// Reads the file at a full path; an empty map (and one "[EE]" line) when it is missing or refused.
ValueMap readMapFile(const std::string& path);
ValueVector readVectorFile(const std::string& path);

/// The document text of a value (a map or vector root, or any value).
std::string serialize(const Value& root);
/// Writes the value to the file at path, replacing it atomically. False on failure (logged).
[[nodiscard]] bool writeFile(const Value& root, const std::string& path);

}  // namespace engine::plist
