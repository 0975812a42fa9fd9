/*
 * Builds the fishing game's sprites and turns moving ones along their path. Fish come from a
 * layout whose controller plays the animations, while nets, bullets and cannons come from sprite
 * frames numbered by level. Turning works from successive positions: a fish compares its place
 * with the last one seen, and the curve action compares the points before and after its own step.
 * The Fishing, net, bullet and cannon objects are holders beside the scene; only the nodes they
 * make are added to a parent.
 */
#include "modules/fishing/FishSprites.h"

#include <cstdio>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "framework/cce/CCEAnimation.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "modules/fishing/FishRules.h"

namespace {
fish::Pt pt(const engine::Vec2& v) {
    return {v.x, v.y};
}

// The number fills the format, so icon_wang_%d.png with 3 looks up icon_wang_3.png. Asking the
// cache first turns a missing frame into a log entry and a null, on which the callers return
// before changing their own state.
engine::Sprite* frameSprite(const char* format, int n) {
    char name[64];
    snprintf(name, sizeof name, format, n);
    if (!engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        engine::log("fishing: no frame %s", name);
        return nullptr;
    }
    return engine::Sprite::createWithSpriteFrameName(name);
}
}  // namespace

// ---- Fishing

Fishing* Fishing::create() {
    auto* f = new Fishing();
    // The caller gets an autoreleased object and must retain it to keep it beyond the current
    // pool.
    f->autorelease();
    return f;
}

engine::Node* Fishing::createFishing(engine::Node* parent, const engine::Vec2& position, int kind) {
    // The random choice has to come before the range check, which would otherwise turn -1 into
    // kind 1.
    if (kind == -1) kind = fish::randomKind();
    if (kind > fish::kMaxKind || kind < 0) kind = 1;
    kind_ = kind;
    auto* node =
        dynamic_cast<engine::Node*>(cce::CCEDirector::load(nullptr, fish::kindLayout(kind), nullptr));
    if (!node) return nullptr;
    node_ = node;
    node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Set before addChild, so that a controller entering the scene records this position as its
    // last one and does not take the placement for a movement.
    node->setPosition(position);
    last_ = position;
    for (engine::Component* c : node->getComponents()) {
        if (auto* ctl = dynamic_cast<FISHActionController*>(c)) {
            controller_ = ctl;
            break;
        }
    }
    if (parent) parent->addChild(node, 2);
    fishingAction(1);
    caught_ = false;
    skillMark_ = 0;
    return node;
}

void Fishing::fishingAction(int which) {
    if (!controller_) return;
    if (which == 1) controller_->play("swimming");
    if (which == 2) controller_->play("die");
}

void Fishing::Myupdate(float) {
    if (!node_) return;
    engine::Vec2 p = node_->getPosition();
    // Turning only after a real move keeps the old heading while the fish rests; headingFor would
    // return 0 for two equal points.
    if (p.x != last_.x || p.y != last_.y) {
        heading_ = fish::headingFor(pt(last_), pt(p));
        last_ = p;
    }
    node_->setRotation(heading_);
}

// ---- FISHActionController

CCE_IMPLEMENT_CLASS(FISHActionController)

FISHActionController::~FISHActionController() {
    // The scheduled callback captures this, so it must not outlive the controller. The flag is
    // still set here only if onExit has not run since the last onEnter.
    if (scheduled_) engine::Director::getInstance()->getScheduler()->unschedule("fishRotion", this);
}

void FISHActionController::onEnter() {
    cce::CCEController::onEnter();
    heading_ = 0;
    // Starting from the current position keeps the first tick from computing a heading out of a
    // stale point after the node enters again.
    if (getOwner()) last_ = getOwner()->getPosition();
    scheduled_ = true;
    // An interval of 0 runs the callback every frame; the key and this together identify it for
    // unschedule.
    engine::Director::getInstance()->getScheduler()->schedule([this](float dt) { fishRotion(dt); }, this, 0,
                                                              false, "fishRotion");
}

void FISHActionController::onExit() {
    engine::Director::getInstance()->getScheduler()->unschedule("fishRotion", this);
    scheduled_ = false;
    cce::CCEController::onExit();
}

void FISHActionController::fishRotion(float) {
    engine::Node* node = getOwner();
    if (!node) return;
    engine::Vec2 p = node->getPosition();
    if (p.x != last_.x || p.y != last_.y) {
        heading_ = fish::headingFor(pt(last_), pt(p));
        last_ = p;
    }
    node->setRotation(heading_);
}

