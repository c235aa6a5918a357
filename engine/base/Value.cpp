/*
 * A tagged value: type_ says which member of the shared storage is alive, and strings and vectors
 * are built there with placement new while a map sits behind an owned pointer. Copying, moving and
 * assigning all go through copyFrom, takeFrom and destroy, which keep type_ and the storage in
 * agreement. The as... readers convert between scalars and strings and fall back to zero, false or
 * empty instead of failing. The non-const container accessors differ: they turn the value into the
 * container asked for.
 */
#include "engine/base/Value.h"

#include <locale.h>  // newlocale, strtod_l

#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace engine {
namespace {

// Casting a double outside the int64 range is undefined, so the ends are tested first. The bound
// is 2^63, which a double holds exactly while the largest int64 does not fit one; hence >= and not
// >.
int64_t saturate(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

// Reads the leading integer and ignores what follows: "12abc" gives 12, "2.9" gives 2, and text
// with no digits at the front gives 0.
int64_t parseInteger(const std::string& s) {
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (end == s.c_str()) return 0;
    return v;  // strtoll saturates on overflow
}

// std::from_chars rather than strtod: the decimal point stays '.' whatever locale the program
// runs in (a Russian locale would otherwise read "2.5" as 2).
double parseNumber(const std::string& s) {
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    // from_chars refuses a leading '+', so one is skipped: "+2.5" reads as 2.5. "+-5" and "++5"
    // keep theirs and so come out as 0.
    if (end - p > 1 && *p == '+' && p[1] != '-' && p[1] != '+') ++p;
    double v = 0.0;
    auto [ptr, ec] = std::from_chars(p, end, v);
    if (ec == std::errc::result_out_of_range) {
        // Overflow saturates to an infinity, underflow to zero, as strtod does.
        std::string copy(p, ptr);
        // Made once and kept for the life of the process, since creating a locale for every call
        // would be wasteful.
        static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
        return strtod_l(copy.c_str(), nullptr, cLocale);
    }
    return ec == std::errc() ? v : 0.0;
}

// to_chars picks the fewest digits that read back as the same T, so the type matters: 0.1f gives
// "0.1", but widened to double first it would give "0.10000000149011612". The longest double needs
// 24 characters, well inside the buffer.
template <class T>
std::string shortest(T value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

// One shared empty container, so that the const accessors can return a reference even when the
// value holds another type.
const ValueVector& emptyVector() {
    static const ValueVector v;
    return v;
}

const ValueMap& emptyMap() {
    static const ValueMap m;
    return m;
}

}  // namespace

std::string formatNumber(double value) {
    return shortest(value);
}

Value::Value(const char* v) : type_(Type::String) {
    new (&str_) std::string(v ? v : "");
}

Value::Value(std::string v) noexcept : type_(Type::String) {
    new (&str_) std::string(std::move(v));
}

Value::Value(ValueVector v) noexcept : type_(Type::Vector) {
    new (&vec_) ValueVector(std::move(v));
}

// Unlike the string and vector constructors this one allocates, so it is not noexcept.
Value::Value(ValueMap v) : type_(Type::Map) {
    map_ = new ValueMap(std::move(v));
}

Value::Value(const Value& o) {
    copyFrom(o);
}

Value::Value(Value&& o) noexcept {
    takeFrom(o);
}

Value& Value::operator=(const Value& o) {
    if (this != &o) {
        // Should the copy throw, this value still has its old content.
        Value copy(o);  // o may live inside this value: copy it before this is destroyed
        *this = std::move(copy);
    }
    return *this;
}

// o may live inside this value (v = std::move(v.asValueMap()["child"])): take it over before
// this value's old content, and o with it, is destroyed.
Value& Value::operator=(Value&& o) noexcept {
    if (type_ == Type::Null) {  // nothing to destroy, and o cannot live inside a null value
        takeFrom(o);
    } else if (this != &o) {
        Value taken(std::move(o));
        destroy();
        takeFrom(taken);
    }
    return *this;
}

Value::~Value() {
    destroy();
}

// Ends the life of whatever the storage holds and leaves a null value, so a second call does
// nothing and the storage can be filled again.
void Value::destroy() noexcept {
    switch (type_) {
        case Type::String:
            str_.~basic_string();
            break;
        case Type::Vector:
            vec_.~vector();
            break;
        case Type::Map:
            delete map_;
            break;
        default:
            break;
    }
    type_ = Type::Null;
    i_ = 0;
}

// Expects storage with nothing alive in it: old content would be overwritten without being
// destroyed. The copy is deep, nested containers included.
void Value::copyFrom(const Value& o) {
    switch (o.type_) {
        case Type::String:
            new (&str_) std::string(o.str_);
            break;
        case Type::Vector:
            new (&vec_) ValueVector(o.vec_);
            break;
        case Type::Map:
            map_ = new ValueMap(*o.map_);
            break;
        default:
            copyScalar(o);
            break;
    }
    type_ = o.type_;
}

// Like copyFrom, needs storage with nothing alive in it. Leaves o null, so o can still be
// destroyed or assigned to.
void Value::takeFrom(Value& o) noexcept {
    switch (o.type_) {
        case Type::String:
            new (&str_) std::string(std::move(o.str_));
            // A moved-from string is still a live object. It must be destroyed here, because once
            // o is marked null its own destructor will skip it.
            o.str_.~basic_string();
            break;
        case Type::Vector:
            new (&vec_) ValueVector(std::move(o.vec_));
            o.vec_.~vector();
            break;
        case Type::Map:
            // The pointer simply changes owner; nothing is allocated, which keeps moves noexcept.
            // Setting o to null below prevents a double delete.
            map_ = o.map_;
            break;
        default:
            copyScalar(o);
            break;
    }
    type_ = o.type_;
    o.type_ = Type::Null;
    o.i_ = 0;
}

void Value::copyScalar(const Value& o) noexcept {
    switch (o.type_) {
        case Type::Integer:
            i_ = o.i_;
            break;
        case Type::Float:
            f_ = o.f_;
            break;
        case Type::Double:
            d_ = o.d_;
            break;
        case Type::Boolean:
            b_ = o.b_;
            break;
        default:
            i_ = 0;
            break;
    }
}

int64_t Value::asInt64() const {
    switch (type_) {
        case Type::Integer:
            return i_;
        case Type::Float:
            return saturate(f_);
        case Type::Double:
            return saturate(d_);
        case Type::Boolean:
            return b_ ? 1 : 0;
        case Type::String:
            return parseInteger(str_);
        default:
            return 0;
    }
}

// Clamps instead of wrapping: with a 32-bit int, 3000000000 gives 2147483647 rather than a
// negative number.
int Value::asInt() const {
    int64_t v = asInt64();
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

double Value::asDouble() const {
    switch (type_) {
        case Type::Integer:
            // Integers beyond 2^53 in size may be rounded here, so use asInt64 where each digit
            // counts.
            return static_cast<double>(i_);
        case Type::Float:
            return f_;
        case Type::Double:
            return d_;
        case Type::Boolean:
            return b_ ? 1.0 : 0.0;
        case Type::String:
            return parseNumber(str_);
        default:
            return 0.0;
    }
}

float Value::asFloat() const {
    return static_cast<float>(asDouble());
}

bool Value::asBool() const {
    switch (type_) {
        case Type::Integer:
            return i_ != 0;
        case Type::Float:
            return f_ != 0.0f;
        case Type::Double:
            return d_ != 0.0;
        case Type::Boolean:
            return b_;
        case Type::String:
            // Only these three texts are false. The match is exact, so "False", "0.0" and " 0" all
            // count as true.
            return !(str_.empty() || str_ == "0" || str_ == "false");
        default:
            return false;
    }
}

std::string Value::asString() const {
    switch (type_) {
        case Type::Integer:
            return std::to_string(i_);
        case Type::Float:
            // Formatted as a float, not through formatNumber, which would widen it and show the
            // extra digits.
            return shortest(f_);
        case Type::Double:
            return formatNumber(d_);
        case Type::Boolean:
            return b_ ? "true" : "false";
        case Type::String:
            return str_;
        default:
            return std::string();
    }
}

// Does not convert: an integer 5 gives the empty string here, where asString gives "5". The
// reference to str_ is good only while this value stays alive and unchanged.
const std::string& Value::asStringRef() const {
    static const std::string empty;
    return type_ == Type::String ? str_ : empty;
}

const ValueVector& Value::asValueVector() const {
    return type_ == Type::Vector ? vec_ : emptyVector();
}

const ValueMap& Value::asValueMap() const {
    return type_ == Type::Map ? *map_ : emptyMap();
}

// Replaces any other content, a string or map included, with an empty vector, so that callers can
// append straight away. To look without changing the value, call it through a const reference.
ValueVector& Value::asValueVector() {
    if (type_ != Type::Vector) *this = Value(ValueVector());
    return vec_;
}

ValueMap& Value::asValueMap() {
    if (type_ != Type::Map) *this = Value(ValueMap());
    return *map_;
}

bool Value::operator==(const Value& o) const {
    // No conversion between types: integer 1 differs from double 1.0, and a float differs from a
    // double of equal value. Containers compare their elements by the same rule, and a NaN is
    // unequal even to itself.
    if (type_ != o.type_) return false;
    switch (type_) {
        case Type::Null:
            return true;
        case Type::Integer:
            return i_ == o.i_;
        case Type::Float:
            return f_ == o.f_;
        case Type::Double:
            return d_ == o.d_;
        case Type::Boolean:
            return b_ == o.b_;
        case Type::String:
            return str_ == o.str_;
        case Type::Vector:
            return vec_ == o.vec_;
        case Type::Map:
            return *map_ == *o.map_;
    }
    return false;
}

const char* Value::typeName(Type type) {
    switch (type) {
        case Type::Null:
            return "null";
        case Type::Integer:
            return "integer";
        case Type::Float:
            return "float";
        case Type::Double:
            return "double";
        case Type::Boolean:
            return "boolean";
        case Type::String:
            return "string";
        case Type::Vector:
            return "vector";
        case Type::Map:
            return "map";
    }
    // Reached only by a number cast to Type that names none of the cases above.
    return "?";
}

}  // namespace engine
