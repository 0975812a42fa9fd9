// The game list and the game switch: buttons per known module, the switch of code, search paths and
// string table, the zones request and the next screen.
#include <gtest/gtest.h>

#include "app/CCEManager.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "framework/cce/CCEDirector.h"
#include "lobby/DashboardController.h"
#include "tests/lobby/LobbyScreenTest.h"

using namespace lobbytest;

namespace {

// The entries cover three cases: a numeric id, an id that is no number ("x") and a code, "config",
// that must not get a button.
const char* const kModules = R"([{"id":3,"title":"Doudizhu","code":"ddz"},
    {"id":"x","title":"Stars","code":"glowdrop"},
    {"id":5,"title":"Fish","code":"fishing"},
    {"id":6,"title":"Evil","code":"config"}])";

// Tests of the hall layout main.cce. enterHall() serves a module list, opens the layout and waits
// until the hall is ready; the tests then tap a button or call the DashboardController directly.
class DashboardTest : public LobbyScreenTest {
  protected:
    void SetUp() override {
        LobbyScreenTest::SetUp();
        // the sheets' button frames, 100 x 80 each
        auto* frames = engine::SpriteFrameCache::getInstance();
        // Five prefixes with two looks each give ten frames, such as btn_ddz_normal.png. The
        // prefixes belong to the pictures and are not always the module codes: there is none for
        // glowdrop or fishing.
        for (const char* prefix : {"ddz", "dzpk", "tolq", "pmrw", "mj"})
            for (const char* look : {"normal", "selected"}) {
                engine::Texture2D* t = engine::Texture2D::create(100, 80);
                frames->addSpriteFrame(engine::SpriteFrame::createWithTexture(t, engine::Rect(0, 0, 100, 80)),
                                       std::string("btn_") + prefix + "_" + look + ".png");
            }
        // enterHall() waits for gameDataLoaded, so this reply has to be in place before a test
        // opens the hall.
        server_.route("GET", "/rest/GameService/data", Reply::json("{}"));
    }
    void TearDown() override {
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        LobbyScreenTest::TearDown();
    }
    // Opens the hall and waits for the game buttons.
    std::vector<engine::ui::Button*> enterHall(const std::string& modules, size_t buttons) {
        // The route must be set before start(), since the layout asks for the modules once it
        // runs. The number of buttons is a minimum, and 0 means no wait for them. Neither wait is
        // asserted, so a timeout shows up only in the caller's own checks.
        server_.route("GET", "/rest/GameService/modules", Reply::json(modules));
        start("layout/main.cce");
        until([&]() { return gameButtons().size() >= buttons; });
        // the hall data's reply hides the waiting layer: let it arrive before anything else
        until([&]() { return CCEManager::getInstance()->gameDataLoaded; });
        return gameButtons();
    }
    static std::vector<engine::ui::Button*> gameButtons() {
        std::vector<engine::ui::Button*> out;
        if (auto* list = findAs<engine::ui::ListView>("gameListView"))
            list->visit([&](engine::Node* n) {
                // rfind() with position 0 can match only at the start, which makes this a prefix
                // test: "game_ddz" passes, "my_game_ddz" does not.
                if (n->getName().rfind("game_", 0) == 0)
                    if (auto* b = dynamic_cast<engine::ui::Button*>(n)) out.push_back(b);
            });
        return out;
    }
    static engine::ui::Button* button(const std::string& code) {
        for (engine::ui::Button* b : gameButtons())
            if (b->getName() == "game_" + code) return b;
        // Null tells that the module got no button, which the test of "config" relies on.
        return nullptr;
    }
};

TEST_F(DashboardTest, ModulesGoInPairsAndOnlyKnownGamesGetButtons) {
    auto buttons = enterHall(kModules, 3);
    auto* list = findAs<engine::ui::ListView>("gameListView");
    ASSERT_NE(list, nullptr);
    // The three known games fill two items: ddz and glowdrop share the first, and fishing has the
    // second to itself.
    EXPECT_EQ(list->getItemCount(), 2u);
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(button("config"), nullptr);
    EXPECT_EQ(button("ddz")->getPosition(), engine::Vec2(210, 370));
    EXPECT_EQ(button("glowdrop")->getPosition(), engine::Vec2(210, 125));
    // the second item holds one button, at the first place
    EXPECT_EQ(button("fishing")->getPosition(), engine::Vec2(210, 370));
    EXPECT_NE(button("fishing")->getParent(), button("ddz")->getParent());
    // The picture prefix differs from the code here: glowdrop shows the pmrw frames and fishing
    // the tolq ones.
    EXPECT_EQ(button("glowdrop")->getNormalImage().getFile(), "btn_pmrw_normal.png");
    EXPECT_EQ(button("glowdrop")->getDisabledImage().getFile(), "btn_pmrw_selected.png");
    EXPECT_EQ(button("fishing")->getNormalImage().getFile(), "btn_tolq_normal.png");
    EXPECT_FALSE(button("ddz")->getPressedImage().isLoaded());
    // Two items share the width, 420 for each, and the buttons' x of 210 is the middle of that.
    EXPECT_FLOAT_EQ(list->getInnerContainerSize().width, 840);
}

TEST_F(DashboardTest, ARefusedModuleListLeavesTheListEmpty) {
    server_.route("GET", "/rest/GameService/modules", Reply::json("[]", 500));
    start("layout/main.cce");
    ASSERT_TRUE(until([&]() { return !requestsTo("/rest/GameService/modules").empty(); }));
    // The list is empty before the reply as well, so the count means something only once the reply
    // has been handled.
    settle();
    EXPECT_EQ(findAs<engine::ui::ListView>("gameListView")->getItemCount(), 0u);
}

