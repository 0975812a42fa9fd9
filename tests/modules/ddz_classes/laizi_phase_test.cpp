#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "modules/ddz_classes/LaiziCardPhase.h"
#include "tests/modules/ddz_classes/CardRulesTestSupport.h"

using ddztest::codes;
using ddztest::Hand;
using ddztest::valuesAt;
using Lists = std::vector<std::vector<int>>;

namespace {

class LaiziCardPhaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LaiziCardPhase::counted = 0;
        LaiziCardPhase::lastothervaluecards.clear();
        CardPhase::counted = 0;
        CardPhase::lastothervaluecards.clear();
    }
};

Lists rawValues(const Hand& h, const std::vector<int>& previous, int wild) {
    Lists out;
    LaiziCardPhase::getAllOverCards(h.data(), previous, out, wild);
    return valuesAt(h.data(), out);
}

// Values of the answers the hint hands out, press after press.
Lists hinted(const Hand& h, const std::vector<int>& previous, int wild, int presses) {
    Lists seen;
    for (int i = 0; i < presses; ++i) {
        std::vector<int> out;
        LaiziCardPhase::getOverCards(h.data(), previous, out, wild);
        seen.push_back(valuesAt(h.data(), out));
    }
    return seen;
}

bool canBeat(const Hand& h, const std::vector<int>& previous, int wild) {
    std::vector<int> out;
    bool can = false;
    LaiziCardPhase::getTipOverCards(h.data(), previous, {}, out, can, wild);
    return can;
}

}  // namespace

TEST_F(LaiziCardPhaseTest, WildCardAloneCountsAtItsOwnValue) {
    // Wild rank 5, the hand 5 9 9 against a single 8: alone the wild card is a 5, which does not
    // beat, so it is neither listed nor handed out; the 9s are.
    Hand h({5, 9, 22});
    const std::vector<int> eight = codes({8});
    EXPECT_EQ(rawValues(h, eight, 5), (Lists{{9}, {9}}));
    EXPECT_EQ(hinted(h, eight, 5, 4), (Lists{{9}, {9}, {9}, {9}}));
    EXPECT_TRUE(canBeat(h, eight, 5));

    // Against a pair of 8s: the two natural 9s, once per substitute.
    Lists pairs = rawValues(h, codes({8, 8}), 5);
    EXPECT_EQ(pairs, Lists(13, std::vector<int>{9, 9}));
}

TEST_F(LaiziCardPhaseTest, MissingBaseAddsBombsForEverySubstitute) {
    // Wild rank 5, the hand 5 3 3 3 4 4 4 4 against a triple of 6s with a single.
    Hand h(codes({5, 3, 3, 3, 4, 4, 4, 4}));
    Lists list = rawValues(h, codes({6, 6, 6, 9}), 5);
    ASSERT_EQ(list.size(), 15u);
    const std::vector<int> four4 = {4, 4, 4, 4};
    EXPECT_EQ(list[0], four4);
    EXPECT_EQ(list[1], four4);
    EXPECT_EQ(list[2], (std::vector<int>{3, 3, 3, 5}));
    EXPECT_EQ(list[3], four4);
    EXPECT_EQ(list[4], four4);
    EXPECT_EQ(list[5], (std::vector<int>{4, 4, 4, 5}));
    for (size_t i = 6; i < 15; ++i) EXPECT_EQ(list[i], four4);
}

TEST_F(LaiziCardPhaseTest, ExhaustedWalkGivesNothing) {
    // Wild rank 5, a 5 and a 3 against a single 8: only the wild card is a candidate, and alone
    // it is a 5: nothing is offered.
    Hand h(codes({5, 3}));
    EXPECT_EQ(rawValues(h, codes({8}), 5), Lists{});
    std::vector<int> out = {1};
    LaiziCardPhase::getOverCards(h.data(), codes({8}), out, 5);
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(canBeat(h, codes({8}), 5));

    // Against a single 4 the lone 5 is kept.
    LaiziCardPhase::getOverCards(h.data(), codes({4}), out, 5);
    EXPECT_EQ(out, (std::vector<int>{0}));
    EXPECT_TRUE(canBeat(h, codes({4}), 5));
}

