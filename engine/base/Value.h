#pragma once
// A variant value: null, integer, float, double, boolean, string, vector or map.
//
// Conversions (as*) never fail; they return the closest meaning or a neutral value:
//   asInt / asInt64   integer itself; float and double truncated toward zero (saturated to
//                     the integer range); boolean 1 or 0; string parsed as a decimal integer
//                     ("12" -> 12, " -3" -> -3, "12abc" -> 12, "1.9" -> 1; not a number -> 0);
//                     null, vector, map -> 0.
//   asFloat/asDouble  numbers converted; boolean 1 or 0; string parsed as a decimal number
//                     with '.' as the decimal point in every locale ("2.5" -> 2.5, " 1e3" ->
//                     1000, "2.5kg" -> 2.5, not a number -> 0; too large -> infinity);
//                     null, vector, map -> 0.
//   asBool            numbers: not zero; string: false for "", "0" and "false", else true;
//                     null, vector, map -> false.
//   asString          string itself; integer in decimal; float and double in the shortest form
//                     that reads back as the same float or double ("0.5", "3", "0.1" for 0.1f,
//                     "1e+20"; "nan", "inf", "-inf"); boolean "true" / "false";
//                     null, vector, map -> "".
//   asValueVector / asValueMap  the contained vector or map, or an empty one for other kinds.
//
// Equality: same kind and same content (an integer 1 is not equal to a double 1.0; a NaN is
// equal to nothing). Copies are deep; a moved-from value is null. Threads: the const calls
// change nothing, so several threads may read one value at once; a value being changed is
// used by that thread alone.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
// Ordered: property lists are written with sorted keys straight from it, and read back without
// a search per key. std::less<> lets lookups take a std::string_view.
using ValueMap = std::map<std::string, Value, std::less<>>;

class Value {
public:
    enum class Type { Null, Integer, Float, Double, Boolean, String, Vector, Map };

    Value() noexcept {}
    Value(int v) noexcept : type_(Type::Integer), i_(v) {}
    Value(int64_t v) noexcept : type_(Type::Integer), i_(v) {}
    Value(unsigned v) noexcept : type_(Type::Integer), i_(v) {}
    Value(float v) noexcept : type_(Type::Float), f_(v) {}
    Value(double v) noexcept : type_(Type::Double), d_(v) {}
    Value(bool v) noexcept : type_(Type::Boolean), b_(v) {}
    Value(const char* v);
    Value(std::string v) noexcept;
    Value(ValueVector v) noexcept;
    Value(ValueMap v);

    Value(const Value& o);
    Value(Value&& o) noexcept;
    Value& operator=(const Value& o);
    Value& operator=(Value&& o) noexcept;
    ~Value();

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isNumber() const { return type_ == Type::Integer || type_ == Type::Float || type_ == Type::Double; }

    int asInt() const;
    int64_t asInt64() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;
    /// The contained string without a copy; an empty one for other kinds (no conversion).
    const std::string& asStringRef() const;

    /// The contained vector / map; an empty shared one for other kinds.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    /// The contained vector / map for change; a value of another kind becomes an empty one first.
    ValueVector& asValueVector();
    ValueMap& asValueMap();

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

    /// A short name of the kind, for messages: "integer", "map", ...
    static const char* typeName(Type type);

private:
    void destroy() noexcept;                   // releases the content and leaves a null value
    void copyFrom(const Value& o);             // this is null
    void takeFrom(Value& o) noexcept;          // this is null; o is left null
    void copyScalar(const Value& o) noexcept;  // this is null; o is null or a number or boolean

    // The string and the vector live inside the value (a vector of an incomplete element type
    // is allowed); the map is held by pointer, as an unordered_map of an incomplete type is not.
    Type type_ = Type::Null;
    union {
        int64_t i_ = 0;
        float f_;
        double d_;
        bool b_;
        std::string str_;
        ValueVector vec_;
        ValueMap* map_;
    };
};

/// Formats a floating-point number in its shortest round-tripping decimal form.
std::string formatNumber(double value);

}  // namespace engine
