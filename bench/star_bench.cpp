// The star board's rules on dealt boards: the idle-prompt search, a tap and its settling, and
// whole games played by always taking the largest group.
#include <benchmark/benchmark.h>

#include "modules/star/StarRules.h"

namespace {

void BM_LargestGroup(benchmark::State& state) {
    const star::Board board = star::deal(12345);
    std::vector<int> first;
    for (auto _ : state) {
        benchmark::DoNotOptimize(board.largestGroup(&first));
    }
}
BENCHMARK(BM_LargestGroup);

void BM_TapAndSettle(benchmark::State& state) {
    const star::Board dealt = star::deal(777);
    std::vector<int> first;
    dealt.largestGroup(&first);
    const int c = star::cellColumn(first.front()), r = star::cellRow(first.front());
    for (auto _ : state) {
        star::Board board = dealt;
        board.clear(board.group(c, r));
        benchmark::DoNotOptimize(board.applyGravity());
        benchmark::DoNotOptimize(board.closeColumns());
    }
}
BENCHMARK(BM_TapAndSettle);

void BM_WholeGame(benchmark::State& state) {
    long seed = 1;
    std::vector<int> first;
    for (auto _ : state) {
        star::Board board = star::deal(seed++);
        int score = 0;
        while (board.largestGroup(&first) >= 2) {
            score += star::groupScore(board.clear(first));
            board.applyGravity();
            board.closeColumns();
        }
        benchmark::DoNotOptimize(score);
    }
}
BENCHMARK(BM_WholeGame);

}  // namespace
