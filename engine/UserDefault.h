// The key-value settings store, persisted in the writable directory. Values are kept as text, so a
// key read as another type than it was written has a defined answer ("true"/"false" and numbers
// convert both ways).
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace engine {

class UserDefault {
  public:
    static UserDefault* getInstance();
    // Forgets the loaded values; the next getInstance reads the file again (a restart of the store).
    static void destroyInstance();
    static std::string fileName() { return "UserDefault.txt"; }

    bool getBoolForKey(const char* key, bool def = false) const;
    int getIntegerForKey(const char* key, int def = 0) const;
    int64_t getInt64ForKey(const char* key, int64_t def = 0) const;
    float getFloatForKey(const char* key, float def = 0) const;
    double getDoubleForKey(const char* key, double def = 0) const;
    std::string getStringForKey(const char* key, const std::string& def = "") const;
    bool hasKey(const char* key) const { return values_.count(key) != 0; }

    void setBoolForKey(const char* key, bool v);
    void setIntegerForKey(const char* key, int v);
    void setInt64ForKey(const char* key, int64_t v);
    void setFloatForKey(const char* key, float v);
    void setDoubleForKey(const char* key, double v);
    void setStringForKey(const char* key, const std::string& v);
    void deleteValueForKey(const char* key);
    void flush();

  private:
    UserDefault();
    void load();
    void set(const char* key, const std::string& v);
    std::string path_;
    std::map<std::string, std::string> values_;
};

}  // namespace engine
