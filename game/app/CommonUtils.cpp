#include "game/app/CommonUtils.h"

#include <regex>

#include "engine/base/Log.h"

namespace game {

std::string CommonUtils::ReturnOnlyAllowedChars(const std::string& text, const std::string& pattern) {
    // The standard library reports a bad pattern (and a search too complex for it) by
    // throwing; here that is the failure value "".
    try {
        const std::regex re(pattern, std::regex::ECMAScript);
        std::string result;
        auto rest = text.cbegin();
        std::smatch match;
        while (rest != text.cend() && std::regex_search(rest, text.cend(), match, re)) {
            for (size_t group = 0; group < match.size(); ++group) {
                if (match[group].matched) result += match[group].str();
            }
            rest = match[0].second;
            if (match[0].length() == 0) ++rest;  // an empty match would never move on
        }
        return result;
    } catch (const std::regex_error&) {
        engine::logLine("[EE] Bad text pattern: " + pattern);
        return {};
    }
}

}  // namespace game
