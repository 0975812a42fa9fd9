// The computer player's missing suit, answers, kongs and discards on chosen hands.
#include <gtest/gtest.h>

#include "modules/mahjong/CommonFunction.h"
#include "modules/mahjong/Robot.h"
#include "tests/modules/mahjong/MJTestSupport.h"

namespace {

// Chair 1's 13 tiles and drawn tile; the robot decides for chair 1.
struct RobotTable {
    // The robot is given the address of this fixture's own game once, here. Its later calls name
    // no table, so they decide on whatever the test has since set up through t. Because t is
    // declared before robot, it is built first.
    explicit RobotTable(bool missingSuit = true) : t(missingSuit) { robot.Init(&t.g, 1); }

    // Writes the tiles straight into chair 1's state, with no draw from the wall. An empty drawn
    // string leaves MJ_NO_CARD, as when answering another chair's discard. Returning the fixture
    // lets a test set the missing suit through .t in the same statement.
    RobotTable& Hand(const std::string& hand, const std::string& drawn) {
        t.Hand(1, hand);
        MJTestAccess::Player(t.g, 1).drawnCard = drawn.empty() ? MJ_NO_CARD : Tile(drawn);
        return *this;
    }

    // Chooses the discard and checks that the engine's hand is untouched and that the
    // position names the chosen tile.
    BYTE Discard() {
        // The whole player record is compared byte for byte, so a change to the drawn tile or
        // another field fails just like a change to the hand tiles.
        PLAYER_DATA before = t.P(1);
        robot.ChoosingOutCard();
        EXPECT_EQ(0, std::memcmp(&before, &t.P(1), sizeof(PLAYER_DATA))) << "hand changed";
        BYTE pos = robot.GetOutIndex();
        // Position 13 is the drawn tile and lower positions count through the hand, so the last of
        // 13 held tiles is 12.
        BYTE card = pos == 13 ? t.P(1).drawnCard : MJTestAccess::CardAtPosition(t.g, 1, pos);
        EXPECT_EQ(card, robot.GetOutCard()) << "position " << int(pos);
        return robot.GetOutCard();
    }

    MJTable t;
    Robot robot;
};

}  // namespace

TEST(MJRobot, InitDefaults) {
    MJTable t;
    Robot r;
    // Until a choice is made, card and position both hold MJ_NO_CARD. The level starts at 4, so
    // tests of weaker play must lower it after Init.
    r.Init(&t.g, 2);
    EXPECT_EQ(r.GetAILevel(), 4);
    EXPECT_EQ(r.GetChair(), 2);
    EXPECT_EQ(r.GetOutCard(), MJ_NO_CARD);
    EXPECT_EQ(r.GetOutIndex(), MJ_NO_CARD);
    r.SetAILevel(1);
    EXPECT_EQ(r.GetAILevel(), 1);
}

TEST(MJRobot, MissingSuitIsTheShortestSuit) {
    struct Case {
        const char* hand;
        BYTE suit;
    };
    // On a tie the earlier of wan (m), tiao (s) and tong (p) is given up: counts 4, 5, 4 give wan
    // and 5, 4, 4 give tiao. A suit with no tiles counts as zero and is the shortest, as in 7, 6,
    // 0.
    const Case cases[] = {
        {"1234m 12345s 1234p", PAI_TYPE_WAN},   // wan and tong tie: wan
        {"12345m 1234s 1234p", PAI_TYPE_TIAO},  // tiao and tong tie: tiao
        {"12345m 12345s 123p", PAI_TYPE_TONG}, {"1234567m 123456s", PAI_TYPE_TONG},
        {"1234m 1234s 12345p", PAI_TYPE_WAN},
    };
    for (const Case& c : cases) {
        RobotTable r;
        r.Hand(c.hand, "");
        EXPECT_EQ(r.robot.DingQue(), c.suit) << c.hand;
    }
}

