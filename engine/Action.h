// Base of the actions, and the manager that steps them per target.
#pragma once

#include <map>
#include <memory>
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
// or other actions, or run new ones, inside its own step.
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
    struct Element {
        std::vector<std::shared_ptr<Entry>> actions;
        bool paused = false;
        unsigned long id = 0;  // tells a later node at the same address from an earlier one
    };
    std::map<const Node*, Element> targets_;
    std::vector<const Node*> order_;  // targets in order of first action
    unsigned long nextId_ = 1;
    void compact(const Node* target);
};

}  // namespace engine
