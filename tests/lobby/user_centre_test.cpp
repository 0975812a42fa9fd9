// The user centre: figures and rates, name and gender, WeChat binding, the paged coin history
// and logout.
#include <gtest/gtest.h>

#include "app/ProtectedStorage.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "lobby/UserController.h"
#include "tests/lobby/ScreenFixture.h"

using screentest::Reply;

namespace {

// Opens the user centre for a prepared user and checks the figures shown, the requests sent and
// the state kept afterwards. SetUp fills the user before the dialog opens, openCentre keeps the
// dialog's root in root_, and widget looks up controls below that root, so openCentre has to run
// first. Most tests tap a control, wait for the recorded request and then read the widgets, the
// log and the user. The page helper builds the coin history replies.
class UserCentreTest : public screentest::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        addFrame("icon_user_boy.png");
        addFrame("icon_user_girl.png");
        server_.route("GET", "/rest/UserService/binders", Reply::json("[]"));
        User* u = CCEManager::getInstance()->getUser();
        u->id = 4242;
        // Larger than any 32-bit integer can hold, so the label shows the right number only if the
        // score stays 64 bits wide all the way.
        u->score = 6000000000LL;
        u->levelName = "Knight";
        u->realName = "Ann";
        // With 4 games in count3, count1 gives a win rate of 3/4 or 75.00 and count2 a run rate of
        // 1/4 or 25.00.
        u->count1 = 3;
        u->count2 = 1;
        u->count3 = 4;
    }
    engine::Node* openCentre() {
        root_ = open("layout/user.cce");
        return root_;
    }
    engine::ui::Widget* widget(const std::string& name) { return find<engine::ui::Widget>(root_, name); }
    // A scores page of n results of which the first is negative.
    static std::string page(int n, int count, int total) {
        // A comma goes before each entry except the first. For n = 2 the entries have the times t0
        // and t1 and the values -50 and 30. The count and total are written as passed in, so they
        // may differ from n.
        std::string results;
        for (int i = 0; i < n; ++i)
            results += std::string(i ? "," : "") + R"({"time":"t)" + std::to_string(i) +
                       R"(","name":"n","value":)" + (i == 0 ? "-50" : "30") + "}";
        return R"({"results":[)" + results + R"(],"count":)" + std::to_string(count) + R"(,"total":)" +
               std::to_string(total) + "}";
    }
    // Null until openCentre has run, and widget searches from here.
    engine::Node* root_ = nullptr;
};

TEST_F(UserCentreTest, RatesAreShareOfTheGamesPlayed) {
    struct Case {
        int64_t count, total;
        const char* text;
    };
    // Results have two decimals, so 1 of 3 gives 33.33. More wins than games, as in 5 of 4, and a
    // total of zero both give 0.00, which also avoids a division by zero. The last case needs
    // 64-bit counts.
    const Case cases[] = {{3, 4, "75.00％"}, {1, 3, "33.33％"}, {0, 4, "0.00％"},
                          {5, 4, "0.00％"},  {2, 0, "0.00％"},  {3000000000LL, 6000000000LL, "50.00％"}};
    for (const Case& c : cases)
        EXPECT_EQ(UserController::rateText(UserController::rate(c.count, c.total)), c.text)
            << c.count << "/" << c.total;

    openCentre();
    EXPECT_EQ(labelText(root_, "scoreLabel"), "6000000000");
    EXPECT_EQ(labelText(root_, "levelLabel"), "Knight");
    EXPECT_EQ(labelText(root_, "userIDLabel"), "4242");
    EXPECT_EQ(labelText(root_, "winLabel"), "75.00％");
    EXPECT_EQ(labelText(root_, "runLabel"), "25.00％");
    EXPECT_TRUE(find(root_, "userInfoNode")->isVisible());
    EXPECT_FALSE(find(root_, "userFortuneNode")->isVisible());
    // The button of the tab being shown is disabled, so it marks the current page and cannot be
    // tapped again.
    EXPECT_FALSE(widget("userInfoTab")->isEnabled());
    // no avatar, gender 0: the boy's picture and mark
    EXPECT_TRUE(find<engine::Sprite>(root_, "avatar")->isFrameDisplayed(frame("icon_user_boy.png")));
    EXPECT_TRUE(find(root_, "genderBoy")->isVisible());
    EXPECT_FALSE(find(root_, "genderGirl")->isVisible());
}

