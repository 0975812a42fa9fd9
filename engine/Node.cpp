#include "engine/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/Action.h"
#include "engine/Component.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"

namespace engine {

namespace {
// Shared by all nodes and raised on each attach or reorder, so later arrivals get larger numbers.
// Zero, the member's initial value, marks a node never attached.
unsigned g_globalOrderOfArrival = 1;
constexpr float kPi = 3.14159265358979323846f;
}  // namespace

Node::Node() = default;

Node* Node::create() {
    auto* n = new Node();
    n->init();
    n->autorelease();
    return n;
}

Node::~Node() {
    // Asks for an existing Director only, so a node destroyed during shutdown does not create a
    // new one.
    Director* d = Director::getInstanceIfExists();
    if (d) {
        d->getScheduler()->unscheduleAllForTarget(this);
        // The components' shared update is registered under the address of components_, not under
        // the node, so it needs its own removal before that member disappears.
        d->getScheduler()->unscheduleAllForTarget(&components_);
        d->getActionManager()->removeAllActionsFromTarget(this);
        d->getEventDispatcher()->removeEventListenersForTarget(this);
    }
    for (Node* c : children_) {
        // A child may outlive this node through other references; clearing the pointer first keeps
        // it from pointing at a destroyed parent. No exit handlers run here.
        c->parent_ = nullptr;
        c->release();
    }
    children_.clear();
    for (Component* c : components_) {
        // The component may already belong to another node, whose ownership must stay.
        if (c->getOwner() == this) c->setOwner(nullptr);
        c->release();
    }
    components_.clear();
    if (userObject_) userObject_->release();
}

// ---------------------------------------------------------------- hierarchy

void Node::addChild(Node* child) {
    addChild(child, child ? child->localZOrder_ : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    // Null, a node that already has a parent and the node itself are ignored silently. Moving a
    // child therefore means removing it from the old parent first.
    if (!child || child->parent_ || child == this) return;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // The test is repeated ahead of setTag so that a refused child keeps its old tag.
    if (!child || child->parent_ || child == this) return;
    child->setTag(tag);
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child || child->parent_ || child == this) return;
    child->setName(name);
    insertChild(child, localZOrder);
}

// Common end of the addChild overloads, which have checked the child. The link is complete before
// onEnter runs, so handlers already see the parent and the new order.
void Node::insertChild(Node* child, int z) {
    child->retain();
    child->localZOrder_ = z;
    child->orderOfArrival_ = g_globalOrderOfArrival++;
    child->parent_ = this;
    children_.push_back(child);
    reorderDirty_ = true;
    // Without cascading the child gets 255, the neutral factor, and so shows its own opacity.
    // White plays the same part for color.
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::WHITE);
    // A child joining a running parent gets both enter calls at once, as the parent's own enter
    // walk may be over. Otherwise it waits for the parent to enter.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    detachChild(child, static_cast<size_t>(it - children_.begin()), cleanup);
}

void Node::detachChild(Node* child, size_t index, bool cleanup) {
    child->retain();  // keep alive through its exit
    // Exit handlers run while the child is still linked, so they can reach its parent and scene.
    // With cleanup false, timers and actions survive, paused by onExit, and resume if the node is
    // added again.
    if (running_ && child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // exit handlers may already have changed the list
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) {
        children_.erase(it);
        child->parent_ = nullptr;
        child->release();
    }
    (void)index;
    child->release();
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> copy = children_;
    for (Node* c : copy) c->retain();
    for (Node* c : copy) {
        // An exit handler may have removed or moved a sibling, so each child's parent is tested
        // again. The virtual removeChild lets subclasses see each removal.
        if (c->parent_ == this) removeChild(c, cleanup);
    }
    for (Node* c : copy) c->release();
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent may hold the last reference, so the node can be destroyed by this call; do not
    // touch it afterwards unless you retained it.
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : getChildren())
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    // Nodes start without a name; returning early keeps such a search from matching an unnamed
    // child.
    if (name.empty()) return nullptr;
    for (Node* c : getChildren())
        if (c->name_ == name) return c;
    return nullptr;
}

void Node::sortAllChildren() const {
    if (!reorderDirty_) return;
    // Lower z comes first, then earlier arrival. For (z 0, arrival 5), (z -1, arrival 7) and (z 0,
    // arrival 3), the order becomes arrivals 7, 3, 5.
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    reorderDirty_ = false;
}

