#pragma once
// Small text helpers shared by the screens. Any thread (no shared state).

#include <string>

namespace game {

class CommonUtils {
public:
    /// What of `text` the ECMAScript regular expression `pattern` matches, in order: for every
    /// match from left to right, the whole match and then the text of each capture group that
    /// took part. With "\d" the digits of the text and nothing else ("a1b2-c3" gives "123").
    /// A match of nothing moves the search on by one character, so any pattern ends; a pattern
    /// that does not compile gives "" and the line "[EE] Bad text pattern: <pattern>".
    // NOLINTNEXTLINE(readability-identifier-naming): the name the screens know it by
    static std::string ReturnOnlyAllowedChars(const std::string& text, const std::string& pattern);
};

}  // namespace game
