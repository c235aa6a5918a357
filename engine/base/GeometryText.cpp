/*
 * Reads each text form in one left-to-right pass: every call makes its own Scanner and chains its
 * reads with &&, so the first mismatch stops the rest and gives nullopt.
 */
#include "engine/base/GeometryText.h"

#include <charconv>
#include <cmath>

namespace engine {
namespace {

// A cursor over the text; every read skips the spaces before what it reads.
struct Scanner {
    std::string_view text;
    size_t at = 0;

    void skipSpaces() {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    }
    // A mismatch leaves the cursor past the spaces but before the other character; nothing
    // rewinds, since callers give up on the first false.
    bool take(char c) {
        skipSpaces();
        if (at >= text.size() || text[at] != c) return false;
        ++at;
        return true;
    }
    bool number(float& out) {
        skipSpaces();
        // std::from_chars takes a leading '-' but no '+'.
        if (at < text.size() && text[at] == '+') ++at;
        double value = 0;
        const char* begin = text.data() + at;
        auto [ptr, ec] = std::from_chars(begin, text.data() + text.size(), value);
        // The bound keeps the narrowing below finite: 1e39 is a valid double but exceeds the
        // largest float, about 3.4e38.
        if (ec != std::errc() || !std::isfinite(value) || std::fabs(value) > 3.0e38) return false;
        at += static_cast<size_t>(ptr - begin);
        out = static_cast<float>(value);
        return true;
    }
    // "{a, b}"
    bool pair(float& a, float& b) { return take('{') && number(a) && take(',') && number(b) && take('}'); }
    bool atEnd() {
        skipSpaces();
        return at == text.size();
    }
};

}  // namespace

std::optional<Vec2> pointFromString(std::string_view text) {
    Scanner in{text};
    Vec2 p;
    if (!in.pair(p.x, p.y) || !in.atEnd()) return std::nullopt;
    return p;
}

std::optional<Size> sizeFromString(std::string_view text) {
    Scanner in{text};
    Size s;
    if (!in.pair(s.width, s.height) || !in.atEnd()) return std::nullopt;
    return s;
}

std::optional<Rect> rectFromString(std::string_view text) {
    Scanner in{text};
    Rect r;
    // The outer braces and middle comma are taken here; pair takes each inner "{a, b}" whole.
    if (!in.take('{') || !in.pair(r.origin.x, r.origin.y) || !in.take(',') ||
        !in.pair(r.size.width, r.size.height) || !in.take('}') || !in.atEnd()) {
        return std::nullopt;
    }
    return r;
}

}  // namespace engine
