// The physics elements of layouts: bodies, shapes and joints that the world of a physics scene
// steps; joints of layouts added later; degenerate shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "tests/framework/cce/LayoutTestSupport.h"

using cce::CCEReader;
using engine::Node;
using engine::PhysicsBody;
using engine::PhysicsShape;
using engine::Vec2;

namespace {

class PhysicsElementsTest : public LayoutTest {
  protected:
    // Every call overwrites the same file and replaces reader_ and root_, so a case can read
    // several layouts in turn but must not use pointers from an earlier one afterwards.
    CCEReader* readText(const std::string& xml) {
        write("t.cce", xml);
        reader_ = CCEReader::create();
        root_ = reader_->read(nullptr, "t.cce");
        return reader_.get();
    }
    // Reads a layout whose root is a scene and runs it.
    engine::Scene* runText(const std::string& xml) {
        readText(xml);
        auto* scene = dynamic_cast<engine::Scene*>(root_.get());
        // A root that is no scene is not run, and the caller gets null.
        if (scene) {
            engine::Director::getInstance()->runWithScene(scene);
            // Callers therefore start after the scene's first frame; the frames they step
            // themselves come on top.
            testsupport::stepFrames(1);
        }
        return scene;
    }
    // Null both for an unknown name and for a node without a body.
    PhysicsBody* body(const std::string& name) const {
        Node* n = reader_->getNode(name);
        return n ? n->getPhysicsBody() : nullptr;
    }
    // Owning references: a layout that was not attached to a scene would otherwise go with the
    // autorelease pool at the next frame.
    engine::RefPtr<CCEReader> reader_;
    engine::RefPtr<engine::Ref> root_;
};

// A static pivot (tag 1) and a dynamic bob (tag 2) 100 to its right, pinned at the pivot.
const char* const kPendulum = R"(
    <Node name="pivot" tag="1" positionX="300" positionY="400">
      <PhysicsBody dynamic="false"><CircleShape radius="5"/></PhysicsBody></Node>
    <Sprite name="bob" tag="2" positionX="400" positionY="400">
      <PhysicsBody><CircleShape radius="10" density="1"/></PhysicsBody></Sprite>
    <JointPin tagA="1" tagB="2" anchorPointX="300" anchorPointY="400" tag="9"/>)";

}  // namespace

TEST_F(PhysicsElementsTest, PhysicsSceneStepsItsBodiesAndJoints) {
    engine::Scene* scene = runText(std::string(R"(<Scene physicsWorld="true" physicsDebug="Joint">
        <Node name="ball" positionX="100" positionY="500">
          <PhysicsBody><CircleShape radius="10" density="2"/></PhysicsBody></Node>)") +
                                   kPendulum + "</Scene>");
    ASSERT_NE(scene, nullptr);
    engine::PhysicsWorld* world = scene->getPhysicsWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->getDebugDrawMask(), engine::PhysicsWorld::DEBUGDRAW_JOINT);
    // Ball, pivot and bob: the static body counts as well.
    EXPECT_EQ(world->getBodies().size(), 3u);
    auto* pin = dynamic_cast<engine::PhysicsJointPin*>(reader_->getRefByTag(9));
    ASSERT_NE(pin, nullptr);
    EXPECT_TRUE(pin->isJoined());
    // the pin's tags name nodes: their bodies are joined
    EXPECT_EQ(pin->getBodyA(), body("pivot"));
    EXPECT_EQ(pin->getBodyB(), body("bob"));

    Node* ball = reader_->getNode("ball");
    Node* bob = reader_->getNode("bob");
    testsupport::stepFrames(60);
    // A drop of 49 in one second matches an acceleration of 98, since half of 98 times 1 squared
    // is 49. The tolerance leaves room for moving in steps.
    EXPECT_NEAR(ball->getPositionY(), 500 - 49, 2);  // fell for a second
    // Compared exactly, because nothing pushes the ball sideways.
    EXPECT_EQ(ball->getPositionX(), 100);
    EXPECT_LT(bob->getPositionY(), 380);  // swung down
    // The bob starts at x 400 and the pin sits at x 300, so the distance of 100 has to survive the
    // swing; 1.5 is the slack allowed to the joint.
    EXPECT_NEAR(bob->getPosition().distance(Vec2(300, 400)), 100, 1.5);
    EXPECT_EQ(reader_->getNode("pivot")->getPosition(), Vec2(300, 400));
}

