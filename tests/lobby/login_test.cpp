// Loading check, login screen, account and registration dialogs, phone dialog.
#include <gtest/gtest.h>

#include "app/ProtectedStorage.h"
#include "engine/Base64.h"
#include "app/DialogText.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "lobby/LoginAccountController.h"
#include "lobby/LoginController.h"
#include "lobby/LoginPhoneController.h"
#include "tests/lobby/LobbyScreenTest.h"

using namespace lobbytest;

namespace {

// Runs the login screens against a scripted server and a recorded Java side, checking what is
// sent, shown and stored. A test first registers its replies on server_, starts a layout, types
// into and clicks widgets by name, then waits with sceneBecomes, answered or until before it reads
// the recorded requests. The wait has to come first, since replies arrive while frames run.
// LoginTest holds the routes shared by the tests; AccountTest and PhoneTest extend it with a step
// that opens their dialog from the login screen. A successful login ends in mainRoot, while a
// refused one leaves its screen open with a message.
const char* const kUserReply = R"({"id":7,"name":"guest-7","realName":"Seven","score":1200})";

// Registers empty answers for two game service paths before each test, so that a test adds only
// the user service routes it is about.
class LoginTest : public LobbyScreenTest {
  protected:
    // The base set-up runs before the routes are added, because server_ is inherited from it.
    void SetUp() override {
        LobbyScreenTest::SetUp();
        server_.route("GET", "/rest/GameService/modules", Reply::json("[]"));
        server_.route("GET", "/rest/GameService/data", Reply::json("{}"));
    }
};

// ---- loading check

TEST_F(LoginTest, SessionCheckLeadsToTheHallOrTheLogin) {
    // Pairs the status of the session check with the root node of the scene that must follow.
    struct Case {
        int status;
        const char* next;
    };
    // Only 200 leads to the hall. A 500 opens the login just as a 401 does, so a failing server
    // counts as no session.
    for (const Case& c : {Case{200, "mainRoot"}, Case{401, "loginRoot"}, Case{500, "loginRoot"}}) {
        SCOPED_TRACE(c.status);
        server_.route("GET", "/rest/UserService/user", Reply::json(kUserReply, c.status));
        fn::FunctionFactory::getInstance()->invoke("config", "set HOST " + server_.baseUrl());
        // Emptied so that the comparison after the start can hold only if loading fills the host
        // in again from the configured HOST.
        d_->m_host.clear();
        // The capture has to exist before the start, since the host line is logged while the
        // loading screen opens.
        engine::LogCapture log;
        start("layout/loading.cce");
        EXPECT_EQ(d_->m_host, server_.baseUrl());
        EXPECT_TRUE(log.hasLine("Host " + server_.baseUrl()));
        ASSERT_TRUE(sceneBecomes(c.next));
        EXPECT_TRUE(log.hasLine("result " + std::to_string(c.status)));
        // All three replies carry the same body with the name guest-7, so the empty name after 401
        // and 500 shows that the body of a failed check is not taken over.
        EXPECT_EQ(CCEManager::getInstance()->getUser()->name, c.status == 200 ? "guest-7" : "");
        EXPECT_EQ(engine::HttpClient::getInstance()->getTimeoutForConnect(), 20);
        EXPECT_EQ(engine::HttpClient::getInstance()->getTimeoutForRead(), 20);
        // Each round needs a fresh manager, or the guest-7 of the 200 round would still be there
        // when the 401 round expects an empty name.
        resetManager();
    }
}

TEST_F(LoginTest, A403ToALaterRequestOpensTheLogin) {
    server_.route("GET", "/rest/UserService/user", Reply::json(kUserReply));
    fn::FunctionFactory::getInstance()->invoke("config", "set HOST " + server_.baseUrl());
    start("layout/loading.cce");
    ASSERT_TRUE(sceneBecomes("mainRoot"));
    d_->httpPostGetJson("/rest/GameService/anything", nullptr, nullptr);
    // The session was accepted at loading, so this 403 meets a user already in the hall. The last
    // two arguments of the request are null, so the way to the login needs nothing from the
    // caller.
    server_.route("POST", "/rest/GameService/anything", Reply::json("{}", 403));
    d_->httpPostGetJson("/rest/GameService/anything", nullptr, nullptr);
    EXPECT_TRUE(sceneBecomes("loginRoot"));
}

// ---- guest and third-party logins

TEST_F(LoginTest, FirstGuestLoginSendsEmptyCredentialsAndKeepsThePasswordOutOfTheSettings) {
    server_.route("POST", "/rest/UserService/login_guest", Reply::json(kUserReply));
    start("layout/login.cce");
    EXPECT_FALSE(shown("waiting"));
    engine::LogCapture log;
    click("guestBtn");
    // Read straight after the click, before any wait for the reply, so the sign has to appear with
    // the sending and not with the answer.
    EXPECT_TRUE(shown("waiting"));
    ASSERT_TRUE(sceneBecomes("mainRoot"));
    auto sent = requestsTo("/rest/UserService/login_guest");
    ASSERT_EQ(sent.size(), 1u);
    // With nothing stored yet, both credentials are still sent, only empty: at() would throw if a
    // field were left out of the form.
    EXPECT_EQ(sent[0].form.at("username"), "");
    EXPECT_EQ(sent[0].form.at("password"), "");
    EXPECT_EQ(sent[0].form.at("platform"), "2");
    EXPECT_EQ(sent[0].form.at("channel"), "desktop");
    // For version and language only the presence is checked, while the fields above must match
    // exactly.
    EXPECT_TRUE(sent[0].form.count("version"));
    EXPECT_TRUE(sent[0].form.count("language"));

    auto* settings = engine::UserDefault::getInstance();
    EXPECT_EQ(settings->getStringForKey(LoginController::kGuestUserKey), "guest-7");
    // The same key is looked up in both stores: the settings must have no password under it, while
    // protected storage has it.
    EXPECT_EQ(settings->getStringForKey(LoginController::kGuestPasswordKey), "");
    // The reply has no password field. The name it returns, guest-7, is kept as the password too,
    // which is why the next login sends it in both fields.
    EXPECT_EQ(ProtectedStorage::get(LoginController::kGuestPasswordKey), "guest-7");
    EXPECT_EQ(CCEManager::getInstance()->getUser()->id, 7);

    // the next start sends the stored guest
    server_.clearRequests();
    start("layout/login.cce");
    click("guestBtn");
    ASSERT_TRUE(answered("/rest/UserService/login_guest"));
    sent = requestsTo("/rest/UserService/login_guest");
    // The request record was emptied before this second start, so index 0 is the new login and not
    // the first one with empty fields.
    EXPECT_EQ(sent[0].form.at("username"), "guest-7");
    EXPECT_EQ(sent[0].form.at("password"), "guest-7");
}

// A service that gives the guest a password of its own: the app keeps that one, in the protected
// storage, and sends it at the next start.
TEST_F(LoginTest, TheGuestKeepsThePasswordTheServiceGives) {
    server_.route(
        "POST", "/rest/UserService/login_guest",
        Reply::json(R"({"id":7,"name":"guest-7","realName":"Seven","score":1200,"password":"5f1e9a"})"));
    start("layout/login.cce");
    click("guestBtn");
    ASSERT_TRUE(sceneBecomes("mainRoot"));
    EXPECT_EQ(ProtectedStorage::get(LoginController::kGuestPasswordKey), "5f1e9a");
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey(LoginController::kGuestPasswordKey), "");
    server_.clearRequests();
    start("layout/login.cce");
    click("guestBtn");
    ASSERT_TRUE(answered("/rest/UserService/login_guest"));
    auto sent = requestsTo("/rest/UserService/login_guest");
    EXPECT_EQ(sent[0].form.at("username"), "guest-7");
    EXPECT_EQ(sent[0].form.at("password"), "5f1e9a");
}

