// Timers and per-frame updates by target, and the thread-safe queue of work for the main thread.
#pragma once

#include <climits>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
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
    // Updates by priority, then order of scheduling; at most one per target.
    using UpdateKey = std::pair<int, unsigned long long>;
    std::map<UpdateKey, std::shared_ptr<Update>> updates_;
    std::unordered_map<void*, UpdateKey> updateOf_;
    unsigned long long nextUpdate_ = 0;
    // Timers in order of scheduling, and each target's timers.
    std::list<std::shared_ptr<Timer>> timers_;
    std::unordered_map<void*, std::vector<Timer*>> timersOf_;
    std::unordered_set<void*> paused_;
    void removeTimer(Timer* t);
    float timeScale_ = 1.0f;
    mutable std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
};

// The thread that drives the frame loop.
bool isMainThread();
void setMainThreadToCurrent();

}  // namespace engine
