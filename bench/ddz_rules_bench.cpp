// Doudizhu rules: classification, the classic answer list, the wild reading and the wild answer
// list on full hands.
#include <benchmark/benchmark.h>

#include <vector>

#include "modules/ddz_classes/CardPhase.h"
#include "modules/ddz_classes/CardRules.h"
#include "modules/ddz_classes/LaiziCardPhase.h"
#include "modules/ddz_classes/LaiziCardRules.h"

namespace {

// Plays to answer, as codes.
const std::vector<int> kSingle = {8};
// Adding 13 to a code gives the same rank in another suit, so 5 and 18 make a pair of 5s.
const std::vector<int> kPair = {5, 18};
const std::vector<int> kStraight = {3, 4, 5, 6, 7};
const std::vector<int> kTripleSingle = {4, 17, 30, 9};
// Three 3s (3, 16, 29) and three 4s (4, 17, 30), with 9 and 10 as the two single wings.
const std::vector<int> kPlaneWings = {3, 16, 29, 4, 17, 30, 9, 10};

// The index comes from the benchmark's range and is not checked, so it must be 0 to 4. playName
// uses the same order, and a new play has to be added to both arrays.
const std::vector<int>& play(int index) {
    static const std::vector<int>* plays[] = {&kSingle, &kPair, &kStraight, &kTripleSingle, &kPlaneWings};
    return *plays[index];
}

const char* playName(int index) {
    static const char* names[] = {"single", "pair", "straight", "triple+single", "plane+wings"};
    return names[index];
}

// A 20-card hand with a bit of everything.
const int kHand[20] = {3, 16, 29, 4, 17, 5, 18, 6, 19, 32, 45, 8, 9, 22, 10, 11, 12, 1, 53, 54};

// Wild rank 7: the four 7s and sixteen other cards.
const int kWild = 7;
// The wild cards are 7, 7 + 13 = 20, 33 and 46. Codes 53 and 54 lie beyond the 52 suited cards and
// are the jokers.
const int kWildHand[20] = {7, 20, 33, 46, 3, 16, 4, 5, 6, 8, 9, 22, 10, 11, 12, 13, 1, 2, 53, 54};

// Covers simple and long shapes, from a single card to 20-card planes with wings, plus
// 3-4-5-6-8-9-10, whose gap at 7 breaks the straight.
void BM_GetType(benchmark::State& state) {
    const std::vector<std::vector<int>> hands = {
        {9},
        {53, 54},
        {4, 17, 30, 43},
        {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1},
        {3, 16, 4, 17, 5, 18, 6, 19, 7, 20},
        {3, 16, 29, 4, 17, 30, 5, 18, 31, 6, 19, 32, 8, 21, 9, 22, 10, 23, 11, 24},
        {3, 16, 29, 4, 17, 30, 5, 18, 31, 6, 19, 32, 7, 20, 33, 9, 10, 11, 12, 13},
        {3, 4, 5, 6, 8, 9, 10},
    };
    for (auto _ : state) {
        for (const auto& h : hands) benchmark::DoNotOptimize(CardRules::getType(h));
    }
    // One iteration classifies the whole set, so the item count is multiplied by its size and the
    // reported rate is per hand.
    state.SetItemsProcessed(state.iterations() * hands.size());
}
BENCHMARK(BM_GetType);

void BM_ClassicAnswers(benchmark::State& state) {
    const std::vector<int>& previous = play(state.range(0));
    // Made outside the loop, so constructing the list is not part of the time.
    CardCandidates list;
    for (auto _ : state) {
        CardPhase::answers(kHand, previous, list);
        benchmark::DoNotOptimize(list.size());
    }
    state.SetLabel(playName(state.range(0)));
}
BENCHMARK(BM_ClassicAnswers)->DenseRange(0, 4);

void BM_ClassicHint(benchmark::State& state) {
    const std::vector<int>& previous = play(state.range(0));
    std::vector<int> out;
    bool canBeat = false;
    for (auto _ : state) {
        // Times both calls together: the test whether the hand can beat the play, then one hint.
        // out is not cleared here, so each call receives it as the one before left it.
        CardPhase::getTipOverCards(kHand, previous, {}, out, canBeat);
        CardPhase::getOverCards(kHand, previous, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(playName(state.range(0)));
}
BENCHMARK(BM_ClassicHint)->DenseRange(0, 4);

void BM_WildReading(benchmark::State& state) {
    // Four wild cards with 4, 8 and 16 other cards.
    const std::vector<std::vector<int>> sets = {
        {7, 20, 33, 46, 3, 16, 9, 22},
        {7, 20, 33, 46, 3, 4, 5, 6, 9, 10, 11, 12},
        {7, 20, 33, 46, 3, 16, 4, 5, 6, 8, 9, 22, 10, 11, 12, 13, 1, 2, 53, 54},
    };
    // The sets hold 8, 12 and 20 cards with the same four wild ones, so the three timings show how
    // the cost changes with the number of ordinary cards.
    const std::vector<int>& cards = sets[state.range(0)];
    SPaiType t;
    std::vector<int> trueCards;
    for (auto _ : state) {
        LaiziCardRules::getType(cards, kWild, t, trueCards, -1);
        benchmark::DoNotOptimize(t);
    }
    state.SetLabel(std::to_string(cards.size()) + " cards");
}
BENCHMARK(BM_WildReading)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_WildCanDayu(benchmark::State& state) {
    // Twelve cards against a twelve-card straight. The four 7s can stand for the missing 7, 8, 13
    // and 1, which gives exactly the ranks of the play to beat.
    const std::vector<int> mine = {7, 20, 33, 46, 3, 4, 5, 6, 9, 10, 11, 12};
    const std::vector<int> previous = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1};
    for (auto _ : state) benchmark::DoNotOptimize(LaiziCardRules::canDayu(previous, mine, kWild));
}
BENCHMARK(BM_WildCanDayu)->Unit(benchmark::kMicrosecond);

// What a turn runs: the availability test, then a hint press (the turns alternate between two
// arrangements of the hand, so every turn builds its list).
void BM_WildTurn(benchmark::State& state) {
    const std::vector<int>& previous = play(state.range(0));
    int hands[2][20];
    std::copy(kWildHand, kWildHand + 20, hands[0]);
    std::copy(kWildHand, kWildHand + 20, hands[1]);
    // Exchanges the first and last card, 7 and 54, so both arrays hold the same cards in a
    // different order.
    std::swap(hands[1][0], hands[1][19]);
    std::vector<int> out;
    bool canBeat = false;
    int turn = 0;
    for (auto _ : state) {
        // The lowest bit of turn alternates 0, 1, 0, 1, so two successive iterations never use the
        // same arrangement.
        const int* hand = hands[turn++ & 1];
        LaiziCardPhase::getTipOverCards(hand, previous, {}, out, canBeat, kWild);
        LaiziCardPhase::getOverCards(hand, previous, out, kWild);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(playName(state.range(0)));
}
BENCHMARK(BM_WildTurn)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// Further presses against the same play.
void BM_WildHintPress(benchmark::State& state) {
    const std::vector<int>& previous = play(state.range(0));
    std::vector<int> out;
    for (auto _ : state) {
        // Hand and play stay the same in every iteration, unlike in BM_WildTurn, and out carries
        // the cards of one press into the next.
        LaiziCardPhase::getOverCards(kWildHand, previous, out, kWild);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(playName(state.range(0)));
}
BENCHMARK(BM_WildHintPress)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_WildAnswerList(benchmark::State& state) {
    const std::vector<int>& previous = play(state.range(0));
    // Kept outside the loop because the label needs the list's size after the last answers object
    // is gone.
    size_t size = 0;
    for (auto _ : state) {
        // A new object for each iteration, so the time includes constructing, building and
        // destroying the list.
        LaiziAnswers answers;
        answers.build(kWildHand, previous, kWild);
        size = answers.size();
        benchmark::DoNotOptimize(answers.anyOffered());
    }
    state.SetLabel(std::string(playName(state.range(0))) + ", " + std::to_string(size) + " answers");
}
BENCHMARK(BM_WildAnswerList)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The whole list copied out as vectors (only tests use this form).
void BM_WildAllOverCards(benchmark::State& state) {
    const std::vector<int>& previous = play(state.range(0));
    // Shared by all iterations, so memory the vectors keep can be reused and only the first pass
    // starts from nothing.
    std::vector<std::vector<int>> out;
    for (auto _ : state) {
        LaiziCardPhase::getAllOverCards(kWildHand, previous, out, kWild);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(playName(state.range(0)));
}
// Stops at index 3, so the plane with wings is not measured in this form.
BENCHMARK(BM_WildAllOverCards)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