TEST_F(LoginTest, GuestLoginFallsBackToTheOlderCredentials) {
    server_.route("POST", "/rest/UserService/login_guest", Reply::json("{}", 500));
    // Only the older keys are filled and no guest pair exists, so the guest login has to fall back
    // to them for both name and password.
    engine::UserDefault::getInstance()->setStringForKey("username", "old-name");
    ProtectedStorage::set("password", "old-secret");
    start("layout/login.cce");
    click("guestBtn");
    ASSERT_TRUE(until([&]() { return messageText() == "[msg3]"; }));
    auto sent = requestsTo("/rest/UserService/login_guest");
    EXPECT_EQ(sent[0].form.at("username"), "old-name");
    EXPECT_EQ(sent[0].form.at("password"), "old-secret");
    // refused: the screen stays, says so and can try again
    EXPECT_FALSE(shown("waiting"));
    EXPECT_EQ(messageText(), "[msg3]");
    EXPECT_NE(find("loginRoot"), nullptr);
    // A second click must send again, which shows that the refusal released the button. The wait
    // asks for two requests because the first is still in the record.
    click("guestBtn");
    EXPECT_TRUE(answered("/rest/UserService/login_guest", 2));
}

TEST_F(LoginTest, TheJavaSideChoosesTheButtons) {
    // The first two flags are what the Java side reports; the other five say which buttons must
    // then be visible.
    struct Case {
        bool weixin, baidu;
        bool guest, weixinBtn, phone, name, name1;
    };
    // The nameBtn and nameBtn1 columns are opposite in each row: nameBtn1 stands in when WeChat is
    // missing. With the Baidu game login present, the guest and phone buttons go away, while the
    // WeChat button stays.
    const Case cases[] = {
        {false, false, true, false, true, false, true},
        {true, false, true, true, true, true, false},
        {true, true, false, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.weixin) + std::to_string(c.baidu));
        host::JavaSideConfig config;
        config.weixinInstalled = c.weixin;
        config.baidugameInstalled = c.baidu;
        // The configuration is set before the start, as the expected buttons are read right after
        // the screen opens.
        java_.setConfig(config);
        start("layout/login.cce");
        EXPECT_EQ(shown("guestBtn"), c.guest);
        EXPECT_EQ(shown("weixinBtn"), c.weixin && c.weixinBtn);
        EXPECT_EQ(shown("phoneBtn"), c.phone);
        EXPECT_EQ(shown("nameBtn"), c.name);
        EXPECT_EQ(shown("nameBtn1"), c.name1);
    }
    // with the Baidu game login the name button asks it
    java_.clearRecords();
    // The screen of the last row is still open, with both flags true, and the earlier calls were
    // cleared, so the single recorded call comes from this click.
    click("nameBtn");
    ASSERT_EQ(java_.callsOf("baidugame").size(), 1u);
    EXPECT_EQ(java_.callsOf("baidugame")[0].argument, "login ddz");
    // The click is handed to the Java side, so the game's own account dialog must not open as
    // well.
    EXPECT_EQ(find("accountRoot"), nullptr);
}

