// The mahjong screens against the loopback HTTP server: the launcher, matching, the table placed
// on the game screen, the result panel's lines and score upload, and the share buttons.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/CCEManager.h"
#include "app/FunctionFactory.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Label.h"
#include "engine/UserDefault.h"
#include "engine/ui/Button.h"
#include "modules/mahjong/MJScreens.h"
#include "modules/mahjong/MJSelfPlay.h"
#include "tests/framework/cce/network/NetFixture.h"
#include "tests/modules/mahjong/table/TableTestSupport.h"
#include "tools/testservers/HttpServer.h"

using engine::Node;

namespace {

// Fixture that gives each test a temporary resource directory, a running loopback server, a seeded
// generator with a fixed clock, and zone 7 registered with the manager. Tests either go through
// launch(), which replaces the running scene, or open a single panel under screen_.
class ScreensTest : public nettest::DirectorNetTest {
  protected:
    bool failOnMissingResources() const override { return true; }
    void SetUp() override {
        DirectorNetTest::SetUp();
        dir_ = testsupport::makeTempDir("gh-mj-");
        engine::FileUtils::getInstance()->setSearchPaths(
            {dir_, std::string(GH_SOURCE_DIR) + "/tests/fixtures/mahjong/"});
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        mjtest::writeTableFiles(dir_);
        random_.Seed(11);
        // The generator and clock are handed over as plain pointers to members of this fixture,
        // through a static setter, so TearDown has to clear them before the fixture goes away.
        GameDeskLayer::setRandomSource(&random_, &clock_);
        MJGameInfo::clearPlayers();
        MJGameInfo::notice.clear();
        server_.start();
        // The address is taken from the server after it has started. From here on the routes a
        // test adds decide what the screens get back.
        d_->m_host = server_.baseUrl();
        manager_ = CCEManager::getInstance();
        // Id 7, bet 2 and ticket 50 are repeated elsewhere: launch() passes 7, and the expected
        // coin changes are computed with 2 and 50. Change them together.
        zone_.id = 7;
        zone_.betScore = 2;
        zone_.ticketScore = 50;
        // The manager is shared between tests, and its list now points at a fixture member that
        // TearDown must take out again.
        manager_->zones.push_back(&zone_);
        // 10000 is the starting score the tests compare against. Score and dirty flag are set for
        // each test because the user object outlives the fixture.
        manager_->getUser()->score = 10000;
        manager_->userDirty = false;
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        testsupport::stepFrames(1);
        screen_ = Node::create();
        scene_->addChild(screen_);
    }
    // Undoes the shared state SetUp and installWeixin() left behind. The bus function captures
    // this, and the zone list and random source point at members, so leaving one of them
    // registered would give the next test a dangling pointer.
    void TearDown() override {
        fn::FunctionFactory::getInstance()->removeFunction("weixin");
        auto& zones = manager_->zones;
        // The erase-remove pair drops the entries equal to this fixture's zone and leaves other
        // zones in the list untouched.
        zones.erase(std::remove(zones.begin(), zones.end(), &zone_), zones.end());
        GameDeskLayer::setRandomSource(nullptr, nullptr);
        MJGameInfo::clearPlayers();
        engine::Director::getInstance()->reset();
        server_.stop();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        DirectorNetTest::TearDown();
        testsupport::removeTree(dir_);
    }
    // Returns the first node visited with that name, or null. The visit runs on after a match, so
    // the !found check is what keeps a later node of the same name from replacing it.
    static Node* find(Node* root, const std::string& name) {
        Node* found = nullptr;
        root->visit([&](Node* n) {
            if (!found && n->getName() == name) found = n;
        });
        return found;
    }
    static std::string text(Node* root, const std::string& name) {
        auto* l = dynamic_cast<engine::Label*>(find(root, name));
        return l ? l->getString() : "<none>";
    }
    // A bus "weixin" that is installed and records what it is asked.
    void installWeixin() {
        // Requests are recorded before they are answered, checkInstalled included, so
        // weixin_.back() is the latest call of either sort. Only checkInstalled is answered with
        // "true".
        fn::FunctionFactory::getInstance()->addFunction("weixin", [this](std::string arg) {
            weixin_.push_back(arg);
            return std::string(arg == "checkInstalled" ? "true" : "");
        });
    }
    // Sets the reply to the match request. It has to be called before launch(), because the game
    // screen asks for opponents by itself.
    void matchReply(int status, const std::string& body) {
        server_.route("GET", "/rest/GameMJService/matchPlayer", testservers::Reply::json(body, status));
    }
    // Enters zone 7 with -1 as the second field, which ends up stored as gameRoomId. invoke()
    // returns an empty string for refused arguments too, so success is seen only in the running
    // scene, read after one stepped frame.
    engine::Scene* launch() {
        MJGameLauncher launcher;
        EXPECT_EQ(launcher.invoke("7 -1 "), "");
        testsupport::stepFrames(1);
        return engine::Director::getInstance()->getRunningScene();
    }
    // Waits until the server has seen a request. Call it before reading requests().at(0).
    bool asked() {
        return until([&] { return server_.requestCount() > 0; });
    }

