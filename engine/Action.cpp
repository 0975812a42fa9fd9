#include "engine/Action.h"

#include <algorithm>

#include "engine/Node.h"

namespace engine {

// Removal is immediate: update() walks copies of the target order and of each target's entries,
// and checks after every step whether its target's element was erased or paused, so nothing it
// holds is invalidated by a removal.

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() {
    removeAllActions();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    RefPtr<Action> keep(action);
    // One action object runs on one target at a time: running it again restarts it.
    removeAction(action);
    Element* el = nullptr;
    auto it = targets_.find(target);
    if (it == targets_.end()) {
        auto owned = std::make_shared<Element>();
        el = owned.get();
        el->target = target;
        el->paused = paused;
        el->place = order_.insert(order_.end(), std::move(owned));
        targets_.emplace(target, el);
    } else {
        el = it->second;
    }
    auto e = std::make_shared<Entry>();
    e->action = action;
    e->target = target;
    el->actions.push_back(e);
    ++el->live;
    running_[action] = e.get();
    action->startWithTarget(target);
}

void ActionManager::markRemoved(Entry& e, Element& el) {
    e.removed = true;
    --el.live;
    running_.erase(e.action.get());
}

void ActionManager::removeAction(Action* action) {
    auto it = running_.find(action);
    if (it == running_.end()) return;
    Entry& e = *it->second;
    Element& el = *targets_.at(e.target);
    markRemoved(e, el);
    compact(el);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    Element& el = *it->second;
    for (auto& e : el.actions)
        if (!e->removed && e->action->getTag() == tag) {
            markRemoved(*e, el);
            compact(el);
            return;
        }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    Element& el = *it->second;
    for (auto& e : el.actions)
        if (!e->removed && e->action->getTag() == tag) markRemoved(*e, el);
    compact(el);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    Element& el = *it->second;
    for (auto& e : el.actions)
        if (!e->removed) markRemoved(*e, el);
    compact(el);
}

void ActionManager::removeAllActions() {
    Order old;
    old.swap(order_);
    targets_.clear();
    running_.clear();
    for (auto& el : old) {
        el->erased = true;
        el->live = 0;
        for (auto& e : el->actions) e->removed = true;
    }
    // The actions are released here; one of them may release its node, whose destructor calls back in.
    old.clear();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) return nullptr;
    for (auto& e : it->second->actions)
        if (!e->removed && e->action->getTag() == tag) return e->action.get();
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    auto it = targets_.find(target);
    return it == targets_.end() ? 0 : it->second->live;
}

size_t ActionManager::getNumberOfRunningActions() const {
    return running_.size();
}

void ActionManager::pauseTarget(Node* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second->paused = false;
}

bool ActionManager::isTargetPaused(Node* target) const {
    auto it = targets_.find(target);
    return it != targets_.end() && it->second->paused;
}

void ActionManager::compact(Element& el) {
    if (el.erased || el.live == el.actions.size()) return;
    // Moved out first: releasing an action may release its node, whose destructor calls back in.
    std::vector<std::shared_ptr<Entry>> dropped;
    auto& v = el.actions;
    size_t kept = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i]->removed) {
            dropped.push_back(std::move(v[i]));
        } else {
            if (kept != i) v[kept] = std::move(v[i]);
            ++kept;
        }
    }
    v.resize(kept);
    std::shared_ptr<Element> gone;  // keeps the element until the end of this call
    if (v.empty()) {
        el.erased = true;
        targets_.erase(el.target);
        gone = std::move(*el.place);
        order_.erase(el.place);
    }
    dropped.clear();
}

void ActionManager::update(float dt) {
    const std::vector<std::shared_ptr<Element>> order(order_.begin(), order_.end());
    std::vector<std::shared_ptr<Entry>> entries;
    for (const auto& el : order) {
        if (el->erased || el->paused) continue;
        // The node stays alive through the steps even when an action removes it from its parent.
        RefPtr<Node> keepNode(const_cast<Node*>(el->target));
        // Snapshot of this target's entries; additions made during the steps wait for the next frame.
        entries.assign(el->actions.begin(), el->actions.end());
        for (auto& e : entries) {
            if (e->removed) continue;
            RefPtr<Action> a = e->action;  // keeps the action alive through its own step
            a->step(dt);
            if (!e->removed && a->isDone()) {
                markRemoved(*e, *el);
                a->stop();
            }
            if (el->erased || el->paused) break;
        }
        compact(*el);
        entries.clear();
    }
}

}  // namespace engine
