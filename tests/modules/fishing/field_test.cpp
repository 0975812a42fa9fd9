// The fishing play field through the layouts of tests/fixtures/fishing: set-up and the stake,
// activation and removal, the timeline, shots, nets, rockets, traps, coins and the score upload
// against a loopback game service. Time comes from stepped frames; touches are injected.
#include <map>

#include "engine/Log.h"
#include "modules/fishing/FISHGameLauncher.h"
#include "tests/modules/fishing/FishingTestSupport.h"

using engine::Node;
using engine::Vec2;

namespace {

// Plays whole scenes and checks the money after each: a test places fish, fires with injected
// touches, steps frames and compares the coins with the "defen" balance and the uploads. Catches
// pay some frames after the hit, so coins are read only after further stepping. Expected sums
// follow from the fixture's settings: a shot costs its level times 60, and a caught fish pays 2 *
// kind * 50. Tests that need a sure catch use a level whose capture rate is above 100, so the
// random roll does not matter.
TEST_F(FishingTest, SetUpChargesTheStake) {
    // Set before open(), which reads the options. The negative value is refused and the default 60
    // stays; 150 replaces the default 100.
    zone_.options = {{"score_bullet", "-5"}, {"score_prop1", "150"}};
    open();
    EXPECT_EQ(game_->getOptions().scoreBullet, 60);
    EXPECT_EQ(game_->getOptions().prop[0], 150);
    EXPECT_EQ(game_->getCoins(), 9900);
    EXPECT_EQ(digits(), "000009900");
    // The stake is posted on its own and does not count in the running balance, which starts at 0.
    EXPECT_EQ(defen(), 0);
    EXPECT_EQ(game_->getLevel(), 4);
    ASSERT_NE(game_->getCannon(), nullptr);
    EXPECT_EQ(game_->getCannonPosition(), Vec2(512, 40));
    auto reqs = uploads(1);
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].form["name"], "stake");
    EXPECT_EQ(reqs[0].form["score"], "-100");
}

TEST_F(FishingTest, CoinsAreWhole64BitCounts) {
    CCEManager::getInstance()->getUser()->score = 5000000100LL;
    open();
    // 5000000100 less the stake of 100. Cut to 32 bits this would read 705032704.
    EXPECT_EQ(game_->getCoins(), 5000000000LL);
    // capture chances read the whole count
    EXPECT_EQ(game_->captureRate(0, 0), 7);
}

TEST_F(FishingTest, AShotChargesOnlyWhatItTook) {
    open();
    // A level 5 shot costs 5 * 60 = 300, but just 100 coins are left, so 100 is charged and the
    // balance falls by 100, not 300.
    game_->setCoins(100);
    game_->setLevel(5);
    game_->createBattery();
    shoot(Vec2(700, 500));
    EXPECT_EQ(game_->bullets().size(), 1u);
    EXPECT_EQ(game_->getCoins(), 0);
    EXPECT_EQ(defen(), -100);
    EXPECT_EQ(digits(), "000000000");
    // no coins: the game-over dialog, and no shot
    shoot(Vec2(700, 500));
    EXPECT_EQ(game_->bullets().size(), 1u);
    EXPECT_NE(root_->getChildByName("gameover"), nullptr);
    // the cannon's own area takes no shot
    game_->setCoins(1000);
    // The touch is 10 above the cannon at (512, 40). The coins were refilled first, so a lack of
    // money cannot be what stops the shot.
    shoot(Vec2(512, 50));
    EXPECT_EQ(game_->bullets().size(), 1u);
}

TEST_F(FishingTest, AnAimStraightUpMovesStraightUp) {
    open();
    shoot(Vec2(512, 600));
    ASSERT_EQ(game_->bullets().size(), 1u);
    // Plain pointer, valid only while the game keeps the bullet; it is not used after the long
    // step below.
    Node* b = game_->bullets()[0].get();
    testsupport::stepFrames(30);
    // The target has the cannon's own x, so the sideways distance is 0 and the flight must not
    // drift or divide by it.
    EXPECT_FLOAT_EQ(b->getPositionX(), 512);
    EXPECT_GT(b->getPositionY(), 150);
    EXPECT_NEAR(game_->getAngle(), 0, 1e-3);
    // it leaves at the top and is dropped
    testsupport::stepFrames(200);
    EXPECT_TRUE(game_->bullets().empty());
}

