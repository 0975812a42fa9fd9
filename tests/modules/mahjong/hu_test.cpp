// Win test, hand types, fan items, win-tile lists and the per-suit lookup.
#include <gtest/gtest.h>

#include "modules/mahjong/GameLogical.h"
#include "modules/mahjong/MJSelfPlay.h"
#include "tests/modules/mahjong/MJTestSupport.h"

namespace {

// One meld for chair 1. The tests pass kind and tile to MJTable::Meld with chair 2 as the last
// argument. A kong stands for three hand tiles just as a pong does, so a row with three melds
// keeps five tiles in hand, such as 111m 22m.
struct MeldSpec {
    BYTE kind;
    const char* tile;
};

// One hand of chair 1 and the results expected from the judges. In the winning rows the first item
// is 20 plus the hand type, so type 6 gives item 26; the items after it are extras, 48 for a gen
// and 49 for a kong, worth one fan each. The two-kong row therefore adds up as 4 + 1 + 1 = 6.
struct HuCase {
    const char* name;
    const char* hand;
    std::vector<MeldSpec> melds;
    int type;  // hand type, before the flower-pig test
    bool win;
    // Compared as a whole vector, so order and repeats count: two gens are written as 48, 48.
    std::vector<BYTE> items;
    int fan;
};

}  // namespace

// JudgeHu fills the win record of the chair, and JudgeFan adds up the items in that record, so the
// win has to be judged before the items and the fan are read.
TEST(MJHu, HandTable) {
    // A four of a kind that types 8 and 11 already stand for gives no gen: 1111m 2222m 33m 44s 55s
    // has two fours but a single 48. 112233m 445566m 77m splits into runs as well as pairs, and
    // the pairs take precedence with type 9 over type 3. In the one-suit row with melds the fourth
    // 1m lies in the hand beside the pong of 1m, and no gen is expected.
    const HuCase cases[] = {
        {"plain", "123m 456m 789m 234s 55s", {}, 1, true, {21}, 1},
        {"all pongs", "111m 333m 555s 777s 99s", {}, 2, true, {22}, 2},
        {"one suit", "123m 456m 789m 123m 55m", {}, 3, true, {23}, 3},
        {"terminals", "123m 789m 111s 999s 11m", {}, 4, true, {24}, 3},
        {"seven pairs", "11m 33m 55m 77m 22s 44s 66s", {}, 5, true, {25}, 3},
        {"pure pongs", "111m 222m 444m 555m 99m", {}, 6, true, {26}, 4},
        {"2-5-8 pongs", "222m 555m 888s 222s 55s", {}, 7, true, {27}, 4},
        {"dragon seven pairs", "1111m 33m 55m 22s 44s 66s", {}, 8, true, {28}, 4},
        {"pure seven pairs", "11m 22m 44m 55m 66m 88m 99m", {}, 9, true, {29}, 5},
        {"pure terminals with two gen", "111m 123m 789m 789m 99m", {}, 10, true, {30, 48, 48}, 7},
        {"pure dragon seven pairs", "1111m 22m 33m 44m 55m 66m", {}, 11, true, {31}, 6},
        {"triplet fails, pair succeeds", "11123m 456m 789m 555s", {}, 1, true, {21}, 1},
        {"gen in a plain hand", "111m 123m 456m 789s 99s", {}, 1, true, {21, 48}, 2},
        {"two fours in seven pairs", "1111m 2222m 33m 44s 55s", {}, 8, true, {28, 48}, 5},
        {"three fours, pure pairs", "1111m 2222m 3333m 44m", {}, 11, true, {31, 48, 48}, 8},
        {"pairs beat standard", "112233m 445566m 77m", {}, 9, true, {29}, 5},
        {"pong meld", "123m 456m 789m 11m", {{MJ_STAND_PENG, "5s"}}, 1, true, {21}, 1},
        {"concealed kong meld", "123m 456m 789m 11m", {{MJ_STAND_ANGANG, "5s"}}, 1, true, {21, 49}, 2},
        {"two kongs, pure pongs",
         "111m 22m",
         {{MJ_STAND_GANG, "4m"}, {MJ_STAND_BUGANG, "6m"}, {MJ_STAND_PENG, "9m"}},
         6,
         true,
         {26, 49, 49},
         6},
        {"one suit with melds",
         "123m 55m",
         {{MJ_STAND_PENG, "1m"}, {MJ_STAND_PENG, "9m"}, {MJ_STAND_PENG, "7m"}},
         3,
         true,
         {23},
         3},
        {"no win", "123m 456m 789m 24s 55s", {}, 0, false, {}, 0},
        {"three suits never win", "123m 456s 789p 11m 234m", {}, 1, false, {}, 0},
        {"three suits by melds",
         "123m 456m 789m 11m",
         {{MJ_STAND_PENG, "5s"}, {MJ_STAND_PENG, "5p"}},
         1,
         false,
         {},
         0},
        {"two pairs", "123m 456m 789m 11s 22s", {}, 0, false, {}, 0},
    };
    for (const HuCase& c : cases) {
        SCOPED_TRACE(c.name);
        MJTable t;
        for (const MeldSpec& m : c.melds) t.Meld(1, m.kind, m.tile, 2);
        t.Hand(1, c.hand);
        // Type and win can differ. 123m 456s 789p 11m 234m splits into sets and a pair, so its
        // type is 1, yet its three suits refuse the win.
        EXPECT_EQ(t.g.JudgeHuType(1), c.type);
        EXPECT_EQ(t.g.JudgeHu(1), c.win ? 1 : 0);
        // The items and fan columns of a refused hand are placeholders and are not compared.
        if (!c.win) continue;
        EXPECT_EQ(HuItems(t.g.GetHuCurt()[1]), c.items);
        EXPECT_EQ(t.g.JudgeFan(1), c.fan);
    }
}