TEST_F(UserCentreTest, GenderAndNameChangesAreSentAndKeptOnSuccess) {
    server_.route("POST", "/rest/UserService/user/gender", Reply::json("{}"));
    openCentre();
    tap(widget("girl"));
    ASSERT_TRUE(waitFor("/rest/UserService/user/gender"));
    EXPECT_EQ(requestsTo("/rest/UserService/user/gender")[0].body, "gender=1");
    // The local user changes along with the picture and the mark, without being fetched again from
    // the server.
    EXPECT_EQ(CCEManager::getInstance()->getUser()->gender, 1);
    EXPECT_TRUE(find(root_, "genderGirl")->isVisible());
    EXPECT_TRUE(find<engine::Sprite>(root_, "avatar")->isFrameDisplayed(frame("icon_user_girl.png")));

    auto* edit = find<engine::ui::TextField>(root_, "editname");
    EXPECT_EQ(edit->getString(), "Ann");
    EXPECT_EQ(edit->getPlaceHolder(), "your name");
    // The refusal has to come first: the name is still Ann then, and a success before it would
    // already have changed it.
    for (int status : {500, 200}) {
        SCOPED_TRACE(status);
        server_.clearRequests();
        server_.route("POST", "/rest/UserService/user/realName", Reply::json("{}", status));
        edit->setString("Bea Lee");
        engine::LogCapture log;
        tap(widget("submit"));
        // The button is disabled from the tap until the reply, so a name cannot be sent twice;
        // both outcomes enable it again.
        EXPECT_FALSE(widget("submit")->isEnabled());
        ASSERT_TRUE(waitFor("/rest/UserService/user/realName"));
        // The raw body is compared here, so the space must be sent as %20 and not as a plus.
        EXPECT_EQ(requestsTo("/rest/UserService/user/realName")[0].body, "realName=Bea%20Lee");
        EXPECT_TRUE(widget("submit")->isEnabled());
        EXPECT_TRUE(log.hasLine(status == 200 ? "show tip T30" : "show tip T46"));
        EXPECT_EQ(CCEManager::getInstance()->getUser()->realName, status == 200 ? "Bea Lee" : "Ann");
    }
}

TEST_F(UserCentreTest, WeChatBindingRepliesAndTheBindingsButtons) {
    host::JavaSideConfig config;
    config.weixinInstalled = true;
    java_.setConfig(config);
    java_.setService("weixin", [](const std::string& a) { return a == "checkInstalled" ? "true" : ""; });
    // The server already lists a binding of type 9, which is the phone. That disables the phone
    // button, while WeChat can still be bound.
    server_.route("GET", "/rest/UserService/binders", Reply::json(R"([{"type":9}])"));
    openCentre();
    ASSERT_TRUE(waitFor("/rest/UserService/binders"));
    EXPECT_TRUE(widget("weixin")->isVisible());
    EXPECT_TRUE(widget("weixin")->isEnabled());
    EXPECT_FALSE(widget("phone")->isEnabled());

    tap(widget("weixin"));
    EXPECT_EQ(java_.callsOf("weixin").back().argument, "login ddz");
    auto* bus = fn::FunctionFactory::getInstance();
    server_.route("POST", "/rest/UserService/binder", Reply::json("{}", 426));
    engine::LogCapture log;
    // Stands in for the answer of the Java side, which comes back through this callback after the
    // login call.
    bus->invoke("weixin_callback", "weixinLoginSuccess tok-1");
    ASSERT_TRUE(waitFor("/rest/UserService/binder"));
    EXPECT_EQ(requestsTo("/rest/UserService/binder")[0].body, "token=tok-1&type=8");
    EXPECT_TRUE(log.hasLine("show tip T28"));
    // After a refusal the button stays usable, so the user can try again.
    EXPECT_TRUE(widget("weixin")->isEnabled());
    EXPECT_FALSE(log.contains("tok-1"));  // the token is not logged

    server_.route("POST", "/rest/UserService/binder", Reply::json("{}"));
    bus->invoke("weixin_callback", "weixinLoginSuccess tok-2");
    // The refused request is still in the record, so the accepted one is number two.
    ASSERT_TRUE(waitFor("/rest/UserService/binder", 2));
    EXPECT_TRUE(log.hasLine("show tip T27"));
    // Success disables the button and adds type 8 to the user's bindings at once.
    EXPECT_FALSE(widget("weixin")->isEnabled());
    EXPECT_TRUE(CCEManager::getInstance()->isBind(8));
    bus->invoke("weixin_callback", "weixinLoginFault");  // nothing sent
    settle();
    // Still the two earlier requests: a failed WeChat login has no token to bind.
    EXPECT_EQ(requestsTo("/rest/UserService/binder").size(), 2u);
}

