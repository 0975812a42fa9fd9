// The fishing rules alone: the module's generator, titles, options, capture chances, paths,
// aiming and the coin digits.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "modules/fishing/FISHGameUtils.h"
#include "modules/fishing/FishRules.h"

namespace {

// Each test runs in a fresh process (and this one first in its binary): the seed starts at 0.
TEST(FishUtils, RandomIntFollowsTheSeed) {
    // Fatal on purpose: the numbers below hold only when the sequence starts from seed 0.
    ASSERT_EQ(FISHGameUtils::getSeed(), 0u);
    // The exact sequence is pinned, so any change to the generator's arithmetic or an extra draw
    // breaks it.
    const int fresh[] = {6, 3, 4, 7, 3, 5};
    for (int v : fresh) EXPECT_EQ(FISHGameUtils::getRandomInt(3, 7), v);
    EXPECT_EQ(FISHGameUtils::getSeed(), 773150046u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(FISHGameUtils::getRandomInt(7, 7), 7);
    for (int i = 0; i < 200; ++i) {
        // Both bounds are inclusive, and the lower one may be negative.
        int v = FISHGameUtils::getRandomInt(-3, 4);
        EXPECT_GE(v, -3);
        EXPECT_LE(v, 4);
    }
    FISHGameUtils::doRandomSeed(12345);
    EXPECT_EQ(FISHGameUtils::getSeed(), 12345u);
    const int seeded[] = {0, 67, 40};
    for (int v : seeded) EXPECT_EQ(FISHGameUtils::getRandomInt(0, 99), v);
}

TEST(FishUtils, LevelTitles) {
    // The scores sit on either side of the steps, such as 99 and 100 or 199 and 200. Negative
    // scores share the lowest title, and the highest has no upper end, even past 32 bits.
    const struct {
        int64_t score;
        const char* title;
    } cases[] = {{-5, "短工"},       {99, "短工"},        {100, "长工"},         {199, "长工"},
                 {200, "佃户"},      {999, "渔夫"},       {1000, "猎人"},        {99999, "小财主"},
                 {100000, "大财主"}, {100000000, "帝王"}, {5000000000LL, "帝王"}};
    for (const auto& c : cases) EXPECT_EQ(FISHGameUtils::caclLevel(c.score), c.title) << c.score;
}

TEST(FishUtils, Split) {
    // Empty parts are kept, also after a trailing separator.
    EXPECT_EQ(FISHGameUtils::split("1 -1 ", " "), (std::vector<std::string>{"1", "-1", ""}));
    EXPECT_EQ(FISHGameUtils::split("a,,b", ","), (std::vector<std::string>{"a", "", "b"}));
    // Empty input gives one empty part, not an empty list.
    EXPECT_EQ(FISHGameUtils::split("", ","), (std::vector<std::string>{""}));
}

TEST(FishRules, OptionsFallBackToDefaults) {
    fish::Options d = fish::readOptions({});
    EXPECT_EQ(d.scoreBullet, 60);
    EXPECT_EQ(d.prop[0], 100);
    EXPECT_EQ(d.prop[2], 300);
    EXPECT_EQ(d.skillTime[1], 70);
    // Zero, negative, non-numeric, partly numeric, empty and too large: each is refused as a whole
    // and gives the default, not a clipped or partly read number.
    for (const char* bad : {"0", "-5", "abc", "12x", "", "99999999999"}) {
        EXPECT_EQ(fish::readOptions({{"score_bullet", bad}}).scoreBullet, 60) << bad;
    }
    // Option names count from 1 and the arrays from 0, so "score_prop2" lands in prop[1].
    fish::Options o = fish::readOptions({{"score_bullet", "10"}, {"score_prop2", "7"}, {"time_skill3", "5"}});
    EXPECT_EQ(o.scoreBullet, 10);
    EXPECT_EQ(o.prop[1], 7);
    EXPECT_EQ(o.skillTime[2], 5);
}

TEST(FishRules, CaptureRate) {
    // The coins pick a base, and x = trunc(1.3 * level - kind) moves it by 15 for each step above
    // 0 or by 10 for each step below; the result does not fall under 5. For 2000 coins, kind 1,
    // level 7: x = trunc(9.1 - 1) = 8 and 35 + 8 * 15 = 155. Each bound belongs to the band
    // beneath it: 3000 coins still give 35, 3001 give 15.
    const struct {
        int64_t coins;
        int kind, level, rate;
    } cases[] = {
        {2000, 12, 4, 5},   // 0.35 - 0.6 < 0
        {2000, 1, 7, 155},  // x = 8
        {500, 0, 0, 60},
        {501, 0, 0, 50},
        {100001, 0, 0, 7},
        {-50, 0, 0, 60},
        {6000000000LL, 0, 0, 7},  // whole coin count
        {2000, 1, 6, 125},        // a trap's net: x = trunc(7.8 - 1) = 6
        // the bases around every bound
        {3000, 0, 0, 35},
        {3001, 0, 0, 15},
        {6000, 0, 0, 15},
        {6001, 0, 0, 14},
        {10000, 0, 0, 14},
        {10001, 0, 0, 10},
        {20001, 0, 0, 9},
        {50001, 0, 0, 8},
        {1000, 0, 0, 50},
        {1001, 0, 0, 35},
        // a negative x counts 0.10 a step: trunc(1.3 - 3) = -1, trunc(-2) = -2
        {100, 3, 1, 50},
        {100, 2, 0, 40},
        {4000, 0, 1, 30},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fish::captureRate(c.coins, c.kind, c.level), c.rate) << c.coins << " " << c.kind;
    }
    // The roll must be strictly below the rate: with a rate of 5, a roll of 4 catches and 5 does
    // not.
    EXPECT_TRUE(fish::captured(100, 99));
    EXPECT_TRUE(fish::captured(5, 4));
    EXPECT_FALSE(fish::captured(5, 5));
}

TEST(FishRules, RandomKindsAndGroups) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(fish::randomKind());
    // Kinds 2 to 6 must not come from this draw.
    for (int k : seen) EXPECT_TRUE(k == 1 || (k >= 7 && k <= 16)) << k;
    EXPECT_TRUE(seen.count(1));
    EXPECT_TRUE(seen.count(16));  // the highest kind stays itself
    for (int i = 0; i < 200; ++i) {
        // The number of rows is random, so its limits are checked over many draws: at most 2 for
        // kind 6, and 1 to 5 for kind 1.
        EXPECT_LE(fish::groupRows(6), 2);
        EXPECT_LE(fish::groupRows(1), 5);
        EXPECT_GE(fish::groupRows(1), 1);
    }
}

