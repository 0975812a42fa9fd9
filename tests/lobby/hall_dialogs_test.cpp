// The hall's dialogs: charge, activities, the turntable, the daily gift and the recommended apps,
// against the loopback game service and the in-process Java side.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Application.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "lobby/ActivityController.h"
#include "lobby/ChargeController.h"
#include "lobby/DailyGiftController.h"
#include "tests/lobby/ScreenFixture.h"

using screentest::Reply;

namespace {

// Base fixture for the hall's dialogs. It counts "refreshData" posts, which the dialogs send when
// they close or change the user's coins, and adds lookups for list rows and for the controller
// attached somewhere in a layout's tree.
class HallDialogTest : public screentest::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        engine::NotificationCenter::getInstance()->addObserver(this, "refreshData",
                                                               [this](engine::Ref*) { ++refreshed_; });
    }
    // The observer is keyed by this fixture and its lambda captures it, so it has to leave the
    // notification singleton before the fixture is destroyed. It goes after the base teardown, so
    // posts made during that teardown still find a live counter.
    void TearDown() override {
        ScreenTest::TearDown();
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
    }
    // Returns the first component of this name that has type T, or null. The visit runs on over
    // the remaining nodes, so the guard keeps a later match from replacing the first one.
    template <class T>
    static T* controller(engine::Node* root, const char* name) {
        T* found = nullptr;
        root->visit([&](engine::Node* n) {
            if (!found) found = dynamic_cast<T*>(n->getComponent(name));
        });
        return found;
    }
    engine::ui::ListView* list(engine::Node* root) { return find<engine::ui::ListView>(root, "listView"); }
    // Gives null for a missing list or an index past the end, so a test can ask for a row before
    // the list has been filled.
    engine::Node* item(engine::Node* root, size_t i) {
        auto* l = list(root);
        return l && i < l->getItemCount() ? l->getItem(static_cast<ssize_t>(i)) : nullptr;
    }
    // True once the node has been freed or taken out of the scene.
    static bool gone(const engine::WeakRef<engine::Node>& node) {
        return !node.get() || !node.get()->getParent();
    }
    // "refreshData" posts since SetUp. Where opening a screen may post as well, a test compares
    // against a value saved beforehand.
    int refreshed_ = 0;
};

// ---- charge

class ChargeTest : public HallDialogTest {
  protected:
    // Routes and manager data are in place before the layout opens, because the dialog asks for
    // its products on opening. SetUp ends once both product rows exist, so the tests can tap them
    // at once.
    void SetUp() override {
        HallDialogTest::SetUp();
        auto* m = CCEManager::getInstance();
        // The order counts: a purchase takes the first entry as its payType, and cancelling on
        // close goes through the entries in this order.
        m->payments.push_back(own(new Payment{"alipay", "A"}));
        m->payments.push_back(own(new Payment{"wxpay", "W"}));
        // One advertisement type to watch: a successful payment empties this list, while a
        // callback that is no payment success leaves it alone.
        m->adTypes.push_back(own(new AdType{"ads", 1, 1}));
        server_.route("GET", "/rest/GameService/products",
                      Reply::json(R"([{"id":11,"title":"Small","description":"1000 coins"},
                                      {"id":12,"title":"Large","description":"9000 coins"}])"));
        root_ = open("layout/charge.cce");
        ASSERT_TRUE(until([&]() { return list(root_) && list(root_)->getItemCount() == 2; }));
        charge_ = controller<ChargeController>(root_, "ChargeController");
    }
    engine::Node* root_ = nullptr;
    ChargeController* charge_ = nullptr;
};

