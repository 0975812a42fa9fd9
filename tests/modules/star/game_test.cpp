// The star game end to end: launched through its bus function, played by injected taps on small
// boards, props, the end of a game with its score post and result panel, and leaving.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/FunctionFactory.h"
#include "app/GameLaunchers.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "tests/modules/star/StarGameFixture.h"

using startest::board;
using startest::StarGameTest;

namespace {

TEST_F(StarGameTest, LauncherOpensTheGameForAKnownZoneOnly) {
    STARGameLauncher launcher;
    struct Case {
        const char* argument;
        bool opens;
    };
    // The argument needs two pieces, a numeric zone and a room, and the zone has to be in the data
    // model.
    const Case cases[] = {
        {"7", false},       // a single piece
        {"", false},        //
        {"99 -1 ", false},  // a zone the data model does not know
        {"x -1 ", false},   // not a number
        {"7 -1 ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        engine::LogCapture log;
        engine::Scene* before = engine::Director::getInstance()->getRunningScene();
        // The answer is empty whether or not the game opens, so the running scene has to show
        // which it was.
        EXPECT_EQ(launcher.invoke(c.argument), "");
        testsupport::stepFrames(1);
        engine::Scene* now = engine::Director::getInstance()->getRunningScene();
        if (!c.opens) {
            EXPECT_EQ(now, before);
            continue;
        }
        ASSERT_NE(now, before);
        // Compared as pointers: the scene must carry the data model's own zone, not a copy.
        EXPECT_EQ(static_cast<Zone*>(now->getUserData()),
                  CCEManager::getInstance()->getZone(startest::kZoneId));
        // The second piece of the argument ends up in this setting.
        EXPECT_EQ(setting("gameRoomId"), -1);
        EXPECT_NE(controller(), nullptr);
        EXPECT_TRUE(log.hasLine("STARGameController zone 7"));
    }
}

TEST_F(StarGameTest, TheBusNameOpensTheGame) {
    fn::FunctionFactory* bus = fn::FunctionFactory::getInstance();
    // The list of names and the bus are checked apart, since a name could be reported without
    // being callable.
    const std::vector<std::string> names = registerGameLaunchers(bus);
    EXPECT_NE(std::find(names.begin(), names.end(), "appglowdrop"), names.end());
    EXPECT_EQ(bus->invoke("appglowdrop", "7 -1 "), "");
    testsupport::stepFrames(1);
    EXPECT_NE(controller(), nullptr);
}

TEST_F(StarGameTest, TheDealFillsTheBoardAndLocksInputWhileStarsDrop) {
    // Not launch(), which would wait until the deal is over and hide the lock this test is about.
    STARGameLauncher().invoke("7 -1 ");
    testsupport::stepFrames(1);
    game_ = controller();
    ASSERT_NE(game_, nullptr);
    EXPECT_TRUE(game_->isDealing());
    // The rules' board is full from the first frame; only the sprites are still on their way down.
    EXPECT_EQ(game_->board().starsLeft(), star::kCells);
    EXPECT_EQ(labelText("targetLable"), "0/800");
    EXPECT_EQ(labelText("ratioLabel"), "1");
    const star::Board dealt = game_->board();
    tapCell(0, 0);  // locked
    EXPECT_EQ(game_->board().colours(), dealt.colours());
    testsupport::stepFrames(180);
    EXPECT_FALSE(game_->isDealing());
    for (int c = 0; c < star::kColumns; ++c)
        for (int r = 0; r < star::kRows; ++r) {
            // Once landed, a star sits at the centre of its cell, so column 3 means x = 3.5 cells.
            // The sprite's own row must agree with the slot it is found in, as the rules' swaps
            // are mirrored on the sprites.
            const engine::Vec2 p = game_->starAt(c, r)->getPosition();
            EXPECT_NEAR(p.x, (c + 0.5f) * game_->cellSize(), 0.01);
            EXPECT_NEAR(p.y, (r + 0.5f) * game_->cellSize(), 0.01);
            EXPECT_EQ(game_->starAt(c, r)->row, r);
        }
}

// A tap books the whole score in "defen" at once, while the total on screen grows only as the
// coins land. The cases share one launched game, so each resets the settings, the total and the
// board first.
TEST_F(StarGameTest, GroupsScoreAndTheirCoinsFillTheRunningTotal) {
    ASSERT_NE(launch(), nullptr);
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> cells;  // made colour 1
        int score;
        bool vibrate;
    };
    // A group of n scores 5 x n x n: 20 for the pair, 500 for ten. Ten is the whole of column 0
    // plus three cells of column 1.
    const Case cases[] = {
        {"a pair", {{3, 0}, {3, 1}}, 20, true},
        {"a group of ten",
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {1, 0}, {1, 1}, {1, 2}},
         500,
         true},
        {"a group of ten without vibration",
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {1, 0}, {1, 1}, {1, 2}},
         500,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::UserDefault::getInstance()->setBoolForKey("enable_vibrate", c.vibrate);
        engine::device::clearVibrations();
        engine::UserDefault::getInstance()->setIntegerForKey("defen", 0);
        STARDataInformation::getInstance()->settotalScore(0);
        star::Board b = board(background());
        // Colour 1 occurs elsewhere only in the spare pair of the last column, too far away to
        // join, so the group is exactly the listed cells. That pair also keeps the game from
        // ending after the tap.
        for (auto cell : c.cells) b.set(cell.first, cell.second, 1);
        game_->setBoard(b);
        tapCell(static_cast<float>(c.cells[0].first), static_cast<float>(c.cells[0].second));
        EXPECT_EQ(setting("defen"), c.score);
        EXPECT_EQ(game_->board().starsLeft(), star::kCells - static_cast<int>(c.cells.size()));
        EXPECT_EQ(STARDataInformation::getInstance()->gettotalScore(), 0);  // coins still flying
        // Long enough for the last coin to land and the shake to finish; both are checked below.
        testsupport::stepFrames(200);
        EXPECT_EQ(STARDataInformation::getInstance()->gettotalScore(), c.score);
        EXPECT_EQ(labelText("targetLable"), std::to_string(c.score) + "/800");
        // Vibration takes six stars or more and the setting. The pair has the setting on and must
        // still stay quiet.
        const bool big = c.cells.size() >= 6;
        EXPECT_EQ(!engine::device::vibrations().empty(), big && c.vibrate);
        EXPECT_EQ(boardLayer()->getPosition(), engine::Vec2(40, 30));  // back after the shake
        EXPECT_FALSE(game_->isGameOver());
    }
}

