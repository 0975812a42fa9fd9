// The turn driver on a running scene: deals, the one-second clock in fixed frames, the user's
// buttons and taps, the computer players' answers and the end of the hand.
#include <gtest/gtest.h>

#include "app/CCEManager.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Label.h"
#include "engine/UserDefault.h"
#include "tests/modules/mahjong/table/TableTestSupport.h"

using namespace mjtest;

namespace {

class DeskTest : public TableTest {
  protected:
    // The mode is stored before create() because the desk takes it from there while it is built. A
    // failed create gives nullptr, which the tests check before going on. As a child of the
    // running scene the desk gets the frames that drive its clock.
    GameDeskLayer* place(bool missingSuit) {
        engine::UserDefault::getInstance()->setIntegerForKey("xzdq_value", missingSuit ? 1 : 0);
        GameDeskLayer* desk = GameDeskLayer::create();
        EXPECT_NE(desk, nullptr);
        if (desk) scene_->addChild(desk, 2, 1);
        return desk;
    }
    static BYTE lastOutOf(GameDeskLayer* desk, BYTE chair) {
        CGameLogical* g = desk->GetLogic();
        if (g->GetLastOutChair() == chair) return g->GetLastOutCard();
        int n = g->GetNumTableCards(chair);
        return n ? g->GetTableCards(chair)[n - 1] : MJ_NO_CARD;
    }
};

TEST_F(DeskTest, NoTableWithoutThreeOpponents) {
    // Replaces the three opponents of SetUp. The desk refuses at creation, so there is no
    // half-built table to clean up.
    setOpponents(2);
    EXPECT_EQ(GameDeskLayer::create(), nullptr);
}

TEST_F(DeskTest, PlayersAreTheUserAsMeThenTheOpponents) {
    // 5000000000 is more than 32 bits can hold, so the checks below fail if the score is narrowed
    // on its way to the player data or the label.
    CCEManager::getInstance()->getUser()->score = 5000000000LL;
    GameDeskLayer* desk = place(false);
    ASSERT_NE(desk, nullptr);
    EXPECT_STREQ(desk->GetPlayer(0).nickname, "我");
    EXPECT_STREQ(desk->GetPlayer(2).nickname, "p2");
    // Chair 2 is the second opponent, the one setOpponents gives gender 2.
    EXPECT_EQ(desk->GetPlayer(2).female, 1);
    EXPECT_EQ(desk->GetMarks()->userType(2), 1);
    EXPECT_EQ(desk->GetMarks()->userType(1), 0);
    EXPECT_EQ(desk->GetMarks()->nameLabel(3)->getString(), "p3");
    EXPECT_EQ(desk->GetMarks()->scoreLabel(3)->getString(), "3000");
    EXPECT_EQ(desk->GetMarks()->scoreLabel(0)->getString(), "5000000000");
    EXPECT_EQ(desk->GetPlayer(0).score, 5000000000LL);
    // The user object outlives this test, so its score is put back for the tests that follow.
    CCEManager::getInstance()->getUser()->score = 0;
    // music on entering, every sound stopped on leaving
    const auto& calls = engine::AudioEngine::getInstance()->calls();
    bool music = false;
    for (const auto& c : calls) music = music || (c.op == "play" && c.path == "sound/gaming.mp3" && c.loop);
    EXPECT_TRUE(music);
    // Leaving the scene is what stops the sound, so the last recorded call must be the stop.
    desk->removeFromParent();
    EXPECT_EQ(engine::AudioEngine::getInstance()->calls().back().op, "stopAll");
}

TEST_F(DeskTest, MissingSuitModeWaitsForTheUserHoweverLongTheClockRan) {
    GameDeskLayer* desk = place(true);
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(desk->GetDeskState(), DESK_DINGQUE);
    EXPECT_TRUE(desk->GetActions()->isVisible());
    EXPECT_EQ(desk->GetTimer(), 30);
    // the clock counts down to 0 and then waits
    for (int left : {29, 20, 1, 0}) {
        // Waits for the difference to the next value: 1, 9, 19 and 1 seconds, 30 in total.
        seconds(static_cast<float>(desk->GetTimer() - left));
        EXPECT_EQ(desk->GetTimer(), left);
        EXPECT_EQ(desk->GetTimerSprite()->number()->getString(), std::to_string(left));
    }
    // Time past zero changes nothing: unlike the draw and answer offers, this choice is not made
    // for the user by the clock.
    seconds(15);
    EXPECT_EQ(desk->GetTimer(), 0);
    EXPECT_EQ(desk->GetDeskState(), DESK_DINGQUE);
    EXPECT_EQ(desk->GetLogic()->GetPhase(), MJ_PHASE_DINGQUE);

    ASSERT_TRUE(engine::input::tapNode(desk->GetActions()->button("action_tiao")));
    EXPECT_FALSE(desk->GetActions()->isVisible());
    EXPECT_EQ(desk->GetLogic()->GetDingQue()[0].suit, PAI_TYPE_TIAO);
    EXPECT_TRUE(desk->GetMarks()->queMark(0)->isVisible());
    // The user's suit was the last one needed. The engine moves on within the tap, while the desk
    // follows with its next ticks.
    EXPECT_EQ(desk->GetLogic()->GetPhase(), MJ_PHASE_PLAY);
    // The desk needs one tick to reach the draw state and another to leave it. That is why the
    // tests with a missing suit wait two seconds after arrange where the others wait one.
    seconds(1);
    EXPECT_EQ(desk->GetDeskState(), DESK_MO);
    seconds(1);
    EXPECT_NE(desk->GetDeskState(), DESK_MO);
    EXPECT_EQ(desk->GetActChair(), desk->GetLogic()->GetBanker());
}

TEST_F(DeskTest, AfterDrawOfferClosesThenTheDrawnTileIsDiscardedForTheUser) {
    GameDeskLayer* desk = place(false);
    ASSERT_NE(desk, nullptr);
    const std::string hands[4] = {"555m 123s 456s 789p 1p", "111m 222s 333p 4m 5s 6p 9m",
                                  "777m 888s 999p 2m 3s 4p 6m", "666p 777s 888p 3m 4s 5p 2s"};
    arrange(*desk->GetLogic(), hands, "5m", 0);
    // The fourth 5m completes a concealed kong. The engine reports it in the MJ_CHOOSE_PENG slot,
    // while a kong added to a pong uses MJ_CHOOSE_GANG; the screen shows the kong button for it
    // and not the pong button.
    ASSERT_TRUE(desk->GetLogic()->GetChooseBuf(0)[MJ_CHOOSE_PENG]);

    seconds(1);
    EXPECT_EQ(desk->GetDeskState(), DESK_AFTERMO);
    EXPECT_TRUE(desk->GetActions()->isVisible());
    EXPECT_TRUE(desk->GetActions()->button("action_g")->isVisible());
    EXPECT_FALSE(desk->GetActions()->button("action_p")->isVisible());
    // The offer is still open after 30 seconds and closes with the 31st. The discard then gets a
    // full countdown of its own.
    seconds(30);
    EXPECT_EQ(desk->GetDeskState(), DESK_AFTERMO);
    seconds(1);
    EXPECT_EQ(desk->GetDeskState(), DESK_OUT);
    EXPECT_FALSE(desk->GetActions()->isVisible());
    EXPECT_EQ(desk->GetLogic()->GetLastOutChair(), MJ_NO_CARD);
    seconds(30);
    EXPECT_EQ(desk->GetDeskState(), DESK_OUT);
    seconds(1);
    // The clock discards the drawn 5m. The kong was passed up, so no meld may appear.
    EXPECT_EQ(desk->GetLogic()->GetLastOutChair(), 0);
    EXPECT_EQ(desk->GetLogic()->GetLastOutCard(), Tile("5m"));
    EXPECT_EQ(desk->GetLogic()->GetStandCard()[0].count, 0);
}

TEST_F(DeskTest, KongButtonWithOneCandidateKongsAndDrawsAgain) {
    GameDeskLayer* desk = place(false);
    ASSERT_NE(desk, nullptr);
    const std::string hands[4] = {"555m 123s 456s 789p 1p", "111m 222s 333p 4m 5s 6p 9m",
                                  "777m 888s 999p 2m 3s 4p 6m", "666p 777s 888p 3m 4s 5p 2s"};
    // 5m is the draw that makes the kong and 1s its replacement tile.
    arrange(*desk->GetLogic(), hands, "5m 1s", 0);
    seconds(1);
    ASSERT_EQ(desk->GetDeskState(), DESK_AFTERMO);
    ASSERT_TRUE(engine::input::tapNode(desk->GetActions()->button("action_g")));
    const STAND_CARD& st = desk->GetLogic()->GetStandCard()[0];
    ASSERT_EQ(st.count, 1);
    EXPECT_EQ(st.kind[0], MJ_STAND_ANGANG);
    EXPECT_EQ(desk->GetLogic()->GetPlayerData()[0].drawnCard, Tile("1s"));
    // The replacement 1s gives the user nothing to claim, so the desk goes straight to the
    // discard. The sprite of the drawn tile must already show it, with no tick in between.
    EXPECT_EQ(desk->GetDeskState(), DESK_OUT);
    EXPECT_TRUE(desk->GetMyCards()->cards()[MyCardsBatch::kDrawn]->isVisible());
    EXPECT_EQ(desk->GetMyCards()->cards()[MyCardsBatch::kDrawn]->m_card, Tile("1s"));
}

TEST_F(DeskTest, AFourOfTheMissingSuitIsNoKongCandidate) {
    GameDeskLayer* desk = place(true);
    ASSERT_NE(desk, nullptr);
    // The suit is chosen before arrange, which sets the engine to the play phase itself.
    ASSERT_TRUE(engine::input::tapNode(desk->GetActions()->button("action_wan")));
    const std::string hands[4] = {"1111m 555s 123p 789p", "222m 333s 444p 6m 7s 8p 9m",
                                  "777m 888s 999p 2m 3s 4p 6m", "666p 777s 999s 3m 4s 5p 2s"};
    // After the draw the user holds four 1m of its missing suit and four 5s. Counting both would
    // give two candidates and open the choice.
    arrange(*desk->GetLogic(), hands, "5s 1p", 0);
    seconds(2);
    ASSERT_EQ(desk->GetDeskState(), DESK_AFTERMO);
    ASSERT_TRUE(engine::input::tapNode(desk->GetActions()->button("action_g")));
    // the only kong the engine lists is taken at once, without a choice
    const STAND_CARD& st = desk->GetLogic()->GetStandCard()[0];
    ASSERT_EQ(st.count, 1);
    EXPECT_EQ(st.kind[0], MJ_STAND_ANGANG);
    EXPECT_EQ(st.card[0], Tile("5s"));
    EXPECT_EQ(desk->GetLogic()->GetPlayerData()[0].drawnCard, Tile("1p"));
    EXPECT_EQ(desk->GetDeskState(), DESK_OUT);
}

TEST_F(DeskTest, TapDiscardsTheTouchedTile) {
    GameDeskLayer* desk = place(false);
    ASSERT_NE(desk, nullptr);
    const std::string hands[4] = {"159m 123s 456s 789p 1p", "111m 222s 333p 4m 5s 6p 9m",
                                  "777m 888s 999p 2m 3s 4p 6m", "666p 777s 888p 3m 4s 5p 2s"};
    // 8m makes neither a win nor a kong with this hand, so no offer delays the discard.
    arrange(*desk->GetLogic(), hands, "8m", 0);
    seconds(1);
    ASSERT_EQ(desk->GetDeskState(), DESK_OUT);
    // the leftmost tile is the lowest wan
    MyCardSprite* left = nullptr;
    for (MyCardSprite* s : desk->GetMyCards()->cards())
        if (s->isVisible() && s->m_position == 0) left = s;
    // Position is the place on screen and not the index in cards(), hence the search for the
    // visible tile at 0.
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->m_card, Tile("1m"));
    ASSERT_TRUE(engine::input::tapNode(left));
    EXPECT_EQ(desk->GetLogic()->GetLastOutChair(), 0);
    EXPECT_EQ(desk->GetLogic()->GetLastOutCard(), Tile("1m"));
    // The tile thrown came from the hand, so the drawn 8m has to move in among the concealed
    // tiles.
    EXPECT_EQ(desk->GetLogic()->GetPlayerData()[0].drawnCard, MJ_NO_CARD);
}