const std::vector<Node*>& Node::getChildren() const {
    sortAllChildren();
    return children_;
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) return;
    child->localZOrder_ = localZOrder;
    // The fresh number puts the child behind its siblings of equal z, even when the z passed is
    // the one it already had.
    child->orderOfArrival_ = g_globalOrderOfArrival++;
    reorderDirty_ = true;
}

void Node::setLocalZOrder(int z) {
    if (parent_) {
        // An attached node goes through its parent so the list is marked for sorting; a detached
        // one just keeps the value for a later addChild.
        parent_->reorderChild(this, z);
    } else {
        localZOrder_ = z;
    }
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    // The root need not be a Scene: for a detached subtree the cast gives null.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// ---------------------------------------------------------------- geometry

void Node::setPosition(const Vec2& p) {
    position_ = p;
}
void Node::setAnchorPoint(const Vec2& a) {
    anchor_ = a;
}
void Node::setContentSize(const Size& s) {
    contentSize_ = s;
}

Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
}

AffineTransform Node::getNodeToParentTransform() const {
    // Rotation is given clockwise, hence the minus sign. At 90 degrees and scale 1 the matrix is
    // about a = 0, b = -1, c = 1, d = 0. Two angles are kept because X and Y rotation can differ.
    float radX = -rotationX_ * kPi / 180.0f;
    float radY = -rotationY_ * kPi / 180.0f;
    AffineTransform rs;
    rs.a = std::cos(radY) * scaleX_;
    rs.b = std::sin(radY) * scaleX_;
    rs.c = -std::sin(radX) * scaleY_;
    rs.d = std::cos(radX) * scaleY_;
    if (skewX_ != 0 || skewY_ != 0) {
        AffineTransform sk;
        sk.b = std::tan(skewY_ * kPi / 180.0f);
        sk.c = std::tan(skewX_ * kPi / 180.0f);
        rs = sk.concat(rs);
    }
    Vec2 ap = getAnchorPointInPoints();
    Vec2 base = position_;
    // Adding the anchor offset here cancels the one subtracted below when scale is 1 and nothing
    // is rotated, so the position then names the node's origin.
    if (ignoreAnchor_) base += ap;
    // p' = base + L (p - ap)
    Vec2 off = rs.apply(-ap);
    // Places the anchor point at the position. With size 100 x 50, anchor (0.5, 0.5), position
    // (200, 100), scale 1 and no rotation, off is (-50, -25) and the translation is (150, 75).
    rs.tx = base.x + off.x;
    rs.ty = base.y + off.y;
    return rs;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor's transform is put around the result so far, from the direct parent to the
    // root. Nothing is cached, so the cost grows with depth.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const {
    return getWorldToNodeTransform().apply(world);
}
Vec2 Node::convertToWorldSpace(const Vec2& local) const {
    return getNodeToWorldTransform().apply(local);
}
Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const {
    // The AR variants measure from the anchor point instead of the node's origin, so a point on
    // the anchor gives (0, 0).
    return convertToNodeSpace(world) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(const Vec2& local) const {
    return convertToWorldSpace(local + getAnchorPointInPoints());
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->isVisible()) return false;
    return true;
}

// ---------------------------------------------------------------- appearance

void Node::setOpacity(uint8_t o) {
    realOpacity_ = o;
    uint8_t parentOpacity = 255;
    // Uses the parent's displayed value, which already includes its ancestors, so no walk upwards
    // is needed.
    if (parent_ && parent_->cascadeOpacity_) parentOpacity = parent_->displayedOpacity_;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is computed as int, so it does not overflow a byte. Own opacity 128 under 128
    // gives 16384 / 255 = 64, rounded down.
    displayedOpacity_ = static_cast<uint8_t>(realOpacity_ * parentOpacity / 255);
    for (Node* c : children_) c->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
}

void Node::setColor(const Color3B& c) {
    realColor_ = c;
    Color3B parentColor = Color3B::WHITE;
    if (parent_ && parent_->cascadeColor_) parentColor = parent_->displayedColor_;
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& pc) {
    // Each channel is scaled by the parent's: 200 under 128 gives 25600 / 255 = 100. White leaves
    // the color unchanged.
    displayedColor_ = Color3B(static_cast<uint8_t>(realColor_.r * pc.r / 255),
                              static_cast<uint8_t>(realColor_.g * pc.g / 255),
                              static_cast<uint8_t>(realColor_.b * pc.b / 255));
    for (Node* c : children_) c->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::WHITE);
}