TEST_F(StarGameTest, LoneStarsAndTouchesOffTheBoardChangeNothing) {
    ASSERT_NE(launch(), nullptr);
    star::Board b = board(background());
    b.set(0, 0, 1);
    b.set(0, 1, 1);  // a pair in the corner
    game_->setBoard(b);
    const float cell = game_->cellSize();
    engine::Node* layer = boardLayer();
    // Each point lies less than one cell outside. Cutting the fraction off would turn -1/3 and
    // -0.9 into 0 and hit the corner pair, so the cell has to be found by rounding down.
    const engine::Vec2 off[] = {
        {-cell / 3, cell / 2},  // left of column 0
        {cell / 2, -cell / 3},  // below row 0
        {-cell * 0.9f, -cell * 0.9f},
    };
    for (const engine::Vec2& p : off) engine::input::tap(layer->convertToWorldSpace(p));
    // Colour 2 here, with only 3 and 5 around it.
    tapCell(5, 3);  // a lone star
    EXPECT_EQ(game_->board().colours(), b.colours());
    EXPECT_EQ(setting("defen"), 0);
    // The same pair now scores, which shows that input was live and that the taps above were
    // turned down for their position.
    tapCell(0, 0);
    EXPECT_EQ(setting("defen"), 20);
}

TEST_F(StarGameTest, GapsFallAndEmptyColumnsCloseAfterATap) {
    ASSERT_NE(launch(), nullptr);
    star::Board b = board(background());
    for (int r = 0; r < star::kRows; ++r) b.set(4, r, 1);  // a whole column of one colour
    b.set(9, 3, 1);
    b.set(9, 4, 1);  // a pair in the middle of a column
    game_->setBoard(b);
    // No frame runs between the two taps, so the rules' board must have settled by the time the
    // first returns, even though the sprites are still moving.
    tapCell(4, 2);
    tapCell(8, 3);  // column 9 moved one place left
    // The expected board comes from the rules themselves, in the game's order: clear, let fall,
    // close. The second group has to be looked up after the first close, because its column is 8
    // only from then on.
    star::Board want = b;
    want.clear(want.group(4, 0));
    want.applyGravity();
    want.closeColumns();
    want.clear(want.group(8, 3));
    want.applyGravity();
    want.closeColumns();
    EXPECT_EQ(game_->board().colours(), want.colours());
    // Seven stars score 5 x 49 = 245, the pair 20.
    EXPECT_EQ(setting("defen"), 245 + 20);
    testsupport::stepFrames(30);
    // Every slot must hold a sprite, including those the rules call empty: column 15 after the
    // close and the two top cells of column 8. Removed stars thus keep a place in the array and
    // take part in the swaps.
    for (int c = 0; c < star::kColumns; ++c)
        for (int r = 0; r < star::kRows; ++r) {
            STARStarSprite* s = game_->starAt(c, r);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->column, c);
            EXPECT_EQ(s->row, r);
            EXPECT_NEAR(s->getPosition().x, (c + 0.5f) * game_->cellSize(), 0.01);
            EXPECT_NEAR(s->getPosition().y, (r + 0.5f) * game_->cellSize(), 0.01);
        }
}

