// The JNI bridge in a real JVM (started here with -Xcheck:jni) that loaded the library built into
// this program: the start function it ran, the app's launch, both directions, text conversions,
// Java failures, the hand-over of Java threads' calls to the main thread.
#include <gtest/gtest.h>
#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/AppDelegate.h"
#include "app/FunctionFactory.h"
#include "app/JavaBridge.h"
#include "app/JniBridge.h"
#include "engine/Application.h"
#include "engine/FileUtils.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "tests/support/JvmSupport.h"
#include "tests/support/TestSupport.h"

namespace {

JNIEnv* startJvm() {
    return jvmtest::startJvm(GH_JAVA_CLASSPATH);
}
using jvmtest::jvmOutput;

// Gives each test a JNIEnv and the Java class, and fails a test that leaves a Java exception
// pending or makes the JVM print a warning. env_ is valid only on the thread it belongs to, so
// tests must not hand it to other threads.
class JvmBridgeTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        env_ = startJvm();
        ASSERT_NE(env_, nullptr);
        // The JVM's output runs on from test to test. Remembering its length here lets TearDown
        // look only at what this test printed.
        outputBefore_ = jvmOutput().size();
        cls_ = env_->FindClass("org/fun/FunctionFactory");
        ASSERT_NE(cls_, nullptr);
    }
    void TearDown() override {
        EXPECT_FALSE(env_->ExceptionCheck());
        // Local references are freed automatically only on return to Java, which this native
        // thread doesn't do, so they are deleted by hand.
        env_->DeleteLocalRef(cls_);
        std::string printed = jvmOutput().substr(outputBefore_);
        // -Xcheck:jni reports many kinds of misuse only as printed text, so the output has to be
        // searched for them.
        EXPECT_EQ(printed.find("WARNING"), std::string::npos) << printed;
        EngineTest::TearDown();
    }

    // A wrong name or signature gives null and also leaves a NoSuchMethodError pending, which
    // TearDown would report too.
    jmethodID method(const char* name, const char* signature) {
        jmethodID id = env_->GetStaticMethodID(cls_, name, signature);
        EXPECT_NE(id, nullptr) << name;
        return id;
    }
    // Calls a static String method of the test class with ASCII arguments.
    std::string callJava(const char* name, const char* signature, const std::vector<std::string>& args = {}) {
        jmethodID id = method(name, signature);
        std::vector<jvalue> values(args.size());
        // NewStringUTF reads modified UTF-8, which differs from real UTF-8 for characters such as
        // emoji; for ASCII without NUL both are the same.
        for (size_t i = 0; i < args.size(); ++i) values[i].l = env_->NewStringUTF(args[i].c_str());
        jobject r = env_->CallStaticObjectMethodA(cls_, id, values.data());
        EXPECT_FALSE(env_->ExceptionCheck());
        // A Java null becomes "<null>", so a test can tell it from an empty string.
        std::string out = r ? jstring2string(env_, static_cast<jstring>(r)) : "<null>";
        if (r) env_->DeleteLocalRef(r);
        for (auto& v : values) env_->DeleteLocalRef(v.l);
        return out;
    }
    int callFromThreads(const std::string& name, int threads, int count, bool delay) {
        // The signature reads String, int, int, boolean, returning int. The variadic call below is
        // not type-checked, so its arguments must follow that order.
        jmethodID id = method("callFromThreads", "(Ljava/lang/String;IIZ)I");
        jstring jname = env_->NewStringUTF(name.c_str());
        jint n = env_->CallStaticIntMethod(cls_, id, jname, threads, count, delay ? JNI_TRUE : JNI_FALSE);
        EXPECT_FALSE(env_->ExceptionCheck());
        env_->DeleteLocalRef(jname);
        return n;
    }

    fn::FunctionFactory* bus() { return fn::FunctionFactory::getInstance(); }

    JNIEnv* env_ = nullptr;
    jclass cls_ = nullptr;
    size_t outputBefore_ = 0;
};