// Follows two purchases. The first is ended by a callback that is not a payment success, the
// second by a successful one, and then the dialog closes with nothing pending. Their different
// effects on the pending product, the advertisement types and the dirty flag are checked in
// between.
TEST_F(ChargeTest, AProductIsBoughtWithTheFirstPaymentTypeAndTheServicesAction) {
    EXPECT_EQ(labelText(item(root_, 1), "title"), "Large");
    EXPECT_EQ(labelText(item(root_, 1), "detail"), "9000 coins");
    // rows whose root is no widget are boxed at their size
    EXPECT_FLOAT_EQ(list(root_)->getRequestedInnerContainerSize().height, 240);
    server_.route("POST", "/rest/GameService/pay",
                  Reply::json(R"({"action":"alipay","actionArg":"order-7"})"));
    // The empty answer does not settle the purchase. It stays pending until a callback arrives on
    // the bus, which the next steps depend on.
    java_.setService("alipay", [](const std::string&) { return ""; });
    tap(find(item(root_, 1), "visit"));
    ASSERT_TRUE(until([&]() { return !java_.callsOf("alipay").empty(); }));
    // Row 1 is the product with id 12, and "alipay" comes from the first payments entry. The
    // reply's action then names the Java service to call, with actionArg passed on unchanged.
    EXPECT_EQ(requestsTo("/rest/GameService/pay")[0].body, "itemId=12&itemType=product&payType=alipay");
    EXPECT_EQ(java_.callsOf("alipay")[0].argument, "order-7");
    ASSERT_NE(charge_->getPendingProduct(), nullptr);

    engine::LogCapture log;
    tap(find(item(root_, 0), "visit"));  // one purchase at a time
    EXPECT_TRUE(log.hasLine("show tip T4"));
    EXPECT_EQ(requestsTo("/rest/GameService/pay").size(), 1u);

    auto* bus = fn::FunctionFactory::getInstance();
    // This callback clears the pending product, so another purchase can start, but it grants
    // nothing: the advertisement type stays and the user is not marked for reloading.
    EXPECT_EQ(bus->invoke("weixin_callback", "weixinShareSuccess"), "");  // not a payment success
    EXPECT_EQ(charge_->getPendingProduct(), nullptr);
    EXPECT_EQ(CCEManager::getInstance()->adTypes.size(), 1u);
    EXPECT_FALSE(CCEManager::getInstance()->userDirty);

    // The row refused above is accepted now that nothing is pending. The request count goes to 2
    // because the first purchase's request is still recorded.
    tap(find(item(root_, 0), "visit"));
    ASSERT_TRUE(waitFor("/rest/GameService/pay", 2));
    EXPECT_EQ(bus->invoke("pay_callback", "paySuccess order"), "");
    EXPECT_EQ(charge_->getPendingProduct(), nullptr);
    // Success has two lasting effects: the advertisement types are dropped, and the user is marked
    // dirty so that the new coins are fetched from the service.
    EXPECT_TRUE(CCEManager::getInstance()->adTypes.empty());
    EXPECT_TRUE(CCEManager::getInstance()->userDirty);

    // Closing frees the dialog, which leaves root_ dangling. The weak reference is what can still
    // be asked afterwards.
    engine::WeakRef<engine::Node> dialog(root_);
    tap(find(root_, "close"));  // nothing open: closes without a question
    EXPECT_EQ(dialog.get(), nullptr);
    EXPECT_EQ(refreshed_, 1);
    // The dialog's bus names must go with it, or a late callback would run against a freed
    // controller. Once they are gone, "iap_exit" is passed through to the Java side.
    EXPECT_FALSE(bus->containsFunction("pay_callback"));
    bus->invoke("iap_exit", "x");  // the Java side's again
    EXPECT_EQ(java_.callsOf("iap_exit").size(), 1u);
}

TEST_F(ChargeTest, ServerNamedActionsReachOnlyTheJavaSide) {
    // a reply naming a native function must not run it
    int configured = 0;
    // A native function with the same name as the action in the reply. The counter would show it
    // if the action were looked up on the bus instead of being sent straight to Java.
    fn::FunctionFactory::getInstance()->addFunction("appddz", [&](std::string) {
        ++configured;
        return std::string();
    });
    server_.route("POST", "/rest/GameService/pay", Reply::json(R"({"action":"appddz","actionArg":"1 1 x"})"));
    tap(find(item(root_, 0), "visit"));
    ASSERT_TRUE(waitFor("/rest/GameService/pay"));
    EXPECT_EQ(configured, 0);
}

// A failed request must not leave the product pending, since that would block later purchases with
// the one-at-a-time tip. The second request at the end shows that the dialog accepts a new choice.
TEST_F(ChargeTest, AFailedPayRequestShowsTheMessageAndClearsThePurchase) {
    server_.route("POST", "/rest/GameService/pay", Reply::json("{}", 500));
    engine::LogCapture log;
    tap(find(item(root_, 0), "visit"));
    ASSERT_TRUE(waitFor("/rest/GameService/pay"));
    EXPECT_TRUE(log.hasLine("show message T3"));
    EXPECT_EQ(charge_->getPendingProduct(), nullptr);
    tap(find(item(root_, 1), "visit"));  // a new product may be chosen
    EXPECT_TRUE(waitFor("/rest/GameService/pay", 2));
}

