// A small reader of XML property lists (dict, array, string, integer, real, true, false, date,
// data), and the "{x,y}", "{w,h}" and "{{x,y},{w,h}}" texts that sprite sheets use.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine {

class PlistValue {
  public:
    enum class Type { NONE, STRING, INTEGER, REAL, BOOLEAN, ARRAY, DICT };
    using Dict = std::map<std::string, PlistValue>;
    using Array = std::vector<PlistValue>;

    PlistValue() = default;
    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::NONE; }
    bool isDict() const { return type_ == Type::DICT; }
    bool isArray() const { return type_ == Type::ARRAY; }

    // Conversions in the manner of property lists: numbers from strings, strings from numbers;
    // 0, false or "" when the value has no such reading.
    std::string asString() const;
    double asDouble() const;
    float asFloat() const { return static_cast<float>(asDouble()); }
    int asInt() const;
    bool asBool() const;
    const Dict& asDict() const;
    const Array& asArray() const;

    // Member of a dict (a null value when missing or not a dict).
    const PlistValue& operator[](const std::string& key) const;
    bool has(const std::string& key) const;

    static PlistValue makeString(const std::string& s, Type t = Type::STRING);
    static PlistValue makeBool(bool b);
    static PlistValue makeArray(Array a);
    static PlistValue makeDict(Dict d);

  private:
    Type type_ = Type::NONE;
    std::string text_;
    bool bool_ = false;
    std::shared_ptr<Array> array_;
    std::shared_ptr<Dict> dict_;
};

namespace plist {
// The top value of a property list in memory or in a file (search paths apply); null on failure.
PlistValue parse(const std::string& xml);
PlistValue parseFile(const std::string& path);

// "{x,y}" and the like; zero for texts that do not parse.
Vec2 pointFromString(const std::string& s);
Size sizeFromString(const std::string& s);
Rect rectFromString(const std::string& s);
}  // namespace plist

}  // namespace engine