void FISHActionController::play(const std::string& name) {
    if (!m_reader) return;
    if (auto* manager = dynamic_cast<cce::CCEAnimationManager*>(m_reader->getAnimationManager())) {
        manager->playAnimation(name);
    }
}

// ---- FishingNet

FishingNet* FishingNet::create(int level, const engine::Vec2& position, engine::Node* parent) {
    engine::Sprite* sprite = frameSprite("icon_wang_%d.png", level);
    if (!sprite) return nullptr;
    auto* net = new FishingNet();
    // Only the sprite joins the parent, so nothing in the scene holds the net itself and the
    // caller must retain it. Its sprite_ is a plain pointer and does not keep the sprite alive.
    net->autorelease();
    net->level_ = level;
    net->sprite_ = sprite;
    sprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    sprite->setPosition(position);
    if (parent) parent->addChild(sprite, 10);
    return net;
}

// ---- BulleSprite

BulleSprite* BulleSprite::create() {
    static BulleSprite* shared = [] {
        auto* b = new BulleSprite();
        return b;  // kept for the process
    }();
    return shared;
}

engine::Sprite* BulleSprite::createBulleSprite(int level, engine::Node* parent,
                                               const engine::Vec2& position) {
    engine::Sprite* sprite = frameSprite("icon_zidan_%d.png", level);
    if (!sprite) return nullptr;
    // The shared instance remembers just the latest bullet, so with several in flight the returned
    // pointer is the one to keep. The tag set below lets each sprite carry its own level.
    level_ = level;
    sprite_ = sprite;
    sprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    sprite->setPosition(position);
    sprite->setTag(level);
    if (parent) parent->addChild(sprite, 9);
    return sprite;
}

// ---- BatterySprite

BatterySprite* BatterySprite::create() {
    static BatterySprite shared;
    // Runs on every call, not just on the first, although the instance itself is built once.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("image/game0.plist");
    return &shared;
}

engine::Sprite* BatterySprite::createBatterySprite(int level, engine::Node* parent,
                                                   const engine::Vec2& position) {
    engine::Sprite* sprite = frameSprite("icon_paotai_%d.png", level);
    if (!sprite) return nullptr;
    level_ = level;
    sprite_ = sprite;
    sprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    sprite->setPosition(position);
    if (parent) parent->addChild(sprite, 10);
    return sprite;
}

// ---- ArrowPathBezier

ArrowPathBezier* ArrowPathBezier::create(float duration, const _ccQuadBezierConfig& config) {
    auto* a = new ArrowPathBezier();
    a->initWithDuration(duration);
    a->quad_ = config;
    // The base class takes a cubic curve, so the single control point fills both of its slots. The
    // motion itself is computed in update from quad_, which clone also passes on.
    a->config_.endPosition = config.endPosition;
    a->config_.controlPoint_1 = config.controlPoint;
    a->config_.controlPoint_2 = config.controlPoint;
    a->autorelease();
    return a;
}

void ArrowPathBezier::startWithTarget(engine::Node* target) {
    engine::BezierBy::startWithTarget(target);
}

void ArrowPathBezier::update(float t) {
    engine::Node* target = getTarget();
    if (!target) return;
    const engine::Vec2& c = quad_.controlPoint;
    const engine::Vec2& e = quad_.endPosition;
    // Weights of a quadratic curve whose start is the origin. At t = 0.5 they are 0.5 and 0.25, so
    // control point (100, 200) and end (200, 0) give the offset (100, 100).
    float a = 2 * t * (1 - t);
    float b = t * t;
    engine::Vec2 old = target->getPosition();
    // Any shift made by something else since the last step is added to the start, so this action
    // can run together with other moves instead of overwriting them.
    start_ = start_ + (old - previous_);
    engine::Vec2 next = start_ + engine::Vec2(a * c.x + b * e.x, a * c.y + b * e.y);
    target->setPosition(next);
    previous_ = next;
    // Skipped at t = 0, where the curve has not left its start and there is no direction to turn
    // to.
    if (t > 0) target->setRotation(fish::headingFor(pt(old), pt(next)));
}

ArrowPathBezier* ArrowPathBezier::clone() const {
    return create(getDuration(), quad_);
}
