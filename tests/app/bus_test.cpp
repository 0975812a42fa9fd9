// The named-function bus: lookup order, removal, delayed calls, "config", splitting, and calls
// from the Java side on and off the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/ConfigFunction.h"
#include "app/FunctionFactory.h"
#include "app/JavaBridge.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "host/InProcessJavaSide.h"
#include "tests/support/TestSupport.h"

namespace {

using fn::Function;
using fn::FunctionFactory;
using Pieces = std::vector<std::string>;

// A native function that echoes its argument behind a tag, so a result tells which registration
// answered: Named("native") turns "a" into "native a".
class Named : public Function {
  public:
    explicit Named(std::string tag) : tag_(std::move(tag)) {}
    std::string invoke(std::string argument) override { return tag_ + " " + argument; }

  private:
    std::string tag_;
};

class BusTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        java_.setService("java_fn", [](const std::string& a) { return "java " + a; });
        java_.install();
    }
    void TearDown() override {
        java_.uninstall();
        EngineTest::TearDown();
    }
    // Replies in the same form as Named, so results differ by tag alone. The tag is captured by
    // value because the callback outlives this call.
    fn::Callback answer(const std::string& tag) {
        return [tag](std::string a) { return tag + " " + a; };
    }
    host::InProcessJavaSide java_{host::JavaSideConfig(), host::JavaRecord::Arguments};
    // Each test gets a bus of its own, apart from the one getInstance gives, so registrations
    // don't carry over between these tests.
    FunctionFactory bus_;
};

