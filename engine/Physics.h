// 2D rigid-body physics: a world per physics scene, stepped by the frame loop at a fixed step;
// bodies that their nodes follow, shapes with offsets and materials, and joints between bodies.
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Types.h"

struct cpBody;
struct cpShape;
struct cpSpace;
struct cpConstraint;

namespace engine {

class Node;
class Scene;
class PhysicsBody;
class PhysicsJoint;
class PhysicsWorld;

struct PhysicsMaterial {
    float density = 0, restitution = 0, friction = 0;
    constexpr PhysicsMaterial() = default;
    constexpr PhysicsMaterial(float d, float r, float f) : density(d), restitution(r), friction(f) {}
};

// A shape of a body. Its geometry is in the body's space (offsets included); it takes effect
// when added to a body and simulated while that body is in a world.
class PhysicsShape : public Ref {
  public:
    enum class Type { CIRCLE, BOX, POLYGON, EDGE_SEGMENT, EDGE_BOX, EDGE_POLYGON, EDGE_CHAIN };

    static PhysicsShape* createCircle(float radius, const PhysicsMaterial& m = {}, const Vec2& offset = {});
    static PhysicsShape* createBox(const Size& size, const PhysicsMaterial& m = {}, const Vec2& offset = {});
    // A convex polygon through the points (their hull); null with a log line for fewer than 3.
    static PhysicsShape* createPolygon(const std::vector<Vec2>& points, const PhysicsMaterial& m = {},
                                       const Vec2& offset = {});
    static PhysicsShape* createEdgeSegment(const Vec2& a, const Vec2& b, const PhysicsMaterial& m = {},
                                           float border = 1);
    static PhysicsShape* createEdgeBox(const Size& size, const PhysicsMaterial& m = {}, float border = 1,
                                       const Vec2& offset = {});
    // Closed outline; null with a log line for fewer than 3 points.
    static PhysicsShape* createEdgePolygon(const std::vector<Vec2>& points, const PhysicsMaterial& m = {},
                                           float border = 1);
    // Open chain; null with a log line for fewer than 2 points.
    static PhysicsShape* createEdgeChain(const std::vector<Vec2>& points, const PhysicsMaterial& m = {},
                                         float border = 1);
    ~PhysicsShape() override;

    Type getType() const { return type_; }
    bool isEdge() const { return type_ >= Type::EDGE_SEGMENT; }
    const PhysicsMaterial& getMaterial() const { return material_; }
    void setMaterial(const PhysicsMaterial& m);
    void setDensity(float d);
    void setRestitution(float r);
    void setFriction(float f);
    float getDensity() const { return material_.density; }
    float getRestitution() const { return material_.restitution; }
    float getFriction() const { return material_.friction; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    void setSensor(bool s);
    bool isSensor() const { return sensor_; }

    const Vec2& getOffset() const { return offset_; }
    float getRadius() const { return radius_; }    // circles
    const Size& getSize() const { return size_; }  // boxes
    float getBorder() const { return border_; }    // edges
    // Vertices in the body's space: polygon hull, box corners, edge end points.
    const std::vector<Vec2>& getPoints() const { return points_; }
    // Number of engine shapes it makes (an edge box makes four segments).
    size_t getPartCount() const { return parts_.size(); }
    float getArea() const;
    // density × area
    float getMass() const { return material_.density * getArea(); }
    // Moment of inertia of this geometry for a mass about the body's centre.
    float momentFor(float mass) const;
    PhysicsBody* getBody() const { return body_; }

  private:
    friend class PhysicsBody;
    friend class PhysicsWorld;
    PhysicsShape() = default;
    void attach(PhysicsBody* body);
    void detach();
    void applyProperties();

    Type type_ = Type::CIRCLE;
    PhysicsMaterial material_;
    int tag_ = 0;
    bool sensor_ = false;
    Vec2 offset_;
    float radius_ = 0;
    Size size_;
    float border_ = 1;
    std::vector<Vec2> points_;
    PhysicsBody* body_ = nullptr;
    std::vector<cpShape*> parts_;
};

// The body of a node. It is the node's component named kComponentName; it is in the world of the
// node's scene while the node is in a physics scene. Dynamic bodies move the node; moving the node
// moves the body.
class PhysicsBody : public Component {
  public:
    static constexpr const char* kComponentName = "PhysicsBody";
    // Mass a dynamic body gets when neither its shapes nor setMass gave it one.
    static constexpr float kDefaultMass = 1.0f;