    std::string dir_;
    testservers::HttpServer server_;
    MJRand48 random_;
    MJFixedClock clock_{1000};
    CCEManager* manager_ = nullptr;
    Zone zone_;
    engine::Scene* scene_ = nullptr;
    Node* screen_ = nullptr;
    std::vector<std::string> weixin_;
};

// Three opponents, the number a table needs. The first score, 3000000000, is above the signed
// 32-bit maximum of 2147483647, and the third entry leaves out avatar and gender, so the fields
// are covered both present and absent.
const char* kThree = R"([{"username":"a","realname":"阿明","avatar":"","score":3000000000,"gender":1},)"
                     R"({"username":"b","realname":"小红","avatar":"icon_boy_1.png","score":20,"gender":2},)"
                     R"({"username":"c","realname":"老王","score":30}])";

TEST_F(ScreensTest, LauncherRefusesShortArgumentsAndUnknownZones) {
    MJGameLauncher launcher;
    // In turn: nothing at all, a zone without the second field, a zone id that is not in the
    // manager's list, and an id that is not a number.
    for (const char* arg : {"", "7", "99 -1 ", "x -1 "}) {
        SCOPED_TRACE(arg);
        EXPECT_EQ(launcher.invoke(arg), "");
        testsupport::stepFrames(1);
        EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), scene_);
    }
    // Reading back the default -5 shows that a refused call stored no zone_id.
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("zone_id", -5), -5);
}

TEST_F(ScreensTest, LauncherEntersTheGameScreenWhichAsksForThreeOpponents) {
    matchReply(200, kThree);
    engine::Scene* game = launch();
    ASSERT_NE(game, scene_);
    // The new scene carries the zone pointer as its user data, the same object SetUp registered.
    EXPECT_EQ(game->getUserData(), &zone_);
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("zone_id"), 7);
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("gameRoomId"), -1);
    ASSERT_TRUE(asked());
    testservers::Request r = server_.requests().at(0);
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, "/rest/GameMJService/matchPlayer");
    EXPECT_EQ(r.form.at("type"), "xuezhan");
}