TEST_F(LoginTest, ThirdPartyCallbacksLogInWithTheirTokenAndType) {
    server_.route("POST", "/rest/UserService/login_third", Reply::json(kUserReply));
    // Holds one message from the Java side and the usertype that the login request must carry for
    // it.
    struct Case {
        const char* callback;
        const char* argument;
        const char* usertype;  // null: no login
    };
    // WeChat can answer through its own callback or through login_callback, which names the
    // service first; both give type 8. The Baidu game login gives 12, and a failure or an unknown
    // service name sends no login.
    const Case cases[] = {
        {"weixin_callback", "weixinLoginSuccess tok-w", "8"},
        {"login_callback", "loginSuccess weixin tok-w", "8"},
        {"login_callback", "loginSuccess baidugame tok-w", "12"},
        {"weixin_callback", "weixinLoginFailed", nullptr},
        {"login_callback", "loginSuccess other tok-w", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        server_.clearRequests();
        // The login is started anew in each round, because a successful round has left it for the
        // hall.
        start("layout/login.cce");
        engine::LogCapture log;
        EXPECT_EQ(java_.callNative(c.callback, c.argument), "");
        // The token counts as a secret: it goes into the request but must not show up in the log.
        EXPECT_FALSE(log.contains("tok-w"));
        if (!c.usertype) {
            // A missing request proves something only after a late one has had time to arrive, so
            // the test settles before it looks.
            settle();
            EXPECT_TRUE(requestsTo("/rest/UserService/login_third").empty());
            continue;
        }
        ASSERT_TRUE(sceneBecomes("mainRoot"));
        auto sent = requestsTo("/rest/UserService/login_third");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].form.at("usertoken"), "tok-w");
        EXPECT_EQ(sent[0].form.at("usertype"), c.usertype);
        EXPECT_EQ(sent[0].form.at("appid"), "3");
    }
}

