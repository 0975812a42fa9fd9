/*
 * Checks how a set of cards with wild cards is read as a hand and when one play beats another.
 * Fixed tables pin single rules and edge cases, and then random sets compare the rules with a
 * plain search over substitutes. The tables and the random tests work on card codes, and a wild
 * card is given by the code of its rank. The random tests share one generator that leaves the wild
 * rank out, so the number of wild cards is exactly what the test adds afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "modules/ddz_classes/LaiziCardRules.h"
#include "tests/modules/ddz_classes/CardRulesTestSupport.h"

using ddztest::codes;
using ddztest::pai;

namespace {

// Passing -1 asks for no particular type, so the best reading comes back. The true cards go to a
// fresh local vector first, so nothing from an earlier reading can leak into the result.
SPaiType reading(const std::vector<int>& cards, int wildCode, std::vector<int>* trueCards = nullptr) {
    SPaiType t;
    std::vector<int> tc;
    LaiziCardRules::getType(cards, wildCode, t, tc, -1);
    if (trueCards) *trueCards = tc;
    return t;
}

}  // namespace

// Codes run through the suits in steps of 13, so value 13 in suit 3 is 13 + 39 = 52. Ace and two
// have values 14 and 15 but sit at codes 1 and 2 of a suit: value 14 in suit 3 is 1 + 39 = 40. The
// jokers, values 16 and 17, ignore the suit.
TEST(LaiziCardRulesTest, TrueCardsAndValues) {
    EXPECT_EQ(LaiziCardRules::caclTrueCard(17, 2), 54);
    EXPECT_EQ(LaiziCardRules::caclTrueCard(16, 0), 53);
    EXPECT_EQ(LaiziCardRules::caclTrueCard(3, 0), 3);
    EXPECT_EQ(LaiziCardRules::caclTrueCard(13, 3), 52);
    EXPECT_EQ(LaiziCardRules::caclTrueCard(14, 0), 1);
    EXPECT_EQ(LaiziCardRules::caclTrueCard(14, 3), 40);
    EXPECT_EQ(LaiziCardRules::caclTrueCard(15, 1), 15);
    EXPECT_EQ(LaiziCardRules::caclValue(27), 14);
    // No wild card for codes of 0 or less, jokers, or no card.
    EXPECT_EQ(LaiziCardRules::wildValue(0), 0);
    EXPECT_EQ(LaiziCardRules::wildValue(-7), 0);
    EXPECT_EQ(LaiziCardRules::wildValue(53), 0);
    EXPECT_EQ(LaiziCardRules::wildValue(60), 0);
    EXPECT_EQ(LaiziCardRules::wildValue(13), 13);
    EXPECT_EQ(LaiziCardRules::wildValue(1), 14);
}

// The two outputs behave differently: normal cards are appended, so the 99 stays, while the wild
// count is overwritten, so the 5 becomes 3 and not 8. Codes 7, 20 and 46 are all sevens. With wild
// code 0 they would stay normal cards.
TEST(LaiziCardRulesTest, SplitAppendsNormalCardsAndCountsWildOnes) {
    std::vector<int> normal = {99};
    int wild = 5;
    LaiziCardRules::splitLaiziAndNormal({7, 3, 20, 53, 46}, 7, normal, wild);
    EXPECT_EQ(normal, (std::vector<int>{99, 3, 53}));
    EXPECT_EQ(wild, 3);
    normal.clear();
    LaiziCardRules::splitLaiziAndNormal({7, 20}, 0, normal, wild);
    EXPECT_EQ(normal, (std::vector<int>{7, 20}));
    EXPECT_EQ(wild, 0);
}

TEST(LaiziCardRulesTest, IsOverType) {
    EXPECT_TRUE(LaiziCardRules::isOverType(pai(1, 9, 1, 0), pai(2, 3, 1, 0), -1));
    EXPECT_TRUE(LaiziCardRules::isOverType(pai(2, 3, 1, 0), pai(2, 4, 1, 0), -1));
    // An equal reading does not replace the current one, which is why the first of several equal
    // substitutes is kept.
    EXPECT_FALSE(LaiziCardRules::isOverType(pai(2, 4, 1, 0), pai(2, 4, 1, 0), -1));
    EXPECT_FALSE(LaiziCardRules::isOverType(pai(2, 4, 1, 0), pai(1, 14, 1, 0), -1));
    // With a wanted type of 1, a single replaces a pair although its type number is lower.
    EXPECT_TRUE(LaiziCardRules::isOverType(pai(2, 4, 1, 0), pai(1, 3, 1, 0), 1));
}

struct ReadingCase {
    int wild;
    std::vector<int> cards;  // codes
    // In these rows the four numbers are the type, the deciding value, the length of the run, and
    // 1 or 2 when singles or pairs are attached. Type 0 means the cards form no hand.
    SPaiType expected;
    // Normal cards come first in their given order, then the substitutes for the wild cards, so
    // the order matters in the comparison. Two wild cards taking the same rank get different
    // suits: 5 and 18 for two fives. Empty when there is no hand.
    std::vector<int> trueCards;
};

TEST(LaiziCardRulesTest, ReadingsAndTrueCards) {
    const ReadingCase cases[] = {
        // Wild rank 7.
        {7, {20}, pai(1, 7, 1, 0), {7}},
        {7, {7, 20}, pai(2, 7, 1, 0), {7, 20}},
        {7, {7, 20, 33}, pai(5, 7, 1, 0), {7, 20, 33}},
        {7, {46, 7, 20, 33}, pai(14, 7, 1, 0), {7, 20, 33, 46}},
        {7, {5, 18, 31, 7}, pai(12, 5, 1, 0), {5, 18, 31, 5}},
        {7, {5, 18, 31, 44}, pai(13, 5, 1, 0), {5, 18, 31, 44}},
        {7, {3, 4, 5, 6, 7}, pai(3, 7, 5, 0), {3, 4, 5, 6, 7}},
        {7, {10, 11, 12, 13, 7}, pai(3, 14, 5, 0), {10, 11, 12, 13, 1}},
        // Two wild cards: the highest type number wins, not the strongest hand.
        {7, {3, 16, 4, 17, 5, 18, 7, 20}, pai(11, 5, 1, 2), {3, 16, 4, 17, 5, 18, 5, 18}},
        // Wild rank 9: every substitute gives the plane; the first tried (ace) stays.
        {9, {5, 18, 31, 6, 19, 32, 7, 9}, pai(9, 6, 2, 1), {5, 18, 31, 6, 19, 32, 7, 1}},
        {9, {53, 9}, pai(0, 0, 0, 0), {}},
        {9, {53, 54, 9}, pai(0, 0, 0, 0), {}},
        {9, {53, 54}, pai(15, 16, 1, 0), {53, 54}},
        // A wild card standing beside a pair: the triple's value is the highest reachable.
        {9, {5, 18, 9, 22}, pai(12, 5, 1, 0), {5, 18, 5, 18}},
        {9, {5, 9}, pai(2, 5, 1, 0), {5, 5}},
        // Kings wild (rank 13): every suit's king.
        {13, {13, 26, 39, 52}, pai(14, 13, 1, 0), {13, 26, 39, 52}},
        {13, {3, 4, 5, 6, 26}, pai(3, 7, 5, 0), {3, 4, 5, 6, 7}},
        {13, {52, 3, 3 + 13}, pai(5, 3, 1, 0), {3, 16, 3}},
        // No wild card.
        {0, {7, 20, 33, 46}, pai(13, 7, 1, 0), {7, 20, 33, 46}},
        {-1, {7, 20}, pai(2, 7, 1, 0), {7, 20}},
        {53, {53, 54}, pai(15, 16, 1, 0), {53, 54}},
        // More wild cards than a deck holds.
        {7, {7, 20, 33, 46, 7, 3}, pai(0, 0, 0, 0), {}},
        {7, {}, pai(0, 0, 0, 0), {}},
    };
    for (const ReadingCase& c : cases) {
        std::vector<int> trueCards;
        SPaiType t = reading(c.cards, c.wild, &trueCards);
        EXPECT_EQ(t, c.expected) << ::testing::PrintToString(c.cards) << " wild " << c.wild << " read "
                                 << ddztest::describe(t);
        EXPECT_EQ(trueCards, c.trueCards) << ::testing::PrintToString(c.cards) << " wild " << c.wild;
        // A set may be played exactly when its reading has a type other than 0, so both entry
        // points must agree on each row, the empty set included.
        EXPECT_EQ(LaiziCardRules::canChu(c.cards, c.wild), c.expected.type != 0);
    }
}

TEST(LaiziCardRulesTest, WantedTypeTakesTheLastMatchingAssignment) {
    // 3 3 4 4 5 5 with two wild 7s: wanting a pair straight gives 3 to 6.
    std::vector<int> normal = {3, 16, 4, 17, 5, 18};
    std::vector<int> trueCards;
    // The 4 asks for a pair straight, which wins over type 11 even though that number is higher.
    // The -1 below lifts the wish, and the wild cards then join the fives as a four with the pairs
    // of 3 and 4.
    SPaiType t = LaiziCardRules::laizi2(normal, trueCards, 4);
    EXPECT_EQ(t, pai(4, 6, 4, 0));
    EXPECT_EQ(trueCards, (std::vector<int>{3, 16, 4, 17, 5, 18, 6, 19}));
    t = LaiziCardRules::laizi2(normal, trueCards, -1);
    EXPECT_EQ(t, pai(11, 5, 1, 2));
}

struct BeatCase {
    int wild;
    // The play to beat, passed first to canDayu; swapping it with the answer would turn the
    // question around.
    std::vector<int> previous;
    std::vector<int> mine;
    bool beats;
};

TEST(LaiziCardRulesTest, CanDayu) {
    // A wild card changes value only beside other cards: with wild rank 5, a lone 5 loses to an 8,
    // but 5 and 9 become a pair of nines and beat a pair of eights.
    const BeatCase cases[] = {
        {7, {}, {}, true},
        {7, {3}, {}, false},
        // A soft bomb never beats a natural bomb; four wild cards beat any bomb, not the rocket.
        {7, {3, 16, 29, 42}, {5, 18, 31, 7}, false},
        {7, {3, 16, 29, 42}, {4, 17, 30, 43}, true},
        {7, {2, 15, 28, 41}, {7, 20, 33, 46}, true},
        {7, {7, 20, 33, 46}, {53, 54}, true},
        {7, {53, 54}, {7, 20, 33, 46}, false},
        {7, {5, 18, 31, 7}, {6, 19, 32, 20}, true},
        {7, {5, 18, 31, 7}, {5, 18, 31, 20}, true},
        {7, {6, 19, 32, 7}, {4, 17, 30, 20}, false},
        {7, {6, 19, 32, 7}, {4, 17, 30, 43}, true},
        // The best reading (four 6s with two pairs) does not beat, another one (4 to 7) does.
        {7, {3, 16, 4, 17, 5, 18, 6, 19}, {4, 17, 5, 18, 6, 19, 7, 20}, true},
        {7, {3, 16, 4, 17, 5, 18, 6, 19}, {4, 17, 5, 18, 9, 22, 7, 20}, false},
        // A wild card alone counts at its own value.
        {5, {8}, {5}, false},
        {5, {4}, {5}, true},
        {5, {8}, {5, 9}, false},
        {5, {8, 21}, {5, 9}, true},
        // A play that is no hand: bombs and the rocket.
        {7, {3, 5}, {4, 17, 30, 7}, true},
        {7, {3, 5}, {9}, false},
        {0, {7, 20, 33, 46}, {8, 21, 34, 47}, true},
    };
    for (const BeatCase& c : cases) {
        EXPECT_EQ(LaiziCardRules::canDayu(c.previous, c.mine, c.wild), c.beats)
            << ::testing::PrintToString(c.previous) << " vs " << ::testing::PrintToString(c.mine) << " wild "
            << c.wild;
    }
}

namespace {

// Normal cards that are not wild, and a number of wild cards.
void randomSet(std::mt19937& rng, int wildValue, int wilds, std::vector<int>& normal) {
    // Both bounds are included, so a count drawn from 0 can leave the set empty.
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<int> deck;
    for (int c = 1; c <= 54; ++c) {
        // Suits of the wild rank are left out, so a run crossing that rank simply has a gap there,
        // which the wild cards may fill.
        if (CardUtils::getCardCaclPoint(c) != wildValue) deck.push_back(c);
    }
    std::shuffle(deck.begin(), deck.end(), rng);
    normal.clear();
    if (uniform(0, 1) == 0) {
        // A run of equal groups, the stuff of straights and planes.
        int width = uniform(1, 3);
        int k = uniform(2, 6);
        int t = uniform(3, 12);
        // Values stop at 15, the twos, so a run starting at 12 has at most four groups.
        for (int x = t; x < t + k && x <= 15; ++x) {
            int placed = 0;
            for (int c : deck) {
                if (placed < width && CardUtils::getCardCaclPoint(c) == x) {
                    normal.push_back(c);
                    ++placed;
                }
            }
        }
        int extra = uniform(0, 4);
        for (int c : deck) {
            // The extra cards stop early once normal and wild cards together reach 20.
            if (extra == 0 || static_cast<int>(normal.size()) + wilds >= 20) break;
            if (!CardUtils::contain(normal, c)) {
                normal.push_back(c);
                --extra;
            }
        }
    } else {
        int n = uniform(0, 20 - wilds);
        normal.assign(deck.begin(), deck.begin() + n);
    }
}

}  // namespace

// The multiset search gives the same reading and true cards as the lexicographic one.
TEST(LaiziCardRulesTest, MatchesLexicographicSearch) {
    std::mt19937 rng(424242);
    // Indexed by the number of wild cards. Trials shrink because the ordered assignments grow
    // thirteenfold per wild card, from 13 for one to 28561 for four.
    const int trialsPerCount[] = {0, 3000, 1500, 150, 15};
    int typed = 0;
    for (int wilds = 1; wilds <= 4; ++wilds) {
        for (int trial = 0; trial < trialsPerCount[wilds]; ++trial) {
            const int wildRank = std::uniform_int_distribution<int>(1, 13)(rng);
            std::vector<int> normal;
            randomSet(rng, CardUtils::getCardCaclPoint(wildRank), wilds, normal);
            // Hands of wild cards alone are left to the table above, where they keep their own
            // rank.
            if (normal.empty()) continue;
            std::vector<int> expectedTrue;
            SPaiType expected = ddztest::lexicographicReading(normal, wilds, expectedTrue);
            std::vector<int> cards = normal;
            // Adds one suit of the wild rank per step, so four wild cards of rank 7 are 7, 20, 33
            // and 46 with no repeat.
            for (int i = 0; i < wilds; ++i) cards.push_back(wildRank + 13 * i);
            std::vector<int> trueCards;
            SPaiType t = reading(cards, wildRank, &trueCards);
            ASSERT_EQ(t, expected) << ::testing::PrintToString(cards) << " wild " << wildRank;
            ASSERT_EQ(trueCards, expectedTrue) << ::testing::PrintToString(cards) << " wild " << wildRank;
            if (t.type != 0) ++typed;
        }
    }
    // Two searches that both find no hand also agree, so this makes sure enough of the sets were
    // real hands.
    EXPECT_GT(typed, 500);
}

// Some reading beats exactly when some assignment of the lexicographic search does.
TEST(LaiziCardRulesTest, CanDayuMatchesEveryAssignment) {
    std::mt19937 rng(99);
    for (int trial = 0; trial < 1500; ++trial) {
        const int wildRank = std::uniform_int_distribution<int>(1, 13)(rng);
        const int wildValue = CardUtils::getCardCaclPoint(wildRank);
        const int wilds = std::uniform_int_distribution<int>(1, 2)(rng);
        std::vector<int> normal;
        randomSet(rng, wildValue, wilds, normal);
        // Small sets keep the loop over all assignments cheap.
        if (normal.empty() || normal.size() + wilds > 12) continue;
        std::vector<int> mine = normal;
        for (int i = 0; i < wilds; ++i) mine.push_back(wildRank + 13 * i);
        // The play to beat: a reading of a random natural set.
        std::vector<int> other;
        // Drawn without the wild rank, so the plain rules can read this play directly.
        randomSet(rng, wildValue, 0, other);
        other.resize(std::min<size_t>(other.size(), mine.size()));
        if (other.empty()) continue;
        const SPaiType target = CardRules::getType(other);
        bool expected = false;
        // The number a encodes both substitutes in base 13: a = 27 gives 27 % 13 + 1 = 2 and 27 /
        // 13 + 1 = 3. Jokers are not among the substitutes.
        for (int a = 0; a < (wilds == 1 ? 13 : 169) && !expected; ++a) {
            std::vector<int> all = normal;
            all.push_back(a % 13 + 1);
            if (wilds == 2) all.push_back(a / 13 + 1);
            SPaiType t = CardRules::getType(all);
            // A four found here always contains a substitute, since at least one wild card was
            // added, so it counts as the soft bomb, type 12, and not as the natural one.
            if (t.type == 13) t.type = 12;
            expected = CardRules::isBigType(target, t);
        }
        ASSERT_EQ(LaiziCardRules::canDayu(other, mine, wildRank), expected)
            << ::testing::PrintToString(other) << " vs " << ::testing::PrintToString(mine);
    }
}
