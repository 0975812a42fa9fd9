// A node that records drawing primitives (lines, rectangles, circles, segments, dots, points,
// polygons) in its own space.
#pragma once

#include <vector>

#include "engine/Node.h"

namespace engine {

// Records keep the order of the draw calls. The constructor is private, so nodes come from
// create(), already autoreleased.
class DrawNode : public Node {
  public:
    enum class Kind { LINE, RECT, CIRCLE, SOLID_CIRCLE, SEGMENT, DOT, POINT, POLYGON, SOLID_RECT };
    // Circles keep at most this many segments.
    static constexpr int kMaxSegments = 4096;

    // One recorded shape. Fields its kind doesn't use keep their defaults: a LINE has two points
    // and a radius of 0.
    struct Primitive {
        Kind kind;
        std::vector<Vec2> points;  // the vertices drawn
        Vec2 center;
        float radius = 0, angle = 0, scaleX = 1, scaleY = 1, pointSize = 0;
        int segments = 0;
        bool lineToCenter = false;
        // fillColor is set for solid rectangles, solid circles and polygons; for a polygon, color
        // is that of the border.
        Color4F color, fillColor;
        float lineWidth = 0;
    };

    static DrawNode* create();
    const char* kindName() const override { return "DrawNode"; }

    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawCircle(const Vec2& center, float radius, float angle, int segments, bool drawLineToCenter,
                    float scaleX, float scaleY, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, int segments, const Color4F& color);
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawDot(const Vec2& pos, float radius, const Color4F& color);
    void drawPoint(const Vec2& pos, float pointSize, const Color4F& color);
    void drawPolygon(const std::vector<Vec2>& verts, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    // The line width set on the node is kept.
    void clear() { primitives_.clear(); }

    // The list itself, not a copy: a later draw call or clear() changes it and may invalidate
    // references to its elements.
    const std::vector<Primitive>& getPrimitives() const { return primitives_; }
    // Affects later calls only; each record keeps the width it was made with.
    void setLineWidth(float w) { lineWidth_ = w; }
    float getLineWidth() const { return lineWidth_; }

  private:
    DrawNode() = default;
    Primitive& add(Kind k, const Color4F& color);
    std::vector<Primitive> primitives_;
    float lineWidth_ = 1;
};

}  // namespace engine
