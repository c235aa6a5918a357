#pragma once
// XML property lists: dict, array, string, integer, real, true, false (and date, read as a
// string). docs/values-and-files.md describes the format in full.
//
// Reading is tolerant where that loses nothing: an XML declaration, a doctype, comments,
// processing instructions, a byte-order mark, CDATA sections, whitespace around numbers, a
// '+' sign, elements that stand outside a value's place (ignored), a repeated key (the last
// value wins), a root value without the <plist> wrapper. It refuses what it cannot represent
// faithfully: text that is not well-formed XML (truncated, mismatched tags, a NUL byte,
// content after the root), an element that is not a value where a value must be, a key
// without a value, nesting of values deeper than kMaxDepth below the root, integers outside
// 64 bits, reals that are not finite (1e999, inf, nan), invalid UTF-8 or character
// references to characters that cannot be in a document. A refused document logs exactly one
// line, "[EE] Can't read property list <source>: <reason>", and gives no result.
// The reader keeps its own stack, not the thread's, and refuses a document whose elements of
// any kind (ignored ones too) nest deeper than kMaxElementDepth as soon as it meets the limit:
// its memory stays proportional to the file, whatever the file holds.
//
// Writing sorts dictionary keys (byte order) so files diff cleanly, and never produces what
// the reader would refuse: NaN is written as 0, infinities as the largest finite double of
// their sign, invalid UTF-8 and NUL as U+FFFD. Floats keep their own shortest form, doubles
// theirs; every real reads back as a double.
//
// Every call may be made from any thread; they share no state.

#include <optional>
#include <string>

#include "engine/base/Value.h"

namespace engine::plist {

/// Most containers a value may sit inside: the root value is at depth 0, so a document holds
/// at most kMaxDepth + 1 nested dicts and arrays.
constexpr int kMaxDepth = 256;
/// Most elements that may be open at once, the <plist> wrapper and ignored elements included.
/// Far above any real file (its values stop at kMaxDepth).
constexpr int kMaxElementDepth = 1024;

/// Parses a document whose root is a dict. `source` names the document in the error line; a
/// root of another kind is refused ("root is vector, not a dict").
std::optional<ValueMap> parseMap(const std::string& xml, const std::string& source);
/// Parses a document whose root is an array; a root of another kind is refused.
std::optional<ValueVector> parseVector(const std::string& xml, const std::string& source);
/// Parses a document with a root of any kind.
std::optional<Value> parse(const std::string& xml, const std::string& source);

/// Reads the file at a full path. An empty result and one "[EE]" line naming the path when it
/// is missing ("no such file") or refused; an empty dict or array reads as empty and logs
/// nothing.
ValueMap readMapFile(const std::string& path);
ValueVector readVectorFile(const std::string& path);

/// The document text of a value (usually a map or vector; any value may be the root).
std::string serialize(const Value& root);
/// Writes the value to the file at path through FileUtils::writeFileAtomically. False on
/// failure (logged there); the old file is then untouched.
[[nodiscard]] bool writeFile(const Value& root, const std::string& path);

}  // namespace engine::plist
