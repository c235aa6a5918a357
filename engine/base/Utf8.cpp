/*
 * Checks, reads and writes UTF-8 one character at a time, keeping no state between calls.
 * sequenceLength holds the rules for what is well-formed; firstInvalid and decode both rely on it,
 * so they accept and reject the same bytes. append works the other way, from code point to bytes,
 * and length counts characters without validating.
 */
#include "engine/base/Utf8.h"

namespace engine::utf8 {

size_t sequenceLength(std::string_view text, size_t pos) {
    if (pos >= text.size()) return 0;
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned c = byte(pos);
    if (c < 0x80) return 1;
    // Continuation bytes (0x80 to 0xBF), C0, C1 and anything above F4 cannot start a character, so
    // they give 0.
    const size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || pos + n > text.size()) return 0;
    const unsigned lo = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;  // no overlong forms
    const unsigned hi = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;  // no surrogates, nothing past U+10FFFF
    if (byte(pos + 1) < lo || byte(pos + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k) {
        if ((byte(pos + k) & 0xC0) != 0x80) return 0;
    }
    return n;
}

size_t firstInvalid(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const size_t n = sequenceLength(text, pos);
        if (n == 0) return pos;
        pos += n;
    }
    return std::string_view::npos;
}

uint32_t decode(std::string_view text, size_t& pos) {
    const size_t n = sequenceLength(text, pos);
    if (n == 0) {
        // Moving on by one byte keeps a caller's loop advancing: a cut-off E2 82 decodes as two
        // replacements. This happens at the end of the text too, so callers test pos first.
        ++pos;
        return kReplacement;
    }
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[pos + k]); };
    static constexpr unsigned kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    uint32_t code = byte(0) & kLeadMask[n];
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    for (size_t k = 1; k < n; ++k) code = (code << 6) | (byte(k) & 0x3F);
    pos += n;
    return code;
}

void append(std::string& out, uint32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

size_t length(std::string_view text) {
    size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace engine::utf8
