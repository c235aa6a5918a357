#include "engine/base/Plist.h"

#include <locale.h>  // newlocale, strtod_l: numbers read the same in every program locale

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Utf8.h"

// Sections: reading (text -> Value in one pass), file helpers, writing (Value -> text).
// Both directions work on the text directly. A general XML document tree in between cost
// several times the parse itself: walking it node by node and building the values from it
// took longer than building it, and printing through one took ten times the printing.

namespace engine::plist {
namespace {

// ---------------------------------------------------------------------------------------
// Reading

bool isSpace(char c) {
    return static_cast<unsigned char>(c) <= ' ' && (c == ' ' || c == '\t' || c == '\n' || c == '\r');
}

// Per byte: bit 1 set when it may start an XML name, non-zero when it may continue one. Every
// byte of a multi-byte UTF-8 character counts as a letter. A table because names are most of
// what the reader scans.
struct NameTable {
    unsigned char kind[256] = {};
    constexpr NameTable() {
        for (int c = 0; c < 256; ++c) {
            bool start =
                (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
            bool part = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
            kind[c] = start ? 3 : part ? 2 : 0;
        }
    }
};
constexpr NameTable kNames;

bool isNameStart(char c) {
    return kNames.kind[static_cast<unsigned char>(c)] & 1;
}
bool isNameChar(char c) {
    return kNames.kind[static_cast<unsigned char>(c)] != 0;
}

// The text between leading and trailing XML whitespace, without an optional leading '+'
// (which std::from_chars does not take).
std::pair<const char*, const char*> numberText(const std::string& text) {
    const char* s = text.data();
    const char* end = s + text.size();
    while (s < end && isSpace(*s)) ++s;
    while (end > s && isSpace(end[-1])) --end;
    if (s < end && *s == '+' && end - s > 1 && s[1] != '-' && s[1] != '+') ++s;
    return {s, end};
}

// std::from_chars reports underflow and overflow alike; only overflow is refused. The C
// locale keeps the decimal point a '.' whatever the program's locale is.
bool isOverflow(const char* begin, const char* end) {
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    std::string copy(begin, end);
    double v = strtod_l(copy.c_str(), nullptr, cLocale);
    return !std::isfinite(v);
}

// Masks of the first 0..7 bytes of a 64-bit word as it lies in memory (either byte order).
struct ByteMasks {
    uint64_t of[8];
    ByteMasks() {
        for (size_t n = 0; n < 8; ++n) {
            unsigned char bytes[8] = {};
            std::memset(bytes, 0xFF, n);
            std::memcpy(&of[n], bytes, 8);
        }
    }
};

// Whether the n bytes at p equal name. Names are a few bytes long: one 8-byte comparison when
// both sides have 8 readable bytes before end, else byte by byte; never a call to memcmp.
bool sameBytes(const char* p, std::string_view name, const char* end) {
    static const ByteMasks masks;
    if (name.size() < 8 && end - p >= 8 && end - name.data() >= 8) {
        uint64_t a, b;
        std::memcpy(&a, p, 8);
        std::memcpy(&b, name.data(), 8);
        return ((a ^ b) & masks.of[name.size()]) == 0;
    }
    for (char c : name) {
        if (*p++ != c) return false;
    }
    return true;
}

// At most 40 bytes of text for an error line, not cut inside a UTF-8 character.
std::string excerpt(const char* begin, const char* end) {
    if (end - begin <= 40) return std::string(begin, end);
    const char* cut = begin + 40;
    while (cut > begin && (static_cast<unsigned char>(*cut) & 0xC0) == 0x80) --cut;
    return std::string(begin, cut) + "...";
}

// What an element means where it stands.
enum class Role : unsigned char {
    Plist,    // the <plist> wrapper: its first child element is the root value
    Dict,     // a map being filled
    Array,    // a vector being filled
    String,   // <string> or <date>: text
    Integer,  // text read as a 64-bit integer at the end
    Real,     // text read as a finite double at the end
    Key,      // a dict key: text, left in text_ until the value after it starts
    Fixed,    // <true/> or <false/>: set at the start, content ignored
    Skip,     // anything else the format lets us ignore (checked for well-formedness only)
    Unknown,  // an element that cannot be a value
};

Role valueRole(std::string_view name) {
    switch (name.size()) {
        case 4:
            if (name == "dict") return Role::Dict;
            if (name == "real") return Role::Real;
            if (name == "true") return Role::Fixed;
            if (name == "date") return Role::String;
            break;
        case 5:
            if (name == "array") return Role::Array;
            if (name == "false") return Role::Fixed;
            break;
        case 6:
            if (name == "string") return Role::String;
            break;
        case 7:
            if (name == "integer") return Role::Integer;
            break;
    }
    return Role::Unknown;
}

bool collectsText(Role role) {
    return role == Role::String || role == Role::Integer || role == Role::Real || role == Role::Key;
}

// A single pass over the document text that checks it is well-formed XML and builds the
// value directly, without a document tree in between. An explicit stack instead of
// recursion, bounded: elements stop at kMaxElementDepth, value containers at kMaxDepth. Tolerant where that
// loses nothing: comments, processing instructions, a doctype, a byte-order mark, whitespace, unknown named
// entities (kept as written) and elements outside a value's place are skipped.
class Parser {
public:
    explicit Parser(const std::string& xml) : begin_(xml.data()), p_(begin_), end_(begin_ + xml.size()) {
        stack_.reserve(64);
        items_.reserve(64);
    }

