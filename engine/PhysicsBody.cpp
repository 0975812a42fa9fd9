/*
 * Drives the Chipmunk body behind a node: it keeps mass, velocity, forces and filters in its own
 * fields and copies them to the engine when the body's state allows. The fields outlast a spell as
 * a static body, so switching back to dynamic can restore them. Positions flow both ways:
 * pullFromNode teleports the body when its node was moved, and pushToNode writes simulated motion
 * back and records it, so the next pull sees no change. Shapes and joints are held by reference
 * here, and the node's hooks hand the body to or take it from the scene's world.
 */
#include <chipmunk/chipmunk.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Physics.h"
#include "engine/Scene.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;
// Stands for "no limit" in the velocity limits, and as a moment it keeps a body from turning.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

bool finite(const Vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Sum of the rotations of the node's ancestors below the scene.
float ancestorRotation(const Node* node, const Node* scene) {
    float r = 0;
    // Starts at the parent, so the node's own rotation is left out and callers add it themselves.
    for (const Node* p = node->getParent(); p && p != scene; p = p->getParent()) r += p->getRotation();
    return r;
}

// Takes p from the parent's space to the scene's by way of world space. A node directly under the
// scene, or without a parent, needs no conversion.
Vec2 parentToScene(const Node* node, const Node* scene, const Vec2& p) {
    const Node* parent = node->getParent();
    if (!parent || parent == scene) return p;
    Vec2 w = parent->convertToWorldSpace(p);
    return scene ? scene->convertToNodeSpace(w) : w;
}

// The inverse of parentToScene, with the same shortcut.
Vec2 sceneToParent(const Node* node, const Node* scene, const Vec2& p) {
    const Node* parent = node->getParent();
    if (!parent || parent == scene) return p;
    Vec2 w = scene ? scene->convertToWorldSpace(p) : p;
    return parent->convertToNodeSpace(w);
}

}  // namespace

struct PhysicsBody::Callbacks {
    // Chipmunk calls this for a body in place of its default velocity update at each space step.
    static void velocity(cpBody* b, cpVect gravity, cpFloat damping, cpFloat dt) {
        auto* self = static_cast<PhysicsBody*>(cpBodyGetUserData(b));
        if (!self->gravityEnabled_) gravity = cpvzero;
        // Chipmunk clears a body's force and torque in cpBodyUpdateVelocity, so the lasting force
        // is added again at every step, before that call.
        if (self->force_ != Vec2::ZERO || self->torque_ != 0) {
            cpBodySetForce(b, cpvadd(cpBodyGetForce(b), cpv(self->force_.x, self->force_.y)));
            cpBodySetTorque(b, cpBodyGetTorque(b) + self->torque_);
        }
        cpBodyUpdateVelocity(b, gravity, damping, dt);
        cpVect v = cpBodyGetVelocity(b);
        cpFloat w = cpBodyGetAngularVelocity(b);
        if (self->isDamped()) {
            // The divisor is at least 1, so damping can slow the body but not reverse it, and a
            // negative setting acts as 0. With damping 6 and a step of 1/60 the factor is 1 / 1.1,
            // so a speed of 11 becomes 10.
            v = cpvmult(v, 1.0 / (1.0 + dt * std::max(0.0f, self->linearDamping_)));
            w *= 1.0 / (1.0 + dt * std::max(0.0f, self->angularDamping_));
        }
        cpFloat speed = cpvlength(v);
        // Scales the vector and so keeps its direction: (30, 40) has speed 50, and a limit of 10
        // gives (6, 8). A speed of 0 never gets here, so there is no division by zero.
        if (speed > self->velocityLimit_) v = cpvmult(v, self->velocityLimit_ / speed);
        if (std::fabs(w) > self->angularVelocityLimit_)
            w = w > 0 ? self->angularVelocityLimit_ : -self->angularVelocityLimit_;
        cpBodySetVelocity(b, v);
        cpBodySetAngularVelocity(b, w);
    }
};

PhysicsBody::PhysicsBody() : velocityLimit_(kInfinity), angularVelocityLimit_(kInfinity) {
    setName(kComponentName);
    body_ = cpBodyNew(kDefaultMass, 1);
    cpBodySetUserData(body_, this);
    cpBodySetVelocityUpdateFunc(body_, &Callbacks::velocity);
}

PhysicsBody* PhysicsBody::create() {
    auto* b = new PhysicsBody();
    b->applyMass();
    // The caller gets no reference of its own and must attach or retain the body to keep it.
    b->autorelease();
    return b;
}