TEST(MJRobot, AnswersToADiscard) {
    struct Case {
        const char* name;
        const char* hand;
        const char* discard;
        int que;
        // The offers are handed to the robot as given, so each row tests only which one it picks
        // or declines.
        bool pong, kong, win;
        int expected;
    };
    // Where kong and pong are both offered, the kong is taken, even with a ready hand: 555s 9s
    // still waits on 9s once 5s is konged. A pong is refused when ready, since 46s with the pair
    // 55s already waits on 5s, but taken when 79m and 189s still leave two gaps.
    const Case cases[] = {
        {"win before pong", "123m 456m 789m 55s 46s", "5s", PAI_TYPE_TONG, true, false, true, MJ_CMD_HU},
        {"kong", "123m 456m 789m 555s 9s", "5s", PAI_TYPE_TONG, true, true, false, MJ_CMD_GANG},
        {"no kong of the missing suit", "123m 456m 789m 555s 9s", "5s", PAI_TYPE_TIAO, true, true, false,
         MJ_CMD_PASS},
        {"pong", "123m 456m 79m 55s 189s", "5s", PAI_TYPE_TONG, true, false, false, MJ_CMD_PENG},
        {"no pong when ready", "123m 456m 789m 55s 46s", "5s", PAI_TYPE_TONG, true, false, false,
         MJ_CMD_PASS},
        {"no pong of the missing suit", "123m 456m 79m 55s 189s", "5s", PAI_TYPE_TIAO, true, false, false,
         MJ_CMD_PASS},
        {"nothing offered", "123m 456m 79m 55s 189s", "2p", PAI_TYPE_TONG, false, false, false, MJ_CMD_PASS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RobotTable r;
        r.Hand(c.hand, "").t.Que(1, c.que);
        // The hand and missing suit were written directly, so chair 1's list is built by hand once
        // both are in place and before the robot answers.
        r.t.g.InitHuList(1);
        // ChoosingCommon receives only the three offers, so the tile in question has to be put
        // into the game.
        MJTestAccess::LastOutCard(r.t.g) = Tile(c.discard);
        EXPECT_EQ(r.robot.ChoosingCommon(c.pong, c.kong, c.win), c.expected);
    }
}

TEST(MJRobot, AnswersAfterItsOwnDraw) {
    struct Case {
        const char* name;
        const char* meld;  // a pong, or "" for none
        const char* hand;
        const char* drawn;
        bool concealed, added, win;
        int expected;
        const char* tile;
        // 13 means the drawn tile and 255 means no position. Concealed kongs are named by tile
        // alone, while an added kong with the drawn tile reports 13.
        BYTE position;
    };
    // A concealed kong outranks a win when both are offered. It may use four tiles already in
    // hand, as with 1111m while 9s is drawn. In the missing suit the kong is declined and its
    // drawn tile is discarded instead.
    const Case cases[] = {
        {"kong before a win", "", "123m 456m 789m 111s 2s", "1s", true, false, true, MJ_CMD_ANGANG, "1s",
         255},
        {"four in hand", "", "1111m 456m 789m 23s 5s", "9s", true, false, false, MJ_CMD_ANGANG, "1m", 255},
        {"added kong", "5s", "123m 456m 789m 9s", "5s", false, true, false, MJ_CMD_MINGGANG, "5s", 13},
        {"kong of the missing suit is discarded", "", "123m 456m 789m 2s 555p", "5p", true, false, false,
         MJ_CMD_OUT, "5p", 13},
        {"win only", "", "123m 456m 789m 55s 46s", "5s", false, false, true, MJ_CMD_HU, "", 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RobotTable r;
        if (*c.meld) r.t.Meld(1, MJ_STAND_PENG, c.meld, 2);
        r.Hand(c.hand, c.drawn).t.Que(1, PAI_TYPE_TONG);
        EXPECT_EQ(r.robot.ChoosingCommonAfterMo(c.concealed, c.added, c.win), c.expected);
        // An empty tile means the chosen card is not checked, as for a win. The position is still
        // checked in every row.
        if (*c.tile) {
            EXPECT_EQ(r.robot.GetOutCard(), Tile(c.tile));
        }
        EXPECT_EQ(r.robot.GetOutIndex(), c.position);
    }
    // Nothing offered: a discard chosen as usual.
    RobotTable r;
    // With no offers the answer here is a discard, where ChoosingCommon would pass. The drawn 2p
    // is of the missing suit, so it goes and the ready hand stays whole.
    r.Hand("123m 456m 789m 55s 46s", "2p").t.Que(1, PAI_TYPE_TONG);
    EXPECT_EQ(r.robot.ChoosingCommonAfterMo(false, false, false), MJ_CMD_OUT);
    EXPECT_EQ(r.robot.GetOutCard(), Tile("2p"));
    EXPECT_EQ(r.robot.GetOutIndex(), 13);
}

TEST(MJRobot, KongCandidatesInOrder) {
    // Left uninitialised on purpose: the checks on all four slots show that unused ones are filled
    // with 255.
    BYTE out[4];
    MJTable t;
    // 1m is four in hand, 3m is three plus the drawn tile, and 5s extends the pong. Concealed
    // kongs are listed first, so the drawn 3m still comes before 5s.
    t.Meld(1, MJ_STAND_PENG, "5s", 2).Hand(1, "1111m 333m 5s 99p");
    MJTestAccess::Player(t.g, 1).drawnCard = Tile("3m");
    CommonFunction::GetAGEnableCards(t.P(1), t.g.GetStandCard()[1], true, out);
    EXPECT_EQ(std::vector<BYTE>(out, out + 4), (std::vector<BYTE>{Tile("1m"), Tile("3m"), Tile("5s"), 255}));
    // The false flag drops tiles that extend a pong. The buffer still holds 5s from the first
    // call, so its third slot must be overwritten with 255.
    CommonFunction::GetAGEnableCards(t.P(1), t.g.GetStandCard()[1], false, out);
    EXPECT_EQ(std::vector<BYTE>(out, out + 4), (std::vector<BYTE>{Tile("1m"), Tile("3m"), 255, 255}));

    // The drawn tile extending a pong comes last.
    MJTable u;
    u.Meld(1, MJ_STAND_PENG, "5s", 2).Meld(1, MJ_STAND_PENG, "7p", 2).Hand(1, "1111m 5s 99p");
    MJTestAccess::Player(u.g, 1).drawnCard = Tile("7p");
    CommonFunction::GetAGEnableCards(u.P(1), u.g.GetStandCard()[1], true, out);
    EXPECT_EQ(std::vector<BYTE>(out, out + 4), (std::vector<BYTE>{Tile("1m"), Tile("5s"), Tile("7p"), 255}));
    // The test is whether the tile matches an exposed pong. Four 1m in hand do not qualify.
    EXPECT_TRUE(CommonFunction::IsWangGangCard(Tile("7p"), u.g.GetStandCard()[1]));
    EXPECT_FALSE(CommonFunction::IsWangGangCard(Tile("1m"), u.g.GetStandCard()[1]));
}

TEST(MJRobot, MissingSuitTilesGoFirst) {
    struct Case {
        const char* name;
        const char* hand;
        const char* drawn;
        const char* expected;
    };
    // The drawn 7p goes before 3p although it is higher, so the drawn tile is looked at before the
    // hand is searched from its lowest tile.
    const Case cases[] = {
        {"the drawn missing-suit tile first", "123m 456m 789m 3p 9p 5s 6s", "7p", "7p"},
        {"then the lowest in hand", "123m 456m 789m 3p 9p 5s 6s", "1s", "3p"},
        {"none left: the usual choice", "123m 456m 789m 11m 2s 5s", "9s", "9s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RobotTable r;
        r.Hand(c.hand, c.drawn).t.Que(1, PAI_TYPE_TONG);
        EXPECT_EQ(r.Discard(), Tile(c.expected));
    }
}

// Without the missing-suit rule the robot thins its hand to two suits.
TEST(MJRobot, ThinsToTwoSuits) {
    struct Case {
        const char* name;
        std::vector<const char*> melds;
        const char* hand;
        const char* drawn;
        const char* expected;
    };
    // In each row the lowest tile of the unwanted suit goes, drawn or not: in the first, 5p leaves
    // and the drawn 9p stays. Four wan against four tiao gives up wan, hence 1m. Melds fix which
    // suits are kept: with a 5m pong the drawn 1m stays and the choice is between tiao and tong,
    // and with 5m and 6s pongs the lone 3p goes.
    const Case cases[] = {
        {"fewest: tong when not more", {}, "123456m 2345s 567p", "9p", "5p"},
        {"fewest: tiao when strictly fewer", {}, "12345m 234s 56789p", "1s", "1s"},
        {"wan kept on a tie with tiao", {}, "1234m 2345s 56789p", "9p", "1m"},
        {"meld suit absent from the hand", {"5m"}, "2345s 56789p 1p", "6s", "2s"},
        {"all three held, tong first on a tie", {"5m"}, "23456s 5678p 9p", "1m", "5p"},
        {"meld suits cover two", {"5m", "6s"}, "77m 3p 6789m", "8m", "3p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RobotTable r(false);
        for (const char* m : c.melds) r.t.Meld(1, MJ_STAND_PENG, m, 2);
        r.Hand(c.hand, c.drawn);
        EXPECT_EQ(r.Discard(), Tile(c.expected));
    }
}

TEST(MJRobot, UselessTerminalsGoFirst) {
    RobotTable r;
    r.robot.SetAILevel(2);
    r.Hand("123m 456m 789m 11m 5s 9s", "2s").t.Que(1, PAI_TYPE_TONG);
    EXPECT_EQ(r.Discard(), Tile("9s"));
    // The hand's last tile is 9s, at position 12; the drawn 2s would be 13.
    EXPECT_EQ(r.robot.GetOutIndex(), 12);
    // Levels: sets 0, the pair next to nothing 3, the three singles 13.
    const BYTE* wan = r.robot.GetLevels();
    // Each suit's list opens with its tile count, followed by one level per tile in ascending
    // order. Here 11 is 1m three times plus 2m to 9m: the first 1m belongs to 123m and the other
    // two form the pair.
    EXPECT_EQ(wan[0], 11);
    EXPECT_EQ(std::vector<BYTE>(wan + 1, wan + 12), (std::vector<BYTE>{0, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The tiao list starts MJ_LIST_LEN after the wan list. Its count of 3 includes the drawn 2s,
    // and 2s, 5s and 9s tie at 13, so being a terminal decides for 9s.
    const BYTE* tiao = r.robot.GetLevels() + MJ_LIST_LEN;
    EXPECT_EQ(std::vector<BYTE>(tiao, tiao + 4), (std::vector<BYTE>{3, 13, 13, 13}));
}

TEST(MJRobot, NeighboursRankByTheTilesThatCompleteThem) {
    RobotTable r;
    r.robot.SetAILevel(2);
    // 1s 1s pair; 5s-7s gap (needs 6s), 7s-9s gap (needs 8s): every unmatched tile is level 8,
    // and the terminal goes first.
    r.Hand("123m 456m 789m 11s 5s 9s", "7s").t.Que(1, PAI_TYPE_TONG);
    EXPECT_EQ(r.Discard(), Tile("9s"));
    const BYTE* tiao = r.robot.GetLevels() + MJ_LIST_LEN;
    EXPECT_EQ(std::vector<BYTE>(tiao, tiao + 6), (std::vector<BYTE>{5, 3, 3, 8, 8, 8}));
}

TEST(MJRobot, XiangJinLevels) {
    struct Case {
        BYTE level;
        int seen;
        bool pair;
        BYTE expected;
    };
    // Without a pair, each level that changes in these rows becomes 4 plus the seen count: 0 gives
    // 4, 8 gives 12 and 4 gives 8. At four seen, 8, 9 and 13 all end at 8 while 6 stays. Nine seen
    // leaves level 2 alone, and a pair gives 3.
    const Case cases[] = {
        {2, 9, false, 2},  {2, 0, false, 4}, {2, 8, false, 12}, {1, 3, true, 3},  {3, 3, true, 3},
        {13, 4, false, 8}, {8, 4, false, 8}, {9, 4, false, 8},  {6, 4, false, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Robot::DealWithOutXiangJinLevel(c.level, c.seen, c.pair), c.expected)
            << int(c.level) << " " << c.seen;
}

// Keeping a ready hand: which discard leaves the most live waits, by AI level.
TEST(MJRobot, KeepsTheReadyHandWithMoreLiveWaits) {
    struct Case {
        const char* name;
        BYTE level;
        const char* expected;
    };
    // Discarding 3s waits on 6s (three on the table), discarding 7s waits on 4s (all four in
    // another hand, none in the wall).
    const Case cases[] = {
        {"counting the wall", 4, "3s"},
        {"counting what is seen", 3, "7s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RobotTable r;
        r.robot.SetAILevel(c.level);
        r.Hand("123m 456m 789m 3s 5s 99s", "7s").t.Que(1, PAI_TYPE_TONG);
        // At level 3 the four 4s in chair 2's concealed hand still look live, so waiting on 4s
        // beats 6s, of which three are discarded. Level 4 finds no 4s left and keeps the 6s wait.
        r.t.Hand(2, "4444s 123p 456p 789p").Discards(3, "666s").Wall("");
        EXPECT_EQ(r.Discard(), Tile(c.expected));
    }
    // Equal waits at either level: the first removal in list order is kept.
    for (BYTE level : {3, 4}) {
        SCOPED_TRACE(int(level));
        RobotTable tie;
        tie.robot.SetAILevel(level);
        // No other chair holds or has discarded 4s or 6s here, so neither wait is ahead.
        tie.Hand("123m 456m 789m 3s 5s 99s", "7s").t.Que(1, PAI_TYPE_TONG);
        tie.t.Wall("");
        EXPECT_EQ(tie.Discard(), Tile("3s"));
    }
    // Below level 3 the robot does not look for a ready hand.
    RobotTable r;
    r.robot.SetAILevel(2);
    // This is the same table on which level 3 throws 7s, so 3s shows that the wait count played no
    // part.
    r.Hand("123m 456m 789m 3s 5s 99s", "7s").t.Que(1, PAI_TYPE_TONG);
    r.t.Hand(2, "4444s 123p 456p 789p").Discards(3, "666s").Wall("");
    EXPECT_EQ(r.Discard(), Tile("3s"));
}

TEST(MJRobot, DiscardGoesThroughTheEngine) {
    MJTable t(true);
    t.Hand(0, "111p 123m 789m 78s 99p").Hand(1, "123m 456m 789m 3p 9p 5s 6s");
    t.Hand(2, "456m 789m 46s 789s 99s").Hand(3, "234p 567p 888p 33p 12s");
    t.Que(0, 0).Que(1, PAI_TYPE_TONG).Que(2, PAI_TYPE_TONG).Que(3, 1).Wall("1s");
    // The drawn tile comes from the wall through the engine here, unlike in RobotTable::Hand.
    t.Draw(1);
    Robot r;
    r.Init(&t.g, 1);
    r.ChoosingOutCard();
    // The engine is sent the position, not the tile, so this checks that both sides number the
    // hand alike. Afterwards the drawn 1s has joined the hand in place of 3p.
    ASSERT_TRUE(t.Send(1, MJ_CMD_OUT, r.GetOutIndex()));
    EXPECT_EQ(t.g.GetLastOutCard(), Tile("3p"));
    EXPECT_EQ(HandTiles(t.P(1)), Tiles("123456789m 156s 9p"));
}