TEST_F(PhysicsElementsTest, JointsOfALayoutAddedLaterJoinOnceTheBodiesAreInAWorld) {
    write("pendulum.cce", std::string("<Node>") + kPendulum + "</Node>");
    engine::Scene* scene = engine::Scene::createWithPhysics();
    engine::Director::getInstance()->runWithScene(scene);
    testsupport::stepFrames(1);

    // The scene already runs with a physics world, so attaching the loaded root brings both bodies
    // into that world.
    Node* root = cce::CCEDirector::addNode(scene, "pendulum.cce", nullptr);
    ASSERT_NE(root, nullptr);
    Node* bob = root->getChildByName("bob");
    ASSERT_NE(bob, nullptr);
    ASSERT_NE(bob->getPhysicsBody(), nullptr);
    // This layout was loaded through the director and not through reader_, so the joint is found
    // by way of the bob's body instead of its tag.
    ASSERT_EQ(bob->getPhysicsBody()->getJoints().size(), 1u);
    engine::PhysicsJoint* pin = bob->getPhysicsBody()->getJoints()[0].get();
    EXPECT_TRUE(pin->isJoined());
    EXPECT_EQ(pin->getWorld(), scene->getPhysicsWorld());
    testsupport::stepFrames(60);
    EXPECT_LT(bob->getPositionY(), 380);
    EXPECT_NEAR(bob->getPosition().distance(Vec2(300, 400)), 100, 1.5);

    // loaded without a parent, the joint waits
    readText(std::string("<Node>") + kPendulum + "</Node>");
    auto* pending = dynamic_cast<engine::PhysicsJoint*>(reader_->getRefByTag(9));
    ASSERT_NE(pending, nullptr);
    // Both bodies exist at this point, but neither is in a world.
    EXPECT_TRUE(pending->isPending());
    // Adding the root is enough to join the pending joint; no frame is stepped before the check.
    scene->addChild(dynamic_cast<Node*>(root_.get()));
    EXPECT_TRUE(pending->isJoined());
}

