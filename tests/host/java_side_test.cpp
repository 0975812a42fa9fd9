// The desktop host's Java side: the platform services from its configuration, scripted
// services, records, and calls into the bus from any thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/FunctionFactory.h"
#include "app/ProtectedStorage.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "host/InProcessJavaSide.h"
#include "tests/support/TestSupport.h"

namespace {

using host::InProcessJavaSide;
using host::JavaCall;
using host::JavaSideConfig;

// The bus is a single shared instance, so a test that adds a function capturing its own locals has
// to remove it before returning.
class JavaSideTest : public testsupport::EngineTest {
  protected:
    fn::FunctionFactory* bus() { return fn::FunctionFactory::getInstance(); }
};

// Runs one table of calls against a filled configuration and a default one. For example, the
// channel is "store7" when configured and "desktop" otherwise.
TEST_F(JavaSideTest, ServicesAnswerFromTheConfiguration) {
    JavaSideConfig on;
    on.channel = "store7";
    on.displayName = "Hall Test";
    on.weixinInstalled = true;
    on.baidugameInstalled = true;
    on.payPresent = true;
    on.services = {"alipay", "adprov"};
    JavaSideConfig off;
    struct Case {
        const char* name;
        const char* argument;
        const char* withOn;
        const char* withOff;
    } cases[] = {
        {"platform", "channel", "store7", "desktop"},
        {"platform", "appDisplayName", "Hall Test", "Game Hall"},
        {"platform", "other", "", ""},
        {"weixin", "checkInstalled", "true", "false"},
        {"baidugame", "checkInstalled", "true", "false"},
        {"weixin", "login ddz", "", ""},
        {"track", "trackBeginPage GameScene", "", ""},
        {"alipay", "cancel", "", ""},
        {"unknown", "x", "", ""},
    };
    // Each round builds its own Java side, destroyed at the end of the round, so the second
    // configuration starts with empty records.
    for (const auto* config : {&on, &off}) {
        InProcessJavaSide java(*config, host::JavaRecord::Arguments);
        java.install();
        for (const auto& c : cases)
            EXPECT_EQ(bus()->invoke(c.name, c.argument), config == &on ? c.withOn : c.withOff)
                << c.name << " " << c.argument;
        // These three depend on the configuration: "pay" on payPresent, the other two on the
        // services list. The names in the loop below are present either way.
        EXPECT_EQ(bus()->containsFunction("pay"), config == &on);
        EXPECT_EQ(bus()->containsFunction("alipay"), config == &on);
        EXPECT_EQ(bus()->containsJavaFunction("adprov"), config == &on);
        for (const char* always : {"weixin", "baidugame", "platform", "track", "iap_exit"})
            EXPECT_TRUE(bus()->containsFunction(always)) << always;
        EXPECT_FALSE(bus()->containsFunction("unknown"));
        // Nine cases give nine records: the unknown name is recorded too, while the
        // containsFunction() questions above are not counted as calls. Index 6 is the "track"
        // case.
        ASSERT_EQ(java.calls().size(), sizeof cases / sizeof cases[0]);
        EXPECT_EQ(java.calls()[6], (JavaCall{"track", "trackBeginPage GameScene"}));
    }
}

// The record keeps full arguments here because the test asks for them; the log must show the names
// alone, since arguments can carry secrets.
TEST_F(JavaSideTest, EveryCallIsRecordedAndLoggedByNameOnly) {
    InProcessJavaSide java(JavaSideConfig(), host::JavaRecord::Arguments);
    java.install();
    engine::LogCapture log;
    bus()->invoke("track", "trackCustomKVEvent SECRET-1");
    bus()->invoke("weixin", "login ddz");
    // Goes to the Java side directly instead of through invoke(), and must be recorded and logged
    // in the same way.
    bus()->invokeJava("some_action", "SECRET-2");
    EXPECT_EQ(java.calls(), (std::vector<JavaCall>{{"track", "trackCustomKVEvent SECRET-1"},
                                                   {"weixin", "login ddz"},
                                                   {"some_action", "SECRET-2"}}));
    for (const char* name : {"track", "weixin", "some_action"}) EXPECT_TRUE(log.contains(name)) << name;
    EXPECT_FALSE(log.contains("SECRET"));
    EXPECT_FALSE(log.contains("login ddz"));
    // Questions about a name are kept in a list apart from the calls; clearRecords() has to empty
    // both.
    bus()->containsFunction("pay");
    EXPECT_EQ(java.containsAsked(), std::vector<std::string>{"pay"});
    java.clearRecords();
    EXPECT_TRUE(java.calls().empty());
    EXPECT_TRUE(java.containsAsked().empty());
}

// Without JavaRecord::Arguments the record holds names with blank arguments, though the services
// still receive the real ones, as the echoing "pay" shows.
TEST_F(JavaSideTest, OutsideTestsTheRecordIsBoundedAndKeepsNoArgument) {
    InProcessJavaSide java;
    java.install();
    java.setService("pay", [](const std::string& receipt) { return receipt; });
    ProtectedStorage::set("password", "SECRET-1");
    EXPECT_EQ(ProtectedStorage::get("password"), "SECRET-1");
    EXPECT_EQ(bus()->invoke("pay", "SECRET-2"), "SECRET-2");
    for (const JavaCall& call : java.calls()) EXPECT_EQ(call.argument, "") << call.name;
    // Storing the password and reading it back are calls to the Java side as well, so with "pay"
    // there are three and "pay" is at index 2.
    ASSERT_EQ(java.calls().size(), 3u);
    EXPECT_EQ(java.calls()[2].name, "pay");
    // Each round adds one call and one question, so both lists are driven to three times their
    // limit and must stop at exactly kMaxRecords.
    for (size_t i = 0; i < 3 * InProcessJavaSide::kMaxRecords; ++i) {
        bus()->invoke("track", "trackBeginPage x");
        bus()->containsFunction("weixin");
    }
    EXPECT_EQ(java.calls().size(), InProcessJavaSide::kMaxRecords);
    EXPECT_EQ(java.containsAsked().size(), InProcessJavaSide::kMaxRecords);
    EXPECT_EQ(java.calls().back().name, "track");
}

TEST_F(JavaSideTest, ScriptedServiceOverridesAndMayCallBackAtOnce) {
    InProcessJavaSide java;
    java.install();
    std::string reported;
    bus()->addFunction("pay_callback", [&](std::string a) {
        reported = a;
        return std::string();
    });
    // A payment provider that reports success through the bus while it is being invoked.
    java.setService("alipay", [&](const std::string& order) {
        // Re-enters the bus while invoke("alipay") is still running. On the main thread the
        // callback runs inside this call, so the report is set before "started" is returned.
        java.callNative("pay_callback", "paySuccess " + order);
        return std::string("started");
    });
    java.setService("weixin", [](const std::string&) { return std::string("true"); });
    EXPECT_TRUE(bus()->containsFunction("alipay"));
    EXPECT_EQ(bus()->invoke("alipay", "order9"), "started");
    EXPECT_EQ(reported, "paySuccess order9");
    EXPECT_EQ(bus()->invoke("weixin", "checkInstalled"), "true");
    // Removing a script uncovers what the configuration says: "alipay" is not in the default one
    // and disappears, while "weixin" goes back to answering "false".
    java.removeService("alipay");
    EXPECT_FALSE(bus()->containsFunction("alipay"));
    java.removeService("weixin");
    EXPECT_EQ(bus()->invoke("weixin", "checkInstalled"), "false");
    bus()->removeFunction("pay_callback");
}

// Calls made off the main thread are queued and run by a later frame, so bus functions never need
// to guard against the caller's thread.
TEST_F(JavaSideTest, CallsFromAnotherThreadReachTheMainThreadInOrder) {
    InProcessJavaSide java;
    java.install();
    std::vector<std::string> got;
    bool onMain = true;
    bus()->addFunction("weixin_callback", [&](std::string a) {
        // Stays false once any call has run off the main thread, so one check at the end covers
        // them all.
        onMain = onMain && engine::isMainThread();
        got.push_back(a);
        return std::string();
    });
    std::thread sdk([&] {
        java.callNative("weixin_callback", "weixinLoginSuccess CODE");
        java.callNative("weixin_callback", "weixinShareSuccess");
        java.callDelayNative("joinRoom", "42");
    });
    // Joining first means all three calls have arrived before the frame is stepped, and that the
    // empty list is not just a matter of timing.
    sdk.join();
    EXPECT_TRUE(got.empty());
    testsupport::stepFrames(1);
    EXPECT_EQ(got, (std::vector<std::string>{"weixinLoginSuccess CODE", "weixinShareSuccess"}));
    EXPECT_TRUE(onMain);
    std::string room;
    // The delayed call came in before the name existed and was held. Registering the name delivers
    // "42" at once, with no further frame.
    bus()->addDelayFunction("joinRoom", [&](std::string a) {
        room = a;
        return std::string();
    });
    EXPECT_EQ(room, "42");
    // On the main thread the call runs at once and answers.
    bus()->addFunction("echo", [](std::string a) { return "echo " + a; });
    EXPECT_EQ(java.callNative("echo", "1"), "echo 1");
    bus()->removeFunction("weixin_callback");
    bus()->removeFunction("joinRoom");
    bus()->removeFunction("echo");
}

// A cold start: the Java side calls in on its own thread before the engine has a director.
// Run in a fresh process (the director lives for the process); the exit code names what failed.
int coldStart() {
    // Code 10 means the precondition failed: with a director already alive this would not be a
    // cold start.
    if (engine::Director::getInstanceIfExists()) return 10;
    InProcessJavaSide java;
    java.install();
    std::thread sdk([&] {
        java.callNative("order", "1");
        java.callDelayNative("joinRoom", "1234");  // an invitation that opened the app
        java.callNative("order", "2");
    });
    sdk.join();
    auto* bus = fn::FunctionFactory::getInstance();
    std::vector<std::string> got;
    bool onMain = true;
    // Registered after the calls arrived, yet they still reach it, because a queued call looks up
    // its name when the loop runs it.
    bus->addFunction("order", [&](std::string a) {
        onMain = onMain && engine::isMainThread();
        got.push_back(a);
        return std::string();
    });
    auto* director = engine::Director::getInstance();
    if (!got.empty()) return 11;  // nothing runs before the loop
    director->mainLoop(1.0f / 60);
    // Code 12 covers a wrong order, a lost call and a wrong thread. The invitation queued between
    // the two orders must not disturb them.
    if (got != std::vector<std::string>{"1", "2"} || !onMain) return 12;
    // The same route once the loop has run: the call waits for the next mainLoop(), which appends
    // "3".
    std::thread later([&] { java.callNative("order", "3"); });
    later.join();
    director->mainLoop(1.0f / 60);
    if (got != std::vector<std::string>{"1", "2", "3"}) return 13;
    // the hall registers the invitation's name when it opens
    std::string room;
    bus->addDelayFunction("joinRoom", [&](std::string a) {
        room = a;
        return std::string();
    });
    // The invitation has been held through two loops and is handed over on registration; code 14
    // means it was lost or altered.
    return room == "1234" ? 0 : 14;
}

TEST(JavaSideColdStart, CallsBeforeTheDirectorExistsRunInArrivalOrderOnceTheLoopRuns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a new process, without the director
    // coldStart()'s result becomes the child's exit status, so a failure shows its code, such as
    // 13. The empty pattern accepts any error output.
    EXPECT_EXIT(std::exit(coldStart()), ::testing::ExitedWithCode(0), "");
}

// Leaving the inner scope must clear the global pointer, or the bus would call a destroyed object.
// With no Java side a platform question answers "", not the default "desktop".
TEST_F(JavaSideTest, UninstallsItselfWhenDestroyed) {
    {
        InProcessJavaSide java;
        java.install();
        EXPECT_EQ(fn::getJavaSide(), &java);
    }
    EXPECT_EQ(fn::getJavaSide(), nullptr);
    EXPECT_EQ(bus()->invoke("platform", "channel"), "");
}

}  // namespace