    /// The root value, or nothing with error() and offset() saying why.
    std::optional<Value> run() {
        if (const void* nul = std::memchr(begin_, '\0', static_cast<size_t>(end_ - begin_))) {
            p_ = static_cast<const char*>(nul);
            return fail("NUL character"), std::nullopt;
        }
        if (end_ - p_ >= 3 && !std::memcmp(p_, "\xEF\xBB\xBF", 3)) p_ += 3;
        if (!prolog() || !content() || !epilog()) return std::nullopt;
        return std::move(root_);
    }

    const std::string& error() const { return error_; }
    long long offset() const { return static_cast<long long>(errorAt_ - begin_); }

private:
    struct Frame {
        Role role;
        bool haveKey;  // Dict: a key is waiting for its value (in text_, see Role::Key)
        bool filled;   // Plist: the root value has been seen
        int depth;     // value nesting of this element (root value 0)
        std::string_view name;
        Value* target;     // the value this element fills when it has a fixed place (root, dict entry)
        size_t item;       // otherwise: an array element, its index in items_
        size_t firstItem;  // Array: where its elements start in items_
        ValueMap* map;     // Dict: the map being filled (it stays put when its value moves)
        bool isValue() const { return target || item != kNoItem; }
    };
    static constexpr size_t kNoItem = ~size_t{0};

    // The value an element fills. Array elements wait in items_ until their array ends and
    // is built with its exact size (growing a vector element by element cost a move of every
    // element per doubling and most of the allocations of small arrays).
    Value& slot(const Frame& frame) { return frame.target ? *frame.target : items_[frame.item]; }

    bool fail(std::string why) {
        if (error_.empty()) {
            error_ = std::move(why);
            errorAt_ = p_;
        }
        return false;
    }

    bool atEnd() const { return p_ >= end_; }
    bool startsWith(std::string_view s) const {
        return static_cast<size_t>(end_ - p_) >= s.size() && !std::memcmp(p_, s.data(), s.size());
    }
    void skipSpace() {
        while (p_ < end_ && isSpace(*p_)) ++p_;
    }

    // Moves past the next `terminator`; false when the document ends first.
    bool skipPast(std::string_view terminator, const char* what) {
        std::string_view rest(p_, static_cast<size_t>(end_ - p_));
        size_t at = rest.find(terminator);
        if (at == std::string_view::npos) return fail(std::string("unterminated ") + what);
        p_ += at + terminator.size();
        return true;
    }

    // Skips a comment, processing instruction or (where allowed) doctype at p_; `handled` says
    // whether p_ was at one. False only when the one at p_ is broken (error set).
    bool misc(bool doctypeAllowed, bool& handled) {
        handled = true;
        if (startsWith("<!--")) return p_ += 4, skipPast("-->", "comment");
        if (startsWith("<?")) return p_ += 2, skipPast("?>", "processing instruction");
        if (doctypeAllowed && startsWith("<!DOCTYPE")) return doctype();
        handled = false;
        return true;
    }

    bool doctype() {
        p_ += 9;
        int brackets = 0;
        while (p_ < end_) {
            if (startsWith("<!--")) {  // a comment in the internal subset may hold any bracket
                p_ += 4;
                if (!skipPast("-->", "comment")) return false;
                continue;
            }
            char c = *p_++;
            if (c == '"' || c == '\'') {
                const char* q = static_cast<const char*>(std::memchr(p_, c, static_cast<size_t>(end_ - p_)));
                if (!q) break;
                p_ = q + 1;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                return true;
            }
        }
        return fail("unterminated doctype");
    }

