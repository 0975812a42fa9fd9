// The main hall and its bottom bar: hall data, notice list and ranking, the first pop-up, the bus
// names it serves, the exit button, and the bar's coins.
#include <gtest/gtest.h>

#include "app/GameService.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/WebView.h"
#include "lobby/MainController.h"
#include "tests/lobby/LobbyScreenTest.h"

using namespace lobbytest;

namespace {

// Fixture for the hall screen. The user starts with 500 coins and the name "Seven", values that
// the tests compare with the labels and with the stored "lastScore".
class HallTest : public LobbyScreenTest {
  protected:
    void SetUp() override {
        LobbyScreenTest::SetUp();
        server_.route("GET", "/rest/GameService/modules", Reply::json("[]"));
        CCEManager::getInstance()->getUser()->score = 500;
        CCEManager::getInstance()->getUser()->realName = "Seven";
    }
    void TearDown() override {
        // The joiner is static and outlives a test, while the one set here captures a local of the
        // test body. It is removed before the base teardown so that nothing can call it any more.
        MainController::setRoomJoiner(nullptr);
        LobbyScreenTest::TearDown();
    }
    // Opens the hall and waits for its data.
    void enterHall(const std::string& data) {
        server_.route("GET", "/rest/GameService/data", Reply::json(data));
        start("layout/main.cce");
        ASSERT_TRUE(until([&]() { return CCEManager::getInstance()->gameDataLoaded; }));
        testsupport::stepFrames(1);
    }
    // Runs the frames of s seconds at 60 a second. Adding a half rounds to the nearest frame, so
    // 1.3 s gives 78 even if the float product falls slightly short.
    static void seconds(float s) { testsupport::stepFrames(static_cast<int>(s * 60 + 0.5f)); }
};

// One pop-up at most is shown, in a fixed order: an unseen important notice, then an unseen tip,
// then the daily gift. The second case also has a gift day, yet the notice wins.
TEST_F(HallTest, TheFirstPopUpOfAVisit) {
    struct Case {
        const char* what;
        const char* data;
        const char* viewed;  // a settings key set beforehand, or null
        const char* popUp;   // root of the layout shown, or null
        const char* text;    // its text, for a message box
    };
    const Case cases[] = {
        {"nothing to show", R"({"giftDay":0})", nullptr, nullptr, nullptr},
        {"unseen important notice", R"({"notices":[{"id":4,"type":2,"content":"big news"}],"giftDay":1})",
         nullptr, "noticeRoot", nullptr},
        {"important seen, tip not",
         R"({"notices":[{"id":4,"type":2,"content":"big news"},{"id":5,"type":3,"content":"a tip"}]})",
         "notice1_4_isviewed", "messageRoot", "a tip"},
        {"all seen, a gift day", R"({"notices":[{"id":4,"type":2,"content":"big news"}],"giftDay":2})",
         "notice1_4_isviewed", "dailygiftRoot", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from 0, so a later value of 500 must have been written by the hall.
        engine::UserDefault::getInstance()->setInt64ForKey("lastScore", 0);
        // The key holds the notice's type less one and its id: type 2 with id 4 gives
        // "notice1_4_isviewed", and the tip of type 3 with id 5 gives "notice2_5_isviewed".
        if (c.viewed) engine::UserDefault::getInstance()->setBoolForKey(c.viewed, true);
        enterHall(c.data);
        EXPECT_FALSE(shown("waitLayer"));
        // The pop-up is delayed. Nothing may show after 1.3 s, and the expected one must be there
        // 0.3 s later.
        seconds(1.3f);
        for (const char* root : {"noticeRoot", "messageRoot", "dailygiftRoot"})
            EXPECT_EQ(find(root), nullptr);
        seconds(0.3f);
        // Checks the three roots against the expected one, so a second pop-up beside the right one
        // fails as well.
        for (const char* root : {"noticeRoot", "messageRoot", "dailygiftRoot"})
            EXPECT_EQ(find(root) != nullptr, c.popUp && std::string(root) == c.popUp) << root;
        if (c.text) {
            EXPECT_EQ(messageText(), c.text);
        }
        // Stored coins are checked where no notice or tip comes up, that is for an empty visit and
        // for the gift dialog.
        if (!c.popUp || std::string(c.popUp) == "dailygiftRoot") {
            EXPECT_EQ(engine::UserDefault::getInstance()->getInt64ForKey("lastScore"), 500);
        }
        // Starts the manager over. A loaded flag left from this case would let the next wait end
        // before its data arrived, and the coins must be set again.
        resetManager();
        CCEManager::getInstance()->getUser()->score = 500;
        // Showing a notice marks it as viewed in the stored settings, which the manager's reset
        // does not stand in for, so both keys are put back by hand.
        engine::UserDefault::getInstance()->setBoolForKey("notice1_4_isviewed", false);
        engine::UserDefault::getInstance()->setBoolForKey("notice2_5_isviewed", false);
    }
}

TEST_F(HallTest, AnImportantNoticeIsShownOnce) {
    const char* data = R"({"notices":[{"id":9,"type":2,"content":"once"}]})";
    enterHall(data);
    seconds(1.6f);
    EXPECT_NE(find("noticeRoot"), nullptr);
    // The mark is set when the notice appears, without waiting for the player to close it.
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("notice1_9_isviewed"));
    CCEManager::getInstance()->gameDataDay = CCEManager::kNoDay;
    // Leaves the hall for another screen, so that the second entry builds it anew with the same
    // notice data.
    start("layout/zone.cce");
    enterHall(data);
    seconds(1.6f);
    EXPECT_EQ(find("noticeRoot"), nullptr);
}

TEST_F(HallTest, AFailedHallDataFetchHidesTheWaitingLayerAndSaysSo) {
    // Held until the waiting layer has been seen, however fast the reply would be.
    Reply failed = Reply::json("", 500);
    failed.hold = true;
    server_.route("GET", "/rest/GameService/data", failed);
    start("layout/main.cce");
    ASSERT_TRUE(server_.waitForHeld(1));
    settle();
    EXPECT_TRUE(shown("waitLayer"));
    server_.releaseHeld();
    ASSERT_TRUE(until([&]() { return messageText() == "[msg3]"; }));
    EXPECT_FALSE(shown("waitLayer"));
    // Longer than the 1.6 s after which a pop-up would be up, so a failed fetch must not lead to
    // the gift dialog.
    seconds(2);
    EXPECT_EQ(find("dailygiftRoot"), nullptr);
}

// With the data already loaded, the hall is usable at once: it fetches "dailydata" in the
// background, and the waiting layer stays hidden from the first moment.
TEST_F(HallTest, LoadedHallDataFetchesOnlyTheDailyPartWithoutWaiting) {
    CCEManager::getInstance()->gameDataLoaded = true;
    server_.route("GET", "/rest/GameService/dailydata", Reply::json(R"({"giftDay":0})"));
    start("layout/main.cce");
    EXPECT_FALSE(shown("waitLayer"));
    ASSERT_TRUE(until([&]() { return !requestsTo("/rest/GameService/dailydata").empty(); }));
    EXPECT_TRUE(requestsTo("/rest/GameService/data").empty());
}

TEST_F(HallTest, TheInnerBrowserOpensOnlyWebPages) {
    enterHall("{}");
    struct Case {
        const char* address;
        bool opens;
    };
    // The scheme is compared without regard to case, and the address is handed to the web view
    // unchanged. Other schemes and an empty address open nothing.
    for (const Case& c :
         {Case{"http://example.com/a", true}, Case{"HTTPS://example.com/b", true},
          Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false}, Case{"", false}}) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(java_.callNative("innerbrowser", c.address), "");
        testsupport::stepFrames(1);
        auto* web = findAs<engine::ui::WebView>("webView");
        EXPECT_EQ(web != nullptr, c.opens);
        if (web) {
            EXPECT_EQ(web->getURL(), c.address);
            // Removes the layer so that the next case does not find this one's web view.
            find("browserRoot")->removeFromParent();
        }
    }
}

