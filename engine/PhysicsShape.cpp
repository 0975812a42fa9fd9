/*
 * Describes collision shapes as plain geometry and turns them into Chipmunk shapes once a body is
 * known. The create functions reject unusable geometry with a log line and a null result, clean
 * the material, and store points with the offset already added. attach() builds one or more
 * cpShapes from that data and detach() frees them, so a shape can move from body to body.
 * Material, sensor flag and the body's collision filter all reach Chipmunk through
 * applyProperties(). Area and moment are computed from the stored geometry and need no body.
 */
#include <chipmunk/chipmunk.h>

#include <algorithm>
#include <cmath>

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

bool allFinite(const std::vector<Vec2>& pts) {
    return std::all_of(pts.begin(), pts.end(), [](const Vec2& p) { return finite(p); });
}

// NaN, infinite and negative widths become 0, which gives a segment without thickness.
float safeBorder(float border) {
    return std::isfinite(border) && border > 0 ? border : 0;
}

// Each field is cleaned separately, so one bad value does not discard the others: a density of NaN
// with friction 0.5 becomes density 0 and friction 0.5.
PhysicsMaterial safeMaterial(const PhysicsMaterial& m) {
    auto clean = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
    return PhysicsMaterial(clean(m.density), clean(m.restitution), clean(m.friction));
}

}  // namespace

PhysicsShape::~PhysicsShape() {
    detach();
}

PhysicsShape* PhysicsShape::createCircle(float radius, const PhysicsMaterial& m, const Vec2& offset) {
    // Zero is an accepted radius; the finite check also stops NaN, which the comparison with 0
    // would let through.
    if (!std::isfinite(radius) || radius < 0 || !finite(offset)) {
        log("physics: circle of radius %g skipped", radius);
        return nullptr;
    }
    auto* s = new PhysicsShape();
    s->type_ = Type::CIRCLE;
    s->material_ = safeMaterial(m);
    s->radius_ = radius;
    s->offset_ = offset;
    s->autorelease();
    return s;
}

PhysicsShape* PhysicsShape::createBox(const Size& size, const PhysicsMaterial& m, const Vec2& offset) {
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width < 0 || size.height < 0 ||
        !finite(offset)) {
        log("physics: box of %g x %g skipped", size.width, size.height);
        return nullptr;
    }
    auto* s = new PhysicsShape();
    s->type_ = Type::BOX;
    s->material_ = safeMaterial(m);
    s->size_ = size;
    s->offset_ = offset;
    float hw = size.width / 2, hh = size.height / 2;
    // Corners run counterclockwise with the offset included. A 10 x 4 box at offset (1,0) gets
    // (-4,-2), (6,-2), (6,2) and (-4,2).
    s->points_ = {offset + Vec2(-hw, -hh), offset + Vec2(hw, -hh), offset + Vec2(hw, hh),
                  offset + Vec2(-hw, hh)};
    s->autorelease();
    return s;
}

PhysicsShape* PhysicsShape::createPolygon(const std::vector<Vec2>& points, const PhysicsMaterial& m,
                                          const Vec2& offset) {
    if (points.size() < 3) {
        log("physics: polygon of %zu vertices skipped", points.size());
        return nullptr;
    }
    if (!allFinite(points) || !finite(offset)) {
        log("physics: polygon with a non-finite vertex skipped");
        return nullptr;
    }
    std::vector<cpVect> verts;
    for (const Vec2& p : points) verts.push_back(cpv(p.x + offset.x, p.y + offset.y));
    std::vector<cpVect> hull(verts.size());
    // Chipmunk polygons must be convex, so the input is replaced by its hull. Inner points and
    // dents vanish: four square corners plus a centre point give n = 4. With tolerance 0 the hull
    // is not simplified further.
    int n = cpConvexHull(static_cast<int>(verts.size()), verts.data(), hull.data(), nullptr, 0.0);
    auto* s = new PhysicsShape();
    s->type_ = Type::POLYGON;
    s->material_ = safeMaterial(m);
    s->offset_ = offset;
    for (int i = 0; i < n; ++i)
        s->points_.emplace_back(static_cast<float>(hull[i].x), static_cast<float>(hull[i].y));
    s->autorelease();
    return s;
}

PhysicsShape* PhysicsShape::createEdgeSegment(const Vec2& a, const Vec2& b, const PhysicsMaterial& m,
                                              float border) {
    if (!finite(a) || !finite(b)) {
        log("physics: segment with a non-finite end skipped");
        return nullptr;
    }
    auto* s = new PhysicsShape();
    s->type_ = Type::EDGE_SEGMENT;
    s->material_ = safeMaterial(m);
    s->border_ = safeBorder(border);
    s->points_ = {a, b};
    s->autorelease();
    return s;
}