TEST_F(DeskTest, UserWhoLetsTheAnswerTimeRunOutPasses) {
    GameDeskLayer* desk = place(false);
    ASSERT_NE(desk, nullptr);
    CGameLogical& g = *desk->GetLogic();
    const std::string hands[4] = {"55m 123s 456s 789p 12p", "111m 222s 333p 4m 6s 7p 9m",
                                  "777m 888s 999p 2m 3s 4p 6m", "666p 777s 888p 3m 4s 5p 2s"};
    // Chair 0 holds a pair of 5m and chair 1 draws a third. 9s is the tile that follows.
    arrange(g, hands, "5m 9s", 1);
    seconds(1);
    ASSERT_EQ(desk->GetDeskState(), DESK_OUT);
    ASSERT_EQ(desk->GetActChair(), 1);
    // The 13 concealed tiles have indexes 0 to 12, so 13 is the drawn 5m. Chair 1 has no other 5m,
    // and the pong offered to the user depends on it.
    BYTE out[1] = {13};
    // The message goes straight to the engine, before the robot's own waiting time is over. The
    // desk learns of it from the engine and switches to DESK_LOGIC within the call.
    ASSERT_TRUE(g.OnGameMessage(1, MJ_CMD_OUT, out, 1));  // the robot's discard, sent for it
    EXPECT_EQ(desk->GetDeskState(), DESK_LOGIC);
    seconds(1);
    EXPECT_EQ(desk->GetDeskState(), DESK_ANSWER);
    EXPECT_TRUE(desk->GetActions()->button("action_p")->isVisible());
    // The answer also lasts 30 full seconds; the 31st passes for the user.
    seconds(30);
    EXPECT_EQ(desk->GetDeskState(), DESK_ANSWER);
    EXPECT_EQ(g.GetPhase(), MJ_PHASE_ANSWER);
    seconds(1);
    EXPECT_EQ(g.GetStandCard()[0].count, 0);
    EXPECT_EQ(g.GetPhase(), MJ_PHASE_PLAY);
    // Turns run downwards through the chairs, so chair 0 follows chair 1.
    EXPECT_EQ(g.GetCurChair(), 0);  // the user draws next
    seconds(1);
    EXPECT_EQ(desk->GetActChair(), 0);
    EXPECT_EQ(g.GetPlayerData()[0].drawnCard, Tile("9s"));
}