TEST(FishRules, PathPoints) {
    const float w = 1024, h = 768;
    for (int i = 0; i < 300; ++i) {
        fish::Pt e = fish::randPoint(1, w, h);
        // Entry points lie on one of four lines outside the screen: x -512 or 1536, y 1152 or
        // -768. These products are exact in floating point, so == is fine here.
        EXPECT_TRUE(e.x == -0.5f * w || e.x == 1.5f * w || e.y == 1.5f * h || e.y == -h);
        fish::Pt x = fish::randPoint(2, w, h);
        EXPECT_TRUE(x.x == -0.5f * w || x.x == 1.5f * w);
        EXPECT_GE(x.y, static_cast<int>(-h / 3));
        fish::Pt m = fish::randPoint(3, w, h);
        // Middle points stay in the inner part of the width. The limits are cut to whole numbers:
        // 204.8 becomes 204 and 819.2 becomes 819.
        EXPECT_GE(m.x, static_cast<int>(0.2f * w));
        EXPECT_LE(m.x, static_cast<int>(0.8f * w));
    }
    // A fish that enters on the left and is heading right and up leaves past the right edge, at x
    // 1228.8 and y 1152.
    fish::Pt out = fish::exitFor({-512, 100}, {500, 400}, w, h);
    EXPECT_FLOAT_EQ(out.x, 1.2f * w);
    EXPECT_FLOAT_EQ(out.y, 1.5f * h);
}

TEST(FishRules, FormationsAlternate) {
    fish::Pt a, b;
    fish::formationPath(0, 0, 0, &a, &b);  // counter 0: from the left
    EXPECT_FLOAT_EQ(a.x, -200);
    EXPECT_FLOAT_EQ(a.y, 550);
    EXPECT_FLOAT_EQ(b.x, 13800);
    // An odd counter swims from the right, with the end point mirrored.
    fish::formationPath(1, 0, 0, &a, &b);
    EXPECT_FLOAT_EQ(a.x, 2600);
    EXPECT_FLOAT_EQ(b.x, -13800);
    // An even counter again comes from the left. Kind 12 starts at 930 - 2880 = -1950, far behind
    // kind 0, and the third index moves the fish down by 150 each.
    fish::formationPath(2, 12, 2, &a, &b);
    EXPECT_FLOAT_EQ(a.x, 930 - 12 * 240);
    EXPECT_FLOAT_EQ(a.y, 500 - 2 * 150);
    int total = 0;
    for (int k = 0; k <= 16; ++k) total += fish::formationColumn(k);
    // The timeline test of the play field relies on this total.
    EXPECT_EQ(total, 73);
}