PhysicsShape* PhysicsShape::createEdgeBox(const Size& size, const PhysicsMaterial& m, float border,
                                          const Vec2& offset) {
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || !finite(offset)) {
        log("physics: edge box of %g x %g skipped", size.width, size.height);
        return nullptr;
    }
    auto* s = new PhysicsShape();
    s->type_ = Type::EDGE_BOX;
    s->material_ = safeMaterial(m);
    s->border_ = safeBorder(border);
    s->size_ = size;
    s->offset_ = offset;
    float hw = size.width / 2, hh = size.height / 2;
    // Neighbouring corners must be adjacent in this list, because attach() links each point to the
    // next and the last back to the first.
    s->points_ = {offset + Vec2(-hw, -hh), offset + Vec2(-hw, hh), offset + Vec2(hw, hh),
                  offset + Vec2(hw, -hh)};
    s->autorelease();
    return s;
}

PhysicsShape* PhysicsShape::createEdgePolygon(const std::vector<Vec2>& points, const PhysicsMaterial& m,
                                              float border) {
    if (points.size() < 3) {
        log("physics: edge polygon of %zu vertices skipped", points.size());
        return nullptr;
    }
    if (!allFinite(points)) {
        log("physics: edge polygon with a non-finite vertex skipped");
        return nullptr;
    }
    auto* s = new PhysicsShape();
    s->type_ = Type::EDGE_POLYGON;
    s->material_ = safeMaterial(m);
    s->border_ = safeBorder(border);
    s->points_ = points;
    s->autorelease();
    return s;
}

// Two points are enough here, unlike the edge polygon, because the chain is open and its ends are
// not joined.
PhysicsShape* PhysicsShape::createEdgeChain(const std::vector<Vec2>& points, const PhysicsMaterial& m,
                                            float border) {
    if (points.size() < 2) {
        log("physics: edge chain of %zu vertices skipped", points.size());
        return nullptr;
    }
    if (!allFinite(points)) {
        log("physics: edge chain with a non-finite vertex skipped");
        return nullptr;
    }
    auto* s = new PhysicsShape();
    s->type_ = Type::EDGE_CHAIN;
    s->material_ = safeMaterial(m);
    s->border_ = safeBorder(border);
    s->points_ = points;
    s->autorelease();
    return s;
}

float PhysicsShape::getArea() const {
    switch (type_) {
        case Type::CIRCLE:
            // The inner radius of 0 makes it a full disc rather than a ring.
            return static_cast<float>(cpAreaForCircle(0, radius_));
        case Type::BOX:
            return size_.width * size_.height;
        case Type::POLYGON: {
            std::vector<cpVect> v;
            for (const Vec2& p : points_) v.push_back(cv(p));
            // Chipmunk's polygon area is signed by winding, so fabs makes the result independent
            // of point order.
            return std::fabs(static_cast<float>(cpAreaForPoly(static_cast<int>(v.size()), v.data(), 0)));
        }
        default:
            return 0;  // edges have no area
    }
}

// Gives the moment of inertia about the body's origin, not the shape's own centre, so an offset
// raises it. A circle of mass 2 and radius 3 at offset (4,0) gives 2 * (9 / 2 + 16) = 41.
float PhysicsShape::momentFor(float mass) const {
    if (mass <= 0) return 0;
    switch (type_) {
        case Type::CIRCLE:
            return static_cast<float>(cpMomentForCircle(mass, 0, radius_, cv(offset_)));
        case Type::BOX:
        case Type::POLYGON: {
            std::vector<cpVect> v;
            for (const Vec2& p : points_) v.push_back(cv(p));
            float i =
                static_cast<float>(cpMomentForPoly(mass, static_cast<int>(v.size()), v.data(), cpvzero, 0));
            // A polygon without area leads to a division by zero in the formula, and the
            // non-finite result is turned into 0.
            return std::isfinite(i) ? std::fabs(i) : 0;
        }
        default: {
            // mass spread evenly over the segments
            size_t n =
                points_.size() < 2 ? 0 : (type_ == Type::EDGE_CHAIN ? points_.size() - 1 : points_.size());
            // A single segment has two points but no closing side, so the general count of 2 would
            // count it twice.
            if (type_ == Type::EDGE_SEGMENT) n = points_.size() == 2 ? 1 : 0;
            float sum = 0;
            for (size_t k = 0; k < n; ++k) {
                const Vec2& a = points_[k];
                const Vec2& b = points_[(k + 1) % points_.size()];
                // Each segment gets an equal share of the mass whatever its length; a mass of 8 on
                // an edge box gives 2 per side.
                sum += static_cast<float>(cpMomentForSegment(mass / n, cv(a), cv(b), border_ / 2));
            }
            return sum;
        }
    }
}

