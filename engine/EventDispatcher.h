// Touch, keyboard and custom events and their listeners; dispatch by scene-graph or fixed priority.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

// Only pointers to Node appear below, so a forward declaration is enough and the header need not
// pull in the full class.
class Node;

class Touch : public Ref {
  public:
    static Touch* create(int id, const Vec2& glLocation);
    int getId() const { return id_; }
    // Design-space location, origin bottom-left.
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    // Screen location (frame pixels, origin top-left).
    Vec2 getLocationInView() const;
    void moveTo(const Vec2& glLocation) {
        previous_ = location_;
        location_ = glLocation;
    }
    // The nodes whose listeners took this touch when it began, front-most first: the one-by-one
    // listeners that claimed it, then the all-at-once listeners it reached (listeners without a
    // node are left out; nodes freed since are null).
    std::vector<Node*> getTakers() const;

  private:
    friend class EventDispatcher;
    Touch() = default;
    int id_ = 0;
    Vec2 location_, previous_, start_;
    std::vector<WeakRef<Node>> takers_;
};

// Unlike Touch, an event is not reference counted. The type tag is fixed at construction, and code
// holding an Event pointer reads it to know which subclass it may cast to.
class Event {
  public:
    enum class Type { TOUCH, KEYBOARD, CUSTOM };
    explicit Event(Type t) : type_(t) {}
    virtual ~Event() = default;
    Type getType() const { return type_; }
    // Only sets a flag; whoever passes the event along has to read isStopped. No method clears it,
    // so an event object that was stopped stays stopped if it is used again.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* n) { currentTarget_ = n; }

  private:
    Type type_;
    bool stopped_ = false;
    Node* currentTarget_ = nullptr;
};

// One object carries one phase for a whole batch of touches. The phase is BEGAN until setEventCode
// is called, so it has to be set for the other phases.
class EventTouch : public Event {
  public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
    EventTouch() : Event(Type::TOUCH) {}
    EventCode getEventCode() const { return code_; }
    void setEventCode(EventCode c) { code_ = c; }
    const std::vector<Touch*>& getTouches() const { return touches_; }
    void setTouches(const std::vector<Touch*>& t) { touches_ = t; }

  private:
    EventCode code_ = EventCode::BEGAN;
    // setTouches copies the pointers but takes no reference, so the touches have to stay alive for
    // as long as the event is read.
    std::vector<Touch*> touches_;
};

class EventKeyboard : public Event {
  public:
    EventKeyboard(int keyCode, bool pressed) : Event(Type::KEYBOARD), keyCode_(keyCode), pressed_(pressed) {}
    int getKeyCode() const { return keyCode_; }
    bool isPressed() const { return pressed_; }

  private:
    int keyCode_;
    bool pressed_;
};

// The user data is an untyped pointer that the event neither owns nor frees. Sender and receiver
// have to agree on its real type and keep it alive while listeners run.
class EventCustom : public Event {
  public:
    explicit EventCustom(const std::string& name) : Event(Type::CUSTOM), name_(name) {}
    const std::string& getEventName() const { return name_; }
    void setUserData(void* d) { data_ = d; }
    void* getUserData() const { return data_; }

  private:
    std::string name_;
    void* data_ = nullptr;
};

class EventListener : public Ref {
  public:
    enum class Type { TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE, KEYBOARD, CUSTOM };
    Type getType() const { return type_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    bool isPaused() const { return paused_; }
    Node* getAssociatedNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }
    bool isRegistered() const { return registered_; }

  protected:
    explicit EventListener(Type t) : type_(t) {}
    friend class EventDispatcher;
    Type type_;
    bool enabled_ = true;
    bool paused_ = false;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    unsigned long long order_ = 0;  // order of registration
};

// The callbacks start empty, and calling an empty std::function throws, so a caller must test each
// one before use.
class EventListenerTouchOneByOne : public EventListener {
  public:
    static EventListenerTouchOneByOne* create();
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }
    // Began is the only phase whose callback returns a result; the other three cannot report
    // anything back.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved, onTouchEnded, onTouchCancelled;

  private:
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}
    // Friendship is not inherited, so the base class's friend declaration does not open claimed_
    // to the dispatcher.
    friend class EventDispatcher;
    bool swallow_ = false;
    // Keyed by pointer, so a touch is recognised by object and not by its id, and is held at most
    // once.
    std::set<Touch*> claimed_;
};

class EventListenerTouchAllAtOnce : public EventListener {
  public:
    static EventListenerTouchAllAtOnce* create();
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan, onTouchesMoved, onTouchesEnded,
        onTouchesCancelled;

  private:
    EventListenerTouchAllAtOnce() : EventListener(Type::TOUCH_ALL_AT_ONCE) {}
};

class EventListenerKeyboard : public EventListener {
  public:
    static EventListenerKeyboard* create();
    std::function<void(int keyCode, Event*)> onKeyPressed, onKeyReleased;

  private:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

// Name and callback are private and have no setters, so both are supplied through create;
// friendship lets the dispatcher reach fn_.
class EventListenerCustom : public EventListener {
  public:
    static EventListenerCustom* create(const std::string& name, std::function<void(EventCustom*)> fn);
    const std::string& getEventName() const { return name_; }

  private:
    EventListenerCustom() : EventListener(Type::CUSTOM) {}
    friend class EventDispatcher;
    std::string name_;
    std::function<void(EventCustom*)> fn_;
};

class EventDispatcher {
  public:
    EventDispatcher();
    ~EventDispatcher();

    // The listener lives with the node: removed when the node is cleaned up or destroyed,
    // paused while it is off the scene.
    void addEventListenerWithSceneGraphPriority(EventListener* l, Node* node);
    // Lower priority first; negative before the scene graph, positive after; 0 is refused.
    void addEventListenerWithFixedPriority(EventListener* l, int priority);
    EventListenerCustom* addCustomEventListener(const std::string& name,
                                                std::function<void(EventCustom*)> fn);
    void removeEventListener(EventListener* l);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& name);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

    void dispatchEvent(Event* e);
    void dispatchCustomEvent(const std::string& name, void* data = nullptr);
    size_t listenerCount() const;

  private:
    std::vector<EventListener*> ordered(EventListener::Type t) const;
    void dispatchTouch(EventTouch* e);
    // Listeners that might be removed by what `node` and `recursive` name, held by a reference.
    std::vector<RefPtr<EventListener>> listenersOf(Node* node, bool recursive) const;
    void setPausedFor(Node* node, bool recursive, bool paused);
    std::map<unsigned long long, EventListener*> listeners_;         // in order of registration
    std::unordered_map<Node*, std::vector<EventListener*>> byNode_;  // scene-graph listeners by node
    bool enabled_ = true;
    unsigned long long nextOrder_ = 1;
};

// Key codes the engine uses for the keys it delivers.
namespace keycode {
constexpr int KEY_NONE = 0;
constexpr int KEY_ESCAPE = 6;
// Same value as KEY_ESCAPE: a handler cannot tell the two apart, and a switch that lists both as
// cases does not compile.
constexpr int KEY_BACK = 6;
constexpr int KEY_BACKSPACE = 7;
constexpr int KEY_RETURN = 10;
constexpr int KEY_MENU = 18;
constexpr int KEY_SPACE = 59;
// Distinct from KEY_RETURN, so a handler that should accept both must test for 10 and 164.
constexpr int KEY_ENTER = 164;
}  // namespace keycode

}  // namespace engine