TEST_F(JvmBridgeTest, LoadingTheLibraryStoresTheVmInstallsTheJavaSideAndRunsTheStartFunctionOnce) {
    EXPECT_EQ(fn::getJavaVM(), jvmtest::javaVM());
    auto* side = dynamic_cast<fn::JniJavaSide*>(fn::getJavaSide());
    // The cast fails for any other kind of Java side, so this shows that loading installed the JNI
    // one.
    ASSERT_NE(side, nullptr);
    EXPECT_TRUE(side->hasClass());
    // The start function: the default service address, the five launchers, the delegate.
    EXPECT_EQ(bus()->invoke("config", "get HOST"), defaultServiceAddress());
    for (const char* name : {"appddz", "appdzpk", "appfishing", "appglowdrop", "appmj"}) {
        SCOPED_TRACE(name);
        // Looks in the map itself because containsFunction also asks Java, which could hide a
        // launcher that was never registered natively.
        EXPECT_EQ(bus()->m_functions.count(name), 1u);
    }
    EXPECT_NE(dynamic_cast<AppDelegate*>(engine::Application::getInstance()), nullptr);
    // The start function already ran when the library was loaded, so a second run is turned down.
    EXPECT_FALSE(fn::runStartFunction(env_));
}

TEST_F(JvmBridgeTest, TheAppLaunchesInsideTheJvmUpToTheLoginScreenWithoutAService) {
    auto* files = engine::FileUtils::getInstance();
    // The old root is kept so that it can be put back at the end, since FileUtils is shared.
    const std::string root = files->getDefaultResourceRootPath();
    files->setDefaultResourceRootPath(std::string(GH_SOURCE_DIR) + "/host/assets");
    bus()->invoke("config", "set HOST http://127.0.0.1:9");
    // What the engine does once the GL surface exists; the session check finds no service.
    engine::Application* app = engine::Application::getInstance();
    ASSERT_NE(app, nullptr);
    app->initGLContextAttrs();
    EXPECT_TRUE(app->applicationDidFinishLaunching());
    // A layout's root is the scene itself, or the scene's child when it is a layer.
    auto showing = [](const std::string& root) {
        // There may be no running scene yet while frames are being stepped, hence the null check.
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        return s && (s->getName() == root || s->getChildByName(root) != nullptr);
    };
    // The loading screen is awaited first because it is passed on the way; waiting only for the
    // login screen would not show that it ever appeared.
    EXPECT_TRUE(testsupport::stepUntil([&] { return showing("loading"); }, 10));
    EXPECT_TRUE(testsupport::stepUntil([&] { return showing("loginRoot"); }));
    // Both settings sit in shared singletons and outlive the test, so they are put back. The
    // loading test expects the default address in HOST.
    bus()->invoke("config", "set HOST " + defaultServiceAddress());
    files->setDefaultResourceRootPath(root);
}

TEST_F(JvmBridgeTest, TextConversionsAreRealUtf8BothWays) {
    // The emoji takes four bytes in UTF-8 but a surrogate pair in Java. JNI's own string functions
    // use modified UTF-8, with three bytes for each half, so a conversion built on them would fail
    // here.
    const std::vector<std::string> texts = {"", "plain", u8"caf\u00e9", u8"\U0001F600",
                                            u8"a \u00e9 \U0001F600 \u4e2d"};
    for (const auto& text : texts) {
        jstring j = string2jstring(env_, text);
        ASSERT_NE(j, nullptr);
        EXPECT_EQ(jstring2string(env_, j), text);
        env_->DeleteLocalRef(j);
    }
    jstring emoji = string2jstring(env_, u8"\U0001F600");
    EXPECT_EQ(env_->GetStringLength(emoji), 2);  // one surrogate pair, not two broken chars
    env_->DeleteLocalRef(emoji);
    // Null stays null on the way to Java but turns into an empty string on the way back.
    EXPECT_EQ(chars2jstring(env_, nullptr), nullptr);
    EXPECT_EQ(jstring2string(env_, nullptr), "");
    // Bytes that are not UTF-8 do not break the VM; they decode to replacement characters.
    jstring bad = string2jstring(env_, std::string("\xff\xfe", 2));
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(jstring2string(env_, bad), u8"\uFFFD\uFFFD");
    env_->DeleteLocalRef(bad);
}

