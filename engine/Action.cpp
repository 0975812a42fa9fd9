#include "engine/Action.h"

#include <algorithm>

#include "engine/Node.h"

namespace engine {

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() {
    removeAllActions();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    auto it = targets_.find(target);
    if (it == targets_.end()) {
        it = targets_.emplace(target, Element{}).first;
        it->second.paused = paused;
        order_.push_back(target);
    }
    auto e = std::make_shared<Entry>();
    e->action = action;
    it->second.actions.push_back(e);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& kv : targets_)
        for (auto& e : kv.second.actions)
            if (!e->removed && e->action.get() == action) {
                e->removed = true;
                if (!updating_) compact(kv.first);
                return;
            }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    for (auto& e : it->second.actions)
        if (!e->removed && e->action->getTag() == tag) {
            e->removed = true;
            if (!updating_) compact(target);
            return;
        }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    for (auto& e : it->second.actions)
        if (e->action->getTag() == tag) e->removed = true;
    if (!updating_) compact(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    for (auto& e : it->second.actions) e->removed = true;
    if (!updating_) compact(target);
}

void ActionManager::removeAllActions() {
    for (auto& kv : targets_)
        for (auto& e : kv.second.actions) e->removed = true;
    // Drop everything now; entries held by a running step stay alive through their shared_ptr.
    targets_.clear();
    order_.clear();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) return nullptr;
    for (auto& e : it->second.actions)
        if (!e->removed && e->action->getTag() == tag) return e->action.get();
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) return 0;
    return std::count_if(it->second.actions.begin(), it->second.actions.end(),
                         [](const std::shared_ptr<Entry>& e) { return !e->removed; });
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (auto& kv : targets_) n += getNumberOfRunningActionsInTarget(kv.first);
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second.paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second.paused = false;
}

bool ActionManager::isTargetPaused(Node* target) const {
    auto it = targets_.find(target);
    return it != targets_.end() && it->second.paused;
}

void ActionManager::compact(const Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    auto& v = it->second.actions;
    v.erase(std::remove_if(v.begin(), v.end(), [](const std::shared_ptr<Entry>& e) { return e->removed; }),
            v.end());
    if (v.empty()) {
        targets_.erase(it);
        order_.erase(std::remove(order_.begin(), order_.end(), target), order_.end());
    }
}

void ActionManager::update(float dt) {
    struct Flag {
        bool& f;
        bool old;
        explicit Flag(bool& x) : f(x), old(x) { f = true; }
        ~Flag() { f = old; }
    } flag(updating_);
    std::vector<const Node*> order = order_;
    for (const Node* target : order) {
        auto it = targets_.find(target);
        if (it == targets_.end() || it->second.paused) continue;
        // Snapshot of this target's entries; additions made during the steps wait for the next frame.
        std::vector<std::shared_ptr<Entry>> entries = it->second.actions;
        for (auto& e : entries) {
            if (e->removed) continue;
            RefPtr<Action> a = e->action;  // keeps the action alive through its own step
            a->step(dt);
            if (!e->removed && a->isDone()) {
                e->removed = true;
                a->stop();
            }
            auto again = targets_.find(target);
            if (again == targets_.end() || again->second.paused) break;
        }
        compact(target);
    }
}

}  // namespace engine
