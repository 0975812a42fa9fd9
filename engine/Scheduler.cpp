/*
 * Runs per-frame callbacks and keyed timers for targets known only by their address, and hands
 * queued functions to the main thread. Each frame, update() scales the time, runs the updates in
 * priority order and then the timers. Both passes walk copies of the lists, and removal marks an
 * entry dead so that a pass under way skips it. Pausing belongs to the target, not to a single
 * entry. Only the function queue is locked; the other lists must stay on one thread.
 */
#include "engine/Scheduler.h"

#include <algorithm>
#include <thread>

namespace engine {

namespace {
// Starts as the thread that runs static initialisation. It has no lock, so set it before other
// threads ask.
std::thread::id g_mainThread = std::this_thread::get_id();
}

bool isMainThread() {
    return std::this_thread::get_id() == g_mainThread;
}
void setMainThreadToCurrent() {
    g_mainThread = std::this_thread::get_id();
}

struct Scheduler::Update {
    void* target;
    int priority;
    SchedulerFunc fn;
    bool dead = false;
};

struct Scheduler::Timer {
    void* target;
    std::string key;
    SchedulerFunc fn;
    float interval;
    unsigned repeat;
    float delay;
    bool useDelay;
    float elapsed = 0;
    unsigned executed = 0;
    bool dead = false;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, SchedulerFunc fn) {
    // Removing the old update does not clear a pause, so passing paused = false leaves an already
    // paused target paused.
    unscheduleUpdate(target);
    auto u = std::make_shared<Update>(Update{target, priority, std::move(fn)});
    // stable: after existing entries of the same priority
    auto it = std::upper_bound(updates_.begin(), updates_.end(), priority,
                               [](int p, const std::shared_ptr<Update>& e) { return p < e->priority; });
    updates_.insert(it, u);
    if (paused) paused_.insert(target);
}

void Scheduler::unscheduleUpdate(void* target) {
    for (auto it = updates_.begin(); it != updates_.end();) {
        if ((*it)->target == target) {
            (*it)->dead = true;
            it = updates_.erase(it);
        } else {
            ++it;
        }
    }
}

void Scheduler::schedule(SchedulerFunc fn, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    unschedule(key, target);
    auto t = std::make_shared<Timer>();
    t->target = target;
    t->key = key;
    t->fn = std::move(fn);
    t->interval = std::max(0.0f, interval);
    t->repeat = repeat;
    t->delay = std::max(0.0f, delay);
    // A zero or negative delay means none, and the first fire then waits for the interval.
    t->useDelay = delay > 0.0f;
    timers_.push_back(t);
    if (paused) paused_.insert(target);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    for (auto it = timers_.begin(); it != timers_.end();) {
        if ((*it)->target == target && (*it)->key == key) {
            (*it)->dead = true;
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    for (auto& t : timers_)
        if (t->target == target && t->key == key) return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    unscheduleUpdate(target);
    for (auto it = timers_.begin(); it != timers_.end();) {
        if ((*it)->target == target) {
            (*it)->dead = true;
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
    // Forgets the pause as well, so a later object at the same address does not start out paused.
    paused_.erase(target);
}

void Scheduler::unscheduleAll() {
    // The flags must be set before clearing, because a running update() still holds these entries
    // in its copy.
    for (auto& u : updates_) u->dead = true;
    for (auto& t : timers_) t->dead = true;
    updates_.clear();
    timers_.clear();
    paused_.clear();
}

void Scheduler::pauseTarget(void* target) {
    paused_.insert(target);
}
void Scheduler::resumeTarget(void* target) {
    paused_.erase(target);
}
bool Scheduler::isTargetPaused(void* target) const {
    return paused_.count(target) != 0;
}

// Returns only targets that were not paused before. Passing the result to resumeTargets therefore
// leaves earlier pauses in force.
std::set<void*> Scheduler::pauseAllTargets() {
    std::set<void*> newly;
    for (auto& u : updates_)
        if (paused_.insert(u->target).second) newly.insert(u->target);
    for (auto& t : timers_)
        if (paused_.insert(t->target).second) newly.insert(t->target);
    return newly;
}

void Scheduler::resumeTargets(const std::set<void*>& targets) {
    for (void* t : targets) paused_.erase(t);
}

void Scheduler::update(float dt) {
    dt *= timeScale_;
    // Snapshots: callbacks may schedule or unschedule anything.
    auto updates = updates_;
    for (auto& u : updates) {
        if (u->dead || paused_.count(u->target)) continue;
        u->fn(dt);
    }
    // Copied after the updates ran, so a timer that one of them has just scheduled already
    // receives this frame's dt.
    auto timers = timers_;
    for (auto& t : timers) {
        if (t->dead || paused_.count(t->target)) continue;
        t->elapsed += dt;
        auto finish = [&]() {
            // The count includes the current fire: with repeat = 2 the timer ends after the third.
            // A dead timer is not unscheduled again, since its key may now belong to a
            // replacement.
            if (t->repeat != kRepeatForever && t->executed > t->repeat) {
                if (!t->dead) unschedule(t->key, t->target);
                return true;
            }
            return false;
        };
        if (t->useDelay) {
            if (t->elapsed < t->delay) continue;
            t->useDelay = false;
            // Time beyond the delay is kept: 0.6 elapsed with a delay of 0.5 leaves 0.1 towards
            // the next fire.
            t->elapsed -= t->delay;
            t->executed++;
            auto keep = t;  // the callback may replace this timer
            keep->fn(keep->delay);
            if (t->dead || finish() || t->interval <= 0) continue;
        }
        // An interval of 0 takes all the elapsed time in one fire. A fixed interval catches up
        // instead: 0.1 with 0.25 elapsed fires twice and keeps about 0.05.
        float interval = t->interval > 0 ? t->interval : t->elapsed;
        while (!t->dead && t->elapsed >= interval) {
            t->executed++;
            auto keep = t;
            keep->fn(interval);
            if (t->dead || finish()) break;
            t->elapsed -= interval;
            // With interval 0 and dt 0 the loop condition would stay true forever without this
            // exit.
            if (t->elapsed <= 0 || t->interval <= 0) {
                if (t->interval <= 0) t->elapsed = 0;
                break;
            }
        }
    }
}

void Scheduler::performFunctionInMainThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(fn));
}

void Scheduler::runFunctionsOfMainThread() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Swapping keeps the lock short. The functions run unlocked, so they may queue more work
        // without a deadlock; that work waits for the next call.
        work.swap(queue_);
    }
    for (auto& f : work) f();
}

size_t Scheduler::pendingMainThreadFunctions() const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    // Functions already taken out by a run in progress are not counted.
    return queue_.size();
}

}  // namespace engine