    bool prolog() {
        bool doctypeSeen = false;
        for (;;) {
            skipSpace();
            if (atEnd()) return fail("no root element");
            bool handled = false;
            bool wasDoctype = startsWith("<!DOCTYPE");
            if (!misc(!doctypeSeen, handled)) return false;
            if (handled) {
                doctypeSeen = doctypeSeen || wasDoctype;
                continue;
            }
            if (*p_ != '<') return fail("text before the root element");
            if (startsWith("<!")) return fail("unexpected markup before the root element");
            return true;
        }
    }

    bool epilog() {
        for (;;) {
            skipSpace();
            if (atEnd()) return true;
            bool handled = false;
            if (!misc(false, handled)) return false;
            if (!handled) return fail("content after the root element");
        }
    }

    std::string_view name() {
        const char* start = p_;
        if (p_ < end_ && isNameStart(*p_)) {
            ++p_;
            const char* p = p_;
            const char* const end = end_;
            while (p < end && isNameChar(*p)) ++p;
            p_ = p;
        }
        return std::string_view(start, static_cast<size_t>(p_ - start));
    }

    // The elements and text from the root element to its end tag.
    bool content() {
        while (p_ < end_) {
            if (*p_ != '<') {
                if (!collecting_) {
                    // Mostly the line break and indentation between two tags.
                    const char* p = p_;
                    const char* const end = end_;
                    while (p < end && isSpace(*p)) ++p;
                    p_ = p;
                    if (p < end && *p == '<') continue;
                }
                const char* lt =
                    static_cast<const char*>(std::memchr(p_, '<', static_cast<size_t>(end_ - p_)));
                if (!lt) lt = end_;
                if (collecting_ && !appendText(lt)) return false;
                p_ = lt;
                continue;
            }
            if (p_ + 1 >= end_) break;
            char next = p_[1];
            bool ok;
            if (next == '/') {
                ok = endTag();
                if (ok && stack_.empty()) return true;
            } else if (next == '!') {
                ok = markupInContent();
            } else if (next == '?') {
                p_ += 2;
                ok = skipPast("?>", "processing instruction");
            } else {
                ok = startTag();
                if (ok && stack_.empty()) return true;  // a self-closing root
            }
            if (!ok) return false;
        }
        return fail(stack_.empty() ? std::string("no root element")
                                   : "document ends inside <" + std::string(stack_.back().name) + ">");
    }

    bool markupInContent() {
        if (startsWith("<!--")) return p_ += 4, skipPast("-->", "comment");
        if (startsWith("<![CDATA[")) {
            p_ += 9;
            std::string_view rest(p_, static_cast<size_t>(end_ - p_));
            size_t at = rest.find("]]>");
            if (at == std::string_view::npos) return fail("unterminated CDATA section");
            if (collecting_) appendRaw(p_, p_ + at);
            p_ += at + 3;
            return true;
        }
        return fail("unexpected markup");
    }

    // Line ends normalised as XML does: CR LF and a lone CR become LF.
    void appendRaw(const char* from, const char* to) {
        while (from < to) {
            const char* cr =
                static_cast<const char*>(std::memchr(from, '\r', static_cast<size_t>(to - from)));
            if (!cr) {
                text_.append(from, static_cast<size_t>(to - from));
                return;
            }
            text_.append(from, static_cast<size_t>(cr - from));
            text_ += '\n';
            from = cr + 1;
            if (from < to && *from == '\n') ++from;
        }
    }

    // Appends the character data from p_ to `to`, decoding references.
    bool appendText(const char* to) {
        const char* run = p_;
        for (const char* q = p_; q < to;) {
            if (*q != '&') {
                if (*q == '\r') {
                    text_.append(run, static_cast<size_t>(q - run));
                    text_ += '\n';
                    run = ++q;
                    if (q < to && *q == '\n') run = ++q;
                    continue;
                }
                ++q;
                continue;
            }
            text_.append(run, static_cast<size_t>(q - run));
            const char* semi = static_cast<const char*>(
                std::memchr(q, ';', std::min<size_t>(static_cast<size_t>(to - q), 12)));
            if (!semi || !reference(std::string_view(q + 1, static_cast<size_t>(semi - q - 1)), q)) {
                if (!error_.empty()) return false;
                text_ += '&';  // not a reference we know: kept as written
                run = ++q;
                continue;
            }
            run = q = semi + 1;
        }
        text_.append(run, static_cast<size_t>(to - run));
        return true;
    }

