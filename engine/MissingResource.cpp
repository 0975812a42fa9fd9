/*
 * Keeps one process-wide handler behind a mutex; setting swaps it and reporting copies it.
 */
#include "engine/MissingResource.h"

#include <mutex>

namespace engine {

namespace {
std::mutex& handlerLock() {
    static std::mutex m;
    return m;
}
MissingResourceHandler& handler() {
    static MissingResourceHandler h;
    return h;
}
}  // namespace

MissingResourceHandler setMissingResourceHandler(MissingResourceHandler h) {
    std::lock_guard<std::mutex> g(handlerLock());
    std::swap(handler(), h);
    return h;
}

void reportMissingResource(const std::string& kind, const std::string& name) {
    MissingResourceHandler h;
    {
        // Copies under the lock but calls after it is released, so a handler may itself call
        // setMissingResourceHandler without deadlock.
        std::lock_guard<std::mutex> g(handlerLock());
        h = handler();
    }
    if (h) h(kind, name);
}

}  // namespace engine
