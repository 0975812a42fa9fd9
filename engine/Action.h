// Base of the actions, and the manager that steps them per target.
#pragma once

#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Ref.h"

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
        const Node* target = nullptr;
        bool removed = false;
    };
    struct Element;
    using Order = std::list<std::shared_ptr<Element>>;
    // The actions of one target. A target whose last action goes loses its element; a later action
    // makes a new one at the end of the order.
    struct Element {
        const Node* target = nullptr;
        std::vector<std::shared_ptr<Entry>> actions;  // in order of running, removed ones until compacted
        size_t live = 0;                              // entries not removed
        bool paused = false;
        bool erased = false;  // no longer the element of its target
        Order::iterator place;
    };
    std::unordered_map<const Node*, Element*> targets_;
    Order order_;  // targets in order of first action
    // Every action not removed, to its entry: an action runs on one target at a time.
    std::unordered_map<const Action*, Entry*> running_;
    void markRemoved(Entry& e, Element& el);
    void compact(Element& el);
};
}  // namespace engine