    static PhysicsBody* create();
    ~PhysicsBody() override;

    Node* getNode() const { return getOwner(); }
    PhysicsWorld* getWorld() const { return world_; }

    void setDynamic(bool dynamic);
    bool isDynamic() const { return dynamic_; }
    void setRotationEnable(bool enable);
    bool isRotationEnabled() const { return rotationEnabled_; }
    void setGravityEnable(bool enable) { gravityEnabled_ = enable; }
    bool isGravityEnabled() const { return gravityEnabled_; }
    // A resting dynamic body sleeps in its world until something wakes it.
    void setResting(bool rest);
    bool isResting() const;
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // Mass and moment as set or summed from the shapes added with their mass; 0 when none.
    void setMass(float mass);
    float getMass() const { return mass_; }
    void addMass(float mass);
    void setMoment(float moment);
    float getMoment() const { return moment_; }
    void addMoment(float moment);
    // What the simulation uses (defaults for a dynamic body without mass or moment; infinite moment
    // when rotation is off).
    float getEffectiveMass() const;
    float getEffectiveMoment() const;

    void setLinearDamping(float d) { setIfFinite(linearDamping_, d, "linearDamping"); }
    void setAngularDamping(float d) { setIfFinite(angularDamping_, d, "angularDamping"); }
    float getLinearDamping() const { return linearDamping_; }
    float getAngularDamping() const { return angularDamping_; }
    bool isDamped() const { return linearDamping_ != 0 || angularDamping_ != 0; }

    // Offset of the body from its node's position, and of its rotation from the node's (degrees).
    void setPositionOffset(const Vec2& offset);
    const Vec2& getPositionOffset() const { return positionOffset_; }
    void setRotationOffset(float degrees);
    float getRotationOffset() const { return rotationOffset_; }

    void setGroup(int group);
    int getGroup() const { return group_; }
    void setCategoryBitmask(int mask);
    int getCategoryBitmask() const { return category_; }
    void setCollisionBitmask(int mask);
    int getCollisionBitmask() const { return collision_; }
    void setContactTestBitmask(int mask) { contactTest_ = mask; }
    int getContactTestBitmask() const { return contactTest_; }

    void setVelocity(const Vec2& v);
    Vec2 getVelocity() const;
    void setVelocityLimit(float limit) { setIfFinite(velocityLimit_, limit, "velocityLimit", true); }
    float getVelocityLimit() const { return velocityLimit_; }
    // Radians per second, counter-clockwise.
    void setAngularVelocity(float w);
    float getAngularVelocity() const;
    void setAngularVelocityLimit(float limit) {
        setIfFinite(angularVelocityLimit_, limit, "angularVelocityLimit", true);
    }
    float getAngularVelocityLimit() const { return angularVelocityLimit_; }
    // A force that acts at every step until resetForces; offset from the body's centre.
    void applyForce(const Vec2& force, const Vec2& offset = {});
    void resetForces();
    const Vec2& getForce() const { return force_; }
    void applyImpulse(const Vec2& impulse, const Vec2& offset = {});

    // In the scene's space; rotation in degrees clockwise like a node's.
    Vec2 getPosition() const;
    float getRotation() const;

    // Adds a shape (taken from any body it was on); with addMassAndMoment its mass and moment are
    // added to the body's.
    PhysicsShape* addShape(PhysicsShape* shape, bool addMassAndMoment = true);
    void removeShape(PhysicsShape* shape, bool reduceMassAndMoment = true);
    void removeAllShapes(bool reduceMassAndMoment = true);
    const std::vector<RefPtr<PhysicsShape>>& getShapes() const { return shapes_; }
    PhysicsShape* getShape(int tag) const;
    const std::vector<RefPtr<PhysicsJoint>>& getJoints() const { return joints_; }

    // Component hooks: join and leave the scene's world with the node.
    void onEnter() override;
    void onExit() override;
    void onRemove() override;

    cpBody* getCpBody() const { return body_; }

