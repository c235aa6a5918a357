#pragma once
// Reading the driver's script lines: trimming, splitting into words and the two kinds of
// number its commands take. Shared by the driver's command groups; inline, so that each
// command's checks see through them.

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace sim {

/// The text without spaces, tabs and carriage returns around it.
inline std::string trim(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return "";
    const size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

/// The words of the text, split at spaces.
inline std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string word;
    while (in >> word) out.push_back(word);
    return out;
}

/// A decimal integer (sign allowed); nothing for other text or one beyond long.
inline std::optional<long> parseInt(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE) return std::nullopt;
    return value;
}

/// A decimal number; nothing for other text, a value that is not finite or beyond 1e9.
inline std::optional<float> parseNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(value) || std::fabs(value) > 1e9) return std::nullopt;
    return static_cast<float>(value);
}

}  // namespace sim