TEST(FishRules, AimingAndFlight) {
    const float w = 1024;
    fish::Pt cannon{512, 40};
    // straight up moves straight up
    fish::Aim up = fish::aimAt(cannon, {512, 600});
    // With no sideways distance there is no usable slope, so the flag tells flightVector() to go
    // straight up instead.
    EXPECT_TRUE(up.vertical);
    EXPECT_NEAR(up.angle, 0, 1e-3);
    fish::Pt v = fish::flightVector(up, w);
    EXPECT_FLOAT_EQ(v.x, 0);
    EXPECT_GT(v.y, 0);
    EXPECT_TRUE(std::isfinite(v.y));

    fish::Aim right = fish::aimAt(cannon, {812, 340});  // 45 degrees to the right
    EXPECT_NEAR(right.angle, 45, 1e-2);
    v = fish::flightVector(right, w);
    // The flight always spans two screen widths sideways, with y = slope * x: 1 * 2048 here, and
    // -1 * -2048 for the left shot below, so both go up.
    EXPECT_FLOAT_EQ(v.x, 2 * w);
    EXPECT_FLOAT_EQ(v.y, 2 * w);

    fish::Aim left = fish::aimAt(cannon, {212, 340});
    EXPECT_NEAR(left.angle, -45, 1e-2);
    v = fish::flightVector(left, w);
    EXPECT_FLOAT_EQ(v.x, -2 * w);
    EXPECT_FLOAT_EQ(v.y, 2 * w);

    // The target is below the cannon, so the angle is held at 86 degrees and a fixed slope keeps
    // the shot rising: 0.063 * 2048 is about 129. The left slope is a different number, not the
    // mirror of this one.
    fish::Aim lowRight = fish::aimAt(cannon, {900, 10});
    EXPECT_FLOAT_EQ(lowRight.angle, 86);
    EXPECT_FLOAT_EQ(lowRight.slope, 0.063f);
    fish::Aim lowLeft = fish::aimAt(cannon, {100, 10});
    EXPECT_FLOAT_EQ(lowLeft.angle, -86);
    EXPECT_FLOAT_EQ(lowLeft.slope, -0.0831f);
}

TEST(FishRules, ShotsRectsDigitsAndHeadings) {
    EXPECT_EQ(fish::shotCost(5, 60), 300);
    // Level 8 is the laser, whose shots are free.
    EXPECT_EQ(fish::shotCost(8, 60), 0);
    EXPECT_FLOAT_EQ(fish::shotSpeed(7, false, false), 300);
    EXPECT_FLOAT_EQ(fish::shotSpeed(10, false, false), 600);
    // Either flag overrides the speed the level would give.
    EXPECT_FLOAT_EQ(fish::shotSpeed(4, true, false), 800);
    EXPECT_FLOAT_EQ(fish::shotSpeed(4, false, true), 10000);

    fish::Box f = fish::hitRect(100, 100, 100, 40, 1);
    // The box is smaller than the picture and not centred on it: it runs from 70 to 138 around x
    // 100.
    EXPECT_FLOAT_EQ(f.x, 70);
    EXPECT_FLOAT_EQ(f.w, 68);
    EXPECT_FLOAT_EQ(f.h, 20);
    // An unknown type gives an empty box instead of an error.
    EXPECT_TRUE(fish::hitRect(0, 0, 10, 10, 3).empty());
    EXPECT_TRUE(f.intersects(fish::hitRect(150, 100, 100, 100, 2)));
    EXPECT_FALSE(f.intersects(fish::hitRect(400, 100, 100, 100, 2)));

    int64_t v = 123456789;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(fish::coinDigit(v, i), i + 1);
    // Index 0 is the leftmost of nine digits. A tenth digit is dropped: 5000000123 shows as
    // 000000123.
    EXPECT_EQ(fish::coinDigit(5000000123LL, 0), 0);
    EXPECT_EQ(fish::coinDigit(5000000123LL, 8), 3);

    // For type 1 the sign picks the key, which is how a session is uploaded as a win or a loss.
    EXPECT_EQ(fish::saveNameKey(5, 1), "save1");
    EXPECT_EQ(fish::saveNameKey(-120, 1), "save2");
    EXPECT_EQ(fish::saveNameKey(-100, 2), "save3");
    EXPECT_EQ(fish::saveNameKey(1, 4), "save5");
    EXPECT_EQ(fish::saveNameKey(1, 9), "");

    // Not the usual angle convention: moving right gives -180 and moving up gives 90.
    EXPECT_NEAR(fish::headingFor({0, 0}, {10, 0}), -180, 1e-3);
    EXPECT_NEAR(fish::headingFor({0, 0}, {0, 10}), 90, 1e-3);
}

}  // namespace
