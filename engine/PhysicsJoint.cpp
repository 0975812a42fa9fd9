/*
 * Wraps Chipmunk constraints as joints that can be set up before their bodies are in a world. A
 * create function checks its numbers, stores them and passes the joint to finish(), which
 * registers it with both bodies; no constraint exists yet. After requestJoin(), tryJoin() waits
 * until both bodies share a world, then join() runs the kind's build() and adds the resulting
 * parts to the space. leave() frees the parts but keeps the request and settings, so the joint can
 * be built again later, while detachBodies() also cuts it off from its bodies.
 */
#include <chipmunk/chipmunk.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Log.h"
#include "engine/Physics.h"

namespace engine {

namespace {

cpVect cv(const Vec2& v) {
    return cpv(v.x, v.y);
}

bool finite(const Vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

template <class... F>
bool allFinite(F... v) {
    return (std::isfinite(v) && ...);
}

// Distance between two body-space anchors as the bodies stand now.
float anchorDistance(cpBody* a, cpBody* b, const Vec2& anchorA, const Vec2& anchorB) {
    return static_cast<float>(
        cpvdist(cpBodyLocalToWorld(a, cv(anchorA)), cpBodyLocalToWorld(b, cv(anchorB))));
}

}  // namespace

// ------------------------------------------------------------------ base

PhysicsJoint::~PhysicsJoint() {
    // a joined joint is held by its world, so only loose constraints can be left here
    for (cpConstraint* c : parts_) {
        if (cpSpace* s = cpConstraintGetSpace(c)) cpSpaceRemoveConstraint(s, c);
        cpConstraintFree(c);
    }
}

// Takes ownership of a new joint. Deleting it on failure works because init() rejects bad bodies
// before either body's list refers to the joint. On success those two lists hold references, which
// keep the joint alive after the autorelease pool lets go.
template <class J>
J* PhysicsJoint::finish(J* j, PhysicsBody* a, PhysicsBody* b) {
    if (!j->init(a, b)) {
        delete j;
        return nullptr;
    }
    j->autorelease();
    return j;
}

bool PhysicsJoint::init(PhysicsBody* a, PhysicsBody* b) {
    if (!a || !b || a == b) {
        log("physics: %s needs two different bodies", kindName());
        return false;
    }
    // Infinity means no force limit to Chipmunk.
    maxForce_ = std::numeric_limits<float>::infinity();
    bodyA_ = a;
    bodyB_ = b;
    a->joints_.push_back(this);
    b->joints_.push_back(this);
    return true;
}

void PhysicsJoint::setCollisionEnable(bool e) {
    collisionEnabled_ = e;
    for (cpConstraint* c : parts_) cpConstraintSetCollideBodies(c, e);
}

// Zero and infinity are accepted, while NaN and negative values leave the old limit in place. A
// joint without parts receives the stored limit in join().
void PhysicsJoint::setMaxForce(float f) {
    if (std::isnan(f) || f < 0) return;
    maxForce_ = f;
    for (cpConstraint* c : parts_) cpConstraintSetMaxForce(c, f);
}

// Tells whether the solver has something to move. Chipmunk divides by the sum of the bodies'
// inverse masses, or inverse moments for a rotary joint, and two immovable bodies make that sum
// zero. A dynamic body with rotation turned off is therefore enough for a positional joint but not
// for a rotary one.
bool PhysicsJoint::solvable() const {
    if (!bodyA_ || !bodyB_) return false;
    if (isRotary()) {
        auto turns = [](const PhysicsBody* b) { return b->isDynamic() && b->isRotationEnabled(); };
        return turns(bodyA_) || turns(bodyB_);
    }
    return bodyA_->isDynamic() || bodyB_->isDynamic();
}

void PhysicsJoint::requestJoin() {
    if (!bodyA_ || !bodyB_) return;
    requested_ = true;
    tryJoin();
}

// May be called repeatedly, since a joint already in a world returns at once.
// PhysicsWorld::addBody calls it for the joints of an arriving body: if A is added first, that
// attempt stops because B has no world yet, and the attempt made when B arrives completes the
// join.
void PhysicsJoint::tryJoin() {
    if (world_ || !requested_ || !bodyA_ || !bodyB_) return;
    PhysicsWorld* w = bodyA_->getWorld();
    if (!w || w != bodyB_->getWorld()) return;
    if (!solvable()) {
        log("physics: %s between bodies that cannot move left unjoined", kindName());
        return;
    }
    join(w);
}

void PhysicsJoint::join(PhysicsWorld* w) {
    // parts_ has to be empty at this point, which leave() ensures by clearing it; leftovers would
    // be added to the space a second time.
    build(parts_);
    for (cpConstraint* c : parts_) {
        cpConstraintSetUserData(c, this);
        cpConstraintSetCollideBodies(c, collisionEnabled_);
        cpConstraintSetMaxForce(c, maxForce_);
        cpSpaceAddConstraint(w->space_, c);
    }
    world_ = w;
    w->joints_.push_back(this);
}

void PhysicsJoint::leave() {
    for (cpConstraint* c : parts_) {
        // cpConstraintFree does not take a constraint out of its space, so removal must come first
        // or the space would keep a dangling pointer.
        if (cpSpace* s = cpConstraintGetSpace(c)) cpSpaceRemoveConstraint(s, c);
        cpConstraintFree(c);
    }
    parts_.clear();
    if (!world_) return;
    PhysicsWorld* w = world_;
    world_ = nullptr;
    // The world's list may hold the last reference, and the erase below would then destroy this
    // joint while its method is still running.
    RefPtr<PhysicsJoint> keep(this);
    auto& list = w->joints_;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const RefPtr<PhysicsJoint>& j) { return j.get() == this; }),
               list.end());
}

