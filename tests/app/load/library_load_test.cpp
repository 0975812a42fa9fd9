// libgamehall.so as the phone loads it. This program links none of the system: its JVM runs
// System.loadLibrary("gamehall") with the build directory as java.library.path, the library's
// JNI_OnLoad runs the start function, and everything after goes through Java and the names the
// library exports.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jni.h>

#include <string>

#include "tests/support/JvmSupport.h"

namespace {

bool libraryMapped() {
    void* h = ::dlopen(GH_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD);
    if (h) ::dlclose(h);
    return h != nullptr;
}

class LibraryLoadTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        mappedBeforeJava_ = libraryMapped();
        env_ = jvmtest::startJvm(GH_JAVA_CLASSPATH, GH_LIBRARY_DIR);
    }
    void SetUp() override {
        ASSERT_NE(env_, nullptr);
        outputBefore_ = jvmtest::jvmOutput().size();
    }
    void TearDown() override {
        EXPECT_FALSE(env_->ExceptionCheck());
        std::string printed = jvmtest::jvmOutput().substr(outputBefore_);
        EXPECT_EQ(printed.find("WARNING"), std::string::npos) << printed;
    }

    // FunctionFactory.callHere(name, argument): Java calls the native bus on this thread.
    std::string callHere(const std::string& name, const std::string& argument) {
        jclass c = env_->FindClass("org/fun/FunctionFactory");
        EXPECT_NE(c, nullptr);
        if (!c) return "<no class>";
        jmethodID m = env_->GetStaticMethodID(c, "callHere",
                                              "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
        jstring n = env_->NewStringUTF(name.c_str());
        jstring a = env_->NewStringUTF(argument.c_str());
        auto r = static_cast<jstring>(env_->CallStaticObjectMethod(c, m, n, a));
        std::string out = "<exception>";
        if (!env_->ExceptionCheck() && r) {
            const char* chars = env_->GetStringUTFChars(r, nullptr);
            out = chars;
            env_->ReleaseStringUTFChars(r, chars);
        }
        env_->ExceptionDescribe();
        for (jobject o : {static_cast<jobject>(r), static_cast<jobject>(n), static_cast<jobject>(a),
                          static_cast<jobject>(c)})
            if (o) env_->DeleteLocalRef(o);
        return out;
    }

    static bool mappedBeforeJava_;
    static JNIEnv* env_;
    size_t outputBefore_ = 0;
};

bool LibraryLoadTest::mappedBeforeJava_ = false;
JNIEnv* LibraryLoadTest::env_ = nullptr;

TEST_F(LibraryLoadTest, JavaLoadsTheLibraryFromTheLibraryPath) {
    EXPECT_FALSE(mappedBeforeJava_) << "the program must not link " GH_LIBRARY_FILE;
    EXPECT_TRUE(libraryMapped());
}

TEST_F(LibraryLoadTest, TheStartFunctionRanAndTheBusAnswersBothWays) {
    // The start function registered "config" with the default service address.
    EXPECT_EQ(callHere("config", "get HOST"), std::string("http://") + GH_SERVICE_HOST + ":86");
    // A name no native code has goes to the Java side that JNI_OnLoad installed.
    EXPECT_EQ(callHere("elsewhere", "2"), "java elsewhere|2");
}

TEST_F(LibraryLoadTest, EveryNativeMethodOfTheJavaSideResolvesInTheLibrary) {
    struct Native {
        const char* cls;
        const char* name;
        const char* signature;
    } natives[] = {
        {"org/fun/FunctionFactory", "callNative", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;"},
        {"org/fun/FunctionFactory", "callDelayNative",
         "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;"},
        {"com/tovrel/game/ddz/PlatformImpl", "callRoomConnected", "()V"},
        {"com/tovrel/game/ddz/PlatformImpl", "callRoomConnectFailed", "()V"},
        {"com/tovrel/game/ddz/PlatformImpl", "callRoomDisconnected", "(Z)V"},
        {"com/tovrel/game/ddz/PlatformImpl", "callRoomRecv", "([B)V"},
    };
    for (const auto& n : natives) {
        SCOPED_TRACE(n.name);
        jclass c = env_->FindClass(n.cls);
        ASSERT_NE(c, nullptr);
        jmethodID m = env_->GetStaticMethodID(c, n.name, n.signature);
        ASSERT_NE(m, nullptr);
        // Calling a native is what binds it: an unexported name throws UnsatisfiedLinkError.
        jstring text = env_->NewStringUTF("unused");
        jbyteArray bytes = env_->NewByteArray(0);
        jvalue args[2] = {};
        const std::string signature = n.signature;
        if (signature[1] == 'L') {
            args[0].l = text;
            args[1].l = text;
            jobject r = env_->CallStaticObjectMethodA(c, m, args);
            if (r) env_->DeleteLocalRef(r);
        } else {
            if (signature[1] == 'Z') args[0].z = JNI_FALSE;
            if (signature[1] == '[') args[0].l = bytes;
            env_->CallStaticVoidMethodA(c, m, args);
        }
        EXPECT_FALSE(env_->ExceptionCheck());
        env_->ExceptionDescribe();
        env_->DeleteLocalRef(bytes);
        env_->DeleteLocalRef(text);
        env_->DeleteLocalRef(c);
    }
}

}  // namespace
