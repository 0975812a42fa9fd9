// Layout events and actions: an "EventHandler" binds an event of its enclosing object (a touch, a
// key, a widget click, an animation report, the layout entering or leaving the scene) to a list of
// named actions.
#pragma once

#include <string>
#include <vector>

#include "engine/Ref.h"
#include "framework/cce/CCEReader.h"

namespace engine {
class Node;
}

namespace cce {

// The engine's code of a key name ("KEY_BACK" ...); 0 for names not in the list.
int getKeyCode(const std::string& keyName);

class CCEEventAction : public engine::Ref {
  public:
    static CCEEventAction* create(const std::string& name, const std::string& target,
                                  const std::string& params, float delay);
    ~CCEEventAction() override;

    // Nothing for a null object; otherwise runs doAction with it, at once or, with a delay, once
    // after it (one pending run per action). A delayed run does nothing once the object is gone.
    void doDelayAction(engine::Ref* object);
    void doAction(engine::Ref* object);
    // The node a node action works on: the node named by params, else the one named by target,
    // else the object when it is a node; null when none is found.
    engine::Node* findNode(engine::Ref* object) const;

    std::string m_name;
    std::string m_target;
    std::string m_params;
    float m_delay = 0;
    engine::WeakRef<CCEReader> m_reader;
    engine::WeakRef<engine::Ref> m_object;

  private:
    CCEEventAction() = default;
};

class CCEEventHandler : public CCEEventHandlerBase {
  public:
    static CCEEventHandler* create(CCEReader* reader);

    const std::string& getEventName() const override { return m_event; }
    // Runs each action, in order, with the event object (nothing once it is gone).
    void handleActions() override;
    // Stores the object and the event, and registers for the event.
    void handleNodeEvent(engine::Ref* object, const std::string& event);
    // Runs the actions when the code is the one of m_keyName.
    void doKeyEvent(int keyCode);
    void addAction(CCEEventAction* action);

    std::string m_event;
    std::string m_keyName;
    engine::WeakRef<engine::Ref> m_target;
    std::vector<engine::RefPtr<CCEEventAction>> m_actions;
    engine::WeakRef<CCEReader> m_reader;

  private:
    CCEEventHandler() = default;
};

}  // namespace cce
