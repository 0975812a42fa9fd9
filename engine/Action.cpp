#include "engine/Action.h"

#include <algorithm>

#include "engine/Node.h"

namespace engine {

// Removal is immediate: update() walks copies of the target order and of each target's entries
// and looks every target up again, so nothing it holds is invalidated by a removal.

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() {
    removeAllActions();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    RefPtr<Action> keep(action);
    // One action object runs on one target at a time: running it again restarts it.
    removeAction(action);
    auto it = targets_.find(target);
    if (it == targets_.end()) {
        it = targets_.emplace(target, Element{}).first;
        it->second.paused = paused;
        it->second.id = nextId_++;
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
                compact(kv.first);
                return;
            }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    for (auto& e : it->second.actions)
        if (!e->removed && e->action->getTag() == tag) {
            e->removed = true;
            compact(target);
            return;
        }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    for (auto& e : it->second.actions)
        if (e->action->getTag() == tag) e->removed = true;
    compact(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    for (auto& e : it->second.actions) e->removed = true;
    compact(target);
}

void ActionManager::removeAllActions() {
    std::map<const Node*, Element> old;
    old.swap(targets_);
    order_.clear();
    for (auto& kv : old)
        for (auto& e : kv.second.actions) e->removed = true;
    // The actions are released here; one of them may release its node, whose destructor calls back in.
    old.clear();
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
    // Moved out first: releasing an action may release its node, whose destructor calls back in.
    std::vector<std::shared_ptr<Entry>> dropped;
    auto keep = std::stable_partition(v.begin(), v.end(),
                                      [](const std::shared_ptr<Entry>& e) { return !e->removed; });
    dropped.assign(keep, v.end());
    v.erase(keep, v.end());
    if (v.empty()) {
        targets_.erase(it);
        order_.erase(std::remove(order_.begin(), order_.end(), target), order_.end());
    }
    dropped.clear();
}

void ActionManager::update(float dt) {
    std::vector<std::pair<const Node*, unsigned long>> order;
    order.reserve(order_.size());
    for (const Node* n : order_) order.emplace_back(n, targets_[n].id);
    for (auto& [target, id] : order) {
        auto it = targets_.find(target);
        if (it == targets_.end() || it->second.id != id || it->second.paused) continue;
        // The node stays alive through the steps even when an action removes it from its parent.
        RefPtr<Node> keepNode(const_cast<Node*>(target));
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
            if (again == targets_.end() || again->second.id != id || again->second.paused) break;
        }
        auto again = targets_.find(target);
        if (again != targets_.end() && again->second.id == id) compact(target);
    }
}

}  // namespace engine