TEST_F(LoginTest, LeavingTheLoginWithdrawsItsCallbacks) {
    start("layout/login.cce");
    auto* bus = fn::FunctionFactory::getInstance();
    EXPECT_TRUE(bus->containsFunction("weixin_callback"));
    start("layout/zone.cce");
    EXPECT_EQ(find("loginRoot"), nullptr);
    java_.clearRecords();
    // The bus is called although the login screen has gone. The call must have no effect, so no
    // login may start for a screen that no longer exists.
    bus->invoke("weixin_callback", "weixinLoginSuccess t");
    settle();
    EXPECT_TRUE(requestsTo("/rest/UserService/login_third").empty());
}

// The whole way out and back in: a guest logs in, logs out from the user centre over the hall,
// and the login screen the logout opens sends no old credentials and still hears WeChat.
TEST_F(LoginTest, ALogoutFromTheUserCentreForgetsTheGuestAndLeavesAWorkingLogin) {
    server_.route("POST", "/rest/UserService/login_guest", Reply::json(kUserReply));
    server_.route("POST", "/rest/UserService/login_third", Reply::json(kUserReply));
    server_.route("POST", "/rest/UserService/logout", Reply::json("{}"));
    ProtectedStorage::set(LoginController::kOldPasswordKey, "old-secret");
    // Both older credentials are planted as well, since the guest login would fall back to them if
    // the logout cleared only the guest pair.
    engine::UserDefault::getInstance()->setStringForKey(LoginController::kOldUserKey, "old-name");
    start("layout/login.cce");
    click("guestBtn");
    ASSERT_TRUE(sceneBecomes("mainRoot"));
    // Makes sure that a guest password is really stored; otherwise the empty values checked after
    // the logout would prove nothing.
    ASSERT_EQ(ProtectedStorage::get(LoginController::kGuestPasswordKey), "guest-7");

    // The user centre is added on top of the running scene instead of being started as a scene, so
    // the logout happens with the hall still underneath.
    ASSERT_NE(d_->addNode(engine::Director::getInstance()->getRunningScene(), "layout/user.cce", nullptr),
              nullptr);
    testsupport::stepFrames(1);
    click("exit");
    ASSERT_TRUE(answered("/rest/UserService/logout"));
    ASSERT_TRUE(sceneBecomes("loginRoot"));
    for (const char* key : {LoginController::kGuestPasswordKey, LoginController::kOldPasswordKey}) {
        EXPECT_EQ(ProtectedStorage::get(key), "") << key;
        // The default x would come back if the key were missing, so the settings must hold the key
        // with an empty value.
        EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey(key, "x"), "") << key;
    }

    // the user centre left after the login screen entered: the login's WeChat callback stays
    EXPECT_EQ(java_.callNative("weixin_callback", "weixinLoginSuccess tok-w"), "");
    ASSERT_TRUE(answered("/rest/UserService/login_third"));
    EXPECT_EQ(requestsTo("/rest/UserService/login_third")[0].form.at("usertoken"), "tok-w");
    ASSERT_TRUE(sceneBecomes("mainRoot"));

    // the next guest login starts afresh
    server_.clearRequests();
    start("layout/login.cce");
    click("guestBtn");
    ASSERT_TRUE(answered("/rest/UserService/login_guest"));
    auto sent = requestsTo("/rest/UserService/login_guest");
    ASSERT_EQ(sent.size(), 1u);
    // Neither guest-7 nor the fallback old-name may return after the logout, so the form looks
    // like that of a first start.
    EXPECT_EQ(sent[0].form.at("username"), "");
    EXPECT_EQ(sent[0].form.at("password"), "");
}

// ---- account and registration

