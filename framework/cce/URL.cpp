#include "framework/cce/URL.h"

#include <cctype>
#include <cstring>

URL::URL(const char* address) {
    (void)Init(address);
}

bool URL::Init(const char* address) {
    if (!address) return false;
    const std::string s(address);
    size_t colon = s.find(':');
    if (colon == std::string::npos) return false;
    for (size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (!(std::isalpha(c) && c < 128) && c != '+' && c != '.' && c != '-') return false;
    }
    scheme = s.substr(0, colon);
    for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The position is at most the string's length, so compare can't throw, and a shorter rest
    // simply differs.
    if (s.compare(colon + 1, 2, "//") != 0) return false;
    size_t pos = colon + 3;

    size_t slash = s.find('/', pos);
    size_t authorityEnd = slash == std::string::npos ? s.size() : slash;
    size_t at = s.find('@', pos);
    // An "@" after the first slash belongs to the path and doesn't mark a user.
    if (at != std::string::npos && at < authorityEnd) {
        size_t end = s.find_first_of(":@", pos);
        user = s.substr(pos, end - pos);
        if (s[end] == ':') {
            size_t pwEnd = s.find('@', end + 1);
            if (pwEnd == std::string::npos) return false;
            password = s.substr(end + 1, pwEnd - end - 1);
            end = pwEnd;
        }
        pos = end + 1;
    }

    // A bracketed host such as "[::1]" contains colons, so it is read up to the bracket before a
    // port is looked for. The brackets stay in host.
    if (pos < s.size() && s[pos] == '[') {
        size_t close = s.find(']', pos);
        if (close == std::string::npos) return false;
        host = s.substr(pos, close - pos + 1);
        pos = close + 1;
    } else {
        size_t end = s.find_first_of(":/", pos);
        if (end == std::string::npos) end = s.size();
        host = s.substr(pos, end - pos);
        pos = end;
    }

    if (pos < s.size() && s[pos] == ':') {
        size_t end = s.find('/', pos + 1);
        if (end == std::string::npos) end = s.size();
        port = s.substr(pos + 1, end - pos - 1);
        pos = end;
    }

    if (pos >= s.size()) return true;
    // Whichever of the two comes first ends the path, so a "?" after "#" stays in the fragment.
    size_t end = s.find_first_of("?#", pos);
    if (end == std::string::npos) end = s.size();
    path = s.substr(pos, end - pos);
    pos = end;
    if (pos < s.size() && s[pos] == '?') {
        size_t hash = s.find('#', pos + 1);
        if (hash == std::string::npos) hash = s.size();
        query = s.substr(pos + 1, hash - pos - 1);
        pos = hash;
    }
    if (pos < s.size() && s[pos] == '#') fragment = s.substr(pos + 1);
    return true;
}
