// Phases, commands, answer priority, several winners, robbing a kong and the continuation.
#include <gtest/gtest.h>

#include "modules/mahjong/GameLogical.h"
#include "tests/modules/mahjong/MJTestSupport.h"

namespace {

// Chair 0 discards the 5s it draws; chair 2 waits on 5s, chair 3 as given, chair 1 takes nothing.
const char* const kHand0 = "111p 123m 789m 78s 99p";
// Three suits, so no discard can give this chair a win.
const char* const kHand1 = "444m 666m 1s 3s 7p 22p 55p";
// Completes as 456m 789m 456s 789s 99s, a plain hand worth 1 fan.
const char* const kHand2Wins = "456m 789m 46s 789s 99s";
const char* const kHand3Wins = "234p 567p 888p 46s 33p";
// The 55s allows the pong. The same tile also completes 555s 234p 567p 888p 33p, so the tests that
// use this hand for a pong send the pong explicitly.
const char* const kHand3Pong = "55s 234p 567p 888p 33p";
// Waits on 3s, so the 5s is of no use to it.
const char* const kHand3None = "234p 567p 888p 33p 12s";

// Common start of the claim tests. An ASSERT in here leaves just this helper, not the calling
// test, so after a failed setup the caller's checks fail as well.
void DealAndDiscard5s(MJTable& t, const char* hand2, const char* hand3) {
    t.Hand(0, kHand0).Hand(1, kHand1).Hand(2, hand2).Hand(3, hand3).Wall("5s");
    t.Draw(0);
    ASSERT_EQ(t.P(0).drawnCard, Tile("5s"));
    // Chair 0 has to be free to discard, with no win or kong offered to it.
    ASSERT_EQ(t.P(0).state, MJ_STATE_OUT);
    // Position 13 is the drawn tile; 0 to 12 are the tiles in hand.
    ASSERT_TRUE(t.Send(0, MJ_CMD_OUT, 13));
}

// One command in a sequence. The accepted flag is the return value of Send, which is true for a
// false win claim as well, because that claim is processed and paid for.
struct Answer {
    BYTE chair;
    int command;
    bool accepted;
};

}  // namespace

TEST(MJLogic, DiscardOffersPongAndWin) {
    MJTable t;
    DealAndDiscard5s(t, kHand2Wins, kHand3Pong);
    EXPECT_EQ(t.g.GetPhase(), MJ_PHASE_ANSWER);
    // The callback has come once, for the discard; the next is due when the answers are settled.
    EXPECT_EQ(t.owner.logicOver, 1);
    EXPECT_EQ(t.g.GetLastOutCard(), Tile("5s"));
    EXPECT_EQ(t.g.GetLastOutChair(), 0);
    EXPECT_EQ(t.Ch(3)[MJ_CHOOSE_PENG], 1);
    EXPECT_EQ(t.Ch(3)[MJ_CHOOSE_GANG], 0);
    EXPECT_EQ(t.Ch(2)[MJ_CHOOSE_HU], 1);
    // Chair 1 is offered nothing, so the answer phase does not wait for it.
    EXPECT_EQ(t.Ch(1)[MJ_CHOOSE_PENG] + t.Ch(1)[MJ_CHOOSE_HU], 0);
    EXPECT_EQ(t.P(2).state, MJ_STATE_CHOOSE);
    EXPECT_EQ(t.P(3).state, MJ_STATE_CHOOSE);
    EXPECT_EQ(t.P(1).notice, 0);
    EXPECT_EQ(t.P(2).notice, 1);
    EXPECT_EQ(t.P(0).notice, 1);
}

