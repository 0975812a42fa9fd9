/*
 * Runs the Chipmunk space in fixed steps and keeps it matched with the scene's nodes. Each step()
 * drops bodies that no longer belong, pulls state from the nodes, runs as many fixed steps as the
 * saved time allows, and pushes results back after each one. Loops here work on copies of the
 * lists, because removing bodies or joints edits the originals.
 */
#include <chipmunk/chipmunk.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Physics.h"
#include "engine/Scene.h"

namespace engine {

namespace {
// Seconds a body stays still before it sleeps; also lets resting bodies sleep.
constexpr double kSleepTime = 0.5;
}  // namespace

PhysicsWorld::PhysicsWorld() {
    setName(kComponentName);
    space_ = cpSpaceNew();
    cpSpaceSetGravity(space_, cpv(0, -98));
    cpSpaceSetSleepTimeThreshold(space_, kSleepTime);
    cpSpaceSetUserData(space_, this);
}

PhysicsWorld* PhysicsWorld::create() {
    auto* w = new PhysicsWorld();
    w->autorelease();
    return w;
}

PhysicsWorld::~PhysicsWorld() {
    std::vector<RefPtr<PhysicsJoint>> joints = joints_;
    // Joints go before bodies, and the space is freed last, because taking parts out still needs
    // it.
    for (auto& j : joints) j->leave();
    joints.clear();
    std::vector<RefPtr<PhysicsBody>> bodies = bodies_;
    for (auto& b : bodies) removeBody(b.get());
    bodies.clear();
    cpSpaceFree(space_);
}

Scene* PhysicsWorld::getScene() const {
    return dynamic_cast<Scene*>(getOwner());
}

void PhysicsWorld::setGravity(const Vec2& g) {
    if (!std::isfinite(g.x) || !std::isfinite(g.y)) return;
    cpSpaceSetGravity(space_, cpv(g.x, g.y));
}

Vec2 PhysicsWorld::getGravity() const {
    cpVect g = cpSpaceGetGravity(space_);
    return Vec2(static_cast<float>(g.x), static_cast<float>(g.y));
}

void PhysicsWorld::setFixedStep(float seconds) {
    if (std::isfinite(seconds) && seconds > 0) step_ = seconds;
}

void PhysicsWorld::addBody(PhysicsBody* body) {
    if (!body || body->world_ == this) return;
    RefPtr<PhysicsBody> keep(body);
    if (body->world_) body->world_->removeBody(body);
    bodies_.push_back(body);
    body->world_ = this;
    body->synced_ = false;
    cpSpaceAddBody(space_, body->body_);
    // This comes before the shapes are added, as Chipmunk computes a shape's bounds from the
    // body's transform on entry.
    body->pullFromNode();
    for (auto& s : body->shapes_)
        for (cpShape* p : s->parts_) cpSpaceAddShape(space_, p);
    if (body->resting_ && body->dynamic_) cpBodySleep(body->body_);
    std::vector<RefPtr<PhysicsJoint>> joints = body->joints_;
    for (auto& j : joints) j->tryJoin();
}

void PhysicsWorld::removeBody(PhysicsBody* body) {
    if (!body || body->world_ != this) return;
    RefPtr<PhysicsBody> keep(body);
    std::vector<RefPtr<PhysicsJoint>> joints = body->joints_;
    // Constraints point at the cpBody, so they must go first. The joints stay listed on the body
    // and can rejoin when it is added again.
    for (auto& j : joints)
        if (j->world_ == this) j->leave();
    for (auto& s : body->shapes_)
        for (cpShape* p : s->parts_)
            if (cpShapeGetSpace(p) == space_) cpSpaceRemoveShape(space_, p);
    if (cpSpaceContainsBody(space_, body->body_)) cpSpaceRemoveBody(space_, body->body_);
    body->world_ = nullptr;
    bodies_.erase(std::remove_if(bodies_.begin(), bodies_.end(),
                                 [body](const RefPtr<PhysicsBody>& b) { return b.get() == body; }),
                  bodies_.end());
}

void PhysicsWorld::addJoint(PhysicsJoint* joint) {
    if (joint) joint->requestJoin();
}

// Joints still waiting for a world are accepted too, but one joined to another world is left
// alone.
void PhysicsWorld::removeJoint(PhysicsJoint* joint) {
    if (joint && (!joint->world_ || joint->world_ == this)) joint->detachBodies();
}

void PhysicsWorld::update(float dt) {
    if (autoStep_) step(dt);
}

void PhysicsWorld::sweep() {
    Scene* scene = getScene();
    std::vector<RefPtr<PhysicsBody>> bodies = bodies_;
    for (auto& b : bodies) {
        Node* node = b->getOwner();
        if (!node || node->getPhysicsBody() != b.get() || node->getScene() != scene) removeBody(b.get());
    }
}

void PhysicsWorld::step(float dt) {
    if (!std::isfinite(dt) || dt <= 0) return;
    sweep();
    {
        std::vector<RefPtr<PhysicsBody>> bodies = bodies_;
        for (auto& b : bodies) b->pullFromNode();
    }
    accumulator_ += dt;
    // Tolerance for float rounding, so a sum just short of a step still counts. With step_ 0.02
    // and dt 0.05, two steps run, if maxSteps_ permits, and 0.01 carries over.
    const float eps = step_ * 1e-3f;
    int n = 0;
    while (accumulator_ + eps >= step_ && n < maxSteps_) {
        stepOnce();
        accumulator_ -= step_;
        ++n;
    }
    // what one frame cannot catch up is dropped
    if (accumulator_ + eps >= step_ || accumulator_ < 0) accumulator_ = 0;
}

void PhysicsWorld::stepOnce() {
    cpSpaceStep(space_, step_);
    ++steps_;
    std::vector<RefPtr<PhysicsBody>> bodies = bodies_;
    for (auto& b : bodies) b->pushToNode();
}

}  // namespace engine