TEST_F(ScreensTest, MatchReplyPlacesTheTableWithWholeScores) {
    // Set before launching, as SetUp clears it; the notice board is expected to be visible with
    // this text.
    MJGameInfo::notice = "公告";
    matchReply(200, kThree);
    engine::Scene* game = launch();
    Node* root = find(game, "gameRoot");
    ASSERT_NE(root, nullptr);
    // The table is the child of gameRoot with tag 1. It appears only after the reply has been
    // handled, so the tests use it as the sign that matching is over.
    ASSERT_TRUE(until([&] { return root->getChildByTag(1) != nullptr; }));
    auto* desk = dynamic_cast<GameDeskLayer*>(root->getChildByTag(1));
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(desk->getLocalZOrder(), 2);
    EXPECT_FALSE(find(game, "waiting")->isVisible());
    EXPECT_TRUE(find(game, "noticeBoard")->isVisible());
    EXPECT_EQ(text(game, "noticeLabel"), "公告");
    EXPECT_NE(find(game, "startRoot"), nullptr);
    ASSERT_EQ(MJGameInfo::players.size(), 3u);
    EXPECT_EQ(MJGameInfo::players[0]->score, 3000000000LL);
    // Chair 0 is the user and the opponents follow from chair 1, so players[0] is shown at label 1
    // and players[1] at label 2.
    EXPECT_EQ(desk->GetMarks()->scoreLabel(1)->getString(), "3000000000");
    EXPECT_EQ(desk->GetMarks()->nameLabel(2)->getString(), "小红");
    // The second opponent was sent with gender 2, which the table holds as user type 1.
    EXPECT_EQ(desk->GetMarks()->userType(2), 1);
    EXPECT_EQ(desk->GetMarks()->scoreLabel(0)->getString(), "10000");
    bool shuffled = false;
    // The recorded calls are searched as a whole, so other sounds before or after the shuffle do
    // not matter.
    for (const auto& c : engine::AudioEngine::getInstance()->calls())
        shuffled = shuffled || c.path == "sound/shuffle.mp3";
    EXPECT_TRUE(shuffled);
}

// From the launcher to the uploaded result: matched, the table placed, a hand played by a user
// who taps, the result panel beside the table and the hand's coin change posted.
TEST_F(ScreensTest, AMatchedHandIsPlayedByTappingToTheResultAndItsUpload) {
    matchReply(200, kThree);
    // The reply's 777 replaces the user's score and is not added to it, which makes it easy to
    // tell from 10000 plus the hand's change.
    server_.route("POST", "/rest/GameService/score", testservers::Reply::json(R"({"score":777})"));
    engine::Scene* game = launch();
    Node* root = find(game, "gameRoot");
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(until([&] { return root->getChildByTag(1) != nullptr; }));
    auto* desk = dynamic_cast<GameDeskLayer*>(root->getChildByTag(1));
    ASSERT_NE(desk, nullptr);
    // A table reached through the launcher starts in missing-suit mode, so the tapping below has
    // to get through that choice as well as the discards.
    EXPECT_TRUE(desk->GetLogic()->IsMissingSuitMode());
    mjtest::TapCounts counts;
    bool over = false;
    mjtest::playByTapping(desk, &counts, &over);
    ASSERT_TRUE(over) << "the hand did not end";
    EXPECT_GT(counts.discards, 0);
    const CGameLogical& g = *desk->GetLogic();
    // The expected change is worked out from the finished engine, with chair 0 as the user and the
    // bet and ticket of zone_.
    int64_t change = MJResultController::coinChange(g.GetScore()[0].score, 2, 50);
    // Once the score is 777 the upload has been answered, so the last recorded request is the
    // score post. The match request came earlier, which is why back() is used here and not at(0).
    ASSERT_TRUE(until([&] { return manager_->getUser()->score == 777; }));
    testservers::Request r = server_.requests().back();
    EXPECT_EQ(r.path, "/rest/GameService/score");
    EXPECT_EQ(r.form.at("score"), std::to_string(change));
    EXPECT_EQ(text(root, "myscore"), "777");
}