// Ends the joint's link with its bodies. The local reference is needed because leave() and the
// erases below can drop every other one. Once the bodies are null, later requestJoin() and
// tryJoin() calls return without effect.
void PhysicsJoint::detachBodies() {
    RefPtr<PhysicsJoint> keep(this);
    leave();
    requested_ = false;
    for (PhysicsBody* b : {bodyA_, bodyB_}) {
        if (!b) continue;
        auto& list = b->joints_;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [this](const RefPtr<PhysicsJoint>& j) { return j.get() == this; }),
                   list.end());
    }
    bodyA_ = bodyB_ = nullptr;
}

void PhysicsJoint::removeFromWorld() {
    detachBodies();
}

// ------------------------------------------------------------------ kinds

PhysicsJointDistance* PhysicsJointDistance::create(PhysicsBody* a, PhysicsBody* b, const Vec2& anchorA,
                                                   const Vec2& anchorB) {
    if (!finite(anchorA) || !finite(anchorB)) return nullptr;
    auto* j = new PhysicsJointDistance();
    j->anchorA_ = anchorA;
    j->anchorB_ = anchorB;
    return finish(j, a, b);
}

void PhysicsJointDistance::setDistance(float d) {
    if (!std::isfinite(d) || d < 0) return;
    distance_ = d;
    distanceSet_ = true;
    if (cpConstraint* c = part(0)) cpPinJointSetDist(c, d);
}

// While joined, the length comes from Chipmunk, which may have measured it itself. Otherwise the
// stored field is returned, not the current spacing of the bodies.
float PhysicsJointDistance::getDistance() const {
    if (cpConstraint* c = part(0)) return static_cast<float>(cpPinJointGetDist(c));
    return distance_;
}

void PhysicsJointDistance::build(std::vector<cpConstraint*>& out) {
    cpConstraint* c =
        cpPinJointNew(getBodyA()->getCpBody(), getBodyB()->getCpBody(), cv(anchorA_), cv(anchorB_));
    // cpPinJointNew takes its length from where the anchors are now, so with no explicit distance
    // the spacing at join time is kept. Anchors 50 apart stay 50 apart, but after setDistance(30)
    // they are drawn to 30.
    if (distanceSet_) cpPinJointSetDist(c, distance_);
    out.push_back(c);
}

PhysicsJointFixed* PhysicsJointFixed::create(PhysicsBody* a, PhysicsBody* b, const Vec2& anchor) {
    if (!finite(anchor)) return nullptr;
    auto* j = new PhysicsJointFixed();
    j->anchor_ = anchor;
    return finish(j, a, b);
}

void PhysicsJointFixed::build(std::vector<cpConstraint*>& out) {
    cpBody* a = getBodyA()->getCpBody();
    cpBody* b = getBodyB()->getCpBody();
    // The pivot is a world point that Chipmunk converts to an anchor on each body right here, so
    // it is matched against where the bodies stand at the join, not at creation.
    out.push_back(cpPivotJointNew(a, b, cv(anchor_)));
    auto turns = [](const PhysicsBody* x) { return x->isDynamic() && x->isRotationEnabled(); };
    // The gear part locks the relative angle at its present value: with A at 0.2 and B at 0.5
    // radians the phase is 0.3. It is left out when neither body can turn, as the solver would
    // then divide by a zero sum of inverse moments.
    if (turns(getBodyA()) || turns(getBodyB()))
        out.push_back(cpGearJointNew(a, b, cpBodyGetAngle(b) - cpBodyGetAngle(a), 1.0));
}

