/*
 * Derives screen anchor points from one cached rectangle, built from the engine's visible origin
 * and size. Each getter calls lazyInit first, so the Director is asked only while the cache is
 * empty. After reset the next getter fills it again.
 */
#include "modules/ddz_classes/VisibleRect.h"

#include "engine/Director.h"

using engine::Vec2;

engine::Rect VisibleRect::s_visibleRect;

void VisibleRect::lazyInit() {
    // A size of zero by zero marks the cache as empty, so while the Director reports such a size
    // it is asked again on each call.
    if (s_visibleRect.size.width == 0 && s_visibleRect.size.height == 0) {
        engine::Director* d = engine::Director::getInstance();
        s_visibleRect.origin = d->getVisibleOrigin();
        s_visibleRect.size = d->getVisibleSize();
    }
}

void VisibleRect::reset() {
    s_visibleRect = engine::Rect();
}

engine::Rect VisibleRect::getVisibleRect() {
    lazyInit();
    return s_visibleRect;
}
engine::Size VisibleRect::getVisibleSize() {
    lazyInit();
    return s_visibleRect.size;
}

// fx and fy are fractions of the size, added to the origin: with origin (0, 60) and size 800 by
// 480, rightTop gives (800, 540).
#define VR_POINT(name, fx, fy)                                                            \
    Vec2 VisibleRect::name() {                                                            \
        lazyInit();                                                                       \
        const engine::Rect& r = s_visibleRect;                                            \
        return Vec2(r.origin.x + r.size.width * (fx), r.origin.y + r.size.height * (fy)); \
    }
VR_POINT(left, 0.0f, 0.5f)
VR_POINT(right, 1.0f, 0.5f)
VR_POINT(top, 0.5f, 1.0f)
VR_POINT(bottom, 0.5f, 0.0f)
VR_POINT(center, 0.5f, 0.5f)
VR_POINT(leftTop, 0.0f, 1.0f)
VR_POINT(rightTop, 1.0f, 1.0f)
VR_POINT(leftBottom, 0.0f, 0.0f)
VR_POINT(rightBottom, 1.0f, 0.0f)
#undef VR_POINT
