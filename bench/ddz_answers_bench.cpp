// The classic answer list over 20,000 random 20-card hands (fixed seed): time per hand for each
// kind of play to beat.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "modules/ddz_classes/CardPhase.h"

namespace {

constexpr int kHands = 20000;

struct Hand {
    int slots[20];
};

// Own shuffle so the hands are the same with every standard library.
const std::vector<Hand>& hands() {
    static const std::vector<Hand> all = [] {
        // The standard fixes mt19937's output for a given seed, so the same numbers come on each
        // platform.
        std::mt19937 rng(20261227);
        std::vector<Hand> out(kHands);
        int deck[54];
        for (Hand& h : out) {
            // Cards are the codes 1 to 54, and the deck is put back in order before each shuffle.
            for (int c = 0; c < 54; ++c) deck[c] = c + 1;
            // Fisher-Yates: i = 53 swaps with one of positions 0 to 53, and so on down to i = 1.
            // The first 20 cards then form the hand.
            for (int i = 53; i > 0; --i) {
                const int j = static_cast<int>(rng() % static_cast<uint32_t>(i + 1));
                std::swap(deck[i], deck[j]);
            }
            for (int s = 0; s < 20; ++s) h.slots[s] = deck[s];
        }
        return out;
    }();
    return all;
}

struct Play {
    const char* name;
    std::vector<int> codes;
};

// Codes 13 apart share a rank: 5 and 18 are both 5s, and 6, 19, 32, 45 are the four 6s.
const Play kPlays[] = {
    {"single 8", {8}},
    {"pair 5", {5, 18}},
    {"straight 3-7", {3, 4, 5, 6, 7}},
    {"triple 4 + single 9", {4, 17, 30, 9}},
    {"plane 333444 + 9 10", {3, 16, 29, 4, 17, 30, 9, 10}},
    {"plane 333444 + 99 1010", {3, 16, 29, 4, 17, 30, 9, 22, 10, 23}},
    {"four 7777 + 3 5", {7, 20, 33, 46, 3, 5}},
    {"bomb 6666", {6, 19, 32, 45}},
};

void BM_ClassicAnswersPerHand(benchmark::State& state) {
    const Play& play = kPlays[state.range(0)];
    // Fetched before the timed loop, so dealing the hands is not measured.
    const std::vector<Hand>& all = hands();
    CardCandidates list;
    size_t i = 0;
    size_t offered = 0;
    for (auto _ : state) {
        CardPhase::answers(all[i].slots, play.codes, list);
        offered += list.size();
        benchmark::DoNotOptimize(list.size());
        // Wraps after the last hand, so long runs go through the same hands again.
        if (++i == all.size()) i = 0;
    }
    state.SetLabel(play.name);
    // Average number of answers per hand, since each iteration handles one hand.
    state.counters["answers"] = benchmark::Counter(static_cast<double>(offered) / state.iterations());
}
// The range covers the indexes of kPlays and must grow with it.
BENCHMARK(BM_ClassicAnswersPerHand)->DenseRange(0, 7)->Unit(benchmark::kNanosecond);

}  // namespace
