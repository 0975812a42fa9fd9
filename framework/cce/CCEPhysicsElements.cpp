// The physics elements of layouts: a node's body, the body's shapes, and joints between bodies
// found by tag.
#include <tinyxml2.h>

#include <cstring>
#include <vector>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "framework/cce/CCELayoutElements.h"

namespace cce {

namespace {
using engine::PhysicsBody;
using engine::PhysicsJoint;
using engine::PhysicsShape;
using engine::Vec2;
using tinyxml2::XMLAttribute;
using tinyxml2::XMLElement;

// Vertex lists hold at most this many points (one more for the segments of "EdgeSegmentShape").
constexpr size_t kMaxVertices = 1000;

bool named(const XMLAttribute& a, const char* name) {
    return std::strcmp(a.Name(), name) == 0;
}

// A missing value reads as 0, not as an engine default, so a shape without these attributes has
// zero density, restitution and friction.
engine::PhysicsMaterial materialOf(const XMLElement& e) {
    return engine::PhysicsMaterial(e.FloatAttribute("density"), e.FloatAttribute("restitution"),
                                   e.FloatAttribute("friction"));
}

Vec2 pointOf(const XMLElement& e, const char* x, const char* y) {
    return Vec2(e.FloatAttribute(x), e.FloatAttribute(y));
}

// The "x", "y" of the element's "Vertex" children, up to max.
std::vector<Vec2> verticesOf(const XMLElement& e, size_t max) {
    // Points keep their document order, which matters to the callers that join neighbouring
    // points. Children with other names are skipped, and vertices beyond max are silently left
    // out. Without vertices the list is empty.
    std::vector<Vec2> points;
    for (const XMLElement* v = e.FirstChildElement("Vertex"); v && points.size() < max;
         v = v->NextSiblingElement("Vertex"))
        points.push_back(pointOf(*v, "x", "y"));
    return points;
}

// Sets a shape's tag and registers it when the tag is above 0.
void tagShape(CCEReader& r, PhysicsShape* s, int tag) {
    // Accepts a null shape, and treats 0, which is also what a missing tag reads as, as "no tag".
    // Such a shape can't be found by tag later.
    if (!s || tag <= 0) return;
    s->setTag(tag);
    r.registerTag(tag, s);
}

// Adds the shape (when it could be made) to the context body.
CCEElementResult addShape(CCEReader& r, PhysicsBody* body, PhysicsShape* shape, const XMLElement& e,
                          bool withMass, bool children = true) {
    // The factories may return null; then nothing is registered or added, and the result carries
    // no object. The children flag is passed through in both cases, so elements whose children are
    // vertices keep the reader away from them even on failure.
    if (!shape) return CCEElementResult{nullptr, children};
    tagShape(r, shape, e.IntAttribute("tag"));
    body->addShape(shape, withMass);
    return CCEElementResult{shape, children};
}

// A body registered under a tag: the object itself, or the physics body of a node.
PhysicsBody* bodyOf(engine::Ref* object) {
    // A tag may name the body itself or the node that owns it, and both lead to the same body. A
    // null object, a node without a body, or something else such as a shape gives null.
    if (auto* b = dynamic_cast<PhysicsBody*>(object)) return b;
    if (auto* n = dynamic_cast<engine::Node*>(object)) return n->getPhysicsBody();
    return nullptr;
}

// Builds the joint of an element between its two bodies.
using JointMaker = std::function<PhysicsJoint*(PhysicsBody*, PhysicsBody*, const XMLElement&)>;

// Wraps a maker into a full element builder, so the joint entries below differ only in the factory
// they call and the attributes they read. Finding the bodies, tagging and joining the world happen
// here once for all kinds.
CCEElementBuilder joint(JointMaker make) {
    return [make](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        // The tags are looked up while the joint is being parsed, so both bodies, or their nodes,
        // must have been registered by then: in a layout the joint has to come after them.
        engine::Ref* objectA = r.getRefByTag(e.IntAttribute("tagA"));
        PhysicsBody* a = bodyOf(objectA);
        // The context body stands in for body A only when tagA names an object that is neither a
        // body nor a node, such as a tagged CircleShape. An unknown tag or a node without a body
        // does not get this fallback, and body B has none at all.
        if (objectA && !a && !dynamic_cast<engine::Node*>(objectA)) a = bodyOf(ctx);
        PhysicsBody* b = bodyOf(r.getRefByTag(e.IntAttribute("tagB")));
        if (!a || !b) return CCEElementResult{};
        PhysicsJoint* j = make(a, b, e);
        // Makers return null when the engine refuses the values; the joint is then dropped before
        // it is tagged or joined to a world.
        if (!j) return CCEElementResult{};
        int tag = e.IntAttribute("tag");
        if (tag > 0) {
            j->setTag(tag);
            r.registerTag(tag, j);
        }
        // joins the world of body A, at once or as soon as both bodies are in it
        if (engine::PhysicsWorld* w = a->getWorld())
            w->addJoint(j);
        else
            j->requestJoin();
        return CCEElementResult{j, true};
    };
}

// Joints with one anchor per body read the A and B attribute pairs, while those with a single
// common point use anchor() below. Missing coordinates read as 0.
Vec2 anchorA(const XMLElement& e) {
    return pointOf(e, "anchorPointXA", "anchorPointYA");
}
Vec2 anchorB(const XMLElement& e) {
    return pointOf(e, "anchorPointXB", "anchorPointYB");
}
Vec2 anchor(const XMLElement& e) {
    return pointOf(e, "anchorPointX", "anchorPointY");
}

}  // namespace

void addPhysicsElements(std::unordered_map<std::string, CCEElementBuilder>& t) {
    // debug drawing of physics scenes ("physicsDebug") is recorded in their world
    CCEReader::PhysicsSceneHooks hooks = CCEReader::getPhysicsSceneHooks();
    // The current hooks are copied, completed and stored again, so a createScene hook that is
    // already set is kept, and so is an existing setDebugDrawMask. The mask function is supplied
    // only when there is none.
    if (!hooks.setDebugDrawMask)
        hooks.setDebugDrawMask = [](engine::Scene* scene, int mask) {
            // The Scene builder calls this hook for plain scenes too, so a scene without a physics
            // world has to pass through with no effect.
            if (engine::PhysicsWorld* w = scene ? scene->getPhysicsWorld() : nullptr)
                w->setDebugDrawMask(mask);
        };
    CCEReader::setPhysicsSceneHooks(hooks);

    t["PhysicsBody"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        PhysicsBody* body = PhysicsBody::create();
        auto* node = dynamic_cast<engine::Node*>(ctx);
        // Without a node to carry it, the body is returned bare: its attributes are not read and
        // its tag is not registered. It is still the context, so nested shapes are added to it.
        if (!node) return CCEElementResult{body, true};
        // These three are collected first because each has two attributes but one setter. They are
        // applied after the loop, when both components are known.
        Vec2 offset, velocity, force;
        for (const XMLAttribute* a = e.FirstAttribute(); a; a = a->Next()) {
            if (named(*a, "dynamic")) {
                body->setDynamic(a->BoolValue());
            } else if (named(*a, "rotationEnable")) {
                body->setRotationEnable(a->BoolValue());
            } else if (named(*a, "rest")) {
                body->setResting(a->BoolValue());
            } else if (named(*a, "tag")) {
                body->setTag(a->IntValue());
                // Registered here during the attribute pass, so joints parsed later can find the
                // body directly. Unlike the tags of shapes and joints, this one is registered
                // whatever its value.
                r.registerTag(a->IntValue(), body);
            } else if (named(*a, "linearDamping")) {
                body->setLinearDamping(a->FloatValue());
            } else if (named(*a, "angularDamping")) {
                body->setAngularDamping(a->FloatValue());
            } else if (named(*a, "moment")) {
                body->setMoment(a->FloatValue());
            } else if (named(*a, "positionOffsetX")) {
                offset.x = a->FloatValue();
            } else if (named(*a, "positionOffsetY")) {
                offset.y = a->FloatValue();
            } else if (named(*a, "rotationOffset")) {
                body->setRotationOffset(a->FloatValue());
            } else if (named(*a, "group")) {
                body->setGroup(a->IntValue());
            } else if (named(*a, "categoryBitmask")) {
                // The bitmasks are read as signed integers, so -1 gives a mask with every bit set.
                body->setCategoryBitmask(a->IntValue());
            } else if (named(*a, "collisionBitmask")) {
                body->setCollisionBitmask(a->IntValue());
            } else if (named(*a, "contactTestBitmask")) {
                body->setContactTestBitmask(a->IntValue());
            } else if (named(*a, "velocityLimit")) {
                body->setVelocityLimit(a->FloatValue());
            } else if (named(*a, "angularVelocityLimit")) {
                body->setAngularVelocityLimit(a->FloatValue());
            } else if (named(*a, "angularVelocity")) {
                body->setAngularVelocity(a->FloatValue());
            } else if (named(*a, "velocityX")) {
                velocity.x = a->FloatValue();
            } else if (named(*a, "velocityY")) {
                velocity.y = a->FloatValue();
            } else if (named(*a, "forceX")) {
                force.x = a->FloatValue();
            } else if (named(*a, "forceY")) {
                force.y = a->FloatValue();
            }
            // "enable" has no effect
        }
        // Tested after the loop so that the position of the dynamic attribute doesn't matter:
        // velocityX="5" written before dynamic="false" is still left out. Only the linear velocity
        // and the force depend on this; the angular velocity was set directly in the loop.
        if (body->isDynamic()) {
            body->setVelocity(velocity);
            body->applyForce(force);
        }
        body->setPositionOffset(offset);
        // The body is attached once it is fully configured, but before its shapes exist: those are
        // children of this element and are added when the reader parses them with the body as
        // context.
        node->setPhysicsBody(body);
        return CCEElementResult{body, true};
    };

    t["CircleShape"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        auto* body = dynamic_cast<PhysicsBody*>(ctx);
        if (!body) return CCEElementResult{};
        // The one shape element that passes true for withMass; boxes, polygons and the edge shapes
        // pass false.
        return addShape(r, body,
                        PhysicsShape::createCircle(e.FloatAttribute("radius"), materialOf(e),
                                                   pointOf(e, "offsetX", "offsetY")),
                        e, true);
    };

    t["BoxShape"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        auto* body = dynamic_cast<PhysicsBody*>(ctx);
        if (!body) return CCEElementResult{};
        engine::Size size(e.FloatAttribute("width"), e.FloatAttribute("height"));
        return addShape(r, body,
                        PhysicsShape::createBox(size, materialOf(e), pointOf(e, "offsetX", "offsetY")), e,
                        false);
    };

    t["PolygonShape"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        auto* body = dynamic_cast<PhysicsBody*>(ctx);
        // Children are switched off even without a body, because they are Vertex entries that
        // belong to this shape and not elements to be built on their own.
        if (!body) return CCEElementResult{nullptr, false};
        return addShape(r, body,
                        PhysicsShape::createPolygon(verticesOf(e, kMaxVertices), materialOf(e),
                                                    pointOf(e, "offsetX", "offsetY")),
                        e, false, false);
    };

    t["EdgeBoxShape"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        auto* body = dynamic_cast<PhysicsBody*>(ctx);
        if (!body) return CCEElementResult{};
        engine::Size size(e.FloatAttribute("width"), e.FloatAttribute("height"));
        return addShape(r, body,
                        PhysicsShape::createEdgeBox(size, materialOf(e), e.FloatAttribute("border", 1.0f)), e,
                        false);
    };

    t["EdgePolygonShape"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        auto* body = dynamic_cast<PhysicsBody*>(ctx);
        if (!body) return CCEElementResult{nullptr, false};
        return addShape(r, body,
                        PhysicsShape::createEdgePolygon(verticesOf(e, kMaxVertices), materialOf(e),
                                                        e.FloatAttribute("border", 1.0f)),
                        e, false, false);
    };

    t["EdgeChainShape"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        auto* body = dynamic_cast<PhysicsBody*>(ctx);
        if (!body) return CCEElementResult{nullptr, false};
        // Takes the same attributes and vertex list as EdgePolygonShape and differs only in the
        // factory called.
        return addShape(r, body,
                        PhysicsShape::createEdgeChain(verticesOf(e, kMaxVertices), materialOf(e),
                                                      e.FloatAttribute("border", 1.0f)),
                        e, false, false);
    };

    t["EdgeSegmentShape"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        auto* body = dynamic_cast<PhysicsBody*>(ctx);
        if (!body) return CCEElementResult{nullptr, false};
        engine::PhysicsMaterial m = materialOf(e);
        float border = e.FloatAttribute("border", 1.0f);
        // One more point than the other shapes allow, because n points give n - 1 segments: 1001
        // points make 1000 segments.
        std::vector<Vec2> points = verticesOf(e, kMaxVertices + 1);
        // The element has two forms. With fewer than two vertices there is no pair to join, so a
        // lone vertex is ignored and the single segment comes from fromX, fromY, toX and toY.
        if (points.size() < 2)
            return addShape(r, body,
                            PhysicsShape::createEdgeSegment(pointOf(e, "fromX", "fromY"),
                                                            pointOf(e, "toX", "toY"), m, border),
                            e, false, false);
        // one segment between each pair of consecutive vertices
        PhysicsShape* last = nullptr;
        // Three vertices give two rounds, 0-1 and 1-2; the last point is not joined back to the
        // first. Writing the test as i + 1 < size avoids subtracting from an unsigned size.
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            PhysicsShape* s = PhysicsShape::createEdgeSegment(points[i], points[i + 1], m, border);
            if (!s) continue;
            // Every segment carries the element's tag and is registered under it in turn.
            tagShape(r, s, e.IntAttribute("tag"));
            body->addShape(s, false);
            // Only the last segment that could be made is returned, though all of them are on the
            // body. It stays null if none could be made.
            last = s;
        }
        return CCEElementResult{last, false};
    };