TEST(MJHu, PairOfTheStandardDecomposition) {
    MJTable t;
    // Taking 111m as a triplet leaves 23456789m, which has no split into sets, so the search has
    // to go back and use 11m as the pair with 123m. The 555s must then stay a triplet and not be
    // reported as the pair.
    t.Hand(1, "11123m 456m 789m 555s");
    EXPECT_TRUE(t.g.Judge32(1));
    EXPECT_EQ(t.g.GetPairCard(1), Tile("1m"));
    t.Hand(1, "123m 456m 789m 234s 55s");
    EXPECT_TRUE(t.g.Judge32(1));
    EXPECT_EQ(t.g.GetPairCard(1), Tile("5s"));
}

// Checks the single predicates apart from JudgeHuType, so that a failure in the hand table can be
// traced to one rule. Each Hand call replaces the hand before it on the same table.
TEST(MJHu, BuildingBlocks) {
    MJTable t;
    // Each set and the pair contain a 1 or a 9, which is what the terminals rule asks for. The
    // runs 123m and 789s rule out all pongs, and wan with tiao is two suits: not one suit, but
    // still one suit short.
    t.Hand(1, "111m 999m 123m 789s 99s");
    EXPECT_TRUE(t.g.Judge32(1));
    EXPECT_TRUE(t.g.JudgeYaoJiuHu(1));
    EXPECT_FALSE(t.g.JudgePengPengHu(1));
    EXPECT_FALSE(t.g.JudgeQingYiSe(1));
    EXPECT_TRUE(t.g.JudgeQueYimen(1));
    // The hand has runs, but the chair has no melds, so the check on melds finds none.
    EXPECT_FALSE(t.g.IsShunInStandCards(1));
    t.Hand(1, "222m 555m 888m 22s 555s");
    EXPECT_TRUE(t.g.Judge258(1));
    EXPECT_TRUE(t.g.JudgePengPengHu(1));
    // A four of a kind counts as two pairs, which gives 2 + 2 + 3 = 7. JudgeGen reports both fours
    // here; leaving one out for the hand type happens elsewhere, as the hand table shows with its
    // single 48.
    t.Hand(1, "1111m 2222m 33m 44s 55s");
    EXPECT_TRUE(t.g.JudgeQiQiaoDui(1));
    EXPECT_EQ(t.g.JudgeGen(1), 2);
    t.Hand(1, "123m 456s 789p 11m 234m");
    EXPECT_FALSE(t.g.JudgeQueYimen(1));
    EXPECT_EQ(t.g.JudgeHuaZhu(1), 1);
    // Two lists with a pair and a third that fails are no standard hand.
    t.Hand(1, "11m 22s 1234567p");
    EXPECT_FALSE(t.g.Judge32(1));
}