// Answer sequences on one discard and what they resolve to.
TEST(MJLogic, ClaimPrioritySequences) {
    struct Case {
        const char* name;
        const char* hand2;
        const char* hand3;
        std::vector<Answer> answers;
        std::vector<BYTE> winners;
        // 255 also tells the checks below that the tile did not go to a pong, which decides
        // whether a draw is expected.
        BYTE pongBy;     // 255 none
        // Turns run 0, 3, 2, 1. Without a pong the next chair is the first after the discarder
        // that has not won: chair 3, or chair 1 when 3 and 2 both won.
        BYTE nextChair;  // current chair afterwards
        int falseClaims1;
    };
    const Case cases[] = {
        {"pong then win: the win is taken",
         kHand2Wins,
         kHand3Pong,
         {{3, MJ_CMD_PENG, true}, {2, MJ_CMD_HU, true}},
         {2},
         255,
         3,
         0},
        {"win then pong: the win is taken",
         kHand2Wins,
         kHand3Pong,
         {{2, MJ_CMD_HU, true}, {3, MJ_CMD_PENG, true}},
         {2},
         255,
         3,
         0},
        {"pong and a pass",
         kHand2Wins,
         kHand3Pong,
         {{2, MJ_CMD_PASS, true}, {3, MJ_CMD_PENG, true}},
         {},
         3,
         3,
         0},
        {"both pass: the next chair draws",
         kHand2Wins,
         kHand3Pong,
         {{3, MJ_CMD_PASS, true}, {2, MJ_CMD_PASS, true}},
         {},
         255,
         3,
         0},
        {"a pass from a chair offered nothing changes nothing",
         kHand2Wins,
         kHand3Pong,
         {{1, MJ_CMD_PASS, false}, {3, MJ_CMD_PASS, true}, {2, MJ_CMD_PASS, true}},
         {},
         255,
         3,
         0},
        {"a pong not offered is ignored",
         kHand2Wins,
         kHand3Pong,
         {{2, MJ_CMD_PENG, false}, {3, MJ_CMD_GANG, false}, {3, MJ_CMD_PASS, true}, {2, MJ_CMD_HU, true}},
         {2},
         255,
         3,
         0},
        {"a false claim costs and leaves the others pending",
         kHand2Wins,
         kHand3Pong,
         {{1, MJ_CMD_HU, true}, {3, MJ_CMD_PASS, true}, {2, MJ_CMD_PASS, true}},
         {},
         255,
         3,
         1},
        {"two winners of one discard",
         kHand2Wins,
         kHand3Wins,
         {{2, MJ_CMD_HU, true}, {3, MJ_CMD_HU, true}},
         {2, 3},
         255,
         1,
         0},
        {"one of two winners passes",
         kHand2Wins,
         kHand3Wins,
         {{3, MJ_CMD_PASS, true}, {2, MJ_CMD_HU, true}},
         {2},
         255,
         3,
         0},
        {"the discarder and commands of the other phase are ignored",
         kHand2Wins,
         kHand3Wins,
         {{0, MJ_CMD_HU, false},
          {2, MJ_CMD_OUT, false},
          {2, MJ_CMD_ANGANG, false},
          {2, MJ_CMD_CHI, false},
          {2, MJ_CMD_HU, true},
          {3, MJ_CMD_HU, true}},
         {2, 3},
         255,
         1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MJTable t;
        DealAndDiscard5s(t, c.hand2, c.hand3);
        // Read after the discard and before the answers, so that it shows whether settling them
        // takes a tile from the wall.
        BYTE deckPos = t.g.GetCardBuf()->pos;
        for (size_t i = 0; i < c.answers.size(); ++i) {
            const Answer& a = c.answers[i];
            EXPECT_EQ(t.Send(a.chair, a.command), a.accepted) << "answer " << i;
            // Up to the last answer the phase must stay open, even when a win has already been
            // claimed.
            if (i + 1 < c.answers.size()) {
                EXPECT_EQ(t.g.GetPhase(), MJ_PHASE_ANSWER) << "answer " << i;
                EXPECT_EQ(t.owner.logicOver, 1) << "no callback while answers are pending";
            }
        }
        // One callback for the discard and one for the settled answers, however many answers there
        // were.
        EXPECT_EQ(t.owner.logicOver, 2);
        EXPECT_EQ(t.g.GetPhase(), MJ_PHASE_PLAY);
        EXPECT_EQ(t.g.GetCurChair(), c.nextChair);
        // Chair 0 is left out because it is the discarder.
        for (BYTE w = 1; w < 4; ++w) {
            bool won = std::find(c.winners.begin(), c.winners.end(), w) != c.winners.end();
            EXPECT_EQ(t.g.IsHuChair(w), won) << int(w);
            if (!won) continue;
            EXPECT_EQ(t.P(w).state, MJ_STATE_HU);
            // The winning tile is kept as the drawn tile even when it came from a discard.
            EXPECT_EQ(t.P(w).drawnCard, Tile("5s"));
            EXPECT_EQ(t.g.GetHuCurt()[w].kind, MJ_HU_DIANPAO);
            // The discarder is the first payer of a win on a discard.
            EXPECT_EQ(t.g.GetHuCurt()[w].payers[0], 0);
        }
        EXPECT_EQ(t.g.GetFalseClaims(1), c.falseClaims1);
        // Also shows that chair 1 pays nothing for the wins of others here; its score comes from
        // false claims alone.
        EXPECT_EQ(t.g.GetSetWinScore()[1], -96 * c.falseClaims1);
        if (c.pongBy != 255) {
            const STAND_CARD& st = t.g.GetStandCard()[c.pongBy];
            ASSERT_EQ(st.count, 1);
            EXPECT_EQ(st.kind[0], MJ_STAND_PENG);
            EXPECT_EQ(st.card[0], Tile("5s"));
            EXPECT_EQ(st.chair[0], 0);
            EXPECT_EQ(t.P(c.pongBy).state, MJ_STATE_OUT);
            // Two of the 13 tiles go into the pong and one more becomes the tile to discard, which
            // leaves 10.
            EXPECT_EQ(t.P(c.pongBy).handCount, 10);
            // The highest tile of the last non-empty list is the tile to discard.
            EXPECT_EQ(t.P(c.pongBy).drawnCard, Tile("8p"));
            EXPECT_EQ(HandTiles(t.P(c.pongBy)).size(), 10u);
            // A pong takes no tile from the wall; the claimed tile stands in for the draw.
            EXPECT_EQ(t.g.GetCardBuf()->pos, deckPos);
            EXPECT_EQ(t.g.GetLastAction(), MJ_CMD_PENG);
            // A claim marks the draw counts of all four chairs, so that a later draw no longer
            // counts as a first one for the earthly win.
            for (BYTE k = 0; k < 4; ++k) EXPECT_EQ(t.g.GetDrawCount(k), 255);
        } else {
            // A drawn tile for the next chair.
            EXPECT_EQ(t.g.GetCardBuf()->pos, deckPos + 1);
            EXPECT_NE(t.P(c.nextChair).drawnCard, MJ_NO_CARD);
        }
        // The discard is consumed by a pong or a win; otherwise it waits for the next discard.
        bool consumed = c.pongBy != 255 || !c.winners.empty();
        EXPECT_EQ(t.g.GetLastOutCard(), consumed ? MJ_NO_CARD : Tile("5s"));
        // Even an unclaimed discard is not in the table list yet.
        EXPECT_EQ(t.g.GetNumTableCards(0), 0);
    }
}

TEST(MJLogic, TheWaitingDiscardReachesTheTableAtTheNextDiscard) {
    MJTable t;
    DealAndDiscard5s(t, kHand2Wins, kHand3Pong);
    t.Send(3, MJ_CMD_PASS);
    t.Send(2, MJ_CMD_PASS);
    ASSERT_EQ(t.g.GetCurChair(), 3);
    // The discard of chair 3 replaces the waiting 5s, which is then added to the list of chair 0,
    // the chair that discarded it.
    ASSERT_TRUE(t.Send(3, MJ_CMD_OUT, 13));
    EXPECT_EQ(t.g.GetNumTableCards(0), 1);
    EXPECT_EQ(t.g.GetTableCards(0)[0], Tile("5s"));
    EXPECT_EQ(t.g.GetLastOutChair(), 3);
}

// Checks how positions map to tiles, and that a refused command changes neither the phase nor the
// drawn tile.
TEST(MJLogic, DiscardPositions) {
    MJTable t;
    t.Hand(0, kHand0).Hand(1, kHand1).Hand(2, kHand2Wins).Hand(3, kHand3None).Wall("5s");
    t.Draw(0);
    // Hand order: wan, tiao, tong; 13 tiles use positions 0-12.
    EXPECT_EQ(MJTestAccess::CardAtPosition(t.g, 0, 0), Tile("1m"));
    // Six wan tiles fill positions 0 to 5, so the first tiao, 7s, is at 6.
    EXPECT_EQ(MJTestAccess::CardAtPosition(t.g, 0, 6), Tile("7s"));
    EXPECT_EQ(MJTestAccess::CardAtPosition(t.g, 0, 12), Tile("9p"));
    // The lookup covers the hand alone; the drawn tile at position 13 is handled by the discard
    // itself.
    EXPECT_EQ(MJTestAccess::CardAtPosition(t.g, 0, 13), MJ_NO_CARD);

    // Refused: positions outside the hand, wrong chair, codes of another phase.
    for (BYTE pos : {14, 100, 255}) EXPECT_FALSE(t.Send(0, MJ_CMD_OUT, pos)) << int(pos);
    EXPECT_FALSE(t.Send(1, MJ_CMD_OUT, 13));
    EXPECT_FALSE(t.Send(0, MJ_CMD_PENG));
    EXPECT_FALSE(t.Send(0, MJ_CMD_GANG));
    EXPECT_FALSE(t.Send(0, MJ_CMD_CHI));
    EXPECT_FALSE(t.Send(0, MJ_CMD_DINGQUE, 1));
    EXPECT_FALSE(t.Send(0, MJ_CMD_ANGANG, Tile("1p")));    // three in hand, not a listed kong
    EXPECT_FALSE(t.Send(0, MJ_CMD_MINGGANG, Tile("5s")));  // no pong
    // Tile codes run from 0 to 26, so 27 is no tile.
    EXPECT_FALSE(t.Send(0, MJ_CMD_ANGANG, 27));
    EXPECT_EQ(t.owner.logicOver, 0);
    EXPECT_EQ(t.g.GetPhase(), MJ_PHASE_PLAY);
    EXPECT_EQ(t.P(0).drawnCard, Tile("5s"));

    // Position 6 discards the 7s; the drawn tile joins the hand.
    ASSERT_TRUE(t.Send(0, MJ_CMD_OUT, 6));
    EXPECT_EQ(t.g.GetLastOutCard(), Tile("7s"));
    EXPECT_EQ(HandTiles(t.P(0)), Tiles("123789m 58s 11199p"));
    EXPECT_EQ(t.P(0).drawnCard, MJ_NO_CARD);
}

TEST(MJLogic, ShorterHandsUseTheHighPositions) {
    MJTable t;
    t.Meld(0, MJ_STAND_PENG, "5s", 1).Hand(0, "111p 123m 789m 9p");
    t.Hand(1, kHand1).Hand(2, kHand2Wins).Hand(3, kHand3None).Wall("2m");
    t.Draw(0);
    // Hands are aligned to the high end. With 10 tiles the first is at 13 - 10 = 3 and positions 0
    // to 2 are empty, so the last hand tile stays at 12 and the drawn tile at 13 for any number of
    // melds.
    EXPECT_EQ(MJTestAccess::CardAtPosition(t.g, 0, 2), MJ_NO_CARD);
    EXPECT_EQ(MJTestAccess::CardAtPosition(t.g, 0, 3), Tile("1m"));
    EXPECT_FALSE(t.Send(0, MJ_CMD_OUT, 2));
    ASSERT_TRUE(t.Send(0, MJ_CMD_OUT, 12));
    EXPECT_EQ(t.g.GetLastOutCard(), Tile("9p"));
}

TEST(MJLogic, DiscardWithoutADrawnTileIsRefused) {
    MJTable t;
    t.Hand(0, kHand0).Hand(1, kHand1).Hand(2, kHand2Wins).Hand(3, kHand3None).Wall("5s");
    t.Draw(0);
    // Takes the drawn tile away while the chair is still due to discard.
    MJTestAccess::Player(t.g, 0).drawnCard = MJ_NO_CARD;
    EXPECT_FALSE(t.Send(0, MJ_CMD_OUT, 13));
    // Position 0 holds a real tile, but with no drawn tile to fill the gap the hand would fall to
    // 12, so this is refused as well.
    EXPECT_FALSE(t.Send(0, MJ_CMD_OUT, 0));
    EXPECT_EQ(t.P(0).handCount, 13);
    EXPECT_EQ(HandTiles(t.P(0)).size(), 13u);
}

TEST(MJLogic, SelfDrawnWinAndFalseClaim) {
    MJTable t;
    t.Hand(0, kHand0).Hand(1, kHand1).Hand(2, kHand2Wins).Hand(3, kHand3None).Wall("5s");
    t.Draw(0);
    // No win offered: the claim costs 96 and the chair must still discard.
    EXPECT_TRUE(t.Send(0, MJ_CMD_HU));
    EXPECT_EQ(t.owner.logicOver, 0);
    EXPECT_EQ(t.g.GetSetWinScore()[0], -96);
    EXPECT_EQ(t.g.GetFalseClaims(0), 1);
    EXPECT_EQ(t.g.GetCurChair(), 0);
    EXPECT_EQ(t.P(0).state, MJ_STATE_OUT);
    EXPECT_EQ(t.g.GetPhase(), MJ_PHASE_PLAY);

    // Chair 2 waits on the 5s it draws.
    MJTable u;
    u.Hand(0, kHand0).Hand(1, kHand1).Hand(2, kHand2Wins).Hand(3, kHand3None).Wall("5s");
    u.Draw(2);
    ASSERT_EQ(u.P(2).state, MJ_STATE_CHOOSE);
    ASSERT_EQ(u.Ch(2)[MJ_CHOOSE_HU], 1);
    ASSERT_TRUE(u.Send(2, MJ_CMD_HU));
    EXPECT_EQ(u.owner.logicOver, 1);
    EXPECT_TRUE(u.g.IsHuChair(2));
    EXPECT_EQ(u.g.GetHuCurt()[2].kind, MJ_HU_ZIMO);
    EXPECT_EQ(u.g.GetHuCurt()[2].card, Tile("5s"));
    EXPECT_EQ(u.P(2).drawnCard, Tile("5s"));
    EXPECT_EQ(u.g.GetLastAction(), MJ_CMD_HU);
    // Play goes on with the next chair in play.
    EXPECT_EQ(u.g.GetCurChair(), 1);
    EXPECT_EQ(u.g.GetPhase(), MJ_PHASE_PLAY);
}

TEST(MJLogic, PassAfterADrawDeclinesTheOptions) {
    MJTable t;
    t.Hand(0, kHand0).Hand(1, kHand1).Hand(2, kHand2Wins).Hand(3, kHand3None).Wall("5s");
    t.Draw(2);
    ASSERT_EQ(t.P(2).state, MJ_STATE_CHOOSE);
    // In the play phase a pass does not end the turn. It clears the offers, and the chair still
    // has to discard.
    EXPECT_TRUE(t.Send(2, MJ_CMD_PASS));
    EXPECT_EQ(t.owner.logicOver, 1);
    EXPECT_EQ(t.P(2).state, MJ_STATE_OUT);
    EXPECT_EQ(t.Ch(2)[MJ_CHOOSE_HU], 0);
    // The declined win is now a false claim.
    EXPECT_TRUE(t.Send(2, MJ_CMD_HU));
    EXPECT_EQ(t.g.GetFalseClaims(2), 1);
    EXPECT_FALSE(t.g.IsHuChair(2));
}

TEST(MJLogic, ThirdWinnerEndsTheHand) {
    MJTable t;
    t.Hand(0, kHand0).Hand(1, kHand1).Hand(2, kHand2Wins).Hand(3, kHand3None).Wall("5s");
    // Two chairs are marked as winners beforehand, so the next win is the third and leaves a
    // single chair in play.
    MJTestAccess::SetWon(t.g, 1);
    MJTestAccess::SetWon(t.g, 3);
    t.Draw(2);
    BYTE pos = t.g.GetCardBuf()->pos;
    ASSERT_TRUE(t.Send(2, MJ_CMD_HU));
    EXPECT_EQ(t.g.GetPhase(), MJ_PHASE_OVER);
    EXPECT_EQ(t.g.GetEndReason(), MJ_END_THIRD_HU);
    // No tile is drawn once the hand is over.
    EXPECT_EQ(t.g.GetCardBuf()->pos, pos);
    EXPECT_EQ(t.owner.logicOver, 1);
    // Only a phase-4 request is taken, without effect.
    EXPECT_FALSE(t.Send(0, MJ_CMD_OUT, 13));
    EXPECT_FALSE(t.Send(0, MJ_CMD_REQUEST));
    EXPECT_EQ(t.owner.logicOver, 1);
}

// Once won, a chair keeps its state and its winning tile through the turns of the others.
TEST(MJLogic, PlaySkipsWinners) {
    MJTable t;
    DealAndDiscard5s(t, kHand2Wins, kHand3Wins);
    t.Send(2, MJ_CMD_HU);
    t.Send(3, MJ_CMD_HU);
    ASSERT_EQ(t.g.GetCurChair(), 1);
    ASSERT_TRUE(t.Send(1, MJ_CMD_OUT, 13));
    // Winners are neither offered claims nor next: chair 0 draws after chair 1.
    EXPECT_EQ(t.g.GetPhase(), MJ_PHASE_PLAY);
    EXPECT_EQ(t.g.GetCurChair(), 0);
    for (BYTE w : {2, 3}) {
        EXPECT_EQ(t.P(w).state, MJ_STATE_HU);
        EXPECT_EQ(t.P(w).drawnCard, Tile("5s"));
        // A further claim from a winner is refused outright and not treated as a false claim.
        EXPECT_FALSE(t.Send(w, MJ_CMD_HU));
    }
}

TEST(MJLogic, HeavenlyWinOfTheBanker) {
    MJTable t;
    t.Hand(0, kHand0).Hand(1, kHand1).Hand(2, "456m 789m 46s 789s 99s").Hand(3, kHand3None);
    MJTestAccess::Banker(t.g) = 2;
    MJTestAccess::FirstRound(t.g) = 1;
    // The banker starts with its extra tile already dealt, so it is placed directly and FirstTurn
    // offers the win without a draw.
    MJTestAccess::Player(t.g, 2).drawnCard = Tile("5s");
    t.Wall("");
    MJTestAccess::FirstTurn(t.g);
    EXPECT_EQ(t.g.GetCurChair(), 2);
    ASSERT_EQ(t.P(2).state, MJ_STATE_CHOOSE);
    ASSERT_TRUE(t.Send(2, MJ_CMD_HU));
    EXPECT_EQ(HuItems(t.g.GetHuCurt()[2]), (std::vector<BYTE>{21, 41}));
    // 1 for the plain hand and 6 for item 41.
    EXPECT_EQ(t.g.GetNumFan(2), 7);
    // 7 fan make 3 * 128 = 384, paid by each of the three other chairs.
    EXPECT_EQ(t.g.GetSetWinScore()[2], 3 * 384);
}

TEST(MJLogic, EarthlyWinOnTheBankersFirstDiscard) {
    MJTable t;
    t.Hand(0, kHand0).Hand(1, kHand1).Hand(2, kHand2Wins).Hand(3, kHand3None);
    MJTestAccess::Banker(t.g) = 0;
    MJTestAccess::FirstRound(t.g) = 1;
    // The draw counts are set to zero so that they read as at the start of a hand.
    for (int c = 0; c < 4; ++c) MJTestAccess::DrawCount(t.g)[c] = 0;
    MJTestAccess::Player(t.g, 0).drawnCard = Tile("5s");
    t.Wall("");
    MJTestAccess::FirstTurn(t.g);
    ASSERT_TRUE(t.Send(0, MJ_CMD_OUT, 13));
    ASSERT_EQ(t.Ch(2)[MJ_CHOOSE_HU], 1);
    // Chair 2 is the only chair with an offer, so this single answer settles the discard.
    ASSERT_TRUE(t.Send(2, MJ_CMD_HU));
    EXPECT_EQ(HuItems(t.g.GetHuCurt()[2]), (std::vector<BYTE>{21, 42}));
    // The first round ends with this discard, so no later win can count as part of it.
    EXPECT_FALSE(t.g.IsFirstRound());
}

TEST(MJLogic, KongOnTheLastTileEndsByTheWall) {
    MJTable t;
    // With the second argument true nothing is left behind the 1p, so the kong has no replacement
    // tile to draw.
    t.Hand(0, kHand0).Hand(1, kHand1).Hand(2, kHand2Wins).Hand(3, kHand3None).Wall("1p", true);
    t.Draw(0);
    // After a chair's own draw MJ_CHOOSE_PENG offers a concealed kong, and MJ_CHOOSE_GANG an added
    // one. On a discard the same flags mean pong and kong.
    ASSERT_EQ(t.Ch(0)[MJ_CHOOSE_PENG], 1);
    ASSERT_EQ(t.g.GetGangMine()->count, 1);
    ASSERT_EQ(t.g.GetGangMine()->cmds[0], MJ_CMD_ANGANG);
    ASSERT_TRUE(t.Send(0, MJ_CMD_ANGANG, Tile("1p")));
    EXPECT_EQ(t.g.GetPhase(), MJ_PHASE_OVER);
    EXPECT_EQ(t.g.GetEndReason(), MJ_END_NO_CARD);
    EXPECT_EQ(t.owner.logicOver, 1);
    // The kong is laid down before the wall is found empty, so it stays in the melds.
    EXPECT_EQ(t.g.GetStandCard()[0].kind[0], MJ_STAND_ANGANG);
}

TEST(MJLogic, ConcealedKongKeepsTheWaitingDiscard) {
    MJTable t;
    t.Hand(0, kHand0).Hand(1, kHand1).Hand(2, kHand2Wins).Hand(3, kHand3None);
    // Puts an unclaimed 9s of chair 1 in the waiting place, as if chair 1 had discarded just
    // before.
    MJTestAccess::LastOutCard(t.g) = Tile("9s");
    MJTestAccess::LastOutChair(t.g) = 1;
    t.Wall("1p 2s");
    t.Draw(0);
    ASSERT_TRUE(t.Send(0, MJ_CMD_ANGANG, Tile("1p")));
    // A concealed kong claims nothing, so the waiting tile is not used up; it moves to the list of
    // the chair that discarded it.
    EXPECT_EQ(t.g.GetLastOutCard(), MJ_NO_CARD);
    ASSERT_EQ(t.g.GetNumTableCards(1), 1);
    EXPECT_EQ(t.g.GetTableCards(1)[0], Tile("9s"));
    EXPECT_EQ(t.g.GetLastAction(), MJ_CMD_ANGANG);
    // The replacement tile is drawn.
    EXPECT_EQ(t.P(0).drawnCard, Tile("2s"));
    // 13 in hand plus the drawn tile, less the four of the kong, leave 10; the replacement is held
    // apart as the drawn tile.
    EXPECT_EQ(t.P(0).handCount, 10);
    EXPECT_TRUE(t.g.IsAfterGang());
}

TEST(MJLogic, AfterKongStateLastsOneDiscard) {
    MJTable t;
    // The wall gives the fourth 1p, the replacement 2s, and then the 5s for chair 3.
    t.Hand(0, kHand0).Hand(1, kHand1).Hand(2, kHand2Wins).Hand(3, kHand3Wins).Wall("1p 2s 5s");
    t.Draw(0);
    ASSERT_TRUE(t.Send(0, MJ_CMD_ANGANG, Tile("1p")));
    ASSERT_TRUE(t.g.IsAfterGang());
    // Nobody claims the 2s: the state ends and chair 3 draws the 5s.
    ASSERT_TRUE(t.Send(0, MJ_CMD_OUT, 13));
    EXPECT_FALSE(t.g.IsAfterGang());
    EXPECT_EQ(t.g.GetCurChair(), 3);
    // The 5s completes chair 3's own hand too, so that offer is declined before the tile is
    // discarded to chair 2.
    ASSERT_TRUE(t.Send(3, MJ_CMD_PASS));
    ASSERT_TRUE(t.Send(3, MJ_CMD_OUT, 13));
    ASSERT_EQ(t.Ch(2)[MJ_CHOOSE_HU], 1);
    ASSERT_TRUE(t.Send(2, MJ_CMD_HU));
    // An ordinary discard: no kong item.
    EXPECT_EQ(HuItems(t.g.GetHuCurt()[2]), (std::vector<BYTE>{21}));
}

TEST(MJLogic, WinOnTheDiscardAfterAKong) {
    MJTable t;
    t.Hand(0, kHand0).Hand(1, kHand1).Hand(2, kHand2Wins).Hand(3, kHand3None).Wall("1p 5s");
    t.Draw(0);
    ASSERT_TRUE(t.Send(0, MJ_CMD_ANGANG, Tile("1p")));
    ASSERT_TRUE(t.Send(0, MJ_CMD_OUT, 13));
    ASSERT_TRUE(t.Send(2, MJ_CMD_HU));
    // Item 46 marks a win on the tile discarded straight after a kong. It depends on the
    // after-kong state, which ends once the discard is settled.
    EXPECT_EQ(HuItems(t.g.GetHuCurt()[2]), (std::vector<BYTE>{21, 46}));
    EXPECT_FALSE(t.g.IsAfterGang());
}

// An added kong is laid down first and then opened to the other chairs. If one of them wins on the
// tile, the meld goes back to a pong and its maker gets no replacement.
TEST(MJLogic, RobbingAnAddedKong) {
    MJTable t;
    t.Meld(0, MJ_STAND_PENG, "5s", 1).Hand(0, "111p 123m 789m 9p");
    t.Hand(1, kHand1).Hand(2, kHand2Wins).Hand(3, kHand3None).Wall("5s 3m");
    t.Draw(0);
    // The drawn 5s is the fourth copy beside the pong, which here sets the offer for an added
    // kong.
    ASSERT_EQ(t.Ch(0)[MJ_CHOOSE_GANG], 1);
    ASSERT_TRUE(t.Send(0, MJ_CMD_MINGGANG, Tile("5s")));
    EXPECT_EQ(t.g.GetPhase(), MJ_PHASE_ANSWER);
    EXPECT_EQ(t.owner.logicOver, 1);
    // The meld already reads as a kong while the answers are pending.
    EXPECT_EQ(t.g.GetStandCard()[0].kind[0], MJ_STAND_BUGANG);
    EXPECT_EQ(t.Ch(2)[MJ_CHOOSE_HU], 1);
    EXPECT_EQ(t.Ch(3)[MJ_CHOOSE_HU], 0);
    EXPECT_EQ(t.g.GetLastAction(), MJ_CMD_MINGGANG);
    // Only a win can answer a kong.
    EXPECT_FALSE(t.Send(2, MJ_CMD_PENG));
    ASSERT_TRUE(t.Send(2, MJ_CMD_HU));
    EXPECT_EQ(t.owner.logicOver, 2);
    EXPECT_TRUE(t.g.IsHuChair(2));
    // A robbed kong is recorded as a self-drawn win although the tile came from chair 0; item 47
    // sets it apart.
    EXPECT_EQ(t.g.GetHuCurt()[2].kind, MJ_HU_ZIMO);
    EXPECT_EQ(HuItems(t.g.GetHuCurt()[2]), (std::vector<BYTE>{21, 47}));
    EXPECT_EQ(t.P(2).drawnCard, Tile("5s"));
    EXPECT_EQ(t.g.GetStandCard()[0].kind[0], MJ_STAND_PENG);
    EXPECT_EQ(t.g.GetLastAction(), MJ_CMD_HU);
    EXPECT_FALSE(t.g.IsQiangGang());
    EXPECT_FALSE(t.g.IsAfterGang());
    // The next chair after the kong's maker draws.
    EXPECT_EQ(t.g.GetCurChair(), 3);
    // The 3m would have been the replacement for the kong. Chair 3 gets it as an ordinary draw.
    EXPECT_EQ(t.P(3).drawnCard, Tile("3m"));
    // Chair 0 has lost the 5s and drawn nothing, so it waits with its 10 tiles.
    EXPECT_EQ(t.P(0).handCount, 10);
    EXPECT_EQ(t.P(0).drawnCard, MJ_NO_CARD);
}

TEST(MJLogic, AnUnrobbedKongStands) {
    MJTable t;
    t.Meld(0, MJ_STAND_PENG, "5s", 1).Hand(0, "111p 123m 789m 9p");
    t.Hand(1, kHand1).Hand(2, kHand2Wins).Hand(3, kHand3None).Wall("5s 3m");
    t.Draw(0);
    ASSERT_TRUE(t.Send(0, MJ_CMD_MINGGANG, Tile("5s")));
    // With the only possible robber passing, the kong is final and its maker draws the replacement
    // and keeps the turn.
    ASSERT_TRUE(t.Send(2, MJ_CMD_PASS));
    EXPECT_EQ(t.g.GetPhase(), MJ_PHASE_PLAY);
    EXPECT_EQ(t.g.GetCurChair(), 0);
    EXPECT_EQ(t.P(0).drawnCard, Tile("3m"));
    EXPECT_EQ(t.g.GetStandCard()[0].kind[0], MJ_STAND_BUGANG);
    EXPECT_EQ(t.g.GetLastAction(), MJ_CMD_MINGGANG);
    EXPECT_FALSE(t.g.IsQiangGang());
}

TEST(MJLogic, AddedKongFromAHandTile) {
    MJTable t;
    t.Meld(0, MJ_STAND_PENG, "5s", 1).Hand(0, "111p 123m 789m 5s");
    t.Hand(1, kHand1).Hand(2, "456m 789m 46s 789s 99s").Hand(3, kHand3None).Wall("9p 3m");
    t.Draw(0);
    // The offer looks at the whole hand, not just at the drawn tile, which is a 9p here.
    ASSERT_EQ(t.Ch(0)[MJ_CHOOSE_GANG], 1);
    ASSERT_TRUE(t.Send(0, MJ_CMD_MINGGANG, Tile("5s")));
    ASSERT_TRUE(t.Send(2, MJ_CMD_PASS));
    // The 5s left the hand; the drawn 9p took its place.
    EXPECT_EQ(HandTiles(t.P(0)), Tiles("123789m 1119p"));
    EXPECT_EQ(t.P(0).drawnCard, Tile("3m"));
}

TEST(MJLogic, KongOnADiscard) {
    MJTable t;
    t.Hand(0, kHand0).Hand(1, kHand1).Hand(2, kHand2Wins).Hand(3, "555s 234p 567p 888p 3p");
    t.Wall("5s 7m");
    // 5s: three in chair 3's hand and the one chair 0 draws.
    t.Draw(0);
    ASSERT_TRUE(t.Send(0, MJ_CMD_OUT, 13));
    ASSERT_EQ(t.Ch(3)[MJ_CHOOSE_GANG], 1);
    // Three matching tiles allow either claim, so both are offered and the chair chooses.
    ASSERT_EQ(t.Ch(3)[MJ_CHOOSE_PENG], 1);
    t.Send(2, MJ_CMD_PASS);
    ASSERT_TRUE(t.Send(3, MJ_CMD_GANG));
    EXPECT_EQ(t.g.GetCurChair(), 3);
    EXPECT_EQ(t.P(3).drawnCard, Tile("7m"));
    // Three tiles leave the hand for the kong, 13 - 3 = 10, and unlike after a pong the tile to
    // discard comes from the wall.
    EXPECT_EQ(t.P(3).handCount, 10);
    const STAND_CARD& st = t.g.GetStandCard()[3];
    EXPECT_EQ(st.kind[0], MJ_STAND_GANG);
    // A claimed meld remembers which chair discarded the tile.
    EXPECT_EQ(st.chair[0], 0);
    EXPECT_EQ(t.g.GetLastAction(), MJ_CMD_GANG);
    EXPECT_EQ(t.g.GetLastOutCard(), MJ_NO_CARD);
    EXPECT_TRUE(t.g.IsAfterGang());
}

TEST(MJLogic, DiscardListsHoldThirtyTwo) {
    MJTable t;
    t.Hand(0, kHand0).Hand(1, kHand1).Hand(2, kHand2Wins).Hand(3, kHand3None).Wall("3m 3m 6s");
    // Starts one below the limit, so one more tile fills the list and the next has to be dropped.
    MJTestAccess::NumTable(t.g, 0) = 31;  // after the wall: the filler entries are not tiles
    MJTestAccess::LastOutCard(t.g) = Tile("2m");
    MJTestAccess::LastOutChair(t.g) = 0;
    t.Draw(0);
    ASSERT_TRUE(t.Send(0, MJ_CMD_OUT, 13));
    EXPECT_EQ(t.g.GetNumTableCards(0), 32);
    EXPECT_EQ(t.g.GetTableCards(0)[31], Tile("2m"));
    // Another chair's discard moves the 3m on; a full list takes nothing more.
    ASSERT_TRUE(t.Send(3, MJ_CMD_OUT, 13));
    EXPECT_EQ(t.g.GetNumTableCards(0), 32);
}

// When the last of two winners fails at settlement, play still goes on.
TEST(MJLogic, AnyWinnerSucceededResumesPlay) {
    MJTable t;
    DealAndDiscard5s(t, kHand2Wins, kHand3Wins);
    // Chair 2 (settled after chair 3) no longer holds a winning hand when settled.
    t.Hand(2, "147m 258m 369s 1s 2s 5s 7s");
    ASSERT_TRUE(t.Send(3, MJ_CMD_HU));
    ASSERT_TRUE(t.Send(2, MJ_CMD_HU));
    EXPECT_TRUE(t.g.IsHuChair(3));
    EXPECT_FALSE(t.g.IsHuChair(2));
    EXPECT_EQ(t.g.GetFalseClaims(2), 1);
    EXPECT_EQ(t.g.GetPhase(), MJ_PHASE_PLAY);
    // Chair 3 has won and is skipped. Chair 2 has not, so it comes next and draws.
    EXPECT_EQ(t.g.GetCurChair(), 2);
    EXPECT_NE(t.P(2).drawnCard, MJ_NO_CARD);
    EXPECT_EQ(t.owner.logicOver, 2);
}

TEST(MJLogic, MissingSuitLimitsOffersAndKongs) {
    MJTable t(true);
    t.Hand(0, kHand0).Hand(1, kHand1).Hand(2, kHand2Wins).Hand(3, kHand3Pong);
    t.Que(0, PAI_TYPE_WAN).Que(1, PAI_TYPE_TONG).Que(2, PAI_TYPE_TONG).Que(3, PAI_TYPE_TIAO);
    t.Wall("5s");
    t.Draw(0);
    // Accepted although chair 0 still holds wan, the suit it declared missing; this discard is not
    // held back for that.
    ASSERT_TRUE(t.Send(0, MJ_CMD_OUT, 13));
    // Chair 3 declared tiao missing: no pong on the 5s.
    EXPECT_EQ(t.Ch(3)[MJ_CHOOSE_PENG], 0);
    EXPECT_EQ(t.Ch(2)[MJ_CHOOSE_HU], 1);

    // No concealed kong of the missing suit is offered.
    MJTable u(true);
    u.Hand(0, kHand0).Hand(1, kHand1).Hand(2, kHand2Wins).Hand(3, kHand3None);
    u.Que(0, PAI_TYPE_TONG).Que(1, PAI_TYPE_TONG).Que(2, PAI_TYPE_TONG).Que(3, PAI_TYPE_WAN);
    u.Wall("1p");
    u.Draw(0);
    EXPECT_EQ(u.Ch(0)[MJ_CHOOSE_PENG], 0);
    // The fourth 1p is there, but tong is the missing suit: the offer flag, the kong list and the
    // command all have to refuse it.
    EXPECT_EQ(u.g.GetGangMine()->count, 0);
    EXPECT_FALSE(u.Send(0, MJ_CMD_ANGANG, Tile("1p")));
}

// The earthly win counts the chair's own draws from the start of the hand: a non-banker's
// self-drawn win on its first draw has it, one on a later draw does not.
TEST(MJLogic, EarthlyWinOnlyOnTheFirstOwnDraw) {
    struct Case {
        const char* what;
        const char* wall;  // chair 3 draws first, then 2, 1, 0 and chair 3 again
        int draws;
        bool earthly;
    };
    const Case cases[] = {
        {"first draw", "5s", 1, true},
        {"second draw", "8m 7m 2s 5m 5s", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MJTable t;
        t.g.InitData();  // a new hand: no chair has drawn yet
        // Chair 2 has three suits and a lone pair of 1s, so no tile on these walls gives it a
        // claim. The same holds for the other chairs until the 5s comes, which keeps the loop
        // below free of answer phases.
        t.Hand(0, kHand0).Hand(1, kHand1).Hand(2, "123m 456m 11s 9s 3p 6p 9p 1p").Hand(3, kHand3Wins);
        MJTestAccess::Banker(t.g) = 0;
        MJTestAccess::FirstRound(t.g) = 1;
        // The banker's extra tile is dealt and not drawn, so it raises no draw count.
        MJTestAccess::Player(t.g, 0).drawnCard = Tile("9m");
        t.Wall(c.wall);
        MJTestAccess::FirstTurn(t.g);
        ASSERT_TRUE(t.Send(0, MJ_CMD_OUT, 13));
        // Each chair discards what it drew until chair 3 is offered its win. In the second row 8m,
        // 7m, 2s and 5m go round once and the 5s is chair 3's second draw.
        while (t.g.GetCurChair() != 3 || t.P(3).state != MJ_STATE_CHOOSE) {
            BYTE cur = t.g.GetCurChair();
            // Ends the test if a discard opens an answer phase or the hand is over, as the loop
            // would have nothing valid to send.
            ASSERT_EQ(t.g.GetPhase(), MJ_PHASE_PLAY);
            ASSERT_TRUE(t.Send(cur, MJ_CMD_OUT, 13));
        }
        EXPECT_EQ(t.g.GetDrawCount(3), c.draws);
        ASSERT_EQ(t.Ch(3)[MJ_CHOOSE_HU], 1);
        ASSERT_TRUE(t.Send(3, MJ_CMD_HU));
        std::vector<BYTE> items = HuItems(t.g.GetHuCurt()[3]);
        // Counts just the earthly item, so other extras in the win do not affect the result.
        EXPECT_EQ(std::count(items.begin(), items.end(), MJ_FAN_DIHU), c.earthly ? 1 : 0);
    }
}
