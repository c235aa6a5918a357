#include "game/state/GhostScan.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <deque>

namespace game::ghostscan {

namespace {

// The walk described in the header: one frame per open element, the keys of the dictionaries
// whose repeats would move a ghost, and the ghost spans found so far.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    std::optional<std::vector<Span>> run() {
        if (follows("\xEF\xBB\xBF")) p_ = 3;
        if (!prolog()) return std::nullopt;
        while (!done_) {
            if (!stack_.empty() && (stack_.back().kind == Kind::Text || stack_.back().kind == Kind::Key)) {
                // Its text runs to the next tag, which has to be its end tag.
                const void* lt = std::memchr(text_.data() + p_, '<', text_.size() - p_);
                if (!lt) return std::nullopt;
                p_ = static_cast<size_t>(static_cast<const char*>(lt) - text_.data());
                if (!follows("</") || !endTag()) return std::nullopt;
                continue;
            }
            skipSpace();
            if (!follows("<") || p_ + 1 >= text_.size()) return std::nullopt;
            const char next = text_[p_ + 1];
            if (next == '!' || next == '?') return std::nullopt;
            if (!(next == '/' ? endTag() : startTag())) return std::nullopt;
        }
        skipSpace();
        if (p_ != text_.size()) return std::nullopt;
        return std::move(spans_);
    }

private:
    enum class Kind : unsigned char { Plist, Dict, Array, Key, Text, Flag };
    enum class Place : unsigned char { Other, Root, Tracks, Track };

    struct Frame {
        Kind kind = Kind::Dict;
        Place place = Place::Other;
        std::string_view name;
        size_t at = 0;                       // where its start tag begins
        size_t content = 0;                  // just past its start tag
        std::string_view entryKey;           // Track: its key under "tracks"
        bool haveKey = false;                // Dict: a key waits for its value
        std::string_view key;                // Dict: that key
        size_t keyAt = 0;                    // Dict: where that key's element starts
        bool filled = false;                 // Plist: the root value has been seen
        std::vector<std::string_view> keys;  // Root, Tracks, Track: every key, to refuse repeats
    };

    bool follows(std::string_view s) const { return text_.compare(p_, s.size(), s) == 0; }
    void skipSpace() {
        while (p_ < text_.size() &&
               (text_[p_] == ' ' || text_[p_] == '\t' || text_[p_] == '\n' || text_[p_] == '\r'))
            ++p_;
    }

    // The XML declaration and the doctype (without an internal subset), as the writer puts
    // them, before the root element.
    bool prolog() {
        for (;;) {
            skipSpace();
            if (follows("<?")) {
                const size_t end = text_.find("?>", p_ + 2);
                if (end == std::string_view::npos) return false;
                p_ = end + 2;
            } else if (follows("<!DOCTYPE")) {
                const size_t end = text_.find('>', p_);
                if (end == std::string_view::npos ||
                    text_.substr(p_, end - p_).find('[') != std::string_view::npos)
                    return false;
                p_ = end + 1;
            } else {
                return follows("<") && !follows("<!");
            }
        }
    }

    static std::optional<Kind> kindOf(std::string_view name) {
        if (name == "dict") return Kind::Dict;
        if (name == "array") return Kind::Array;
        if (name == "key") return Kind::Key;
        if (name == "string" || name == "integer" || name == "real" || name == "date") return Kind::Text;
        if (name == "true" || name == "false") return Kind::Flag;
        if (name == "plist") return Kind::Plist;
        return std::nullopt;
    }

