// Tiles, suit lists, the arranged starts and the deal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "modules/mahjong/GameLogical.h"
#include "tests/modules/mahjong/MJTestSupport.h"

// For codes 0 to 26 the suit is code / 9 and the value code % 9 + 1, so 17 is the 9 of suit 1.
// Code 27 and the empty mark 255 are not tiles: they give suit 255 and value -1, and the value
// tests answer false.
TEST(MJTiles, CodesSuitsAndValues) {
    struct Case {
        BYTE code;
        BYTE suit;
        int value;
        bool yaojiu, is258, is456, yaoqi;
    };
    const Case cases[] = {
        {0, 0, 1, true, false, false, true},       {1, 0, 2, false, true, false, false},
        {4, 0, 5, false, true, true, false},       {6, 0, 7, false, false, false, true},
        {8, 0, 9, true, false, false, false},      {9, 1, 1, true, false, false, true},
        {17, 1, 9, true, false, false, false},     {18, 2, 1, true, false, false, true},
        {21, 2, 4, false, false, true, false},     {26, 2, 9, true, false, false, false},
        {27, 255, -1, false, false, false, false}, {255, 255, -1, false, false, false, false},
    };
    for (const Case& c : cases) {
        // The cast makes the trace print a number; a BYTE would be streamed as a character.
        SCOPED_TRACE(int(c.code));
        EXPECT_EQ(CGameLogical::GetCardType(c.code), c.suit);
        EXPECT_EQ(CGameLogical::GetCardValue(c.code), c.value);
        EXPECT_EQ(CGameLogical::IsYaoJiu(c.code), c.yaojiu);
        EXPECT_EQ(CGameLogical::Is258(c.code), c.is258);
        EXPECT_EQ(CGameLogical::Is456(c.code), c.is456);
        EXPECT_EQ(CGameLogical::IsYaoQi(c.code), c.yaoqi);
    }
    for (BYTE t = 0; t < 27; ++t) EXPECT_FALSE(CGameLogical::IsZiPai(t));
}

// AntiClock steps one chair down and wraps from 0 to 3. ChairTo counts the steps up from the first
// chair to the second, modulo 4, so from 3 to 0 is 1.
TEST(MJTiles, ChairOrder) {
    EXPECT_EQ(CGameLogical::AntiClock(0), 3);
    EXPECT_EQ(CGameLogical::AntiClock(3), 2);
    EXPECT_EQ(CGameLogical::AntiClock(1), 0);
    EXPECT_EQ(CGameLogical::ChairTo(0, 3), 3);
    EXPECT_EQ(CGameLogical::ChairTo(3, 0), 1);
    EXPECT_EQ(CGameLogical::ChairTo(2, 2), 0);
}

// A suit list holds its count in entry 0, then the tiles in ascending order, then MJ_NO_CARD up to
// its end. Insert and delete must keep that form, because the other code reads the count and
// expects sorted tiles.
TEST(MJTiles, SuitListInsertDeleteFind) {
    BYTE list[MJ_LIST_LEN];
    std::memset(list, MJ_NO_CARD, sizeof(list));
    list[0] = 0;
    for (BYTE t : {5, 2, 5, 8, 2, 5}) CGameLogical::ListInsert(list, t);
    EXPECT_EQ(ListTiles(list), (std::vector<BYTE>{2, 2, 5, 5, 5, 8}));
    // ListFind returns how many copies there are, not a position, so an absent tile gives 0.
    EXPECT_EQ(CGameLogical::ListFind(list, 5), 3);
    EXPECT_EQ(CGameLogical::ListFind(list, 7), 0);

    CGameLogical::ListDelete(list, 5);
    EXPECT_EQ(ListTiles(list), (std::vector<BYTE>{2, 2, 5, 5, 8}));
    // Deleting takes out one copy and closes the gap. The old sixth slot must be cleared, or a
    // stale 8 would remain after the last counted tile.
    EXPECT_EQ(list[6], MJ_NO_CARD);
    CGameLogical::ListDelete(list, 7);  // absent: nothing
    EXPECT_EQ(list[0], 5);

    // A full list takes no fifteenth tile.
    for (int i = 0; i < 20; ++i) CGameLogical::ListInsert(list, 3);
    // The list held 5 tiles, so nine of the twenty inserts fit and the rest change nothing.
    EXPECT_EQ(list[0], 14);

    BYTE body[] = {9, 3, 7, 3, 1};
    // Unlike the other list calls, ListSort takes bare tiles and a length, with no count in front.
    CGameLogical::ListSort(body, 5);
    EXPECT_EQ(std::vector<BYTE>(body, body + 5), (std::vector<BYTE>{1, 3, 3, 7, 9}));
}