TEST_F(LaiziCardPhaseTest, HintWrapsPastSkippedAnswers) {
    Hand h({5, 9, 22});
    std::vector<int> out;
    LaiziCardPhase::getOverCards(h.data(), codes({8}), out, 5);
    EXPECT_EQ(LaiziCardPhase::counted, 1);
    LaiziCardPhase::getOverCards(h.data(), codes({8}), out, 5);
    EXPECT_EQ(LaiziCardPhase::counted, 2);
    // From 3 every answer to the end is the lone wild card: the walk starts over at the top.
    LaiziCardPhase::getOverCards(h.data(), codes({8}), out, 5);
    EXPECT_EQ(LaiziCardPhase::counted, 1);
    EXPECT_EQ(out, (std::vector<int>{1}));
    // A new play starts over (the lone wild card beats a 3); the classic cycle is not touched.
    LaiziCardPhase::getOverCards(h.data(), codes({3}), out, 5);
    EXPECT_EQ(out, (std::vector<int>{0}));
    EXPECT_EQ(LaiziCardPhase::lastothervaluecards, codes({3}));
    EXPECT_EQ(CardPhase::counted, 0);
    EXPECT_TRUE(CardPhase::lastothervaluecards.empty());
}

TEST_F(LaiziCardPhaseTest, AgainstABomb) {
    const std::vector<int> nines = codes({9, 9, 9, 9});
    // One wild card and no higher bomb: only the rocket, else nothing.
    Hand withRocket(codes({7, 3, 16, 17}));
    EXPECT_EQ(rawValues(withRocket, nines, 7), (Lists{{16, 17}}));
    Hand without(codes({7, 3, 4, 4, 4}));
    EXPECT_EQ(rawValues(without, nines, 7), Lists{});
    EXPECT_FALSE(canBeat(without, nines, 7));
    // All four wild cards first, then the natural fours above the bomb.
    Hand four(codes({7, 7, 7, 7, 10, 10, 10, 10, 5, 16, 17}));
    EXPECT_EQ(rawValues(four, nines, 7), (Lists{{7, 7, 7, 7}, {10, 10, 10, 10}}));
    // Wild jacks are also a four above the 9s at their own rank.
    Hand jacks(codes({11, 11, 11, 11, 3}));
    EXPECT_EQ(rawValues(jacks, nines, 11), (Lists{{11, 11, 11, 11}, {11, 11, 11, 11}}));
}

TEST_F(LaiziCardPhaseTest, SoftBombsAnswerOnlyWhenTheyBeat) {
    // The play is a soft bomb of 5s; 4 4 4 with the wild card is a lower soft bomb: not offered.
    Hand h(codes({4, 4, 4, 7, 6, 6, 6}));
    const std::vector<int> soft5 = {5, 18, 31, 20};
    EXPECT_EQ(rawValues(h, soft5, 7), (Lists{{6, 6, 6, 7}}));
    EXPECT_EQ(hinted(h, soft5, 7, 2), (Lists{{6, 6, 6, 7}, {6, 6, 6, 7}}));
    Hand low(codes({4, 4, 4, 7, 9}));
    EXPECT_FALSE(canBeat(low, soft5, 7));
}

TEST_F(LaiziCardPhaseTest, FourWildCardsAreAnsweredByTheRocketOnly) {
    const std::vector<int> wilds = {5, 18, 31, 44};
    Hand h(codes({16, 17, 3, 3, 3, 3}));
    EXPECT_EQ(rawValues(h, wilds, 5), (Lists{{16, 17}}));
    Hand none(codes({3, 3, 3, 3}));
    EXPECT_EQ(rawValues(none, wilds, 5), Lists{});
    EXPECT_FALSE(canBeat(none, wilds, 5));
}