TEST_F(HallTest, NoticeListItemsAndTheirActionsReachOnlyTheJavaSide) {
    bool nativeRan = false;
    // A native function with the same name as the notice's action is present while the list is
    // built and again during the tap. Neither moment may run it.
    fn::FunctionFactory::getInstance()->addFunction("openPage", [&](std::string) {
        nativeRan = true;
        return std::string();
    });
    enterHall(R"({"notices":[{"id":1,"type":1,"content":"plain"},
                {"id":2,"type":1,"content":"go","action":"openPage","actionArg":"page 7"}]})");
    fn::FunctionFactory::getInstance()->removeFunction("openPage");
    auto* list = findAs<engine::ui::ListView>("rankList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItemCount(), 2u);
    std::vector<engine::ui::Button*> buttons;
    std::vector<engine::Label*> contents;
    // Nodes are visited row by row, so index 0 belongs to the plain notice and index 1 to the one
    // with an action.
    list->visit([&](engine::Node* n) {
        if (n->getName() == "btn") buttons.push_back(dynamic_cast<engine::ui::Button*>(n));
        if (n->getName() == "content") contents.push_back(dynamic_cast<engine::Label*>(n));
    });
    ASSERT_EQ(buttons.size(), 2u);
    ASSERT_EQ(contents.size(), 2u);
    EXPECT_EQ(contents[0]->getString(), "plain");
    EXPECT_EQ(contents[0]->getOpacity(), 220);
    EXPECT_FALSE(buttons[0]->isEnabled());
    // A notice with an action gets a text added to its content and an enabled button. The plain
    // one keeps its content and its button is disabled.
    EXPECT_EQ(contents[1]->getString(), "go[msg43]");
    EXPECT_TRUE(buttons[1]->isEnabled());

    fn::FunctionFactory::getInstance()->addFunction("openPage", [&](std::string) {
        nativeRan = true;
        return std::string();
    });
    java_.clearRecords();
    ASSERT_TRUE(engine::input::tapNode(buttons[1]));
    // The lambda refers to a local of this test, so it is taken off the bus before that local goes
    // away.
    fn::FunctionFactory::getInstance()->removeFunction("openPage");
    EXPECT_FALSE(nativeRan);
    auto calls = java_.callsOf("openPage");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].argument, "page 7");
}

