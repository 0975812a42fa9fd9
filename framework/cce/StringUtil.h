// Text helpers: splitting, trimming, number conversion, prefix tests, key=value maps.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace cce {

class StringUtil {
  public:
    static std::string intToString(int value);
    // Like atoi, but clamps to the int range instead of overflowing.
    static int stringToInt(const std::string& text);
    static float stringToFloat(const std::string& text);
    // Pieces between separators, empty pieces kept; the rest after the last separator only when
    // not empty.
    static std::vector<std::string> splitString(const std::string& text, const std::string& separator);
    static std::string& ltrim(std::string& text);
    static std::string& rtrim(std::string& text);
    static std::string& trim(std::string& text);
    static bool startWidth(const char* text, const char* prefix);
    static bool contains(const std::vector<std::string>& list, const std::string& text);
    // Lines of exactly one "=" become entries; later lines replace earlier ones.
    static std::map<std::string, std::string> stringToMap(const std::string& text,
                                                          const std::string& separator);
};

}  // namespace cce