TEST_F(LaiziCardPhaseTest, OnlyWildCardsAndNoWildCards) {
    Hand wilds(codes({7, 7}));
    EXPECT_EQ(rawValues(wilds, codes({5}), 7), (Lists{{7}, {7}}));
    EXPECT_EQ(rawValues(wilds, codes({6, 6}), 7), (Lists{{7, 7}}));
    EXPECT_EQ(rawValues(wilds, codes({8, 8}), 7), Lists{});
    // A wild value of 0 or less: the classic answers.
    Hand sevens(codes({7, 7, 9}));
    EXPECT_EQ(rawValues(sevens, codes({5}), 0), (Lists{{9}}));
    EXPECT_EQ(rawValues(sevens, codes({5, 5}), -2), (Lists{{7, 7}}));
}

TEST_F(LaiziCardPhaseTest, TipMatchesRaisedCardsAmongOfferedAnswers) {
    // Wild rank 7, 5 W 9 9 against a pair of 4s: the wild card pairs with the 5 only, since
    // natural cards come first.
    Hand h({5, 7, 9, 22});
    std::vector<int> out;
    bool can = false;
    EXPECT_FALSE(LaiziCardPhase::getTipOverCards(h.data(), {}, {}, out, can, 7));
    EXPECT_TRUE(can);
    EXPECT_TRUE(LaiziCardPhase::getTipOverCards(h.data(), codes({4, 4}), {7}, out, can, 7));
    EXPECT_TRUE(can);
    EXPECT_EQ(valuesAt(h.data(), out), (std::vector<int>{5, 7}));
    out.clear();
    EXPECT_FALSE(LaiziCardPhase::getTipOverCards(h.data(), codes({4, 4}), {7, 22}, out, can, 7));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(LaiziCardPhase::getFirstTipCards(h.data(), {}, out, 7), false);
}

// The shared multiset searches give the list of one search per assignment.
TEST_F(LaiziCardPhaseTest, MatchesOneSearchPerAssignment) {
    std::mt19937 rng(5150);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const std::vector<std::vector<int>> plays = {
        {8},
        {6, 6},
        {4, 4, 4},
        {3, 4, 5, 6, 7},
        {5, 5, 6, 6, 7, 7},
        {9, 9, 9, 3},
        {6, 6, 6, 4, 4},
        {4, 4, 4, 5, 5, 5},
        {4, 4, 4, 5, 5, 5, 9, 10},
        {4, 4, 4, 5, 5, 5, 9, 9, 10, 10},
        {8, 8, 8, 8, 3, 4},
        {8, 8, 8, 8, 3, 3, 4, 4},
        {6, 6, 6, 6},
        {3, 9},
        {16, 17},
    };
    int compared = 0;
    for (int trial = 0; trial < 240; ++trial) {
        const int wildRank = uniform(1, 13);
        const int wildValue = CardUtils::getCardCaclPoint(wildRank);
        const int wilds = trial % 40 == 0 ? 4 : uniform(1, 3);
        std::vector<int> deck;
        for (int c = 1; c <= 54; ++c) {
            if (CardUtils::getCardCaclPoint(c) != wildValue) deck.push_back(c);
        }
        std::shuffle(deck.begin(), deck.end(), rng);
        std::vector<int> cards(deck.begin(), deck.begin() + uniform(1, 20 - wilds));
        for (int i = 0; i < wilds; ++i) cards.push_back(wildRank + 13 * i);
        std::shuffle(cards.begin(), cards.end(), rng);
        Hand h(cards);
        const std::vector<int> previous = codes(plays[trial % plays.size()]);
        Lists literal, expected;
        ddztest::literalWildAnswers(h.data(), previous, wildRank, literal);
        for (const auto& answer : literal)
            if (LaiziCardRules::canDayu(previous, ddztest::codesAt(h.data(), answer), wildRank))
                expected.push_back(answer);
        Lists got;
        LaiziCardPhase::getAllOverCards(h.data(), previous, got, wildRank);
        ASSERT_EQ(got, expected) << ::testing::PrintToString(cards) << " vs "
                                 << ::testing::PrintToString(previous) << " wild " << wildRank;
        compared += static_cast<int>(got.size());
    }
    EXPECT_GT(compared, 1000);
}

