// Timers and per-frame updates by target, and the thread-safe queue of work for the main thread.
#pragma once

#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

using SchedulerFunc = std::function<void(float)>;
constexpr unsigned kRepeatForever = UINT_MAX - 1;

// Priority used for system updates that must run before the user's.
constexpr int kPrioritySystem = INT_MIN;

class Scheduler {
  public:
    Scheduler();
    ~Scheduler();

    // Per-frame update: lower priority runs first. Replaces an existing update of the target.
    void scheduleUpdate(void* target, int priority, bool paused, SchedulerFunc fn);
    void unscheduleUpdate(void* target);
    // An idle update keeps its place in the order but is not called until it is no longer idle.
    void setUpdateIdle(void* target, bool idle);

    // Keyed timer: interval 0 fires every frame; fires repeat + 1 times (kRepeatForever: forever);
    // the first fire waits for delay when delay > 0. A schedule with the same (target, key)
    // replaces the earlier one.
    void schedule(SchedulerFunc fn, void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void schedule(SchedulerFunc fn, void* target, float interval, bool paused, const std::string& key) {
        schedule(std::move(fn), target, interval, kRepeatForever, 0.0f, paused, key);
    }
    void scheduleOnce(SchedulerFunc fn, void* target, float delay, const std::string& key) {
        schedule(std::move(fn), target, 0.0f, 0, delay, false, key);
    }
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, void* target) const;
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;
    std::set<void*> pauseAllTargets();
    void resumeTargets(const std::set<void*>& targets);

    float getTimeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s; }

    // Runs the updates, then the timers.
    void update(float dt);

    // Thread-safe: queued functions run on the main thread at the start of the next frame, in order.
    void performFunctionInMainThread(std::function<void()> fn);
    void runFunctionsOfMainThread();
    size_t pendingMainThreadFunctions() const;

  private:
    struct Timer;
    struct Update;
    // Each target's entries own them; the walks of update() go over slot vectors in order, null
    // where an entry went. Entries that go during update() live until it ends. An update's slot
    // tells whether it is skipped, so that the walk does not read skipped entries.
    struct UpdateSlot {
        Update* entry;
        bool skip;
    };
    std::unordered_map<void*, std::unique_ptr<Update>> updateOf_;
    std::map<int, std::vector<UpdateSlot>> updates_;  // by priority, each in order of scheduling
    size_t removedUpdates_ = 0;
    std::unordered_map<void*, std::vector<std::unique_ptr<Timer>>> timersOf_;
    std::vector<Timer*> timers_;  // in order of scheduling
    size_t removedTimers_ = 0;
    std::unordered_set<void*> paused_;
    int updating_ = 0;
    std::vector<std::unique_ptr<Update>> goneUpdates_;
    std::vector<std::unique_ptr<Timer>> goneTimers_;
    void setPaused(void* target, bool paused);
    void setSkip(Update& u);
    std::unique_ptr<Update> takeUpdate(void* target);
    void removeTimer(Timer* t);
    void compact();
    float timeScale_ = 1.0f;
    mutable std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
};

// The thread that drives the frame loop.
bool isMainThread();
void setMainThreadToCurrent();

}  // namespace engine