    // Appends the character a reference stands for; false when it is not one we know (or,
    // with the error set, when it names a character that cannot be in a document).
    bool reference(std::string_view ref, const char* at) {
        if (ref == "amp") return text_ += '&', true;
        if (ref == "lt") return text_ += '<', true;
        if (ref == "gt") return text_ += '>', true;
        if (ref == "quot") return text_ += '"', true;
        if (ref == "apos") return text_ += '\'', true;
        if (ref.size() < 2 || ref[0] != '#') return false;
        bool hex = ref[1] == 'x';
        std::string_view digits = ref.substr(hex ? 2 : 1);
        unsigned code = 0;
        auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
        if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size()) {
            if (ec == std::errc::result_out_of_range)
                code = 0x110000;
            else
                return false;
        }
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            p_ = at;
            return fail("invalid character reference &" + std::string(ref) + ";");
        }
        utf8::append(text_, code);
        return true;
    }

    bool attributes(bool& selfClosing) {
        if (p_ < end_ && *p_ == '>') return ++p_, selfClosing = false, true;
        for (;;) {
            const char* before = p_;
            skipSpace();
            if (atEnd()) return fail("document ends inside a tag");
            if (*p_ == '>') return ++p_, selfClosing = false, true;
            if (*p_ == '/') {
                if (p_ + 1 < end_ && p_[1] == '>') return p_ += 2, selfClosing = true, true;
                return fail("'/' not followed by '>'");
            }
            if (p_ == before || name().empty()) return fail("malformed attribute");
            skipSpace();
            if (atEnd() || *p_ != '=') return fail("attribute without a value");
            ++p_;
            skipSpace();
            if (atEnd() || (*p_ != '"' && *p_ != '\'')) return fail("attribute value not quoted");
            char quote = *p_++;
            const char* close =
                static_cast<const char*>(std::memchr(p_, quote, static_cast<size_t>(end_ - p_)));
            if (!close) return fail("document ends inside an attribute");
            if (std::memchr(p_, '<', static_cast<size_t>(close - p_)))
                return fail("'<' in an attribute value");
            p_ = close + 1;
        }
    }

    bool startTag() {
        const char* tagStart = p_;
        ++p_;
        std::string_view tag = name();
        if (tag.empty()) return fail("malformed tag");
        if (stack_.size() >= static_cast<size_t>(kMaxElementDepth)) {
            p_ = tagStart;
            return fail("elements nested deeper than " + std::to_string(kMaxElementDepth));
        }
        bool selfClosing = false;
        if (!attributes(selfClosing)) return false;

        // Built in place on the stack; the frame below it (if any) is its parent.
        stack_.push_back(Frame{Role::Skip, false, false, 0, tag, nullptr, kNoItem, 0, nullptr});
        Frame& frame = stack_.back();
        Frame* parent = stack_.size() > 1 ? &stack_[stack_.size() - 2] : nullptr;
        if (!place(frame, parent)) {
            p_ = tagStart;
            return false;
        }
        if (frame.isValue() && frame.depth > kMaxDepth) {
            p_ = tagStart;
            return fail("nesting deeper than " + std::to_string(kMaxDepth));
        }
        switch (frame.role) {
            case Role::Dict:
                frame.map = &slot(frame).asValueMap();
                break;
            case Role::Array:
                frame.firstItem = items_.size();
                break;
            case Role::Fixed:
                slot(frame) = Value(tag == "true");
                break;
            default:
                break;
        }
        collecting_ = collectsText(frame.role);
        if (collecting_) text_.clear();
        return selfClosing ? finishTop() : true;
    }

