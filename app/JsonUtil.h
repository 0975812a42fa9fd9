// Typed member access on parsed JSON values: a missing member, a non-object value or a member of
// another type yields the fallback, never a conversion.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

class JsonUtil {
  public:
    static std::string getString(const rapidjson::Value& value, const char* name);
    static std::string getString(const rapidjson::Value& value, const char* name, const std::string& def);
    static std::string getString(const rapidjson::Value& value);
    static int getInt(const rapidjson::Value& value, const char* name);
    static int getInt(const rapidjson::Value& value, const char* name, int def);
    static int64_t getInt64(const rapidjson::Value& value, const char* name);
    // The member, or a shared null value.
    static const rapidjson::Value& getValue(const rapidjson::Value& value, const char* name);
    static std::string docToString(const rapidjson::Value& document);

  private:
    static const rapidjson::Value* member(const rapidjson::Value& value, const char* name);
};
