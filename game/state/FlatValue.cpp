/*
 * Turns a value tree into one tagged byte string and back. Writer walks the tree depth first and
 * appends through a raw cursor into an oversized buffer, which its destructor trims. Reader takes
 * the bytes in the same order, recursing into vectors and maps. Both sides must agree on tags,
 * number widths and order, because nothing else in the bytes describes them.
 */
#include "game/state/FlatValue.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace game::flatvalue {

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

enum Tag : char {
    kNull = 'N',
    kInt = 'I',
    kFloat = 'F',
    kDouble = 'D',
    kTrue = 'T',
    kFalse = 'f',
    kString = 'S',
    kVector = 'V',
    kMap = 'M'
};

// Appends to a string through a raw cursor: a profile copy is thousands of tiny appends, and
// std::string's own append checks and copies dominate them otherwise.
class Writer {
public:
    Writer(std::string& out, size_t sizeHint) : out_(out) {
        // Resized, not just reserved, because the cursor writes straight into the characters and
        // only those below size() may be written. Old contents are overwritten or cut off at the
        // end.
        out_.resize(std::max<size_t>(sizeHint, 256));
        p_ = out_.data();
    }
    // Until this runs, out still carries an unused tail, so the result is complete only once the
    // Writer is gone.
    ~Writer() { out_.resize(static_cast<size_t>(p_ - out_.data())); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void map(const ValueMap& m) {
        tag(kMap);
        put(static_cast<uint32_t>(m.size()));
        for (const auto& [key, e] : m) {
            string(key);
            value(e);
        }
    }

private:
    void value(const Value& v) {
        switch (v.getType()) {
            case Value::Type::Null:
                tag(kNull);
                break;
            case Value::Type::Integer:
                tag(kInt);
                // Integers are widened to 64 bits, the width Reader takes for kInt.
                put(v.asInt64());
                break;
            case Value::Type::Float:
                tag(kFloat);
                put(v.asFloat());
                break;
            case Value::Type::Double:
                tag(kDouble);
                put(v.asDouble());
                break;
            case Value::Type::Boolean:
                tag(v.asBool() ? kTrue : kFalse);
                break;
            case Value::Type::String:
                tag(kString);
                string(v.asStringRef());
                break;
            case Value::Type::Vector:
                tag(kVector);
                put(static_cast<uint32_t>(v.asValueVector().size()));
                for (const Value& e : v.asValueVector()) value(e);
                break;
            case Value::Type::Map:
                map(v.asValueMap());
                break;
        }
    }
    // Must come before every write through p_. With 256 bytes, 250 used and n = 8, only 6 are
    // left, so the buffer grows to max(512, 258) = 512. The position is kept as an offset because
    // resize may move the characters and leave p_ dangling.
    void reserve(size_t n) {
        const size_t used = static_cast<size_t>(p_ - out_.data());
        if (out_.size() - used >= n) return;
        out_.resize(std::max(out_.size() * 2, used + n));
        p_ = out_.data() + used;
    }
    void tag(Tag t) {
        reserve(1);
        *p_++ = t;
    }
    template <typename T>
    void put(T raw) {
        reserve(sizeof raw);
        // Copied bytewise because the cursor is rarely aligned for T.
        std::memcpy(p_, &raw, sizeof raw);
        p_ += sizeof raw;
    }
    void string(const std::string& s) {
        put(static_cast<uint32_t>(s.size()));
        reserve(s.size());
        std::memcpy(p_, s.data(), s.size());
        p_ += s.size();
    }

    std::string& out_;
    char* p_;
};

class Reader {
public:
    explicit Reader(const std::string& data) : p_(data.data()), end_(data.data() + data.size()) {}

    Value read() {
        char tag = 0;
        if (!take(tag)) return Value();
        switch (tag) {
            case kInt:
                return readNumber<int64_t>();
            case kFloat:
                return readNumber<float>();
            case kDouble:
                return readNumber<double>();
            case kTrue:
                return Value(true);
            case kFalse:
                return Value(false);
            case kString:
                return Value(readString());
            case kVector: {
                uint32_t n = 0;
                if (!take(n)) return Value(ValueVector());
                ValueVector list;
                // Every element takes at least its tag byte, so the bytes left cap the
                // reservation: a count of 1000 with 20 bytes left reserves 20.
                list.reserve(std::min<size_t>(n, static_cast<size_t>(end_ - p_)));
                for (uint32_t k = 0; k < n && p_ < end_; ++k) list.push_back(read());
                return Value(std::move(list));
            }
            case kMap: {
                uint32_t n = 0;
                if (!take(n)) return Value(ValueMap());
                ValueMap map;
                for (uint32_t k = 0; k < n && p_ < end_; ++k) {
                    // The key needs its own statement: in a single assignment the right side is
                    // evaluated first, so the value would be read before its key.
                    std::string key = readString();
                    map[std::move(key)] = read();
                }
                return Value(std::move(map));
            }
            // kNull lands here too, so a null needs no case of its own.
            default:
                return Value();
        }
    }

private:
    template <typename T>
    bool take(T& raw) {
        if (static_cast<size_t>(end_ - p_) < sizeof raw) {
            // Jumping to the end makes the enclosing vector and map loops stop as well.
            p_ = end_;
            return false;
        }
        std::memcpy(&raw, p_, sizeof raw);
        p_ += sizeof raw;
        return true;
    }
    template <typename T>
    Value readNumber() {
        // Zeroed first, so a number cut short reads as 0.
        T raw{};
        (void)take(raw);
        return Value(raw);
    }
    std::string readString() {
        uint32_t n = 0;
        if (!take(n) || static_cast<size_t>(end_ - p_) < n) {
            p_ = end_;
            return {};
        }
        std::string s(p_, n);
        p_ += n;
        return s;
    }

    const char* p_;
    const char* end_;
};

}  // namespace

void write(const ValueMap& map, std::string& out, size_t sizeHint) {
    // The temporary Writer dies at the end of this statement, which trims out before the caller
    // sees it.
    Writer(out, sizeHint).map(map);
}

Value read(const std::string& data) {
    return Reader(data).read();
}

}  // namespace game::flatvalue
