#include "engine/Scheduler.h"

#include <algorithm>
#include <thread>

#include "engine/Pool.h"
#include "engine/SlotVector.h"

namespace engine {

namespace {
std::thread::id g_mainThread = std::this_thread::get_id();

// The walks ask for entries a few slots ahead: they are scattered over the heap.
constexpr size_t kAhead = 4;
void prefetch(const void* p) {
    if (p) __builtin_prefetch(p);
}
}  // namespace

bool isMainThread() {
    return std::this_thread::get_id() == g_mainThread;
}
void setMainThreadToCurrent() {
    g_mainThread = std::this_thread::get_id();
}

// Entries start on a cache line of their own (the pool's blocks do): what the walks read of one is
// then one line.
struct Scheduler::Update : detail::PoolAllocated {
    SchedulerFunc fn;
    void* target;
    std::vector<UpdateSlot>* slots;  // its priority's
    size_t slot = 0;                 // place in slots
    bool dead = false;
    bool paused = false;  // the target is paused
    bool idle = false;
};

// What update() reads of every timer comes first; the key, for lookups only, last.
struct Scheduler::Timer : detail::PoolAllocated {
    bool dead = false;
    bool paused = false;  // the target is paused
    bool useDelay;
    float elapsed = 0;
    float interval;
    unsigned repeat;
    unsigned executed = 0;
    float delay;
    SchedulerFunc fn;
    void* target;
    size_t slot = 0;  // place in timers_
    std::string key;
};

// An entry that goes is marked dead and its slot emptied at once; outside update() it is released
// as soon as the containers are consistent again (its callback may release a node, whose
// destructor calls back in), during update() when update() ends. The slot vectors are compacted
// outside update() once they are more empty than full. Every entry carries its target's paused
// state, kept in step with paused_.

Scheduler::Scheduler() {
    static_assert(sizeof(Update) <= 64, "an update is read as one cache line");
}
Scheduler::~Scheduler() {
    unscheduleAll();
}

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, SchedulerFunc fn) {
    unscheduleUpdate(target);
    auto u = std::make_unique<Update>();
    u->target = target;
    u->fn = std::move(fn);
    // after existing entries of the same priority
    auto& slots = updates_[priority];
    u->slots = &slots;
    u->slot = slots.size();
    slots.push_back({u.get(), false});
    Update* raw = u.get();
    updateOf_.emplace(target, std::move(u));
    if (paused) pauseTarget(target);
    raw->paused = paused_.count(target) != 0;
    setSkip(*raw);
}

void Scheduler::setSkip(Update& u) {
    (*u.slots)[u.slot].skip = u.paused || u.idle;
}

void Scheduler::setUpdateIdle(void* target, bool idle) {
    auto of = updateOf_.find(target);
    if (of == updateOf_.end()) return;
    of->second->idle = idle;
    setSkip(*of->second);
}

std::unique_ptr<Scheduler::Update> Scheduler::takeUpdate(void* target) {
    auto of = updateOf_.find(target);
    if (of == updateOf_.end()) return nullptr;
    std::unique_ptr<Update> u = std::move(of->second);
    updateOf_.erase(of);
    u->dead = true;
    (*u->slots)[u->slot] = {nullptr, true};
    ++removedUpdates_;
    if (updating_ > 0) {
        goneUpdates_.push_back(std::move(u));
        return nullptr;
    }
    compact();
    return u;
}

void Scheduler::unscheduleUpdate(void* target) {
    takeUpdate(target);
}

void Scheduler::schedule(SchedulerFunc fn, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    unschedule(key, target);
    auto t = std::make_unique<Timer>();
    t->target = target;
    t->key = key;
    t->fn = std::move(fn);
    t->interval = std::max(0.0f, interval);
    t->repeat = repeat;
    t->delay = std::max(0.0f, delay);
    t->useDelay = delay > 0.0f;
    t->slot = timers_.size();
    timers_.push_back(t.get());
    Timer* raw = t.get();
    timersOf_[target].push_back(std::move(t));
    if (paused) pauseTarget(target);
    raw->paused = paused_.count(target) != 0;
}

void Scheduler::removeTimer(Timer* t) {
    auto of = timersOf_.find(t->target);
    auto& mine = of->second;
    auto it =
        std::find_if(mine.begin(), mine.end(), [t](const std::unique_ptr<Timer>& p) { return p.get() == t; });
    std::unique_ptr<Timer> gone = std::move(*it);
    mine.erase(it);
    if (mine.empty()) timersOf_.erase(of);
    gone->dead = true;
    timers_[gone->slot] = nullptr;
    ++removedTimers_;
    if (updating_ > 0) {
        goneTimers_.push_back(std::move(gone));
        return;
    }
    compact();
}

void Scheduler::unschedule(const std::string& key, void* target) {
    auto of = timersOf_.find(target);
    if (of == timersOf_.end()) return;
    for (auto& t : of->second)
        if (t->key == key) {
            removeTimer(t.get());  // one timer per (target, key)
            return;
        }
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    auto of = timersOf_.find(target);
    if (of == timersOf_.end()) return false;
    for (auto& t : of->second)
        if (t->key == key) return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    unscheduleUpdate(target);
    auto of = timersOf_.find(target);
    if (of != timersOf_.end()) {
        std::vector<std::unique_ptr<Timer>> gone = std::move(of->second);
        timersOf_.erase(of);
        for (auto& t : gone) {
            t->dead = true;
            timers_[t->slot] = nullptr;
            ++removedTimers_;
        }
        if (updating_ > 0) {
            for (auto& t : gone) goneTimers_.push_back(std::move(t));
        } else {
            compact();
        }
    }
    paused_.erase(target);
}