TEST_F(DeskTest, PongButtonTakesTheDiscard) {
    GameDeskLayer* desk = place(false);
    ASSERT_NE(desk, nullptr);
    CGameLogical& g = *desk->GetLogic();
    const std::string hands[4] = {"55m 123s 456s 789p 12p", "111m 222s 333p 4m 6s 7p 9m",
                                  "777m 888s 999p 2m 3s 4p 6m", "666p 777s 888p 3m 4s 5p 2s"};
    // The same layout as in the test before, with the pong taken this time.
    arrange(g, hands, "5m 9s", 1);
    seconds(1);
    BYTE out[1] = {13};
    ASSERT_TRUE(g.OnGameMessage(1, MJ_CMD_OUT, out, 1));
    seconds(1);
    ASSERT_EQ(desk->GetDeskState(), DESK_ANSWER);
    ASSERT_TRUE(engine::input::tapNode(desk->GetActions()->button("action_p")));
    // The meld exists as soon as the tap returns; nobody else can claim this tile.
    ASSERT_EQ(g.GetStandCard()[0].count, 1);
    EXPECT_EQ(g.GetStandCard()[0].kind[0], MJ_STAND_PENG);
    seconds(1);
    // A pong brings no draw, so the next tick goes directly to the user's discard.
    EXPECT_EQ(desk->GetDeskState(), DESK_OUT);
    EXPECT_EQ(desk->GetActChair(), 0);
}

