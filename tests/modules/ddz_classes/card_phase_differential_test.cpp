// The classic answer engine against its first transcription (ReferenceCardPhase): whole lists in
// order, the hint cycle, the tip, the classified search (hands with stray and repeated codes too)
// and the per-type searches over working lists with values held up to eight times (the wild
// engine's substituted copies).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "modules/ddz_classes/CardPhase.h"
#include "tests/modules/ddz_classes/CardRulesTestSupport.h"
#include "tests/modules/ddz_classes/ReferenceCardPhase.h"

using ddztest::ReferenceCardPhase;
using Lists = std::vector<std::vector<int>>;

namespace {

class CardPhaseDifferentialTest : public ::testing::Test {
  protected:
    void SetUp() override { resetCycles(); }
    void TearDown() override { resetCycles(); }
    static void resetCycles() {
        CardPhase::counted = 0;
        CardPhase::lastothervaluecards.clear();
        ReferenceCardPhase::counted = 0;
        ReferenceCardPhase::lastothervaluecards.clear();
    }
};

// size cards of the deck in random slots of a 20-slot hand (empty slots between them). A heaped
// hand takes whole runs of a value at a time, so triples, planes and fours are common.
void randomHand(std::mt19937& rng, int size, int* hand, bool heaped = false) {
    std::vector<int> deck;
    for (int c = 1; c <= 54; ++c) deck.push_back(c);
    std::shuffle(deck.begin(), deck.end(), rng);
    if (heaped) {
        // Values upwards from a random one, mostly three cards each.
        static const int kCounts[] = {0, 1, 2, 3, 3, 3, 3, 4};
        std::vector<int> picked;
        for (int v = std::uniform_int_distribution<int>(3, 12)(rng); (int)picked.size() < size;
             v = v == 17 ? 3 : v + 1) {
            int n = kCounts[std::uniform_int_distribution<int>(0, 7)(rng)];
            for (int c : deck) {
                if (n > 0 && CardUtils::getCardCaclPoint(c) == v && !CardUtils::contain(picked, c) &&
                    (int)picked.size() < size) {
                    picked.push_back(c);
                    --n;
                }
            }
        }
        deck = picked;
    }
    std::vector<int> slots(20);
    for (int s = 0; s < 20; ++s) slots[s] = s;
    std::shuffle(slots.begin(), slots.end(), rng);
    for (int s = 0; s < 20; ++s) hand[s] = 0;
    for (int i = 0; i < size; ++i) hand[slots[i]] = deck[i];
}

// A play of every kind in turn, plus random kinds and plays that are no hand.
std::vector<int> playFor(std::mt19937& rng, int trial) {
    static const std::vector<std::vector<int>> fixed = {
        {8},
        {5, 5},
        {3, 4, 5, 6, 7},
        {4, 4, 4, 9},
        {3, 3, 3, 4, 4, 4, 9, 10},
        {3, 3, 3, 4, 4, 4, 9, 9, 10, 10},
        {7, 7, 7, 7, 3, 5},
        {7, 7, 7, 7, 3, 3, 5, 5},
        {6, 6, 6, 6},
        {16, 17},
        {5, 5, 6, 6, 7, 7},
        {9, 9, 9, 10, 10, 10},
        {10, 10, 10, 6, 6},
        {4, 4, 4, 5, 5, 5, 6, 6, 6, 3, 9, 10},
        {3, 4, 6},
    };
    if (trial % 2 == 0) return ddztest::codes(fixed[(trial / 2) % fixed.size()]);
    return ddztest::codes(ddztest::randomPlay(rng));
}

Lists listOf(const CardCandidates& c) {
    Lists out;
    c.appendTo(out);
    return out;
}

}  // namespace