    bool startTag() {
        const size_t at = p_++;
        const size_t nameAt = p_;
        while (p_ < text_.size() && text_[p_] >= 'a' && text_[p_] <= 'z') ++p_;
        const std::string_view name = text_.substr(nameAt, p_ - nameAt);
        const std::optional<Kind> kind = kindOf(name);
        if (!kind) return false;
        bool selfClosing = false;
        if (*kind == Kind::Plist) {
            if (!stack_.empty()) return false;
            const size_t gt = text_.find('>', p_);
            if (gt == std::string_view::npos ||
                text_.substr(p_, gt - p_).find('<') != std::string_view::npos || text_[gt - 1] == '/')
                return false;
            p_ = gt + 1;
        } else if (follows(">")) {
            p_ += 1;
        } else if (follows("/>") || follows(" />")) {
            p_ += text_[p_] == '/' ? 2 : 3;
            selfClosing = true;
        } else {
            return false;
        }

        Place place = Place::Other;
        std::string_view entryKey;
        if (stack_.empty()) {
            if (*kind == Kind::Key) return false;
            if (*kind == Kind::Dict) place = Place::Root;
        } else {
            Frame& parent = stack_.back();
            switch (parent.kind) {
                case Kind::Plist:
                    if (parent.filled || *kind == Kind::Key) return false;
                    parent.filled = true;
                    if (*kind == Kind::Dict) place = Place::Root;
                    break;
                case Kind::Dict:
                    if (*kind == Kind::Key) {
                        if (parent.haveKey) return false;
                        break;
                    }
                    if (!parent.haveKey) return false;
                    parent.haveKey = false;
                    if (parent.place == Place::Track && parent.key == "ghost" && *kind == Kind::Array &&
                        !selfClosing)
                        return skipGhost(parent, at);
                    if (*kind == Kind::Dict && parent.place == Place::Root && parent.key == "tracks") {
                        place = Place::Tracks;
                    } else if (*kind == Kind::Dict && parent.place == Place::Tracks) {
                        place = Place::Track;
                        entryKey = parent.key;
                    }
                    break;
                case Kind::Array:
                    if (*kind == Kind::Key) return false;
                    break;
                default:
                    return false;  // no element inside text or a flag
            }
        }
        Frame& frame = stack_.emplace_back();
        frame.kind = *kind;
        frame.place = place;
        frame.name = name;
        frame.at = at;
        frame.content = p_;
        frame.entryKey = entryKey;
        return selfClosing ? finish(p_) : true;
    }

    // "</name>" closing the element on top of the stack, exactly.
    bool endTag() {
        if (stack_.empty()) return false;
        const size_t at = p_;
        const std::string_view name = stack_.back().name;
        p_ += 2;
        if (!follows(name)) return false;
        p_ += name.size();
        if (!follows(">")) return false;
        ++p_;
        return finish(at);
    }

    // Pops the top element, whose content ends at contentEnd.
    bool finish(size_t contentEnd) {
        Frame frame = std::move(stack_.back());
        stack_.pop_back();
        switch (frame.kind) {
            case Kind::Key: {
                std::string_view key = text_.substr(frame.content, contentEnd - frame.content);
                if (key.find_first_of("&\r") != std::string_view::npos) {
                    std::optional<std::string> decoded = decodedKey(key);
                    if (!decoded) return false;
                    key = decoded_.emplace_back(std::move(*decoded));
                }
                Frame& dict = stack_.back();  // a key is only ever placed in a dict
                dict.haveKey = true;
                dict.key = key;
                dict.keyAt = frame.at;
                if (dict.place != Place::Other) dict.keys.push_back(key);
                break;
            }
            case Kind::Dict:
                if (frame.haveKey) return false;
                std::sort(frame.keys.begin(), frame.keys.end());
                if (std::adjacent_find(frame.keys.begin(), frame.keys.end()) != frame.keys.end())
                    return false;
                break;
            case Kind::Plist:
                if (!frame.filled) return false;
                break;
            default:
                break;
        }
        done_ = stack_.empty();
        return true;
    }

    // p_ is just past the "<array>" starting at arrayAt, the value of a track entry's "ghost":
    // the span runs to the first "</array>", provided that no other array, comment, CDATA
    // section or processing instruction starts before it (any of them could hide or move it).
    bool skipGhost(const Frame& track, size_t arrayAt) {
        const char* const end = text_.data() + text_.size();
        const char* at = firstArrayOrMarkup(text_.data() + p_, end);
        static constexpr std::string_view kEnd = "</array>";
        if (!at || static_cast<size_t>(end - at) < kEnd.size() ||
            std::memcmp(at, kEnd.data(), kEnd.size()) != 0)
            return false;
        p_ = static_cast<size_t>(at - text_.data()) + kEnd.size();
        spans_.push_back(Span{std::string(track.entryKey), track.keyAt, arrayAt, p_});
        return true;
    }