TEST_F(ScreensTest, FailedMatchShowsTheMessageAndNoTable) {
    struct Case {
        int status;
        const char* body;
    };
    // An error status with a well-formed body, a list with two opponents where three are needed,
    // and a single object where a list is expected. The three must end alike.
    const Case cases[] = {
        {500, "{}"},
        {200, R"([{"realname":"a"},{"realname":"b"}])"},
        {200, R"({"realname":"a"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        server_.clearRequests();
        matchReply(c.status, c.body);
        // Each round launches a new game scene, so the lookups below start from that scene and
        // cannot find the message of the round before.
        engine::Scene* game = launch();
        Node* root = find(game, "gameRoot");
        ASSERT_NE(root, nullptr);
        ASSERT_TRUE(until([&] { return find(game, "msg") != nullptr; }));
        EXPECT_EQ(root->getChildByTag(1), nullptr);
        // The waiting node stays visible after a failure; only a placed table hides it.
        EXPECT_TRUE(find(game, "waiting")->isVisible());
        EXPECT_EQ(text(game, "msg"), MJGameController::kMatchFailed);
    }
}

// The change is score * bet * 100 - ticket: for -3, 2 and 50 that is -600 - 50 = -650. A hand that
// ends level still costs the ticket.
TEST(MJResultTest, CoinChange) {
    EXPECT_EQ(MJResultController::coinChange(-3, 2, 50), -650);
    EXPECT_EQ(MJResultController::coinChange(0, 2, 50), -50);
    // 4608 * 100000 * 100 = 46080000000, which does not fit in 32 bits.
    EXPECT_EQ(MJResultController::coinChange(1536 * 3, 100000, 0), 46080000000LL);
    // The zone's figures come from the service: the change is held at the limits.
    EXPECT_EQ(MJResultController::coinChange(5, INT64_MAX / 2, 0), INT64_MAX);
    EXPECT_EQ(MJResultController::coinChange(-5, INT64_MAX / 2, 0), INT64_MIN);
    // Subtracting INT64_MIN from 0 would give 2^63, one more than INT64_MAX, so the subtraction is
    // held at the limit as well as the product.
    EXPECT_EQ(MJResultController::coinChange(0, 2, INT64_MIN), INT64_MAX);
    // Here the product is only -200, and it is taking the ticket away that passes the lower limit.
    EXPECT_EQ(MJResultController::coinChange(-1, 2, INT64_MAX), INT64_MIN);
}

// Opens the result panel by itself on a hand played by the computer. play() must run before
// open(), which passes the address of logic_ to the panel, and change() reads the same engine.
class ResultTest : public ScreensTest {
  protected:
    // A finished hand of four computer players.
    void play(long seed) {
        MJSelfPlayOptions options;
        MJSelfPlay self(options);
        self.PlayHand(seed);
        // The engine is copied into the fixture because self ends with this function, while the
        // panel is given a pointer to logic_.
        logic_ = self.Engine();
        // The launcher normally stores this key; these tests skip it, so the zone is put there by
        // hand.
        engine::UserDefault::getInstance()->setIntegerForKey("zone_id", 7);
    }
    Node* open() { return cce::CCEDirector::addNode(screen_, "layout/result.cce", &logic_); }
    int64_t change() const { return MJResultController::coinChange(logic_.GetScore()[0].score, 2, 50); }
    CGameLogical logic_;
};

TEST_F(ResultTest, LinesAndTheUploadedChange) {
    play(5);
    ASSERT_EQ(logic_.GetPhase(), MJ_PHASE_OVER);
    server_.route("POST", "/rest/GameService/score", testservers::Reply::json(R"({"score":5000000000})"));
    Node* root = open();
    ASSERT_NE(root, nullptr);
    // Before the reply the label still reads 0, although the user's score has already been raised
    // by the change. The label gets its number from the server's answer.
    EXPECT_EQ(text(root, "myscore"), "0");
    EXPECT_EQ(manager_->getUser()->score, 10000 + change());
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        int total = logic_.GetScore()[i].score;
        std::string line = text(root, "l" + std::to_string(i + 1));
        // The line shows the total times 100, with neither bet nor ticket: a total of 6 reads 600,
        // while the upload would be 6 * 2 * 100 - 50 = 1150. A total of 0 takes the losing word.
        std::string tail = std::string(total > 0 ? "共赢" : "共输") + std::to_string(total * 100) + "金豆";
        // Without this check a line shorter than the tail would make the unsigned subtraction
        // below wrap around.
        ASSERT_GE(line.size(), tail.size());
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
        std::string fan = std::to_string(logic_.GetNumFan(i)) + "番";
        // A hand won on another's discard only has to mention it somewhere in the line; otherwise
        // the line must begin with the self-drawn wording and the fan count, hence the position 0.
        if (logic_.GetHuCurt()[i].kind == MJ_HU_DIANPAO)
            EXPECT_NE(line.find("被"), std::string::npos) << line;
        else
            EXPECT_EQ(line.find("自摸" + fan), 0u) << line;
    }
    ASSERT_TRUE(until([&] { return manager_->getUser()->score == 5000000000LL; }));
    // No match was made in this test, so the first request is the upload itself.
    testservers::Request r = server_.requests().at(0);
    EXPECT_EQ(r.form.at("score"), std::to_string(change()));
    EXPECT_EQ(manager_->getUser()->score, 5000000000LL);
    EXPECT_EQ(text(root, "myscore"), "5000000000");
    EXPECT_FALSE(manager_->userDirty);
    bool win = false;
    for (const auto& c : engine::AudioEngine::getInstance()->calls()) win = win || c.path == "sound/win.mp3";
    EXPECT_TRUE(win);
}