TEST_F(ChargeTest, ClosingWithAPurchaseOpenAsksAndCancelsEveryPaymentType) {
    // No payment callback follows in this test, so the purchase is still pending when close is
    // tapped, and that makes the dialog ask first.
    server_.route("POST", "/rest/GameService/pay", Reply::json(R"({"action":"x","actionArg":""})"));
    tap(find(item(root_, 0), "visit"));
    ASSERT_TRUE(waitFor("/rest/GameService/pay"));
    // Forgets the Java calls made by the purchase itself, so the list read below holds what
    // closing causes.
    java_.clearRecords();
    tap(find(root_, "close"));
    EXPECT_NE(root_->getParent(), nullptr);
    // The question is a child of the dialog, which stays in the scene until "ok" is tapped.
    engine::Node* confirm = find(root_, "confirmRoot");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(labelText(confirm, "msg"), "T36");
    engine::WeakRef<engine::Node> dialog(root_);
    tap(find(confirm, "ok"));
    EXPECT_EQ(dialog.get(), nullptr);
    // Both payment types are told to cancel, in the order of the payments list, although this
    // purchase used just the first. Filtering by the argument skips other calls that closing may
    // make.
    auto calls = java_.calls();
    std::vector<std::string> cancels;
    for (auto& c : calls)
        if (c.argument == "cancel") cancels.push_back(c.name);
    EXPECT_EQ(cancels, (std::vector<std::string>{"alipay", "wxpay"}));
}

// ---- activities

class ActivityTest : public HallDialogTest {
  protected:
    // Java services are registered before the layout opens, because the list leaves out activities
    // whose action the Java side cannot run. Registering them later would be too late for the
    // rows.
    void SetUp() override {
        HallDialogTest::SetUp();
        java_.setService("share", [](const std::string&) { return ""; });
        java_.setService("visit", [](const std::string&) { return ""; });
        server_.route("GET", "/rest/GameService/activities",
                      Reply::json(R"([{"id":1,"title":"Share","action":"weixin","actionType":"server"},
                                      {"id":2,"title":"Nothing here","action":"missing"},
                                      {"id":3,"title":"Visit","action":"visit","actionArg":"p","actionType":"client"},
                                      {"id":4,"title":"Video","action":"videoad","actionType":"client"},
                                      {"id":5,"title":"Config","action":"config","actionType":"client"}])"));
        java_.setService("videoad", [](const std::string&) { return ""; });
        root_ = open("layout/activity.cce");
        // Five activities are sent and three rows expected: "missing" and "config" are left out,
        // so ids 1, 3 and 4 become rows 0, 1 and 2.
        ASSERT_TRUE(until([&]() { return list(root_) && list(root_)->getItemCount() == 3; }));
        activity_ = controller<ActivityController>(root_, "ActivityController");
    }
    engine::Node* root_ = nullptr;
    ActivityController* activity_ = nullptr;
};

// The rows close up over the dropped entries but keep the service's order. Other tests therefore
// tap row 1 and expect requests for activity 3.
TEST_F(ActivityTest, OnlyActivitiesTheJavaSideCanRunAreListed) {
    EXPECT_EQ(labelText(item(root_, 0), "title"), "Share");
    EXPECT_EQ(labelText(item(root_, 1), "title"), "Visit");
    EXPECT_EQ(labelText(item(root_, 2), "title"), "Video");
}