    // The key as the property-list reader reads it, when it holds no carriage return (which the
    // reader reads as a line feed) and no reference but those the profile writer uses: "&amp;",
    // "&lt;", "&gt;" and "&#N;" for control characters (any decimal code up to 127 here).
    // Nothing otherwise. Without this a profile the game wrote from keys holding '>' or a control
    // character (the reader takes them raw) would be read in full at its next load.
    static std::optional<std::string> decodedKey(std::string_view raw) {
        std::string key;
        key.reserve(raw.size());
        for (size_t i = 0; i < raw.size(); ++i) {
            const char c = raw[i];
            if (c == '\r') return std::nullopt;
            if (c != '&') {
                key += c;
                continue;
            }
            const size_t semi = raw.find(';', i);
            if (semi == std::string_view::npos) return std::nullopt;
            const std::string_view ref = raw.substr(i + 1, semi - i - 1);
            if (ref == "amp") {
                key += '&';
            } else if (ref == "lt") {
                key += '<';
            } else if (ref == "gt") {
                key += '>';
            } else {
                unsigned code = 0;
                const char* digits = ref.data() + 1;
                const char* end = ref.data() + ref.size();
                if (ref.size() < 2 || ref.size() > 4 || ref[0] != '#') return std::nullopt;
                const auto [after, ec] = std::from_chars(digits, end, code);
                if (ec != std::errc() || after != end || code == 0 || code > 127) return std::nullopt;
                key += static_cast<char>(code);
            }
            i = semi;
        }
        return key;
    }

    static bool isArrayOrMarkup(const char* p) {
        return p[0] == '<' && (p[1] == 'a' || p[1] == '!' || p[1] == '?' || (p[1] == '/' && p[2] == 'a'));
    }

    // The first "<a", "</a", "<!" or "<?" in [p, end), or null. A ghost is nearly all of a large
    // profile and has a '<' every few bytes, so this looks at 16 bytes at a time (the compiler's
    // portable vectors: SSE2 or NEON).
    static const char* firstArrayOrMarkup(const char* p, const char* end) {
        using Bytes = unsigned char __attribute__((vector_size(16)));
        auto load = [](const char* at) {
            Bytes v;
            std::memcpy(&v, at, sizeof v);
            return v;
        };
        auto splat = [](char c) {
            Bytes v;
            std::memset(&v, c, sizeof v);
            return v;
        };
        const Bytes lt = splat('<'), a = splat('a'), bang = splat('!'), question = splat('?'),
                    slash = splat('/');
        for (; end - p >= 18; p += 16) {
            const Bytes here = load(p), next = load(p + 1), after = load(p + 2);
            const auto hit = (here == lt) & ((next == a) | (next == bang) | (next == question) |
                                             ((next == slash) & (after == a)));
            uint64_t halves[2];
            std::memcpy(halves, &hit, sizeof halves);
            if (halves[0] | halves[1]) break;  // the byte loop below finds which one
        }
        for (; end - p >= 3; ++p) {
            if (isArrayOrMarkup(p)) return p;
        }
        return nullptr;
    }

    std::string_view text_;
    size_t p_ = 0;
    bool done_ = false;  // the root element has ended
    std::vector<Frame> stack_;
    std::vector<Span> spans_;
    std::deque<std::string> decoded_;  // the keys that had references, as the frames see them
};

}  // namespace

std::optional<std::vector<Span>> findGhosts(std::string_view text) {
    return Scanner(text).run();
}

std::string withoutGhosts(std::string_view text, const std::vector<Span>& spans) {
    size_t cut = 0;
    for (const Span& span : spans) cut += span.end - span.cut;
    std::string rest;
    rest.reserve(text.size() - cut);
    size_t from = 0;
    for (const Span& span : spans) {
        rest.append(text.substr(from, span.cut - from));
        from = span.end;
    }
    rest.append(text.substr(from));
    return rest;
}

}  // namespace game::ghostscan