// The id given to "joinRoom" outlives the missing receiver: a call made before the hall exists is
// kept and delivered on entry, and one made while it is open goes through directly.
TEST_F(HallTest, ARoomInvitationBeforeTheHallIsReplayedOnEntry) {
    std::vector<std::string> joined;
    MainController::setRoomJoiner([&](MainController*, const std::string& id) { joined.push_back(id); });
    java_.callDelayNative("joinRoom", "1234");
    EXPECT_TRUE(joined.empty());
    enterHall("{}");
    EXPECT_EQ(joined, std::vector<std::string>{"1234"});
    java_.callDelayNative("joinRoom", "99");
    EXPECT_EQ(joined, (std::vector<std::string>{"1234", "99"}));
    start("layout/zone.cce");
    EXPECT_FALSE(fn::FunctionFactory::getInstance()->containsFunction("innerbrowser"));
    java_.callDelayNative("joinRoom", "5");
    // Leaving the hall withdraws its bus names, so room 5 is not delivered to a joiner whose
    // screen has gone.
    EXPECT_EQ(joined.size(), 2u);
}

TEST_F(HallTest, ExitAsksThenLogsOutToTheLoginScreen) {
    // Logging out must reach the login screen even when the service answers with an error.
    server_.route("POST", "/rest/UserService/logout", Reply::json("", 500));
    enterHall("{}");
    seconds(1.6f);
    click("exitButton");
    testsupport::stepFrames(1);
    ASSERT_NE(find("confirmRoot"), nullptr);
    click("cancel");
    // Lets frames run so that a logout request sent in spite of "cancel" would show up in the
    // count.
    settle();
    EXPECT_TRUE(requestsTo("/rest/UserService/logout").empty());
    EXPECT_NE(find("mainRoot"), nullptr);
    click("exitButton");
    testsupport::stepFrames(1);
    click("ok");
    ASSERT_TRUE(sceneBecomes("loginRoot"));
    EXPECT_EQ(requestsTo("/rest/UserService/logout").size(), 1u);
    EXPECT_EQ(CCEManager::getInstance()->getUser()->realName, "");
}

TEST_F(HallTest, TheRankingShowsRowsWithCrownsForTheFirstThree) {
    // Set before the hall starts, because it makes the hall ask for the ranking and show it in the
    // list in place of the notices.
    engine::UserDefault::getInstance()->setBoolForKey("show_rank", true);
    server_.route("GET", "/rest/GameService/score_rank",
                  Reply::json(R"([["a","Ann",300],["b","",200],["c","Cid",100],["d","Dee",50]])"));
    // The hall data brings a ranking of its own with one row. Waiting for four rows checks that
    // the separately fetched ranking ends up in the list.
    server_.route("GET", "/rest/GameService/data", Reply::json(R"({"scoreRank":[["x","Old",1]]})"));
    start("layout/main.cce");
    ASSERT_TRUE(until([&]() { return !requestsTo("/rest/GameService/score_rank").empty(); }));
    auto* list = findAs<engine::ui::ListView>("rankList");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(until([&]() { return list->getItemCount() == 4; }));
    EXPECT_EQ(requestsTo("/rest/GameService/data")[0].target, "/rest/GameService/data?scoreRank=1");
    EXPECT_EQ(requestsTo("/rest/GameService/score_rank")[0].query, "type=day");
    // The tab in use is disabled and the others can be tapped. The day ranking comes first, and
    // "rank3" switches to the total.
    EXPECT_FALSE(findAs<engine::ui::Widget>("rank1")->isEnabled());
    EXPECT_TRUE(findAs<engine::ui::Widget>("rank2")->isEnabled());
    std::vector<std::string> names;
    std::vector<bool> crowns;
    list->visit([&](engine::Node* n) {
        if (n->getName() == "nameLabel") names.push_back(dynamic_cast<engine::Label*>(n)->getString());
        if (n->getName() == "rankTop") crowns.push_back(n->isVisible());
    });
    // An empty name is shown as "nobody". Names and crowns are collected in row order, so the
    // fourth crown is the hidden one.
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", "nobody", "Cid", "Dee"}));
    EXPECT_EQ(crowns, (std::vector<bool>{true, true, true, false}));

    click("rank3");
    ASSERT_TRUE(until([&]() { return requestsTo("/rest/GameService/score_rank").size() == 2; }));
    EXPECT_EQ(requestsTo("/rest/GameService/score_rank")[1].query, "type=total");
    EXPECT_FALSE(findAs<engine::ui::Widget>("rank3")->isEnabled());
    EXPECT_TRUE(findAs<engine::ui::Widget>("rank1")->isEnabled());
    // The setting is stored beyond this test and would switch later halls to the ranking.
    engine::UserDefault::getInstance()->setBoolForKey("show_rank", false);
}

