/*
 * Converts, splits, trims and compares text without keeping any state. The trim functions change
 * the string they are given and return it, so calls can be chained. stringToMap builds on
 * splitString and trim, so a change to either changes how its lines are read.
 */
#include "framework/cce/StringUtil.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace cce {

std::string StringUtil::intToString(int value) {
    char buf[16];
    snprintf(buf, sizeof buf, "%d", value);
    return buf;
}

int StringUtil::stringToInt(const std::string& text) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // Accumulates in a wider type and stops at 2147483648, one above INT_MAX, which is just enough
    // to tell INT_MIN from INT_MAX. "12ab" gives 12, and text without digits gives 0.
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > static_cast<long long>(INT_MAX) + 1) {
            v = static_cast<long long>(INT_MAX) + 1;
            break;
        }
    }
    if (negative) return v >= static_cast<long long>(INT_MAX) + 1 ? INT_MIN : static_cast<int>(-v);
    return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

float StringUtil::stringToFloat(const std::string& text) {
    double d = std::strtod(text.c_str(), nullptr);
    // Converting a double beyond the float range is undefined, so such values become infinity
    // first.
    if (d > FLT_MAX) return HUGE_VALF;
    if (d < -FLT_MAX) return -HUGE_VALF;
    return static_cast<float>(d);
}

std::vector<std::string> StringUtil::splitString(const std::string& text, const std::string& separator) {
    std::vector<std::string> out;
    if (separator.empty()) {
        if (!text.empty()) out.push_back(text);
        return out;
    }
    size_t pos = 0;
    for (;;) {
        size_t at = text.find(separator, pos);
        if (at == std::string::npos) break;
        out.push_back(text.substr(pos, at - pos));
        pos = at + separator.size();
    }
    // "a,,b," gives "a", "" and "b", with no empty piece at the end.
    if (pos < text.size()) out.push_back(text.substr(pos));
    return out;
}

namespace {
bool isTrimmed(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
}  // namespace

std::string& StringUtil::ltrim(std::string& text) {
    size_t i = 0;
    while (i < text.size() && isTrimmed(text[i])) ++i;
    text.erase(0, i);
    return text;
}

std::string& StringUtil::rtrim(std::string& text) {
    // n counts the characters to keep and is tested before indexing, so an all-blank string ends
    // up empty.
    size_t n = text.size();
    while (n > 0 && isTrimmed(text[n - 1])) --n;
    text.erase(n);
    return text;
}

std::string& StringUtil::trim(std::string& text) {
    return ltrim(rtrim(text));
}

bool StringUtil::startWidth(const char* text, const char* prefix) {
    if (!prefix) return true;
    // A null text matches only an empty prefix.
    if (!text) return *prefix == '\0';
    while (*prefix) {
        // A text shorter than the prefix fails at its terminating zero, so nothing is read past
        // it.
        if (*text++ != *prefix++) return false;
    }
    return true;
}

bool StringUtil::contains(const std::vector<std::string>& list, const std::string& text) {
    for (auto& s : list)
        if (s == text) return true;
    return false;
}

std::map<std::string, std::string> StringUtil::stringToMap(const std::string& text,
                                                           const std::string& separator) {
    std::map<std::string, std::string> out;
    // Each line is copied because trim changes it. Blanks around "=" stay: "a = 1" gives the key
    // "a " and the value " 1".
    for (std::string line : splitString(text, separator)) {
        trim(line);
        auto kv = splitString(line, "=");
        if (kv.size() == 2) out[kv[0]] = kv[1];
    }
    return out;
}

}  // namespace cce