// "daojufen" gathers the cost of props as a negative sum, apart from the score in "defen". It runs
// from 0 over -100 and -400 to -900.
TEST_F(StarGameTest, PropsAreChargedOnlyWhenApplied) {
    ASSERT_NE(launch(), nullptr);
    game_->setBoard(board(background()));
    // selecting and putting the hammer away costs nothing
    ASSERT_TRUE(engine::input::clickNamed("hammerBtn"));
    EXPECT_EQ(game_->propMode(), 1);
    ASSERT_TRUE(engine::input::clickNamed("hammerBtn"));
    EXPECT_EQ(game_->propMode(), 0);
    EXPECT_EQ(setting("daojufen"), 0);

    // the hammer takes one lone star and scores nothing
    ASSERT_TRUE(engine::input::clickNamed("hammerBtn"));
    // A top-row star, so nothing falls after it. A plain tap here would do nothing, as it has no
    // neighbour of its colour.
    tapCell(6, 6);
    EXPECT_EQ(setting("daojufen"), -100);
    EXPECT_EQ(setting("defen"), 0);
    EXPECT_EQ(game_->board().starsLeft(), star::kCells - 1);
    // A prop serves for one tap; the mode and the button's picture both go back.
    EXPECT_EQ(game_->propMode(), 0);
    EXPECT_EQ(dynamic_cast<engine::ui::Button*>(named("hammerBtn"))->getNormalImage().getFile(),
              "btn_hammer.png");

    // the bomb in a corner takes four
    ASSERT_TRUE(engine::input::clickNamed("bombBtn"));
    EXPECT_EQ(game_->propMode(), 2);
    // Of the three by three block only two by two lie on the board. With the hammer's star that
    // makes five gone.
    tapCell(0, 0);
    EXPECT_EQ(setting("daojufen"), -400);
    EXPECT_EQ(game_->board().starsLeft(), star::kCells - 5);

    // change of colours keeps every star and its cell
    testsupport::stepFrames(10);
    ASSERT_TRUE(engine::input::clickNamed("changeColorBtn"));
    EXPECT_EQ(setting("daojufen"), -900);
    EXPECT_EQ(game_->board().starsLeft(), star::kCells - 5);
    // The new colours drop in like a fresh deal, with the same lock on input.
    EXPECT_TRUE(game_->isDealing());
}

TEST_F(StarGameTest, PropButtonsNeedTheCoins) {
    // Set before the launch so that the buttons are built for this purse: 250 pays for the hammer
    // at 100, but not for the bomb at 300 or the change at 500.
    CCEManager::getInstance()->getUser()->score = 250;
    ASSERT_NE(launch(), nullptr);
    game_->setBoard(board(background()));
    EXPECT_TRUE(dynamic_cast<engine::ui::Widget*>(named("hammerBtn"))->isEnabled());
    EXPECT_FALSE(dynamic_cast<engine::ui::Widget*>(named("bombBtn"))->isEnabled());
    EXPECT_FALSE(dynamic_cast<engine::ui::Widget*>(named("changeColorBtn"))->isEnabled());
    // The result of the click is left unchecked; what counts is that no prop gets selected.
    engine::input::clickNamed("bombBtn");
    EXPECT_EQ(game_->propMode(), 0);
}

// A board with one pair whose removal leaves no group: the game ends after the tap.
star::Board lastPairBoard() {
    // Taking the two 1s leaves 14 stars. The columns close to 2341234..., still without equal
    // neighbours, so no move remains.
    return board({"................", "................", "................", "................",
                  "................", "................", "1123412341234123"});
}

