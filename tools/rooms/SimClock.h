// A clock that only moves when told to: the desktop main program moves it by each frame's time
// when it runs faster than real time, and the stand-ins' timers wait for it instead of the wall
// clock, so the whole world keeps the program's time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace tools {

class SimClock {
  public:
    using Duration = std::chrono::nanoseconds;

    // Any thread: the time moved so far (0 at creation).
    Duration now() const { return Duration(now_.load(std::memory_order_acquire)); }

    // Moves the time on, then calls every watcher on this thread.
    void advance(Duration by);

    // A watcher is called after each advance with the clock's lock held: it must only hand work
    // to its own thread (and never call the clock). After unwatch returns it is not called again.
    int watch(std::function<void()> wake);
    void unwatch(int id);

  private:
    std::atomic<int64_t> now_{0};
    std::mutex mutex_;
    std::map<int, std::function<void()>> watchers_;
    int nextId_ = 1;
};

}  // namespace tools
