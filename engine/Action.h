// Base of the actions, and the manager that steps them per target.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Pool.h"
#include "engine/Ref.h"
#include "engine/ShortList.h"

namespace engine {

class Node;

class Action : public Ref {
  public:
    static constexpr int kInvalidTag = -1;

    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target) { originalTarget_ = target_ = target; }
    virtual void stop() { target_ = nullptr; }
    // dt: seconds since the last step.
    virtual void step(float dt) {}
    // t: progress 0..1.
    virtual void update(float t) {}
    virtual Action* clone() const { return nullptr; }
    virtual Action* reverse() const { return nullptr; }

    Node* getTarget() const { return target_; }
    void setTarget(Node* t) { target_ = t; }
    Node* getOriginalTarget() const { return originalTarget_; }
    void setOriginalTarget(Node* t) { originalTarget_ = t; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

  protected:
    Action() = default;
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
};

// An action with a known duration in seconds (0 for instant actions).
class FiniteTimeAction : public Action {
  public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    FiniteTimeAction* clone() const override { return nullptr; }
    FiniteTimeAction* reverse() const override { return nullptr; }

  protected:
    FiniteTimeAction() = default;
    float duration_ = 0;
};

// Steps every running action once per frame. Re-entrant: an action may stop itself, its target
// or other actions, or run new ones, inside its own step. Running, stopping and finding the actions
// of one target cost the same however many other targets have actions.
class ActionManager {
  public:
    ActionManager();
    ~ActionManager();

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(Node* target) const;

    void update(float dt);

  private:
    struct Entry {
        RefPtr<Action> action;
        bool removed = false;
    };
    // The actions of one target. A target whose last action goes loses its element; a later action
    // makes a new one at the end of the order. While its actions are being stepped, the entries
    // stay where they are: removed ones are dropped when the step of the target ends.
    // On a cache line of its own (the pool's blocks are), with a target's first action in it:
    // what the walk reads of a target with one action is one line.
    struct Element : detail::PoolAllocated {
        const Node* target = nullptr;
        detail::ShortList<Entry, 1> actions;  // in order of running
        size_t slot = 0;                      // place in order_
        uint32_t live = 0;                    // entries not removed
        int stepping = 0;
        bool paused = false;
        bool erased = false;  // no longer the element of its target
    };
    std::unordered_map<const Node*, std::unique_ptr<Element>> targets_;
    std::vector<Element*> order_;  // targets in order of first action; null where erased
    size_t erasedSlots_ = 0;
    int updating_ = 0;
    std::vector<std::unique_ptr<Element>> stepped_;  // erased while being stepped
    // Every action not removed, to its target's element: an action runs on one target at a time.
    std::unordered_map<const Action*, Element*> running_;
    void markRemoved(Element& el, size_t index);
    // After removals: drops removed entries and erases an element left without actions.
    void settle(Element& el);
    std::unique_ptr<Element> detach(Element& el);
    void compactOrder();
};
}  // namespace engine