TEST_F(FishingTest, ANetCatchesAndPays) {
    open();
    game_->setCoins(2000);
    // Level 7 makes the catch certain: for kind 1 with 1580 coins left the rate is 35 + 8 * 15 =
    // 155.
    game_->setLevel(7);
    game_->createBattery();
    Fishing* f = fishAt(1, Vec2(512, 400));
    ASSERT_TRUE(isActive(f));
    shoot(Vec2(512, 600));
    EXPECT_EQ(game_->getCoins(), 2000 - 420);
    ASSERT_TRUE(testsupport::stepUntil([&] { return f->getisBounding(); }, 200));
    EXPECT_TRUE(game_->bullets().empty());
    // The fish is marked as caught at once but leaves the field and pays later, so a little over
    // one second is stepped.
    testsupport::stepFrames(65);
    EXPECT_FALSE(isActive(f));
    // 2000 - 420 + 100 = 1680.
    EXPECT_EQ(game_->getCoins(), 2000 - 420 + 2 * 1 * 50);
    EXPECT_EQ(defen(), -420 + 100);
}

TEST_F(FishingTest, EveryBulletOfAPassIsHandledBeforeAnyIsRemoved) {
    open();
    game_->setCoins(5000);
    fishAt(16, Vec2(512, 400));
    // No frame is stepped between the two shots, so they fly together and reach the fish in the
    // same pass.
    shoot(Vec2(512, 600));
    shoot(Vec2(512, 600));
    ASSERT_EQ(game_->bullets().size(), 2u);
    // both hit in the same pass, and both go in it
    ASSERT_TRUE(testsupport::stepUntil([&] { return game_->bullets().size() < 2; }, 200));
    // The wait ends at the first frame with fewer than two bullets. One bullet left here would
    // mean the pass stopped handling bullets after the first removal.
    EXPECT_TRUE(game_->bullets().empty());
}

TEST_F(FishingTest, ABulletBelow100PassesThrough) {
    open();
    // At y 70 the fish lies right in the bullet's path, between the cannon at y 40 and the height
    // of 100 where hits begin to count.
    Fishing* f = fishAt(16, Vec2(512, 70));
    shoot(Vec2(512, 600));
    testsupport::stepFrames(60);
    EXPECT_TRUE(isActive(f));
    EXPECT_FALSE(f->getisBounding());
}

TEST_F(FishingTest, ARocketPaysTheKindAndPlaceItHit) {
    open();
    game_->setCoins(2000);
    game_->setLevel(9);
    game_->createBattery();
    Fishing* f = fishAt(10, Vec2(512, 400));
    // 48 to the right of and 20 above the fish that is hit, close enough for the blast to reach
    // it.
    Fishing* near = fishAt(4, Vec2(560, 420));
    shoot(Vec2(512, 600));
    EXPECT_EQ(game_->getCoins(), 2000);  // rockets are free
    ASSERT_TRUE(testsupport::stepUntil([&] { return !game_->explosions().empty(); }, 200));
    EXPECT_TRUE(game_->bullets().empty());
    // the blast kills the hit fish too (half its kind) and takes it away before the rocket pays
    testsupport::stepFrames(130);
    EXPECT_TRUE(game_->explosions().empty());
    EXPECT_FALSE(isActive(f));
    EXPECT_FALSE(isActive(near));
    // 1000 for the hit itself, 500 for the hit fish killed by the blast (10 / 2 = 5) and 200 for
    // the near one (4 / 2 = 2): 3700 in all.
    EXPECT_EQ(game_->getCoins(), 2000 + 2 * 10 * 50 + 2 * 5 * 50 + 2 * 2 * 50);
}

TEST_F(FishingTest, ARocketPaysTheFishItHitAfterThatFishHasGone) {
    open();
    game_->setCoins(2000);
    game_->setLevel(9);
    game_->createBattery();
    Fishing* f = fishAt(10, Vec2(512, 400));
    shoot(Vec2(512, 600));
    ASSERT_TRUE(testsupport::stepUntil([&] { return !game_->explosions().empty(); }, 200));
    // the fish swims off the screen before the blast is over and is dropped
    f->getsprite()->setPosition(Vec2(-1000, 300));
    // Two frames are enough for the game to drop the fish while the blast still runs; held_ keeps
    // the object alive for the check below.
    testsupport::stepFrames(2);
    EXPECT_FALSE(isActive(f));
    testsupport::stepFrames(70);
    // Only the 1000 for the hit. The fish was gone before the blast could kill it, so the extra
    // 500 for half its kind is not paid.
    EXPECT_EQ(game_->getCoins(), 2000 + 2 * 10 * 50);
}