TEST_F(PhysicsElementsTest, DegenerateShapesAreSkippedAndMasslessBodiesStillFall) {
    engine::LogCapture logs;
    // Covers lists that are one vertex short (2 for a polygon, 1 for an edge chain, 2 for an edge
    // polygon), an element with no vertices, and shapes that have enough vertices or a size but no
    // area.
    engine::Scene* scene = runText(R"(<Scene physicsWorld="true">
        <Node name="poly" positionX="100" positionY="500"><PhysicsBody>
          <PolygonShape tag="11"><Vertex x="0" y="0"/><Vertex x="10" y="0"/></PolygonShape></PhysicsBody></Node>
        <Node name="chain" positionX="200" positionY="500"><PhysicsBody>
          <EdgeChainShape tag="12"><Vertex x="0" y="0"/></EdgeChainShape>
          <EdgePolygonShape><Vertex x="0" y="0"/><Vertex x="5" y="5"/></EdgePolygonShape></PhysicsBody></Node>
        <Node name="empty" positionX="300" positionY="500"><PhysicsBody><PolygonShape/></PhysicsBody></Node>
        <Node name="line" positionX="400" positionY="500"><PhysicsBody>
          <PolygonShape><Vertex x="0" y="0"/><Vertex x="10" y="0"/><Vertex x="20" y="0"/></PolygonShape>
          <BoxShape width="0" height="0"/></PhysicsBody></Node>
      </Scene>)");
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(logs.contains("polygon of 2 vertices skipped"));
    EXPECT_TRUE(logs.contains("edge chain of 1 vertices skipped"));
    EXPECT_TRUE(logs.contains("edge polygon of 2 vertices skipped"));
    EXPECT_TRUE(logs.contains("polygon of 0 vertices skipped"));
    // A skipped shape is not registered under its tag, so a lookup cannot return something that is
    // on no body.
    EXPECT_EQ(reader_->getRefByTag(11), nullptr);
    EXPECT_EQ(reader_->getRefByTag(12), nullptr);
    EXPECT_TRUE(body("poly")->getShapes().empty());
    EXPECT_TRUE(body("chain")->getShapes().empty());
    // The vertex count decides, not the area: three vertices in one line and a box of 0 by 0 are
    // both kept.
    EXPECT_EQ(body("line")->getShapes().size(), 2u);
    for (const char* n : {"poly", "chain", "empty", "line"}) {
        PhysicsBody* b = body(n);
        ASSERT_NE(b, nullptr) << n;
        // No shape here brings mass, so all four bodies report 0. The effective mass is still
        // positive, which gives the simulation a number it can divide by.
        EXPECT_EQ(b->getMass(), 0) << n;
        EXPECT_GT(b->getEffectiveMass(), 0) << n;
    }
    testsupport::stepFrames(30);
    for (const char* n : {"poly", "chain", "empty", "line"}) {
        Node* node = reader_->getNode(n);
        // Needed beside the comparison below: minus infinity would pass as less than 500.
        EXPECT_TRUE(std::isfinite(node->getPositionY())) << n;
        EXPECT_LT(node->getPositionY(), 500) << n;
    }
}

TEST_F(PhysicsElementsTest, BodyAttributes) {
    // The scene is read but not run, because stepping would change velocities and forces before
    // they are compared.
    readText(R"(<Scene physicsWorld="true">
        <Node name="a"><PhysicsBody tag="5" dynamic="true" enable="false" rotationEnable="false" rest="true"
            linearDamping="0.5" moment="40" positionOffsetX="3" positionOffsetY="4" rotationOffset="30"
            group="2" categoryBitmask="6" collisionBitmask="3" contactTestBitmask="1" velocityLimit="50"
            angularVelocityLimit="2" angularVelocity="1" velocityX="7" velocityY="8" forceX="1" forceY="2"/></Node>
        <Node name="s"><PhysicsBody dynamic="false" velocityX="7" forceY="3" angularDamping="0.25"/></Node>
        <Node name="d"><PhysicsBody/></Node></Scene>)");
    PhysicsBody* a = body("a");
    ASSERT_NE(a, nullptr);
    // The tag goes to two places, the reader's lookup and the body itself.
    EXPECT_EQ(reader_->getRefByTag(5), a);
    EXPECT_EQ(a->getTag(), 5);
    EXPECT_TRUE(a->isDynamic());
    EXPECT_FALSE(a->isRotationEnabled());
    EXPECT_TRUE(a->isResting());
    // One damping value is enough: "a" is damped by its linear 0.5, "s" further down by its
    // angular 0.25, and "d", which has neither, is not.
    EXPECT_TRUE(a->isDamped());
    EXPECT_FLOAT_EQ(a->getLinearDamping(), 0.5f);
    EXPECT_FLOAT_EQ(a->getMoment(), 40);
    EXPECT_EQ(a->getPositionOffset(), Vec2(3, 4));
    EXPECT_FLOAT_EQ(a->getRotationOffset(), 30);
    EXPECT_EQ(a->getGroup(), 2);
    EXPECT_EQ(a->getCategoryBitmask(), 6);
    EXPECT_EQ(a->getCollisionBitmask(), 3);
    EXPECT_EQ(a->getContactTestBitmask(), 1);
    EXPECT_FLOAT_EQ(a->getVelocityLimit(), 50);
    EXPECT_FLOAT_EQ(a->getAngularVelocityLimit(), 2);
    EXPECT_FLOAT_EQ(a->getAngularVelocity(), 1);
    EXPECT_EQ(a->getVelocity(), Vec2(7, 8));
    EXPECT_EQ(a->getForce(), Vec2(1, 2));

    // The layout gives this static body a velocityX of 7 and a forceY of 3; both are dropped,
    // while its damping is applied.
    PhysicsBody* s = body("s");
    EXPECT_FALSE(s->isDynamic());
    EXPECT_EQ(s->getVelocity(), Vec2());  // velocity and force only for dynamic bodies
    EXPECT_EQ(s->getForce(), Vec2());
    EXPECT_TRUE(s->isDamped());

    // An element without attributes shows the defaults: dynamic, free to rotate, undamped.
    PhysicsBody* d = body("d");
    EXPECT_TRUE(d->isDynamic());
    EXPECT_TRUE(d->isRotationEnabled());
    EXPECT_FALSE(d->isDamped());
}