TEST_F(DeskTest, AddedKongWaitsForTheChairThatCanRobIt) {
    GameDeskLayer* desk = place(false);
    ASSERT_NE(desk, nullptr);
    CGameLogical& g = *desk->GetLogic();
    // The pong has to be there before arrange, because setHand takes three tiles off the count for
    // it. The hand below therefore lists ten tiles.
    MJTestAccess::AddStand(g, 0, MJ_STAND_PENG, 2, Tile("5m"));
    const std::string hands[4] = {"123s 456s 789p 1p", "34m 111s 222s 333s 99s", "777m 888s 999p 2m 2p 4p 6m",
                                  "666p 777s 888p 3m 4s 5p 1p"};
    // The drawn 5m would turn the pong into a kong. Chair 1 holds 34m with three complete sets of
    // sticks and a pair, so the same 5m completes its hand.
    arrange(g, hands, "5m 9s 8s", 0);
    ASSERT_TRUE(g.GetChooseBuf(0)[MJ_CHOOSE_GANG]);
    seconds(1);
    ASSERT_EQ(desk->GetDeskState(), DESK_AFTERMO);
    ASSERT_TRUE(engine::input::tapNode(desk->GetActions()->button("action_g")));
    // the kong is offered to the others first: no replacement tile yet
    EXPECT_EQ(g.GetPhase(), MJ_PHASE_ANSWER);
    EXPECT_EQ(desk->GetDeskState(), DESK_LOGIC);
    EXPECT_EQ(g.GetPlayerData()[0].drawnCard, MJ_NO_CARD);
    // Chair 1 is a computer player and takes the win with the next tick.
    seconds(1);
    EXPECT_TRUE(g.IsHuChair(1));
    // A robbed kong is recorded as a self-draw, which HandChecker::TrackWins has to allow for.
    EXPECT_EQ(g.GetHuCurt()[1].kind, MJ_HU_ZIMO);
    seconds(1);
    EXPECT_TRUE(desk->GetMarks()->huMark(1)->isVisible());
}