TEST_F(FishingTest, ATrapOpensALevelSixNetAndGoes) {
    open();
    game_->setCoins(2000);
    // The cannon's level is kept low to show that the net does not use it: level 1 would give a
    // rate of 35 for this fish, level 6 gives 35 + 6 * 15 = 125, a certain catch.
    game_->setLevel(1);
    Fishing* f = fishAt(1, Vec2(300, 400));
    Node* trap = Node::create();
    // Tag 2 marks a trap in the list it shares with the explosions. The size matters as well, as
    // the trap must overlap the fish.
    trap->setTag(2);
    trap->setContentSize(engine::Size(100, 100));
    trap->setPosition(Vec2(300, 400));
    game_->addExplosion(trap);
    testsupport::stepFrames(7);
    EXPECT_TRUE(game_->explosions().empty());
    EXPECT_TRUE(f->getisBounding());
    testsupport::stepFrames(65);
    EXPECT_EQ(game_->getCoins(), 2100);
}

TEST_F(FishingTest, FishActivateInsideTheFixedFieldAndLeaveOutsideTheScreen) {
    engine::Director::getInstance()->getOpenGLView()->setDesignResolutionSize(
        1334, 750, engine::ResolutionPolicy::EXACT_FIT);
    open();
    // x 1100 is on the 1334 wide screen but beyond the fixed field width of 1024, so the fish
    // stays pending.
    Fishing* f = fishAt(3, Vec2(1100, 300));
    EXPECT_FALSE(isActive(f));
    f->getsprite()->setPosition(Vec2(1023, 300));
    testsupport::stepFrames(1);
    EXPECT_TRUE(isActive(f));
    // Leaving is measured on the real screen width: 1.2 * 1334 = 1600.8.
    f->getsprite()->setPosition(Vec2(1.2f * 1334, 300));
    testsupport::stepFrames(1);
    EXPECT_FALSE(isActive(f));
    EXPECT_EQ(f->getsprite()->getParent(), nullptr);
}

TEST_F(FishingTest, TheTimelineDropsPendingFishThenSwimsFormations) {
    open(true);
    // Steps of 1/30 s halve the number of frames; 30 * 30 frames are 30 s of play.
    const float dt = 1.0f / 30;
    testsupport::stepFrames(30 * 30, dt);
    EXPECT_GT(game_->pendingFish().size() + game_->activeFish().size(), 0u);
    testsupport::stepFrames(30 * 30 + 3, dt);  // just past 60 s
    EXPECT_LE(game_->pendingFish().size(), 1u);
    auto* s = engine::Director::getInstance()->getScheduler();
    EXPECT_FALSE(s->isScheduled("key2", game_));
    EXPECT_EQ(game_->getFormationCounter(), 0);
    testsupport::stepFrames(10 * 30, dt);  // 70 s: the first formation, from the left
    EXPECT_EQ(game_->getFormationCounter(), 1);
    // 73 is the number of fish in one formation, summed over kinds 0 to 16. Both lists are counted
    // because formation fish start outside the field.
    EXPECT_GE(game_->pendingFish().size() + game_->activeFish().size(), 73u);
    // Drops the stake request, so that the next upload seen is the session's.
    server_.clearRequests();
    // No shot was fired, so a balance is planted here: a score of 0 would not be posted at all.
    engine::UserDefault::getInstance()->setInt64ForKey("defen", 55);
    testsupport::stepFrames(45 * 30, dt);  // 115 s: the session posted, a new cycle
    EXPECT_EQ(game_->getFormationCounter(), 2);
    EXPECT_TRUE(s->isScheduled("key2", game_));
    EXPECT_EQ(defen(), 0);
    auto reqs = uploads(1);
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].form["name"], "win");
    EXPECT_EQ(reqs[0].form["score"], "55");
}

