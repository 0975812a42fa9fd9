// Scene (root of a running tree) and Layer.
#pragma once

#include "engine/Node.h"

namespace engine {

class Scene : public Node {
  public:
    static Scene* create();
    const char* kindName() const override { return "Scene"; }
    // Transition scenes answer true; the director then leaves enter/exit of the two scenes to them.
    virtual bool isTransition() const { return false; }

  protected:
    Scene();
};

class Layer : public Node {
  public:
    static Layer* create();
    const char* kindName() const override { return "Layer"; }

  protected:
    Layer();
};

}  // namespace engine