// The rule behind the table: empty pieces at the start and in the middle are kept, but an empty
// last piece is dropped. So "a  b" gives three pieces, "a b " gives two, " " gives one empty piece
// and "" gives none.
TEST(SplitString, Pieces) {
    struct Case {
        std::string text;
        Pieces expected;
    } cases[] = {
        {"", {}},
        {"word", {"word"}},
        {"set HOST http://h:86", {"set", "HOST", "http://h:86"}},
        {"a  b", {"a", "", "b"}},
        {"a b ", {"a", "b"}},
        {" a", {"", "a"}},
        {" ", {""}},
        {"12 -1 ", {"12", "-1"}},  // a launch argument with an empty address
        {"12 -1 ws://h:1/x", {"12", "-1", "ws://h:1/x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Function::splitString(c.text, " "), c.expected) << "'" << c.text << "'";
    // The separator may be longer than one character and is matched as a whole. An empty separator
    // leaves the text in one piece.
    EXPECT_EQ(Function::splitString("a::b::", "::"), (Pieces{"a", "b"}));
    EXPECT_EQ(Function::splitString("abc", ""), (Pieces{"abc"}));
    EXPECT_EQ(Function().invoke("x"), "");
}

TEST_F(BusTest, NativeBeatsCallbackBeatsJava) {
    bus_.m_functions["both"] = new Named("native");
    // Added after the native function under the same name, so "native a" shows a fixed order of
    // lookup and not that the first or last registration happens to win by kind of call.
    bus_.addFunction("both", answer("callback"));
    bus_.addFunction("cb", answer("callback"));
    bus_.addFunction("java_fn", [](std::string) { return std::string("callback"); });
    bus_.removeFunction("java_fn");  // an empty entry counts as none
    struct Case {
        const char* name;
        const char* result;
        bool javaAsked;
    } cases[] = {
        {"both", "native a", false},
        {"cb", "callback a", false},
        {"java_fn", "java a", true},
        {"unknown", "", true},
    };
    for (const auto& c : cases) {
        // Cleared for each name, so the count below belongs to this one call. "unknown" is passed
        // to Java too and gives "", so an empty result alone doesn't tell that a function is
        // absent.
        java_.clearRecords();
        EXPECT_EQ(bus_.invoke(c.name, "a"), c.result) << c.name;
        EXPECT_EQ(java_.callsOf(c.name).size(), c.javaAsked ? 1u : 0u) << c.name;
        EXPECT_EQ(bus_.containsFunction(c.name), std::string(c.name) != "unknown") << c.name;
    }
}

TEST_F(BusTest, WithoutAJavaSideUnknownNamesGiveEmptyAndFalse) {
    // TearDown uninstalls again after this, so uninstall has to bear a second call.
    java_.uninstall();
    EXPECT_EQ(bus_.invoke("java_fn", "a"), "");
    EXPECT_FALSE(bus_.containsFunction("java_fn"));
    EXPECT_EQ(bus_.invokeJava("java_fn", "a"), "");
    EXPECT_FALSE(bus_.containsJavaFunction("java_fn"));
}

TEST_F(BusTest, RemovedCallbackFallsThroughToJava) {
    bus_.addFunction("iap_exit", answer("screen"));
    EXPECT_TRUE(bus_.containsFunction("iap_exit"));
    // A registered callback answers containsFunction by itself; Java is asked only after the
    // callback is gone, as the next block shows.
    EXPECT_TRUE(java_.containsAsked().empty());
    EXPECT_EQ(bus_.invoke("iap_exit", "t"), "screen t");

    bus_.removeFunction("iap_exit");
    EXPECT_TRUE(bus_.containsFunction("iap_exit"));  // the Java side has one
    EXPECT_EQ(java_.containsAsked(), std::vector<std::string>{"iap_exit"});
    EXPECT_EQ(bus_.invoke("iap_exit", "t"), "");
    // The empty result above would look the same if nobody had answered, so the recorded call is
    // the proof that Java got the argument.
    EXPECT_EQ(java_.callsOf("iap_exit"), (std::vector<host::JavaCall>{{"iap_exit", "t"}}));

    // Removing a name that was never added must not leave an entry that containsFunction would
    // then count.
    bus_.removeFunction("never_added");
    EXPECT_FALSE(bus_.containsFunction("never_added"));
    bus_.addFunction("x", answer("first"));
    bus_.addFunction("x", answer("second"));
    EXPECT_EQ(bus_.invoke("x", "1"), "second 1");
}

TEST_F(BusTest, AnOwnerRemovesOnlyACallbackThatIsStillItsOwn) {
    // Owners are told apart by address alone; the values of these variables are never used.
    int userCentre = 0, login = 0;
    // the next screen registers before the old one leaves
    bus_.addFunction("weixin_callback", &userCentre, answer("centre"));
    bus_.addFunction("weixin_callback", &login, answer("login"));
    // The entry now belongs to login, so this removal does nothing. If it went by name alone, the
    // old screen would take the new screen's callback with it when it leaves.
    bus_.removeFunction("weixin_callback", &userCentre);
    EXPECT_EQ(bus_.invoke("weixin_callback", "t"), "login t");
    bus_.removeFunction("weixin_callback", &login);
    EXPECT_EQ(bus_.invoke("weixin_callback", "t"), "");

    // a callback added without an owner is no screen's to remove; a delayed one has its owner too
    bus_.addFunction("iap_callback", answer("app"));
    bus_.removeFunction("iap_callback", &login);
    EXPECT_EQ(bus_.invoke("iap_callback", "t"), "app t");
    bus_.addDelayFunction("joinRoom", &login, answer("hall"));
    bus_.removeFunction("joinRoom", &userCentre);
    EXPECT_EQ(bus_.invoke("joinRoom", "5"), "hall 5");
    bus_.removeFunction("joinRoom", &login);
    EXPECT_FALSE(bus_.containsFunction("joinRoom"));
    // removed by name, it is gone whoever added it; the owner's later removal changes nothing
    bus_.addFunction("pay_callback", &login, answer("charge"));
    bus_.removeFunction("pay_callback");
    bus_.addFunction("pay_callback", answer("other"));
    // The removal by name must also forget login as the owner. If the old owner stayed on record,
    // this call would take away the callback that was added since without one.
    bus_.removeFunction("pay_callback", &login);
    EXPECT_EQ(bus_.invoke("pay_callback", "t"), "other t");
}

TEST_F(BusTest, NativeFunctionsCannotBeRemoved) {
    bus_.removeFunction("config");
    // "config" is in a new bus from the start. Had the removal worked, both calls would fall
    // through to Java and "get K" would give "".
    bus_.invoke("config", "set K v");
    EXPECT_EQ(bus_.invoke("config", "get K"), "v");
}

// The callback erases or replaces its own entry in mid-call. The bus has to keep the running
// function alive until it returns, and its result must still reach the caller; the change shows
// from the next call on.
TEST_F(BusTest, CallbackMayRemoveOrReplaceItselfWhileRunning) {
    bus_.addFunction("once", [this](std::string a) {
        bus_.removeFunction("once");
        return "ran " + a;
    });
    EXPECT_EQ(bus_.invoke("once", "1"), "ran 1");
    EXPECT_EQ(bus_.invoke("once", "2"), "");  // gone: asked Java
    bus_.addFunction("swap", [this](std::string a) {
        bus_.addFunction("swap", answer("new"));
        return "old " + a;
    });
    EXPECT_EQ(bus_.invoke("swap", "1"), "old 1");
    EXPECT_EQ(bus_.invoke("swap", "2"), "new 2");
}

// With no receiver, "12" is stored and then replaced by "34". The first addDelayFunction runs the
// callback with "34" before it returns and uses the argument up, so the second registration finds
// nothing to replay.
TEST_F(BusTest, DelayedCallReplaysOnceWithTheLastArgument) {
    EXPECT_EQ(bus_.invokeDelay("joinRoom", "12"), "");
    EXPECT_EQ(bus_.invokeDelay("joinRoom", "34"), "");
    EXPECT_TRUE(java_.calls().empty());  // the Java side is never asked
    EXPECT_TRUE(java_.containsAsked().empty());
    std::vector<std::string> got;
    auto record = [&](std::string a) {
        got.push_back(a);
        return std::string();
    };
    bus_.addDelayFunction("joinRoom", record);
    EXPECT_EQ(got, std::vector<std::string>{"34"});
    bus_.addDelayFunction("joinRoom", record);
    EXPECT_EQ(got.size(), 1u);
    // Registered: runs at once with its result.
    bus_.addFunction("joinRoom", answer("now"));
    EXPECT_EQ(bus_.invokeDelay("joinRoom", "56"), "now 56");
    bus_.m_functions["nat"] = new Named("native");
    // A native function counts as a receiver too, so invokeDelay runs it at once and stores
    // nothing.
    EXPECT_EQ(bus_.invokeDelay("nat", "7"), "native 7");
}

TEST_F(BusTest, EmptyDelayedArgumentLeavesNothingToReplay) {
    int runs = 0;
    auto count = [&](std::string) {
        ++runs;
        return std::string();
    };
    // An empty stored argument means that nothing is pending, so a delayed call with no argument
    // can't be replayed.
    bus_.invokeDelay("a", "");
    bus_.addDelayFunction("a", count);
    EXPECT_EQ(runs, 0);
    bus_.invokeDelay("b", "5");
    bus_.invokeDelay("b", "");  // replaces the pending argument
    bus_.addDelayFunction("b", count);
    EXPECT_EQ(runs, 0);
}

TEST_F(BusTest, DelayedCallStoredDuringItsReplayIsKept) {
    std::vector<std::string> got;
    bus_.invokeDelay("room", "1");
    // The replay has to take "1" out of storage before it runs the callback. If it cleared the
    // storage afterwards, the "2" stored meanwhile would be lost.
    bus_.addDelayFunction("room", [&](std::string a) {
        got.push_back(a);
        // Must come before invokeDelay: with the callback still registered, that call would run it
        // again at once instead of storing "2".
        bus_.removeFunction("room");
        bus_.invokeDelay("room", "2");  // no callback now: waits for the next registration
        return std::string();
    });
    EXPECT_EQ(got, std::vector<std::string>{"1"});
    bus_.addDelayFunction("room", [&](std::string a) {
        got.push_back(a);
        return std::string();
    });
    EXPECT_EQ(got, (std::vector<std::string>{"1", "2"}));
}

TEST_F(BusTest, ConfigSetsAndGets) {
    // The steps share one bus and run in order, so each "get" sees what the steps before it
    // stored.
    struct Step {
        const char* argument;
        const char* result;
    } steps[] = {
        {"get HOST", ""},
        {"set HOST http://service.test:86", ""},
        {"get HOST", "http://service.test:86"},
        {"set NAME two words", ""},
        {"get NAME", "two"},  // only the third piece is stored
        {"set HOST", ""},
        {"get HOST", ""},  // "set KEY" without a value stores ""
        {"get", ""},
        {"set", ""},
    };
    for (const auto& s : steps) EXPECT_EQ(bus_.invoke("config", s.argument), s.result) << s.argument;
    EXPECT_TRUE(bus_.containsFunction("config"));
    EXPECT_TRUE(FunctionFactory::getInstance()->containsFunction("config"));
    // The public static pointer and getInstance must lead to the same bus, whichever of them a
    // caller uses.
    EXPECT_EQ(FunctionFactory::getInstance(), FunctionFactory::functionFactory);
}

TEST_F(BusTest, ConfigRejectsOtherCommandsWithTheNotSupportLine) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(bus_.invoke("config", "put HOST x"), "");
    std::string out = testing::internal::GetCapturedStdout();
    // The message keeps a space between the command and the line end, and it is compared to the
    // letter.
    EXPECT_NE(out.find("not support put \n"), std::string::npos) << out;
    EXPECT_EQ(bus_.invoke("config", "get HOST"), "");
}

TEST_F(BusTest, InvokeWritesTheNameButNeverTheArgument) {
    engine::LogCapture log;
    testing::internal::CaptureStdout();
    bus_.addFunction("iap_callback", answer("cb"));
    // Three routes are taken: a registered callback, a name that falls through to Java, and a
    // direct call to Java. Each must keep its argument out of the output.
    bus_.invoke("iap_callback", "paysuccess 42 RECEIPT-SECRET");
    bus_.invoke("weixin", "login TOKEN-SECRET");
    bus_.invokeJava("alipay", "PAY-SECRET");
    std::string out = testing::internal::GetCapturedStdout();
    // The names have to be there; otherwise a bus that writes nothing would pass as well.
    for (const char* name : {"iap_callback", "weixin", "alipay"})
        EXPECT_NE(out.find(name), std::string::npos);
    EXPECT_EQ(out.find("SECRET"), std::string::npos) << out;
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
}

TEST_F(BusTest, ServerNamedActionsReachOnlyTheJavaSide) {
    // Each name used below has a native function or a callback. invokeJava must pass both by, so a
    // "set HOST" given to it never reaches the native "config" and the address stays as set here.
    bus_.invoke("config", "set HOST http://good:86");
    bus_.m_functions["appddz"] = new Named("launcher");
    bus_.addFunction("iap_callback", answer("native callback"));
    for (const char* name : {"config", "appddz", "iap_callback"}) {
        java_.clearRecords();
        EXPECT_EQ(bus_.invokeJava(name, "set HOST http://evil:86"), "") << name;
        // The call did go out to Java under this name; the empty result only means that Java has
        // no such service. containsJavaFunction likewise doesn't count the native registrations.
        EXPECT_EQ(java_.callsOf(name).size(), 1u) << name;
        EXPECT_FALSE(bus_.containsJavaFunction(name)) << name;
    }
    EXPECT_EQ(bus_.invoke("config", "get HOST"), "http://good:86");
    EXPECT_EQ(bus_.invokeJava("java_fn", "x"), "java x");
    EXPECT_TRUE(bus_.containsJavaFunction("java_fn"));
}

// Calls from the Java side go to the process bus.
class JavaCallTest : public testsupport::EngineTest {
  protected:
    // This bus outlives the test, so each test removes the names it added.
    FunctionFactory* bus() { return FunctionFactory::getInstance(); }
};

TEST_F(JavaCallTest, OnTheMainThreadRunsAtOnceWithItsResult) {
    bus()->addFunction("main_cb", [](std::string a) { return "r " + a; });
    EXPECT_EQ(fn::callNative("main_cb", "1"), "r 1");
    EXPECT_EQ(fn::callDelayNative("main_cb", "2"), "r 2");
    // Nothing is waiting in the scheduler, so both calls ran directly and not through the queue
    // that other threads use.
    EXPECT_EQ(engine::Director::getInstance()->getScheduler()->pendingMainThreadFunctions(), 0u);
    bus()->removeFunction("main_cb");
}

// A call from another thread is queued and returns "" at once, since the caller doesn't wait for
// the main thread. One frame then runs the whole queue in the order of arrival, here "0" to "49".
TEST_F(JavaCallTest, FromOtherThreadsRunsOnTheMainThreadInArrivalOrder) {
    std::vector<std::string> got;
    bool onMain = true;
    bus()->addFunction("thread_cb", [&](std::string a) {
        onMain = onMain && engine::isMainThread();
        got.push_back(a);
        return std::string("x");
    });
    std::atomic<int> nonEmpty{0};
    std::thread t([&] {
        for (int i = 0; i < 50; ++i)
            if (!fn::callNative("thread_cb", std::to_string(i)).empty()) ++nonEmpty;
        // Nobody is registered under this name yet. When the queue runs, the argument becomes a
        // pending delayed call, and the registration further down replays it.
        fn::callDelayNative("thread_delay", "late");
    });
    t.join();
    EXPECT_EQ(nonEmpty.load(), 0);
    // The thread has ended but no frame has run, so the calls have been queued and not carried
    // out.
    EXPECT_TRUE(got.empty());
    testsupport::stepFrames(1);
    ASSERT_EQ(got.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(got[i], std::to_string(i));
    // Starts true and stays false once any call has run off the main thread, so one check covers
    // the fifty calls.
    EXPECT_TRUE(onMain);
    std::string late;
    bus()->addDelayFunction("thread_delay", [&](std::string a) {
        late = a;
        return std::string();
    });
    EXPECT_EQ(late, "late");
    // The callbacks refer to locals of this test while the bus lives on, so they can't stay
    // registered.
    bus()->removeFunction("thread_cb");
    bus()->removeFunction("thread_delay");
}

// Global because the start function is a plain function pointer and can't capture a counter.
int g_starts = 0;
void countStart(JNIEnv_* env) {
    EXPECT_EQ(env, nullptr);
    ++g_starts;
}

// Once per process: run in a fresh one, so that repeating the test finds it unstarted again.
TEST(StartFunction, RunsOnceWhenRegistered) {
    // In this style the child process starts the test program anew. A plain fork would copy the
    // state of this process, where the start function may have run already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 0 only if the first run said true, the second said
    // false and the counter stands at one.
    EXPECT_EXIT(
        {
            fn::setStartFunction(&countStart);  // in place of the app's own
            bool first = fn::runStartFunction(nullptr);
            bool second = fn::runStartFunction(nullptr);
            std::exit(first && !second && g_starts == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