  private:
    friend class PhysicsWorld;
    friend class PhysicsJoint;
    friend class Node;
    PhysicsBody();
    void setIfFinite(float& field, float v, const char* what, bool positive = false);
    void applyMass();
    void applyFilter();
    void refreshJoints();
    void joinWorldOfNode();
    // Teleports the body to its node; pushes the body's motion into the node.
    void pullFromNode();
    void pushToNode();
    struct Callbacks;
    friend struct Callbacks;

    cpBody* body_ = nullptr;
    PhysicsWorld* world_ = nullptr;
    std::vector<RefPtr<PhysicsShape>> shapes_;
    std::vector<RefPtr<PhysicsJoint>> joints_;
    bool dynamic_ = true;
    bool rotationEnabled_ = true;
    bool gravityEnabled_ = true;
    bool resting_ = false;
    int tag_ = 0;
    float mass_ = 0, moment_ = 0;
    float linearDamping_ = 0, angularDamping_ = 0;
    Vec2 positionOffset_;
    float rotationOffset_ = 0;
    int group_ = 0;
    int category_ = -1, collision_ = -1, contactTest_ = 0;
    float velocityLimit_, angularVelocityLimit_;
    Vec2 velocity_;
    float angularVelocity_ = 0;
    Vec2 force_;
    float torque_ = 0;
    // Node transform last written by the world; another value means the node was moved.
    bool synced_ = false;
    Vec2 lastPosition_;
    float lastRotation_ = 0;
};

// A joint between two bodies. It joins when it has been added and both bodies are in one world
// (later, if they are not yet), leaves when either body leaves, and joins again when both are back.
class PhysicsJoint : public Ref {
  public:
    ~PhysicsJoint() override;
    virtual const char* kindName() const = 0;
    PhysicsBody* getBodyA() const { return bodyA_; }
    PhysicsBody* getBodyB() const { return bodyB_; }
    PhysicsWorld* getWorld() const { return world_; }
    bool isJoined() const { return world_ != nullptr; }
    // Added and waiting for its bodies to share a world.
    bool isPending() const { return requested_ && !world_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    void setCollisionEnable(bool e);
    bool isCollisionEnabled() const { return collisionEnabled_; }
    void setMaxForce(float f);
    float getMaxForce() const { return maxForce_; }
    // Asks to join; joins at once when both bodies share a world.
    void requestJoin();
    // Leaves the world and forgets both bodies for good.
    void removeFromWorld();

  protected:
    bool init(PhysicsBody* a, PhysicsBody* b);
    // Ties a new joint to its bodies and autoreleases it; deletes it and gives null when it cannot be.
    template <class J>
    static J* finish(J* j, PhysicsBody* a, PhysicsBody* b);
    // Makes the engine constraints once both bodies are placed in a world.
    virtual void build(std::vector<cpConstraint*>& out) = 0;
    // Whether the joint constrains rotation only (then one body must be able to turn).
    virtual bool isRotary() const { return false; }
    cpConstraint* part(size_t i) const { return i < parts_.size() ? parts_[i] : nullptr; }
    PhysicsJoint() = default;

  private:
    friend class PhysicsWorld;
    friend class PhysicsBody;
    bool solvable() const;
    void tryJoin();
    void join(PhysicsWorld* w);
    void leave();
    void detachBodies();

    PhysicsBody* bodyA_ = nullptr;
    PhysicsBody* bodyB_ = nullptr;
    PhysicsWorld* world_ = nullptr;
    bool requested_ = false;
    int tag_ = 0;
    bool collisionEnabled_ = false;
    float maxForce_;
    std::vector<cpConstraint*> parts_;
};

// Keeps the distance between two anchors (each in its body's space); by default the distance they
// have when the joint joins.
class PhysicsJointDistance : public PhysicsJoint {
  public:
    static PhysicsJointDistance* create(PhysicsBody* a, PhysicsBody* b, const Vec2& anchorA,
                                        const Vec2& anchorB);
    const char* kindName() const override { return "JointDistance"; }
    void setDistance(float d);
    float getDistance() const;

