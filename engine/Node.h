// Scene-graph node: children by z-order and arrival, transforms, tags and names, user data, components,
// scheduling and actions.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Scheduler.h"
#include "engine/Types.h"

namespace engine {

class Action;
class Component;
class PhysicsBody;
class Scene;
class Touch;

class Node : public Ref {
  public:
    // Tag of a node that was given none. Searching for it finds the first untagged child, so it is
    // no useful key.
    static constexpr int kInvalidTag = -1;

    static Node* create();
    ~Node() override;
    virtual bool init() { return true; }

    // Kind name for checks and descriptions ("Node", "Sprite", ...).
    virtual const char* kindName() const { return "Node"; }

    // --- hierarchy
    virtual void addChild(Node* child);
    // The z given here replaces the one stored in the child, while the overload without z keeps
    // it.
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // Does nothing when child is null or not in this node's list. Pass cleanup = false to keep
    // actions, timers and listeners for adding the node again.
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    // Removes the first match only; other children with the same tag stay.
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    // Searches the children in z order.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // T is a pointer type. If the first child with the tag is of another type the result is null,
    // even when a later one would fit.
    template <class T>
    T getChildByTag(int tag) const {
        return dynamic_cast<T>(getChildByTag(tag));
    }
    // Children sorted by z-order, then order of arrival.
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // Changes the back pointer alone: no child list, reference count or enter and exit call is
    // involved. Use addChild and removeChild to move nodes.
    void setParent(Node* p) { parent_ = p; }
    void reorderChild(Node* child, int localZOrder);
    // Const although it reorders the list, because the list and its dirty flag are mutable. It
    // returns at once when nothing has changed.
    void sortAllChildren() const;
    // Walks up to the scene that holds this node, or null.
    Scene* getScene() const;

