// The room servers' timers on a clock the test moves: nothing runs before its time, timers due
// together run in the order they were set, and a stopped server's timers are dropped.
#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>

#include "tools/rooms/RoomNet.h"
#include "tools/rooms/SimClock.h"

namespace {

using std::chrono::milliseconds;

class RoomClockTest : public ::testing::Test {
  protected:
    RoomClockTest() : clock_(std::make_shared<tools::SimClock>()), net_(tools::RoomNet::Handler{}, clock_) {
        net_.start();
    }
    // Runs fn on the network thread and waits for it: whatever the clock's moves posted before
    // has run by then. (A zero delay is only handed to the thread, so any thread may ask it.)
    void onNetThread(std::function<void()> fn) {
        std::promise<void> done;
        net_.after(milliseconds(0), [&] {
            fn();
            done.set_value();
        });
        done.get_future().wait();
    }
    std::string fired() {
        std::string out;
        onNetThread([&] { out = fired_; });
        return out;
    }
    void advance(int ms) {
        clock_->advance(std::chrono::duration_cast<tools::SimClock::Duration>(milliseconds(ms)));
    }

    std::shared_ptr<tools::SimClock> clock_;
    tools::RoomNet net_;
    std::string fired_;  // network thread only
};

TEST_F(RoomClockTest, TimersRunWhenTheClockReachesThem) {
    onNetThread([this] {
        net_.after(milliseconds(300), [this] {
            fired_ += "c";
            net_.after(milliseconds(100), [this] { fired_ += "d"; });
        });
        net_.after(milliseconds(100), [this] { fired_ += "a"; });
        net_.after(milliseconds(100), [this] { fired_ += "b"; });
    });
    EXPECT_EQ(fired(), "");
    advance(99);
    EXPECT_EQ(fired(), "");
    advance(1);
    EXPECT_EQ(fired(), "ab");
    advance(250);
    EXPECT_EQ(fired(), "abc");
    advance(99);
    EXPECT_EQ(fired(), "abc");
    advance(1);
    EXPECT_EQ(fired(), "abcd");
}

TEST_F(RoomClockTest, AStoppedServerDropsItsTimers) {
    std::atomic<bool> ran{false};
    onNetThread([&] { net_.after(milliseconds(10), [&] { ran = true; }); });
    net_.stop();
    advance(1000);  // no watcher is left to call
    EXPECT_FALSE(ran.load());
}

}  // namespace