PhysicsJointGear* PhysicsJointGear::create(PhysicsBody* a, PhysicsBody* b, float phase, float ratio) {
    // Chipmunk uses the inverse of the ratio, so zero cannot be allowed.
    if (!allFinite(phase, ratio) || ratio == 0) {
        log("physics: JointGear with ratio %g skipped", ratio);
        return nullptr;
    }
    auto* j = new PhysicsJointGear();
    j->phase_ = phase;
    j->ratio_ = ratio;
    return finish(j, a, b);
}

void PhysicsJointGear::build(std::vector<cpConstraint*>& out) {
    out.push_back(cpGearJointNew(getBodyA()->getCpBody(), getBodyB()->getCpBody(), phase_, ratio_));
}

PhysicsJointGroove* PhysicsJointGroove::create(PhysicsBody* a, PhysicsBody* b, const Vec2& grooveA,
                                               const Vec2& grooveB, const Vec2& anchorB) {
    if (!finite(grooveA) || !finite(grooveB) || !finite(anchorB)) return nullptr;
    auto* j = new PhysicsJointGroove();
    j->grooveA_ = grooveA;
    j->grooveB_ = grooveB;
    j->anchorB_ = anchorB;
    return finish(j, a, b);
}

void PhysicsJointGroove::build(std::vector<cpConstraint*>& out) {
    // The groove ends are in body A's space and the anchor in body B's, so the slot moves and
    // turns with A while B's anchor slides along it.
    out.push_back(cpGrooveJointNew(getBodyA()->getCpBody(), getBodyB()->getCpBody(), cv(grooveA_),
                                   cv(grooveB_), cv(anchorB_)));
}

PhysicsJointLimit* PhysicsJointLimit::create(PhysicsBody* a, PhysicsBody* b, const Vec2& anchorA,
                                             const Vec2& anchorB) {
    if (!finite(anchorA) || !finite(anchorB)) return nullptr;
    auto* j = new PhysicsJointLimit();
    j->anchorA_ = anchorA;
    j->anchorB_ = anchorB;
    return finish(j, a, b);
}

// The setters ignore non-finite limits: a bad min keeps the field's initial value, and a bad max
// leaves maxSet_ false, so build() measures it.
PhysicsJointLimit* PhysicsJointLimit::create(PhysicsBody* a, PhysicsBody* b, const Vec2& anchorA,
                                             const Vec2& anchorB, float min, float max) {
    PhysicsJointLimit* j = create(a, b, anchorA, anchorB);
    if (!j) return nullptr;
    j->setMin(min);
    j->setMax(max);
    return j;
}

void PhysicsJointLimit::setMin(float min) {
    if (!std::isfinite(min)) return;
    min_ = min;
    if (cpConstraint* c = part(0)) cpSlideJointSetMin(c, min);
}

void PhysicsJointLimit::setMax(float max) {
    if (!std::isfinite(max)) return;
    max_ = max;
    maxSet_ = true;
    if (cpConstraint* c = part(0)) cpSlideJointSetMax(c, max);
}

void PhysicsJointLimit::build(std::vector<cpConstraint*>& out) {
    cpBody* a = getBodyA()->getCpBody();
    cpBody* b = getBodyB()->getCpBody();
    // With no explicit maximum, the present anchor distance is used and measured again on each
    // join. Unrotated bodies at (0,0) and (30,40) with zero anchors give 50.
    if (!maxSet_) max_ = anchorDistance(a, b, anchorA_, anchorB_);
    out.push_back(cpSlideJointNew(a, b, cv(anchorA_), cv(anchorB_), min_, max_));
}

PhysicsJointMotor* PhysicsJointMotor::create(PhysicsBody* a, PhysicsBody* b, float rate) {
    if (!allFinite(rate)) return nullptr;
    auto* j = new PhysicsJointMotor();
    j->rate_ = rate;
    return finish(j, a, b);
}

