/*
 * Holds the arithmetic of the fishing game as free functions that keep no state between calls; the
 * random ones draw through FISHGameUtils::getRandomInt. A single fish's path can be built from
 * randPoint for entry and middle and exitFor for the end, while formationPath works from fixed
 * coordinates. The Aim that aimAt has clamped is the input of flightVector, and the percentage
 * from captureRate is what captured compares with a draw.
 */
#include "modules/fishing/FishRules.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "modules/fishing/FISHGameUtils.h"

namespace fish {

namespace {
// The index is the fish kind, so the order is part of the rules: moving an entry changes which
// fish a kind number shows.
const char* const kLayouts[kKindCount] = {
    "action/yellowribbonfishaction.cce", "action/purplehairtailaction.cce",
    "action/tineahairtailaction.cce",    "action/greenspotsfishaction.cce",
    "action/orangefsihaction.cce",       "action/bluespotsfishaction.cce",
    "action/darkspotsfishaction.cce",    "action/redspotsfishaction.cce",
    "action/bluefish1action.cce",        "action/spottedtortoiseaction.cce",
    "action/redlanternfishaction.cce",   "action/angelfishaction.cce",
    "action/hungrysharkaction.cce",      "action/yellowlanternfishaction.cce",
    "action/yellowstingraysaction.cce",  "action/hammerheadaction.cce",
    "action/yellowhammerheadaction.cce",
};

// Both bounds are cut toward zero before the draw, so the result is a whole number and fractions
// of the range are lost.
int rnd(float a, float b) {
    return FISHGameUtils::getRandomInt(static_cast<int>(a), static_cast<int>(b));
}
}  // namespace

bool Box::intersects(const Box& o) const {
    if (empty() || o.empty()) return false;
    // The comparisons are strict, so boxes that merely share an edge count as intersecting.
    return !(x + w < o.x || o.x + o.w < x || y + h < o.y || o.y + o.h < y);
}

bool Box::contains(const Pt& p) const {
    return !empty() && p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
}

const char* kindLayout(int kind) {
    return kind >= 0 && kind < kKindCount ? kLayouts[kind] : "";
}

int optionInt(const std::map<std::string, std::string>& options, const std::string& key, int def) {
    auto it = options.find(key);
    if (it == options.end() || it->second.empty()) return def;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(it->second.c_str(), &end, 10);
    // The end pointer must sit on the terminator, so "12abc" falls back to def. The explicit upper
    // bound matters where long has 64 bits: 3000000000 parses there without an error but would not
    // fit the int.
    if (errno != 0 || end == it->second.c_str() || *end != '\0' || v <= 0 || v > 2147483647L) return def;
    return static_cast<int>(v);
}

Options readOptions(const std::map<std::string, std::string>& options) {
    Options o;
    o.scoreBullet = optionInt(options, "score_bullet", 60);
    o.prop[0] = optionInt(options, "score_prop1", 100);
    o.prop[1] = optionInt(options, "score_prop2", 200);
    o.prop[2] = optionInt(options, "score_prop3", 300);
    o.skillTime[0] = optionInt(options, "time_skill1", 60);
    o.skillTime[1] = optionInt(options, "time_skill2", 70);
    o.skillTime[2] = optionInt(options, "time_skill3", 80);
    return o;
}

int captureRate(int64_t coins, int kind, int level) {
    double base;
    if (coins <= 500) {
        base = 0.6;
    } else if (coins <= 1000) {
        base = 0.5;
    } else if (coins <= 3000) {
        base = 0.35;
    } else if (coins <= 6000) {
        base = 0.15;
    } else if (coins <= 10000) {
        base = 0.14;
    } else if (coins <= 20000) {
        base = 0.10;
    } else if (coins <= 50000) {
        base = 0.09;
    } else if (coins <= 100000) {
        base = 0.08;
    } else {
        base = 0.07;
    }
    // A positive x adds 15 points a step, a negative one takes off 10. With 2000 coins, level 5
    // and kind 5, x is int(6.5 - 5) = 1 and the rate 0.35 + 0.15 gives 50. At level 1 and kind 16,
    // x is -14, the rate falls below 0 and is replaced, giving 5.
    int x = static_cast<int>(level * 1.3 - kind);
    float rate = static_cast<float>(x >= 0 ? base + 0.15 * x : base + 0.10 * x);
    if (rate < 0) rate = 0.05f;
    return static_cast<int>(rate * 100);
}

bool captured(int rate, long draw) {
    // draw % 100 + 1 runs from 1 to 100, so a rate of 30 succeeds on the remainders 0 to 29, which
    // is 30 cases in 100.
    return rate >= draw % 100 + 1;
}

int randomKind() {
    int r = FISHGameUtils::getRandomInt(0, 99);
    // The first draw widens the range of the second: 60 in 100 draws stop at kind 11, 20 at 14 and
    // 20 at 17. Since 17 has no layout, it is turned into kind 1.
    int upper = r < 60 ? 11 : (r < 80 ? 14 : 17);
    int kind = FISHGameUtils::getRandomInt(7, upper);
    return kind > kMaxKind ? 1 : kind;
}

Pt randPoint(int type, float w, float h) {
    Pt p;
    // Entries lie outside the w by h area: two values of a choose the left side, two the right,
    // and one each above and below. A type other than 1, 2 or 3 leaves the point at (0, 0).
    if (type == 1) {
        int a = FISHGameUtils::getRandomInt(1, 6);
        if (a <= 2) {
            p.x = -0.5f * w;
            p.y = static_cast<float>(rnd(1, 1.5f * h));
        } else if (a <= 4) {
            p.x = 1.5f * w;
            p.y = static_cast<float>(rnd(1, 1.5f * h));
        } else if (a == 5) {
            p.x = static_cast<float>(rnd(1, 1.5f * w));
            p.y = 1.5f * h;
        } else {
            p.x = static_cast<float>(rnd(1, 1.5f * w));
            p.y = -h;
        }
    } else if (type == 2) {
        int a = FISHGameUtils::getRandomInt(1, 4);
        p.x = a <= 2 ? -0.5f * w : 1.5f * w;
        p.y = static_cast<float>(rnd(-h / 3, 1.5f * h));
    } else if (type == 3) {
        p.x = static_cast<float>(rnd(0.2f * w, 0.8f * w));
        p.y = static_cast<float>(rnd(0.2f * h, 0.8f * h));
    }
    return p;
}

Pt exitFor(const Pt& entry, const Pt& middle, float w, float h) {
    Pt p;
    // The exit lies across from the entry, so the fish keeps its general direction. For w 1000 and
    // h 600, entry (1500, 300) and middle (500, 400) give (-200, 900).
    p.x = entry.x > middle.x ? -0.2f * w : 1.2f * w;
    p.y = entry.y > middle.y ? -0.5f * h : 1.5f * h;
    return p;
}

int groupRows(int kind) {
    return kind > 5 ? FISHGameUtils::getRandomInt(1, 2) : FISHGameUtils::getRandomInt(1, 5);
}

int formationColumn(int kind) {
    return kind <= 10 ? 5 : 3;
}

void formationPath(int counter, int kind, int j, Pt* start, Pt* end) {
    struct Row {
        float x0, x1, y0, s, d;
    };
    static const Row kOdd[3] = {
        {2600, -13800, 520, -130, 100}, {1450, -13800, 470, -240, 150}, {400, -13800, 430, -310, 150}};
    static const Row kEven[3] = {
        {-200, 13800, 550, 130, 100}, {930, 13800, 500, 240, 150}, {1950, 13800, 450, 310, 150}};
    int band = kind <= 10 ? 0 : (kind <= 13 ? 1 : 2);
    // Odd counters swim left and even ones right. Start and end shift by the same kind * s, so
    // path length does not depend on the kind within a band: counter 1, kind 2, j 3 runs from
    // (2860, 220) to (-13540, 220). Both pointers must be valid.
    const Row& r = (counter % 2 != 0) ? kOdd[band] : kEven[band];
    start->x = r.x0 - kind * r.s;
    start->y = r.y0 - j * r.d;
    end->x = r.x1 - kind * r.s;
    end->y = start->y;
}

Box hitRect(float x, float y, float w, float h, int type) {
    switch (type) {
        case 1:
            // The box reaches 0.3w to the left of x but 0.38w to the right, so it is not centred.
            return {x - 0.3f * w, y - 0.25f * h, w * 17 / 25, 0.5f * h};
        case 2:
            return {x - 0.2f * w, y - 0.25f * h, 0.6f * w, 0.5f * h};
        case 8:
            return {x - w, y - h, 2 * w, 2 * h};
        default:
            return {};
    }
}

Aim aimAt(const Pt& cannon, const Pt& aim) {
    Aim a;
    float dx = aim.x - cannon.x;
    float dy = aim.y - cannon.y;
    a.vertical = dx == 0;
    a.slope = a.vertical ? 0 : dy / dx;
    float len = std::sqrt(dx * dx + dy * dy);
    float nx = len > 0 ? dx / len : 0;
    float ny = len > 0 ? dy / len : 0;
    // Straight up gives 90 - 90 = 0 and up-right at 45 degrees gives 135 - 90 = 45. Subtracting 90
    // puts aims down and to the right between -270 and -180, which is why the clamp below tests
    // that range together with 86 and above.
    a.angle = (std::atan2(ny, -nx) - 1.5707964f) * 57.29578f;
    if (a.angle >= 86 || (a.angle > -270 && a.angle < -180)) {
        a.angle = 86;
        a.slope = 0.063f;
        a.vertical = false;
    } else if (a.angle < -86) {
        a.angle = -86;
        a.slope = -0.0831f;
        a.vertical = false;
    }
    return a;
}

Pt flightVector(const Aim& aim, float w) {
    if (aim.vertical) return {0, 2 * w};  // straight up
    if ((aim.angle > 0 && aim.angle <= 90) || (aim.angle > -270 && aim.angle <= -180)) {
        return {2 * w, 2 * w * aim.slope};
    }
    // Negating both parts keeps the point on the aim line: with slope -1 and w 1000, an aim to the
    // upper left gives (-2000, 2000).
    return {-2 * w, -2 * w * aim.slope};
}

int64_t shotCost(int level, int scoreBullet) {
    return level >= 1 && level <= 7 ? static_cast<int64_t>(level) * scoreBullet : 0;
}

float shotSpeed(int level, bool rocket, bool laser) {
    if (rocket) return 800;
    if (laser) return 10000;
    // The division is between integers, so levels 0 to 9 give 300 and 10 to 19 give 600.
    return static_cast<float>((level / 10 + 1) * 300);
}

int coinDigit(int64_t coins, int i) {
    if (i < 0 || i > 8) return 0;
    // Adding 1 before negating lets even the smallest int64_t turn into its magnitude without
    // overflow. Digits above the hundred-millions are dropped: 1234567890 shows 2 for i = 0.
    uint64_t v = coins < 0 ? static_cast<uint64_t>(-(coins + 1)) + 1 : static_cast<uint64_t>(coins);
    uint64_t p = 1;
    for (int k = 0; k < 8 - i; ++k) p *= 10;
    return static_cast<int>((v / p) % 10);
}

std::string saveNameKey(int64_t value, int reason) {
    switch (reason) {
        case 1:
            return value >= 1 ? "save1" : "save2";
        case 2:
            return "save3";
        case 3:
            return "save4";
        case 4:
            return "save5";
        default:
            return "";
    }
}

float headingFor(const Pt& from, const Pt& to) {
    // Rotation 0 stands for motion to the left, and straight up gives 90. Equal points give 0, so
    // callers that want to keep a heading must test for movement first.
    return -std::atan2(from.y - to.y, from.x - to.x) * 57.29578f;
}

}  // namespace fish