void PhysicsShape::setMaterial(const PhysicsMaterial& m) {
    material_ = safeMaterial(m);
    applyProperties();
}

void PhysicsShape::setDensity(float d) {
    PhysicsMaterial m = material_;
    m.density = d;
    setMaterial(m);
}

void PhysicsShape::setRestitution(float r) {
    PhysicsMaterial m = material_;
    m.restitution = r;
    setMaterial(m);
}

void PhysicsShape::setFriction(float f) {
    PhysicsMaterial m = material_;
    m.friction = f;
    setMaterial(m);
}

void PhysicsShape::setSensor(bool s) {
    sensor_ = s;
    applyProperties();
}

// Needs a non-null body. Any earlier attachment is dropped first, so parts_ holds shapes for one
// body at a time. The new shapes are not put in a space here; PhysicsWorld::addBody does that for
// a body that enters a world.
void PhysicsShape::attach(PhysicsBody* body) {
    detach();
    body_ = body;
    cpBody* b = body->getCpBody();
    // Chipmunk takes a radius around the segment, so the full border width is halved: a border of
    // 3 becomes 1.5 on either side.
    float r = border_ / 2;
    auto segment = [&](const Vec2& a, const Vec2& c) {
        parts_.push_back(cpSegmentShapeNew(b, cv(a), cv(c), r));
    };
    switch (type_) {
        case Type::CIRCLE:
            parts_.push_back(cpCircleShapeNew(b, radius_, cv(offset_)));
            break;
        case Type::BOX:
        case Type::POLYGON: {
            std::vector<cpVect> v;
            for (const Vec2& p : points_) v.push_back(cv(p));
            // The identity transform is used because the points already contain the offset;
            // applying it here again would shift the shape twice.
            parts_.push_back(cpPolyShapeNew(b, static_cast<int>(v.size()), v.data(), cpTransformIdentity, 0));
            break;
        }
        case Type::EDGE_SEGMENT:
            segment(points_[0], points_[1]);
            break;
        case Type::EDGE_BOX:
        case Type::EDGE_POLYGON:
            for (size_t k = 0; k < points_.size(); ++k)
                segment(points_[k], points_[(k + 1) % points_.size()]);
            break;
        case Type::EDGE_CHAIN:
            for (size_t k = 0; k + 1 < points_.size(); ++k) segment(points_[k], points_[k + 1]);
            break;
    }
    // Lets code that receives a cpShape find the PhysicsShape it belongs to. One edge shape can
    // own many cpShapes, and they all point back here.
    for (cpShape* s : parts_) cpShapeSetUserData(s, this);
    applyProperties();
}

// Each cpShape leaves its space before it is freed, since the space would otherwise keep a
// dangling pointer. Calling this on an unattached shape does nothing harmful, as parts_ is then
// empty.
void PhysicsShape::detach() {
    for (cpShape* s : parts_) {
        if (cpSpace* space = cpShapeGetSpace(s)) cpSpaceRemoveShape(space, s);
        cpShapeFree(s);
    }
    parts_.clear();
    body_ = nullptr;
}

// Copies the stored settings to the live cpShapes. The filter is read from the body at the time of
// the call, so a change of the body's group or bitmasks takes effect only when this runs again.
void PhysicsShape::applyProperties() {
    cpShapeFilter filter = CP_SHAPE_FILTER_ALL;
    if (body_) {
        filter.group = static_cast<cpGroup>(static_cast<intptr_t>(body_->getGroup()));
        filter.categories = static_cast<cpBitmask>(body_->getCategoryBitmask());
        // Chipmunk lets two shapes collide only if each one's categories overlap the other's mask,
        // and shapes sharing a non-zero group never do.
        filter.mask = static_cast<cpBitmask>(body_->getCollisionBitmask());
    }
    for (cpShape* s : parts_) {
        // the body's mass is kept by the body itself, not summed from shape densities
        cpShapeSetElasticity(s, material_.restitution);
        cpShapeSetFriction(s, material_.friction);
        cpShapeSetSensor(s, sensor_);
        cpShapeSetFilter(s, filter);
    }
}

}  // namespace engine