TEST_F(JvmBridgeTest, NameAndArgumentWithAccentAndEmojiReachJavaIntact) {
    // No native function has this name, so invoke passes the call on to Java, which answers with
    // the name and the argument.
    EXPECT_EQ(bus()->invoke(u8"n\u00e9\U0001F600", u8"a \u00e9 \U0001F600"),
              u8"java n\u00e9\U0001F600|a \u00e9 \U0001F600");
    // Java lists the code points it received in hex, e9 for the accented letter and 1f600 for the
    // emoji. Damage that the return trip happened to undo would still show up here.
    EXPECT_EQ(callJava("describeLastCall", "()Ljava/lang/String;"), "6e e9 1f600|61 20 e9 20 1f600");
}

TEST_F(JvmBridgeTest, NameAndArgumentWithAccentAndEmojiReachNativeIntactAndTheResultReturns) {
    std::string received;
    bus()->addFunction(u8"n\u00e9\U0001F600", [&](std::string arg) {
        received = arg;
        return std::string(u8"r\u00e9\U0001F600");
    });
    EXPECT_EQ(callJava("sendUnicode", "()Ljava/lang/String;"), "72 e9 1f600");
    EXPECT_EQ(received, u8"a \u00e9 \U0001F600");
    // The function captures a local variable by reference and the bus outlives the test, so it
    // must be removed before that variable goes away.
    bus()->removeFunction(u8"n\u00e9\U0001F600");
}

TEST_F(JvmBridgeTest, NullResultAndJavaExceptionsGiveEmptyAndTheNextCallWorks) {
    EXPECT_EQ(bus()->invoke("null", "x"), "");
    // The bridge has to clear the Java exception itself, because few JNI calls are allowed while
    // one is pending. The "next" call below shows that the bridge still works.
    EXPECT_EQ(bus()->invoke("throw", "x"), "");
    EXPECT_FALSE(env_->ExceptionCheck());
    EXPECT_EQ(bus()->invoke("next", "ok"), "java next|ok");
    EXPECT_FALSE(bus()->containsFunction("throw"));
    EXPECT_FALSE(env_->ExceptionCheck());
    EXPECT_TRUE(bus()->containsFunction("weixin"));
    EXPECT_FALSE(bus()->containsFunction("nothing"));
}

TEST_F(JvmBridgeTest, MissingClassOrMethodGivesEmptyAndFalse) {
    // One name is a class that can't be found, the other a class without the methods needed. Both
    // lookups raise a Java error, which the constructor must clear.
    for (const char* className : {"org/fun/Absent", "org/fun/Partial"}) {
        SCOPED_TRACE(className);
        fn::JniJavaSide side(env_, className);
        EXPECT_FALSE(env_->ExceptionCheck());
        EXPECT_EQ(side.callLocalString("weixin", "checkInstalled"), "");
        EXPECT_FALSE(side.containsFunction("weixin"));
        // side lives only for this pass of the loop, so the real Java side must be put back before
        // the pass ends, or the bus would keep a dangling pointer.
        fn::JavaSide* real = fn::getJavaSide();
        fn::setJavaSide(&side);
        EXPECT_EQ(bus()->invoke("weixin", "checkInstalled"), "");
        EXPECT_FALSE(bus()->containsFunction("weixin"));
        fn::setJavaSide(real);
    }
}

