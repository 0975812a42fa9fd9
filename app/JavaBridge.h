// The bus's view of the app's Java side, with two back ends: JNI (JniBridge.h) and the desktop
// host's in-process stand-in. Also the entry for calls coming from the Java side.
#pragma once

#include <string>

struct JNIEnv_;  // jni.h's JNIEnv in C++

namespace fn {

// Static methods of the Java class org/fun/FunctionFactory. Called on the main thread only.
class JavaSide {
  public:
    virtual ~JavaSide() = default;
    // "" when the method is missing, Java returns null or throws.
    virtual std::string callLocalString(const std::string& name, const std::string& argument) = 0;
    // false when the method is missing or throws.
    virtual bool containsFunction(const std::string& name) = 0;
};

// Not owned; nullptr means no Java side (every Java call then gives "" or false).
void setJavaSide(JavaSide* side);
JavaSide* getJavaSide();

// Calls from the Java side, on any thread. On the main thread the bus runs the call at once and
// the result is returned. From another thread the call is queued for the main thread (run at the
// start of the next frame, in arrival order; before the director exists, at its first frames) and
// "" is returned at once, so a Java thread never waits for the main thread (which may itself be
// waiting in Java).
std::string callNative(const std::string& name, const std::string& argument);
std::string callDelayNative(const std::string& name, const std::string& argument);

// The system's start function, run by the load hook with the JNI environment (the host passes
// nullptr). Registered by the start-up code; runs at most once per process.
using StartFunction = void (*)(JNIEnv_* env);
void setStartFunction(StartFunction start);
// Runs the registered start function unless it already ran; true when it ran now.
bool runStartFunction(JNIEnv_* env);

}  // namespace fn
