/*
 * Sets up full-window scenes and layers, and connects a layer's virtual input handlers to the
 * event dispatcher. A scene may own a physics world, which is also added to it as a component. For
 * a layer, the listener pointers are themselves the on/off state: a switch creates, retains and
 * registers a listener, or unregisters and releases it. The touch mode and swallow flag outlive
 * the listener and are applied when the next one is made.
 */
#include "engine/Scene.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"

namespace engine {

Scene::Scene() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
}

Scene* Scene::create() {
    auto* s = new Scene();
    s->init();
    s->autorelease();
    return s;
}

Scene* Scene::createWithPhysics() {
    auto* s = new Scene();
    s->initWithPhysics();
    s->autorelease();
    return s;
}

Scene::~Scene() {
    if (physicsWorld_) physicsWorld_->release();
}

bool Scene::initWithPhysics() {
    // A second call keeps the existing world, so its reference is not lost.
    if (physicsWorld_) return true;
    physicsWorld_ = PhysicsWorld::create();
    // This reference belongs to the scene and is given back in the destructor.
    physicsWorld_->retain();
    addComponent(physicsWorld_);
    return true;
}

Layer::Layer() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
}

Layer* Layer::create() {
    auto* l = new Layer();
    l->init();
    l->autorelease();
    return l;
}

Layer::~Layer() {
    // the node's destructor removes the listeners from the dispatcher
    if (touchListener_) touchListener_->release();
    if (keyboardListener_) keyboardListener_->release();
}

// Takes the pointer by reference so that clearing it also switches the isEnabled-style getters to
// false. Unregistering comes before the release, while the listener is certain to be alive.
void Layer::dropListener(EventListener*& l) {
    if (!l) return;
    if (l->isRegistered()) Director::getInstance()->getEventDispatcher()->removeEventListener(l);
    l->release();
    l = nullptr;
}

// Expects touchListener_ to be null, since the old pointer would be overwritten without a release.
// Both callers make sure of that.
void Layer::addTouchListener() {
    EventListener* l = nullptr;
    if (touchMode_ == TouchMode::ONE_BY_ONE) {
        auto* one = EventListenerTouchOneByOne::create();
        one->setSwallowTouches(swallowsTouches_);
        // The lambdas hold a plain pointer to the layer and call virtual methods, so overrides in
        // subclasses are reached.
        one->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        one->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        one->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        one->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        l = one;
    } else {
        auto* all = EventListenerTouchAllAtOnce::create();
        all->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
        all->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
        all->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
        all->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) {
            onTouchesCancelled(t, e);
        };
        l = all;
    }
    l->retain();
    touchListener_ = l;
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, this);
}

void Layer::setTouchEnabled(bool enabled) {
    // Enabling twice would otherwise register a second listener and lose the first.
    if (enabled == isTouchEnabled()) return;
    if (enabled)
        addTouchListener();
    else
        dropListener(touchListener_);
}

void Layer::setTouchMode(TouchMode mode) {
    if (mode == touchMode_) return;
    touchMode_ = mode;
    // The modes need different listener types, so an active listener is rebuilt. With touch off,
    // only the mode is recorded.
    if (touchListener_) {
        dropListener(touchListener_);
        addTouchListener();
    }
}

void Layer::setSwallowsTouches(bool swallow) {
    swallowsTouches_ = swallow;
    // The cast gives null both with touch off and in all-at-once mode; the stored flag then waits
    // for the next one-by-one listener.
    if (auto* one = dynamic_cast<EventListenerTouchOneByOne*>(touchListener_))
        one->setSwallowTouches(swallow);
}

void Layer::setKeyboardEnabled(bool enabled) {
    if (enabled == isKeyboardEnabled()) return;
    if (!enabled) {
        dropListener(keyboardListener_);
        return;
    }
    auto* k = EventListenerKeyboard::create();
    k->onKeyPressed = [this](int code, Event* e) { onKeyPressed(code, e); };
    k->onKeyReleased = [this](int code, Event* e) { onKeyReleased(code, e); };
    k->retain();
    keyboardListener_ = k;
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(k, this);
}

}  // namespace engine
