// Scene (root of a running tree) and Layer.
#pragma once

#include <vector>

#include "engine/Node.h"
#include "engine/Physics.h"

namespace engine {

class Event;
class EventListener;
class Touch;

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
    ~Layer() override;
    const char* kindName() const override { return "Layer"; }

    // Input switches: each adds or removes one listener at the layer's scene-graph priority that
    // calls the handlers below. A touch-enabled layer claims every touch by default (anywhere on the
    // screen) and swallows it, so nothing behind it gets it.
    enum class TouchMode { ALL_AT_ONCE, ONE_BY_ONE };
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchListener_ != nullptr; }
    void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return touchMode_; }
    void setSwallowsTouches(bool swallow);
    bool isSwallowsTouches() const { return swallowsTouches_; }
    virtual void setKeyboardEnabled(bool enabled);
    bool isKeyboardEnabled() const { return keyboardListener_ != nullptr; }
    // No accelerometer on this platform: the switch is only recorded.
    virtual void setAccelerometerEnabled(bool enabled) { accelerometerEnabled_ = enabled; }
    bool isAccelerometerEnabled() const { return accelerometerEnabled_; }

    virtual bool onTouchBegan(Touch* touch, Event* event) { return true; }
    virtual void onTouchMoved(Touch* touch, Event* event) {}
    virtual void onTouchEnded(Touch* touch, Event* event) {}
    virtual void onTouchCancelled(Touch* touch, Event* event) {}
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event) {}
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event) {}
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event) {}
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event) {}
    virtual void onKeyPressed(int keyCode, Event* event) {}
    virtual void onKeyReleased(int keyCode, Event* event) {}

  protected:
    Layer();

  private:
    void addTouchListener();
    void dropListener(EventListener*& l);
    EventListener* touchListener_ = nullptr;
    EventListener* keyboardListener_ = nullptr;
    TouchMode touchMode_ = TouchMode::ONE_BY_ONE;
    bool swallowsTouches_ = true;
    bool accelerometerEnabled_ = false;
};

}  // namespace engine