TEST_F(UserCentreTest, TheCoinHistoryPagesThroughTheTotal) {
    server_.route("GET", "/rest/GameService/scores", Reply::json(page(7, 7, 7)));
    openCentre();
    tap(widget("userFortuneTab"));
    EXPECT_TRUE(find(root_, "userFortuneNode")->isVisible());
    EXPECT_FALSE(find(root_, "userInfoNode")->isVisible());
    ASSERT_TRUE(waitFor("/rest/GameService/scores"));
    // The history is asked for when its tab opens, from offset 0 in pages of ten.
    EXPECT_EQ(requestsTo("/rest/GameService/scores")[0].query, "pageOffset=0&pageSize=10");
    auto* list = find<engine::ui::ListView>(root_, "listView");
    ASSERT_EQ(list->getItemCount(), 7u);
    // Seven rows give a height of 280, which is 40 for each row.
    EXPECT_FLOAT_EQ(list->getRequestedInnerContainerSize().height, 280);
    // Seven results fit into one page of ten, so neither paging button is shown.
    EXPECT_EQ(labelText(root_, "page"), "1/1");
    EXPECT_FALSE(widget("lastBtn")->isVisible());
    EXPECT_FALSE(widget("nextBtn")->isVisible());
    EXPECT_FALSE(find(root_, "loading")->isVisible());
    engine::Node* first = list->getItem(0);
    EXPECT_EQ(labelText(first, "value"), "-50");
    // A negative value is drawn in red, the others in green; the check of the second row shows
    // that its name is coloured too.
    EXPECT_EQ(find(first, "value")->getColor(), engine::Color3B(255, 0, 0));
    EXPECT_EQ(find(list->getItem(1), "name")->getColor(), engine::Color3B(0, 255, 0));

    server_.route("GET", "/rest/GameService/scores", Reply::json(page(10, 10, 25)));
    // Leaving the tab and coming back asks for the history again, which brings in the new reply
    // with a total of 25.
    tap(widget("userInfoTab"));
    tap(widget("userFortuneTab"));
    ASSERT_TRUE(waitFor("/rest/GameService/scores", 2));
    // The server answers each page with a count of 10, even where fewer results would be left. The
    // offsets therefore go 10, 20 and then 25, because 30 would lie beyond the total.
    for (int offset : {10, 20, 25}) {
        SCOPED_TRACE(offset);
        ASSERT_TRUE(widget("nextBtn")->isVisible());
        // Counted before the tap, so that the wait needs one more request and an older one cannot
        // satisfy it.
        size_t n = requestsTo("/rest/GameService/scores").size();
        tap(widget("nextBtn"));
        ASSERT_TRUE(waitFor("/rest/GameService/scores", n + 1));
        EXPECT_EQ(requestsTo("/rest/GameService/scores").back().query,
                  "pageOffset=" + std::to_string(offset) + "&pageSize=10");
    }
    auto asked = requestsTo("/rest/GameService/scores");
    EXPECT_EQ(asked.back().query, "pageOffset=25&pageSize=10");
    EXPECT_EQ(labelText(root_, "page"), "3/3");
    EXPECT_TRUE(widget("lastBtn")->isVisible());
    EXPECT_FALSE(widget("nextBtn")->isVisible());
    // Despite its name this button goes back one page: from offset 25 by the page size of 10 to
    // 15.
    tap(widget("lastBtn"));
    ASSERT_TRUE(waitFor("/rest/GameService/scores", asked.size() + 1));
    EXPECT_EQ(requestsTo("/rest/GameService/scores").back().query, "pageOffset=15&pageSize=10");
}

