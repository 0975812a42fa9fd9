/*
 * Reads an XML property list into a tree of PlistValue nodes and gives typed access to it.
 * parseFile finds and loads the text, parse hands the top element to readValue, and that recurses
 * through itself and readDict for nested containers. Scalars keep their text until a conversion is
 * asked for, and input that cannot be read becomes a null value, not an error. The geometry
 * functions at the end work apart from the tree, on the numbers that numbersIn pulls out of a
 * string.
 */
#include "engine/Plist.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/FileUtils.h"

namespace engine {

namespace {
// Shared fallbacks, returned by reference when there is nothing to refer to, so a lookup such as
// v["a"]["b"] can run through a missing "a".
const PlistValue kNull;
const PlistValue::Dict kEmptyDict;
const PlistValue::Array kEmptyArray;
// Nesting deeper than this is not a sprite sheet or particle file.
constexpr int kMaxDepth = 64;

PlistValue readValue(const tinyxml2::XMLElement* e, int depth);

// Pairs a key with the element after it. A repeated key keeps its last value, and an element with
// no key before it is skipped.
PlistValue readDict(const tinyxml2::XMLElement* e, int depth) {
    PlistValue::Dict dict;
    for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
        if (std::strcmp(c->Name(), "key") != 0) continue;
        const char* key = c->GetText();
        const tinyxml2::XMLElement* v = c->NextSiblingElement();
        if (!v) break;
        dict[key ? key : ""] = readValue(v, depth + 1);
        // The value is already used, so the loop's own step must start from it.
        c = v;
    }
    return PlistValue::makeDict(std::move(dict));
}

PlistValue readValue(const tinyxml2::XMLElement* e, int depth) {
    // Bounds the recursion: the top value has depth 0, so level 64 is still read and level 65
    // becomes null. A plist element with no child arrives here as a null pointer.
    if (!e || depth > kMaxDepth) return PlistValue();
    const char* name = e->Name();
    const char* text = e->GetText();
    std::string t = text ? text : "";
    if (!std::strcmp(name, "dict")) return readDict(e, depth);
    if (!std::strcmp(name, "array")) {
        PlistValue::Array arr;
        for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
            arr.push_back(readValue(c, depth + 1));
        return PlistValue::makeArray(std::move(arr));
    }
    if (!std::strcmp(name, "string") || !std::strcmp(name, "date") || !std::strcmp(name, "data"))
        return PlistValue::makeString(t);
    if (!std::strcmp(name, "integer")) return PlistValue::makeString(t, PlistValue::Type::INTEGER);
    if (!std::strcmp(name, "real")) return PlistValue::makeString(t, PlistValue::Type::REAL);
    if (!std::strcmp(name, "true")) return PlistValue::makeBool(true);
    if (!std::strcmp(name, "false")) return PlistValue::makeBool(false);
    return PlistValue();
}

// Numbers in "{a,b}" texts, braces and blanks ignored.
std::vector<float> numbersIn(const std::string& s) {
    // "{{1,2},{3,4}}" gives 1, 2, 3, 4: nesting is flattened, and two separators in a row add
    // nothing, as cur is empty then.
    std::vector<float> out;
    std::string cur;
    auto flush = [&]() {
        if (!cur.empty()) {
            double d = std::strtod(cur.c_str(), nullptr);
            out.push_back(std::isfinite(d) ? static_cast<float>(d) : 0.0f);
            cur.clear();
        }
    };
    for (char ch : s) {
        if (ch == '{' || ch == '}' || ch == ',' || ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r')
            flush();
        else
            cur += ch;
    }
    flush();
    return out;
}
}  // namespace

PlistValue PlistValue::makeString(const std::string& s, Type t) {
    PlistValue v;
    v.type_ = t;
    v.text_ = s;
    return v;
}
PlistValue PlistValue::makeBool(bool b) {
    PlistValue v;
    v.type_ = Type::BOOLEAN;
    v.bool_ = b;
    return v;
}
PlistValue PlistValue::makeArray(Array a) {
    PlistValue v;
    v.type_ = Type::ARRAY;
    // Copies of the value share this one container, so copying a large tree is cheap.
    v.array_ = std::make_shared<Array>(std::move(a));
    return v;
}
PlistValue PlistValue::makeDict(Dict d) {
    PlistValue v;
    v.type_ = Type::DICT;
    v.dict_ = std::make_shared<Dict>(std::move(d));
    return v;
}

std::string PlistValue::asString() const {
    switch (type_) {
        case Type::STRING:
        case Type::INTEGER:
        case Type::REAL:
            return text_;
        case Type::BOOLEAN:
            return bool_ ? "true" : "false";
        default:
            return "";
    }
}

double PlistValue::asDouble() const {
    if (type_ == Type::BOOLEAN) return bool_ ? 1 : 0;
    if (type_ != Type::STRING && type_ != Type::INTEGER && type_ != Type::REAL) return 0;
    double d = std::strtod(text_.c_str(), nullptr);
    return std::isfinite(d) ? d : 0;
}

int PlistValue::asInt() const {
    double d = asDouble();
    // Clamped first, as casting a double outside int's range is undefined: "3000000000" gives
    // 2147483647. Within range the fraction is cut, so "-2.7" gives -2.
    if (d >= 2147483647.0) return 2147483647;
    if (d <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(d);
}

bool PlistValue::asBool() const {
    if (type_ == Type::BOOLEAN) return bool_;
    if (type_ == Type::STRING) return text_ == "true" || text_ == "YES" || text_ == "yes" || asDouble() != 0;
    return asDouble() != 0;
}

// The reference into a container lasts only while some value holds that container, so keep the
// parsed value alive while using it.
const PlistValue::Dict& PlistValue::asDict() const {
    return dict_ ? *dict_ : kEmptyDict;
}
const PlistValue::Array& PlistValue::asArray() const {
    return array_ ? *array_ : kEmptyArray;
}

const PlistValue& PlistValue::operator[](const std::string& key) const {
    if (!dict_) return kNull;
    auto it = dict_->find(key);
    return it == dict_->end() ? kNull : it->second;
}

// Tells a missing key from one whose value was read as null; operator[] returns null for both.
bool PlistValue::has(const std::string& key) const {
    return dict_ && dict_->count(key) > 0;
}

namespace plist {

PlistValue parse(const std::string& xml) {
    if (xml.empty()) return PlistValue();
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return PlistValue();
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) return PlistValue();
    if (!std::strcmp(root->Name(), "plist")) root = root->FirstChildElement();
    return readValue(root, 0);
}

PlistValue parseFile(const std::string& path) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) return PlistValue();
    return parse(FileUtils::getInstance()->getStringFromFile(full));
}

Vec2 pointFromString(const std::string& s) {
    std::vector<float> n = numbersIn(s);
    return n.size() >= 2 ? Vec2(n[0], n[1]) : Vec2();
}

Size sizeFromString(const std::string& s) {
    std::vector<float> n = numbersIn(s);
    return n.size() >= 2 ? Size(n[0], n[1]) : Size();
}

// "{{2,4},{32,16}}" gives origin 2,4 and size 32,16; fewer than four numbers give the default
// Rect.
Rect rectFromString(const std::string& s) {
    std::vector<float> n = numbersIn(s);
    return n.size() >= 4 ? Rect(n[0], n[1], n[2], n[3]) : Rect();
}

}  // namespace plist
}  // namespace engine