TEST(MJTiles, ReplaceAndCheckTiles) {
    BYTE buf[] = {1, 2, 1, 3, 1};
    // With true only the first copy is replaced, with false all of them. The result says whether
    // something was replaced, not how often: the second call changes two entries and still returns
    // 1.
    EXPECT_EQ(CGameLogical::ReplaceCardFromBuf(buf, 5, 1, 9, true), 1);
    EXPECT_EQ(std::vector<BYTE>(buf, buf + 5), (std::vector<BYTE>{9, 2, 1, 3, 1}));
    EXPECT_EQ(CGameLogical::ReplaceCardFromBuf(buf, 5, 1, 8, false), 1);
    EXPECT_EQ(std::vector<BYTE>(buf, buf + 5), (std::vector<BYTE>{9, 2, 8, 3, 8}));
    EXPECT_EQ(CGameLogical::ReplaceCardFromBuf(buf, 5, 7, 8, false), 0);

    const BYTE four[] = {4, 4, 4, 4, 0};
    const BYTE five[] = {4, 4, 4, 4, 4};
    const BYTE bad[] = {1, 27};
    // A set of tiles passes when no tile occurs more than four times and each code is below 27.
    EXPECT_TRUE(CGameLogical::CheckTACard(four, 5));
    EXPECT_FALSE(CGameLogical::CheckTACard(five, 5));
    EXPECT_FALSE(CGameLogical::CheckTACard(bad, 2));
}

TEST(MJTiles, Rand48MatchesTheSystemGenerator) {
    for (long seed : {0L, 1L, 12345L, -7L, 1700000000L}) {
        MJRand48 own(seed);
        ::srand48(seed);
        // The values must match lrand48 draw by draw, also for seed 0 and a negative seed. The
        // assertion stops at the first difference, since one lost step would shift the draws after
        // it.
        for (int i = 0; i < 50; ++i) ASSERT_EQ(own.Rand(), ::lrand48()) << "seed " << seed << " step " << i;
    }
}

TEST(MJDeck, InitDataFillsTheDeckInOrder) {
    CGameLogical g;
    g.InitData();
    const CARD_BUF* deck = g.GetCardBuf();
    // Counting modulo 27 puts one of each tile into every run of 27, which gives four copies of
    // each over the whole deck.
    for (int k = 0; k < MJ_DECK_SIZE; ++k) ASSERT_EQ(deck->cards[k], k % 27);
    EXPECT_EQ(deck->pos, 0);
}

TEST(MJDeck, GeneratorTableOrder) {
    CGameLogical g;
    typedef CGameLogical::TAFunc F;
    // Places 0 to 8 hold three patterns three times over, 9 to 14 three others twice, and the last
    // two once each: 9 + 6 + 2 = 17. The repeats belong to the table and must be kept.
    const F expected[] = {
        &CGameLogical::TAQingYiSe,  &CGameLogical::TAYaoJiu,    &CGameLogical::TAQiDui,
        &CGameLogical::TAQingYiSe,  &CGameLogical::TAYaoJiu,    &CGameLogical::TAQiDui,
        &CGameLogical::TAQingYiSe,  &CGameLogical::TAYaoJiu,    &CGameLogical::TAQiDui,
        &CGameLogical::TAQingPeng,  &CGameLogical::TAJiangPeng, &CGameLogical::TALongQiDui,
        &CGameLogical::TAQingPeng,  &CGameLogical::TAJiangPeng, &CGameLogical::TALongQiDui,
        &CGameLogical::TAQingQiDui, &CGameLogical::TAQingYaJiu,
    };
    ASSERT_EQ(g.GetTAFuncCount(), 17);
    for (int i = 0; i < 17; ++i) EXPECT_TRUE(g.GetTAFunc(i) == expected[i]) << i;
}