TEST_F(PhysicsElementsTest, BodyOutsideANodeChangesNothing) {
    // the context of a rich-text element's children is the element, not a node
    readText(R"(<Node name="n"><RichText name="r"><RichTextElement text="x">
        <PhysicsBody tag="3"><CircleShape tag="4" radius="2"/></PhysicsBody></RichTextElement></RichText></Node>)");
    Node* n = reader_->getNode("n");
    ASSERT_NE(n, nullptr);
    // The body is attached neither to the rich text nor to the node above it; it does not climb to
    // the nearest node.
    EXPECT_EQ(n->getPhysicsBody(), nullptr);
    EXPECT_EQ(reader_->getNode("r")->getPhysicsBody(), nullptr);
    EXPECT_EQ(reader_->getRefByTag(3), nullptr);
    // As the root, the body has no context at all. The element still yields a body, but
    // dynamic="false" is not applied and the tag is not registered.
    readText(R"(<PhysicsBody tag="3" dynamic="false"><CircleShape radius="2"/></PhysicsBody>)");
    auto* b = dynamic_cast<PhysicsBody*>(root_.get());
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isDynamic());  // returned untouched
    EXPECT_EQ(b->getNode(), nullptr);
    EXPECT_EQ(reader_->getRefByTag(3), nullptr);
}

