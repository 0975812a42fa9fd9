#include "engine/Scene.h"

#include "engine/Director.h"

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
    if (physicsWorld_) return true;
    physicsWorld_ = PhysicsWorld::create();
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

}  // namespace engine