// Each arranged start: its size, valid tiles and the pattern it promises.
TEST(MJDeck, ArrangedStartsKeepTheirPatterns) {
    typedef CGameLogical::TAFunc F;
    struct Gen {
        const char* name;
        F f;
        // The exact set of lengths that has to turn up over the seeds, so {11, 12} fails if one of
        // the two never occurs.
        std::set<int> sizes;
    };
    const Gen gens[] = {
        {"QingYiSe", &CGameLogical::TAQingYiSe, {11}},       {"YaoJiu", &CGameLogical::TAYaoJiu, {11, 12}},
        {"QiDui", &CGameLogical::TAQiDui, {11, 12}},         {"QingPeng", &CGameLogical::TAQingPeng, {11}},
        {"JiangPeng", &CGameLogical::TAJiangPeng, {11, 12}}, {"LongQiDui", &CGameLogical::TALongQiDui, {11}},
        {"QingQiDui", &CGameLogical::TAQingQiDui, {11}},     {"QingYaJiu", &CGameLogical::TAQingYaJiu, {11}},
    };
    for (const Gen& gen : gens) {
        SCOPED_TRACE(gen.name);
        std::set<int> sizesSeen;
        for (long seed = 1; seed <= 200; ++seed) {
            MJRand48 rng(seed);
            CGameLogical g(&rng);
            // Calls the generator through its member pointer; the result is the number of tiles it
            // wrote.
            int n = (g.*gen.f)();
            ASSERT_TRUE(gen.sizes.count(n)) << "size " << n;
            sizesSeen.insert(n);
            const BYTE* ta = g.GetTACardBuf();
            ASSERT_TRUE(CGameLogical::CheckTACard(ta, n));
            // The unused end must hold MJ_NO_CARD. The deal test below stops at that mark to find
            // where the pattern ends.
            for (int i = n; i < MJ_TA_LEN; ++i) ASSERT_EQ(ta[i], MJ_NO_CARD);
            std::set<BYTE> suits;
            for (int i = 0; i < n; ++i) suits.insert(CGameLogical::GetCardType(ta[i]));
            std::string name = gen.name;
            // rfind at position 0 tests for a prefix. Each of these flags and assertions has the
            // form "not this pattern, or the rule holds", so a rule binds only the patterns it is
            // meant for.
            bool pure = name.rfind("Qing", 0) != 0 || suits.size() == 1u;
            bool twoSuits = name != "YaoJiu" || suits.size() <= 2u;
            bool no456 = true, all258 = true, triplets = true, pairs = true;
            for (int i = 0; i < n; ++i) {
                no456 = no456 && !CGameLogical::Is456(ta[i]);
                all258 = all258 && CGameLogical::Is258(ta[i]);
            }
            // Only whole groups are compared. With 11 tiles that is three triplets, and the last
            // two tiles are left unchecked by this rule.
            for (int i = 0; i + 2 < n; i += 3)
                triplets = triplets && ta[i] == ta[i + 1] && ta[i] == ta[i + 2];
            // In the same way 11 tiles give five pairs and one odd tile, which is not compared.
            for (int i = 0; i + 1 < n; i += 2) pairs = pairs && ta[i] == ta[i + 1];
            ASSERT_TRUE(pure);
            ASSERT_TRUE(twoSuits);
            ASSERT_TRUE(no456 || (name != "YaoJiu" && name != "QingYaJiu"));
            ASSERT_TRUE(all258 || name != "JiangPeng");
            ASSERT_TRUE(triplets || (name != "QingPeng" && name != "JiangPeng"));
            // The substring matches three of the patterns: QiDui, LongQiDui and QingQiDui.
            ASSERT_TRUE(pairs || name.find("QiDui") == std::string::npos);
            // This pattern must also open with four equal tiles, which the pair rule alone would
            // not require.
            if (name == "LongQiDui") {
                ASSERT_TRUE(ta[0] == ta[1] && ta[0] == ta[2] && ta[0] == ta[3]);
            }
        }
        EXPECT_EQ(sizesSeen, gen.sizes);
    }
}

