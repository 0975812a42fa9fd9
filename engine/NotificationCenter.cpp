/*
 * Keeps a list of callbacks keyed by target and name, and calls the matching ones when a name is
 * posted. Entries are held by shared pointer, so a post can walk a copy of the list while
 * callbacks change the real one. Removal also sets a flag on the entry, which that walk reads.
 */
#include "engine/NotificationCenter.h"

#include <algorithm>

namespace engine {

NotificationCenter* NotificationCenter::getInstance() {
    static NotificationCenter* c = new NotificationCenter();
    return c;
}

void NotificationCenter::addObserver(void* target, const std::string& name, Callback cb, Ref* sender) {
    if (hasObserver(target, name)) return;
    observers_.push_back(std::make_shared<Observer>(Observer{target, name, std::move(cb), sender}));
}

void NotificationCenter::removeObserver(void* target, const std::string& name) {
    for (auto it = observers_.begin(); it != observers_.end(); ++it) {
        if ((*it)->target == target && (*it)->name == name) {
            (*it)->removed = true;
            observers_.erase(it);
            return;
        }
    }
}

int NotificationCenter::removeAllObservers(void* target) {
    int n = 0;
    for (auto it = observers_.begin(); it != observers_.end();) {
        if ((*it)->target == target) {
            (*it)->removed = true;
            it = observers_.erase(it);
            ++n;
        } else {
            ++it;
        }
    }
    return n;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    // An observer added by a callback is not in this copy and waits for the next post; one removed
    // by a callback is still in it and is skipped by its flag.
    auto copy = observers_;
    for (auto& o : copy) {
        if (o->removed || o->name != name) continue;
        // A null sender accepts whatever object is posted.
        if (o->sender && o->sender != object) continue;
        o->cb(object);
    }
}

bool NotificationCenter::hasObserver(void* target, const std::string& name) const {
    for (auto& o : observers_)
        if (o->target == target && o->name == name) return true;
    return false;
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    return std::count_if(observers_.begin(), observers_.end(),
                         [&](const std::shared_ptr<Observer>& o) { return o->name == name; });
}

}  // namespace engine