void Scheduler::unscheduleAll() {
    // Taken out in order first; released at the end, when the scheduler is empty.
    std::vector<std::unique_ptr<Update>> updates;
    for (auto& kv : updates_)
        for (UpdateSlot& s : kv.second) {
            if (!s.entry) continue;
            s.entry->dead = true;
            updates.push_back(std::move(updateOf_.at(s.entry->target)));
            s = {nullptr, true};
            ++removedUpdates_;
        }
    std::vector<std::unique_ptr<Timer>> timers;
    for (Timer*& t : timers_) {
        if (!t) continue;
        t->dead = true;
        auto& mine = timersOf_.at(t->target);
        auto it = std::find_if(mine.begin(), mine.end(),
                               [t](const std::unique_ptr<Timer>& p) { return p.get() == t; });
        timers.push_back(std::move(*it));
        t = nullptr;
        ++removedTimers_;
    }
    updateOf_.clear();
    timersOf_.clear();
    paused_.clear();
    if (updating_ > 0) {
        for (auto& u : updates) goneUpdates_.push_back(std::move(u));
        for (auto& t : timers) goneTimers_.push_back(std::move(t));
        return;
    }
    compact();
    updates.clear();
    timers.clear();
}

void Scheduler::setPaused(void* target, bool paused) {
    auto u = updateOf_.find(target);
    if (u != updateOf_.end()) {
        u->second->paused = paused;
        setSkip(*u->second);
    }
    auto of = timersOf_.find(target);
    if (of != timersOf_.end())
        for (auto& t : of->second) t->paused = paused;
}

void Scheduler::pauseTarget(void* target) {
    if (paused_.insert(target).second) setPaused(target, true);
}
void Scheduler::resumeTarget(void* target) {
    if (paused_.erase(target) != 0) setPaused(target, false);
}
bool Scheduler::isTargetPaused(void* target) const {
    return paused_.count(target) != 0;
}

std::set<void*> Scheduler::pauseAllTargets() {
    std::set<void*> newly;
    for (auto& kv : updates_)
        for (const UpdateSlot& s : kv.second)
            if (s.entry && paused_.insert(s.entry->target).second) newly.insert(s.entry->target);
    for (Timer* t : timers_)
        if (t && paused_.insert(t->target).second) newly.insert(t->target);
    for (void* t : newly) setPaused(t, true);
    return newly;
}

void Scheduler::resumeTargets(const std::set<void*>& targets) {
    for (void* t : targets) resumeTarget(t);
}

void Scheduler::compact() {
    if (updating_ > 0) return;
    if (removedUpdates_ > updateOf_.size()) {
        for (auto it = updates_.begin(); it != updates_.end();) {
            detail::compactSlots(it->second, [](const UpdateSlot& s) { return s.entry; });
            it = it->second.empty() ? updates_.erase(it) : std::next(it);
        }
        removedUpdates_ = 0;
    }
    if (removedTimers_ * 2 > timers_.size()) {
        detail::compactSlots(timers_);
        removedTimers_ = 0;
    }
}

void Scheduler::update(float dt) {
    dt *= timeScale_;
    ++updating_;
    // The walks stop at the sizes of the start: what callbacks schedule waits for the next frame;
    // what they unschedule is skipped.
    std::vector<std::pair<std::vector<UpdateSlot>*, size_t>> buckets;
    buckets.reserve(updates_.size());
    for (auto& kv : updates_) buckets.emplace_back(&kv.second, kv.second.size());
    for (auto& [slots, count] : buckets)
        for (size_t i = 0; i < count; ++i) {
            if (i + kAhead < count && !(*slots)[i + kAhead].skip) prefetch((*slots)[i + kAhead].entry);
            const UpdateSlot s = (*slots)[i];
            if (s.skip) continue;
            s.entry->fn(dt);
        }
    const size_t timers = timers_.size();
    for (size_t i = 0; i < timers; ++i) {
        if (i + 2 * kAhead < timers) prefetch(timers_[i + 2 * kAhead]);
        // a timer's callback mostly works on its target
        if (i + kAhead < timers)
            if (const Timer* ahead = timers_[i + kAhead]; ahead && !ahead->paused) prefetch(ahead->target);
        Timer* t = timers_[i];
        if (!t || t->paused) continue;
        t->elapsed += dt;
        auto finish = [&]() {
            if (t->repeat != kRepeatForever && t->executed > t->repeat) {
                if (!t->dead) removeTimer(t);
                return true;
            }
            return false;
        };
        // A timer unscheduled by its own callback lives on, dead, until update() ends.
        if (t->useDelay) {
            if (t->elapsed < t->delay) continue;
            t->useDelay = false;
            t->elapsed -= t->delay;
            t->executed++;
            t->fn(t->delay);
            if (t->dead || finish() || t->interval <= 0) continue;
        }
        float interval = t->interval > 0 ? t->interval : t->elapsed;
        while (!t->dead && t->elapsed >= interval) {
            t->executed++;
            t->fn(interval);
            if (t->dead || finish()) break;
            t->elapsed -= interval;
            if (t->elapsed <= 0 || t->interval <= 0) {
                if (t->interval <= 0) t->elapsed = 0;
                break;
            }
        }
    }
    if (--updating_ > 0) return;
    std::vector<std::unique_ptr<Timer>> goneTimers;
    std::vector<std::unique_ptr<Update>> goneUpdates;
    goneTimers.swap(goneTimers_);
    goneUpdates.swap(goneUpdates_);
    compact();
    goneTimers.clear();
    goneUpdates.clear();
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