// A "client" activity runs its Java action without asking the service first. As "visit" has no
// callback to wait for, the POST that reports it follows directly, and the activity is then no
// longer current.
TEST_F(ActivityTest, AnActionWithoutCallbackIsReportedAtOnce) {
    // The score in the reply to a report is the new total and replaces the user's coins. Five
    // billion does not fit in 32 bits, so a narrower type on the way would show.
    server_.route("POST", "/rest/GameService/activity/3",
                  Reply::json(R"({"score":5000000000,"message":"well done"})"));
    engine::LogCapture log;
    tap(find(item(root_, 1), "visit"));
    EXPECT_EQ(java_.callsOf("visit").size(), 1u);
    EXPECT_EQ(java_.callsOf("visit")[0].argument, "p");
    ASSERT_TRUE(waitFor("/rest/GameService/activity/3"));
    EXPECT_EQ(CCEManager::getInstance()->getUser()->score, 5000000000LL);
    EXPECT_TRUE(log.hasLine("show tip well done"));
    EXPECT_EQ(activity_->getCurrentActivity(), nullptr);
}

// The score in the reply to a start is a reward that is added to the coins. Sums outside the
// 64-bit range stop at its ends: 100 plus INT64_MAX stays INT64_MAX. An addition that fits is
// exact, and 1e300, which no int64_t can hold, adds nothing, so 100 stays 100.
TEST_F(ActivityTest, ARewardIsAddedWithoutOverflow) {
    struct Case {
        int64_t coins;
        const char* reward;
        int64_t after;
    } cases[] = {
        {100, "9223372036854775807", INT64_MAX},
        {-100, "-9223372036854775808", INT64_MIN},
        {INT64_MAX, "-1", INT64_MAX - 1},
        {100, "1e300", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reward);
        CCEManager::getInstance()->getUser()->score = c.coins;
        // The reward is pasted in as text so that its digits reach the parser exactly as written
        // in the table, including the values at the ends of the range.
        server_.route(
            "GET", "/rest/GameService/activity/1",
            Reply::json(std::string(R"({"action":"weixin","actionArg":"a","score":)") + c.reward + "}"));
        // Java calls pile up over the cases, so waiting for one more than before ties the wait to
        // this case's start.
        const size_t before = java_.callsOf("weixin").size();
        tap(find(item(root_, 0), "visit"));
        ASSERT_TRUE(until([&]() { return java_.callsOf("weixin").size() > before; }));
        EXPECT_EQ(CCEManager::getInstance()->getUser()->score, c.after);
        // Ends the running activity. Otherwise the next case's tap would be turned away because an
        // activity is still in progress.
        activity_->onActivityCallback();
    }
}

// A "server" activity goes through three steps: a GET starts it and adds the reward, the Java
// action runs, and the callback sends a POST whose score replaces the total. The coins go from 100
// to 120 and then to 700.
TEST_F(ActivityTest, AServerActivityStartsThenWaitsForItsCallback) {
    CCEManager::getInstance()->getUser()->score = 100;
    server_.route("GET", "/rest/GameService/activity/1",
                  Reply::json(R"({"score":20,"action":"weixin","actionArg":"sendSession x"})"));
    server_.route("POST", "/rest/GameService/activity/1", Reply::json(R"({"score":700})"));
    tap(find(item(root_, 0), "visit"));
    ASSERT_TRUE(until([&]() { return !java_.callsOf("weixin").empty(); }));
    EXPECT_EQ(CCEManager::getInstance()->getUser()->score, 120);
    EXPECT_EQ(java_.callsOf("weixin").back().argument, "sendSession x");
    // Gives a report sent too early the time to arrive. Start and report share one path, so a
    // count of 1 means that just the GET was sent.
    settle();
    EXPECT_TRUE(requestsTo("/rest/GameService/activity/1").size() == 1u);  // the start only

    engine::LogCapture log;
    tap(find(item(root_, 1), "visit"));  // another one while this runs
    EXPECT_TRUE(log.hasLine("show tip T2"));
    EXPECT_TRUE(java_.callsOf("visit").empty());

    // The callback is what finishes the activity. The second request on the same path must be the
    // POST.
    fn::FunctionFactory::getInstance()->invoke("weixin_callback", "weixinShareSuccess");
    ASSERT_TRUE(waitFor("/rest/GameService/activity/1", 2));
    EXPECT_EQ(requestsTo("/rest/GameService/activity/1")[1].method, "POST");
    EXPECT_EQ(CCEManager::getInstance()->getUser()->score, 700);
}