TEST_F(CardPhaseDifferentialTest, AnswerListsAndHintsMatchTheTranscription) {
    std::mt19937 rng(4242);
    CardCandidates fast;
    CardCandidates slow;
    int hand[20];
    size_t offered = 0;
    for (int trial = 0; trial < 30000; ++trial) {
        const std::vector<int> previous = playFor(rng, trial);
        const int size = trial % 3 == 0 ? std::uniform_int_distribution<int>(1, 20)(rng) : 20;
        randomHand(rng, size, hand, trial % 4 == 1);
        if (trial % 6 == 3) {
            // A code that names no card in an empty slot counts as empty.
            static const int kStray[] = {-7, 55, 63, 64, 1000};
            int* empty = std::find(hand, hand + 20, 0);
            if (empty != hand + 20) *empty = kStray[(trial / 6) % 5];
        }
        if (trial % 10 == 7) {
            // Codes held twice count once per slot; jokers repeated make counts of 2 or 3.
            std::uniform_int_distribution<int> slot(0, 19);
            for (int d = 0; d < 3; ++d) {
                const int from = slot(rng);
                if (hand[from] != 0) hand[slot(rng)] = hand[from];
            }
            if (trial % 20 == 7) {
                hand[slot(rng)] = 53;
                hand[slot(rng)] = 53;
                hand[slot(rng)] = 54;
            }
        }
        SCOPED_TRACE(::testing::PrintToString(previous) + " against " +
                     ::testing::PrintToString(std::vector<int>(hand, hand + 20)));

        CardPhase::answers(hand, previous, fast);
        ReferenceCardPhase::answers(hand, previous, slow);
        const Lists expected = listOf(slow);
        ASSERT_EQ(listOf(fast), expected);
        ASSERT_EQ(fast.beating(), fast.size());
        offered += expected.size();

        Lists fastAll;
        Lists slowAll;
        CardPhase::getAllOverCards(hand, previous, fastAll);
        ReferenceCardPhase::getAllOverCards(hand, previous, slowAll);
        ASSERT_EQ(fastAll, slowAll);

        bool fastBeat = false;
        bool slowBeat = true;
        std::vector<int> fastTip;
        std::vector<int> slowTip;
        const std::vector<int> raised =
            expected.empty() ? std::vector<int>{} : ddztest::codesAt(hand, {expected.back().front()});
        ASSERT_EQ(CardPhase::getTipOverCards(hand, previous, raised, fastTip, fastBeat),
                  ReferenceCardPhase::getTipOverCards(hand, previous, raised, slowTip, slowBeat));
        ASSERT_EQ(fastBeat, slowBeat);
        ASSERT_EQ(fastTip, slowTip);

        // Three presses of the hint against the same play.
        for (int press = 0; press < 3; ++press) {
            std::vector<int> fastOut = {99};
            std::vector<int> slowOut = {99};
            CardPhase::getOverCards(hand, previous, fastOut);
            ReferenceCardPhase::getOverCards(hand, previous, slowOut);
            ASSERT_EQ(fastOut, slowOut) << "press " << press;
            ASSERT_EQ(CardPhase::counted, ReferenceCardPhase::counted);
        }

        // The classified search appends to what the list holds.
        const SPaiType target = CardRules::getType(previous);
        Lists fastClassified = trial % 5 == 0 ? Lists{{0}} : Lists{};
        Lists slowClassified = fastClassified;
        CardPhase::getAllOverCards(hand, target, fastClassified);
        ReferenceCardPhase::getAllOverCards(hand, target, slowClassified);
        ASSERT_EQ(fastClassified, slowClassified);
    }
    EXPECT_GT(offered, 10000u);
}

TEST_F(CardPhaseDifferentialTest, SearchesOverWorkingListsMatchTheTranscription) {
    std::mt19937 rng(99);
    for (int trial = 0; trial < 20000; ++trial) {
        // A sorted working list with values held up to eight times; slot fields are positions.
        std::vector<int> values;
        const int size = std::uniform_int_distribution<int>(1, 20)(rng);
        for (int i = 0; i < size; ++i) {
            const bool heap = std::uniform_int_distribution<int>(0, 3)(rng) == 0 && !values.empty();
            values.push_back(heap ? values.back() : std::uniform_int_distribution<int>(3, 17)(rng));
        }
        std::sort(values.begin(), values.end());
        std::vector<SCard> sorted;
        for (size_t p = 0; p < values.size(); ++p) {
            SCard c;
            c.value = values[p];
            c.slot = static_cast<int>(p);
            sorted.push_back(c);
        }
        SPaiType target = CardRules::getType(playFor(rng, trial));
        if (trial % 7 == 0) target = ddztest::pai(trial % 14 == 0 ? kPaiSoftBomb : kPaiFourWild, 9, 1, 0);
        SCOPED_TRACE(ddztest::describe(target) + " over " + ::testing::PrintToString(values));
        CardCandidates fast;
        CardCandidates slow;
        const bool preceded = trial % 4 == 0;
        fast.setPreceded(preceded);
        slow.setPreceded(preceded);
        CardPhase::search(target, sorted, fast);
        ReferenceCardPhase::search(target, sorted, slow);
        ASSERT_EQ(listOf(fast), listOf(slow));

        std::vector<SCard> fastShared;
        std::vector<SCard> slowShared;
        CardPhase::getAbsSingle(sorted, fastShared);
        CardPhase::getAbsPair(sorted, fastShared);
        CardPhase::getAbsThree(sorted, fastShared);
        ReferenceCardPhase::getAbsSingle(sorted, slowShared);
        ReferenceCardPhase::getAbsPair(sorted, slowShared);
        ReferenceCardPhase::getAbsThree(sorted, slowShared);
        ASSERT_EQ(fastShared.size(), slowShared.size());
        for (size_t i = 0; i < fastShared.size(); ++i) ASSERT_EQ(fastShared[i].slot, slowShared[i].slot);
    }
}

TEST_F(CardPhaseDifferentialTest, FirstPlayCompletionMatchesTheTranscription) {
    std::mt19937 rng(7);
    int hand[20];
    for (int trial = 0; trial < 20000; ++trial) {
        randomHand(rng, 20, hand);
        std::vector<int> raised;
        for (int s = 0; s < 20; ++s) {
            if (std::uniform_int_distribution<int>(0, 2)(rng) == 0) raised.push_back(hand[s]);
        }
        std::vector<int> fastOut;
        std::vector<int> slowOut;
        ASSERT_EQ(CardPhase::getFirstTipCards(hand, raised, fastOut),
                  ReferenceCardPhase::getFirstTipCards(hand, raised, slowOut));
        ASSERT_EQ(fastOut, slowOut);
    }
}