TEST_F(ResultTest, FailedUploadKeepsTheRaisedScoreAndMarksTheUserStale) {
    struct Case {
        int status;
        const char* body;
    };
    // A server error, a score that is not a number, and a reply without a score.
    const Case cases[] = {{500, "{}"}, {200, R"({"score":"many"})"}, {200, "{}"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        play(5);
        // The round before raised the score and set the flag, so both go back to their starting
        // values before the panel opens again.
        manager_->getUser()->score = 10000;
        manager_->userDirty = false;
        server_.clearRequests();
        server_.route("POST", "/rest/GameService/score", testservers::Reply::json(c.body, c.status));
        Node* root = open();
        ASSERT_TRUE(until([&] { return manager_->userDirty; }));
        // The local raise is kept when the upload fails. The flag marks that the score has not
        // been confirmed by the server.
        EXPECT_EQ(manager_->getUser()->score, 10000 + change());
        EXPECT_EQ(text(root, "myscore"), "0");
        EXPECT_TRUE(manager_->userDirty);
        // Takes the panel away so that the next round opens on an empty screen_.
        root->removeFromParent();
    }
}

TEST_F(ResultTest, ShareButtonOnlyWithWeixin) {
    play(5);
    server_.route("POST", "/rest/GameService/score", testservers::Reply::json(R"({"score":1})"));
    Node* plain = open();
    EXPECT_FALSE(find(plain, "shareBtn")->isVisible());
    // The button's visibility is settled for a panel opened without the bus function, so a new
    // panel is opened after installWeixin().
    plain->removeFromParent();

    installWeixin();
    engine::UserDefault::getInstance()->setStringForKey(kMJSharePageKey, "http://share.example/mj");
    Node* root = open();
    Node* share = find(root, "shareBtn");
    ASSERT_TRUE(share->isVisible());
    ASSERT_TRUE(engine::input::tapNode(share));
    ASSERT_FALSE(weixin_.empty());
    // The request is one space-separated string: command, kind, title, text and page address. The
    // change is put in with its sign, so a loss shows as a negative number.
    EXPECT_EQ(weixin_.back(), "sendTimeline url Quorbis麻将 我玩麻得了" + std::to_string(change()) +
                                  "金豆你也来吧 http://share.example/mj");
}

TEST_F(ScreensTest, PauseShareButtonsOnlyWithWeixin) {
    Node* plain = cce::CCEDirector::addNode(screen_, "layout/pause.cce", nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(find(plain, "share1")->isVisible());
    EXPECT_FALSE(find(plain, "share2")->isVisible());
    // As with the result panel, the pause panel is closed and opened again once the function is
    // installed.
    plain->removeFromParent();

    installWeixin();
    engine::UserDefault::getInstance()->setStringForKey(kMJDownloadPageKey, "http://dl.example/mj");
    Node* root = cce::CCEDirector::addNode(screen_, "layout/pause.cce", nullptr);
    ASSERT_TRUE(find(root, "share1")->isVisible());
    // share2 sends to a session and share1 to the timeline, with the same text and the stored
    // download page. Each check reads back() straight after its tap.
    ASSERT_TRUE(engine::input::tapNode(find(root, "share2")));
    EXPECT_EQ(weixin_.back(), "sendSession url Quorbis麻将 我在玩Quorbis麻将你也来吧 http://dl.example/mj");
    ASSERT_TRUE(engine::input::tapNode(find(root, "share1")));
    EXPECT_EQ(weixin_.back(), "sendTimeline url Quorbis麻将 我在玩Quorbis麻将你也来吧 http://dl.example/mj");
}

}  // namespace
