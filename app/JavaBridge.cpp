/*
 * Passes calls from Java to the function bus and keeps what start-up registers: the Java side
 * pointer and the start function. callNative and callDelayNative differ only in the bus method
 * they wrap; both go through handOver, which runs the wrapped call directly or queues it,
 * depending on the thread. runStartFunction returns false until a start function is set, and a
 * later try can still succeed.
 */
#include "app/JavaBridge.h"

#include <mutex>

#include "app/FunctionFactory.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"

namespace fn {

namespace {
JavaSide* g_javaSide = nullptr;
StartFunction g_start = nullptr;
bool g_started = false;
std::mutex g_startMutex;

template <class Call>
std::string handOver(Call call) {
    if (engine::isMainThread()) return call(FunctionFactory::getInstance());
    // Before the director exists the call waits for the first frames.
    engine::Director::performInMainThread([call]() { call(FunctionFactory::getInstance()); });
    return "";
}
}  // namespace

void setJavaSide(JavaSide* side) {
    g_javaSide = side;
}

JavaSide* getJavaSide() {
    return g_javaSide;
}

std::string callNative(const std::string& name, const std::string& argument) {
    // Both strings are captured by value, since a queued call can run after the caller's
    // references have ended.
    return handOver([name, argument](FunctionFactory* bus) { return bus->invoke(name, argument); });
}

std::string callDelayNative(const std::string& name, const std::string& argument) {
    return handOver([name, argument](FunctionFactory* bus) { return bus->invokeDelay(name, argument); });
}

void setStartFunction(StartFunction start) {
    std::lock_guard<std::mutex> lock(g_startMutex);
    g_start = start;
}

bool runStartFunction(JNIEnv_* env) {
    StartFunction start;
    {
        std::lock_guard<std::mutex> lock(g_startMutex);
        if (g_started || !g_start) return false;
        g_started = true;
        start = g_start;
    }
    // Runs outside the lock, so a start function that itself calls setStartFunction cannot
    // deadlock on the non-recursive mutex.
    start(env);
    return true;
}

}  // namespace fn