TEST_F(FishingTest, TheUploadAtTheExitLands) {
    open();
    // Waits for the stake to arrive before clearing; otherwise it could land afterwards and be
    // taken for the exit upload.
    uploads(1);
    server_.clearRequests();
    int refreshed = 0;
    engine::NotificationCenter::getInstance()->addObserver(this, "refreshData",
                                                           [&](engine::Ref*) { ++refreshed; });
    shoot(Vec2(700, 500));
    EXPECT_EQ(defen(), -240);
    // Leaving the scene triggers the upload. root_ and game_ are not touched after this.
    root_->removeFromParent();
    auto reqs = uploads(1);
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].form["name"], "lose");
    EXPECT_EQ(reqs[0].form["score"], "-240");
    // The reply is handled while frames are stepped, so the user's score is read only after the
    // notification.
    ASSERT_TRUE(testsupport::stepUntil([&] { return refreshed > 0; }, 2000));
    EXPECT_EQ(CCEManager::getInstance()->getUser()->score, 12345678901LL);
}

// The reply to an upload: a score it holds as an integer becomes the user's coins, 0 included;
// a reply without one, or a failed upload, leaves them.
TEST_F(FishingTest, AnIntegerScoreInTheReplyBecomesTheCoinsZeroIncluded) {
    engine::LogCapture log;
    open();
    ASSERT_TRUE(testsupport::stepUntil([&] { return log.contains("result 200"); }, 2000));  // the stake
    const struct {
        testservers::Reply reply;
        int64_t coins;
    } cases[] = {
        {testservers::Reply::json(R"({"score":0})"), 0},  // every coin lost
        {testservers::Reply::json(R"({"score":8589934592})"), 8589934592LL},
        {testservers::Reply::json(R"({"score":-40})"), -40},
        {testservers::Reply::json(R"({})"), 9900},
        {testservers::Reply::json(R"({"score":"0"})"), 9900},
        {testservers::Reply::json(R"({"score":0.0})"), 9900},
        {testservers::Reply::json(R"({"score":0})", 500), 9900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.body + " " + std::to_string(c.reply.status));
        CCEManager::getInstance()->getUser()->score = 9900;
        server_.clearRequests();
        server_.route("POST", "/rest/GameService/score", c.reply);
        log.clear();
        game_->saveScore(-9900, 1);
        const std::string answered = c.reply.status == 200 ? "result 200" : "http status 500";
        ASSERT_TRUE(testsupport::stepUntil([&] { return log.contains(answered); }, 2000));
        EXPECT_EQ(CCEManager::getInstance()->getUser()->score, c.coins);
    }
}

TEST_F(FishingTest, ScoreUploads) {
    open();
    uploads(1);
    server_.clearRequests();
    // A score of 0 sends nothing, which is why three calls give two requests.
    game_->saveScore(0, 1);
    game_->saveScore(-120, 1);
    game_->saveScore(7, 9);
    uploads(2);
    // A few more frames, so that a surplus third request has a chance to show.
    testsupport::stepFrames(5);
    // the two requests may arrive in either order
    std::map<std::string, std::map<std::string, std::string>> byScore;
    for (const auto& r : server_.requests()) byScore[r.form.at("score")] = r.form;
    ASSERT_EQ(byScore.size(), 2u);
    EXPECT_EQ(byScore["-120"]["name"], "lose");
    // Type 9 has no name key, so the field is left out rather than sent empty.
    EXPECT_EQ(byScore["7"].count("name"), 0u);
}

TEST_F(FishingTest, LauncherOpensTheGameOfAKnownZone) {
    auto& zones = CCEManager::getInstance()->zones;
    zones.push_back(&zone_);
    FISHGameLauncher launcher;
    // Every call returns an empty string, whether a game opens or not, so the running scene is
    // what tells success.
    EXPECT_EQ(launcher.invoke("1"), "");
    EXPECT_EQ(launcher.invoke("7 -1 "), "");  // no such zone
    testsupport::stepFrames(1);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), scene_);
    // Splits into zone id "1" and room "-1"; the trailing space gives an empty third part.
    EXPECT_EQ(launcher.invoke("1 -1 "), "");
    testsupport::stepFrames(2);
    EXPECT_NE(engine::Director::getInstance()->getRunningScene(), scene_);
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("gameRoomId", 0), -1);
    // The list belongs to a singleton and holds a pointer to a member of this fixture, so it must
    // be taken out before the fixture goes.
    zones.pop_back();
    // The launched game is removed while zone_ still exists.
    engine::Director::getInstance()->getRunningScene()->removeAllChildren();
    testsupport::stepFrames(1);
}

}  // namespace
