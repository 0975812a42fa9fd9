// Scene (root of a running tree) and Layer.
#pragma once

#include "engine/Node.h"
#include "engine/Physics.h"

namespace engine {

class Scene : public Node {
  public:
    static Scene* create();
    // A scene with a physics world that the frame loop steps while the scene runs.
    static Scene* createWithPhysics();
    ~Scene() override;
    const char* kindName() const override { return "Scene"; }
    bool initWithPhysics();
    // Null for a scene without physics.
    PhysicsWorld* getPhysicsWorld() const { return physicsWorld_; }
    // Transition scenes answer true; the director then leaves enter/exit of the two scenes to them.
    virtual bool isTransition() const { return false; }

  protected:
    Scene();

  private:
    PhysicsWorld* physicsWorld_ = nullptr;
};

class Layer : public Node {
  public:
    static Layer* create();
    const char* kindName() const override { return "Layer"; }

  protected:
    Layer();
};

}  // namespace engine