PhysicsBody::~PhysicsBody() {
    // Works on a copy, which keeps the joints alive and the loop valid even if detaching changes
    // joints_.
    std::vector<RefPtr<PhysicsJoint>> joints = joints_;
    for (auto& j : joints) j->detachBodies();
    joints.clear();
    for (auto& s : shapes_) s->detach();
    shapes_.clear();
    // Chipmunk needs a body out of its space before it is freed.
    if (cpSpace* space = cpBodyGetSpace(body_)) cpSpaceRemoveBody(space, body_);
    cpBodyFree(body_);
}

void PhysicsBody::setIfFinite(float& field, float v, const char* what, bool positive) {
    // NaN and negative infinity are refused in both modes. With positive set, infinity passes as
    // "no limit" and 0 is accepted too. A refused value leaves the field as it was.
    if (!std::isfinite(v) && !(positive && v == kInfinity)) {
        log("physics: %s %g ignored", what, v);
        return;
    }
    if (positive && v < 0) {
        log("physics: %s %g ignored", what, v);
        return;
    }
    field = v;
}

// ------------------------------------------------------------------ kind and mass

void PhysicsBody::setDynamic(bool dynamic) {
    if (dynamic == dynamic_) return;
    // a sleeping body must wake before its kind changes
    if (dynamic_ && world_) cpBodyActivate(body_);
    dynamic_ = dynamic;
    cpBodySetType(body_, dynamic ? CP_BODY_TYPE_DYNAMIC : CP_BODY_TYPE_STATIC);
    // Chipmunk drops mass and velocity when a body turns static, so both are set again from the
    // fields.
    if (dynamic) {
        applyMass();
        cpBodySetVelocity(body_, cpv(velocity_.x, velocity_.y));
        cpBodySetAngularVelocity(body_, angularVelocity_);
    }
    // A change of kind can make a joint unsolvable, or let a waiting one join.
    refreshJoints();
}

void PhysicsBody::setRotationEnable(bool enable) {
    if (enable == rotationEnabled_) return;
    rotationEnabled_ = enable;
    applyMass();
    refreshJoints();
}

void PhysicsBody::setResting(bool rest) {
    // Remembered even when it cannot act yet; isResting answers from this field until the body is
    // dynamic and in a world.
    resting_ = rest;
    if (!world_ || !dynamic_) return;
    if (rest)
        cpBodySleep(body_);
    else
        cpBodyActivate(body_);
}

bool PhysicsBody::isResting() const {
    if (world_ && dynamic_) return cpBodyIsSleeping(body_);
    return resting_;
}

void PhysicsBody::setMass(float mass) {
    if (!std::isfinite(mass) || mass < 0) {
        log("physics: mass %g ignored", mass);
        return;
    }
    mass_ = mass;
    applyMass();
}

void PhysicsBody::addMass(float mass) {
    if (!std::isfinite(mass)) return;
    // A negative amount subtracts, but not below 0, which means "no mass given": 2 plus -5 gives
    // 0, and the simulation then uses kDefaultMass.
    mass_ = std::max(0.0f, mass_ + mass);
    applyMass();
}

void PhysicsBody::setMoment(float moment) {
    if (!std::isfinite(moment) || moment < 0) {
        log("physics: moment %g ignored", moment);
        return;
    }
    moment_ = moment;
    applyMass();
}

void PhysicsBody::addMoment(float moment) {
    if (!std::isfinite(moment)) return;
    moment_ = std::max(0.0f, moment_ + moment);
    applyMass();
}

float PhysicsBody::getEffectiveMass() const {
    return mass_ > 0 ? mass_ : kDefaultMass;
}

float PhysicsBody::getEffectiveMoment() const {
    if (!rotationEnabled_) return kInfinity;
    if (moment_ > 0) return moment_;
    // the shapes' own geometry at the body's mass, spread evenly
    float m = getEffectiveMass();
    float sum = 0;
    // A mass of 6 over three shapes gives each 2. Without shapes the loop does not run, so nothing
    // is divided by 0, and the mass itself serves as the moment.
    for (const auto& s : shapes_) sum += s->momentFor(m / static_cast<float>(shapes_.size()));
    return std::isfinite(sum) && sum > 0 ? sum : m;
}

void PhysicsBody::applyMass() {
    // Chipmunk refuses mass and moment on a static body; the fields wait until setDynamic(true)
    // calls this again.
    if (!dynamic_) return;
    cpBodySetMass(body_, getEffectiveMass());
    cpBodySetMoment(body_, getEffectiveMoment());
}

// ------------------------------------------------------------------ motion

void PhysicsBody::setPositionOffset(const Vec2& offset) {
    if (!finite(offset)) return;
    positionOffset_ = offset;
    // Makes the next pullFromNode place the body again although the node has not moved.
    synced_ = false;
}