TEST_F(DashboardTest, ChoosingAGameSwitchesItsResourcesAndOpensItsZones) {
    // What one game is expected to bring about. The id "x" of glowdrop goes out as appId=0, while
    // ddz sends its own 3; glowdrop also finds its table and folder under "star" rather than under
    // its code.
    struct Case {
        const char* code;
        const char* zonesQuery;
        const char* table;
        const char* directory;
        const char* nextRoot;
    };
    const Case cases[] = {
        {"glowdrop", "appId=0", "star", "star_resources", "zoneRoot"},
        {"ddz", "appId=3", "ddz", "ddz_resources", "game_typeRoot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        server_.route("GET", "/rest/GameService/zones", Reply::json(R"([{"id":11,"name":"z"}])"));
        // The pass before left its game's folder in the search paths. Starting from the main
        // folder alone makes the count of two below hold in both passes.
        engine::FileUtils::getInstance()->setSearchPaths({"main_resources"});
        enterHall(kModules, 3);
        // From here on only requests that follow the tap are counted, so exactly one zones request
        // can be expected.
        server_.clearRequests();
        ASSERT_TRUE(engine::input::tapNode(button(c.code)));
        EXPECT_TRUE(shown("waitLayer"));
        // The wait layer shows at once, but the request has not gone out when the tap returns; it
        // comes during the frames that sceneBecomes() steps.
        EXPECT_TRUE(requestsTo("/rest/GameService/zones").empty());
        ASSERT_TRUE(sceneBecomes(c.nextRoot));
        auto zones = requestsTo("/rest/GameService/zones");
        ASSERT_EQ(zones.size(), 1u);
        EXPECT_EQ(zones[0].query, c.zonesQuery);
        auto* settings = engine::UserDefault::getInstance();
        EXPECT_EQ(settings->getStringForKey("app_code"), c.code);
        EXPECT_EQ(settings->getIntegerForKey("zone_type"), 1);
        // Turning one side into a std::string compares the text; two const char pointers would
        // compare addresses.
        EXPECT_EQ(d_->getResource(c.table, "game"), c.table == std::string("star") ? "star" : "ddz");
        auto paths = engine::FileUtils::getInstance()->getSearchPaths();
        ASSERT_EQ(paths.size(), 2u);
        // The order matters: the main folder stays first and is searched before the game's own.
        EXPECT_NE(paths[0].find("main_resources"), std::string::npos);
        EXPECT_NE(paths[1].find(c.directory), std::string::npos);
        ASSERT_EQ(CCEManager::getInstance()->zones.size(), 1u);
        EXPECT_EQ(CCEManager::getInstance()->zones[0]->id, 11);
    }
}

TEST_F(DashboardTest, AGamesResourcesLoadOncePerProcess) {
    // An empty module list is enough, because these tests call the controller directly and need no
    // button.
    enterHall("[]", 0);
    auto* dashboard =
        dynamic_cast<DashboardController*>(find("dashboard")->getComponent("DashboardController"));
    ASSERT_NE(dashboard, nullptr);
    auto loads = [&](const std::string& code) {
        // A load is recognised by its log line. The capture is new for each call, so the line of
        // an earlier load is not counted.
        engine::LogCapture log;
        dashboard->loadGameResource(1, code);
        return log.hasLine("load app resource ==" + code);
    };
    EXPECT_TRUE(loads("mj"));
    EXPECT_FALSE(loads("mj"));
    EXPECT_TRUE(loads("dzpk"));
    // Only the last loaded game is remembered: dzpk took the place of mj, so mj loads once more.
    EXPECT_TRUE(loads("mj"));
    // a new process loads again although "app_code" holds the code
    DashboardController::forgetLoadedGame();
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("app_code"), "mj");
    EXPECT_TRUE(loads("mj"));
}

TEST_F(DashboardTest, AnUnknownCodeSwitchesNothing) {
    enterHall("[]", 0);
    auto* dashboard =
        dynamic_cast<DashboardController*>(find("dashboard")->getComponent("DashboardController"));
    ASSERT_NE(dashboard, nullptr);
    // A known value to compare with: neither the code "config" nor the empty code may overwrite
    // it.
    engine::UserDefault::getInstance()->setStringForKey("app_code", "mj");
    auto paths = engine::FileUtils::getInstance()->getSearchPaths();
    EXPECT_EQ(dashboard->loadGameResource(1, "config"), "");
    dashboard->onLaunchGame(1, "");
    // Gives a request time to reach the server; without the wait, the check for no requests could
    // pass too early.
    settle();
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("app_code"), "mj");
    EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths(), paths);
    EXPECT_TRUE(requestsTo("/rest/GameService/zones").empty());
}

TEST_F(DashboardTest, ARefusedZoneListKeepsTheHallWaiting) {
    server_.route("GET", "/rest/GameService/zones", Reply::json("[]", 500));
    enterHall(kModules, 3);
    ASSERT_TRUE(engine::input::tapNode(button("fishing")));
    ASSERT_TRUE(until([&]() { return !requestsTo("/rest/GameService/zones").empty(); }));
    // The request has arrived, but its reply may not have. Only after this wait does finding
    // mainRoot show that the refusal did not change the scene.
    settle();
    EXPECT_NE(find("mainRoot"), nullptr);
    EXPECT_TRUE(shown("waitLayer"));
}

}  // namespace