TEST_F(PhysicsElementsTest, ShapesMaterialsTagsAndVertexLists) {
    std::string chain, segments;
    // 1005 vertices exceed both limits checked below, and each x equals its index, so the last
    // vertex that was kept can be recognised by its position.
    for (int i = 0; i < 1005; ++i) {
        std::string v = "<Vertex x=\"" + std::to_string(i) + "\" y=\"0\"/>";
        chain += v;
        segments += v;
    }
    readText(std::string(R"(<Node><Node name="n"><PhysicsBody>
        <CircleShape tag="21" radius="4" offsetX="1" offsetY="2"/>
        <BoxShape tag="22" width="10" height="6" offsetX="5" density="2" restitution="0.5" friction="0.25"/>
        <PolygonShape tag="23" width="99" height="99" offsetX="10"><Vertex x="0" y="0"/><Vertex x="4" y="0"/><Vertex x="0" y="4"/></PolygonShape>
        <EdgeBoxShape tag="24" width="20" height="10"/>
        <EdgeSegmentShape tag="25" fromX="0" fromY="0" toX="5" toY="5" border="3"/>
        <EdgeSegmentShape tag="26"><Vertex x="0" y="0"/><Vertex x="1" y="0"/><Vertex x="2" y="1"/></EdgeSegmentShape>
        <EdgeSegmentShape tag="27"><Vertex x="7" y="7"/></EdgeSegmentShape>
        <EdgeChainShape tag="28">)") +
             chain + R"(</EdgeChainShape>
        <EdgeSegmentShape tag="29">)" +
             segments + R"(</EdgeSegmentShape>
      </PhysicsBody></Node></Node>)");
    PhysicsBody* b = body("n");
    ASSERT_NE(b, nullptr);
    // Null when the tag is unknown or names something that is no shape.
    auto shape = [&](int tag) { return dynamic_cast<PhysicsShape*>(reader_->getRefByTag(tag)); };
    PhysicsShape* circle = shape(21);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->getTag(), 21);
    // Material values left out in the layout read 0, so this circle adds no mass to the body
    // either.
    EXPECT_EQ(circle->getDensity(), 0);
    EXPECT_EQ(circle->getRestitution(), 0);
    EXPECT_EQ(circle->getFriction(), 0);
    EXPECT_EQ(circle->getOffset(), Vec2(1, 2));
    EXPECT_EQ(circle->getRadius(), 4);
    PhysicsShape* box = shape(22);
    EXPECT_EQ(box->getType(), PhysicsShape::Type::BOX);
    EXPECT_EQ(box->getMaterial().restitution, 0.5f);
    // the box's density does not count into the body's mass
    EXPECT_EQ(b->getMass(), 0);
    PhysicsShape* poly = shape(23);
    // The outline comes from the three vertices; the width and height of 99 add no points.
    EXPECT_EQ(poly->getPoints().size(), 3u);
    EXPECT_EQ(poly->getOffset(), Vec2(10, 0));
    // One part for each side of the box; the border is 1 when the layout gives none.
    EXPECT_EQ(shape(24)->getPartCount(), 4u);
    EXPECT_EQ(shape(24)->getBorder(), 1.0f);
    EXPECT_EQ(shape(25)->getPoints(), (std::vector<Vec2>{Vec2(0, 0), Vec2(5, 5)}));
    // The same shape kind as tag 24's sides would use a border of 1, so this shows that the
    // attribute is read.
    EXPECT_EQ(shape(25)->getBorder(), 3.0f);
    // three vertices: two segments, each under the tag (the later one stays registered)
    PhysicsShape* second = shape(26);
    // The vertices (0,0), (1,0), (2,1) give the segments (0,0)-(1,0) and (1,0)-(2,1); the tag
    // finds the second.
    EXPECT_EQ(second->getPoints(), (std::vector<Vec2>{Vec2(1, 0), Vec2(2, 1)}));
    // one vertex: the from/to segment
    EXPECT_EQ(shape(27)->getPoints(), (std::vector<Vec2>{Vec2(0, 0), Vec2(0, 0)}));
    // vertex lists stop at 1000 points, 1001 for segments
    EXPECT_EQ(shape(28)->getPartCount(), 999u);
    // 1001 points give 1000 segments; the last one runs from x 999 to x 1000, and the tag finds
    // that one.
    EXPECT_EQ(shape(29)->getPoints()[1], Vec2(1000, 0));
    size_t segmentShapes = 0;
    for (const auto& s : b->getShapes())
        if (s->getType() == PhysicsShape::Type::EDGE_SEGMENT) ++segmentShapes;
    // The terms are the tags 25, 26, 27 and 29 in turn, 1004 segments together. The chain is one
    // shape of another type and does not count.
    EXPECT_EQ(segmentShapes, 1u + 2u + 1u + 1000u);

    // a circle with density counts into the body
    readText(R"(<Node name="m"><PhysicsBody><CircleShape radius="10" density="1"/></PhysicsBody></Node>)");
    // Area times density: 3.14159 times 10 squared times 1, about 314.16. The reader was replaced
    // by the line above, so the earlier shape pointers are not used from here on.
    EXPECT_NEAR(body("m")->getMass(), 3.14159265f * 100, 0.1);
}