void PhysicsBody::setRotationOffset(float degrees) {
    setIfFinite(rotationOffset_, degrees, "rotationOffset");
    synced_ = false;
}

void PhysicsBody::setVelocity(const Vec2& v) {
    if (!finite(v)) {
        log("physics: non-finite velocity ignored");
        return;
    }
    velocity_ = v;
    // A static body only stores the velocity; setDynamic hands it over later.
    if (dynamic_) cpBodySetVelocity(body_, cpv(v.x, v.y));
}

Vec2 PhysicsBody::getVelocity() const {
    if (!dynamic_) return velocity_;
    cpVect v = cpBodyGetVelocity(body_);
    return Vec2(static_cast<float>(v.x), static_cast<float>(v.y));
}

void PhysicsBody::setAngularVelocity(float w) {
    setIfFinite(angularVelocity_, w, "angularVelocity");
    if (dynamic_) cpBodySetAngularVelocity(body_, angularVelocity_);
}

float PhysicsBody::getAngularVelocity() const {
    return dynamic_ ? static_cast<float>(cpBodyGetAngularVelocity(body_)) : angularVelocity_;
}

void PhysicsBody::applyForce(const Vec2& force, const Vec2& offset) {
    if (!finite(force) || !finite(offset)) {
        log("physics: non-finite force ignored");
        return;
    }
    force_ += force;
    // The 2D cross product, positive counter-clockwise: offset (2, 0) with force (0, 3) adds a
    // torque of 6.
    torque_ += offset.x * force.y - offset.y * force.x;
    // A sleeping body gets no velocity updates, so the force would have no effect until something
    // else woke it.
    if (world_ && dynamic_) cpBodyActivate(body_);
}

void PhysicsBody::resetForces() {
    force_ = Vec2::ZERO;
    torque_ = 0;
}

void PhysicsBody::applyImpulse(const Vec2& impulse, const Vec2& offset) {
    if (!finite(impulse) || !finite(offset) || !dynamic_) return;
    cpBodyApplyImpulseAtLocalPoint(body_, cpv(impulse.x, impulse.y), cpv(offset.x, offset.y));
}

Vec2 PhysicsBody::getPosition() const {
    cpVect p = cpBodyGetPosition(body_);
    return Vec2(static_cast<float>(p.x), static_cast<float>(p.y));
}

float PhysicsBody::getRotation() const {
    // Chipmunk counts radians counter-clockwise and nodes degrees clockwise, hence the sign: an
    // angle of pi/2 reads as -90.
    return static_cast<float>(-cpBodyGetAngle(body_) * 180.0 / kPi);
}

// ------------------------------------------------------------------ filtering

void PhysicsBody::applyFilter() {
    for (auto& s : shapes_) s->applyProperties();
}

void PhysicsBody::setGroup(int group) {
    group_ = group;
    applyFilter();
}

void PhysicsBody::setCategoryBitmask(int mask) {
    category_ = mask;
    applyFilter();
}

void PhysicsBody::setCollisionBitmask(int mask) {
    collision_ = mask;
    applyFilter();
}

// ------------------------------------------------------------------ shapes

PhysicsShape* PhysicsBody::addShape(PhysicsShape* shape, bool addMassAndMoment) {
    if (!shape) return nullptr;
    // The old body may hold the last reference, which removeShape drops.
    RefPtr<PhysicsShape> keep(shape);
    if (PhysicsBody* old = shape->getBody()) {
        if (old == this) return shape;
        // The old body keeps the mass and moment this shape gave it.
        old->removeShape(shape, false);
    }
    shapes_.push_back(shape);
    shape->attach(this);
    if (world_)
        for (cpShape* p : shape->parts_) cpSpaceAddShape(world_->space_, p);
    if (addMassAndMoment && shape->getMass() > 0) {
        mass_ += shape->getMass();
        moment_ += shape->momentFor(shape->getMass());
    }
    // Needed even when no mass was added, since the fallback moment depends on the list of shapes.
    applyMass();
    return shape;
}

void PhysicsBody::removeShape(PhysicsShape* shape, bool reduceMassAndMoment) {
    auto it = std::find_if(shapes_.begin(), shapes_.end(),
                           [&](const RefPtr<PhysicsShape>& s) { return s.get() == shape; });
    if (it == shapes_.end()) return;
    RefPtr<PhysicsShape> keep(shape);
    shapes_.erase(it);
    if (reduceMassAndMoment && shape->getMass() > 0) {
        // The body's mass may have been set below the shape's, so the result is held at 0: 1 minus
        // 3 gives 0.
        mass_ = std::max(0.0f, mass_ - shape->getMass());
        moment_ = std::max(0.0f, moment_ - shape->momentFor(shape->getMass()));
    }
    shape->detach();
    applyMass();
}