TEST_F(JvmBridgeTest, CallOnTheMainThreadRunsAtOnceEvenFromInsideJava) {
    int runs = 0;
    bus()->addFunction("here", [&](std::string arg) {
        ++runs;
        EXPECT_TRUE(engine::isMainThread());
        return "native " + arg;
    });
    EXPECT_EQ(callJava("callHere", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", {"here", "1"}),
              "native 1");
    // No frame has been stepped, so the function was called directly and not queued.
    EXPECT_EQ(runs, 1);
    // native -> Java -> native on the main thread: still at once, and the answer travels back.
    EXPECT_EQ(bus()->invoke("reenter", "here"), "native from java");
    EXPECT_EQ(runs, 2);
    // A name no native code has goes on to Java's callLocalString.
    EXPECT_EQ(
        callJava("callHere", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", {"other", "2"}),
        "java other|2");
    bus()->removeFunction("here");
}

TEST_F(JvmBridgeTest, CallsFromJavaThreadsRunOnlyOnTheMainThreadInOrder) {
    // Needs no mutex, because the function that fills it runs on the main thread alone, which
    // allOnMain verifies.
    std::vector<std::string> seen;
    bool allOnMain = true;
    bus()->addFunction("seq", [&](std::string arg) {
        allOnMain = allOnMain && engine::isMainThread();
        seen.push_back(arg);
        return std::string("ignored");
    });
    // Answers are "" at once: the Java threads never wait for the main thread.
    EXPECT_EQ(callFromThreads("seq", 1, 100, false), 0);
    // Java has finished, yet nothing has run: the calls sit in a queue until a frame is stepped,
    // and a single frame must drain them all.
    EXPECT_TRUE(seen.empty());
    testsupport::stepFrames(1);
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], "0 " + std::to_string(i));

    seen.clear();
    EXPECT_EQ(callFromThreads("seq", 4, 50, false), 0);
    testsupport::stepFrames(1);
    ASSERT_EQ(seen.size(), 200u);
    // Threads may interleave freely, so only the order within each one is checked. The text "2 17"
    // is right only when next[2] is 17.
    std::vector<int> next(4, 0);
    for (const auto& s : seen) {
        // Reads a single digit, so this check works for at most ten threads.
        int t = s[0] - '0';
        ASSERT_GE(t, 0);
        ASSERT_LT(t, 4);
        EXPECT_EQ(s, std::to_string(t) + " " + std::to_string(next[t]));  // each thread's calls in order
        ++next[t];
    }
    EXPECT_TRUE(allOnMain);
    bus()->removeFunction("seq");
}

TEST_F(JvmBridgeTest, DelayedCallFromAJavaThreadWaitsForItsRegistration) {
    // The three calls arrive before any function of that name exists, and the frame below brings
    // them to the main thread.
    EXPECT_EQ(callFromThreads("joinRoomJvm", 1, 3, true), 0);
    testsupport::stepFrames(1);
    std::vector<std::string> got;
    // Registering delivers the waiting call at once, with no further frame. Of "0 0", "0 1" and "0
    // 2" only the last is kept.
    bus()->addDelayFunction("joinRoomJvm", [&](std::string arg) {
        got.push_back(arg);
        return std::string();
    });
    EXPECT_EQ(got, std::vector<std::string>{"0 2"});
    bus()->removeFunction("joinRoomJvm");
}

TEST_F(JvmBridgeTest, NoDeadlockWhenAJavaThreadCallsInWhileTheMainThreadWaitsInJava) {
    std::vector<std::string> got;
    bus()->addFunction("fromThread", [&](std::string arg) {
        EXPECT_TRUE(engine::isMainThread());
        got.push_back(arg);
        return std::string();
    });
    // Java starts a thread that calls in, and joins it while the main thread is stuck inside this
    // invoke. If that call waited for the main thread, neither side could go on.
    EXPECT_EQ(bus()->invoke("spawnAndJoin", "payload"), "joined");
    // The call was only queued during the join; the next frame runs it.
    EXPECT_TRUE(got.empty());
    testsupport::stepFrames(1);
    EXPECT_EQ(got, std::vector<std::string>{"payload"});
    bus()->removeFunction("fromThread");
}

TEST_F(JvmBridgeTest, ManyCallsFromTheMainThreadLeaveNoLocalReferences) {
    // The main thread never returns to Java, so every reference made per call must be freed;
    // -Xcheck:jni warns (checked in TearDown) when local references pile up.
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(bus()->invoke("loop", "x"), "java loop|x");
        ASSERT_TRUE(bus()->containsFunction("pay"));
    }
    // A null result takes a path of its own, with no string to convert, and must still give empty
    // text after the loop.
    EXPECT_EQ(bus()->invoke("null", ""), "");
}

}  // namespace
