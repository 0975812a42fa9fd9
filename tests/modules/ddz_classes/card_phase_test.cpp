/*
 * Checks the search for answers to a play, first with hand-written hands and then with random
 * ones. Hands and plays are written as card values and turned into codes; the answers come back as
 * slot positions, which the tests compare directly or read back as values. Two static members of
 * CardPhase, counted and lastothervaluecards, hold the hint cycle across calls, so the fixture
 * resets them and its tests may run in any order. The random test then works in both directions:
 * each offered answer must beat the play, and where a small hand offers none, trying its subsets
 * must find none either.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "modules/ddz_classes/CardPhase.h"
#include "tests/modules/ddz_classes/CardRulesTestSupport.h"

using ddztest::codes;
using ddztest::Hand;
using ddztest::pai;
using ddztest::valuesAt;
using Lists = std::vector<std::vector<int>>;

namespace {

// The hint cycle is static and outlives a test object. Without the reset, a test that presses the
// hint against the same play as an earlier test would start in the middle of the cycle instead of
// at the first answer.
class CardPhaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CardPhase::counted = 0;
        CardPhase::lastothervaluecards.clear();
    }
};

// The answer list of a hand to a play, as sorted values per candidate.
Lists answerValues(const std::vector<int>& hand, const std::vector<int>& previous) {
    Hand h(codes(hand));
    Lists out;
    // The previous play's cards come from another suit range so codes never matter.
    CardPhase::getAllOverCards(h.data(), codes(previous), out);
    // The search returns slot indexes, not cards, so they mean something only together with the
    // hand they were found in.
    return valuesAt(h.data(), out);
}

// Takes the type of the play directly, which lets a test name kinds such as 12 and 14 without
// building cards for them. This overload of the search appends, so out is the starting content of
// the list, and whatever it holds is read back through the hand as well.
Lists classifiedValues(const std::vector<int>& hand, const SPaiType& previous, Lists out = {}) {
    Hand h(codes(hand));
    CardPhase::getAllOverCards(h.data(), previous, out);
    return valuesAt(h.data(), out);
}

}  // namespace

// Hand and previous hold card values, not codes. In expected, equal entries stand for different
// cards: {6}, {6} means that each of two sixes is offered by itself from its own slot.
struct AnswerCase {
    const char* name;
    std::vector<int> hand;
    std::vector<int> previous;
    Lists expected;
};
// Found by gtest through argument-dependent lookup, so it has to stay in the namespace of
// AnswerCase; without it a failure would print the raw bytes of the case.
void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

// Builds on CardPhaseTest for its reset of the hint cycle. That base is already a gtest Test, so
// the parameter comes in through WithParamInterface and not through TestWithParam.
class AnswerListTest : public CardPhaseTest, public ::testing::WithParamInterface<AnswerCase> {};

// Compares whole lists, so a changed order, a repeated answer or an extra one fails just as a
// missing one does.
TEST_P(AnswerListTest, ListsAnswersInOrder) {
    const AnswerCase& c = GetParam();
    EXPECT_EQ(answerValues(c.hand, c.previous), c.expected) << c.name;
}

// Many rows pin a fall-back. Against a single 5, the hand 3,6,6,7 offers just the 7, since the
// sixes are a pair; 6,6,7,7 has no isolated single, so its four cards are offered one by one. A
// four inside a run breaks it: 5,5,5,6,6,6,6,7,7,7 gives no plane but the bomb of sixes. The
// rocket comes last: against four fives, a hand with four sixes and both jokers lists the sixes
// alone, and the jokers appear once no higher bomb is held.
INSTANTIATE_TEST_SUITE_P(
    Plays, AnswerListTest,
    ::testing::Values(
        AnswerCase{"single takes isolated singles", {3, 6, 6, 7}, {5}, {{7}}},
        AnswerCase{"single falls back to every card", {6, 6, 7, 7}, {5}, {{6}, {6}, {7}, {7}}},
        AnswerCase{"single with one card has no fall-back", {3}, {9}, {}},
        AnswerCase{
            "single prefers a bomb to breaking nothing", {3, 3, 4, 4, 5, 5, 5, 5}, {9}, {{5, 5, 5, 5}}},
        AnswerCase{"jokers answer a single one by one", {3, 4, 5, 16, 17}, {9}, {{16}, {17}}},
        AnswerCase{"pair from a triple", {4, 4, 4, 9, 9}, {3, 3}, {{4, 4}, {9, 9}}},
        AnswerCase{"pair of twos", {15, 15, 3}, {14, 14}, {{15, 15}}},
        AnswerCase{"triple", {5, 5, 5, 5, 8, 8, 8}, {4, 4, 4}, {{5, 5, 5}, {8, 8, 8}}},
        AnswerCase{
            "straight windows", {4, 5, 6, 7, 8, 9}, {3, 4, 5, 6, 7}, {{4, 5, 6, 7, 8}, {5, 6, 7, 8, 9}}},
        AnswerCase{"straight never reaches a two",
                   {10, 11, 12, 13, 14, 15},
                   {9, 10, 11, 12, 13},
                   {{10, 11, 12, 13, 14}}},
        AnswerCase{"pair straight",
                   {4, 4, 5, 5, 6, 6, 7, 7, 7},
                   {3, 3, 4, 4, 5, 5},
                   {{4, 4, 5, 5, 6, 6}, {5, 5, 6, 6, 7, 7}}},
        AnswerCase{"plane skips a four", {5, 5, 5, 6, 6, 6, 6, 7, 7, 7}, {3, 3, 3, 4, 4, 4}, {{6, 6, 6, 6}}},
        AnswerCase{"plane",
                   {5, 5, 5, 6, 6, 6, 7, 7, 7},
                   {3, 3, 3, 4, 4, 4},
                   {{5, 5, 5, 6, 6, 6}, {6, 6, 6, 7, 7, 7}}},
        AnswerCase{"triple with the fourth card",
                   {5, 5, 5, 5, 8, 8},
                   {3, 3, 3, 4},
                   {{5, 5, 5, 5}, {5, 5, 5, 8}, {5, 5, 5, 8}}},
        AnswerCase{"triple with every other card",
                   {5, 5, 5, 8, 8, 9, 9},
                   {3, 3, 3, 4},
                   {{5, 5, 5, 8}, {5, 5, 5, 8}, {5, 5, 5, 9}, {5, 5, 5, 9}}},
        AnswerCase{"triple with isolated singles",
                   {3, 6, 6, 6, 9, 9, 10},
                   {4, 4, 4, 5},
                   {{3, 6, 6, 6}, {6, 6, 6, 10}}},
        AnswerCase{"triple with a single, no triple: bombs", {4, 4, 4, 4, 9}, {6, 6, 6, 3}, {{4, 4, 4, 4}}},
        AnswerCase{"triple with a pair",
                   {5, 5, 5, 6, 6, 7, 7, 7},
                   {3, 3, 3, 4, 4},
                   {{5, 5, 5, 6, 6}, {5, 5, 5, 7, 7}, {5, 5, 7, 7, 7}, {6, 6, 7, 7, 7}}},
        AnswerCase{"plane with single wings",
                   {5, 5, 5, 6, 6, 6, 9, 10},
                   {3, 3, 3, 4, 4, 4, 7, 8},
                   {{5, 5, 5, 6, 6, 6, 9, 10}}},
        AnswerCase{"plane with the lowest other cards",
                   {5, 5, 5, 6, 6, 6, 9, 9},
                   {3, 3, 3, 4, 4, 4, 7, 8},
                   {{5, 5, 5, 6, 6, 6, 9, 9}}},
        AnswerCase{"plane with pair wings",
                   {5, 5, 5, 6, 6, 6, 7, 7, 8, 8, 9, 9},
                   {3, 3, 3, 4, 4, 4, 7, 7, 8, 8},
                   {{5, 5, 5, 6, 6, 6, 7, 7, 8, 8}}},
        AnswerCase{"four with the lowest other cards",
                   {6, 6, 6, 6, 7, 8, 8},
                   {3, 3, 3, 3, 4, 5},
                   {{6, 6, 6, 6, 7, 8}}},
        AnswerCase{"four with two pairs",
                   {3, 3, 6, 6, 6, 6, 9, 9, 9},
                   {4, 4, 4, 4, 5, 5, 7, 7},
                   {{3, 3, 6, 6, 6, 6, 9, 9}}},
        AnswerCase{"four with two: no four, bombs only",
                   {5, 5, 5, 5, 16, 17, 3},
                   {9, 9, 9, 9, 3, 4},
                   {{5, 5, 5, 5}}},
        AnswerCase{
            "four with two: nothing but the rocket", {5, 5, 16, 17, 3}, {9, 9, 9, 9, 3, 4}, {{16, 17}}},
        AnswerCase{
            "bomb answers only higher bombs", {4, 4, 4, 4, 6, 6, 6, 6, 16, 17}, {5, 5, 5, 5}, {{6, 6, 6, 6}}},
        AnswerCase{"bomb falls back to the rocket only", {4, 4, 4, 4, 16, 17}, {5, 5, 5, 5}, {{16, 17}}},
        AnswerCase{"rocket cannot be answered", {4, 4, 4, 4, 16, 17}, {16, 17}, {}},
        AnswerCase{"no hand is answered by bombs", {4, 4, 4, 4, 9, 16, 17}, {3, 5}, {{4, 4, 4, 4}}},
        AnswerCase{"no hand is answered by the rocket", {9, 16, 17}, {3, 5}, {{16, 17}}},
        AnswerCase{"no hand and nothing to answer", {9, 10}, {3, 5}, {}}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) {
        // Test names must be unique and may not hold spaces or punctuation, so two cases must
        // still differ after the replacement. "triple with a single, no triple: bombs" becomes
        // triple_with_a_single__no_triple__bombs.
        std::string name = info.param.name;
        for (char& ch : name) {
            // The cast matters because isalnum is undefined for negative values, which a plain
            // char can hold.
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

TEST_F(CardPhaseTest, KickersThatReshapeAPlaneAreNotOffered) {
    // The lowest other cards are a triple that extends the plane: 12 cards read as a plane of four.
    const std::vector<int> previous = {3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 9, 10};
    // Three triples with three kickers are wanted. Triples 5 to 7 take the eights as kickers and
    // triples 6 to 8 take the fives, and both give the same twelve cards. These read as kind 8
    // with four triples, which does not beat kind 9, so the list stays empty.
    EXPECT_EQ(answerValues({5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8}, previous), Lists{});
    // With those out of the way the bomb is found.
    EXPECT_EQ(answerValues({5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 9}, previous),
              (Lists{{9, 9, 9, 9}}));
}

TEST_F(CardPhaseTest, ClassifiedSearchAppendsAndSeesTheWholeList) {
    // Four wild cards: only the rocket; a soft bomb: every bomb.
    EXPECT_EQ(classifiedValues({5, 5, 5, 5, 3}, pai(14, 7, 1, 0)), Lists{});
    // The four fives are held here too but not offered, because an ordinary bomb does not beat
    // kind 14.
    EXPECT_EQ(classifiedValues({5, 5, 5, 5, 16, 17}, pai(14, 7, 1, 0)), (Lists{{16, 17}}));
    // Fours beat kind 12 whatever their value, so the four 4s answer a 9. With a bomb found, the
    // rocket in the same hand is not listed.
    EXPECT_EQ(classifiedValues({4, 4, 4, 4, 16, 17}, pai(12, 9, 1, 0)), (Lists{{4, 4, 4, 4}}));

    // A list that already holds an answer: no fall-back, but a missing base still adds bombs.
    Hand h(codes({5, 5, 5, 5, 6, 6}));
    // The entry {0} stands for an answer found earlier. No card of this hand is a single above 9,
    // and because the list is not empty the search adds neither loose cards nor the bomb of fives.
    Lists out = {{0}};
    CardPhase::getAllOverCards(h.data(), pai(1, 9, 1, 0), out);
    EXPECT_EQ(out.size(), 1u);
    out = {{0}};
    // A triple above 9 is the base of this kind and the hand has none, so the bomb is appended
    // after the old entry and lands in out[1].
    CardPhase::getAllOverCards(h.data(), pai(6, 9, 1, 1), out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(valuesAt(h.data(), out[1]), (std::vector<int>{5, 5, 5, 5}));
    // The classified search leaves the hint cycle alone; both members are still as the fixture set
    // them.
    EXPECT_EQ(CardPhase::counted, 0);
    EXPECT_TRUE(CardPhase::lastothervaluecards.empty());
}

// The hand has four answers to a 5, one for each slot. Presses one to four give slots 0 to 3 and
// the fifth wraps round to slot 0.
TEST_F(CardPhaseTest, HintCyclesThroughAnswersAndRestartsOnANewPlay) {
    Hand h(codes({6, 6, 7, 7}));
    const std::vector<int> fives = codes({5});
    std::vector<int> out;
    std::vector<std::vector<int>> seen;
    for (int press = 0; press < 5; ++press) {
        CardPhase::getOverCards(h.data(), fives, out);
        seen.push_back(out);
    }
    EXPECT_EQ(seen[0], (std::vector<int>{0}));
    EXPECT_EQ(seen[1], (std::vector<int>{1}));
    EXPECT_EQ(seen[3], (std::vector<int>{3}));
    EXPECT_EQ(seen[4], (std::vector<int>{0}));
    // The play is remembered by its codes, and comparing it with the next play decides between
    // moving on and starting over.
    EXPECT_EQ(CardPhase::lastothervaluecards, fives);

    // Another play starts at its first answer, and going back starts over too.
    CardPhase::getOverCards(h.data(), codes({6}), out);
    EXPECT_EQ(valuesAt(h.data(), out), (std::vector<int>{7}));
    // The 6 has replaced the fives as the remembered play, so the earlier position among their
    // answers is gone and slot 0 comes first again.
    CardPhase::getOverCards(h.data(), fives, out);
    EXPECT_EQ(out, (std::vector<int>{0}));
    CardPhase::getOverCards(h.data(), fives, out);
    EXPECT_EQ(out, (std::vector<int>{1}));
}

// Covers a play that nothing beats, an empty play and an empty hand. The 7 put into out beforehand
// shows that the hint does not clear it, so a caller that reuses its list still finds the old
// content there.
TEST_F(CardPhaseTest, HintWithNothingToOfferLeavesTheOutputAlone) {
    Hand h(codes({3, 4}));
    std::vector<int> out = {7};
    CardPhase::getOverCards(h.data(), codes({16, 17}), out);
    EXPECT_EQ(out, (std::vector<int>{7}));
    CardPhase::getOverCards(h.data(), {}, out);
    EXPECT_EQ(out, (std::vector<int>{7}));
    Hand empty({});
    CardPhase::getOverCards(empty.data(), codes({5}), out);
    EXPECT_EQ(out, (std::vector<int>{7}));
}

// Listing the answers moves the same counter as the hint: counted goes from 2 to 3 for the
// remembered play and to 0 for a new one. An empty play leaves the counter at 3, yet it does clear
// out, which still held the answers of the first call.
TEST_F(CardPhaseTest, AnswerListMovesTheCycleOnlyWithCardsOnBothSides) {
    Hand h(codes({6, 6, 7, 7}));
    CardPhase::lastothervaluecards = codes({5});
    CardPhase::counted = 2;
    Lists out;
    CardPhase::getAllOverCards(h.data(), codes({5}), out);
    EXPECT_EQ(CardPhase::counted, 3);
    CardPhase::getAllOverCards(h.data(), std::vector<int>{}, out);
    EXPECT_EQ(CardPhase::counted, 3);
    EXPECT_TRUE(out.empty());
    CardPhase::getAllOverCards(h.data(), codes({4}), out);
    EXPECT_EQ(CardPhase::counted, 0);
}

// Two results are told apart. The flag canBeat says whether the hand has an answer at all, and is
// true when there is no play to beat; the return value says whether out holds cards at the end.
// With a 5 to beat and nothing raised, canBeat is true while the call returns false.
TEST_F(CardPhaseTest, TipTellsWhetherAnythingBeatsAndMatchesRaisedCards) {
    Hand h(codes({3, 6, 6, 7, 8}));
    std::vector<int> out;
    bool canBeat = false;
    EXPECT_FALSE(CardPhase::getTipOverCards(h.data(), {}, {}, out, canBeat));
    EXPECT_TRUE(canBeat);

    EXPECT_FALSE(CardPhase::getTipOverCards(h.data(), codes({16}), {}, out, canBeat));
    EXPECT_FALSE(canBeat);

    EXPECT_FALSE(CardPhase::getTipOverCards(h.data(), codes({5}), {}, out, canBeat));
    EXPECT_TRUE(canBeat);
    EXPECT_TRUE(out.empty());

    // Raised 8: the answer holding it.
    EXPECT_TRUE(CardPhase::getTipOverCards(h.data(), codes({5}), {h.slots[4]}, out, canBeat));
    EXPECT_EQ(out, (std::vector<int>{4}));

    // Raised 3 is in no answer: out stays as it was.
    out = {1};
    EXPECT_TRUE(CardPhase::getTipOverCards(h.data(), codes({5}), {h.slots[0]}, out, canBeat));
    EXPECT_EQ(out, (std::vector<int>{1}));
    // The same call as before with an empty out now returns false. The earlier true came from the
    // leftover {1} and not from a match, so a caller has to clear out before asking.
    out.clear();
    EXPECT_FALSE(CardPhase::getTipOverCards(h.data(), codes({5}), {h.slots[0]}, out, canBeat));
}

TEST_F(CardPhaseTest, FirstPlayCompletion) {
    // A raised selection is trimmed to a plane, a pair straight or a straight. Surplus cards are
    // dropped from the front of a value: of 3,3,3,4,4,5,5 slot 0 is left out. A two never joins a
    // run, so 10 to 15 gives the five slots up to the ace, and triples of aces and twos give
    // nothing. Four in a row, as in 3,4,5,6,8, is too short. When nothing fits, out stays empty.
    struct Case {
        std::vector<int> hand;
        std::vector<int> raised;  // slots of the hand
        bool filled;
        std::vector<int> expected;  // slots
    } cases[] = {
        {{5, 5, 5, 6, 6, 6, 9}, {0, 1, 2, 3, 4, 5}, true, {0, 1, 2, 3, 4, 5}},
        // Of a four its last three cards.
        {{5, 5, 5, 5, 6, 6, 6}, {0, 1, 2, 3, 4, 5, 6}, true, {1, 2, 3, 4, 5, 6}},
        {{3, 3, 4, 4, 5, 5}, {0, 1, 2, 3, 4, 5}, true, {0, 1, 2, 3, 4, 5}},
        {{3, 3, 3, 4, 4, 5, 5}, {0, 1, 2, 3, 4, 5, 6}, true, {1, 2, 3, 4, 5, 6}},
        {{3, 4, 5, 6, 7, 9}, {0, 1, 2, 3, 4}, true, {0, 1, 2, 3, 4}},
        {{10, 11, 12, 13, 14, 15}, {0, 1, 2, 3, 4, 5}, true, {0, 1, 2, 3, 4}},
        {{3, 4, 5, 6, 8}, {0, 1, 2, 3, 4}, false, {}},
        {{7, 7, 7, 9, 9, 9}, {0, 1, 2, 3, 4, 5}, false, {}},
        {{14, 14, 14, 15, 15, 15}, {0, 1, 2, 3, 4, 5}, false, {}},
    };
    for (const Case& c : cases) {
        Hand h(codes(c.hand));
        std::vector<int> raised;
        // Raised cards are passed as codes while the result is in slots, so the slots of the table
        // are translated on the way in only.
        for (int s : c.raised) raised.push_back(h.slots[s]);
        std::vector<int> out;
        EXPECT_EQ(CardPhase::getFirstTipCards(h.data(), raised, out), c.filled)
            << ::testing::PrintToString(c.hand);
        EXPECT_EQ(out, c.expected) << ::testing::PrintToString(c.hand);
    }
}

// The hand holds one 3, two 5s, three 6s, four 7s and one 9. Singles and triples need the exact
// count, so the sevens are in neither; pairs take two cards of each value held at least twice,
// which gives 5,5,6,6,7,7.
TEST(CardPhaseHelpersTest, SharedSteps) {
    Hand h(codes({3, 5, 5, 6, 6, 6, 7, 7, 7, 7, 9}));
    std::vector<SCard> sorted;
    CardPhase::buildSorted(h.data(), sorted);
    ASSERT_EQ(sorted.size(), 11u);
    std::vector<SCard> out;
    CardPhase::getAbsSingle(sorted, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].value, 3);
    EXPECT_EQ(out[1].value, 9);
    out.clear();
    CardPhase::getAbsThree(sorted, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[2].value, 6);
    out.clear();
    CardPhase::getAbsPair(sorted, out);
    EXPECT_EQ(out.size(), 6u);
    out.clear();
    // Asking for two pairs takes the lowest ones, 5,5,6,6. Asking for four fails, since only three
    // values can give a pair and the four sevens count once.
    EXPECT_TRUE(CardPhase::getAbsPair(sorted, 2, out));
    EXPECT_EQ(out.size(), 4u);
    EXPECT_EQ(out[3].value, 6);
    EXPECT_FALSE(CardPhase::getAbsPair(sorted, 4, out));
    // The hand is written in ascending order, so the 9 in slot 10 is also at index 10 of the
    // sorted list. A card that is not held gives -1.
    EXPECT_EQ(CardPhase::posAtCards(sorted, h.slots[10]), 10);
    EXPECT_EQ(CardPhase::posAtCards(sorted, 54), -1);
    EXPECT_TRUE(CardPhase::isIncludeVector({1, 2, 3}, {3, 1}));
    EXPECT_FALSE(CardPhase::isIncludeVector({1, 2, 3}, {4}));
}

namespace {

// A hand dealt from the cards the play does not hold.
std::vector<int> randomHand(std::mt19937& rng, int size, const std::vector<int>& previous) {
    std::vector<int> deck;
    for (int c = 1; c <= 54; ++c) {
        if (!CardUtils::contain(previous, c)) deck.push_back(c);
    }
    std::shuffle(deck.begin(), deck.end(), rng);
    // The size must not exceed the cards left in the deck, or resize would pad the hand with
    // zeros, which count as empty slots.
    deck.resize(size);
    return deck;
}

// Whether some set of the hand's cards beats the play (small hands).
bool someSubsetBeats(const Hand& h, const std::vector<int>& previous) {
    std::vector<int> cards;
    for (int c : h.slots) {
        if (c != 0) cards.push_back(c);
    }
    const SPaiType target = CardRules::getType(previous);
    std::vector<int> mine;
    // Each mask picks one set of cards, starting at 1 to leave out the empty set. Ten cards make
    // 1023 sets, and each further card doubles the work; the shift also needs fewer than 32 cards.
    for (unsigned mask = 1; mask < (1u << cards.size()); ++mask) {
        mine.clear();
        for (size_t i = 0; i < cards.size(); ++i) {
            if (mask & (1u << i)) mine.push_back(cards[i]);
        }
        if (CardRules::isBigType(target, CardRules::getType(mine))) return true;
    }
    return false;
}

}  // namespace

TEST_F(CardPhaseTest, EveryOfferedAnswerBeatsThePlay) {
    std::mt19937 rng(77);
    int offered = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        const std::vector<int> previous = codes(ddztest::randomPlay(rng));
        const int size = std::uniform_int_distribution<int>(1, 20)(rng);
        Hand h(randomHand(rng, size, previous));
        Lists list;
        CardPhase::getAllOverCards(h.data(), previous, list);
        for (const auto& c : list) {
            ASSERT_FALSE(c.empty());
            // A slot named twice in one answer would play the same card twice, and the set would
            // then be smaller than the answer.
            std::set<int> distinct(c.begin(), c.end());
            ASSERT_EQ(distinct.size(), c.size());
            for (int s : c) ASSERT_TRUE(s >= 0 && s < 20 && h.slots[s] != 0);
            ASSERT_TRUE(CardRules::canDayu(previous, ddztest::codesAt(h.data(), c)))
                << ::testing::PrintToString(ddztest::codesAt(h.data(), c)) << " vs "
                << ::testing::PrintToString(previous);
            ++offered;
        }
        bool canBeat = false;
        std::vector<int> out;
        // With nothing raised, the call serves for its canBeat flag, which has to agree with the
        // list being empty or not.
        CardPhase::getTipOverCards(h.data(), previous, {}, out, canBeat);
        ASSERT_EQ(canBeat, !list.empty());
        // Here the search is checked for missed answers. The limit of ten cards keeps the number
        // of subsets small enough for this many trials.
        if (size <= 10 && !canBeat) {
            ASSERT_FALSE(someSubsetBeats(h, previous))
                << ::testing::PrintToString(
                       ddztest::codesAt(h.data(), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}))
                << " vs " << ::testing::PrintToString(previous);
        }
    }
    // Without this check the test would also pass if the search never offered anything.
    EXPECT_GT(offered, 1000);
}