class AccountTest : public LoginTest {
  protected:
    // Goes through nameBtn1, the name button of a login without WeChat. An ASSERT in a helper
    // leaves only the helper, so a test whose dialog failed to open still runs on.
    void openAccount() {
        start("layout/login.cce");
        click("nameBtn1");
        testsupport::stepFrames(1);
        ASSERT_NE(find("accountRoot"), nullptr);
    }
};

TEST_F(AccountTest, InputChecksSendNothing) {
    openAccount();
    // Each case leaves exactly one field empty and names the message that belongs to it.
    struct Case {
        const char *name, *password, *message;
    };
    for (const Case& c : {Case{"", "pw", "[msg12]"}, Case{"me", "", "[msg13]"}}) {
        type("username", c.name);
        type("password", c.password);
        click("login");
        // Read without waiting, because the check happens in the dialog and no server reply is
        // involved.
        EXPECT_EQ(messageText(), c.message);
    }
    settle();
    EXPECT_TRUE(requestsTo("/rest/UserService/login").empty());
}

TEST_F(AccountTest, TwoClicksSendOneLoginThatKeepsThePasswordAsTyped) {
    Reply held = Reply::json(kUserReply);
    // Holding the reply keeps the first login pending during the second click. An instant answer
    // could finish the first login and hide a double send.
    held.hold = true;
    server_.route("POST", "/rest/UserService/login", held);
    openAccount();
    type("username", "alice");
    type("password", "p@ss word+1");
    engine::LogCapture log;
    click("login");
    click("login");
    ASSERT_TRUE(server_.waitForHeld(1));
    // Gives a second request time to reach the server; the count of held replies must still be one
    // afterwards.
    settle();
    EXPECT_EQ(server_.heldCount(), 1u);
    server_.releaseHeld();
    ASSERT_TRUE(sceneBecomes("mainRoot"));
    auto sent = requestsTo("/rest/UserService/login");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].form.at("username"), "alice");
    // The password contains an at sign, a space and a plus, which form encoding treats specially,
    // so an encoding missing or done twice would change the value that arrives.
    EXPECT_EQ(sent[0].form.at("password"), "p@ss word+1");
    EXPECT_EQ(sent[0].form.at("platform"), "2");
    // the name in the settings, the password only in protected storage and never in the log
    auto* settings = engine::UserDefault::getInstance();
    EXPECT_EQ(settings->getStringForKey(LoginAccountController::kUserKey), "alice");
    EXPECT_EQ(settings->getStringForKey(LoginAccountController::kPasswordKey), "");
    EXPECT_EQ(ProtectedStorage::get(LoginAccountController::kPasswordKey), "p@ss word+1");
    // Looks for the beginning of the password only, so a log line that cuts it off at the space is
    // caught too.
    EXPECT_FALSE(log.contains("p@ss"));
}

TEST_F(AccountTest, RefusedLoginsSayWhy) {
    openAccount();
    struct Case {
        int status;
        const char* message;
    };
    // Counts the logins over all rounds, because the request record is not cleared: the third
    // round waits for the third request.
    int n = 0;
    // Three statuses have a message of their own, while 500 gets the general one.
    for (const Case& c :
         {Case{422, "[msg15]"}, Case{431, "[msg16]"}, Case{433, "[msg17]"}, Case{500, "[msg14]"}}) {
        SCOPED_TRACE(c.status);
        server_.route("POST", "/rest/UserService/login", Reply::json("{}", c.status));
        type("username", "alice");
        type("password", "pw");
        click("login");
        ASSERT_TRUE(answered("/rest/UserService/login", ++n));
        // The message is polled, as it may appear some frames after the request was answered.
        ASSERT_TRUE(until([&]() { return messageText() == c.message; }));
        EXPECT_FALSE(shown("waiting"));
        EXPECT_NE(find("accountRoot"), nullptr);
    }
    // The password is stored only after an accepted login, so four refusals leave protected
    // storage empty.
    EXPECT_EQ(ProtectedStorage::get(LoginAccountController::kPasswordKey), "");
}

