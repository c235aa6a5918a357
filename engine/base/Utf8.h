#pragma once
// UTF-8 as the engine accepts it: well-formed only (no overlong forms, no surrogates, nothing
// above U+10FFFF). One place for the rules, so that files, text fields and the Java bridge agree
// on what a character is. Pure functions; any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::utf8 {

constexpr uint32_t kReplacement = 0xFFFD;

/// Bytes of the well-formed character that starts at text[pos] (1 to 4), or 0 when none does.
size_t sequenceLength(std::string_view text, size_t pos);
/// Offset of the first byte that is not part of well-formed UTF-8, or npos.
size_t firstInvalid(std::string_view text);
inline bool isValid(std::string_view text) {
    return firstInvalid(text) == std::string_view::npos;
}
/// The character at text[pos], moving pos past it; a byte that starts no well-formed character
/// gives kReplacement and moves pos by one.
uint32_t decode(std::string_view text, size_t& pos);
/// Appends the code point's bytes (a surrogate or a value above U+10FFFF appends U+FFFD).
void append(std::string& out, uint32_t codePoint);
/// Characters in well-formed text (continuation bytes are not counted).
size_t length(std::string_view text);

}  // namespace engine::utf8
