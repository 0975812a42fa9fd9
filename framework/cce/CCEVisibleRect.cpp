/*
 * Caches the engine's visible rectangle in one static and derives sizes and anchor points from it.
 * Each getter runs lazyInit first, so no caller has to prepare anything. Once a non-zero size is
 * stored, the engine isn't asked again.
 */
#include "framework/cce/CCEVisibleRect.h"

#include "engine/Director.h"

namespace cce {

using engine::Rect;
using engine::Size;
using engine::Vec2;

Rect CCEVisibleRect::s_visibleRect;

void CCEVisibleRect::lazyInit() {
    // A zero size means not read yet, so an engine that still reports zero is asked again next
    // time.
    if (s_visibleRect.size.width == 0 && s_visibleRect.size.height == 0) {
        auto* d = engine::Director::getInstance();
        s_visibleRect = Rect(d->getVisibleOrigin(), d->getVisibleSize());
    }
}

Rect CCEVisibleRect::getVisibleRect() {
    lazyInit();
    return s_visibleRect;
}

Size CCEVisibleRect::getVisibleSize() {
    lazyInit();
    return s_visibleRect.size;
}

// fx and fy are fractions of the size: with origin (0,20) and size (480,320), right gives
// (480,180).
#define CCE_VISIBLE_POINT(name, fx, fy)                                                   \
    Vec2 CCEVisibleRect::name() {                                                         \
        lazyInit();                                                                       \
        const Rect& r = s_visibleRect;                                                    \
        return Vec2(r.origin.x + r.size.width * (fx), r.origin.y + r.size.height * (fy)); \
    }

CCE_VISIBLE_POINT(left, 0.0f, 0.5f)
CCE_VISIBLE_POINT(right, 1.0f, 0.5f)
CCE_VISIBLE_POINT(top, 0.5f, 1.0f)
CCE_VISIBLE_POINT(bottom, 0.5f, 0.0f)
CCE_VISIBLE_POINT(center, 0.5f, 0.5f)
CCE_VISIBLE_POINT(leftTop, 0.0f, 1.0f)
CCE_VISIBLE_POINT(rightTop, 1.0f, 1.0f)
CCE_VISIBLE_POINT(leftBottom, 0.0f, 0.0f)
CCE_VISIBLE_POINT(rightBottom, 1.0f, 0.0f)

#undef CCE_VISIBLE_POINT

}  // namespace cce