TEST_F(StarGameTest, TheEndOfAGamePostsItsScoreOnceAndShowsTheResult) {
    struct Case {
        const char* what;
        int target, ratio;
        int64_t before;  // "defen" before the last pair
        int64_t defen;
        int streak, win;
        const char* name;
        const char* huode;
    };
    // The pair adds 20 to "before", and that sum is held against the target. 0 + 20 meets a target
    // of 20 and gives 40 - 280 + 2000 = 1760; against 800 it loses, which costs a flat 1000. The
    // panel shows the loss without its sign, while the post keeps it.
    const Case cases[] = {
        // 20 x 2 - 20 x 14 left + 2000
        {"won", 20, 2, 0, 1760, 1, 1, "挑战成功", "1760"},
        {"lost", 800, 2, 0, -1000, 0, 0, "挑战失败", "1000"},
        // 3000 x 1000000 - 280 + 2000 does not fit 32 bits
        {"won big", 20, 1000000, 2980, 3000001720LL, 1, 1, "挑战成功", "3000001720"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One server serves all the cases; an earlier post would spoil the count of one below.
        server_.clearRequests();
        STARDataInformation::getInstance()->setZoneNumber(c.target);
        STARDataInformation::getInstance()->setratio(c.ratio);
        engine::UserDefault::getInstance()->setIntegerForKey("liansheng", 0);
        ASSERT_NE(launch(), nullptr);
        game_->setBoard(lastPairBoard());
        // Written after the launch and right before the tap, so that nothing but the pair is
        // added: 2980 becomes 3000. The 64-bit setter matches the result, which passes 2147483647.
        engine::UserDefault::getInstance()->setInt64ForKey("defen", c.before);
        tapCell(0, 0);
        // Already true when the tap returns, before a frame has run. The post travels over the
        // network and has to be waited for.
        EXPECT_TRUE(game_->isGameOver());
        EXPECT_EQ(setting("defen"), c.defen);
        EXPECT_EQ(setting("liansheng"), c.streak);
        EXPECT_EQ(setting("onGaming"), 0);
        ASSERT_TRUE(until([&] { return scorePosts().size() == 1; }));
        EXPECT_EQ(scorePosts()[0].form.at("name"), c.name);
        EXPECT_EQ(scorePosts()[0].form.at("score"), std::to_string(c.defen));
        testsupport::stepFrames(90);  // 15 x 0.082 s
        ASSERT_NE(named("gameoverRoot"), nullptr);
        // The 14 leftover stars are gone from the board by the time the panel stands.
        EXPECT_EQ(game_->board().starsLeft(), 0);
        EXPECT_EQ(labelText("huodeLabel"), c.huode);
        EXPECT_EQ(setting("win"), 0);  // read by the panel

        // leaving the result panel asks nothing and posts no second stake
        ASSERT_TRUE(engine::input::tapNode(named("gameoverRoot")->getChildByName("backBtn")));
        EXPECT_EQ(named("confirmRoot"), nullptr);
        testsupport::stepFrames(60);
        EXPECT_EQ(engine::Director::getInstance()->getRunningScene()->getName(), "zoneScene");
        // Gives a second post the time to arrive, so that the count after it means something.
        settle();
        EXPECT_EQ(scorePosts().size(), 1u);
    }
}

TEST_F(StarGameTest, TheIdlePromptEndsAGameWithoutGroups) {
    ASSERT_NE(launch(), nullptr);
    star::Board b = board(background());
    // Overwrites half of the spare pair. Its neighbours are 2 on the left and 1 below, so the last
    // possible group is gone.
    b.set(15, 6, 3);  // no pair anywhere
    game_->setBoard(b);
    // setBoard() does not look for the end of the game; that is left to a tap or to the prompt.
    EXPECT_FALSE(game_->isGameOver());
    // launch() has already used up 151 frames of the wait.
    testsupport::stepFrames(240);  // the prompt 6 s after the deal began
    EXPECT_TRUE(game_->isGameOver());
    ASSERT_TRUE(until([&] { return scorePosts().size() == 1; }));
    // No points were made, so the target is missed and the stake is lost.
    EXPECT_EQ(scorePosts()[0].form.at("score"), "-1000");
    tapCell(0, 0);  // nothing after the end
    settle();
    EXPECT_EQ(scorePosts().size(), 1u);
}

TEST_F(StarGameTest, BackDuringAGameAsksAndPostsTheStake) {
    ASSERT_NE(launch(), nullptr);
    star::Board b = board(background());
    b.set(2, 0, 1);
    b.set(3, 0, 1);
    game_->setBoard(b);
    // The tap sets "onGaming", and with it set, leaving costs the stake.
    tapCell(2, 0);  // the game has started
    ASSERT_TRUE(engine::input::clickNamed("backBtn"));
    EXPECT_EQ(setting("onGaming"), 1);
    ASSERT_NE(named("confirmRoot"), nullptr);
    EXPECT_EQ(labelText("msg"), "离开将扣除底注");
    // cancel keeps the game
    ASSERT_TRUE(engine::input::clickNamed("cancel"));
    testsupport::stepFrames(2);
    EXPECT_EQ(named("confirmRoot"), nullptr);
    // The very same controller, so cancelling has not started the game anew.
    EXPECT_EQ(controller(), game_);

    // Money spent on props is added to the loss: -1000 - 100 = -1100.
    engine::UserDefault::getInstance()->setIntegerForKey("daojufen", -100);
    ASSERT_TRUE(engine::input::clickNamed("backBtn"));
    ASSERT_TRUE(engine::input::clickNamed("ok"));
    ASSERT_TRUE(until([&] { return scorePosts().size() == 1; }));
    EXPECT_EQ(scorePosts()[0].form.at("name"), "挑战失败");
    EXPECT_EQ(scorePosts()[0].form.at("score"), "-1100");
    // Cleared along with the post, so the stake is not taken again on the way out.
    EXPECT_EQ(setting("onGaming"), 0);
    testsupport::stepFrames(60);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene()->getName(), "zoneScene");
}