    // Decides what the new element means from where it stands.
    bool place(Frame& frame, Frame* parent) {
        if (!parent) {
            if (frame.name == "plist") return frame.role = Role::Plist, true;
            return asValue(frame, &root_, 0);
        }
        switch (parent->role) {
            case Role::Plist:
                if (parent->filled) return true;  // only the first element is the root value
                parent->filled = true;
                return asValue(frame, &root_, 0);
            case Role::Dict:
                if (frame.name == "key") {
                    if (parent->haveKey)
                        return fail("key \"" + excerpt(text_.data(), text_.data() + text_.size()) +
                                    "\" has no value");
                    frame.role = Role::Key;
                    return true;
                }
                if (!parent->haveKey) return true;  // not in a value's place: ignored
                {
                    parent->haveKey = false;
                    // Files we write have their keys sorted: a key placed before end() then
                    // costs no search.
                    ValueMap& map = *parent->map;
                    const size_t before = map.size();
                    auto entry = map.try_emplace(map.end(), std::move(text_));
                    if (map.size() == before) entry->second = Value();  // a repeated key: the last value wins
                    return asValue(frame, &entry->second, parent->depth + 1);
                }
            case Role::Array:
                items_.emplace_back();
                return asValue(frame, nullptr, parent->depth + 1, items_.size() - 1);
            default:
                return true;  // inside text or an ignored element
        }
    }

    bool asValue(Frame& frame, Value* target, int depth, size_t item = kNoItem) {
        frame.role = valueRole(frame.name);
        if (frame.role == Role::Unknown) return fail("unknown element <" + std::string(frame.name) + ">");
        frame.target = target;
        frame.item = item;
        frame.depth = depth;
        return true;
    }

    bool endTag() {
        const char* tagStart = p_;
        p_ += 2;
        if (!stack_.empty()) {
            std::string_view open = stack_.back().name;
            if (static_cast<size_t>(end_ - p_) > open.size() && sameBytes(p_, open, end_) &&
                p_[open.size()] == '>') {
                p_ += open.size() + 1;
                return finishTop();
            }
        }
        std::string_view tag = name();
        skipSpace();
        if (atEnd()) return fail("document ends inside a tag");
        if (*p_ != '>') return fail("malformed end tag");
        ++p_;
        if (stack_.empty() || stack_.back().name != tag) {
            p_ = tagStart;
            return fail("end tag </" + std::string(tag) + "> does not match" +
                        (stack_.empty() ? std::string() : " <" + std::string(stack_.back().name) + ">"));
        }
        return finishTop();
    }

    // Completes the element on top of the stack and pops it.
    bool finishTop() {
        bool ok = finish(stack_.back(), stack_.size() > 1 ? &stack_[stack_.size() - 2] : nullptr);
        stack_.pop_back();
        collecting_ = !stack_.empty() && collectsText(stack_.back().role);
        return ok;
    }

    bool finish(const Frame& frame, Frame* parent) {
        switch (frame.role) {
            case Role::String:
                if (!utf8::isValid(text_)) return fail("invalid UTF-8 in <" + std::string(frame.name) + ">");
                slot(frame) = Value(std::move(text_));
                text_.clear();
                return true;
            case Role::Key:
                if (!utf8::isValid(text_)) return fail("invalid UTF-8 in <key>");
                // The key stays in text_: nothing but whitespace and comments may come before
                // its value, which takes it from there.
                parent->haveKey = true;
                return true;
            case Role::Integer:
                return integer(slot(frame));
            case Role::Real:
                return real(slot(frame));
            case Role::Array: {
                auto first = items_.begin() + static_cast<std::ptrdiff_t>(frame.firstItem);
                ValueVector vec(std::make_move_iterator(first), std::make_move_iterator(items_.end()));
                items_.erase(first, items_.end());
                slot(frame) = Value(std::move(vec));
                return true;
            }
            case Role::Dict:
                if (frame.haveKey)
                    return fail("key \"" + excerpt(text_.data(), text_.data() + text_.size()) +
                                "\" has no value");
                return true;
            case Role::Plist:
                if (!frame.filled) return fail("no root value");
                return true;
            default:
                return true;
        }
    }

    bool integer(Value& out) {
        auto [begin, end] = numberText(text_);
        int64_t v = 0;
        auto [ptr, ec] = std::from_chars(begin, end, v);
        if (begin == end || ptr != end || ec == std::errc::invalid_argument) {
            return fail("not an integer: \"" + excerpt(begin, end) + "\"");
        }
        if (ec == std::errc::result_out_of_range) {
            return fail("integer out of range: \"" + excerpt(begin, end) + "\"");
        }
        out = Value(v);
        return true;
    }