TEST_F(AccountTest, RegistrationSendsTheBase64PasswordAndReturnsToTheFilledAccountDialog) {
    server_.route("POST", "/rest/UserService/user", Reply::json(kUserReply));
    openAccount();
    click("register");
    testsupport::stepFrames(1);
    // The registration takes the place of the account dialog; the two are not open together.
    EXPECT_EQ(find("accountRoot"), nullptr);
    ASSERT_NE(find("registerRoot"), nullptr);

    type("username", "bob");
    type("password", "secret");
    // Differs from the password only in the case of its last letter, so the comparison has to be
    // case-sensitive.
    type("password1", "secreT");
    click("registerBegin");
    EXPECT_EQ(messageText(), "[msg53]");
    type("password1", "secret");
    click("registerBegin");
    ASSERT_TRUE(until([&]() { return find("registerRoot") == nullptr; }));
    auto sent = requestsTo("/rest/UserService/user");
    // One request after two clicks shows that the click with unequal passwords sent nothing.
    ASSERT_EQ(sent.size(), 1u);
    // Unlike the account login, which sends the password as typed, the registration sends it in
    // Base64.
    EXPECT_EQ(sent[0].form.at("password"), engine::base64::encode("secret"));
    EXPECT_EQ(sent[0].form.at("typeId"), "6");
    EXPECT_EQ(find("registerRoot"), nullptr);
    ASSERT_NE(find("accountRoot"), nullptr);
    // The dialog is filled with what the user typed: the reply names guest-7, yet the field shows
    // bob, and the password appears in plain form, not in Base64.
    EXPECT_EQ(findAs<engine::ui::TextField>("username")->getString(), "bob");
    EXPECT_EQ(findAs<engine::ui::TextField>("password")->getString(), "secret");
}

TEST_F(AccountTest, RegistrationRefusals) {
    openAccount();
    click("register");
    testsupport::stepFrames(1);
    int n = 0;
    // A 409 has its own message, a 500 the general one. The dialog stays open after the first
    // refusal, so the second round can use it again.
    for (int status : {409, 500}) {
        server_.route("POST", "/rest/UserService/user", Reply::json("{}", status));
        type("username", "bob");
        type("password", "pw");
        type("password1", "pw");
        click("registerBegin");
        ASSERT_TRUE(answered("/rest/UserService/user", ++n));
        ASSERT_TRUE(until([&]() { return messageText() == (status == 409 ? "[msg54]" : "[msg52]"); }));
        EXPECT_NE(find("registerRoot"), nullptr);
    }
}

// ---- phone dialog

class PhoneTest : public LoginTest {
  protected:
    // Opens the dialog in its login form, through the button of the login screen; the binding test
    // opens the same layout in another way.
    void openPhone() {
        start("layout/login.cce");
        click("phoneBtn");
        testsupport::stepFrames(1);
        ASSERT_NE(find("phoneRoot"), nullptr);
    }
    // Returns an empty string when the label does not exist, so a missing clock fails a comparison
    // and does not crash the test.
    static std::string clockText() {
        auto* l = findAs<engine::Label>("clockLabel");
        return l ? l->getString() : "";
    }
};

TEST_F(PhoneTest, TheCodeClockCountsDownAndGivesTheButtonBack) {
    server_.route("POST", "/rest/UserService/send_vsms", Reply::json("{}"));
    openPhone();
    EXPECT_FALSE(shown("clockBg"));
    click("send");
    EXPECT_EQ(messageText(), "[msg18]");
    type("username", "13800000000");
    click("send");
    // The clock starts only once the server has accepted the request, so its background is waited
    // for and not read right after the click.
    ASSERT_TRUE(until([&]() { return shown("clockBg"); }));
    EXPECT_EQ(requestsTo("/rest/UserService/send_vsms")[0].form.at("mobile"), "13800000000");
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey(LoginPhoneController::kPhoneKey),
              "13800000000");
    // The clock takes the place of the send button, which keeps a second code from being asked for
    // while it runs.
    EXPECT_FALSE(shown("send"));
    testsupport::stepFrames(60, 1.0f / 60);  // one second: the first tick
    EXPECT_EQ(clockText(), "59s");
    // Another 59 seconds in steps of one sixtieth bring the display from 59s to 0s.
    for (int i = 0; i < 59; ++i) testsupport::stepFrames(60, 1.0f / 60);
    EXPECT_EQ(clockText(), "0s");
    EXPECT_TRUE(shown("clockBg"));
    // Zero is still shown for a full second, so the button returns after 61 seconds, not 60.
    testsupport::stepFrames(60, 1.0f / 60);  // the sixty-first tick
    EXPECT_FALSE(shown("clockBg"));
    EXPECT_TRUE(shown("send"));
}