  protected:
    void build(std::vector<cpConstraint*>& out) override;
    Vec2 anchorA_, anchorB_;
    bool distanceSet_ = false;
    float distance_ = 0;
};

// Holds both bodies together at an anchor in the scene's space, rotation included.
class PhysicsJointFixed : public PhysicsJoint {
  public:
    static PhysicsJointFixed* create(PhysicsBody* a, PhysicsBody* b, const Vec2& anchor);
    const char* kindName() const override { return "JointFixed"; }

  protected:
    void build(std::vector<cpConstraint*>& out) override;
    Vec2 anchor_;
};

// Keeps the angular velocity ratio of the two bodies; no joint is made for a ratio of 0.
class PhysicsJointGear : public PhysicsJoint {
  public:
    static PhysicsJointGear* create(PhysicsBody* a, PhysicsBody* b, float phase, float ratio);
    const char* kindName() const override { return "JointGear"; }
    float getPhase() const { return phase_; }
    float getRatio() const { return ratio_; }

  protected:
    void build(std::vector<cpConstraint*>& out) override;
    bool isRotary() const override { return true; }
    float phase_ = 0, ratio_ = 1;
};

// Body B's anchor slides along a groove of body A (all in the bodies' spaces).
class PhysicsJointGroove : public PhysicsJoint {
  public:
    static PhysicsJointGroove* create(PhysicsBody* a, PhysicsBody* b, const Vec2& grooveA,
                                      const Vec2& grooveB, const Vec2& anchorB);
    const char* kindName() const override { return "JointGroove"; }

  protected:
    void build(std::vector<cpConstraint*>& out) override;
    Vec2 grooveA_, grooveB_, anchorB_;
};

// Keeps the anchors' distance between min and max; by default 0 and the distance at joining.
class PhysicsJointLimit : public PhysicsJoint {
  public:
    static PhysicsJointLimit* create(PhysicsBody* a, PhysicsBody* b, const Vec2& anchorA,
                                     const Vec2& anchorB);
    static PhysicsJointLimit* create(PhysicsBody* a, PhysicsBody* b, const Vec2& anchorA, const Vec2& anchorB,
                                     float min, float max);
    const char* kindName() const override { return "JointLimit"; }
    void setMin(float min);
    void setMax(float max);
    float getMin() const { return min_; }
    float getMax() const { return max_; }

  protected:
    void build(std::vector<cpConstraint*>& out) override;
    Vec2 anchorA_, anchorB_;
    float min_ = 0, max_ = 0;
    bool maxSet_ = false;
};

// Turns body B relative to body A at a rate (radians per second).
class PhysicsJointMotor : public PhysicsJoint {
  public:
    static PhysicsJointMotor* create(PhysicsBody* a, PhysicsBody* b, float rate);
    const char* kindName() const override { return "JointMotor"; }
    float getRate() const { return rate_; }
    void setRate(float r);

  protected:
    void build(std::vector<cpConstraint*>& out) override;
    bool isRotary() const override { return true; }
    float rate_ = 0;
};

// Pins both bodies at an anchor in the scene's space; they turn freely about it.
class PhysicsJointPin : public PhysicsJoint {
  public:
    static PhysicsJointPin* create(PhysicsBody* a, PhysicsBody* b, const Vec2& anchor);
    const char* kindName() const override { return "JointPin"; }
    const Vec2& getAnchor() const { return anchor_; }

  protected:
    void build(std::vector<cpConstraint*>& out) override;
    Vec2 anchor_;
};

// Like a socket wrench: relative rotation goes one way in steps of ratchet; none is made for 0.
class PhysicsJointRatchet : public PhysicsJoint {
  public:
    static PhysicsJointRatchet* create(PhysicsBody* a, PhysicsBody* b, float phase, float ratchet);
    const char* kindName() const override { return "JointRatchet"; }
    float getPhase() const { return phase_; }
    float getRatchet() const { return ratchet_; }

  protected:
    void build(std::vector<cpConstraint*>& out) override;
    bool isRotary() const override { return true; }
    float phase_ = 0, ratchet_ = 0;
};

// Keeps the relative rotation between min and max (radians).
class PhysicsJointRotaryLimit : public PhysicsJoint {
  public:
    static PhysicsJointRotaryLimit* create(PhysicsBody* a, PhysicsBody* b, float min, float max);
    const char* kindName() const override { return "JointRotaryLimit"; }
    float getMin() const { return min_; }
    float getMax() const { return max_; }