TEST_F(ActivityTest, AVideoActivityWithoutArgumentShowsAVideoAdvertisement) {
    // Activity 4 has no actionArg, so the video is requested from this advertisement type with
    // "show video" instead of calling "videoad" itself.
    CCEManager::getInstance()->adTypes.push_back(own(new AdType{"videoprovider", 3, 1}));
    java_.setService("videoprovider", [](const std::string&) { return ""; });
    tap(find(item(root_, 2), "visit"));
    ASSERT_EQ(java_.callsOf("videoprovider").size(), 1u);
    EXPECT_EQ(java_.callsOf("videoprovider")[0].argument, "show video");
    EXPECT_TRUE(java_.callsOf("videoad").empty());
    EXPECT_NE(activity_->getCurrentActivity(), nullptr);  // waits for "videoad_callback"
    // A failed playback also has to end the activity, or the dialog would go on refusing other
    // activities.
    fn::FunctionFactory::getInstance()->invoke("videoad_callback", "videoPlayFault");
    EXPECT_EQ(activity_->getCurrentActivity(), nullptr);
}

TEST_F(ActivityTest, TheInnerBrowserOpensOnlyWebAddresses) {
    auto* bus = fn::FunctionFactory::getInstance();
    bus->invoke("innerbrowser", "file:///etc/passwd");
    EXPECT_EQ(find(root_, "browserRoot"), nullptr);
    // The browser layer is added under the dialog's root, so it leaves the scene together with the
    // dialog.
    bus->invoke("innerbrowser", "https://pages.example/a");
    testsupport::stepFrames(1);
    engine::Node* browser = find(root_, "browserRoot");
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->getParent(), root_);
}

// Empties the scene instead of tapping close, so the clean-up must hang on the dialog leaving the
// scene and not on the button's handler.
TEST_F(ActivityTest, ClosingWithdrawsEveryCallbackAndPostsRefresh) {
    scene_->removeAllChildren();
    testsupport::stepFrames(1);
    auto* bus = fn::FunctionFactory::getInstance();
    // Names left on the bus would call into a freed controller. The turntable's two names are
    // included because this dialog serves them as well.
    for (const char* name : {"weixin_callback", "pay_callback", "innerbrowser", "videoad_callback",
                             "zhuanpan", "zhuanpan_callback"})
        EXPECT_FALSE(bus->containsFunction(name)) << name;
    EXPECT_EQ(refreshed_, 1);
}

// ---- turntable

class TurntableTest : public HallDialogTest {
  protected:
    // Builds a rewards reply with n sectors whose ids run from 100 and whose titles run from R0.
    // The won argument is a reward id, not a position: rewards(6, 102, 2) offers ids 100 to 105,
    // names R2 as won and allows two spins.
    static std::string rewards(int n, int won, int count) {
        std::string list;
        const char* types[] = {"score", "coupon", "redpack", "redgrouppack", "other", "score"};
        for (int i = 0; i < n; ++i) {
            if (i) list += ",";
            list += R"({"id":)" + std::to_string(100 + i) + R"(,"type":")" + types[i % 6] +
                    R"(","title":"R)" + std::to_string(i) + "\"}";
        }
        return R"({"rewards":[)" + list + R"(],"reward":)" + std::to_string(won) + R"(,"count":)" +
               std::to_string(count) +
               R"(,"description":"Spin!","history":[{"rewardTitle":"R1","userRealName":"Ann","exeTime":"2026-12-01 10:00"}]})";
    }
    // The turntable as the activity action "zhuanpan" opens it.
    engine::Node* openWheel(const std::string& id) {
        fn::FunctionFactory::getInstance()->addFunction("zhuanpan_test", [](std::string) { return ""; });
        engine::Node* root = open("layout/activity.cce");
        (void)root;
        // The wheel opens through the bus name that the activity dialog serves, so that dialog has
        // to be open first. Two frames let the screen change take effect.
        fn::FunctionFactory::getInstance()->invoke("zhuanpan", id);
        testsupport::stepFrames(2);
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        // The running scene may no longer be the one the fixture knows, and later clean-up through
        // scene_ must reach the scene that holds the wheel.
        scene_ = running;
        return find(running, "turnRoot");
    }
    TurntableController* wheel(engine::Node* root) {
        return controller<TurntableController>(root, "TurntableController");
    }
};