    bool real(Value& out) {
        auto [begin, end] = numberText(text_);
        double v = 0;
        auto [ptr, ec] = std::from_chars(begin, end, v);
        if (begin == end || ptr != end || ec == std::errc::invalid_argument) {
            return fail("not a real: \"" + excerpt(begin, end) + "\"");
        }
        if (ec == std::errc::result_out_of_range) {
            if (isOverflow(begin, end)) return fail("real out of range: \"" + excerpt(begin, end) + "\"");
            v = *begin == '-' ? -0.0 : 0.0;  // too small to represent: reads as zero
        }
        if (!std::isfinite(v)) return fail("real out of range: \"" + excerpt(begin, end) + "\"");
        out = Value(v);
        return true;
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    std::vector<Frame> stack_;
    std::vector<Value> items_;  // elements of the open arrays, innermost last
    bool collecting_ = false;   // the top element gathers its text into text_
    std::string text_;
    Value root_;
    std::string error_;
    const char* errorAt_ = nullptr;
};

}  // namespace

std::optional<Value> parse(const std::string& xml, const std::string& source) {
    Parser parser(xml);
    std::optional<Value> value = parser.run();
    if (!value) {
        log("[EE] Can't read property list %s: %s at offset %lld", source.c_str(), parser.error().c_str(),
            parser.offset());
    }
    return value;
}

std::optional<ValueMap> parseMap(const std::string& xml, const std::string& source) {
    auto value = parse(xml, source);
    if (!value) return std::nullopt;
    if (value->getType() != Value::Type::Map) {
        log("[EE] Can't read property list %s: root is %s, not a dict", source.c_str(),
            Value::typeName(value->getType()));
        return std::nullopt;
    }
    return std::move(value->asValueMap());
}

std::optional<ValueVector> parseVector(const std::string& xml, const std::string& source) {
    auto value = parse(xml, source);
    if (!value) return std::nullopt;
    if (value->getType() != Value::Type::Vector) {
        log("[EE] Can't read property list %s: root is %s, not an array", source.c_str(),
            Value::typeName(value->getType()));
        return std::nullopt;
    }
    return std::move(value->asValueVector());
}

// ---------------------------------------------------------------------------------------
// Files

namespace {

std::optional<std::string> readDocument(const std::string& path) {
    auto text = FileUtils::readFile(path);
    if (!text) log("[EE] Can't read property list %s: no such file", path.c_str());
    return text;
}

}  // namespace

ValueMap readMapFile(const std::string& path) {
    auto text = readDocument(path);
    if (!text) return {};
    auto map = parseMap(*text, path);
    return map ? std::move(*map) : ValueMap();
}

ValueVector readVectorFile(const std::string& path) {
    auto text = readDocument(path);
    if (!text) return {};
    auto vec = parseVector(*text, path);
    return vec ? std::move(*vec) : ValueVector();
}

// ---------------------------------------------------------------------------------------
// Writing: one element per line, indented with tabs; an element holding only text on one
// line; an empty one as "<name />".

namespace {

constexpr std::string_view kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";
constexpr std::string_view kFooter = "</plist>\n";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Appends into one string through a raw pointer: the writer makes a great many appends of a
// few bytes, and std::string::append paid a call and a capacity check for each of them.
class Output {
public:
    Output() { buf_.resize(size_t{16} * 1024); }

    // Room for n more bytes at the end; commit(k) after writing k <= n of them.
    char* room(size_t n) {
        if (len_ + n > buf_.size()) buf_.resize(std::max(buf_.size() * 2, len_ + n));
        return buf_.data() + len_;
    }
    void commit(size_t n) { len_ += n; }

    void put(std::string_view s) {
        std::memcpy(room(s.size()), s.data(), s.size());
        len_ += s.size();
    }
    void put(char c) {
        *room(1) = c;
        ++len_;
    }
    void tabs(int n) {
        std::memset(room(static_cast<size_t>(n)), '\t', static_cast<size_t>(n));
        len_ += static_cast<size_t>(n);
    }