  protected:
    void build(std::vector<cpConstraint*>& out) override;
    bool isRotary() const override { return true; }
    float min_ = 0, max_ = 0;
};

// A damped spring on the relative rotation, at rest at the rotation the bodies have when joining.
class PhysicsJointRotarySpring : public PhysicsJoint {
  public:
    static PhysicsJointRotarySpring* create(PhysicsBody* a, PhysicsBody* b, float stiffness, float damping);
    const char* kindName() const override { return "JointRotarySpring"; }
    float getStiffness() const { return stiffness_; }
    float getDamping() const { return damping_; }

  protected:
    void build(std::vector<cpConstraint*>& out) override;
    bool isRotary() const override { return true; }
    float stiffness_ = 0, damping_ = 0;
};

// A damped spring between two anchors, at rest at their distance when joining.
class PhysicsJointSpring : public PhysicsJoint {
  public:
    static PhysicsJointSpring* create(PhysicsBody* a, PhysicsBody* b, const Vec2& anchorA,
                                      const Vec2& anchorB, float stiffness, float damping);
    const char* kindName() const override { return "JointSpring"; }
    float getStiffness() const { return stiffness_; }
    float getDamping() const { return damping_; }

  protected:
    void build(std::vector<cpConstraint*>& out) override;
    Vec2 anchorA_, anchorB_;
    float stiffness_ = 0, damping_ = 0;
};

// The world of a physics scene: the scene's component named kComponentName, stepped by the frame
// loop at a fixed step while the scene runs.
class PhysicsWorld : public Component {
  public:
    static constexpr const char* kComponentName = "PhysicsWorld";
    static PhysicsWorld* create();
    ~PhysicsWorld() override;

    Scene* getScene() const;
    void setGravity(const Vec2& g);
    Vec2 getGravity() const;
    // Seconds per simulation step (1/60 by default) and the most steps one frame may take.
    void setFixedStep(float seconds);
    float getFixedStep() const { return step_; }
    void setMaxStepsPerFrame(int n) { maxSteps_ = n > 0 ? n : 1; }
    // Off: the frame loop leaves the world alone; step() still works.
    void setAutoStep(bool on) { autoStep_ = on; }
    bool isAutoStep() const { return autoStep_; }
    // Advances by dt in fixed steps (the remainder carries over to the next call).
    void step(float dt);
    unsigned getStepCount() const { return steps_; }

    void addBody(PhysicsBody* body);
    void removeBody(PhysicsBody* body);
    const std::vector<RefPtr<PhysicsBody>>& getBodies() const { return bodies_; }
    // Joins now when both bodies are here, otherwise as soon as both share a world.
    void addJoint(PhysicsJoint* joint);
    void removeJoint(PhysicsJoint* joint);
    const std::vector<RefPtr<PhysicsJoint>>& getJoints() const { return joints_; }

    // What debug drawing would show (recorded; nothing is drawn): 1 shapes, 2 joints, 4 contacts.
    static constexpr int DEBUGDRAW_NONE = 0, DEBUGDRAW_SHAPE = 1, DEBUGDRAW_JOINT = 2, DEBUGDRAW_CONTACT = 4,
                         DEBUGDRAW_ALL = 7;
    void setDebugDrawMask(int mask) { debugDrawMask_ = mask; }
    int getDebugDrawMask() const { return debugDrawMask_; }

    void update(float dt) override;
    cpSpace* getCpSpace() const { return space_; }

  private:
    friend class PhysicsBody;
    friend class PhysicsJoint;
    PhysicsWorld();
    void stepOnce();
    // Drops bodies whose node is gone or no longer in this world's scene.
    void sweep();

    cpSpace* space_ = nullptr;
    std::vector<RefPtr<PhysicsBody>> bodies_;
    std::vector<RefPtr<PhysicsJoint>> joints_;
    float step_ = 1.0f / 60;
    float accumulator_ = 0;
    int maxSteps_ = 8;
    bool autoStep_ = true;
    unsigned steps_ = 0;
    int debugDrawMask_ = DEBUGDRAW_NONE;
};

}  // namespace engine