    t["JointDistance"] = joint([](PhysicsBody* a, PhysicsBody* b, const XMLElement& e) -> PhysicsJoint* {
        auto* j = engine::PhysicsJointDistance::create(a, b, anchorA(e), anchorB(e));
        // Read as a whole number, so "12.7" becomes 12. The null test is needed because the
        // distance is set after creation, before joint() has checked the result.
        if (j) j->setDistance(static_cast<float>(e.IntAttribute("distance")));
        return j;
    });
    t["JointFixed"] = joint([](PhysicsBody* a, PhysicsBody* b, const XMLElement& e) -> PhysicsJoint* {
        return engine::PhysicsJointFixed::create(a, b, anchor(e));
    });
    t["JointGear"] = joint([](PhysicsBody* a, PhysicsBody* b, const XMLElement& e) -> PhysicsJoint* {
        // a missing ratio reads 0, which the engine refuses
        return engine::PhysicsJointGear::create(a, b, e.FloatAttribute("phase"), e.FloatAttribute("ratio"));
    });
    t["JointGroove"] = joint([](PhysicsBody* a, PhysicsBody* b, const XMLElement& e) -> PhysicsJoint* {
        return engine::PhysicsJointGroove::create(a, b, pointOf(e, "grooveXA", "grooveYA"),
                                                  pointOf(e, "grooveXB", "grooveYB"), anchor(e));
    });
    t["JointLimit"] = joint([](PhysicsBody* a, PhysicsBody* b, const XMLElement& e) -> PhysicsJoint* {
        auto* j = engine::PhysicsJointLimit::create(a, b, anchorA(e), anchorB(e));
        if (!j) return nullptr;
        // The limits are whole numbers here, so "0.5" reads as 0. JointRotaryLimit below takes
        // fractions, so values can't be moved between the two without checking them.
        j->setMin(static_cast<float>(e.IntAttribute("min")));
        j->setMax(static_cast<float>(e.IntAttribute("max")));
        return j;
    });
    t["JointMotor"] = joint([](PhysicsBody* a, PhysicsBody* b, const XMLElement& e) -> PhysicsJoint* {
        return engine::PhysicsJointMotor::create(a, b, e.FloatAttribute("rate"));
    });
    t["JointPin"] = joint([](PhysicsBody* a, PhysicsBody* b, const XMLElement& e) -> PhysicsJoint* {
        return engine::PhysicsJointPin::create(a, b, anchor(e));
    });
    t["JointRatchet"] = joint([](PhysicsBody* a, PhysicsBody* b, const XMLElement& e) -> PhysicsJoint* {
        return engine::PhysicsJointRatchet::create(a, b, e.FloatAttribute("phase"),
                                                   e.FloatAttribute("ratchet"));
    });
    t["JointRotaryLimit"] = joint([](PhysicsBody* a, PhysicsBody* b, const XMLElement& e) -> PhysicsJoint* {
        return engine::PhysicsJointRotaryLimit::create(a, b, e.FloatAttribute("min"),
                                                       e.FloatAttribute("max"));
    });
    t["JointRotarySpring"] = joint([](PhysicsBody* a, PhysicsBody* b, const XMLElement& e) -> PhysicsJoint* {
        // Takes no anchors, unlike JointSpring, which passes a point on each body ahead of the
        // same stiffness and damping attributes.
        return engine::PhysicsJointRotarySpring::create(a, b, e.FloatAttribute("stiffness"),
                                                        e.FloatAttribute("damping"));
    });
    t["JointSpring"] = joint([](PhysicsBody* a, PhysicsBody* b, const XMLElement& e) -> PhysicsJoint* {
        return engine::PhysicsJointSpring::create(a, b, anchorA(e), anchorB(e), e.FloatAttribute("stiffness"),
                                                  e.FloatAttribute("damping"));
    });
}

}  // namespace cce
