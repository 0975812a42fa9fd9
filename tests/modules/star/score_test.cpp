// The star game's score post and its reply, and the result panel's count-up.
#include <gtest/gtest.h>

#include "tests/modules/star/StarGameFixture.h"

using startest::StarGameTest;

namespace {

// The posted score is the value given to saveScore plus the stored daojufen: -1000 and -400 give
// -1400, 1760 and -100 give 1660. The name follows the value and not the sum, since 0 with -300
// sends no name although the sum is negative.
TEST_F(StarGameTest, ScorePostCarriesTheNameAndTheScoreWithProps) {
    struct Case {
        int value, daojufen;
        const char* name;  // null: no name field
        const char* score;
    };
    const Case cases[] = {
        {0, -300, nullptr, "-300"},
        {-1000, -400, "挑战失败", "-1400"},
        {1760, -100, "挑战成功", "1660"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Without this, the posts of earlier rows would still count, and scorePosts()[0] would be
        // the first row's.
        server_.clearRequests();
        engine::UserDefault::getInstance()->setIntegerForKey("daojufen", c.daojufen);
        STARDataInformation::getInstance()->saveScore(c.value);
        ASSERT_TRUE(until([&] { return scorePosts().size() == 1; }));
        const auto form = scorePosts()[0].form;
        EXPECT_EQ(form.count("name"), c.name ? 1u : 0u);
        // The field is read only where one is expected, because at() throws on a missing key.
        if (c.name) {
            EXPECT_EQ(form.at("name"), c.name);
        }
        EXPECT_EQ(form.at("score"), c.score);
    }
}

TEST_F(StarGameTest, AnIntegerScoreInTheReplyBecomesTheCoinsZeroIncluded) {
    struct Case {
        testservers::Reply reply;
        int64_t coins;
        int refreshes;
    };
    const Case cases[] = {
        {testservers::Reply::json("{\"score\":5000}"), 5000, 1},
        {testservers::Reply::json("{\"score\":8589934592}"), 8589934592LL, 1},  // 64-bit coins
        {testservers::Reply::json("{\"score\":0}"), 0, 1},                      // every coin lost
        {testservers::Reply::json("{\"score\":\"5000\"}"), 10000, 0},
        {testservers::Reply::json("{\"score\":5000.5}"), 10000, 0},
        {testservers::Reply::json("{\"score\":null}"), 10000, 0},
        {testservers::Reply::json("{}"), 10000, 0},
        {testservers::Reply::json("{\"score\":5000}", 500), 10000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.body);
        CCEManager::getInstance()->getUser()->score = 10000;
        server_.clearRequests();
        server_.route("POST", "/rest/GameService/score", c.reply);
        int refreshes = 0;
        engine::NotificationCenter::getInstance()->addObserver(this, "refreshData",
                                                               [&](engine::Ref*) { ++refreshes; });
        STARDataInformation::getInstance()->saveScore(-1000);
        ASSERT_TRUE(until([&] { return scorePosts().size() == 1; }));
        settle();
        EXPECT_EQ(CCEManager::getInstance()->getUser()->score, c.coins);
        EXPECT_EQ(refreshes, c.refreshes);
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
    }
}

// The gain is defen plus daojufen, and huodeLabel shows it without its sign: -1000 and -400 show
// 1400, and the total falls from 1000 to -400. The total moves in ten equal whole steps, so a gain
// of 505 adds 50 ten times and ends at 1500, not 1505.
TEST_F(StarGameTest, ResultPanelCountsUpToTheNewTotal) {
    struct Case {
        int64_t zongfen;
        int defen, daojufen, win, streak;
        const char* end;
        const char* huode;
        bool streakShown;
    };
    const Case cases[] = {
        {1000, 500, -100, 1, 6, "1400", "400", true},  // gain 400, a multiple of 10
        {1000, 505, 0, 1, 2, "1500", "505", false},    // whole tenths: 50 x 10
        {1000, -1000, -400, 0, 0, "-400", "1400", false},
        {5000000000LL, 500, -100, 1, 0, "5000000400", "400", false},  // 64-bit coins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        auto* ud = engine::UserDefault::getInstance();
        ud->setInt64ForKey("zongfen", c.zongfen);
        ud->setIntegerForKey("defen", c.defen);
        ud->setIntegerForKey("daojufen", c.daojufen);
        ud->setIntegerForKey("win", c.win);
        ud->setIntegerForKey("liansheng", c.streak);
        engine::Node* root = cce::CCEDirector::addNode(start_, "layout/gameover.cce",
                                                       CCEManager::getInstance()->getZone(startest::kZoneId));
        ASSERT_NE(root, nullptr);
        // After one frame the labels are filled in, but the total must still be the old one.
        testsupport::stepFrames(1);
        EXPECT_EQ(labelText("zhongjiLabel"), std::to_string(c.zongfen));
        EXPECT_EQ(labelText("huodeLabel"), c.huode);
        EXPECT_EQ(named("huodeSprite")->isVisible(), c.win == 1);
        EXPECT_EQ(named("kouchuSprite")->isVisible(), c.win != 1);
        EXPECT_EQ(named("lianshengSprite")->isVisible(), c.streakShown);
        // At the default 1/60 s a frame this is 2.5 seconds, by which time the count-up must have
        // ended.
        testsupport::stepFrames(150);
        EXPECT_EQ(labelText("zhongjiLabel"), c.end);
        // The next row's panel uses the same node names, so this one leaves the scene before the
        // lookups run again.
        root->removeFromParent();
        testsupport::stepFrames(1);
    }
}

TEST_F(StarGameTest, PlayAgainOpensANewGameOfTheSameZone) {
    engine::Node* root = cce::CCEDirector::addNode(start_, "layout/gameover.cce",
                                                   CCEManager::getInstance()->getZone(startest::kZoneId));
    ASSERT_NE(root, nullptr);
    testsupport::stepFrames(1);
    ASSERT_TRUE(engine::input::clickNamed("jixuyouxiBtn"));
    testsupport::stepFrames(2);
    ASSERT_NE(controller(), nullptr);
    // The pointers are compared, so the new scene must carry the manager's own Zone object, not an
    // equal copy.
    EXPECT_EQ(static_cast<Zone*>(engine::Director::getInstance()->getRunningScene()->getUserData()),
              CCEManager::getInstance()->getZone(startest::kZoneId));
}

}  // namespace