namespace {

// Whether some set of the hand's cards beats the play under the wild rules (small hands).
bool someSubsetBeats(const Hand& h, const std::vector<int>& previous, int wild) {
    std::vector<int> cards;
    for (int c : h.slots) {
        if (c != 0) cards.push_back(c);
    }
    std::vector<int> mine;
    for (unsigned mask = 1; mask < (1u << cards.size()); ++mask) {
        mine.clear();
        for (size_t i = 0; i < cards.size(); ++i) {
            if (mask & (1u << i)) mine.push_back(cards[i]);
        }
        if (LaiziCardRules::canDayu(previous, mine, wild)) return true;
    }
    return false;
}

}  // namespace

// Every answer the hint hands out beats the play, "can beat" agrees with the answers, and on
// small hands nothing is missed.
TEST_F(LaiziCardPhaseTest, EveryOfferedAnswerBeatsThePlay) {
    std::mt19937 rng(8086);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int handedOut = 0;
    for (int trial = 0; trial < 800; ++trial) {
        const int wildRank = uniform(1, 13);
        const std::vector<int> previous = codes(ddztest::randomPlay(rng));
        std::vector<int> deck;
        for (int c = 1; c <= 54; ++c) {
            if (!CardUtils::contain(previous, c)) deck.push_back(c);
        }
        std::shuffle(deck.begin(), deck.end(), rng);
        const int size = uniform(1, trial % 10 == 0 ? 20 : 9);
        Hand h(std::vector<int>(deck.begin(), deck.begin() + size));
        LaiziAnswers answers;
        answers.build(h.data(), previous, wildRank);
        bool any = false;
        std::vector<int> slots;
        const size_t step = answers.size() > 2000 ? answers.size() / 2000 + 1 : 1;
        for (size_t i = 0; i < answers.size(); i += step) {
            answers.candidate(i, slots);
            const bool beats = LaiziCardRules::canDayu(previous, ddztest::codesAt(h.data(), slots), wildRank);
            ASSERT_EQ(answers.offered(i), beats)
                << ::testing::PrintToString(ddztest::codesAt(h.data(), slots)) << " vs "
                << ::testing::PrintToString(previous);
            any = any || beats;
        }
        if (step == 1) {
            ASSERT_EQ(answers.anyOffered(), any);
        }
        const bool can = canBeat(h, previous, wildRank);
        ASSERT_EQ(can, answers.anyOffered());
        if (!can && size <= 9) {
            ASSERT_FALSE(someSubsetBeats(h, previous, wildRank))
                << ::testing::PrintToString(std::vector<int>(h.slots, h.slots + size)) << " vs "
                << ::testing::PrintToString(previous) << " wild " << wildRank;
        }
        // The hint, a few presses.
        for (int press = 0; press < 3; ++press) {
            std::vector<int> out;
            LaiziCardPhase::getOverCards(h.data(), previous, out, wildRank);
            if (!can) {
                ASSERT_TRUE(out.empty());
                break;
            }
            ASSERT_FALSE(out.empty());
            std::set<int> distinct(out.begin(), out.end());
            ASSERT_EQ(distinct.size(), out.size());
            ASSERT_TRUE(LaiziCardRules::canDayu(previous, ddztest::codesAt(h.data(), out), wildRank));
            ++handedOut;
        }
    }
    EXPECT_GT(handedOut, 300);
}