    std::string take() {
        buf_.resize(len_);
        return std::move(buf_);
    }

private:
    std::string buf_;
    size_t len_ = 0;
};

// Text as XML character data. What the reader would refuse or lose is written so that the
// file stays readable: invalid UTF-8 and NUL as U+FFFD, a carriage return as "&#13;" (a raw
// one would read back as a line feed), other control characters as character references.
void putEscaped(Output& out, const std::string& text) {
    const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* p = begin;
    const auto* end = p + text.size();
    const auto* run = p;
    auto flush = [&](const unsigned char* upTo) {
        out.put(std::string_view(reinterpret_cast<const char*>(run), static_cast<size_t>(upTo - run)));
    };
    while (p < end) {
        unsigned char c = *p;
        if (c >= 0x80) {
            size_t n = utf8::sequenceLength(text, static_cast<size_t>(p - begin));
            if (n) {
                p += n;
                continue;
            }
            flush(p);
            out.put(kReplacement);
            run = ++p;
            continue;
        }
        if (c >= 0x20 && c != '&' && c != '<' && c != '>') {
            ++p;
            continue;
        }
        std::string_view entity;
        char ref[8];
        switch (c) {
            case '&':
                entity = "&amp;";
                break;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            case '\t':
            case '\n':
                break;
            case 0:
                entity = kReplacement;
                break;
            default:
                entity = std::string_view(ref, static_cast<size_t>(std::snprintf(ref, sizeof ref, "&#%02u;",
                                                                                 static_cast<unsigned>(c))));
                break;
        }
        if (entity.empty()) {
            ++p;
            continue;
        }
        flush(p);
        out.put(entity);
        run = ++p;
    }
    flush(p);
}

// Reals that the reader would refuse are written saturated, as the integer conversions do:
// NaN as 0, infinities as the largest finite double of their sign.
double writableReal(double v) {
    if (std::isnan(v)) return 0.0;
    if (std::isinf(v)) return v > 0 ? DBL_MAX : -DBL_MAX;
    return v;
}

class Writer {
public:
    explicit Writer(Output& out) : out_(out) {}

    void value(const Value& v, int depth) {
        switch (v.getType()) {
            case Value::Type::Map:
                map(v.asValueMap(), depth);
                break;
            case Value::Type::Vector:
                vector(v.asValueVector(), depth);
                break;
            case Value::Type::Integer:
                open("integer", depth);
                number(v.asInt64());
                close("integer");
                break;
            case Value::Type::Float:
                open("real", depth);
                // A float keeps its own shortest form ("0.1", not the double nearest 0.1f).
                if (std::isfinite(v.asFloat())) {
                    number(v.asFloat());
                } else {
                    number(writableReal(v.asDouble()));
                }
                close("real");
                break;
            case Value::Type::Double:
                open("real", depth);
                number(writableReal(v.asDouble()));
                close("real");
                break;
            case Value::Type::Boolean:
                emptyElement(v.asBool() ? "true" : "false", depth);
                break;
            case Value::Type::String:
                open("string", depth);
                putEscaped(out_, v.asStringRef());
                close("string");
                break;
            case Value::Type::Null:
                emptyElement("string", depth);
                break;
        }
    }

private:
    // Shortest form that reads back the same (to_chars: the same in every locale).
    template <class T>
    void number(T v) {
        char* at = out_.room(32);
        out_.commit(static_cast<size_t>(std::to_chars(at, at + 32, v).ptr - at));
    }

    void emptyElement(std::string_view name, int depth) {
        out_.tabs(depth);
        out_.put('<');
        out_.put(name);
        out_.put(" />\n");
    }

    void open(std::string_view name, int depth) {
        out_.tabs(depth);
        out_.put('<');
        out_.put(name);
        out_.put('>');
    }

    void close(std::string_view name) {
        out_.put("</");
        out_.put(name);
        out_.put(">\n");
    }

    void map(const ValueMap& map, int depth) {
        if (map.empty()) return emptyElement("dict", depth);
        open("dict", depth);
        out_.put('\n');
        for (const auto& [key, child] : map) {  // a ValueMap keeps its keys sorted
            open("key", depth + 1);
            putEscaped(out_, key);
            close("key");
            value(child, depth + 1);
        }
        out_.tabs(depth);
        close("dict");
    }

    void vector(const ValueVector& vec, int depth) {
        if (vec.empty()) return emptyElement("array", depth);
        open("array", depth);
        out_.put('\n');
        for (const Value& v : vec) value(v, depth + 1);
        out_.tabs(depth);
        close("array");
    }

    Output& out_;
};

}  // namespace

std::string serialize(const Value& root) {
    Output out;
    out.put(kHeader);
    Writer(out).value(root, 1);
    out.put(kFooter);
    return out.take();
}

bool writeFile(const Value& root, const std::string& path) {
    return FileUtils::writeFileAtomically(path, serialize(root));
}

}  // namespace engine::plist