TEST_F(PhoneTest, ARefusedCodeRequestSaysSo) {
    server_.route("POST", "/rest/UserService/send_vsms", Reply::json("{}", 500));
    openPhone();
    type("username", "13800000000");
    click("send");
    ASSERT_TRUE(until([&]() { return messageText() == "[msg21]"; }));
    // After a refusal no clock may start, or the user would have to wait before trying again.
    EXPECT_FALSE(shown("clockBg"));
}

TEST_F(PhoneTest, PhoneLoginSendsNumberAndCode) {
    server_.route("POST", "/rest/UserService/login_mobile", Reply::json(kUserReply));
    openPhone();
    type("username", "13800000000");
    // The number is filled in but the code is still empty, so this click gives a message; the
    // single request counted below shows that it sent nothing.
    click("login");
    EXPECT_EQ(messageText(), "[msg19]");
    type("password", "4321");
    click("login");
    ASSERT_TRUE(sceneBecomes("mainRoot"));
    auto sent = requestsTo("/rest/UserService/login_mobile");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].form.at("mobile"), "13800000000");
    EXPECT_EQ(sent[0].form.at("vcode"), "4321");
    EXPECT_EQ(sent[0].form.at("platform"), "2");
}

TEST_F(PhoneTest, BindingAddsThePhoneOnceAndClosesTheDialog) {
    int binds = 0;
    // Only the address of this variable is used, as the key under which the observer is added and
    // removed, so it needs no value.
    int observer;
    engine::NotificationCenter::getInstance()->addObserver(&observer, "refreshUserBinds",
                                                           [&](engine::Ref*) { ++binds; });
    start("layout/zone.cce");
    engine::Node* screen = find("zoneRoot");
    // The BIND argument turns the same dialog from logging in to binding: it then posts to binder
    // and not to login_mobile.
    auto open = [&]() { return DialogText::addNode(screen, "layout/login_phone.cce", "BIND"); };
    // Type 9 is in the list from the start, so a success that added it blindly would leave it
    // there twice.
    CCEManager::getInstance()->bindTypes = {9};

    server_.route("POST", "/rest/UserService/binder", Reply::json("{}", 426));
    open();
    testsupport::stepFrames(1);
    EXPECT_EQ(findAs<engine::ui::TextField>("username")->getString(), "");
    type("username", "13900000000");
    type("password", "1111");
    click("login");
    ASSERT_TRUE(until([&]() { return messageText() == "[msg24]"; }));
    ASSERT_NE(find("phoneRoot"), nullptr);

    server_.route("POST", "/rest/UserService/binder", Reply::json("{}"));
    // The fields are not typed again. The second request carries the same number and code, so the
    // refusal must have kept them.
    click("login");
    ASSERT_TRUE(until([&]() { return find("phoneRoot") == nullptr; }));
    auto sent = requestsTo("/rest/UserService/binder");
    // When binding, the phone number travels as openId and the code as token, not as the mobile
    // and vcode of a phone login.
    EXPECT_EQ(sent[1].form.at("openId"), "13900000000");
    EXPECT_EQ(sent[1].form.at("token"), "1111");
    EXPECT_EQ(sent[1].form.at("type"), "9");
    EXPECT_EQ(find("phoneRoot"), nullptr);
    EXPECT_EQ(messageText(), "[msg22]");
    EXPECT_EQ(CCEManager::getInstance()->bindTypes, std::vector<int>{9});
    // The refused attempt posts no notice and the accepted one posts a single notice, which makes
    // one in all.
    EXPECT_EQ(binds, 1);
    // The observer refers to binds, a local variable, so it has to be removed before the test
    // returns.
    engine::NotificationCenter::getInstance()->removeAllObservers(&observer);
}

}  // namespace
