/*
 * Turns attribute text into numbers, vectors, colours and flags when a reader asks for them. The
 * getters look the key up with find: a missing attribute gives the fallback or nullopt silently,
 * while text that does not parse is also logged through reportBadValue. The float-based getters
 * share parseFloats, which is strict about the count and about trailing text.
 */
#include "engine/layout/LayoutRecord.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {

// Spaces around numbers are allowed, but the count must match: for n = 2, "1, 2" passes while "1"
// and "1,2,3" fail. Numbers are stored as they are read, so after a failure out may already hold
// the first ones.
bool parseFloats(const std::string& text, float* out, int n) {
    const char* p = text.c_str();
    for (int i = 0; i < n; ++i) {
        char* end = nullptr;
        double v = std::strtod(p, &end);
        // end == p means that no number was found. The limit lies just under the largest float,
        // about 3.4e38, so the cast below cannot overflow.
        if (end == p || !std::isfinite(v) || std::fabs(v) > 3.0e38) return false;
        out[i] = static_cast<float>(v);
        p = end;
        while (*p == ' ') ++p;
        if (i + 1 < n) {
            if (*p != ',') return false;
            ++p;
        }
    }
    while (*p == ' ') ++p;
    return *p == '\0';
}

// Returns the first match in file order. The pointer leads into attributes and is valid only until
// that vector changes.
const std::string* LayoutRecord::find(const std::string& key) const {
    for (const auto& [k, v] : attributes) {
        if (k == key) return &v;
    }
    return nullptr;
}

void LayoutRecord::reportBadValue(const std::string& key, const std::string& expected) const {
    const std::string* value = find(key);
    log("[EE] Layout %s:%d: attribute %s of %s is \"%.40s\", expected %s", file.c_str(), line, key.c_str(),
        className.c_str(), value ? value->c_str() : "", expected.c_str());
}

std::string LayoutRecord::getString(const std::string& key, const std::string& fallback) const {
    const std::string* v = find(key);
    return v ? *v : fallback;
}

float LayoutRecord::getFloat(const std::string& key, float fallback) const {
    const std::string* v = find(key);
    if (!v) return fallback;
    float f;
    if (!parseFloats(*v, &f, 1)) {
        reportBadValue(key, "a number");
        return fallback;
    }
    return f;
}

int LayoutRecord::getInt(const std::string& key, int fallback) const {
    const std::string* v = find(key);
    if (!v) return fallback;
    char* end = nullptr;
    long n = std::strtol(v->c_str(), &end, 10);
    // Refuses text without digits, trailing characters as in "3.5", and values beyond 2147483647
    // either way, so -2147483648 is refused too.
    if (end == v->c_str() || *end != '\0' || n < -2147483647L || n > 2147483647L) {
        reportBadValue(key, "an integer");
        return fallback;
    }
    return static_cast<int>(n);
}

bool LayoutRecord::getBool(const std::string& key, bool fallback) const {
    const std::string* v = find(key);
    if (!v) return fallback;
    if (*v == "true" || *v == "1") return true;
    if (*v == "false" || *v == "0") return false;
    reportBadValue(key, "true or false");
    return fallback;
}

std::optional<Vec2> LayoutRecord::getVec2(const std::string& key) const {
    const std::string* v = find(key);
    if (!v) return std::nullopt;
    float f[2];
    if (!parseFloats(*v, f, 2)) {
        reportBadValue(key, "\"x,y\"");
        return std::nullopt;
    }
    return Vec2(f[0], f[1]);
}

std::optional<Size> LayoutRecord::getSize(const std::string& key) const {
    const std::string* v = find(key);
    if (!v) return std::nullopt;
    float f[2];
    // Zero is a valid width or height, a negative number is not.
    if (!parseFloats(*v, f, 2) || f[0] < 0 || f[1] < 0) {
        reportBadValue(key, "\"width,height\"");
        return std::nullopt;
    }
    return Size(f[0], f[1]);
}

std::optional<Rect> LayoutRecord::getRect(const std::string& key) const {
    const std::string* v = find(key);
    if (!v) return std::nullopt;
    float f[4];
    if (!parseFloats(*v, f, 4)) {
        reportBadValue(key, "\"x,y,width,height\"");
        return std::nullopt;
    }
    return Rect(f[0], f[1], f[2], f[3]);
}

namespace {

bool hexByte(const char* p, uint8_t& out) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // The second character is read only if the first is a hex digit, so a string that ends early
    // is not read past its terminator. "1f" gives 1 * 16 + 15 = 31.
    int hi = digit(p[0]), lo = hi < 0 ? -1 : digit(p[1]);
    if (hi < 0 || lo < 0) return false;
    out = static_cast<uint8_t>(hi * 16 + lo);
    return true;
}

}  // namespace

std::optional<Color4B> LayoutRecord::getColor(const std::string& key) const {
    const std::string* v = find(key);
    if (!v) return std::nullopt;
    Color4B c;
    if (!v->empty() && (*v)[0] == '#') {
        size_t n = v->size();
        if ((n == 7 || n == 9) && hexByte(v->c_str() + 1, c.r) && hexByte(v->c_str() + 3, c.g) &&
            hexByte(v->c_str() + 5, c.b) && (n == 7 || hexByte(v->c_str() + 7, c.a))) {
            return c;
        }
    } else {
        // With "10,20,30" the four-value parse stops before it writes f[3], so alpha is still 255
        // when the three-value parse succeeds. The range check comes before the casts, which drop
        // fractions: 127.9 becomes 127.
        float f[4] = {0, 0, 0, 255};
        bool ok = parseFloats(*v, f, 4) || parseFloats(*v, f, 3);
        if (ok && f[0] >= 0 && f[0] <= 255 && f[1] >= 0 && f[1] <= 255 && f[2] >= 0 && f[2] <= 255 &&
            f[3] >= 0 && f[3] <= 255) {
            return Color4B{static_cast<uint8_t>(f[0]), static_cast<uint8_t>(f[1]), static_cast<uint8_t>(f[2]),
                           static_cast<uint8_t>(f[3])};
        }
    }
    reportBadValue(key, "a colour \"r,g,b[,a]\" or \"#rrggbb[aa]\"");
    return std::nullopt;
}

}  // namespace engine
