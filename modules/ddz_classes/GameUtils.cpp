/*
 * Draws random numbers, picks title keys for scores, saves the running scene as an image and cuts
 * strings apart. getRandomInt and getRandomFloat each advance the shared m_iSeed by one step, so
 * seeding alike with doRandomSeed and calling in the same order repeats the results. rangerandom
 * draws from lrand48 instead and is not affected by that seed.
 */
#include "modules/ddz_classes/GameUtils.h"

#include <cstdlib>
#include <ctime>

#include "engine/Director.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "framework/cce/CCEDirector.h"

uint32_t GameUtils::m_iSeed = 0;

namespace {
uint32_t step() {
    GameUtils::m_iSeed = GameUtils::m_iSeed * 214013u + 2531011u;
    return GameUtils::m_iSeed;
}
}  // namespace

// Both bounds can come out: for 1 to 6 the span is 6 and the remainder 0 to 5. An empty range
// returns low but still uses up a step.
int GameUtils::getRandomInt(int low, int high) {
    uint32_t s = step();
    // The low bits of such a generator repeat quickly, so higher bits are mixed in before the
    // remainder is taken.
    uint32_t r = s ^ (s >> 15);
    if (high < low) return low;
    // span in 64 bits: high - low + 1 may not fit an int
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
    return static_cast<int>(static_cast<int64_t>(low) + static_cast<int64_t>(r % span));
}

float GameUtils::getRandomFloat(float low, float high) {
    uint32_t s = step();
    // The upper 16 bits give 0 to 65535 and the factor is about 1/65535, so f runs from 0 to about
    // 1.
    float f = static_cast<float>(s >> 16) * 1.5259022e-05f;
    return low + f * (high - low);
}

int GameUtils::doRandomSeed(int seed) {
    if (seed == 0) seed = static_cast<int>(time(nullptr));
    m_iSeed = static_cast<uint32_t>(seed);
    return seed;
}

float GameUtils::rangerandom(int a, int b) {
    int64_t lo = a < b ? a : b;
    int64_t diff = a < b ? static_cast<int64_t>(b) - a : static_cast<int64_t>(a) - b;
    double r = static_cast<double>(lrand48());
    return static_cast<float>(static_cast<double>(lo) + static_cast<double>(diff) * r / 2147483647.0);
}

std::string GameUtils::levelKey(long long score) {
    static const long long bounds[] = {100,     200,     400,     600,      1000,     2000,     4000,
                                       6000,    10000,   20000,   50000,    100000,   200000,   500000,
                                       1000000, 2000000, 5000000, 10000000, 20000000, 50000000, 100000000};
    int i = 0;
    // A score equal to a bound counts as past it: 400 passes three bounds and gives msg53.
    for (long long b : bounds) {
        if (score < b) break;
        ++i;
    }
    return "msg" + std::to_string(50 + i);
}

std::string GameUtils::caclLevel(long long score) {
    return cce::CCEDirector::getInstance()->getResource("ddz", levelKey(score));
}

bool GameUtils::getScreenData(std::string& fileName) {
    engine::Director* d = engine::Director::getInstance();
    engine::Scene* scene = d->getRunningScene();
    if (!scene) return false;
    engine::Size size = d->getWinSize();
    engine::RenderTexture* rt =
        engine::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!rt) return false;
    rt->begin();
    scene->visit();
    rt->end();
    char name[64];
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    strftime(name, sizeof name, "ScreenShot%Y%m%d%H%M%S.jpg", &local);
    if (!rt->saveToFile(name)) return false;
    fileName = name;
    return true;
}

std::vector<std::string> GameUtils::split(std::string text, std::string separator) {
    std::vector<std::string> out;
    // An empty separator would be found without moving start, and the loop would never end.
    if (separator.empty()) {
        out.push_back(text);
        return out;
    }
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        // Neighbouring separators give empty pieces: "a,,b" cut at "," yields a, an empty string
        // and b.
        out.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}
