/*
 * Reads members of parsed JSON by name and writes a value back to text. The typed getters share
 * one lookup, member, and then test the exact type before reading, because RapidJSON asserts on a
 * mismatched getter. The integer getters also pass through inRange, which logs numbers they have
 * to ignore.
 */
#include "app/JsonUtil.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>

#include "engine/Log.h"

// Compares length and bytes, so a key containing NUL is not mistaken for its shorter prefix. With
// duplicate keys the first one wins, and a null name finds nothing.
const rapidjson::Value* JsonUtil::member(const rapidjson::Value& value, const char* name) {
    if (!name || !value.IsObject()) return nullptr;
    size_t len = std::strlen(name);
    for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
        const rapidjson::Value& key = it->name;
        if (key.GetStringLength() == len && std::memcmp(key.GetString(), name, len) == 0) return &it->value;
    }
    return nullptr;
}

std::string JsonUtil::getString(const rapidjson::Value& value, const char* name) {
    return getString(value, name, "");
}

std::string JsonUtil::getString(const rapidjson::Value& value, const char* name, const std::string& def) {
    const rapidjson::Value* m = member(value, name);
    if (!m || !m->IsString()) return def;
    return std::string(m->GetString(), m->GetStringLength());
}

std::string JsonUtil::getString(const rapidjson::Value& value) {
    if (!value.IsString()) return "";
    return std::string(value.GetString(), value.GetStringLength());
}

int JsonUtil::getInt(const rapidjson::Value& value, const char* name) {
    return getInt(value, name, 0);
}

namespace {
// A number that is no integer of the asked range is ignored, and said so.
bool inRange(const rapidjson::Value* m, bool fits, const char* name) {
    // A missing member or a non-number falls back silently. For 3000000000, getInt finds IsInt
    // false but IsNumber true, so it logs and returns the default; 2.0 takes the same path because
    // it is stored as a double.
    if (!m || fits) return fits;
    if (m->IsNumber()) engine::log("%s: number out of range", name);
    return false;
}
}  // namespace

int JsonUtil::getInt(const rapidjson::Value& value, const char* name, int def) {
    const rapidjson::Value* m = member(value, name);
    return inRange(m, m && m->IsInt(), name) ? m->GetInt() : def;
}

int64_t JsonUtil::getInt64(const rapidjson::Value& value, const char* name) {
    const rapidjson::Value* m = member(value, name);
    return inRange(m, m && m->IsInt64(), name) ? m->GetInt64() : 0;
}

const rapidjson::Value& JsonUtil::getValue(const rapidjson::Value& value, const char* name) {
    // Never deleted, so the returned reference stays valid even during static destruction at exit.
    static const rapidjson::Value* s_null = new rapidjson::Value();
    const rapidjson::Value* m = member(value, name);
    return m ? *m : *s_null;
}

std::string JsonUtil::docToString(const rapidjson::Value& document) {
    rapidjson::StringBuffer buffer(nullptr, 256);
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}