// One full spin: load the wheel, turn it, report the result, then read the rewards again. A spin
// is refused while the wheel turns and also while the second read is outstanding, because the next
// winning sector is not known until then.
TEST_F(TurntableTest, SixRewardsMakeSixtyDegreeSectorsAndTheWheelStopsOnTheWonOne) {
    for (int a : {60}) {
        addFrame("block_turn_angle" + std::to_string(a) + "_1.png");
        addFrame("block_turn_angle" + std::to_string(a) + ".png");
    }
    for (int i = 1; i <= 4; ++i) addFrame("block_turn_icon" + std::to_string(i) + ".png");
    server_.route("GET", "/rest/GameService/activity/7/rewards", Reply::json(rewards(6, 102, 2)));
    server_.route("POST", "/rest/GameService/activity/7", Reply::json(R"({"score":4321})"));
    engine::Node* root = openWheel("7");
    ASSERT_NE(root, nullptr);
    TurntableController* t = wheel(root);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(waitFor("/rest/GameService/activity/7/rewards"));
    EXPECT_EQ(t->getTurntableId(), 7);
    EXPECT_EQ(t->getSectorAngle(), 60);
    // The index counts from 1. The won id 102 is the third of 100 to 105.
    EXPECT_EQ(t->getRewardIndex(), 3);
    EXPECT_EQ(t->getSpinsLeft(), 2);
    EXPECT_EQ(labelText(root, "description"), "2 spins. Spin!");
    engine::Node* table = find(root, "table");
    int items = 0;
    // Tag 11 picks the reward items out of the table's children, which hold other nodes too. Six
    // rewards must give six items.
    for (engine::Node* c : table->getChildren())
        if (c->getTag() == 11) ++items;
    EXPECT_EQ(items, 6);
    auto* history = find<engine::ui::ListView>(root, "listView");
    ASSERT_EQ(history->getItemCount(), 1u);
    auto* row = dynamic_cast<engine::Label*>(history->getItem(0)->getChildByTag(123));
    ASSERT_NE(row, nullptr);
    // The row shows the clock time from exeTime without the day, then the user's name and the
    // reward title. The spaces and the line break are part of the expected text.
    EXPECT_EQ(row->getString(), "10:00   Ann \ngot   R1");

    engine::LogCapture log;
    // Opening the wheel may already have posted "refreshData", so the spin's single post is
    // measured from here.
    const int refreshedBefore = refreshed_;
    tap(find(root, "pointer"));
    // The third sector spans 120 to 180 degrees with its middle at 150, and 360 - 150 = 210 brings
    // it to the pointer. The whole turn is 4170 degrees, which is eleven rounds of 360 plus those
    // 210.
    EXPECT_TRUE(log.hasLine("pointer angle1 == 360 , angel2 == 210 , angel == 4170"));
    EXPECT_TRUE(t->isSpinning());
    tap(find(root, "pointer"));
    EXPECT_TRUE(log.hasLine("show message T26"));
    // the rewards read again after the spin are held: no new spin until they are in
    Reply held = Reply::json(rewards(6, 101, 1));
    held.hold = true;
    // The second reply differs from the first on purpose: won id 101 and one spin left. An index
    // of 2 later on proves that it was applied.
    server_.route("GET", "/rest/GameService/activity/7/rewards", held);
    // The three phases last 8.5 seconds, or 510 frames at 60 a second, and the other five are
    // spare.
    testsupport::stepFrames(515);  // 5 + 2 + 1.5 s of turning
    ASSERT_TRUE(server_.waitForHeld(1));
    ASSERT_TRUE(until([&]() { return log.hasLine("show tip won R2"); }));
    testsupport::stepFrames(100);  // the closing delay
    EXPECT_FALSE(t->isSpinning());
    // After the delay the wheel no longer counts as spinning, so the refusal below comes from the
    // outstanding rewards: it shows T3, not the T26 of a turning wheel. Clearing the log keeps
    // earlier messages out of the check.
    log.clear();
    t->spin();
    EXPECT_TRUE(log.hasLine("show message T3"));
    EXPECT_FALSE(t->isSpinning());
    server_.releaseHeld();
    ASSERT_TRUE(until([&]() { return t->getRewardIndex() == 2; }));
    EXPECT_EQ(t->getSpinsLeft(), 1);
    ASSERT_TRUE(waitFor("/rest/GameService/activity/7"));
    // The rotation may be kept as the full 4170 degrees, so whole rounds are taken off before
    // comparing with 210. The tolerance allows for float steps over the animation.
    EXPECT_NEAR(std::fmod(table->getRotation(), 360.0f), 4170 % 360, 0.5f);
    EXPECT_EQ(CCEManager::getInstance()->getUser()->score, 4321);
    EXPECT_EQ(refreshed_, refreshedBefore + 1);
    EXPECT_EQ(requestsTo("/rest/GameService/activity/7/rewards").size(), 2u);
}

