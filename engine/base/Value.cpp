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

int64_t saturate(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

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
    if (end - p > 1 && *p == '+' && p[1] != '-' && p[1] != '+') ++p;
    double v = 0.0;
    auto [ptr, ec] = std::from_chars(p, end, v);
    if (ec == std::errc::result_out_of_range) {
        // Overflow saturates to an infinity, underflow to zero, as strtod does.
        std::string copy(p, ptr);
        static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
        return strtod_l(copy.c_str(), nullptr, cLocale);
    }
    return ec == std::errc() ? v : 0.0;
}

template <class T>
std::string shortest(T value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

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

Value::Value(ValueVector v) : type_(Type::Vector) {
    u_.vec = new ValueVector(std::move(v));
}
Value::Value(ValueMap v) : type_(Type::Map) {
    u_.map = new ValueMap(std::move(v));
}

Value::Value(const Value& o) {
    copyFrom(o);
}

Value::Value(Value&& o) noexcept : type_(o.type_), u_(o.u_), str_(std::move(o.str_)) {
    o.type_ = Type::Null;
    o.u_.i = 0;
}

Value& Value::operator=(const Value& o) {
    if (this != &o) {
        Value copy(o);
        *this = std::move(copy);
    }
    return *this;
}

// o may live inside this value (v = std::move(v.asValueMap()["child"])): take it over before
// this value's old content, and o with it, is destroyed.
Value& Value::operator=(Value&& o) noexcept {
    if (this != &o) {
        Type type = o.type_;
        auto u = o.u_;
        std::string str = std::move(o.str_);
        o.type_ = Type::Null;
        o.u_.i = 0;
        destroy();
        type_ = type;
        u_ = u;
        str_ = std::move(str);
    }
    return *this;
}

Value::~Value() {
    if (type_ == Type::Vector) {
        delete u_.vec;
    } else if (type_ == Type::Map) {
        delete u_.map;
    }
}

void Value::destroy() {
    if (type_ == Type::Vector) delete u_.vec;
    if (type_ == Type::Map) delete u_.map;
    type_ = Type::Null;
    u_.i = 0;
    str_.clear();
}

void Value::copyFrom(const Value& o) {
    type_ = o.type_;
    switch (o.type_) {
        case Type::Vector:
            u_.vec = new ValueVector(*o.u_.vec);
            break;
        case Type::Map:
            u_.map = new ValueMap(*o.u_.map);
            break;
        case Type::String:
            str_ = o.str_;
            break;
        default:
            u_ = o.u_;
            break;
    }
}

int64_t Value::asInt64() const {
    switch (type_) {
        case Type::Integer:
            return u_.i;
        case Type::Float:
            return saturate(u_.f);
        case Type::Double:
            return saturate(u_.d);
        case Type::Boolean:
            return u_.b ? 1 : 0;
        case Type::String:
            return parseInteger(str_);
        default:
            return 0;
    }
}

int Value::asInt() const {
    int64_t v = asInt64();
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

double Value::asDouble() const {
    switch (type_) {
        case Type::Integer:
            return static_cast<double>(u_.i);
        case Type::Float:
            return u_.f;
        case Type::Double:
            return u_.d;
        case Type::Boolean:
            return u_.b ? 1.0 : 0.0;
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
            return u_.i != 0;
        case Type::Float:
            return u_.f != 0.0f;
        case Type::Double:
            return u_.d != 0.0;
        case Type::Boolean:
            return u_.b;
        case Type::String:
            return !(str_.empty() || str_ == "0" || str_ == "false");
        default:
            return false;
    }
}

std::string Value::asString() const {
    switch (type_) {
        case Type::Integer:
            return std::to_string(u_.i);
        case Type::Float:
            return shortest(u_.f);
        case Type::Double:
            return formatNumber(u_.d);
        case Type::Boolean:
            return u_.b ? "true" : "false";
        case Type::String:
            return str_;
        default:
            return std::string();
    }
}

const std::string& Value::asStringRef() const {
    static const std::string empty;
    return type_ == Type::String ? str_ : empty;
}

const ValueVector& Value::asValueVector() const {
    return type_ == Type::Vector ? *u_.vec : emptyVector();
}

const ValueMap& Value::asValueMap() const {
    return type_ == Type::Map ? *u_.map : emptyMap();
}

ValueVector& Value::asValueVector() {
    if (type_ != Type::Vector) *this = Value(ValueVector());
    return *u_.vec;
}

ValueMap& Value::asValueMap() {
    if (type_ != Type::Map) *this = Value(ValueMap());
    return *u_.map;
}

bool Value::operator==(const Value& o) const {
    if (type_ != o.type_) return false;
    switch (type_) {
        case Type::Null:
            return true;
        case Type::Integer:
            return u_.i == o.u_.i;
        case Type::Float:
            return u_.f == o.u_.f;
        case Type::Double:
            return u_.d == o.u_.d;
        case Type::Boolean:
            return u_.b == o.u_.b;
        case Type::String:
            return str_ == o.str_;
        case Type::Vector:
            return *u_.vec == *o.u_.vec;
        case Type::Map:
            return *u_.map == *o.u_.map;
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
    return "?";
}

}  // namespace engine