void Node::setUserObject(Ref* o) {
    // Retaining first matters when the same object is set again: releasing first could destroy it.
    if (o) o->retain();
    if (userObject_) userObject_->release();
    userObject_ = o;
}

// ---------------------------------------------------------------- life cycle

void Node::onEnter() {
    retain();
    running_ = true;
    resume();
    if (callbacks_ && callbacks_->onEnter) callbacks_->onEnter();
    std::vector<Component*> comps = components_;
    for (Component* c : comps) {
        c->retain();
        c->onEnter();
    }
    for (Component* c : comps) c->release();
    std::vector<Node*> kids = getChildren();
    for (Node* k : kids) k->retain();
    for (Node* k : kids)
        if (k->parent_ == this && !k->running_) k->onEnter();
    for (Node* k : kids) k->release();
    release();
}

void Node::onEnterTransitionDidFinish() {
    std::vector<Node*> kids = getChildren();
    for (Node* k : kids) k->retain();
    for (Node* k : kids)
        if (k->parent_ == this) k->onEnterTransitionDidFinish();
    for (Node* k : kids) k->release();
}

void Node::onExitTransitionDidStart() {
    std::vector<Node*> kids = getChildren();
    for (Node* k : kids) k->retain();
    for (Node* k : kids)
        if (k->parent_ == this) k->onExitTransitionDidStart();
    for (Node* k : kids) k->release();
}

void Node::onExit() {
    retain();
    running_ = false;
    pause();
    if (callbacks_ && callbacks_->onExit) callbacks_->onExit();
    std::vector<Component*> comps = components_;
    for (Component* c : comps) {
        c->retain();
        c->onExit();
    }
    for (Component* c : comps) c->release();
    std::vector<Node*> kids = getChildren();
    for (Node* k : kids) k->retain();
    for (Node* k : kids)
        if (k->parent_ == this && k->running_) k->onExit();
    for (Node* k : kids) k->release();
    release();
}

// Goes through the whole subtree. The component update stays registered, since it is keyed by
// components_; removing the last component or destroying the node ends it.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    std::vector<Node*> kids = children_;
    for (Node* k : kids) k->cleanup();
}

void Node::pause() {
    Director* d = Director::getInstance();
    d->getScheduler()->pauseTarget(this);
    // The node and its component list are separate scheduler targets, so both must be paused, and
    // both resumed in resume().
    d->getScheduler()->pauseTarget(&components_);
    d->getActionManager()->pauseTarget(this);
    d->getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
    Director* d = Director::getInstance();
    d->getScheduler()->resumeTarget(this);
    d->getScheduler()->resumeTarget(&components_);
    d->getActionManager()->resumeTarget(this);
    d->getEventDispatcher()->resumeEventListenersForTarget(this);
}

// ---------------------------------------------------------------- components

bool Node::addComponent(Component* c) {
    if (!c) return false;
    if (std::find(components_.begin(), components_.end(), c) != components_.end()) return false;
    c->retain();
    components_.push_back(c);
    c->setOwner(this);
    c->onAdd();
    if (c->updatesEachFrame()) updateComponents_ = true;
    if (components_.size() == 1) {
        Node* self = this;
        getScheduler()->scheduleUpdate(&components_, 0, !running_, [self](float dt) {
            std::vector<Component*>* comps = &self->components_;
            // The components of the start, kept alive through the updates; a node rarely has
            // more than a few, which are copied without a heap block.
            constexpr size_t kInline = 4;
            Component* inlineCopy[kInline];
            std::vector<Component*> heapCopy;
            Component** copy = inlineCopy;
            const size_t count = comps->size();
            if (count > kInline) {
                heapCopy = *comps;
                copy = heapCopy.data();
            } else {
                std::copy(comps->begin(), comps->end(), inlineCopy);
            }
            for (size_t i = 0; i < count; ++i) copy[i]->retain();
            for (size_t i = 0; i < count; ++i)
                if (copy[i]->isEnabled()) copy[i]->update(dt);
            for (size_t i = 0; i < count; ++i) copy[i]->release();
        });
    }
    // Nothing to call when no component has an update of its own: the update keeps its place
    // and the node and its components are left untouched.
    getScheduler()->setUpdateIdle(&components_, !updateComponents_);
    if (running_) c->onEnter();
    return true;
}