TEST(MJDeck, ResetTACardBufMovesThePatternToTheFront) {
    MJRand48 rng(5);
    CGameLogical g(&rng);
    g.InitData();
    int n = g.TAQingPeng();
    // Needs a filled deck and a pattern already written by a generator, so InitData() and
    // TAQingPeng() come first.
    g.ResetTACardBuf(n);
    const CARD_BUF* deck = g.GetCardBuf();
    for (int i = 0; i < n; ++i) EXPECT_EQ(deck->cards[i], g.GetTACardBuf()[i]);
    // Bringing the pattern to the front must move tiles and not overwrite them, so each tile still
    // has to occur four times.
    int counts[27] = {0};
    for (int i = 0; i < MJ_DECK_SIZE; ++i) ++counts[deck->cards[i]];
    for (int k = 0; k < 27; ++k) EXPECT_EQ(counts[k], 4);
}

TEST(MJDeck, WashCardReseedsFromTheClock) {
    // The two generators start from different seeds, so equal decks can only come from the shared
    // clock.
    MJRand48 rngA(1), rngB(999);
    MJFixedClock clock(424242);
    CGameLogical a(&rngA, &clock), b(&rngB, &clock);
    a.InitData();
    b.InitData();
    a.WashCard(0, 0);
    b.WashCard(0, 0);
    // Same clock, same shuffle, whatever came before.
    EXPECT_EQ(0, std::memcmp(a.GetCardBuf()->cards, b.GetCardBuf()->cards, MJ_DECK_SIZE));
    int moved = 0;
    // The comparison is made before the addition, so each changed position counts as 1. A tile can
    // land on a place of its own kind, so the test asks for more than 50 and not for every
    // position.
    for (int k = 0; k < MJ_DECK_SIZE; ++k) moved += a.GetCardBuf()->cards[k] != k % 27;
    EXPECT_GT(moved, 50);

    // With a front of 12 the first 12 positions never move.
    CGameLogical c(&rngA, &clock);
    c.InitData();
    c.WashCard(12, 0);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(c.GetCardBuf()->cards[k], k % 27);
}

// Deal invariants over many seeds.
TEST(MJDeck, DealInvariants) {
    std::set<int> patterns;
    std::set<int> bankers;
    for (long seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(seed);
        MJRand48 rng(seed);
        // The clock differs from seed to seed because washing reseeds from it; with one fixed time
        // the shuffles would repeat.
        MJFixedClock clock(seed * 31 + 7);
        CGameLogical g(&rng, &clock);
        CountingOwner owner;
        g.SetOwner(&owner);
        g.OnInit(false, false, false, 1);
        // Order matters: the table start draws the banker, and the scene start then deals, with
        // the extra tile going to that chair.
        g.OnTableStatusToPlaying();
        g.OnSceneStatusToPlaying(0, 0);
        BYTE banker = g.GetBanker();
        bankers.insert(banker);
        patterns.insert(g.GetLastTAIndex());
        EXPECT_EQ(owner.exCard, 1);
        EXPECT_EQ(g.GetVariant(), 0);

        const CARD_BUF* deck = g.GetCardBuf();
        int counts[27] = {0};
        for (int i = 0; i < MJ_DECK_SIZE; ++i) ++counts[deck->cards[i]];
        for (int k = 0; k < 27; ++k) ASSERT_EQ(counts[k], 4);
        // Four hands of 13 make 52, and the banker's drawn tile is the 53rd, so the next tile to
        // draw is at 53.
        ASSERT_EQ(deck->pos, 53);

        // The arranged tiles lead the deck, so chair 0 holds them.
        const BYTE* ta = g.GetTACardBuf();
        // A pattern has at most 12 tiles and a hand 13, so the whole pattern lies within chair 0's
        // share.
        for (int i = 0; i < MJ_TA_LEN && ta[i] != MJ_NO_CARD; ++i) ASSERT_EQ(deck->cards[i], ta[i]);

        for (BYTE c = 0; c < 4; ++c) {
            const PLAYER_DATA& p = g.GetPlayerData()[c];
            ASSERT_EQ(p.handCount, 13);
            std::vector<BYTE> hand = HandTiles(p);
            ASSERT_EQ(hand.size(), 13u);
            ASSERT_TRUE(std::is_sorted(hand.begin(), hand.end()));
            // Chair c gets the 13 deck places from 13 * c on, for chair 2 places 26 to 38. They
            // are sorted first because the hand is kept in order.
            std::vector<BYTE> dealt(deck->cards + 13 * c, deck->cards + 13 * c + 13);
            std::sort(dealt.begin(), dealt.end());
            ASSERT_EQ(hand, dealt);
            for (int s = 0; s < 3; ++s)
                for (BYTE t : ListTiles(p.cards[s])) ASSERT_EQ(CGameLogical::GetCardType(t), s);
            // The last two lists are for tiles outside the three suits, which this deck does not
            // contain, so their counts stay 0.
            ASSERT_EQ(p.cards[3][0] + p.cards[4][0], 0);
            // Place 52 follows the four hands. It is held as the drawn tile and not counted in
            // handCount, which is 13 for the banker too.
            if (c == banker)
                ASSERT_EQ(p.drawnCard, deck->cards[52]);
            else
                ASSERT_EQ(p.drawnCard, MJ_NO_CARD);
        }
        EXPECT_EQ(g.GetPhase(), MJ_PHASE_PLAY);
        EXPECT_EQ(g.GetCurChair(), banker);
    }
    // Over the 400 seeds each chair must have been banker at least once, and at least 15 different
    // pattern indexes must have come up.
    EXPECT_EQ(bankers.size(), 4u);
    EXPECT_GE(patterns.size(), 15u);
}

