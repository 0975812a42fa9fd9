/*
 * Supplies random numbers, titles for scores and a string splitter. Two generators are in use:
 * g_seed serves getRandomInt and getRandomFloat, while rangerandom draws from the system's
 * lrand48. getRandomInt also reseeds the latter from the clock.
 */
#include "modules/fishing/FISHGameUtils.h"

#include <sys/time.h>

#include <cstdlib>
#include <ctime>

namespace {
uint32_t g_seed = 0;

void reseedSystem() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    srand48(static_cast<long>(tv.tv_sec * 1000 + tv.tv_usec / 1000));
}

uint32_t nextSeed() {
    // Unsigned arithmetic wraps at 32 bits, which the generator relies on.
    g_seed = g_seed * 214013u + 2531011u;
    return g_seed;
}
}  // namespace

int FISHGameUtils::getRandomInt(int a, int b) {
    reseedSystem();
    uint32_t s = nextSeed();
    // Folds high bits into the weaker low ones, which the modulo below depends on.
    uint32_t v = s ^ (s >> 15);
    // Both ends are included: 1 to 6 gives a span of 6. The full int range wraps to 0, where a
    // modulo would divide by zero.
    uint32_t span = static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + 1u;
    uint32_t r = span == 0 ? v : v % span;
    return static_cast<int>(static_cast<uint32_t>(a) + r);
}

float FISHGameUtils::getRandomFloat(float a, float b) {
    uint32_t s = nextSeed();
    // The top 16 bits, 0 to 65535, are scaled to about 0 to 1.
    return a + static_cast<float>(s >> 16) * 0.000015259022f * (b - a);
}

float FISHGameUtils::rangerandom(int a, int b) {
    int lo = a < b ? a : b;
    int hi = a < b ? b : a;
    return static_cast<float>(lo +
                              static_cast<double>(hi - lo) * static_cast<double>(lrand48()) / 2147483647.0);
}

void FISHGameUtils::doRandomSeed(int s) {
    // 0 asks for a seed from the clock.
    g_seed = s != 0 ? static_cast<uint32_t>(s) : static_cast<uint32_t>(time(nullptr));
}

uint32_t FISHGameUtils::getSeed() {
    return g_seed;
}

std::string FISHGameUtils::caclLevel(int64_t score) {
    static const struct {
        int64_t from;
        const char* title;
    } kLevels[] = {
        {100000000, "帝王"}, {50000000, "丞相"}, {20000000, "巡抚"}, {10000000, "总督"}, {5000000, "知府"},
        {2000000, "通判"},   {1000000, "知县"},  {500000, "大地主"}, {200000, "小地主"}, {100000, "大财主"},
        {50000, "小财主"},   {20000, "衙役"},    {10000, "商人"},    {6000, "掌柜"},     {4000, "富农"},
        {2000, "中农"},      {1000, "猎人"},     {600, "渔夫"},      {400, "贫农"},      {200, "佃户"},
        {100, "长工"},
    };
    // Thresholds descend, so the first match is the highest: 1500 stops at 1000. Scores under 100
    // fall through.
    for (const auto& level : kLevels) {
        if (score >= level.from) return level.title;
    }
    return "短工";
}

std::vector<std::string> FISHGameUtils::split(std::string text, std::string separator) {
    std::vector<std::string> out;
    if (separator.empty()) {
        out.push_back(text);
        return out;
    }
    // The added separator lets the loop also catch the last piece. Neighbouring separators give
    // empty pieces.
    text += separator;
    size_t start = 0;
    for (size_t pos = text.find(separator); pos != std::string::npos; pos = text.find(separator, start)) {
        out.push_back(text.substr(start, pos - start));
        start = pos + separator.size();
    }
    return out;
}