void PhysicsBody::removeAllShapes(bool reduceMassAndMoment) {
    // removeShape erases from shapes_, so the loop needs its own copy.
    std::vector<RefPtr<PhysicsShape>> shapes = shapes_;
    for (auto& s : shapes) removeShape(s.get(), reduceMassAndMoment);
}

PhysicsShape* PhysicsBody::getShape(int tag) const {
    for (const auto& s : shapes_)
        if (s->getTag() == tag) return s.get();
    return nullptr;
}

// ------------------------------------------------------------------ joints

void PhysicsBody::refreshJoints() {
    std::vector<RefPtr<PhysicsJoint>> joints = joints_;
    for (auto& j : joints) {
        // A joined joint that can no longer be solved leaves; the others get a chance to join.
        if (j->isJoined() && !j->solvable())
            j->leave();
        else
            j->tryJoin();
    }
}

// ------------------------------------------------------------------ node and world

void PhysicsBody::joinWorldOfNode() {
    Node* node = getOwner();
    Scene* scene = node ? node->getScene() : nullptr;
    // A body placed on the scene node itself joins no world.
    PhysicsWorld* w = scene && scene != node ? scene->getPhysicsWorld() : nullptr;
    if (w && w != world_) w->addBody(this);
}

void PhysicsBody::onEnter() {
    joinWorldOfNode();
}

void PhysicsBody::onExit() {
    if (world_) world_->removeBody(this);
}

void PhysicsBody::onRemove() {
    if (world_) world_->removeBody(this);
}

void PhysicsBody::pullFromNode() {
    Node* node = getOwner();
    if (!node || !world_) return;
    const Vec2& local = node->getPosition();
    float rot = node->getRotation();
    // Unchanged since the last sync, so the simulated state stands. The comparison is exact and
    // uses the node's local values.
    if (synced_ && local == lastPosition_ && rot == lastRotation_) return;
    Scene* scene = world_->getScene();
    Vec2 p = parentToScene(node, scene, local) + positionOffset_;
    float deg = ancestorRotation(node, scene) + rot + rotationOffset_;
    // Leaves synced_ and the last values alone, so the next call tries again.
    if (!finite(p) || !std::isfinite(deg)) return;
    cpBodySetPosition(body_, cpv(p.x, p.y));
    cpBodySetAngle(body_, -deg * kPi / 180.0f);
    // Chipmunk refreshes the bounds of moving shapes at each step but not those of static ones;
    // without this, collisions would still use the old place.
    if (!dynamic_) cpSpaceReindexShapesForBody(world_->space_, body_);
    synced_ = true;
    lastPosition_ = local;
    lastRotation_ = rot;
}

void PhysicsBody::pushToNode() {
    Node* node = getOwner();
    if (!node || !world_ || !dynamic_) return;
    Scene* scene = world_->getScene();
    Vec2 p = getPosition() - positionOffset_;
    node->setPosition(sceneToParent(node, scene, p));
    // With rotation off, the node keeps whatever rotation it was given.
    if (rotationEnabled_) node->setRotation(getRotation() - rotationOffset_ - ancestorRotation(node, scene));
    // Read back from the node, so that the exact comparison in pullFromNode matches what the node
    // really holds.
    lastPosition_ = node->getPosition();
    lastRotation_ = node->getRotation();
    synced_ = true;
}

// ------------------------------------------------------------------ the node's slot

void Node::setPhysicsBody(PhysicsBody* body) {
    PhysicsBody* old = getPhysicsBody();
    if (old == body) return;
    // Keeps the body alive while its previous node lets go of it.
    RefPtr<PhysicsBody> keep(body);
    if (old) removeComponent(old);
    if (!body) return;
    if (Node* prev = body->getOwner())
        if (prev != this && prev->getPhysicsBody() == body) prev->removeComponent(body);
    // getPhysicsBody finds the body by this name, so a renamed one must get it back.
    body->setName(PhysicsBody::kComponentName);
    addComponent(body);
    // Covers a node that is already in a scene; it does nothing if the body is in that world by
    // now.
    body->joinWorldOfNode();
}

PhysicsBody* Node::getPhysicsBody() const {
    // Null when the node has no such component or when one of another type uses the name.
    return dynamic_cast<PhysicsBody*>(getComponent(PhysicsBody::kComponentName));
}

}  // namespace engine