TEST(MJDeck, MissingSuitModeStartsWithTheChoice) {
    MJRand48 rng(3);
    CGameLogical g(&rng);
    CountingOwner owner;
    g.SetOwner(&owner);
    // The first flag turns on missing-suit mode. The deal then stops in the choice phase and does
    // not go on to the banker's turn.
    g.OnInit(true, false, false, 1);
    g.OnTableStatusToPlaying();
    g.OnSceneStatusToPlaying(0, 0);
    ASSERT_EQ(g.GetPhase(), MJ_PHASE_DINGQUE);
    BYTE zero = 0, three = 3, none = 255;
    // Other commands, suits out of range and repeats are ignored.
    EXPECT_FALSE(g.OnGameMessage(g.GetBanker(), MJ_CMD_OUT, &zero, 1));
    EXPECT_FALSE(g.OnGameMessage(1, MJ_CMD_DINGQUE, &three, 1));
    EXPECT_FALSE(g.OnGameMessage(1, MJ_CMD_DINGQUE, &none, 1));
    EXPECT_FALSE(g.OnGameMessage(7, MJ_CMD_DINGQUE, &zero, 1));
    EXPECT_TRUE(g.OnGameMessage(1, MJ_CMD_DINGQUE, &zero, 1));
    BYTE two = 2;
    // The first choice stands: a second one is refused and the stored suit stays 0.
    EXPECT_FALSE(g.OnGameMessage(1, MJ_CMD_DINGQUE, &two, 1));
    EXPECT_EQ(g.GetDingQue()[1].suit, 0);
    for (BYTE c : {0, 2}) EXPECT_TRUE(g.OnGameMessage(c, MJ_CMD_DINGQUE, &two, 1));
    // Three of the four chairs have chosen by now, and the phase must hold until the last one has.
    EXPECT_EQ(g.GetPhase(), MJ_PHASE_DINGQUE);
    EXPECT_TRUE(g.OnGameMessage(3, MJ_CMD_DINGQUE, &two, 1));
    EXPECT_EQ(g.GetPhase(), MJ_PHASE_PLAY);
    EXPECT_EQ(g.GetCurChair(), g.GetBanker());
    BYTE state = g.GetPlayerData()[g.GetBanker()].state;
    // Which of the two states the banker starts in depends on the tiles dealt, so both are
    // accepted.
    EXPECT_TRUE(state == MJ_STATE_OUT || state == MJ_STATE_CHOOSE);
    EXPECT_EQ(owner.logicOver, 0);
}

TEST(MJDeck, BankerComesFromTheGenerator) {
    // twin has the same seed and is drawn once per table start. The two stay in step over the 20
    // rounds only if choosing the banker uses exactly one draw, so an added draw there would fail
    // this test.
    MJRand48 rng(77), twin(77);
    CGameLogical g(&rng);
    for (int i = 0; i < 20; ++i) {
        g.OnTableStatusToPlaying();
        EXPECT_EQ(g.GetBanker(), twin.Rand() % 4);
    }
}