TEST_F(StarGameTest, PausePanelGoesOnOrLeaves) {
    ASSERT_NE(launch(), nullptr);
    game_->setBoard(board(background()));
    ASSERT_TRUE(engine::input::clickNamed("pauseBtn"));
    ASSERT_NE(named("pauseRoot"), nullptr);
    // No star has been touched yet, so the panel opens without a running game.
    EXPECT_EQ(setting("onGaming"), 0);
    ASSERT_TRUE(engine::input::clickNamed("jixuBtn"));
    testsupport::stepFrames(2);
    EXPECT_EQ(named("pauseRoot"), nullptr);

    int refreshed = 0;
    // The observer captures a local counter; TearDown removes it through the same target.
    engine::NotificationCenter::getInstance()->addObserver(this, "refreshData",
                                                           [&](engine::Ref*) { ++refreshed; });
    // This star has no partner and stays on the board, yet the touch counts as the start.
    tapCell(6, 6);  // a touch starts the game
    ASSERT_TRUE(engine::input::clickNamed("pauseBtn"));
    EXPECT_EQ(setting("onGaming"), 1);
    ASSERT_TRUE(engine::input::clickNamed("fanhuiBtn"));
    ASSERT_TRUE(engine::input::clickNamed("ok"));
    // No frame runs after the click on ok, so the notice must be sent within it, and just once.
    EXPECT_EQ(refreshed, 1);
    ASSERT_TRUE(until([&] { return scorePosts().size() == 1; }));
    EXPECT_EQ(scorePosts()[0].form.at("score"), "-1000");
}

}  // namespace

namespace {

TEST_F(StarGameTest, ShakeStaysWithinItsStrengthAndPutsTheTargetBack) {
    engine::Node* n = engine::Node::create();
    n->setPosition(engine::Vec2(10, 10));
    start_->addChild(n);
    // Half a second, at most 5 units sideways and 2 up or down. The loop checks each frame against
    // both limits.
    n->runAction(STARShake::create(0.5f, 5, 2));
    for (int i = 0; i < 20; ++i) {
        testsupport::stepFrames(1);
        EXPECT_LE(std::abs(n->getPosition().x - 10), 5.0f);
        EXPECT_LE(std::abs(n->getPosition().y - 10), 2.0f);
    }
    testsupport::stepFrames(20);
    // An exact comparison: the action must restore the position it started from, as adding and
    // taking away offsets could leave a rounding error.
    EXPECT_EQ(n->getPosition(), engine::Vec2(10, 10));
    // With a single strength given. A reversed or cloned shake must last as long as its source.
    engine::RefPtr<STARShake> shake(STARShake::create(0.3f, 4));
    engine::RefPtr<STARShake> back(shake->reverse());
    EXPECT_FLOAT_EQ(back->getDuration(), 0.3f);
    EXPECT_FLOAT_EQ(engine::RefPtr<STARShake>(shake->clone())->getDuration(), 0.3f);
}

}  // namespace
