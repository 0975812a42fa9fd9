/*
 * Pins how card codes become values, how a selection is classified and when one play beats
 * another. Codes are mapped to values and sorted, the sorted values are classified into an
 * SPaiType of kind, deciding value, run length and wings, and isBigType then compares two such
 * types with the previous play first. Hand-written tables fix the expected results, including
 * codes that name no card, for which the wild-card rules are checked too. A random test at the end
 * compares checkCards with a second classification from the test support.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "modules/ddz_classes/CardRules.h"
#include "modules/ddz_classes/LaiziCardRules.h"
#include "tests/modules/ddz_classes/CardRulesTestSupport.h"

using ddztest::codes;
using ddztest::pai;

namespace {

// Both ends are included and the result is ascending: range(3, 5, 2) gives 3,3,4,4,5,5.
std::vector<int> range(int from, int to, int times) {
    std::vector<int> v;
    for (int x = from; x <= to; ++x) {
        for (int i = 0; i < times; ++i) v.push_back(x);
    }
    return v;
}

// Appends without sorting, so a result with low cards at the end must be sorted before it goes to
// checkCards.
std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// Codes run through four suits of thirteen, so 40 is 39 + 1, an ace. The two scales disagree for
// aces, twos and jokers: an ace has value 14 but effect 1, while effect 14 belongs to code 53,
// whose value is 16. Numbers from one scale must not be compared with the other.
TEST(CardUtilsTest, ValuesAndEffectPointsOfCodes) {
    struct Case {
        int code, value, effect;
    } cases[] = {
        {3, 3, 3},    {12, 12, 12}, {13, 13, 13}, {1, 14, 1},   {2, 15, 2},   {14, 14, 1},  {15, 15, 2},
        {26, 13, 13}, {40, 14, 1},  {52, 13, 13}, {51, 12, 12}, {53, 16, 14}, {54, 17, 15}, {29, 3, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CardUtils::getCardCaclPoint(c.code), c.value) << c.code;
        EXPECT_EQ(CardUtils::getCardEffectPoint(c.code), c.effect) << c.code;
    }
    EXPECT_TRUE(CardUtils::contain({3, 9, 54}, 54));
    EXPECT_FALSE(CardUtils::contain({3, 9, 54}, 53));
}

// The 9 already in the list is kept and sorted in with the new values: 54 becomes 17, 1 becomes 14
// and 26 becomes 13.
TEST(CardRulesTest, SortValueCardsAppendsThenSorts) {
    std::vector<int> values = {9};
    CardRules::sortValueCards({54, 3, 1, 26}, values);
    EXPECT_EQ(values, (std::vector<int>{3, 9, 13, 14, 17}));
}

// Tests only that values rise by one and stay below the two. There is no minimum length, so a lone
// 14 passes, and a caller that needs five cards must check that itself.
TEST(CardRulesTest, IsShunzi) {
    EXPECT_TRUE(CardRules::isShunzi({3, 4, 5}));
    EXPECT_TRUE(CardRules::isShunzi({14}));
    EXPECT_FALSE(CardRules::isShunzi({}));
    EXPECT_FALSE(CardRules::isShunzi({13, 14, 15}));
    EXPECT_FALSE(CardRules::isShunzi({3, 5, 6}));
    EXPECT_FALSE(CardRules::isShunzi({3, 3, 4}));
}

// The values may be in any order, since the test sorts a copy where order matters.
struct HandCase {
    std::vector<int> values;
    SPaiType expected;
};
// Prints the values of the hand, for example {9,9,9,3}, so that a failing case can be recognised.
void PrintTo(const HandCase& c, std::ostream* os) {
    *os << "{";
    for (size_t i = 0; i < c.values.size(); ++i) *os << (i ? "," : "") << c.values[i];
    *os << "}";
}

class ClassificationTest : public ::testing::TestWithParam<HandCase> {};

TEST_P(ClassificationTest, ClassifiesByCodesAndValues) {
    const HandCase& c = GetParam();
    // checkCards works on values in ascending order, and sorting them is up to the caller.
    std::vector<int> sorted = c.values;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(CardRules::checkCards(sorted), c.expected) << ddztest::describe(CardRules::checkCards(sorted));
    std::vector<int> cards = codes(c.values);
    // Reversing the codes shows that getType does not depend on the order in which cards were
    // selected.
    std::reverse(cards.begin(), cards.end());
    EXPECT_EQ(CardRules::getType(cards), c.expected);
    // A selection may be played exactly when it has a kind, so canChu has to follow the type in
    // each row.
    EXPECT_EQ(CardRules::canChu(cards), c.expected.type != 0);
}

// Some hands can be read in several ways and the table fixes which reading wins. 3,3,3,3,4,4,4,4
// is a plane of two triples with a 3 and a 4 as wings, while 3,3,3,3,6,6,6,6 has no run and is the
// lower four with two pairs. Five triples 3 to 7 plus an 8 are sixteen cards, read as four triples
// with four single wings; the lower run is taken, so the value is 6 and the wings are 7,7,7,8.
INSTANTIATE_TEST_SUITE_P(
    Hands, ClassificationTest,
    ::testing::Values(
        HandCase{{}, pai(0, 0, 0, 0)}, HandCase{{5}, pai(1, 5, 1, 0)}, HandCase{{17}, pai(1, 17, 1, 0)},
        HandCase{{16, 17}, pai(15, 16, 1, 0)}, HandCase{{15, 15}, pai(2, 15, 1, 0)},
        HandCase{{3, 4}, pai(0, 0, 0, 0)}, HandCase{{7, 7, 7}, pai(5, 7, 1, 0)},
        HandCase{{7, 7, 8}, pai(0, 0, 0, 0)}, HandCase{{9, 9, 9, 9}, pai(13, 9, 1, 0)},
        HandCase{{9, 9, 9, 3}, pai(6, 9, 1, 1)}, HandCase{{9, 9, 9, 12}, pai(6, 9, 1, 1)},
        HandCase{{3, 3, 9, 9}, pai(0, 0, 0, 0)},
        // Straights: at most 3 to ace, never a two.
        HandCase{{10, 11, 12, 13, 14}, pai(3, 14, 5, 0)}, HandCase{{11, 12, 13, 14, 15}, pai(0, 0, 0, 0)},
        HandCase{range(3, 14, 1), pai(3, 14, 12, 0)}, HandCase{range(3, 13, 1), pai(3, 13, 11, 0)},
        HandCase{{3, 4, 5, 6, 7, 8, 9}, pai(3, 9, 7, 0)}, HandCase{{3, 3, 3, 4, 4, 4, 5}, pai(0, 0, 0, 0)},
        // Triple with a pair, in either order.
        HandCase{{4, 4, 4, 6, 6}, pai(7, 4, 1, 2)}, HandCase{{4, 4, 6, 6, 6}, pai(7, 6, 1, 2)},
        HandCase{{3, 3, 4, 4, 5}, pai(0, 0, 0, 0)}, HandCase{{4, 4, 4, 4, 6}, pai(0, 0, 0, 0)},
        // Pair straights.
        HandCase{{3, 3, 4, 4, 5, 5}, pai(4, 5, 3, 0)}, HandCase{{13, 13, 14, 14, 15, 15}, pai(0, 0, 0, 0)},
        HandCase{range(3, 12, 2), pai(4, 12, 10, 0)}, HandCase{range(3, 9, 2), pai(4, 9, 7, 0)},
        // Planes.
        HandCase{{5, 5, 5, 6, 6, 6}, pai(8, 6, 2, 0)}, HandCase{{14, 14, 14, 15, 15, 15}, pai(0, 0, 0, 0)},
        HandCase{range(3, 6, 3), pai(8, 6, 4, 0)}, HandCase{range(3, 7, 3), pai(8, 7, 5, 0)},
        HandCase{range(3, 8, 3), pai(8, 8, 6, 0)},
        // A plane of four ending in twos reads as three triples with the twos as wings.
        HandCase{range(12, 15, 3), pai(9, 14, 3, 1)},
        HandCase{join(range(13, 15, 3), {15, 16, 17}), pai(0, 0, 0, 0)},
        HandCase{join(range(13, 15, 3), {3, 4, 5}), pai(0, 0, 0, 0)},
        // Planes with wings.
        HandCase{{3, 4, 4, 4, 5, 5, 5, 6}, pai(9, 5, 2, 1)},
        HandCase{{3, 3, 3, 3, 4, 4, 4, 4}, pai(9, 4, 2, 1)},
        HandCase{{4, 4, 4, 5, 5, 5, 16, 17}, pai(9, 5, 2, 1)},
        HandCase{{3, 3, 4, 4, 4, 5, 5, 5, 6, 6}, pai(9, 5, 2, 2)},
        HandCase{{3, 3, 3, 4, 4, 4, 5, 5, 5, 5}, pai(9, 4, 2, 2)},
        HandCase{join(range(3, 7, 3), {8}), pai(9, 6, 4, 1)},
        HandCase{join(range(3, 6, 3), {9, 10, 11, 12}), pai(9, 6, 4, 1)},
        HandCase{join(range(3, 5, 3), {6, 6, 7, 7, 8, 8}), pai(9, 5, 3, 2)},
        HandCase{join(range(3, 6, 3), {7, 7, 8, 8, 9, 9, 10, 10}), pai(9, 6, 4, 2)},
        HandCase{join(range(3, 7, 3), {9, 10, 11, 12, 13}), pai(9, 7, 5, 1)},
        // Fours with two.
        HandCase{{5, 5, 5, 5, 16, 17}, pai(10, 5, 1, 1)}, HandCase{{5, 5, 5, 5, 3, 3}, pai(10, 5, 1, 1)},
        HandCase{{3, 5, 5, 5, 5, 9}, pai(10, 5, 1, 1)}, HandCase{{3, 3, 3, 3, 6, 6, 6, 6}, pai(11, 3, 1, 2)},
        HandCase{{3, 3, 5, 5, 5, 5, 9, 9}, pai(11, 5, 1, 2)},
        HandCase{{3, 4, 5, 5, 5, 5, 9, 9}, pai(0, 0, 0, 0)},
        // Sizes that are never a hand.
        HandCase{join(range(3, 6, 3), {7}), pai(0, 0, 0, 0)}, HandCase{range(3, 9, 3), pai(0, 0, 0, 0)},
        HandCase{join(range(3, 12, 2), {13}), pai(0, 0, 0, 0)}));

TEST(CardRulesTest, MoreThanTwentyCardsAreNoHand) {
    std::vector<int> values = range(3, 12, 2);
    // The ten pairs 3 to 12 are a valid pair straight of exactly twenty cards, and this card makes
    // it twenty-one.
    values.push_back(13);
    EXPECT_EQ(CardRules::checkCards(values).type, 0);
    EXPECT_EQ(CardRules::getType(codes(values)).type, 0);
}

// Twos have value 15, so the number 2 is no card value and two of them make no pair.
TEST(CardRulesTest, CodesWithoutCardValueAreNoHand) {
    EXPECT_EQ(CardRules::checkCards({2, 2}).type, 0);
    EXPECT_EQ(CardRules::getType({-5}).type, 0);
}

// Codes outside 1-54 name no card: 0 is not a king, 55 not a 3, in any position and in both
// the classic and the wild-card rules.
TEST(CardRulesTest, CodesOutsideTheDeckAreNoHand) {
    // Some of these would be strong hands if a code were reduced by its remainder alone: 16, 29
    // and 55 all leave 3 when divided by 13 and would pass for a triple, and 13, 26, 39 and 0
    // would pass for four kings.
    const std::vector<std::vector<int>> selections = {
        {0}, {55}, {-1}, {67}, {3, 0}, {16, 29, 55}, {13, 26, 39, 0}, {53, 0}, {54, 55},
    };
    for (const auto& sel : selections) {
        SCOPED_TRACE(::testing::PrintToString(sel));
        EXPECT_EQ(CardRules::getType(sel).type, kPaiNone);
        EXPECT_FALSE(CardRules::canChu(sel));
        EXPECT_FALSE(CardRules::canDayu({3}, sel));
        SPaiType t;
        std::vector<int> trueCards;
        // Runs with several wild values, among them 13, where a 0 taken for a king would even
        // count as a wild card.
        for (int wild : {0, 5, 13}) {
            LaiziCardRules::getType(sel, wild, t, trueCards, -1);
            EXPECT_EQ(t.type, kPaiNone) << wild;
            EXPECT_FALSE(LaiziCardRules::canChu(sel, wild)) << wild;
            EXPECT_FALSE(LaiziCardRules::canDayu({3}, sel, wild)) << wild;
        }
    }
    // a wild card beside a bad code makes no pair either
    SPaiType t;
    std::vector<int> trueCards;
    // A wild card can stand in for its neighbour's value, so a 0 read as a king would turn this
    // selection into a pair, and that would beat the pair of fours played below.
    LaiziCardRules::getType({5, 0}, 5, t, trueCards, -1);
    EXPECT_EQ(t.type, kPaiNone);
    EXPECT_FALSE(LaiziCardRules::canDayu({4, 17}, {5, 0}, 5));
    // a previous play that is no hand is still answered by a bomb only
    EXPECT_TRUE(CardRules::canDayu({0}, {3, 16, 29, 42}));
    // A previous play that is no hand differs from an empty one. An empty play accepts anything,
    // whereas here even a valid single is refused.
    EXPECT_FALSE(CardRules::canDayu({0}, {4}));
}

// The previous play comes first, as in the arguments of isBigType; swapping the two would turn the
// question round.
struct CompareCase {
    SPaiType previous, mine;
    bool beats;
};

TEST(CardRulesTest, ComparisonTable) {
    // Within an ordinary kind the value must be higher and the run length and wings must be equal,
    // so a straight of six does not beat one of five. Bombs rank by kind before value, in the
    // order 12, 13, 14, 15: a kind 13 of threes beats a kind 12 of aces. Between two bombs of kind
    // 12 or 13 an equal value is enough, unlike for singles, and kind 14 beats kind 14 even with 3
    // against 7.
    const CompareCase cases[] = {
        {pai(1, 5, 1, 0), pai(1, 6, 1, 0), true},
        {pai(1, 5, 1, 0), pai(1, 5, 1, 0), false},
        {pai(1, 5, 1, 0), pai(2, 9, 1, 0), false},
        {pai(2, 9, 1, 0), pai(2, 15, 1, 0), true},
        {pai(6, 9, 1, 1), pai(7, 10, 1, 2), false},
        {pai(7, 9, 1, 2), pai(7, 10, 1, 2), true},
        {pai(10, 9, 1, 1), pai(10, 12, 1, 1), true},
        {pai(11, 9, 1, 2), pai(10, 12, 1, 1), false},
        {pai(3, 7, 5, 0), pai(3, 8, 5, 0), true},
        {pai(3, 7, 5, 0), pai(3, 9, 6, 0), false},
        {pai(4, 7, 3, 0), pai(4, 6, 3, 0), false},
        {pai(8, 6, 2, 0), pai(8, 7, 2, 0), true},
        {pai(8, 6, 2, 0), pai(8, 9, 3, 0), false},
        // Wings must match in count and kind.
        {pai(9, 6, 2, 1), pai(9, 7, 2, 1), true},
        {pai(9, 5, 2, 2), pai(9, 8, 2, 1), false},
        {pai(9, 5, 3, 1), pai(9, 8, 2, 1), false},
        {pai(9, 5, 2, 2), pai(9, 6, 2, 2), true},
        // Bombs and their wild-card kinds.
        {pai(8, 6, 4, 0), pai(13, 3, 1, 0), true},
        {pai(13, 3, 1, 0), pai(12, 14, 1, 0), false},
        {pai(13, 5, 1, 0), pai(13, 5, 1, 0), true},
        {pai(13, 6, 1, 0), pai(13, 5, 1, 0), false},
        {pai(12, 5, 1, 0), pai(12, 5, 1, 0), true},
        {pai(12, 6, 1, 0), pai(12, 5, 1, 0), false},
        {pai(12, 14, 1, 0), pai(13, 3, 1, 0), true},
        {pai(11, 14, 1, 2), pai(12, 3, 1, 0), true},
        {pai(14, 7, 1, 0), pai(13, 15, 1, 0), false},
        {pai(13, 15, 1, 0), pai(14, 7, 1, 0), true},
        {pai(14, 7, 1, 0), pai(14, 3, 1, 0), true},
        {pai(14, 7, 1, 0), pai(15, 16, 1, 0), true},
        {pai(15, 16, 1, 0), pai(14, 7, 1, 0), false},
        {pai(15, 16, 1, 0), pai(13, 15, 1, 0), false},
        {pai(1, 3, 1, 0), pai(0, 0, 0, 0), false},
        // A play that is no hand can be answered by bombs and the rocket only.
        {pai(0, 0, 0, 0), pai(13, 3, 1, 0), true},
        {pai(0, 0, 0, 0), pai(12, 3, 1, 0), true},
        {pai(0, 0, 0, 0), pai(15, 16, 1, 0), true},
        {pai(0, 0, 0, 0), pai(1, 17, 1, 0), false},
    };
    for (const CompareCase& c : cases) {
        EXPECT_EQ(CardRules::isBigType(c.previous, c.mine), c.beats)
            << ddztest::describe(c.previous) << " vs " << ddztest::describe(c.mine);
    }
}

// With no previous play the answer is true even for 3,4, which is no hand, and for an empty
// selection. A true result therefore does not show that the cards may be played; that is for
// canChu to say.
TEST(CardRulesTest, CanDayuOnCodes) {
    EXPECT_TRUE(CardRules::canDayu({}, {}));
    EXPECT_TRUE(CardRules::canDayu({}, codes({3, 4})));
    EXPECT_FALSE(CardRules::canDayu(codes({3}), {}));
    EXPECT_FALSE(CardRules::canChu({}));
    EXPECT_TRUE(CardRules::canDayu(codes({3, 3, 3, 3}), codes({16, 17})));
    EXPECT_TRUE(CardRules::canDayu(codes(range(3, 6, 3)), codes({3, 3, 3, 3})));
    EXPECT_FALSE(CardRules::canDayu(codes({9, 9}), codes({10, 11})));
    EXPECT_TRUE(CardRules::canDayu(codes({3, 5}), codes({4, 4, 4, 4})));
}

// The count-based classification agrees with the positional reading as written.
TEST(CardRulesTest, MatchesPositionalClassification) {
    // The fixed seed makes a failing hand come up again on the next run.
    std::mt19937 rng(20240611);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int checked = 0;
    for (int trial = 0; trial < 300000; ++trial) {
        std::vector<int> v;
        const int kind = uniform(0, 2);
        if (kind == 0) {
            // Values from a narrow band, counts up to eight (as in substituted hands).
            int n = uniform(1, 21);
            int lo = uniform(3, 15);
            int hi = std::min(17, lo + uniform(0, 7));
            for (int i = 0; i < n; ++i) v.push_back(uniform(lo, hi));
        } else {
            // A run of triples (or pairs) with extra cards around it.
            int width = kind == 1 ? 3 : 2;
            int k = uniform(2, 6);
            // Runs may start as high as the ace, so some reach into the twos and jokers, where a
            // plane or pair straight has to stop.
            int t = uniform(3, 14);
            for (int x = t; x < t + k && x <= 17; ++x) {
                for (int i = 0; i < width; ++i) v.push_back(x);
            }
            // Extra cards may fall on values of the run itself, turning triples into fours or more
            // and making the reading ambiguous. With six triples and ten extras the hand has 28
            // cards, well past the limit.
            int extra = uniform(0, 10);
            for (int i = 0; i < extra; ++i) v.push_back(uniform(3, 17));
        }
        // Sorted order is a precondition of checkCards, and both classifications get the same
        // list.
        std::sort(v.begin(), v.end());
        SPaiType expected = ddztest::positionalCheckCards(v);
        ASSERT_EQ(CardRules::checkCards(v), expected) << ::testing::PrintToString(v);
        if (expected.type != 0) ++checked;
    }
    // Most random selections could be no hand at all, and agreeing on those proves little, so a
    // minimum number of real hands is required.
    EXPECT_GT(checked, 10000);
}
