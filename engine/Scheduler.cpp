#include "engine/Scheduler.h"

#include <algorithm>
#include <thread>

namespace engine {

namespace {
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
    std::list<std::shared_ptr<Timer>>::iterator place;
};

// Entries that go are marked dead and dropped from the containers at once; update() walks
// snapshots and skips the dead. What an entry holds is released only after the containers are
// consistent again: a released callback may release a node, whose destructor calls back in.

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, SchedulerFunc fn) {
    unscheduleUpdate(target);
    // after existing entries of the same priority
    UpdateKey key(priority, nextUpdate_++);
    updates_.emplace(key, std::make_shared<Update>(Update{target, priority, std::move(fn)}));
    updateOf_[target] = key;
    if (paused) paused_.insert(target);
}

void Scheduler::unscheduleUpdate(void* target) {
    auto of = updateOf_.find(target);
    if (of == updateOf_.end()) return;
    auto it = updates_.find(of->second);
    std::shared_ptr<Update> gone = std::move(it->second);
    gone->dead = true;
    updates_.erase(it);
    updateOf_.erase(of);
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
    t->useDelay = delay > 0.0f;
    Timer* raw = t.get();
    raw->place = timers_.insert(timers_.end(), std::move(t));
    timersOf_[target].push_back(raw);
    if (paused) paused_.insert(target);
}

void Scheduler::removeTimer(Timer* t) {
    t->dead = true;
    auto of = timersOf_.find(t->target);
    auto& mine = of->second;
    mine.erase(std::find(mine.begin(), mine.end(), t));
    if (mine.empty()) timersOf_.erase(of);
    std::shared_ptr<Timer> gone = std::move(*t->place);
    timers_.erase(t->place);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    auto of = timersOf_.find(target);
    if (of == timersOf_.end()) return;
    for (Timer* t : of->second)
        if (t->key == key) {
            removeTimer(t);  // one timer per (target, key)
            return;
        }
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    auto of = timersOf_.find(target);
    if (of == timersOf_.end()) return false;
    for (const Timer* t : of->second)
        if (t->key == key) return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    unscheduleUpdate(target);
    auto of = timersOf_.find(target);
    if (of != timersOf_.end()) {
        std::vector<std::shared_ptr<Timer>> gone;
        for (Timer* t : of->second) {
            t->dead = true;
            gone.push_back(std::move(*t->place));
            timers_.erase(t->place);
        }
        timersOf_.erase(of);
    }
    paused_.erase(target);
}

void Scheduler::unscheduleAll() {
    std::map<UpdateKey, std::shared_ptr<Update>> updates;
    std::list<std::shared_ptr<Timer>> timers;
    updates.swap(updates_);
    timers.swap(timers_);
    updateOf_.clear();
    timersOf_.clear();
    paused_.clear();
    for (auto& kv : updates) kv.second->dead = true;
    for (auto& t : timers) t->dead = true;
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

std::set<void*> Scheduler::pauseAllTargets() {
    std::set<void*> newly;
    for (auto& kv : updates_)
        if (paused_.insert(kv.second->target).second) newly.insert(kv.second->target);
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
    std::vector<std::shared_ptr<Update>> updates;
    updates.reserve(updates_.size());
    for (auto& kv : updates_) updates.push_back(kv.second);
    for (auto& u : updates) {
        if (u->dead || paused_.count(u->target)) continue;
        u->fn(dt);
    }
    const std::vector<std::shared_ptr<Timer>> timers(timers_.begin(), timers_.end());
    for (auto& t : timers) {
        if (t->dead || paused_.count(t->target)) continue;
        t->elapsed += dt;
        auto finish = [&]() {
            if (t->repeat != kRepeatForever && t->executed > t->repeat) {
                if (!t->dead) removeTimer(t.get());
                return true;
            }
            return false;
        };
        if (t->useDelay) {
            if (t->elapsed < t->delay) continue;
            t->useDelay = false;
            t->elapsed -= t->delay;
            t->executed++;
            auto keep = t;  // the callback may replace this timer
            keep->fn(keep->delay);
            if (t->dead || finish() || t->interval <= 0) continue;
        }
        float interval = t->interval > 0 ? t->interval : t->elapsed;
        while (!t->dead && t->elapsed >= interval) {
            t->executed++;
            auto keep = t;
            keep->fn(interval);
            if (t->dead || finish()) break;
            t->elapsed -= interval;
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
        work.swap(queue_);
    }
    for (auto& f : work) f();
}

size_t Scheduler::pendingMainThreadFunctions() const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return queue_.size();
}

}  // namespace engine