void PhysicsJointMotor::setRate(float r) {
    if (!std::isfinite(r)) return;
    rate_ = r;
    if (cpConstraint* c = part(0)) cpSimpleMotorSetRate(c, r);
}

void PhysicsJointMotor::build(std::vector<cpConstraint*>& out) {
    out.push_back(cpSimpleMotorNew(getBodyA()->getCpBody(), getBodyB()->getCpBody(), rate_));
}

PhysicsJointPin* PhysicsJointPin::create(PhysicsBody* a, PhysicsBody* b, const Vec2& anchor) {
    if (!finite(anchor)) return nullptr;
    auto* j = new PhysicsJointPin();
    j->anchor_ = anchor;
    return finish(j, a, b);
}

void PhysicsJointPin::build(std::vector<cpConstraint*>& out) {
    // With a pivot alone, and no gear part as in the fixed joint, the bodies can still turn about
    // the shared world point.
    out.push_back(cpPivotJointNew(getBodyA()->getCpBody(), getBodyB()->getCpBody(), cv(anchor_)));
}

PhysicsJointRatchet* PhysicsJointRatchet::create(PhysicsBody* a, PhysicsBody* b, float phase, float ratchet) {
    // Chipmunk divides the relative angle by the ratchet step to find the current tooth, so the
    // step must not be zero. Its sign may be either and sets the direction that turns freely.
    if (!allFinite(phase, ratchet) || ratchet == 0) {
        log("physics: JointRatchet with ratchet %g skipped", ratchet);
        return nullptr;
    }
    auto* j = new PhysicsJointRatchet();
    j->phase_ = phase;
    j->ratchet_ = ratchet;
    return finish(j, a, b);
}

void PhysicsJointRatchet::build(std::vector<cpConstraint*>& out) {
    out.push_back(cpRatchetJointNew(getBodyA()->getCpBody(), getBodyB()->getCpBody(), phase_, ratchet_));
}

PhysicsJointRotaryLimit* PhysicsJointRotaryLimit::create(PhysicsBody* a, PhysicsBody* b, float min,
                                                         float max) {
    if (!allFinite(min, max)) return nullptr;
    auto* j = new PhysicsJointRotaryLimit();
    j->min_ = min;
    j->max_ = max;
    return finish(j, a, b);
}

void PhysicsJointRotaryLimit::build(std::vector<cpConstraint*>& out) {
    // The limits apply to B's angle minus A's, in radians. With -0.5 and 0.5 and A at 1.0, B can
    // turn between 0.5 and 1.5.
    out.push_back(cpRotaryLimitJointNew(getBodyA()->getCpBody(), getBodyB()->getCpBody(), min_, max_));
}

PhysicsJointRotarySpring* PhysicsJointRotarySpring::create(PhysicsBody* a, PhysicsBody* b, float stiffness,
                                                           float damping) {
    if (!allFinite(stiffness, damping)) return nullptr;
    auto* j = new PhysicsJointRotarySpring();
    j->stiffness_ = stiffness;
    j->damping_ = damping;
    return finish(j, a, b);
}

void PhysicsJointRotarySpring::build(std::vector<cpConstraint*>& out) {
    cpBody* a = getBodyA()->getCpBody();
    cpBody* b = getBodyB()->getCpBody();
    out.push_back(cpDampedRotarySpringNew(a, b, cpBodyGetAngle(b) - cpBodyGetAngle(a), stiffness_, damping_));
}

PhysicsJointSpring* PhysicsJointSpring::create(PhysicsBody* a, PhysicsBody* b, const Vec2& anchorA,
                                               const Vec2& anchorB, float stiffness, float damping) {
    if (!finite(anchorA) || !finite(anchorB) || !allFinite(stiffness, damping)) return nullptr;
    auto* j = new PhysicsJointSpring();
    j->anchorA_ = anchorA;
    j->anchorB_ = anchorB;
    j->stiffness_ = stiffness;
    j->damping_ = damping;
    return finish(j, a, b);
}

void PhysicsJointSpring::build(std::vector<cpConstraint*>& out) {
    cpBody* a = getBodyA()->getCpBody();
    cpBody* b = getBodyB()->getCpBody();
    // The rest length is the anchor distance at the join, so the spring starts relaxed and a later
    // rejoin takes a new rest length.
    out.push_back(cpDampedSpringNew(a, b, cv(anchorA_), cv(anchorB_),
                                    anchorDistance(a, b, anchorA_, anchorB_), stiffness_, damping_));
}

}  // namespace engine
