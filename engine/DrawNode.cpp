/*
 * Turns draw calls into records that stay in the node until they are cleared; no drawing happens
 * here. Each call appends a record through add(), which fills in the kind, the color and the
 * current line width, and then sets the fields its shape needs. Circles are expanded into vertices
 * at that moment.
 */
#include "engine/DrawNode.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979323846f;

// Spaces the points evenly, starting at angle (in radians), and scales them about the center.
// Radius 10 at the origin with angle 0, 4 segments and scale 1 gives about (10,0), (0,10),
// (-10,0), (0,-10). The first point is not repeated at the end, and segments must not be 0.
std::vector<Vec2> circlePoints(const Vec2& c, float r, float angle, int segments, float sx, float sy) {
    std::vector<Vec2> pts;
    float step = 2 * kPi / static_cast<float>(segments);
    for (int i = 0; i < segments; ++i) {
        float a = step * static_cast<float>(i) + angle;
        pts.emplace_back(r * std::cos(a) * sx + c.x, r * std::sin(a) * sy + c.y);
    }
    return pts;
}

// The lower bound keeps circlePoints from dividing by zero and the upper one limits the memory a
// circle takes: 0 becomes 1 and 10000 becomes 4096.
int clampSegments(int s) {
    return std::clamp(s, 1, DrawNode::kMaxSegments);
}
}  // namespace

DrawNode* DrawNode::create() {
    auto* d = new DrawNode();
    d->init();
    // The caller must retain the node, or give it to an owner that does, before the pool is
    // cleared.
    d->autorelease();
    return d;
}

// The reference holds only until the next add(), which may move the vector's storage.
DrawNode::Primitive& DrawNode::add(Kind k, const Color4F& color) {
    Primitive p;
    p.kind = k;
    p.color = color;
    p.lineWidth = lineWidth_;
    primitives_.push_back(std::move(p));
    return primitives_.back();
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    add(Kind::LINE, color).points = {from, to};
}

void DrawNode::drawRect(const Vec2& o, const Vec2& d, const Color4F& color) {
    // o and d are opposite corners: (0,0) and (4,2) give (0,0), (4,0), (4,2), (0,2).
    add(Kind::RECT, color).points = {o, Vec2(d.x, o.y), d, Vec2(o.x, d.y)};
}

void DrawNode::drawSolidRect(const Vec2& o, const Vec2& d, const Color4F& color) {
    Primitive& p = add(Kind::SOLID_RECT, color);
    p.points = {o, Vec2(d.x, o.y), d, Vec2(o.x, d.y)};
    p.fillColor = color;
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, int segments, bool drawLineToCenter,
                          float scaleX, float scaleY, const Color4F& color) {
    Primitive& p = add(Kind::CIRCLE, color);
    p.center = center;
    p.radius = radius;
    p.angle = angle;
    p.segments = clampSegments(segments);
    p.lineToCenter = drawLineToCenter;
    p.scaleX = scaleX;
    p.scaleY = scaleY;
    p.points = circlePoints(center, radius, angle, p.segments, scaleX, scaleY);
    // The center follows the circle's vertices as an extra point, so points then holds segments +
    // 1 entries.
    if (drawLineToCenter) p.points.push_back(center);
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, int segments,
                               const Color4F& color) {
    Primitive& p = add(Kind::SOLID_CIRCLE, color);
    p.center = center;
    p.radius = radius;
    p.angle = angle;
    p.segments = clampSegments(segments);
    p.fillColor = color;
    p.points = circlePoints(center, radius, angle, p.segments, 1, 1);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    Primitive& p = add(Kind::SEGMENT, color);
    p.points = {from, to};
    p.radius = radius;
}

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4F& color) {
    Primitive& p = add(Kind::DOT, color);
    p.points = {pos};
    p.center = pos;
    p.radius = radius;
}

void DrawNode::drawPoint(const Vec2& pos, float pointSize, const Color4F& color) {
    Primitive& p = add(Kind::POINT, color);
    p.points = {pos};
    p.pointSize = pointSize;
}

void DrawNode::drawPolygon(const std::vector<Vec2>& verts, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    Primitive& p = add(Kind::POLYGON, borderColor);
    p.points = verts;
    p.fillColor = fillColor;
    // Replaces the node's line width that add() stored; the border color is kept in color.
    p.lineWidth = borderWidth;
}

}  // namespace engine