TEST_F(UserCentreTest, LogoutForgetsTheGuestAndTheUserThenShowsTheLogin) {
    auto* settings = engine::UserDefault::getInstance();
    // names in the settings, passwords in protected storage, as the login screens keep them
    settings->setStringForKey("login_guest_username", "g1");
    // Three pairs are stored: guest, older and account. The logout must clear the first two and
    // leave the third.
    ProtectedStorage::set("login_guest_password", "gp");
    settings->setStringForKey("username", "u1");
    ProtectedStorage::set("password", "up");
    ProtectedStorage::set("login_account_password", "ap");
    settings->setStringForKey("login_account_username", "acct");
    server_.route("POST", "/rest/UserService/logout", Reply::json("{}"));
    CCEManager::getInstance()->bindTypes = {8};

    // an account user is asked first; cancel keeps everything
    CCEManager::getInstance()->getUser()->type = 10;
    // The user type was set to 10 before opening, and with it the exit button asks for
    // confirmation before it sends the logout.
    openCentre();
    tap(widget("exit"));
    engine::Node* confirm = find(root_, "confirmRoot");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(labelText(confirm, "msg"), "T1");
    tap(find(confirm, "cancel"));
    settle();
    EXPECT_TRUE(requestsTo("/rest/UserService/logout").empty());
    EXPECT_EQ(settings->getStringForKey("username"), "u1");
    EXPECT_EQ(ProtectedStorage::get("password"), "up");

    tap(widget("exit"));
    // The confirmation is looked up again, since the one found earlier was closed by the cancel.
    tap(find(find(root_, "confirmRoot"), "ok"));
    ASSERT_TRUE(waitFor("/rest/UserService/logout"));
    for (const char* key : {"login_guest_username", "username"})
        EXPECT_EQ(settings->getStringForKey(key, "x"), "") << key;
    for (const char* key : {"login_guest_password", "password"})
        EXPECT_EQ(ProtectedStorage::get(key), "") << key;
    // the account's credentials stay
    EXPECT_EQ(settings->getStringForKey("login_account_username"), "acct");
    EXPECT_EQ(ProtectedStorage::get("login_account_password"), "ap");
    // The id was 4242, so zero shows that the user in memory was reset along with the stored
    // credentials.
    EXPECT_EQ(CCEManager::getInstance()->getUser()->id, 0);
    EXPECT_TRUE(CCEManager::getInstance()->bindTypes.empty());
    // Lets frames pass before the running scene is read, as the login takes over only after the
    // logout was answered.
    testsupport::stepFrames(40);
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    EXPECT_NE(find(running, "loginRoot"), nullptr);
    // The logout replaced the scene the test began with, so the inherited field is pointed at the
    // one now running.
    scene_ = running;
}

TEST_F(UserCentreTest, ClosingPostsRefreshAndStopsObserving) {
    int refreshed = 0;
    // The address of the counter serves as the key of the observer, and the same key removes it
    // below.
    engine::NotificationCenter::getInstance()->addObserver(&refreshed, "refreshData",
                                                           [&](engine::Ref*) { ++refreshed; });
    openCentre();
    ASSERT_TRUE(waitFor("/rest/UserService/binders"));
    root_->removeFromParent();
    testsupport::stepFrames(1);
    // Closing the dialog must post the notice exactly once, so a second post would fail here as
    // well.
    EXPECT_EQ(refreshed, 1);
    // The observer holds a reference to the local counter, so it must be gone before the test
    // ends.
    engine::NotificationCenter::getInstance()->removeAllObservers(&refreshed);
    // the binding notice reaches no closed dialog
    engine::NotificationCenter::getInstance()->postNotification("refreshUserBinds");
}

}  // namespace
