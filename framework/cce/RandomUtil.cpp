/*
 * Draws numbers from one static seed that getRandomInt and getRandomFloat advance, so equal seeds
 * repeat the same sequence. rangerandom uses lrand48 instead and is not affected by doRandomSeed.
 */
#include "framework/cce/RandomUtil.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>

unsigned int RandomUtil::m_iSeed = 0;

namespace {
uint32_t advance() {
    RandomUtil::m_iSeed = RandomUtil::m_iSeed * 214013u + 2531011u;
    return RandomUtil::m_iSeed;
}
}  // namespace

int RandomUtil::doRandomSeed(int seed) {
    m_iSeed = seed != 0 ? static_cast<unsigned int>(seed) : static_cast<unsigned int>(std::time(nullptr));
    return static_cast<int>(m_iSeed);
}

int RandomUtil::getRandomInt(int a, int b) {
    uint32_t s = advance();
    uint32_t r = s ^ (s >> 15);
    // Both ends are included: 1 to 6 gives a range of 6 and offsets 0 to 5. The full int range
    // wraps to 0, which would divide by zero below.
    uint32_t range = static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + 1u;
    uint32_t off = range == 0 ? r : r % range;
    return static_cast<int>(static_cast<uint32_t>(a) + off);
}

float RandomUtil::getRandomFloat(float a, float b) {
    uint32_t s = advance();
    // Scales the largest 16-bit value, 65535, to 1 after rounding, so b can be reached.
    const float factor = 65537.0f / 4294967296.0f;
    return a + static_cast<float>(s >> 16) * factor * (b - a);
}

float RandomUtil::rangerandom(float a, float b) {
    float lo = a < b ? a : b, hi = a < b ? b : a;
    int64_t ilo = static_cast<int64_t>(lo), span = static_cast<int64_t>(hi - lo);
    int64_t n = lrand48();
    return static_cast<float>(ilo + span * n / 2147483647);
}

std::vector<std::string> RandomUtil::split(const std::string& text, const std::string& separator) {
    std::vector<std::string> out;
    if (separator.empty()) {
        out.push_back(text);
        return out;
    }
    // The added separator closes the last piece, so "a,b," gives "a", "b" and "".
    std::string s = text + separator;
    size_t pos = 0;
    for (size_t at; (at = s.find(separator, pos)) != std::string::npos; pos = at + separator.size())
        out.push_back(s.substr(pos, at - pos));
    return out;
}
