/*
 * Converts bytes to padded Base64 and back, taking three bytes as one 24-bit number and splitting
 * it into four 6-bit values, or the reverse.
 */
#include "engine/Base64.h"

namespace engine {
namespace base64 {

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string encode(const unsigned char* d, size_t len) {
    std::string out;
    // Four characters for each three bytes, rounded up: 4 bytes need 8.
    out.reserve((len + 2) / 3 * 4);
    for (size_t i = 0; i < len; i += 3) {
        unsigned n = d[i] << 16;
        // Bytes past the end stay zero bits, and '=' marks their places: "M" becomes "TQ==".
        if (i + 1 < len) n |= d[i + 1] << 8;
        if (i + 2 < len) n |= d[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < len ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < len ? kAlphabet[n & 63] : '=';
    }
    return out;
}

std::string encode(const std::string& data) {
    return encode(reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

// Empty text succeeds with empty output. On failure, out may still hold the groups decoded before
// the bad one.
bool decode(const std::string& text, std::string* out) {
    out->clear();
    if (text.size() % 4 != 0) return false;
    for (size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            char c = text[i + k];
            // Padding counts only in the last two places of the last group; elsewhere '=' fails in
            // value().
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                v[k] = 0;
                ++pad;
            } else {
                // Nothing may follow padding, so "QQ=A" is refused.
                if (pad) return false;
                v[k] = value(c);
                if (v[k] < 0) return false;
            }
        }
        unsigned n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out->push_back(static_cast<char>((n >> 16) & 255));
        // Each '=' drops one byte: "TQ==" gives one, "M".
        if (pad < 2) out->push_back(static_cast<char>((n >> 8) & 255));
        if (pad < 1) out->push_back(static_cast<char>(n & 255));
    }
    return true;
}

}  // namespace base64
}  // namespace engine