// Ids outside the range of int must fall back to 50 and not wrap. Cut to 32 bits, 4294967303 would
// become 7 and open a real but wrong wheel, and -4294967296 would become 0.
TEST_F(TurntableTest, AWheelIdNoIntHoldsMeansTheWheel50) {
    server_.route("GET", "/rest/GameService/activity/50/rewards", Reply::json(rewards(6, 100, 3)));
    for (const char* id : {"99999999999", "4294967303", "-4294967296"}) {
        SCOPED_TRACE(id);
        server_.clearRequests();
        engine::Node* root = openWheel(id);
        ASSERT_TRUE(waitFor("/rest/GameService/activity/50/rewards"));
        // Waiting for wheel 50 does not rule out a read of another wheel before it, so the
        // recorded rewards requests are checked too.
        for (const auto& r : server_.requests()) {
            if (r.path.find("/rewards") != std::string::npos) {
                EXPECT_EQ(r.path, "/rest/GameService/activity/50/rewards");
            }
        }
        root->removeFromParent();
        testsupport::stepFrames(1);
    }
}

TEST_F(TurntableTest, AWheelThatCannotBeBuiltRefusesSpins) {
    struct Case {
        const char* what;
        std::string body;
        const char* refusal;  // of the spin
    };
    // a wheel that was not built has no spins left; a built one without the won sector cannot stop
    const Case cases[] = {
        {"five sectors of 72 degrees", rewards(5, 100, 3), "show message T25"},
        {"no rewards", R"({"count":3})", "show message T25"},
        {"won reward matches no sector", rewards(6, 999, 3), "show message T3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server_.clearRequests();
        server_.route("GET", "/rest/GameService/activity/50/rewards", Reply::json(c.body));
        engine::LogCapture log;
        engine::Node* root = openWheel("0");  // ids below 1 mean the wheel 50
        ASSERT_TRUE(waitFor("/rest/GameService/activity/50/rewards"));
        // The two wheels that cannot be built report this while loading. The log is cleared
        // afterwards so that the refusal of the spin is judged apart from it.
        if (std::string(c.what) != "won reward matches no sector") {
            EXPECT_TRUE(log.hasLine("show message T3"));
        }
        log.clear();
        // Calls spin() directly, so the refusal has to come from the controller itself and does
        // not depend on whether the pointer can be tapped.
        wheel(root)->spin();
        EXPECT_FALSE(wheel(root)->isSpinning());
        std::vector<std::string> shown;
        // Comparing the whole list of messages checks that the refusal is shown exactly once, with
        // no second message beside it.
        for (const std::string& line : log.lines())
            if (line.rfind("show message", 0) == 0) shown.push_back(line);
        EXPECT_EQ(shown, std::vector<std::string>{c.refusal});
        scene_->removeAllChildren();
        testsupport::stepFrames(1);
    }
}

// ---- daily gift and recommended apps

TEST_F(HallDialogTest, TheDailyGiftMarksTheDaysReachedAndClaimsOnce) {
    addFrame("icon_gift_getted1.png");
    auto* m = CCEManager::getInstance();
    // Five gifts for a dialog of seven days: day 3 shows 300, while day 6 has no entry and shows
    // 0.
    for (int v : {100, 200, 300, 400, 500}) m->dailyGifts.push_back(own(new Reward{v, 0, "", ""}));
    m->giftDay = 3;
    // Above the 32-bit range, so adding the 300 of day 3 also checks that the coins stay 64 bits
    // wide.
    m->getUser()->score = 5000000000LL;
    Reply held = Reply::json("{}");
    // Holding the reply keeps the first claim open while the button is tapped again. The single
    // request counted later shows that the second tap was ignored.
    held.hold = true;
    server_.route("POST", "/rest/GameService/daygift", held);
    engine::Node* root = open("layout/dailygift.cce");
    engine::WeakRef<engine::Node> first(root);
    EXPECT_EQ(labelText(root, "dayGoldNum3"), "300");
    EXPECT_EQ(labelText(root, "dayGoldNum6"), "0");
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(find(root, "dayChoose" + std::to_string(i))->isVisible(), i <= 3) << i;
    EXPECT_TRUE(find<engine::Sprite>(root, "dayChoose3")->isFrameDisplayed(frame("icon_gift_getted1.png")));
    tap(find(root, "onGainClicked"));
    tap(find(root, "onGainClicked"));
    ASSERT_TRUE(server_.waitForHeld(1));
    server_.releaseHeld();
    ASSERT_TRUE(until([&]() { return gone(first); }));
    EXPECT_EQ(requestsTo("/rest/GameService/daygift").size(), 1u);
    // The reply is an empty object, so the 300 comes from the gift list held by the manager, at
    // the entry for day 3.
    EXPECT_EQ(m->getUser()->score, 5000000300LL);
    EXPECT_EQ(m->giftDay, 0);
    EXPECT_EQ(refreshed_, 1);

    // refused: closes without coins; a gift day of 0 hides the dialog
    m->giftDay = 2;
    server_.route("POST", "/rest/GameService/daygift", Reply::json("{}", 500));
    root = open("layout/dailygift.cce");
    engine::WeakRef<engine::Node> second(root);
    tap(find(root, "onGainClicked"));
    ASSERT_TRUE(until([&]() { return gone(second); }));
    // A successful claim of day 2 would have added 200.
    EXPECT_EQ(m->getUser()->score, 5000000300LL);
    // The test does not reset giftDay here, so the hidden dialog shows that a refused claim uses
    // up the day as well.
    root = open("layout/dailygift.cce");
    EXPECT_FALSE(root->isVisible());
}

TEST_F(HallDialogTest, RecommendedAppsListWithTheirIconsAndOpenOnlyWebAddresses) {
    // The second app names this frame as its icon and the first has an empty icon, which covers
    // both a replaced and a kept image.
    addFrame("app2.png");
    server_.route("GET", "/rest/GameService/applications",
                  Reply::json(R"([{"id":1,"title":"One","icon":"","url":"https://one.example/"},
                                  {"id":"x","title":"Two","icon":"app2.png","url":"file:///etc/passwd"}])"));
    engine::Node* root = open("layout/recommend.cce");
    ASSERT_TRUE(until([&]() { return list(root)->getItemCount() == 2; }));
    EXPECT_EQ(requestsTo("/rest/GameService/applications")[0].query, "platform=2");
    EXPECT_EQ(labelText(item(root, 0), "title"), "One");
    auto* keptIcon = find<engine::Sprite>(item(root, 0), "icon");
    EXPECT_FLOAT_EQ(keptIcon->getContentSize().width, 70);  // the layout's own image
    EXPECT_FLOAT_EQ(keptIcon->getScaleX(), 1);
    auto* icon = find<engine::Sprite>(item(root, 1), "icon");
    EXPECT_TRUE(icon->isFrameDisplayed(frame("app2.png")));
    // A replaced icon is scaled to 140 points wide whatever the size of its frame, while the kept
    // layout image stays at scale 1.
    EXPECT_FLOAT_EQ(icon->getScaleX() * icon->getContentSize().width, 140);
    EXPECT_FLOAT_EQ(list(root)->getRequestedInnerContainerSize().width, 400);  // whole points

    // Gives the test an application object whose list of opened addresses can be read. Launching
    // does nothing because no window is needed.
    struct Host : engine::Application {
        bool applicationDidFinishLaunching() override { return true; }
    } host;
    engine::Application* app = engine::Application::getInstance();
    ASSERT_NE(app, nullptr);
    // The application's list may already hold addresses, so just those added by the two taps are
    // compared. The file address must not be among them.
    size_t before = app->openedURLs().size();
    tap(find(item(root, 0), "visit"));
    tap(find(item(root, 1), "visit"));
    std::vector<std::string> opened(app->openedURLs().begin() + static_cast<long>(before),
                                    app->openedURLs().end());
    EXPECT_EQ(opened, (std::vector<std::string>{"https://one.example/"}));
}

}  // namespace