// Runs the table with the user leaving every choice to the clock.
TEST_F(DeskTest, RobotsDiscardAfterTwoToSixSecondsAndTheHandEndsWithTheResultPanel) {
    GameDeskLayer* desk = place(false);
    ASSERT_NE(desk, nullptr);
    int robotTurns = 0;
    // -1 while no robot is choosing a discard; otherwise the number of frames the current turn has
    // lasted.
    int since = -1;  // frames of the robot's current discard turn
    bool opened = false;
    int before = -1;  // the state of the frame before the panel opened
    // Stops after 5000 seconds of table time if the hand does not end.
    for (int frame = 0; frame < 4 * 5000 && !opened; ++frame) {
        before = desk->GetDeskState();
        // Read before the frame is run, so the first frame of a turn starts the count at 0 and the
        // frame after its end closes it.
        bool robotTurn = desk->GetDeskState() == DESK_OUT && desk->GetActChair() != 0;
        if (robotTurn && since < 0) since = 0;
        if (!robotTurn && since >= 0) {
            ++robotTurns;
            // Four frames make a second, so a turn has to last between 8 and 24 frames.
            EXPECT_GE(since, 4 * 2) << "robot discarded in the first second";
            EXPECT_LE(since, 4 * 6) << "robot waited too long";
            since = -1;
        }
        testsupport::stepFrames(1, 0.25f);
        if (since >= 0) ++since;
        for (engine::Node* n : scene_->getChildren())
            if (n->getName() == "resultRoot") opened = true;
    }
    ASSERT_TRUE(opened);
    EXPECT_EQ(before, DESK_LOGIC);  // opened by the tick after the last engine result
    // Guards against a hand that ends before the timing above has been checked a fair number of
    // times.
    EXPECT_GT(robotTurns, 10);
    EXPECT_EQ(desk->GetDeskState(), DESK_OVER);
    EXPECT_EQ(desk->GetLogic()->GetPhase(), MJ_PHASE_OVER);
    EXPECT_FALSE(desk->GetTimerSprite()->isVisible());
    engine::Node* result = nullptr;
    for (engine::Node* n : scene_->getChildren())
        if (n->getName() == "resultRoot") result = n;
    ASSERT_NE(result, nullptr);
    // The panel reads the result from the desk's own engine, so the desk must stay alive while the
    // panel is shown.
    EXPECT_EQ(result->getUserData(), desk->GetLogic());
    // the panel names the chairs as the table does
    result->visit([](engine::Node* n) {
        // Nodes that are not labels give a null pointer and are passed over.
        auto* l = dynamic_cast<engine::Label*>(n);
        if (l && l->getName() == "l1") {
            // rfind with position 0 can match at the start alone, so this tests for a prefix and
            // allows text after the name.
            EXPECT_EQ(l->getString().rfind("我", 0), 0u) << l->getString();
        }
        if (l && l->getName() == "l3") {
            EXPECT_EQ(l->getString().rfind("p2", 0), 0u) << l->getString();
        }
    });
    // the tick has stopped
    int state = desk->GetDeskState();
    // Five more seconds would change the state if the clock were still running.
    seconds(5);
    EXPECT_EQ(desk->GetDeskState(), state);
}

}  // namespace

