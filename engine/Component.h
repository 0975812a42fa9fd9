// Components: objects a node carries beside its children, looked up by name.
#pragma once

#include <string>

#include "engine/Ref.h"

namespace engine {

class Node;

class Component : public Ref {
  public:
    static Component* create();
    ~Component() override;

    virtual bool init() { return true; }
    virtual bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool e) { enabled_ = e; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& n) { name_ = n; }
    // The last node that added this component.
    Node* getOwner() const { return owner_; }
    virtual void setOwner(Node* owner) { owner_ = owner; }
    virtual void update(float dt) {}
    // False when update is known to do nothing: the owner then skips the component's per-frame
    // call. Classes that cannot tell keep true.
    virtual bool updatesEachFrame() const { return true; }
    virtual bool serialize(void* data) { return false; }
    virtual void onEnter() {}
    virtual void onExit() {}
    virtual void onAdd() {}
    virtual void onRemove() {}

  protected:
    Component();
    Node* owner_ = nullptr;
    std::string name_;
    bool enabled_ = true;
};

}  // namespace engine
