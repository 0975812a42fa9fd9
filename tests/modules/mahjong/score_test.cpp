// Kong and win payments, false claims and the wall-end settlement.
#include <gtest/gtest.h>

#include "modules/mahjong/GameLogical.h"
#include "tests/modules/mahjong/MJTestSupport.h"

namespace {

// Three 1p allow a concealed kong once 1p is drawn. The 78s waits on 6s or 9s, so a drawn 5s does
// not win and can be discarded to the others.
const char* const kHand0 = "111p 123m 789m 78s 99p";
// Far from ready and without any 5s, so this chair has no claim when 5s is discarded or konged.
const char* const kHand1 = "444m 666m 1s 3s 7p 22p 55p";
const char* const kHand2Wins = "456m 789m 46s 789s 99s";  // waits on 5s
const char* const kHand3Wins = "234p 567p 888p 46s 33p";  // waits on 5s
// Waits on 3s only, so a 5s passes it by.
const char* const kHand3None = "234p 567p 888p 33p 12s";

// The pointer must lead to four ints, one per chair. As vectors, rows compare and print whole.
// Negative entries are payments.
std::vector<int> Row(const int* v) {
    return std::vector<int>(v, v + 4);
}

std::vector<int> Totals(const CGameLogical& g) {
    std::vector<int> out;
    for (int c = 0; c < 4; ++c) out.push_back(g.GetScore()[c].score);
    return out;
}

std::vector<int> GangRow(CGameLogical& g) {
    return Row(g.GetGangScore());
}

}  // namespace

TEST(MJScore, SelfDrawnThreeFanWithTheBonus) {
    MJTable t(false, false, true);
    t.Hand(0, "111p 999p 78s 123s 56p").Hand(1, "123m 456m 789m 11m 57m");
    t.Hand(2, "222p 333p 444p 569s 7p").Hand(3, "888p 444s 555s 666s 9s").Wall("6m");
    t.Draw(1);
    // A win command is also accepted without a winning hand and then charged as a false claim, so
    // the offer is checked before sending it.
    ASSERT_EQ(t.Ch(1)[MJ_CHOOSE_HU], 1);
    ASSERT_TRUE(t.Send(1, MJ_CMD_HU));
    const HU_CURT& hu = t.g.GetHuCurt()[1];
    EXPECT_EQ(HuItems(hu), (std::vector<BYTE>{23}));
    EXPECT_EQ(t.g.GetNumFan(1), 3);
    EXPECT_EQ(std::vector<BYTE>(hu.payers, hu.payers + hu.payerCount), (std::vector<BYTE>{0, 2, 3}));
    // Three payers at 24 make 72. The self-draw bonus is read from its own row, 6 from each payer
    // and 18 in all.
    EXPECT_EQ(Row(t.g.GetSetWinScore()), (std::vector<int>{0, 72, 0, 0}));
    EXPECT_EQ(Row(t.g.GetSetLoseScore()), (std::vector<int>{-24, 0, -24, -24}));
    EXPECT_EQ(Row(t.g.GetZiMoScore()), (std::vector<int>{-6, 18, -6, -6}));
    EXPECT_EQ(Row(t.g.GetLastHuScore()), (std::vector<int>{-24, 72, -24, -24}));
}

TEST(MJScore, TwoWinnersOfOneDiscardArePaidSeparately) {
    MJTable t;
    t.Hand(0, kHand0).Hand(1, kHand1).Hand(2, kHand2Wins).Hand(3, kHand3Wins).Wall("5s");
    t.Draw(0);
    // Position 13 is the drawn 5s, the tile chairs 2 and 3 both wait on.
    ASSERT_TRUE(t.Send(0, MJ_CMD_OUT, 13));
    ASSERT_TRUE(t.Send(2, MJ_CMD_HU));
    ASSERT_TRUE(t.Send(3, MJ_CMD_HU));
    // Each winner collects a full 6, so the discarder pays 12, and each winner's record lists
    // chair 0 as its one payer.
    EXPECT_EQ(Row(t.g.GetSetWinScore()), (std::vector<int>{0, 0, 6, 6}));
    EXPECT_EQ(Row(t.g.GetSetLoseScore()), (std::vector<int>{-12, 0, 0, 0}));
    for (BYTE w : {2, 3}) {
        EXPECT_EQ(t.g.GetHuCurt()[w].payerCount, 1);
        EXPECT_EQ(t.g.GetHuCurt()[w].payers[0], 0);
    }
}

