#include "engine/Action.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/SlotVector.h"

namespace engine {

// Removal is immediate for counts and lookups. update() walks the target order and each target's
// entries by index, up to their sizes when it reached them, so actions run during a frame wait for
// the next one. While a target's actions are stepped its entries stay in place and an erased
// element lives on until its step ends; erased elements leave a null slot in the order until the
// order is compacted, which never happens during update().

ActionManager::ActionManager() {
    static_assert(sizeof(Element) <= 64, "a target's element is read as one cache line");
}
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
        auto owned = std::make_unique<Element>();
        el = owned.get();
        el->target = target;
        el->paused = paused;
        el->slot = order_.size();
        order_.push_back(el);
        targets_.emplace(target, std::move(owned));
    } else {
        el = it->second.get();
    }
    el->actions.push_back(Entry{std::move(keep), false});
    ++el->live;
    running_[action] = el;
    action->startWithTarget(target);
}

void ActionManager::markRemoved(Element& el, size_t index) {
    Entry& e = el.actions[index];
    e.removed = true;
    --el.live;
    running_.erase(e.action.get());
}

std::unique_ptr<ActionManager::Element> ActionManager::detach(Element& el) {
    auto it = targets_.find(el.target);
    std::unique_ptr<Element> owned = std::move(it->second);
    targets_.erase(it);
    order_[el.slot] = nullptr;
    ++erasedSlots_;
    el.erased = true;
    return owned;
}

void ActionManager::settle(Element& el) {
    if (el.erased) return;
    if (el.stepping > 0) {
        if (el.live == 0) stepped_.push_back(detach(el));
        return;
    }
    if (el.live == el.actions.size()) return;
    // Moved out first: releasing an action may release its node, whose destructor calls back in.
    std::vector<Entry> dropped;
    std::unique_ptr<Element> gone;
    if (el.live == 0) {
        dropped = el.actions.takeAll();
        gone = detach(el);
        compactOrder();
    } else {
        auto& v = el.actions;
        size_t kept = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i].removed) {
                dropped.push_back(std::move(v[i]));
            } else {
                if (kept != i) v[kept] = std::move(v[i]);
                ++kept;
            }
        }
        v.truncate(kept);
    }
    dropped.clear();
}

void ActionManager::compactOrder() {
    if (updating_ > 0 || erasedSlots_ == 0 || erasedSlots_ * 2 < order_.size()) return;
    detail::compactSlots(order_);
    erasedSlots_ = 0;
}

void ActionManager::removeAction(Action* action) {
    auto it = running_.find(action);
    if (it == running_.end()) return;
    Element& el = *it->second;
    for (size_t i = 0; i < el.actions.size(); ++i)
        if (!el.actions[i].removed && el.actions[i].action.get() == action) {
            markRemoved(el, i);
            break;
        }
    settle(el);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    Element& el = *it->second;
    for (size_t i = 0; i < el.actions.size(); ++i)
        if (!el.actions[i].removed && el.actions[i].action->getTag() == tag) {
            markRemoved(el, i);
            settle(el);
            return;
        }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    Element& el = *it->second;
    for (size_t i = 0; i < el.actions.size(); ++i)
        if (!el.actions[i].removed && el.actions[i].action->getTag() == tag) markRemoved(el, i);
    settle(el);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    Element& el = *it->second;
    for (size_t i = 0; i < el.actions.size(); ++i)
        if (!el.actions[i].removed) markRemoved(el, i);
    settle(el);
}

void ActionManager::removeAllActions() {
    std::vector<std::unique_ptr<Element>> gone;
    for (Element* el : order_) {
        if (!el) continue;
        el->erased = true;
        el->live = 0;
        for (auto& e : el->actions) e.removed = true;
        auto& owned = targets_.at(el->target);
        if (el->stepping > 0)
            stepped_.push_back(std::move(owned));
        else
            gone.push_back(std::move(owned));
    }
    targets_.clear();
    running_.clear();
    // During update() the slots stay, empty, so that the walk goes on over what is added later.
    for (Element*& el : order_) el = nullptr;
    erasedSlots_ = order_.size();
    compactOrder();
    // The actions are released here; one of them may release its node, whose destructor calls back in.
    gone.clear();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) return nullptr;
    for (auto& e : it->second->actions)
        if (!e.removed && e.action->getTag() == tag) return e.action.get();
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

void ActionManager::update(float dt) {
    ++updating_;
    const size_t targets = order_.size();
    for (size_t i = 0; i < targets; ++i) {
        // Elements, their nodes and their actions are scattered over the heap: the walk asks for
        // them a few targets ahead.
        auto ahead = [&](size_t k) { return i + k < targets ? order_[i + k] : nullptr; };
        if (Element* e = ahead(8)) __builtin_prefetch(e);
        if (Element* e = ahead(4)) {
            __builtin_prefetch(e->target);
            __builtin_prefetch(e->actions.begin());
        }
        if (Element* e = ahead(2); e && !e->actions.empty()) {
            // an action's state reaches past its first cache line
            const char* a = reinterpret_cast<const char*>(e->actions.front().action.get());
            __builtin_prefetch(a);
            __builtin_prefetch(a + 64);
        }
        Element* el = order_[i];
        if (!el || el->paused) continue;
        // The node stays alive through the steps even when an action removes it from its parent.
        RefPtr<Node> keepNode(const_cast<Node*>(el->target));
        ++el->stepping;
        const size_t count = el->actions.size();
        for (size_t j = 0; j < count; ++j) {
            if (el->actions[j].removed) continue;
            RefPtr<Action> a = el->actions[j].action;  // keeps the action alive through its own step
            a->step(dt);
            if (!el->actions[j].removed && a->isDone()) {
                markRemoved(*el, j);
                a->stop();
            }
            if (el->erased || el->paused) break;
        }
        --el->stepping;
        if (!el->erased) {
            settle(*el);
        } else if (el->stepping == 0) {
            auto it = std::find_if(stepped_.begin(), stepped_.end(),
                                   [el](const std::unique_ptr<Element>& p) { return p.get() == el; });
            std::unique_ptr<Element> gone = std::move(*it);
            stepped_.erase(it);
        }
    }
    --updating_;
    compactOrder();
}

}  // namespace engine
