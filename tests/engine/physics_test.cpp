/*
 * Checks how physics bodies, joints and the world follow the scene tree. A body belongs to a node
 * and enters the world when the node is under a scene that has one; a joint joins when both its
 * bodies are in a world and at least one can move in the way it constrains, and otherwise waits.
 * Each frame, node moves are passed to the bodies, the world advances in fixed steps of 1/60 s,
 * and the results are written back to the nodes. Most expectations are plain mechanics under
 * gravity of 98 downwards, with tolerances for the stepping. The fixture's scene must be running
 * before frames have any effect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "tests/support/TestSupport.h"

using namespace engine;

namespace {

class PhysicsTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::createWithPhysics();
        Director::getInstance()->runWithScene(scene);
        // The scene becomes the running one during this frame. Nodes added by a test afterwards
        // enter a live scene and its world straight away.
        testsupport::stepFrames(1);
        // A fatal failure in SetUp makes the test framework skip the test body, so tests may use
        // scene and world without checking them.
        ASSERT_EQ(Director::getInstance()->getRunningScene(), scene);
        world = scene->getPhysicsWorld();
        ASSERT_NE(world, nullptr);
    }

    // A node at p with a body and a circle of radius 10 (density 1).
    Node* bodyNode(const Vec2& p, bool dynamic, Node* parent = nullptr) {
        Node* n = Node::create();
        n->setPosition(p);
        PhysicsBody* b = PhysicsBody::create();
        b->setDynamic(dynamic);
        b->addShape(PhysicsShape::createCircle(10, PhysicsMaterial(1, 0, 0)));
        // The body is complete before the node is added to the tree, so it enters the world with
        // its shape and mass in place. With a parent outside the scene it stays without a world,
        // which the joint test uses.
        n->setPhysicsBody(b);
        (parent ? parent : scene)->addChild(n);
        return n;
    }

    Scene* scene = nullptr;
    // Borrowed from the scene and valid as long as the scene is.
    PhysicsWorld* world = nullptr;
};

// False if either component is NaN or infinite, which is how a broken simulation shows itself.
bool finite(const Vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

TEST_F(PhysicsTest, DynamicBodyFallsAndItsNodeFollows) {
    Node* n = bodyNode(Vec2(200, 400), true);
    Node* fixed = bodyNode(Vec2(400, 400), false);
    ASSERT_EQ(n->getPhysicsBody()->getWorld(), world);
    testsupport::stepFrames(60);
    // one second under gravity 98: about 49 down, sideways nothing
    EXPECT_NEAR(n->getPositionY(), 400 - 49, 2.0);
    EXPECT_FLOAT_EQ(n->getPositionX(), 200);
    // Constant gravity gives speed 98 x 1 = 98 after a second and a fall of half of 98, hence 49.
    // The margin of 2 covers the error of integrating in steps.
    EXPECT_NEAR(n->getPhysicsBody()->getVelocity().y, -98, 2.0);
    EXPECT_EQ(fixed->getPosition(), Vec2(400, 400));
    // Sixty frames give exactly sixty steps, so the frame run in SetUp added none.
    EXPECT_EQ(world->getStepCount(), 60u);
}

TEST_F(PhysicsTest, WorldStepsAtAFixedStepWhateverTheFrameDelta) {
    bodyNode(Vec2(0, 0), true);
    // Each frame of 1/30 s covers two steps, which makes six.
    testsupport::stepFrames(3, 1.0f / 30);
    EXPECT_EQ(world->getStepCount(), 6u);
    // Half a step per frame isn't lost but carried over, so four such frames add two steps and the
    // count reaches 8.
    testsupport::stepFrames(4, 1.0f / 120);
    EXPECT_EQ(world->getStepCount(), 8u);
    // a frame far too long takes at most the cap and drops the rest
    world->setMaxStepsPerFrame(4);
    // One second would need 60 steps. Four are taken, giving 12, and the other 56 are discarded
    // instead of being carried over; otherwise the next frame would again run to the cap and not
    // add a single step.
    testsupport::stepFrames(1, 1.0f);
    EXPECT_EQ(world->getStepCount(), 12u);
    testsupport::stepFrames(1, 1.0f / 60);
    EXPECT_EQ(world->getStepCount(), 13u);
}

TEST_F(PhysicsTest, BodyRestsOnAStaticEdge) {
    Node* ground = Node::create();
    auto* gb = PhysicsBody::create();
    gb->setDynamic(false);
    gb->addShape(PhysicsShape::createEdgeSegment(Vec2(-500, 0), Vec2(500, 0), PhysicsMaterial(0, 0, 1), 2));
    ground->setPhysicsBody(gb);
    ground->setPosition(300, 100);
    scene->addChild(ground);
    Node* box = Node::create();
    auto* bb = PhysicsBody::create();
    // The shape is added without its mass, so the box falls with the default mass of the body.
    bb->addShape(PhysicsShape::createBox(Size(20, 20), PhysicsMaterial(1, 0, 1)), false);
    box->setPhysicsBody(bb);
    box->setPosition(300, 160);
    scene->addChild(box);
    // From 160 to the resting height of 100 + 10 + 1 = 111 is a fall of 49, which takes one
    // second. The other three seconds let the contact settle.
    testsupport::stepFrames(240);
    // the box's centre ends half its height plus half the border above the ground
    EXPECT_NEAR(box->getPositionY(), 111, 1.5);
}

TEST_F(PhysicsTest, CollisionBitmaskLetsABodyFallThrough) {
    Node* ground = Node::create();
    auto* gb = PhysicsBody::create();
    gb->setDynamic(false);
    gb->addShape(PhysicsShape::createEdgeSegment(Vec2(-500, 0), Vec2(500, 0)));
    ground->setPhysicsBody(gb);
    ground->setPosition(300, 100);
    scene->addChild(ground);
    Node* n = bodyNode(Vec2(300, 130), true);
    // With no bit in common with the ground's category the pair doesn't collide. Two seconds of
    // free fall would take the node to about 130 - 196 = -66, while a body that had landed would
    // rest near 110.
    n->getPhysicsBody()->setCollisionBitmask(0);
    testsupport::stepFrames(120);
    EXPECT_LT(n->getPositionY(), 60);
}

TEST_F(PhysicsTest, PinnedBodySwingsAboutItsAnchor) {
    Node* pivot = bodyNode(Vec2(300, 400), false);
    Node* bob = bodyNode(Vec2(400, 400), true);
    // The anchor is given in world coordinates and lies at the pivot's centre, so the bob hangs on
    // an arm of 100.
    auto* pin = PhysicsJointPin::create(pivot->getPhysicsBody(), bob->getPhysicsBody(), Vec2(300, 400));
    ASSERT_NE(pin, nullptr);
    world->addJoint(pin);
    EXPECT_TRUE(pin->isJoined());
    float lowest = 400;
    for (int i = 0; i < 120; ++i) {
        testsupport::stepFrames(1);
        lowest = std::min(lowest, bob->getPositionY());
        // The distance is checked on each frame because a joint could stretch during the swing and
        // recover by the end. The start is level with the pivot and the lowest point of the arc is
        // at 300.
        ASSERT_NEAR(bob->getPosition().distance(Vec2(300, 400)), 100, 1.5) << "frame " << i;
    }
    EXPECT_LT(lowest, 320);  // swung down towards the bottom of the arc
    EXPECT_EQ(pivot->getPosition(), Vec2(300, 400));
    EXPECT_NE(bob->getRotation(), 0);  // turned as it swung
}

TEST_F(PhysicsTest, JointOfBodiesOutsideAWorldJoinsOnceTheyEnterOne) {
    Node* holder = Node::create();
    // Keeps the holder alive on its own. Later the pool has drained and the scene is the sole
    // other owner, so taking the holder out would otherwise destroy it before it is added again.
    holder->retain();
    Node* pivot = bodyNode(Vec2(300, 400), false, holder);
    Node* bob = bodyNode(Vec2(400, 400), true, holder);
    EXPECT_EQ(pivot->getPhysicsBody()->getWorld(), nullptr);
    auto* pin = PhysicsJointPin::create(pivot->getPhysicsBody(), bob->getPhysicsBody(), Vec2(300, 400));
    // There is no world to add the joint to yet, so the joint is asked to wait for its bodies
    // instead of going through addJoint.
    pin->requestJoin();
    EXPECT_TRUE(pin->isPending());

    scene->addChild(holder);
    // Adding the holder brings both bodies into the world and completes the joint within the same
    // call; no frame is needed.
    EXPECT_TRUE(pin->isJoined());
    testsupport::stepFrames(30);
    EXPECT_LT(bob->getPositionY(), 400);
    EXPECT_NEAR(bob->getPosition().distance(Vec2(300, 400)), 100, 1.5);

    // out of the scene the joint waits again, and joins once more on return
    holder->removeFromParentAndCleanup(false);
    EXPECT_TRUE(pin->isPending());
    // Leaving the scene takes the bodies out of the world, which is why the joint has to go back
    // to waiting and can't stay in the simulation.
    EXPECT_TRUE(world->getBodies().empty());
    scene->addChild(holder);
    EXPECT_TRUE(pin->isJoined());
    testsupport::stepFrames(30);
    EXPECT_NEAR(bob->getPosition().distance(Vec2(300, 400)), 100, 1.5);
    holder->release();
}

TEST_F(PhysicsTest, BodyAddedToANodeInAPhysicsSceneJoinsAtOnceEvenBeforeRunning) {
    Scene* other = Scene::createWithPhysics();
    // This scene is never run, so the director holds no reference and the test keeps its own until
    // the end.
    other->retain();
    Node* n = Node::create();
    other->addChild(n);
    auto* b = PhysicsBody::create();
    n->setPhysicsBody(b);
    // Whether a body joins depends on the tree above the node, not on whether the scene is
    // running.
    EXPECT_EQ(b->getWorld(), other->getPhysicsWorld());
    // replacing the body takes the old one out
    auto* b2 = PhysicsBody::create();
    n->setPhysicsBody(b2);
    // The replaced body can still be read because no frame has passed to drain the pool. The count
    // of 1 below shows that the new one took its place and wasn't added beside it.
    EXPECT_EQ(b->getWorld(), nullptr);
    EXPECT_EQ(n->getPhysicsBody(), b2);
    ASSERT_EQ(other->getPhysicsWorld()->getBodies().size(), 1u);
    other->release();
}

TEST_F(PhysicsTest, SceneWithoutPhysicsHasNoWorld) {
    Scene* plain = Scene::create();
    EXPECT_EQ(plain->getPhysicsWorld(), nullptr);
    Node* n = Node::create();
    plain->addChild(n);
    n->setPhysicsBody(PhysicsBody::create());
    EXPECT_EQ(n->getPhysicsBody()->getWorld(), nullptr);
}

TEST_F(PhysicsTest, MovingTheNodeMovesTheBody) {
    Node* n = bodyNode(Vec2(100, 100), false);
    // A static body isn't moved by the simulation, so its new place can come just from the node.
    n->setPosition(250, 260);
    testsupport::stepFrames(1);
    EXPECT_EQ(n->getPhysicsBody()->getPosition(), Vec2(250, 260));
    Node* d = bodyNode(Vec2(100, 500), true);
    testsupport::stepFrames(10);
    // Moving a dynamic body by its node changes where it is, but not its fall: x is the new value
    // and y is already below 500 after one step.
    d->setPosition(600, 500);
    testsupport::stepFrames(1);
    EXPECT_NEAR(d->getPositionX(), 600, 0.01);
    EXPECT_LT(d->getPositionY(), 500);
}

TEST_F(PhysicsTest, OffsetsSeparateBodyFromNode) {
    Node* parent = Node::create();
    parent->setPosition(100, 50);
    scene->addChild(parent);
    Node* n = Node::create();
    n->setPosition(10, 20);
    auto* b = PhysicsBody::create();
    b->setDynamic(false);
    b->setPositionOffset(Vec2(5, -5));
    b->setRotationOffset(90);
    n->setPhysicsBody(b);
    parent->addChild(n);
    testsupport::stepFrames(1);
    // Parent, node and offset add up: 100 + 10 + 5 = 115 and 50 + 20 - 5 = 65. The rotation offset
    // is added to the node's rotation in the same way, 0 + 90.
    EXPECT_EQ(b->getPosition(), Vec2(115, 65));
    EXPECT_NEAR(b->getRotation(), 90, 1e-3);

    auto* d = PhysicsBody::create();
    d->setPositionOffset(Vec2(0, 30));
    d->setGravityEnable(false);
    d->setVelocity(Vec2(60, 0));
    Node* m = Node::create();
    m->setPosition(0, 0);
    m->setPhysicsBody(d);
    parent->addChild(m);
    // Now the body drives the node. It starts at (100, 80) and moves 60 in a second, to x = 160.
    // Taking off the offset and the parent's position gives the node (60, 0); if the offset
    // weren't subtracted, the node would jump up by 30.
    testsupport::stepFrames(60);
    EXPECT_NEAR(d->getPosition().x, 160, 0.5);
    EXPECT_NEAR(d->getPosition().y, 80, 0.01);
    EXPECT_NEAR(m->getPositionX(), 60, 0.5);
    EXPECT_NEAR(m->getPositionY(), 0, 0.01);
}

TEST_F(PhysicsTest, MassFromShapesAndDefaults) {
    auto* b = PhysicsBody::create();
    EXPECT_FLOAT_EQ(b->getMass(), 0);
    // A body without shapes has mass 0, which can't be simulated, so a default stands in for it
    // while the stored mass stays 0.
    EXPECT_FLOAT_EQ(b->getEffectiveMass(), PhysicsBody::kDefaultMass);
    EXPECT_GT(b->getEffectiveMoment(), 0);
    b->addShape(PhysicsShape::createCircle(10, PhysicsMaterial(2, 0, 0)));
    // Mass is density times area: 2 x pi x 10 x 10, about 628.
    EXPECT_NEAR(b->getMass(), 2 * 3.14159265f * 100, 0.1);
    EXPECT_GT(b->getMoment(), 0);
    // a shape added without its mass leaves the body's mass alone
    b->addShape(PhysicsShape::createBox(Size(10, 10), PhysicsMaterial(5, 0, 0)), false);
    EXPECT_NEAR(b->getMass(), 2 * 3.14159265f * 100, 0.1);
    b->setRotationEnable(false);
    // An infinite moment of inertia means that no torque can turn the body, which is how rotation
    // is switched off.
    EXPECT_TRUE(std::isinf(b->getEffectiveMoment()));
    // A negative mass and NaN are both ignored, so the last valid mass remains.
    b->setMass(-3);
    b->setMass(NAN);
    EXPECT_NEAR(b->getMass(), 2 * 3.14159265f * 100, 0.1);
}

TEST_F(PhysicsTest, DegenerateShapesAreSkippedWithALogLine) {
    LogCapture logs;
    // A polygon needs three vertices and an edge chain two. Below that create returns null, so
    // callers have to check before adding a shape.
    EXPECT_EQ(PhysicsShape::createPolygon({Vec2(0, 0), Vec2(10, 0)}), nullptr);
    EXPECT_EQ(PhysicsShape::createEdgePolygon({Vec2(0, 0), Vec2(10, 0)}), nullptr);
    EXPECT_EQ(PhysicsShape::createEdgeChain({Vec2(0, 0)}), nullptr);
    EXPECT_EQ(PhysicsShape::createEdgeChain({}), nullptr);
    EXPECT_TRUE(logs.contains("polygon of 2 vertices skipped"));
    EXPECT_TRUE(logs.contains("edge chain of 1 vertices skipped"));
    EXPECT_NE(PhysicsShape::createEdgeChain({Vec2(0, 0), Vec2(5, 5)}), nullptr);

    // odd but legal shapes on dynamic bodies without mass still simulate
    const std::vector<std::function<PhysicsShape*()>> odd = {
        [] {
            // Three points on one line enclose no area, so no usable mass or moment can be derived
            // from them. The zero-sized box, zero circle and point segment pose the same problem.
            return PhysicsShape::createPolygon({Vec2(0, 0), Vec2(10, 0), Vec2(20, 0)});
        },
        [] { return PhysicsShape::createBox(Size(0, 0)); },
        [] { return PhysicsShape::createCircle(0); },
        [] { return PhysicsShape::createEdgeSegment(Vec2(1, 1), Vec2(1, 1)); },
        [] { return PhysicsShape::createEdgeBox(Size(40, 40)); },
    };
    std::vector<Node*> nodes;
    for (auto& make : odd) {
        PhysicsShape* s = make();
        ASSERT_NE(s, nullptr);
        Node* n = Node::create();
        // Nodes stand 100 apart, which keeps even the 40 wide edge box from touching its
        // neighbours, so each falls on its own.
        n->setPosition(100.0f * static_cast<float>(nodes.size()), 300);
        auto* b = PhysicsBody::create();
        b->addShape(s);
        n->setPhysicsBody(b);
        scene->addChild(n);
        nodes.push_back(n);
    }
    // A radius of zero is accepted above but a negative one is refused, as is a size that isn't a
    // number.
    EXPECT_EQ(PhysicsShape::createCircle(-1), nullptr);
    EXPECT_EQ(PhysicsShape::createBox(Size(NAN, 1)), nullptr);
    testsupport::stepFrames(30);
    for (Node* n : nodes) {
        EXPECT_TRUE(finite(n->getPosition()));
        EXPECT_LT(n->getPositionY(), 300);
    }
}

TEST_F(PhysicsTest, NonFiniteValuesNeverReachTheSimulation) {
    Node* n = bodyNode(Vec2(100, 300), true);
    PhysicsBody* b = n->getPhysicsBody();
    // Each call below feeds a different input with NaN or infinity. One such value in the
    // simulation would spread to position and rotation within a few steps, so they must be stopped
    // where they come in.
    b->setVelocity(Vec2(INFINITY, 0));
    b->setAngularVelocity(NAN);
    b->applyForce(Vec2(NAN, 1));
    b->setMoment(INFINITY);
    n->setPosition(NAN, 10);
    testsupport::stepFrames(10);
    EXPECT_TRUE(finite(b->getPosition()));
    EXPECT_TRUE(std::isfinite(b->getAngularVelocity()));
}

TEST_F(PhysicsTest, EveryJointKindJoinsAndSimulates) {
    struct Case {
        // The expected result of kindName(), also used in the trace to say which kind failed.
        const char* name;
        // Called with the static body first and the dynamic one second, 100 apart.
        std::function<PhysicsJoint*(PhysicsBody*, PhysicsBody*)> make;
    };
    const std::vector<Case> cases = {
        {"JointDistance",
         [](PhysicsBody* a, PhysicsBody* b) { return PhysicsJointDistance::create(a, b, Vec2(), Vec2()); }},
        {"JointFixed",
         [](PhysicsBody* a, PhysicsBody* b) { return PhysicsJointFixed::create(a, b, Vec2(300, 400)); }},
        {"JointGear", [](PhysicsBody* a, PhysicsBody* b) { return PhysicsJointGear::create(a, b, 0, 2); }},
        {"JointGroove",
         [](PhysicsBody* a, PhysicsBody* b) {
             return PhysicsJointGroove::create(a, b, Vec2(0, 0), Vec2(200, 0), Vec2(0, 0));
         }},
        {"JointLimit",
         [](PhysicsBody* a, PhysicsBody* b) {
             return PhysicsJointLimit::create(a, b, Vec2(), Vec2(), 10, 120);
         }},
        {"JointMotor", [](PhysicsBody* a, PhysicsBody* b) { return PhysicsJointMotor::create(a, b, 3); }},
        {"JointPin",
         [](PhysicsBody* a, PhysicsBody* b) { return PhysicsJointPin::create(a, b, Vec2(300, 400)); }},
        {"JointRatchet",
         [](PhysicsBody* a, PhysicsBody* b) { return PhysicsJointRatchet::create(a, b, 0, 0.5f); }},
        {"JointRotaryLimit",
         [](PhysicsBody* a, PhysicsBody* b) { return PhysicsJointRotaryLimit::create(a, b, -0.5f, 0.5f); }},
        {"JointRotarySpring",
         [](PhysicsBody* a, PhysicsBody* b) { return PhysicsJointRotarySpring::create(a, b, 100, 1); }},
        {"JointSpring",
         [](PhysicsBody* a, PhysicsBody* b) {
             return PhysicsJointSpring::create(a, b, Vec2(), Vec2(), 20, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* a = bodyNode(Vec2(300, 400), false);
        Node* b = bodyNode(Vec2(400, 400), true);
        // The spin gives joints that act on angles something to work on; gravity alone would leave
        // them idle.
        b->getPhysicsBody()->setAngularVelocity(1);
        // Holds the joint past the removal of both nodes, so its state can still be asked for
        // afterwards.
        RefPtr<PhysicsJoint> j = c.make(a->getPhysicsBody(), b->getPhysicsBody());
        ASSERT_TRUE(j);
        EXPECT_STREQ(j->kindName(), c.name);
        world->addJoint(j.get());
        EXPECT_TRUE(j->isJoined());
        testsupport::stepFrames(60);
        EXPECT_TRUE(finite(b->getPosition()));
        EXPECT_TRUE(std::isfinite(b->getRotation()));
        a->removeFromParent();
        b->removeFromParent();
        // The frames have drained the pool, so removing the nodes frees their bodies. The joint
        // must leave the world by itself and report null for its bodies instead of keeping stale
        // pointers.
        EXPECT_FALSE(j->isJoined());
        EXPECT_EQ(j->getBodyA(), nullptr);  // its bodies are gone
    }
}

TEST_F(PhysicsTest, JointsThatCannotMoveOrAreDegenerateStayOut) {
    LogCapture logs;
    Node* a = bodyNode(Vec2(300, 400), false);
    Node* b = bodyNode(Vec2(400, 400), true);
    PhysicsBody* ba = a->getPhysicsBody();
    PhysicsBody* bb = b->getPhysicsBody();
    // Refused at creation: a gear ratio of zero, a ratchet step of zero, a body joined to itself,
    // and a missing body.
    EXPECT_EQ(PhysicsJointGear::create(ba, bb, 0, 0), nullptr);
    EXPECT_EQ(PhysicsJointRatchet::create(ba, bb, 0, 0), nullptr);
    EXPECT_EQ(PhysicsJointPin::create(ba, ba, Vec2()), nullptr);
    EXPECT_EQ(PhysicsJointPin::create(ba, nullptr, Vec2()), nullptr);

    // a rotary joint between a static body and one that may not turn
    bb->setRotationEnable(false);
    // A gear acts on rotation alone. One body is static and the other can't turn, so nothing could
    // satisfy the constraint and the joint stays out of the simulation with a log line.
    auto* gear = PhysicsJointGear::create(ba, bb, 0, 1);
    world->addJoint(gear);
    EXPECT_FALSE(gear->isJoined());
    EXPECT_TRUE(logs.contains("JointGear between bodies that cannot move"));
    testsupport::stepFrames(5);
    // once it may turn the waiting joint joins
    bb->setRotationEnable(true);
    // Changing what a body may do makes its waiting joints try again at once, without a frame in
    // between.
    EXPECT_TRUE(gear->isJoined());
    // and a joint between two bodies that became static leaves
    auto* pin = PhysicsJointPin::create(ba, bb, Vec2(300, 400));
    world->addJoint(pin);
    EXPECT_TRUE(pin->isJoined());
    bb->setDynamic(false);
    // Now neither body can move, so the pin and the gear both leave. They aren't forgotten: making
    // the body dynamic again below brings the pin back.
    EXPECT_FALSE(pin->isJoined());
    EXPECT_FALSE(gear->isJoined());
    testsupport::stepFrames(5);
    bb->setDynamic(true);
    EXPECT_TRUE(pin->isJoined());
    testsupport::stepFrames(5);
    EXPECT_TRUE(finite(b->getPosition()));
}

TEST_F(PhysicsTest, DampingAndLimitsSlowABody) {
    Node* free = bodyNode(Vec2(100, 500), true);
    Node* damped = bodyNode(Vec2(200, 500), true);
    Node* limited = bodyNode(Vec2(300, 500), true);
    damped->getPhysicsBody()->setLinearDamping(2);
    EXPECT_TRUE(damped->getPhysicsBody()->isDamped());
    limited->getPhysicsBody()->setVelocityLimit(10);
    testsupport::stepFrames(60);
    // Speeds are compared as positive numbers, hence the minus signs. The free body reaches about
    // 98, so the damped one must stay below roughly 73.
    EXPECT_LT(-damped->getPhysicsBody()->getVelocity().y, -free->getPhysicsBody()->getVelocity().y * 0.75f);
    EXPECT_LE(-limited->getPhysicsBody()->getVelocity().y, 10.01f);
    // The limit is reached after about a tenth of a second, so the body falls close to 10 in one
    // second. The free body falls 49.
    EXPECT_NEAR(limited->getPositionY(), 500 - 10, 1.0);
}

TEST_F(PhysicsTest, RestingBodyWaitsUntilWoken) {
    Node* n = bodyNode(Vec2(100, 500), true);
    n->getPhysicsBody()->setResting(true);
    EXPECT_TRUE(n->getPhysicsBody()->isResting());
    testsupport::stepFrames(30);
    // Gravity doesn't act on a resting body, so it hasn't moved at all after half a second.
    EXPECT_FLOAT_EQ(n->getPositionY(), 500);
    n->getPhysicsBody()->setResting(false);
    testsupport::stepFrames(30);
    EXPECT_LT(n->getPositionY(), 500);
    // kind changes of a sleeping body
    n->getPhysicsBody()->setResting(true);
    // Changing kind and mass while asleep touches state that the simulation has set aside, so both
    // are done before the body is woken.
    n->getPhysicsBody()->setDynamic(false);
    testsupport::stepFrames(5);
    n->getPhysicsBody()->setDynamic(true);
    n->getPhysicsBody()->setMass(3);
    testsupport::stepFrames(5);
    EXPECT_TRUE(std::isfinite(n->getPositionY()));
    // shapes, joints, moves and rotation switches on a sleeping body
    PhysicsBody* b = n->getPhysicsBody();
    b->setResting(true);
    // The pointer is kept so that the same shape can be removed later, when the body is asleep
    // again.
    PhysicsShape* extra = b->addShape(PhysicsShape::createBox(Size(4, 4)));
    b->setRotationEnable(false);
    Node* other = bodyNode(Vec2(100, 600), true);
    other->getPhysicsBody()->setResting(true);
    world->addJoint(PhysicsJointPin::create(b, other->getPhysicsBody(), Vec2(100, 550)));
    // By now the body has a new shape, no rotation, and a joint to another sleeping body. Moving
    // its node on top of that must still give finite results when the world steps.
    n->setPosition(120, 480);
    testsupport::stepFrames(2);
    b->setResting(true);
    b->removeShape(extra);
    // The other body leaves while the joint between them exists and b has been put to rest, so the
    // joint has to be taken out from under a sleeping body.
    other->removeFromParent();
    testsupport::stepFrames(5);
    EXPECT_TRUE(std::isfinite(n->getPositionY()));
}

TEST_F(PhysicsTest, PersistentForceAndInitialVelocity) {
    Node* n = bodyNode(Vec2(100, 300), true);
    PhysicsBody* b = n->getPhysicsBody();
    b->setGravityEnable(false);
    // Set after the circle was added, so it replaces the mass derived from the shape and makes the
    // arithmetic simple: 20 / 2 = 10.
    b->setMass(2);
    b->applyForce(Vec2(20, 0));  // 10 per second squared
    // The force is applied once but acts in each step until it is reset, so a second gives a speed
    // of 10. A force cleared after one step would give about 0.17.
    testsupport::stepFrames(60);
    EXPECT_NEAR(b->getVelocity().x, 10, 0.2);
    // Resetting stops the acceleration, not the motion, so the speed stays at 10.
    b->resetForces();
    testsupport::stepFrames(30);
    EXPECT_NEAR(b->getVelocity().x, 10, 0.2);
}

TEST_F(PhysicsTest, PausedSceneDoesNotStepAndRemovedNodesLeave) {
    Node* n = bodyNode(Vec2(100, 300), true);
    Scene* top = Scene::create();
    Director::getInstance()->pushScene(top);
    // The pushed scene takes over during this frame, so the step count is read after it and not
    // before.
    testsupport::stepFrames(1);
    unsigned steps = world->getStepCount();
    float y = n->getPositionY();
    testsupport::stepFrames(20);
    EXPECT_EQ(world->getStepCount(), steps);
    EXPECT_FLOAT_EQ(n->getPositionY(), y);
    Director::getInstance()->popScene();
    // The same world carries on from where it stopped once its scene is on top again.
    testsupport::stepFrames(20);
    EXPECT_LT(n->getPositionY(), y);

    // a node destroyed while its body is in the world
    Node* gone = bodyNode(Vec2(500, 300), true);
    ASSERT_EQ(world->getBodies().size(), 2u);
    // The scene holds the last reference after the pool drains, so removal destroys the node and
    // its body. The world must drop the body from its list before the next step, leaving just the
    // one of n.
    gone->removeFromParent();
    testsupport::stepFrames(2);
    EXPECT_EQ(world->getBodies().size(), 1u);
}
