#include "tools/rooms/SimClock.h"

namespace tools {

void SimClock::advance(Duration by) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (by.count() > 0) now_.fetch_add(by.count(), std::memory_order_acq_rel);
    for (auto& w : watchers_) w.second();
}

int SimClock::watch(std::function<void()> wake) {
    std::lock_guard<std::mutex> lock(mutex_);
    const int id = nextId_++;
    watchers_[id] = std::move(wake);
    return id;
}

void SimClock::unwatch(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    watchers_.erase(id);
}

}  // namespace tools