    // --- geometry
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    // The one-axis setters go through the virtual setPosition, so a subclass that overrides it
    // sees these changes too.
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    virtual void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return contentSize_; }
    virtual void setScale(float s) { scaleX_ = scaleY_ = s; }
    // Not virtual, and it writes both fields directly, so overrides of setScale(float) or
    // setScaleX are not called.
    void setScale(float sx, float sy) {
        scaleX_ = sx;
        scaleY_ = sy;
    }
    virtual void setScaleX(float s) { scaleX_ = s; }
    virtual void setScaleY(float s) { scaleY_ = s; }
    // Returns the X factor, which stands for both only while the scales are equal; getRotation
    // does the same with the X angle.
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise.
    virtual void setRotation(float deg) { rotationX_ = rotationY_ = deg; }
    float getRotation() const { return rotationX_; }
    // Sets one of the two angles. When they differ, the axes turn by different amounts and the
    // node looks slanted.
    void setRotationSkewX(float deg) { rotationX_ = deg; }
    void setRotationSkewY(float deg) { rotationY_ = deg; }
    float getRotationSkewX() const { return rotationX_; }
    float getRotationSkewY() const { return rotationY_; }
    virtual void setSkewX(float deg) { skewX_ = deg; }
    virtual void setSkewY(float deg) { skewY_ = deg; }
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }
    // When set, the position no longer names the anchor point, yet scaling and rotation still turn
    // about the anchor.
    void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    // Stored only; sorting and visit() go by the local z.
    void setGlobalZOrder(float z) { globalZOrder_ = z; }
    float getGlobalZOrder() const { return globalZOrder_; }
    // Recorded camera angles (no 3D here).
    void setRotation3D(const Vec2& xy, float z) {
        rotation3D_[0] = xy.x;
        rotation3D_[1] = xy.y;
        rotation3D_[2] = z;
    }
    const float* getRotation3D() const { return rotation3D_; }

    AffineTransform getNodeToParentTransform() const;
    // Computed anew at each call, as is the world version. A scale of 0 makes the transform
    // singular, so no true inverse exists.
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    Vec2 convertToNodeSpaceAR(const Vec2& world) const;
    Vec2 convertToWorldSpaceAR(const Vec2& local) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;
    // In the parent's space.
    virtual Rect getBoundingBox() const;

    // --- appearance
    virtual void setVisible(bool v) { visible_ = v; }
    virtual bool isVisible() const { return visible_; }
    // True when this node and all its ancestors are visible.
    bool isVisibleInTree() const;
    virtual void setOpacity(uint8_t o);
    // The node's own value as set; getDisplayedOpacity gives it after the parent's share. The
    // color getters are split in the same way.
    uint8_t getOpacity() const { return realOpacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    // Sets the flag without touching the children. Their displayed values follow at the next
    // update of this node, for example from setOpacity, and setCascadeColorEnabled works alike.
    void setCascadeOpacityEnabled(bool e) { cascadeOpacity_ = e; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    virtual void setColor(const Color3B& c);
    const Color3B& getColor() const { return realColor_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    virtual void updateDisplayedColor(const Color3B& parentColor);
    void setCascadeColorEnabled(bool e) { cascadeColor_ = e; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    virtual void setOpacityModifyRGB(bool v) { opacityModifyRGB_ = v; }
    virtual bool isOpacityModifyRGB() const { return opacityModifyRGB_; }
    // Mirroring of what the node draws; nodes that draw an image (sprites) override these.
    virtual void setFlippedX(bool) {}
    virtual void setFlippedY(bool) {}
    virtual bool isFlippedX() const { return false; }
    virtual bool isFlippedY() const { return false; }

    // --- identity and data
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& n) { name_ = n; }
    const std::string& getName() const { return name_; }
    // A bare pointer the node neither retains nor frees. The user object below is retained and
    // released with the node.
    void setUserData(void* d) { userData_ = d; }
    void* getUserData() const { return userData_; }
    void setUserObject(Ref* o);
    Ref* getUserObject() const { return userObject_; }
    unsigned getOrderOfArrival() const { return orderOfArrival_; }

    // --- life cycle
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and schedules of this node and its children, drops its listeners.
    virtual void cleanup();
    void setOnEnterCallback(std::function<void()> f) { callbacks().onEnter = std::move(f); }
    void setOnExitCallback(std::function<void()> f) { callbacks().onExit = std::move(f); }

    // --- components
    bool addComponent(Component* c);
    Component* getComponent(const std::string& name) const;
    bool removeComponent(const std::string& name);
    // False when the component is not in this node's list. On success its reference is dropped,
    // which may destroy it.
    bool removeComponent(Component* c);
    void removeAllComponents();
    const std::vector<Component*>& getComponents() const { return components_; }
    // The physics body is the component PhysicsBody::kComponentName; setting one replaces it.
    void setPhysicsBody(PhysicsBody* body);
    PhysicsBody* getPhysicsBody() const;

    // --- scheduling
    Scheduler* getScheduler() const;
    // Called only once scheduleUpdate has registered it, and only while the node is not paused.
    virtual void update(float dt) {}
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // Repeats until unscheduled. The key, together with this node, is what unschedule and
    // isScheduled look for.
    void schedule(SchedulerFunc fn, float interval, const std::string& key);
    void schedule(SchedulerFunc fn, float interval, unsigned repeat, float delay, const std::string& key);
    void scheduleOnce(SchedulerFunc fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    virtual void pause();
    virtual void resume();

    // --- actions
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // Visits the subtree in draw order (negative z children, self, the rest).
    void visit(const std::function<void(Node*)>& fn);
    // Draws the subtree into the render texture being drawn (between its begin and end); does
    // nothing otherwise.
    void visit();

  protected:
    Node();
    void insertChild(Node* child, int z);
    void detachChild(Node* child, size_t index, bool cleanup);
    // What the updates and actions of every frame read and write comes first, in the node's
    // first cache lines.
    Vec2 position_;
    float rotationX_ = 0, rotationY_ = 0;
    std::vector<Component*> components_;

    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool reorderDirty_ = false;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float skewX_ = 0, skewY_ = 0;
    float rotation3D_[3] = {0, 0, 0};
    bool ignoreAnchor_ = false;
    int localZOrder_ = 0;
    float globalZOrder_ = 0;
    unsigned orderOfArrival_ = 0;
    bool visible_ = true;
    uint8_t realOpacity_ = 255, displayedOpacity_ = 255;
    Color3B realColor_, displayedColor_;
    bool cascadeOpacity_ = false, cascadeColor_ = false;
    bool opacityModifyRGB_ = false;
    int tag_ = kInvalidTag;
    std::string name_;
    void* userData_ = nullptr;
    Ref* userObject_ = nullptr;
    bool running_ = false;
    bool updateComponents_ = false;  // some component has an update of its own
    // Few nodes have these: they are held apart, made when one is set.
    struct Callbacks {
        std::function<void()> onEnter, onExit;
    };
    std::unique_ptr<Callbacks> callbacks_;
    Callbacks& callbacks() {
        if (!callbacks_) callbacks_ = std::make_unique<Callbacks>();
        return *callbacks_;
    }
};

}  // namespace engine