TEST_F(PhysicsElementsTest, JointElementsFindTheirBodies) {
    // A joint element and the kind name its joint has to report, which equals the element's name.
    struct Case {
        const char* xml;
        const char* kind;
    };
    const Case cases[] = {
        {R"(<JointDistance tagA="1" tagB="2" anchorPointXA="1" anchorPointYA="0" anchorPointXB="0" anchorPointYB="0" distance="60"/>)",
         "JointDistance"},
        {R"(<JointFixed tagA="1" tagB="2" anchorPointX="350" anchorPointY="400"/>)", "JointFixed"},
        {R"(<JointGear tagA="1" tagB="2" phase="0.5" ratio="2"/>)", "JointGear"},
        {R"(<JointGroove tagA="1" tagB="2" grooveXA="0" grooveYA="0" grooveXB="200" grooveYB="0" anchorPointX="0" anchorPointY="0"/>)",
         "JointGroove"},
        {R"(<JointLimit tagA="1" tagB="2" min="10" max="150"/>)", "JointLimit"},
        {R"(<JointMotor tagA="1" tagB="2" rate="2"/>)", "JointMotor"},
        {R"(<JointPin tagA="1" tagB="2" anchorPointX="300" anchorPointY="400"/>)", "JointPin"},
        {R"(<JointRatchet tagA="1" tagB="2" phase="0" ratchet="0.3"/>)", "JointRatchet"},
        {R"(<JointRotaryLimit tagA="1" tagB="2" min="-1" max="1"/>)", "JointRotaryLimit"},
        {R"(<JointRotarySpring tagA="1" tagB="2" stiffness="50" damping="1"/>)", "JointRotarySpring"},
        {R"(<JointSpring tagA="1" tagB="2" stiffness="20" damping="0.5"/>)", "JointSpring"},
    };
    for (const Case& c : cases) {
        // Every kind starts from a reset director, so the scene of the previous round is not the
        // one running.
        engine::Director::getInstance()->reset();
        engine::Scene* scene = runText(std::string(R"(<Scene physicsWorld="true">
            <Node name="a" tag="1" positionX="300" positionY="400"><PhysicsBody dynamic="false"/></Node>
            <Node name="b" tag="2" positionX="400" positionY="400"><PhysicsBody><CircleShape radius="5"/></PhysicsBody></Node>)") +
                                       c.xml + "</Scene>");
        ASSERT_NE(scene, nullptr) << c.kind;
        const auto& joints = scene->getPhysicsWorld()->getJoints();
        // The world is asked instead of the reader, as these joints have no tag; exactly one shows
        // that the element made a joint and that it reached the world.
        ASSERT_EQ(joints.size(), 1u) << c.kind;
        EXPECT_STREQ(joints[0]->kindName(), c.kind);
        // Which body is A and which is B has to follow tagA and tagB, since the two ends are not
        // interchangeable for joints such as the groove.
        EXPECT_EQ(joints[0]->getBodyA(), body("a"));
        EXPECT_EQ(joints[0]->getBodyB(), body("b"));
        testsupport::stepFrames(30);
        // Each kind moves "b" differently, so the common check is only that the joint does not
        // drive its position to infinity or NaN.
        EXPECT_TRUE(std::isfinite(reader_->getNode("b")->getPositionY())) << c.kind;
    }
}

