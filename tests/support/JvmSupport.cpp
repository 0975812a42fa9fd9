/*
 * Starts one JVM for the whole program and keeps a copy of what it prints. startJvm passes
 * captureOutput to the JVM as its print hook, the hook appends to a shared string under a mutex,
 * and jvmOutput copies that string out under the same mutex. javaVM gives null until startJvm has
 * created the JVM.
 */
#include "tests/support/JvmSupport.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

// The JVM's own allocations live until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\nleak:libjava.so\nleak:libjli.so\nleak:libzip.so\nleak:libz.so\nleak:libnio."
           "so\nleak:libnet.so\n";
}

namespace jvmtest {

namespace {
JavaVM* g_vm = nullptr;
std::mutex g_outputMutex;
std::string g_jvmOutput;

jint JNICALL captureOutput(FILE*, const char* format, va_list args) {
    char buf[2048];
    va_list copy;
    va_copy(copy, args);
    // A message over 2047 bytes is cut in the buffer, while n is still its full length.
    int n = std::vsnprintf(buf, sizeof buf, format, copy);
    va_end(copy);
    {
        std::lock_guard<std::mutex> lock(g_outputMutex);
        g_jvmOutput += buf;
    }
    std::fputs(buf, stderr);
    return n;
}
}  // namespace

JavaVM* javaVM() {
    return g_vm;
}

std::string jvmOutput() {
    std::lock_guard<std::mutex> lock(g_outputMutex);
    return g_jvmOutput;
}

JNIEnv* startJvm(const std::string& classPath, const std::string& libraryDir) {
    // The lambda runs on the first call only, so the arguments of later calls are ignored and a
    // failure stays null. The environment belongs to the thread that made that first call; another
    // thread has to attach through javaVM() to get its own.
    static JNIEnv* env = [&classPath, &libraryDir] {
        std::string cp = "-Djava.class.path=" + classPath;
        std::string libraryPath = "-Djava.library.path=" + libraryDir;
        JavaVMOption options[6] = {};
        // The options only point into cp and libraryPath, so both strings must live until
        // JNI_CreateJavaVM returns.
        options[0].optionString = const_cast<char*>(cp.c_str());
        options[1].optionString = const_cast<char*>(libraryPath.c_str());
        options[2].optionString = const_cast<char*>("-Xcheck:jni");
        options[3].optionString = const_cast<char*>("-Xmx128m");
        options[4].optionString = const_cast<char*>("-XX:+UseSerialGC");
        options[5].optionString = const_cast<char*>("vfprintf");
        options[5].extraInfo = reinterpret_cast<void*>(&captureOutput);
        JavaVMInitArgs args;
        args.version = JNI_VERSION_1_8;
        args.nOptions = 6;
        args.options = options;
        // An option the JVM does not know makes the start fail instead of being skipped.
        args.ignoreUnrecognized = JNI_FALSE;
        JNIEnv* e = nullptr;
        if (JNI_CreateJavaVM(&g_vm, reinterpret_cast<void**>(&e), &args) != JNI_OK)
            return static_cast<JNIEnv*>(nullptr);
        // System.loadLibrary("gamehall") runs JNI_OnLoad and with it the start function, as on the
        // device.
        jclass c = e->FindClass("org/fun/FunctionFactory");
        if (!c) return static_cast<JNIEnv*>(nullptr);
        e->CallStaticVoidMethod(c, e->GetStaticMethodID(c, "load", "()V"));
        if (e->ExceptionCheck()) {
            e->ExceptionDescribe();
            return static_cast<JNIEnv*>(nullptr);
        }
        e->DeleteLocalRef(c);
        return e;
    }();
    return env;
}

}  // namespace jvmtest