TEST(MJScore, KongPayments) {
    struct Case {
        const char* name;
        int extraKong;
        std::vector<int> gang;  // diagonal after the kong
    };
    // Chair 3 konged chair 0's discard; with the extra-kong switch every other chair in play
    // pays 6 as well, the discarder among them.
    const Case cases[] = {
        {"kong on a discard", 1, {-18, -6, -6, 30}},
        {"kong on a discard without the extra", 0, {-12, 0, 0, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MJTable t;
        // The game is set up again to pass the fourth setting, the extra-kong switch.
        t.g.OnInit(false, false, false, c.extraKong);
        t.Hand(0, kHand0).Hand(1, kHand1).Hand(2, kHand2Wins).Hand(3, "555s 234p 567p 888p 3p").Wall("5s 7m");
        t.Draw(0);
        ASSERT_TRUE(t.Send(0, MJ_CMD_OUT, 13));
        // Chair 2 waits on this same 5s, so it gives up the win before chair 3 takes the kong.
        t.Send(2, MJ_CMD_PASS);
        ASSERT_TRUE(t.Send(3, MJ_CMD_GANG));
        EXPECT_EQ(GangRow(t.g), c.gang);
        EXPECT_EQ(Row(t.g.GetLastGangScore()), c.gang);
        // The first index is the collector and the second the payer, with amounts stored as
        // positive numbers.
        EXPECT_EQ(t.g.GetGangMatrix(3, 0), -c.gang[0]);
        EXPECT_EQ(t.g.GetGangMatrix(3, 1), -c.gang[1]);
    }
}

TEST(MJScore, ConcealedKongAfterAWinCostsOnlyThoseInPlay) {
    MJTable t;
    t.Hand(0, kHand0).Hand(1, kHand1).Hand(2, kHand2Wins).Hand(3, kHand3None).Wall("1p 2s");
    // Chair 3 is marked as won before the kong, so only chairs 1 and 2 pay 12 each. With all in
    // play the same kong brings 36.
    MJTestAccess::SetWon(t.g, 3);
    t.Draw(0);
    ASSERT_TRUE(t.Send(0, MJ_CMD_ANGANG, Tile("1p")));
    EXPECT_EQ(GangRow(t.g), (std::vector<int>{24, -12, -12, 0}));
    EXPECT_EQ(t.g.GetGangMatrix(0, 1), 12);
    EXPECT_EQ(t.g.GetGangMatrix(0, 3), 0);
}

// Chair 2 extends its pong with all four in play and chair 0 robs it.
TEST(MJScore, RobbedKongPaysThreeTimesAndPassesTheKongMoney) {
    MJTable t;
    t.Meld(2, MJ_STAND_PENG, "5s", 1).Hand(2, "111p 123m 789m 9p");
    t.Hand(0, kHand2Wins).Hand(1, kHand1).Hand(3, kHand3None).Wall("5s 3m");
    t.Draw(2);
    ASSERT_TRUE(t.Send(2, MJ_CMD_MINGGANG, Tile("5s")));
    // The added kong is paid at once, 6 from each chair, before anyone has answered. The robbery
    // then has to move that money.
    EXPECT_EQ(GangRow(t.g), (std::vector<int>{-6, -6, 18, -6}));
    ASSERT_TRUE(t.Send(0, MJ_CMD_HU));
    // Plain win robbing the kong: 2 fan, 12 a time, chair 2 pays for chairs 1, 2 and 3.
    const HU_CURT& hu = t.g.GetHuCurt()[0];
    // A payer is listed once for each share it covers, so chair 2 appears three times and pays 3 x
    // 12 = 36.
    EXPECT_EQ(std::vector<BYTE>(hu.payers, hu.payers + hu.payerCount), (std::vector<BYTE>{2, 2, 2}));
    EXPECT_EQ(Row(t.g.GetSetWinScore()), (std::vector<int>{36, 0, 0, 0}));
    EXPECT_EQ(Row(t.g.GetSetLoseScore()), (std::vector<int>{0, 0, -36, 0}));
    // The 18 chair 2 collected goes to the robber, and chair 2 owes nobody a refund for it.
    EXPECT_EQ(GangRow(t.g), (std::vector<int>{12, -6, 0, -6}));
    for (BYTE p = 0; p < 4; ++p) EXPECT_EQ(t.g.GetGangMatrix(2, p), 0) << int(p);
}

TEST(MJScore, TwoRobbersShareTheKongMoneyOnce) {
    MJTable t;
    t.Meld(2, MJ_STAND_PENG, "5s", 1).Hand(2, "111p 123m 789m 9p");
    t.Hand(0, kHand2Wins).Hand(1, kHand1).Hand(3, kHand3Wins).Wall("5s 3m");
    t.Draw(2);
    ASSERT_TRUE(t.Send(2, MJ_CMD_MINGGANG, Tile("5s")));
    // Chair 3 answers first but is settled second, so the order of the commands does not decide
    // who gets the kong money.
    ASSERT_TRUE(t.Send(3, MJ_CMD_HU));
    ASSERT_TRUE(t.Send(0, MJ_CMD_HU));
    // Settled in play order after chair 2: chair 0 first (chairs 1, 2, 3 in play), then chair 3
    // (chairs 1 and 2). Only chair 0 gets the 18.
    EXPECT_EQ(Row(t.g.GetSetWinScore()), (std::vector<int>{36, 0, 0, 24}));
    EXPECT_EQ(Row(t.g.GetSetLoseScore()), (std::vector<int>{0, 0, -60, 0}));
    EXPECT_EQ(GangRow(t.g), (std::vector<int>{12, -6, 0, -6}));
    // Turns run down through the chair numbers, so play goes on from the robbed chair 2 to chair
    // 1, which has not won.
    EXPECT_EQ(t.g.GetCurChair(), 1);
}

// Chair 0 konged, and its next discard is won by chairs 3 and 2.
TEST(MJScore, KongMoneyOfAnAfterKongDiscardPassesOnce) {
    MJTable t;
    // The wall order matters: 1p completes the kong, and 5s is the replacement tile that chair 0
    // then discards.
    t.Hand(0, kHand0).Hand(1, kHand1).Hand(2, kHand2Wins).Hand(3, kHand3Wins).Wall("1p 5s");
    t.Draw(0);
    ASSERT_TRUE(t.Send(0, MJ_CMD_ANGANG, Tile("1p")));
    EXPECT_EQ(GangRow(t.g), (std::vector<int>{36, -12, -12, -12}));
    ASSERT_TRUE(t.Send(0, MJ_CMD_OUT, 13));
    ASSERT_TRUE(t.Send(2, MJ_CMD_HU));
    ASSERT_TRUE(t.Send(3, MJ_CMD_HU));
    for (BYTE w : {2, 3}) EXPECT_EQ(HuItems(t.g.GetHuCurt()[w]), (std::vector<BYTE>{21, 46}));
    EXPECT_EQ(Row(t.g.GetSetWinScore()), (std::vector<int>{0, 0, 12, 12}));
    EXPECT_EQ(Row(t.g.GetSetLoseScore()), (std::vector<int>{-24, 0, 0, 0}));
    // Chair 3 is first after the discarder.
    EXPECT_EQ(GangRow(t.g), (std::vector<int>{0, -12, -12, 24}));
    for (BYTE p = 1; p < 4; ++p) EXPECT_EQ(t.g.GetGangMatrix(0, p), 0);
}

TEST(MJScore, WinAmountsAndTheCap) {
    struct Case {
        std::vector<BYTE> items;
        bool minThree;
        int paid;  // 0 refused
    };
    // Items may repeat, and both long lists stop at the same 1536. With the minimum on, item 21
    // alone is refused while 22 with 49 is paid as before.
    const Case cases[] = {
        {{21}, false, 6},        {{22, 49}, false, 24},
        {{31, 41}, false, 1536}, {{29, 48, 48, 48, 49, 46}, false, 1536},
        {{21}, true, 0},         {{22, 49}, true, 24},
    };
    for (const Case& c : cases) {
        MJTable t(false, c.minThree);
        HU_CURT& hu = MJTestAccess::Hu(t.g, 1);
        hu.clear();
        hu.kind = MJ_HU_DIANPAO;
        for (BYTE i : c.items) MJTestAccess::AddHuItem(t.g, 1, i);
        // The arguments are the winner and the discarder. The return value is 1 when the win is
        // paid and 0 when it is refused.
        EXPECT_EQ(t.g.ScoreOneHuCal(1, 0), c.paid ? 1 : 0) << int(c.items[0]);
        EXPECT_EQ(t.g.GetSetLoseScore()[0], -c.paid);
        EXPECT_EQ(t.g.GetSetWinScore()[1], c.paid);
        // A refused win also has its items emptied, so nothing is left of it to be counted.
        if (!c.paid) {
            EXPECT_EQ(t.g.GetHuCurt()[1].itemCount, 0);
        }
    }
    // Only kinds 1 and 2 are settled.
    MJTable t;
    HU_CURT& hu = MJTestAccess::Hu(t.g, 1);
    hu.clear();
    // Item 21 would pay 6 under MJ_HU_DIANPAO, so the kind alone causes the refusal.
    hu.kind = MJ_HU_DAJIAO;
    MJTestAccess::AddHuItem(t.g, 1, 21);
    EXPECT_EQ(t.g.ScoreOneHuCal(1, 0), 0);
}

// One flower pig, one ready chair at 2 fan, one not-ready chair holding kong money; chair 3 won.
TEST(MJScore, WallEndWithPigReadyAndNotReady) {
    MJTable t;
    t.Meld(2, MJ_STAND_ANGANG, "9m", 2).Hand(2, "147m 258m 1s 2s 5s 7s");
    // Chair 0 holds all three suits, which makes it the pig. Chair 1 holds two and waits on 8s or
    // 9s.
    t.Hand(0, "123m 456s 789p 11m 23m").Hand(1, "222p 444p 666p 777s 9s").Hand(3, "345s 11s 2s 33p 555p 99s");
    // Booked before chair 3 is marked as won, so that all three others pay 12 and chair 2 holds
    // 36. In the reverse order chair 3 would pay nothing.
    MJTestAccess::PayGang(t.g, 2, MJ_CMD_ANGANG, MJ_NO_CARD);
    MJTestAccess::SetWon(t.g, 3);
    t.Wall("", true);
    t.Draw(0);
    ASSERT_EQ(t.g.GetPhase(), MJ_PHASE_OVER);
    ASSERT_EQ(t.g.GetEndReason(), MJ_END_NO_CARD);
    EXPECT_EQ(t.P(0).state, MJ_STATE_HUAZHU);
    EXPECT_EQ(t.P(1).state, MJ_STATE_WAIT);
    EXPECT_EQ(t.P(2).state, MJ_STATE_NOTING);
    EXPECT_EQ(t.g.GetHuCurt()[1].kind, MJ_HU_DAJIAO);
    EXPECT_EQ(t.g.GetNumFan(1), 2);
    EXPECT_EQ(t.g.GetHuaZhuCount(), 1);
    EXPECT_EQ(t.g.GetNoTingCount(), 1);
    // The pig pays 96 to each other chair, including the one that has won and the one that is not
    // ready.
    EXPECT_EQ(Row(t.g.GetHuaZhuScore()), (std::vector<int>{-288, 96, 96, 96}));
    // Chair 2 pays chair 1 the 12 of a 2 fan hand. The pig is not charged again, and chair 3,
    // having won, takes no part.
    EXPECT_EQ(Row(t.g.GetDaJiaoScore()), (std::vector<int>{0, 12, -12, 0}));
    // Chair 2 is not ready, so its 36 goes back to the payers, 12 each.
    EXPECT_EQ(GangRow(t.g), (std::vector<int>{0, 0, 0, 0}));
    // Pig and ready-hand rows added up: chair 1 has 96 + 12 = 108 and chair 2 has 96 - 12 = 84.
    EXPECT_EQ(Totals(t.g), (std::vector<int>{-288, 108, 84, 96}));
    EXPECT_EQ(Row(t.g.GetWriteScore()), Totals(t.g));
    const Score_Struct* s = t.g.GetScore();
    EXPECT_EQ(s[0].lose, 1);
    EXPECT_EQ(s[0].win, 0);
    EXPECT_EQ(s[1].win, 1);
    EXPECT_EQ(s[1].last, 1);
    EXPECT_EQ(t.owner.logicOver, 0);  // the draw here was not a command
}

TEST(MJScore, WallEndWithoutAReadyChair) {
    MJTable t;
    t.Meld(2, MJ_STAND_ANGANG, "9m", 2).Hand(2, "147m 258m 1s 2s 5s 7s");
    // Only chair 1's hand differs from the previous test. It has two suits, so it is no pig, but
    // it is not ready either.
    t.Hand(0, "123m 456s 789p 11m 23m")
        .Hand(1, "147p 258p 369s 3s 6s 8s 4p")
        .Hand(3, "345s 11s 2s 33p 555p 99s");
    MJTestAccess::PayGang(t.g, 2, MJ_CMD_ANGANG, MJ_NO_CARD);
    MJTestAccess::SetWon(t.g, 3);
    t.Wall("", true);
    t.Draw(0);
    EXPECT_EQ(t.P(1).state, MJ_STATE_NOTING);
    EXPECT_EQ(Row(t.g.GetDaJiaoScore()), (std::vector<int>{0, 0, 0, 0}));
    // With no ready chair to pay, chair 2 keeps its kong money although it is not ready.
    EXPECT_EQ(GangRow(t.g), (std::vector<int>{-12, -12, 36, -12}));
    EXPECT_EQ(Totals(t.g), (std::vector<int>{-288 - 12, 96 - 12, 96 + 36, 96 - 12}));
}

TEST(MJScore, AllFourFlowerPigsPayNothing) {
    MJTable t;
    // Every hand contains all three suits, so no chair is left to receive the pig payment, and the
    // totals stay at zero.
    t.Hand(0, "123m 456s 789p 11m 23m").Hand(1, "456m 123s 123p 44s 99p").Hand(2, "789m 789s 456p 55p 66p");
    t.Hand(3, "456m 456s 123p 33s 88p").Wall("", true);
    t.Draw(0);
    EXPECT_EQ(t.g.GetHuaZhuCount(), 4);
    EXPECT_EQ(Totals(t.g), (std::vector<int>{0, 0, 0, 0}));
    for (BYTE c = 0; c < 4; ++c) EXPECT_EQ(t.g.GetHuCurt()[c].kind, MJ_HU_NONE);
}

TEST(MJScore, FalseClaimCostsOnlyTheClaimant) {
    MJTable t;
    t.Hand(0, "147m 258m 369s 1s 2s 5s 7s").Hand(1, "147p 258p 369s 3s 6s 8s 4p");
    t.Hand(2, "258m 369m 147s 3s 6s 9s 8m").Hand(3, "369p 147p 258s 1p 5p 8s 2s").Wall("5p", true);
    t.Draw(0);
    // The hand is not complete, yet the command is accepted and charged. Chair 0 keeps its turn
    // and must still discard.
    ASSERT_TRUE(t.Send(0, MJ_CMD_HU));
    // Discarding the drawn 5p leaves chair 0 with two suits, so no pig payment blurs the final
    // total.
    ASSERT_TRUE(t.Send(0, MJ_CMD_OUT, 13));
    // Nobody claims the 5p; chair 3 finds the wall empty.
    ASSERT_EQ(t.g.GetPhase(), MJ_PHASE_OVER);
    // The row does not sum to zero: the 96 is taken from chair 0 and credited to nobody.
    EXPECT_EQ(Totals(t.g), (std::vector<int>{-96, 0, 0, 0}));
}