TEST(MJHu, MissingSuitMode) {
    MJTable t(true);
    t.Hand(1, "123m 456m 789m 234s 55s");
    // The hand holds wan and tiao, so declaring tong leaves no tile of the missing suit and the
    // win stands.
    t.Que(1, PAI_TYPE_TONG);
    EXPECT_EQ(t.g.JudgeHu(1), 1);
    // Two suits are not enough in this mode: the declared suit itself has to be gone, so the same
    // tiles now make a flower pig.
    t.Que(1, PAI_TYPE_TIAO);  // still holds tiao
    EXPECT_EQ(t.g.JudgeHu(1), 0);
    EXPECT_EQ(t.g.JudgeHuaZhu(1), 1);
}

// Item 41 needs the banker and the first-round flag, item 42 another chair. With the flag off, 42
// still comes on a draw of the chair's own, if the chair is current and its draw count is exactly
// 1. The plain hand adds the 21 in each row.
TEST(MJHu, HeavenlyAndEarthlyItems) {
    struct Case {
        const char* name;
        BYTE chair, banker, cur, firstRound, draws;
        std::vector<BYTE> items;
    };
    const Case cases[] = {
        {"banker in the first go-around", 0, 0, 0, 1, 0, {21, 41}},
        {"other chair in the first go-around", 1, 0, 0, 1, 0, {21, 42}},
        {"own first draw", 1, 0, 1, 0, 1, {21, 42}},
        {"second draw", 1, 0, 1, 0, 2, {21}},
        {"after a claim", 1, 0, 1, 0, 255, {21}},
        {"first draw but not current", 1, 0, 2, 0, 1, {21}},
        {"banker's first own draw", 0, 0, 0, 0, 1, {21}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MJTable t;
        t.Hand(c.chair, "123m 456m 789m 234s 55s");
        MJTestAccess::Banker(t.g) = c.banker;
        MJTestAccess::Cur(t.g) = c.cur;
        MJTestAccess::FirstRound(t.g) = c.firstRound;
        // The value 255 is what a pong leaves in the draw count of the chairs, and it must not
        // pass for a first draw.
        MJTestAccess::DrawCount(t.g)[c.chair] = c.draws;
        ASSERT_EQ(t.g.JudgeHu(c.chair), 1);
        EXPECT_EQ(HuItems(t.g.GetHuCurt()[c.chair]), c.items);
    }
}

// Fills the win record by hand, so that item combinations can be tested without finding tiles that
// produce them.
TEST(MJHu, FanTableAndCap) {
    struct Case {
        std::vector<BYTE> items;
        int fan;
        bool capped;
    };
    // The sum stops at 9, and the capped flag is set only when it was higher: 3 + 6 = 9 is not
    // capped, 4 + 6 = 10 is. A record gives 0 fan if its first item lies outside 21 to 31, as 20
    // and 32 do, or if a later item is no extra, as with a second hand type.
    const Case cases[] = {
        {{21}, 1, false},
        {{22}, 2, false},
        {{25, 45}, 4, false},
        {{31, 41}, 9, true},          // 12 fan
        {{23, 41, 45, 46}, 9, true},  // 11 fan
        {{28, 42}, 9, true},          // exactly 10
        {{25, 42}, 9, false},         // 3 + 6
        {{21, 44}, 0, false},         // 44 is never a valid extra
        {{21, 22}, 0, false},
        {{20}, 0, false},
        {{32}, 0, false},
    };
    for (const Case& c : cases) {
        MJTable t;
        HU_CURT& hu = MJTestAccess::Hu(t.g, 1);
        hu.clear();
        for (BYTE i : c.items) MJTestAccess::AddHuItem(t.g, 1, i);
        EXPECT_EQ(t.g.JudgeFan(1), c.fan) << int(c.items[0]);
        EXPECT_EQ(t.g.GetFanCapped(), c.capped) << int(c.items[0]);
    }
    // The amount is 3 times 2 to the power of the fan: 1 gives 6, 3 gives 24 and 9 gives 1536.
    // Higher values are held at 9, so 12 gives 1536 as well.
    EXPECT_EQ(CGameLogical::HuAmount(1), 6);
    EXPECT_EQ(CGameLogical::HuAmount(3), 24);
    EXPECT_EQ(CGameLogical::HuAmount(9), 1536);
    EXPECT_EQ(CGameLogical::HuAmount(12), 1536);
}

// InitHuList drops waits below the table's minimum fan and SetHuList keeps them, so the two lists
// differ just where a wait is worth too little.
TEST(MJHu, WinTileLists) {
    struct Case {
        const char* name;
        const char* hand;
        std::vector<MeldSpec> melds;
        bool minThree;
        std::vector<BYTE> initList;  // at the table minimum
        std::vector<BYTE> setList;   // without the fan check
    };
    // With a minimum of three fan the plain wait on 14s, worth 1, disappears, while the seven
    // pairs wait, worth 3, stays. A tile whose four copies the chair already holds is no wait,
    // melds included: the pong of 1m and the 1m in hand remove 1m from the waits 1m, 4m and 7m.
    const Case cases[] = {
        {"two-sided", "123m 456m 789s 11s 23s", {}, false, Tiles("14s"), Tiles("14s")},
        {"two-sided below three fan", "123m 456m 789s 11s 23s", {}, true, {}, Tiles("14s")},
        {"seven pairs kept at three fan", "11m 33m 55m 77m 22s 44s 6s", {}, true, Tiles("6s"), Tiles("6s")},
        {"one suit waits", "123m 456m 789m 11m 57m", {}, false, Tiles("23568m"), Tiles("23568m")},
        {"nine gates", "1112345678999m", {}, false, Tiles("123456789m"), Tiles("123456789m")},
        {"no fifth copy", "1m 234m 567m 789s", {{MJ_STAND_PENG, "1m"}}, false, Tiles("47m"), Tiles("47m")},
        {"no fifth copy in hand", "1111m 234m 567s 789s", {}, false, Tiles("4m"), Tiles("4m")},
        {"seven pairs single wait", "11m 33m 55m 77m 22s 44s 6s", {}, false, Tiles("6s"), Tiles("6s")},
        {"not ready", "147m 258m 369s 1s 2s 5s 7s", {}, false, {}, {}},
        {"flower pig is not ready", "123m 456s 789p 11m 23m", {}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MJTable t(false, c.minThree);
        for (const MeldSpec& m : c.melds) t.Meld(1, m.kind, m.tile, 2);
        t.Hand(1, c.hand);
        t.g.InitHuList(1);
        EXPECT_EQ(HuListTiles(t.g.GetHuList(1)), c.initList);
        for (BYTE k : c.initList) EXPECT_TRUE(t.g.IsInHuList(1, k));
        t.g.SetHuList(1);
        EXPECT_EQ(HuListTiles(t.g.GetHuList(1)), c.setList);
        // Building the lists tries out wins, and these trials must not leave a win in the chair's
        // record.
        EXPECT_EQ(t.g.GetHuCurt()[1].kind, 0);
        EXPECT_EQ(t.g.GetHuCurt()[1].itemCount, 0);
    }
}

// The result is the fan of the best wait, and 0 for a hand that is not ready. For the nine gates
// that is 3 for one suit plus 1 for the gen.
TEST(MJHu, ReadyFanAtTheWallEnd) {
    MJTable t;
    t.Hand(1, "1112345678999m");
    EXPECT_EQ(t.g.JudgeDajiao(1), 4);  // a 1 or a 9 makes a gen on top of one suit
    t.Hand(1, "123m 456m 789s 11s 23s");
    EXPECT_EQ(t.g.JudgeDajiao(1), 1);
    t.Hand(1, "147m 258m 369s 1s 2s 5s 7s");
    EXPECT_EQ(t.g.JudgeDajiao(1), 0);
}

// The lookup table against the list rules over every pattern of one suit.
TEST(MJSuitTable, EqualsTheListRulesForEveryPattern) {
    CGameLogical fast, slow;
    slow.SetUseSuitTable(false);
    // One digit from 0 to 4 for each rank, counted up like an odometer. The start, all zeros, is
    // the empty suit and is tested too.
    BYTE counts[9] = {0};
    long patterns = 0;
    for (;;) {
        int n = 0;
        for (int v = 0; v < 9; ++v) n += counts[v];
        // A hand has at most 14 tiles, so fuller patterns are skipped but still stepped through.
        if (n <= 14) {
            // Two suits show that the result follows from the ranks and not from the tile codes,
            // which are suit * 9 + rank.
            for (int suit : {0, 2}) {
                BYTE list[MJ_LIST_LEN];
                std::memset(list, MJ_NO_CARD, sizeof(list));
                // Entry 0 is the length and the tiles follow from entry 1 in rising order. Rank
                // counts 2, 1 in suit 2 give the list 3, 18, 18, 19.
                list[0] = 0;
                for (int v = 0; v < 9; ++v)
                    for (int i = 0; i < counts[v]; ++i) list[++list[0]] = static_cast<BYTE>(suit * 9 + v);
                MJSuitShape a = fast.SuitShapeOf(list, suit);
                MJSuitShape b = slow.SuitShapeOf(list, suit);
                bool same = a.n == b.n && a.normal == b.normal && a.pair == b.pair && a.peng == b.peng &&
                            a.dui == b.dui && a.gen == b.gen && a.yaojiu == b.yaojiu &&
                            a.has456 == b.has456 && a.only258 == b.only258;
                // FAIL leaves the test at once, so the first differing pattern is the one printed.
                if (!same) {
                    std::string text;
                    for (int v = 0; v < 9; ++v) text += char('0' + counts[v]);
                    FAIL() << "counts " << text << " suit " << suit << ": normal " << int(a.normal) << "/"
                           << int(b.normal) << " pair " << int(a.pair) << "/" << int(b.pair) << " peng "
                           << int(a.peng) << "/" << int(b.peng) << " dui " << int(a.dui) << "/" << int(b.dui)
                           << " yaojiu " << int(a.yaojiu) << "/" << int(b.yaojiu);
                }
            }
            ++patterns;
        }
        // Carry step: full digits go back to 0 and the next one rises. When all nine were at 4, v
        // reaches 9 and the enumeration is complete.
        int v = 0;
        while (v < 9 && counts[v] == 4) counts[v++] = 0;
        if (v == 9) break;
        ++counts[v];
    }
    // Counts each pattern once, not once per suit. A fixed number shows that the loop did not skip
    // patterns and pass with too few comparisons.
    EXPECT_EQ(patterns, 405350);
}

// Whole hands judged both ways: every hand and win-tile list the self-play deals meet.
TEST(MJSuitTable, WholeHandsAgreeWithTheListRules) {
    MJSelfPlayOptions fastOptions, slowOptions;
    slowOptions.useSuitTable = false;
    for (bool missing : {true, false}) {
        fastOptions.missingSuit = slowOptions.missingSuit = missing;
        MJSelfPlay fast(fastOptions), slow(slowOptions);
        // Both engines play the same seed under the same options except the lookup, so a
        // difference in any result comes from the suit rules.
        for (long seed = 1; seed <= 30; ++seed) {
            MJSelfPlayResult a = fast.PlayHand(seed);
            MJSelfPlayResult b = slow.PlayHand(seed);
            ASSERT_EQ(a.commands, b.commands) << seed;
            for (int c = 0; c < 4; ++c) ASSERT_EQ(a.scores[c], b.scores[c]) << seed;
            for (BYTE c = 0; c < 4; ++c) {
                const HU_CURT& ha = fast.Engine().GetHuCurt()[c];
                const HU_CURT& hb = slow.Engine().GetHuCurt()[c];
                // Compares raw bytes, so a field added to HU_CURT is covered without a change
                // here; padding bytes, if there are any, have to match too.
                ASSERT_EQ(0, std::memcmp(&ha, &hb, sizeof(HU_CURT))) << seed;
                ASSERT_EQ(HuListTiles(fast.Engine().GetHuList(c)), HuListTiles(slow.Engine().GetHuList(c)));
            }
        }
    }
}

// Win-tile lists and ready fan of random hands, with the lookup and with the list rules.
TEST(MJSuitTable, WinTileListsAgreeOnRandomHands) {
    // The fixed seed repeats the same hands in each run, so the round number in a failure message
    // is enough to find the hand again.
    MJRand48 rng(2024);
    int withWaits = 0;
    for (int round = 0; round < 6000; ++round) {
        int suits = 1 + static_cast<int>(rng.Rand() % 2);
        int melds = static_cast<int>(rng.Rand() % 3);
        int counts[27] = {0};
        // The minimum fan is drawn for the first table only; the second takes it over when the
        // engine is copied below.
        MJTable fast(false, rng.Rand() % 2 == 0), slow;
        // Melds first (pongs or kongs of the first suit), then the hand from the same suits.
        for (int m = 0; m < melds; ++m) {
            BYTE t = static_cast<BYTE>(rng.Rand() % 9);
            // A repeated rank is skipped, so there can be fewer melds than were asked for. The
            // hand size is therefore taken from the melds really added.
            if (counts[t]) continue;
            BYTE kind = rng.Rand() % 2 ? MJ_STAND_PENG : MJ_STAND_ANGANG;
            counts[t] = kind == MJ_STAND_PENG ? 3 : 4;
            MJTestAccess::AddStand(fast.g, 1, kind, 2, t);
        }
        int handSize = 13 - 3 * MJTestAccess::Stand(fast.g, 1).count;
        // Small pools make pairs, sets and four of a kind common.
        int span = 3 + static_cast<int>(rng.Rand() % 7);
        std::vector<BYTE> hand;
        // The pool can be too small: one suit with a span of 3 has 12 tiles, and a hand without
        // melds needs 13. The limit on tries ends the loop, and the round is then skipped.
        for (int tries = 0; static_cast<int>(hand.size()) < handSize && tries < 1000; ++tries) {
            int s = static_cast<int>(rng.Rand() % suits);
            BYTE t = static_cast<BYTE>(s * 9 + rng.Rand() % span);
            if (counts[t] >= 4) continue;
            ++counts[t];
            hand.push_back(t);
        }
        if (static_cast<int>(hand.size()) < handSize) continue;  // the pool ran out
        PLAYER_DATA& p = MJTestAccess::Player(fast.g, 1);
        for (BYTE t : hand) CGameLogical::ListInsert(p.cards[CGameLogical::GetCardType(t)], t);
        // ListInsert sees just the suit list, so the hand count has to be set separately.
        p.handCount = static_cast<BYTE>(handSize);
        slow.g = fast.g;
        // Must follow the copy, which brings over the lookup setting of the first engine.
        slow.g.SetUseSuitTable(false);
        fast.g.InitHuList(1);
        slow.g.InitHuList(1);
        ASSERT_EQ(HuListTiles(fast.g.GetHuList(1)), HuListTiles(slow.g.GetHuList(1))) << round;
        withWaits += fast.g.GetHuList(1)->count > 0;
        ASSERT_EQ(fast.g.JudgeDajiao(1), slow.g.JudgeDajiao(1)) << round;
        // Compared again because JudgeDajiao works on the same waits and must leave both engines
        // with equal lists.
        ASSERT_EQ(HuListTiles(fast.g.GetHuList(1)), HuListTiles(slow.g.GetHuList(1))) << round;
    }
    // Two empty lists agree trivially, so the test also asks that enough of the hands really had
    // waits.
    EXPECT_GT(withWaits, 500);
}
