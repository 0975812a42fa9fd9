#include <benchmark/benchmark.h>

#include <string>

#include "modules/mahjong/GameLogical.h"
#include "modules/mahjong/MJSelfPlay.h"
#include "modules/mahjong/Robot.h"

namespace {

// Puts tiles ("123m 55s 9p": m wan, s tiao, p tong) into a chair's suit lists.
void SetHand(CGameLogical& g, BYTE chair, const std::string& text, BYTE drawn = MJ_NO_CARD) {
    PLAYER_DATA& p = g.GetPlayerData()[chair];
    std::memset(p.cards, MJ_NO_CARD, sizeof(p.cards));
    for (int s = 0; s < MJ_LIST_COUNT; ++s) p.cards[s][0] = 0;
    std::string pending;
    for (char ch : text) {
        if (ch >= '1' && ch <= '9') {
            pending += ch;
        } else if (ch == 'm' || ch == 's' || ch == 'p') {
            int suit = ch == 'm' ? 0 : ch == 's' ? 1 : 2;
            for (char v : pending)
                CGameLogical::ListInsert(p.cards[suit], static_cast<BYTE>(suit * 9 + v - '1'));
            pending.clear();
        }
    }
    p.handCount = 13;
    p.drawnCard = drawn;
}

CGameLogical& Table(bool missingSuit) {
    MJSuitTable::Get();  // built once, outside the timed loops
    static CGameLogical g;
    g.SetUseSuitTable(true);
    g.OnInit(missingSuit, false, false, 1);
    g.InitData();
    return g;
}

}  // namespace

// The win test of one 14-tile hand.
static void BM_JudgeHu(benchmark::State& state) {
    const char* hands[] = {"123m 456m 789m 234s 55s", "11m 33m 55m 77m 22s 44s 66s", "123m 456m 789m 24s 55s",
                           "111m 123m 789m 789m 99m"};
    CGameLogical& g = Table(false);
    g.SetUseSuitTable(state.range(0) != 0);
    SetHand(g, 1, hands[state.range(1)]);
    for (auto _ : state) benchmark::DoNotOptimize(g.JudgeHu(1));
}
BENCHMARK(BM_JudgeHu)->ArgsProduct({{1, 0}, {0, 1, 2, 3}});

// The 27 trials of a win-tile list.
static void BM_InitHuList(benchmark::State& state) {
    const char* hands[] = {"123m 456m 789s 11s 23s", "1112345678999m", "147m 258m 369s 1s 2s 5s 7s"};
    CGameLogical& g = Table(false);
    g.SetUseSuitTable(state.range(0) != 0);
    SetHand(g, 1, hands[state.range(1)]);
    for (auto _ : state) {
        g.InitHuList(1);
        benchmark::DoNotOptimize(g.GetHuList(1)->count);
    }
}
BENCHMARK(BM_InitHuList)->ArgsProduct({{1, 0}, {0, 1, 2}});

// One discard decision that tries every removal for a ready hand, then falls back to the
// pattern levels.
static void BM_RobotChoosingOutCard(benchmark::State& state) {
    const char* hands[] = {"123m 456m 789m 3s 5s 99s", "13m 468m 9m 2s 55s 78s", "1112345678999m"};
    const BYTE drawn[] = {15, 17, 4};
    // Two suits in hand and no missing-suit tile: the decision goes on to the ready-hand search.
    CGameLogical& g = Table(false);
    g.SetUseSuitTable(state.range(1) != 0);
    SetHand(g, 1, hands[state.range(0)], drawn[state.range(0)]);
    Robot robot;
    robot.Init(&g, 1);
    for (auto _ : state) {
        robot.ChoosingOutCard();
        benchmark::DoNotOptimize(robot.GetOutIndex());
    }
}
BENCHMARK(BM_RobotChoosingOutCard)->ArgsProduct({{0, 1, 2}, {1, 0}});

// Whole hands of four computer players from seeded deals.
static void BM_SelfPlayHand(benchmark::State& state) {
    MJSelfPlayOptions options;
    options.missingSuit = state.range(0) != 0;
    MJSelfPlay play(options);
    long seed = 1;
    for (auto _ : state) benchmark::DoNotOptimize(play.PlayHand(seed++).commands);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SelfPlayHand)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
