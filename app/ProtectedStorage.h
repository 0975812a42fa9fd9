// The platform's protected storage, reached through the Java side's "protectedstorage" service:
// "set <key> <base64 value>", "get <key>" (answers the base64 value or ""), "remove <key>".
// Keys hold no blanks. Values never reach the log.
#pragma once

#include <string>

class ProtectedStorage {
  public:
    static constexpr const char* kService = "protectedstorage";
    static bool available();
    static void set(const std::string& key, const std::string& value);
    static std::string get(const std::string& key);
    static void remove(const std::string& key);
};