Component* Node::getComponent(const std::string& name) const {
    for (Component* c : components_)
        if (c->getName() == name) return c;
    return nullptr;
}

bool Node::removeComponent(Component* c) {
    auto it = std::find(components_.begin(), components_.end(), c);
    if (it == components_.end()) return false;
    components_.erase(it);
    updateComponents_ = std::any_of(components_.begin(), components_.end(),
                                    [](const Component* k) { return k->updatesEachFrame(); });
    getScheduler()->setUpdateIdle(&components_, !updateComponents_);
    if (running_) c->onExit();
    c->onRemove();
    if (c->getOwner() == this) c->setOwner(nullptr);
    if (components_.empty()) getScheduler()->unscheduleUpdate(&components_);
    c->release();
    return true;
}

bool Node::removeComponent(const std::string& name) {
    Component* c = getComponent(name);
    return c && removeComponent(c);
}

void Node::removeAllComponents() {
    while (!components_.empty()) removeComponent(components_.back());
}

// ---------------------------------------------------------------- scheduling

Scheduler* Node::getScheduler() const {
    return Director::getInstance()->getScheduler();
}

void Node::scheduleUpdateWithPriority(int priority) {
    // Outside a running tree the timer starts paused, and onEnter resumes it. The captured pointer
    // is covered by the destructor, which unschedules the node.
    getScheduler()->scheduleUpdate(this, priority, !running_, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() {
    getScheduler()->unscheduleUpdate(this);
}

void Node::schedule(SchedulerFunc fn, float interval, const std::string& key) {
    getScheduler()->schedule(std::move(fn), this, interval, kRepeatForever, 0.0f, !running_, key);
}

void Node::schedule(SchedulerFunc fn, float interval, unsigned repeat, float delay, const std::string& key) {
    getScheduler()->schedule(std::move(fn), this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(SchedulerFunc fn, float delay, const std::string& key) {
    // A repeat count of 0 asks for no further calls after the first, and the interval is 0 because
    // only the delay matters.
    getScheduler()->schedule(std::move(fn), this, 0.0f, 0, delay, !running_, key);
}

void Node::unschedule(const std::string& key) {
    getScheduler()->unschedule(key, this);
}
bool Node::isScheduled(const std::string& key) const {
    return getScheduler()->isScheduled(key, const_cast<Node*>(this));
}

void Node::unscheduleAllCallbacks() {
    getScheduler()->unscheduleAllForTarget(this);
}

// ---------------------------------------------------------------- actions

Action* Node::runAction(Action* action) {
    // Added paused while the node is not running, so an action may be set up before the node joins
    // the scene.
    Director::getInstance()->getActionManager()->addAction(action, this, !running_);
    return action;
}
void Node::stopAllActions() {
    Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this);
}
void Node::stopAction(Action* action) {
    Director::getInstance()->getActionManager()->removeAction(action);
}
void Node::stopActionByTag(int tag) {
    Director::getInstance()->getActionManager()->removeActionByTag(tag, this);
}
void Node::stopAllActionsByTag(int tag) {
    Director::getInstance()->getActionManager()->removeAllActionsByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}
size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

void Node::visit(const std::function<void(Node*)>& fn) {
    // This is the live list, not a copy: fn must not add, remove or reorder children of a node
    // whose visit is still in progress.
    const auto& kids = getChildren();
    size_t i = 0;
    // Children with z below 0 come before the node. With z -1, 0 and 2 the order is -1, the node,
    // 0, 2. Visibility is not tested.
    for (; i < kids.size() && kids[i]->localZOrder_ < 0; ++i) kids[i]->visit(fn);
    fn(this);
    for (; i < kids.size(); ++i) kids[i]->visit(fn);
}

void Node::visit() {
    if (RenderTexture* target = RenderTexture::getDrawingTarget()) target->drawNode(this);
}

}  // namespace engine

namespace engine {
Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}
Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return convertToNodeSpaceAR(touch->getLocation());
}
}  // namespace engine