TEST_F(PhysicsElementsTest, MissingJointNumbersReadZero) {
    // The joints come in pairs. Of each pair one leaves out a number that the other gives, or each
    // gives a different one of two numbers, so every default is seen beside a value that was read.
    runText(R"(<Scene physicsWorld="true">
            <Node tag="1" positionX="300" positionY="400"><PhysicsBody dynamic="false"/></Node>
            <Node tag="2" positionX="400" positionY="400"><PhysicsBody/></Node>
            <JointDistance tagA="1" tagB="2" tag="4"/><JointDistance tagA="1" tagB="2" distance="60" tag="5"/>
            <JointLimit tagA="1" tagB="2" min="10" tag="6"/><JointLimit tagA="1" tagB="2" max="150" tag="7"/>
            <JointGear tagA="1" tagB="2" phase="0.5" tag="8"/><JointGear tagA="1" tagB="2" ratio="2" tag="9"/>
          </Scene>)");
    auto joint = [&](int tag) { return reader_->getRefByTag(tag); };
    // Asserted up front because the two distance checks use the result of the cast directly.
    for (int tag : {4, 5}) ASSERT_NE(dynamic_cast<engine::PhysicsJointDistance*>(joint(tag)), nullptr) << tag;
    // not the 100 the bodies stand apart
    EXPECT_FLOAT_EQ(dynamic_cast<engine::PhysicsJointDistance*>(joint(4))->getDistance(), 0);
    EXPECT_FLOAT_EQ(dynamic_cast<engine::PhysicsJointDistance*>(joint(5))->getDistance(), 60);
    auto* limit = dynamic_cast<engine::PhysicsJointLimit*>(joint(6));
    ASSERT_NE(limit, nullptr);
    EXPECT_FLOAT_EQ(limit->getMin(), 10);
    // The missing maximum stays 0 even though the minimum is 10; it is not raised to match, and
    // the joint is still created.
    EXPECT_FLOAT_EQ(limit->getMax(), 0);
    limit = dynamic_cast<engine::PhysicsJointLimit*>(joint(7));
    ASSERT_NE(limit, nullptr);
    EXPECT_FLOAT_EQ(limit->getMin(), 0);
    EXPECT_FLOAT_EQ(limit->getMax(), 150);
    // a gear without a ratio has the ratio 0, which is refused
    EXPECT_EQ(joint(8), nullptr);
    auto* gear = dynamic_cast<engine::PhysicsJointGear*>(joint(9));
    ASSERT_NE(gear, nullptr);
    EXPECT_FLOAT_EQ(gear->getRatio(), 2);
    EXPECT_FLOAT_EQ(gear->getPhase(), 0);
}

TEST_F(PhysicsElementsTest, JointBodyLookupAndFallbacks) {
    // Tag 1 is a sprite with a body, 2 a node, 3 that node's body, 4 the circle on that body, 6 a
    // node without a body, and 99 names nothing.
    runText(R"(<Scene physicsWorld="true">
        <Sprite name="s" tag="1" positionX="300" positionY="400"><PhysicsBody dynamic="false"/></Sprite>
        <Node name="b" tag="2" positionX="400" positionY="400">
          <PhysicsBody tag="3"><CircleShape tag="4" radius="5"/>
            <JointPin tagA="4" tagB="1" anchorPointX="300" anchorPointY="400" tag="10"/></PhysicsBody></Node>
        <Node name="plain" tag="6"/>
        <JointPin tagA="1" tagB="3" anchorPointX="300" anchorPointY="400" tag="11"/>
        <JointPin tagA="6" tagB="3" tag="12"/>
        <JointPin tagA="1" tagB="99" tag="13"/>
        <JointPin tagA="4" tagB="3" tag="14"/>
        <JointGear tagA="1" tagB="3" ratio="0" tag="15"/>
      </Scene>)");
    // a sprite's tag gives its body; a body's tag gives the body
    auto* j11 = dynamic_cast<engine::PhysicsJoint*>(reader_->getRefByTag(11));
    // Tag 11 mixes both ways of naming a body: tagA="1" goes through the sprite, tagB="3" names
    // the body directly.
    ASSERT_NE(j11, nullptr);
    EXPECT_EQ(j11->getBodyA(), body("s"));
    EXPECT_EQ(j11->getBodyB(), body("b"));
    // tagA naming a shape falls back to the context's body
    auto* j10 = dynamic_cast<engine::PhysicsJoint*>(reader_->getRefByTag(10));
    ASSERT_NE(j10, nullptr);
    // The joint stands inside the body of "b", so that body is its context; tagA="4" names the
    // circle and therefore ends at "b", while tagB="1" still finds the sprite's body.
    EXPECT_EQ(j10->getBodyA(), body("b"));
    EXPECT_EQ(j10->getBodyB(), body("s"));
    // a node without a body, an unknown tag, a fallback onto the same body, a zero gear ratio: nothing
    for (int tag : {12, 13, 14, 15}) EXPECT_EQ(reader_->getRefByTag(tag), nullptr) << tag;
}