namespace {

// Adds nothing to DeskTest but a name of its own for the tests on longer stretches of play.
class DeskHandTest : public DeskTest {};

// A robot whose first kong candidate is a four of its missing suit (which the engine would
// refuse) discards its drawn tile instead, and the hand goes on.
TEST_F(DeskHandTest, ARobotFallsBackToADiscardInsteadOfAMissingSuitKong) {
    GameDeskLayer* desk = place(true);
    ASSERT_NE(desk, nullptr);
    ASSERT_TRUE(engine::input::tapNode(desk->GetActions()->button("action_tong")));
    CGameLogical& g = *desk->GetLogic();
    const std::string hands[4] = {"123m 456m 789m 11s 23s", "1111m 555s 234p 789p",
                                  "777m 888s 999p 2m 3s 4p 6m", "666p 777s 999s 3m 4s 5p 2s"};
    // One tile for each turn: 8m for the user, 9m for chair 3, 1p for chair 2 and 5s for chair 1.
    arrange(g, hands, "8m 9m 1p 5s", 0);
    // The robots chose their suits before these hands were written, so chair 1's is set here to
    // make its four 1m unusable for a kong.
    MJTestAccess::DingQue(g)[1].suit = PAI_TYPE_WAN;
    seconds(2);
    ASSERT_EQ(desk->GetDeskState(), DESK_OUT);
    // The user holds no tong, its missing suit, so any tile may go. Throwing the drawn 8m leaves
    // the hand as written.
    ASSERT_TRUE(engine::input::tapNode(desk->GetMyCards()->cards()[MyCardsBatch::kDrawn]));
    ASSERT_EQ(g.GetLastOutChair(), 0);
    // chair 3 and chair 2 take their turns; chair 1 draws 5s with its concealed kong offered
    ASSERT_TRUE(testsupport::stepUntil(
        [&] { return g.GetCurChair() == 1 && g.GetPlayerData()[1].drawnCard != MJ_NO_CARD; }, 4 * 30, 0.25f));
    // The offer is real: the drawn 5s joins three others. What stands in the way is the four of 1m
    // found ahead of it.
    ASSERT_EQ(g.GetChooseBuf(1)[MJ_CHOOSE_PENG], 1);
    ASSERT_TRUE(testsupport::stepUntil([&] { return g.GetLastOutChair() == 1; }, 4 * 10, 0.25f));
    EXPECT_EQ(g.GetStandCard()[1].count, 0);
    EXPECT_EQ(g.GetLastOutCard(), Tile("5s"));
    // The drawn tile went out again, so the concealed hand keeps its 13 tiles.
    EXPECT_EQ(g.GetPlayerData()[1].handCount, 13);
}

// A kong the engine refuses leaves the robot to discard, within its usual 2 to 6 seconds.
TEST_F(DeskHandTest, ARobotWhoseKongIsRefusedDiscardsInstead) {
    GameDeskLayer* desk = place(true);
    ASSERT_NE(desk, nullptr);
    ASSERT_TRUE(engine::input::tapNode(desk->GetActions()->button("action_tong")));
    CGameLogical& g = *desk->GetLogic();
    // With two 5s and a drawn 9s, the four 1m are the one set of four in this hand.
    const std::string hands[4] = {"123m 456m 789m 11s 23s", "1111m 556s 234p 789p",
                                  "777m 888s 999p 2m 3s 4p 6m", "666p 777s 999s 3m 4s 5p 2s"};
    arrange(g, hands, "9s", 1);
    MJTestAccess::DingQue(g)[1].suit = PAI_TYPE_WAN;
    ASSERT_TRUE(testsupport::stepUntil(
        [&] { return desk->GetDeskState() == DESK_OUT && desk->GetActChair() == 1; }, 4 * 3, 0.25f));
    // The engine lists no kong for this turn, so the request below comes from the test alone.
    ASSERT_EQ(g.GetGangMine()->count, 0);
    MJDeskTestAccess::ChooseKong(*desk, 1, Tile("1m"));
    // A refusal must leave both sides as they were: no meld in the engine, and the desk still
    // waiting for the discard.
    EXPECT_EQ(g.GetStandCard()[1].count, 0);
    EXPECT_EQ(desk->GetDeskState(), DESK_OUT);
    // Seven seconds leave a margin over the longest waiting time of a robot.
    ASSERT_TRUE(testsupport::stepUntil([&] { return g.GetLastOutChair() == 1; }, 4 * 7, 0.25f))
        << "the robot did not discard";
    EXPECT_EQ(CGameLogical::GetCardType(g.GetLastOutCard()), PAI_TYPE_WAN);  // its missing suit first
    EXPECT_EQ(g.GetPlayerData()[1].handCount, 13);
}

// Whole hands through the screens: the user taps every win, kong and pong it is offered and
// discards by tapping, over several seeds, with and without the missing suit.
TEST_F(DeskHandTest, WholeHandsWithAUserWhoTaps) {
    // Collected over twelve hands, six seeds in two modes, because a single hand need not offer a
    // win, a kong and a pong.
    TapCounts counts;
    for (bool missingSuit : {false, true}) {
        for (long seed : {1, 2, 3, 4, 5, 6}) {
            SCOPED_TRACE(std::string(missingSuit ? "missing suit, seed " : "seed ") + std::to_string(seed));
            // Seeding again before the desk is created makes a hand depend on its own seed and not
            // on the hands before it, so a failing one can be run alone.
            random_.Seed(seed);
            GameDeskLayer* desk = place(missingSuit);
            ASSERT_NE(desk, nullptr);
            bool over = false;
            playByTapping(desk, &counts, &over);
            CGameLogical& g = *desk->GetLogic();
            // Also catches a tap that failed inside playByTapping, which returns early and leaves
            // over false.
            ASSERT_TRUE(over) << "the hand did not end";
            EXPECT_EQ(g.GetPhase(), MJ_PHASE_OVER);
            int sum = 0;
            for (int c = 0; c < 4; ++c) sum += g.GetScore()[c].score;
            // What the winners gain is what the others lose.
            EXPECT_EQ(sum, 0) << "the hand's money does not add up";
            // removeFromParent changes the scene's list of children, so the loop runs over a copy.
            // Desk and panel go together, and g must not be used after this.
            for (engine::Node* n :
                 std::vector<engine::Node*>(scene_->getChildren().begin(), scene_->getChildren().end()))
                n->removeFromParent();
            // The empty scene gets one frame before the next desk is placed.
            testsupport::stepFrames(1, 0.25f);
        }
    }
    EXPECT_GT(counts.wins, 0);
    EXPECT_GT(counts.kongs, 0);
    EXPECT_GT(counts.pongs, 0);
    EXPECT_GT(counts.discards, 50);
}

}  // namespace
