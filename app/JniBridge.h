// The JNI back end of the Java side: text conversions, the static methods of
// org/fun/FunctionFactory, the exported native methods and the load hook.
#pragma once

#include <jni.h>

#include <string>

#include "app/JavaBridge.h"

// UTF-8 bytes of a Java string (String.getBytes("UTF-8")); "" for null or on failure.
std::string jstring2string(JNIEnv* env, jstring text);
// A new Java String decoded from the bytes as UTF-8; null for a null pointer or on failure.
jstring chars2jstring(JNIEnv* env, const char* text);
jstring string2jstring(JNIEnv* env, const std::string& text);

namespace fn {

// The VM stored by the load hook (nullptr before), and the current thread's environment,
// attaching the thread when it is not attached yet.
JavaVM* getJavaVM();
JNIEnv* getJniEnv();

// The static callLocalString and containsFunction of a Java class; the class and method ids are
// looked up once, when made (on Android only the loading thread sees the app's classes).
class JniJavaSide : public JavaSide {
  public:
    explicit JniJavaSide(JNIEnv* env, const char* className = "org/fun/FunctionFactory");
    ~JniJavaSide() override;
    std::string callLocalString(const std::string& name, const std::string& argument) override;
    bool containsFunction(const std::string& name) override;

    bool hasClass() const { return class_ != nullptr; }

  private:
    JavaVM* vm_ = nullptr;
    jclass class_ = nullptr;  // global reference
    jmethodID callLocalString_ = nullptr;
    jmethodID containsFunction_ = nullptr;
};

// What the load hook does: stores the VM, caches the ids, installs the JNI Java side and runs the
// start function.
jint onJniLoad(JavaVM* vm);

}  // namespace fn

extern "C" {
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);
JNIEXPORT jstring JNICALL Java_org_fun_FunctionFactory_callNative(JNIEnv* env, jobject, jstring name,
                                                                  jstring argument);
JNIEXPORT jstring JNICALL Java_org_fun_FunctionFactory_callDelayNative(JNIEnv* env, jobject, jstring name,
                                                                       jstring argument);
}