// ---- bottom bar

TEST_F(HallTest, TheBarShowsTheUserAndBlinksRisingCoins) {
    // Equal to the user's coins, so entering the hall is not taken for a rise.
    engine::UserDefault::getInstance()->setInt64ForKey("lastScore", 500);
    enterHall("{}");
    auto* name = findAs<engine::Label>("nicknameLabel");
    auto* score = findAs<engine::Label>("scoreLabel");
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(name->getString(), "Seven");
    EXPECT_EQ(score->getString(), "500");
    EXPECT_EQ(findAs<engine::Label>("versionLabel")->getString(), "v" + gameservice::appVersion());

    struct Case {
        int64_t coins;
        bool blinks;
    };
    // Each value is compared with the "lastScore" left by the one before: 500 is unchanged, five
    // billion is a rise and blinks, and 100 is a fall and does not.
    for (const Case& c : {Case{500, false}, Case{5000000000LL, true}, Case{100, false}}) {
        SCOPED_TRACE(c.coins);
        // Stops a blink left from the previous case, so the number of running actions speaks for
        // this refresh alone.
        score->stopAllActions();
        CCEManager::getInstance()->getUser()->score = c.coins;
        engine::NotificationCenter::getInstance()->postNotification("refreshData");
        EXPECT_EQ(score->getString(), std::to_string(c.coins));
        EXPECT_EQ(score->getNumberOfRunningActions() > 0, c.blinks);
        // The stored value follows falls as well as rises. Otherwise a later gain below the old
        // peak would not blink.
        EXPECT_EQ(engine::UserDefault::getInstance()->getInt64ForKey("lastScore"), c.coins);
    }
}

TEST_F(HallTest, ADirtyUserIsReloadedBeforeTheBarRefreshes) {
    server_.route("GET", "/rest/UserService/user", Reply::json(R"({"realName":"Fresh","score":42})"));
    CCEManager::getInstance()->userDirty = true;
    int refreshed = 0;
    // Its address serves as the observer's key. Key and counter are both locals, so the observer
    // is removed before the test ends.
    int observer;
    engine::NotificationCenter::getInstance()->addObserver(&observer, "refreshData",
                                                           [&](engine::Ref*) { ++refreshed; });
    enterHall("{}");
    ASSERT_TRUE(until([&]() { return refreshed >= 1; }));
    engine::NotificationCenter::getInstance()->removeAllObservers(&observer);
    // The reloaded name has replaced "Seven" by the time "refreshData" is posted, so the bar does
    // not show the old user.
    EXPECT_EQ(findAs<engine::Label>("nicknameLabel")->getString(), "Fresh");
}

TEST_F(HallTest, TheCoinButtonOpensChargeOnlyWithAPaymentService) {
    for (bool pay : {false, true}) {
        SCOPED_TRACE(pay);
        host::JavaSideConfig config;
        // Without a payment service the coin button leads to the activities instead, so it still
        // offers a way to get coins.
        config.payPresent = pay;
        java_.setConfig(config);
        enterHall("{}");
        click("scoreBtn");
        testsupport::stepFrames(1);
        EXPECT_EQ(find("chargeRoot") != nullptr, pay);
        EXPECT_EQ(find("activityRoot") != nullptr, !pay);
        resetManager();
    }
}

}  // namespace
