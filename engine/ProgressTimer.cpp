/*
 * Holds a sprite and the settings that say how much of it to show, with percentage and midpoint
 * limited as they are set; nothing is drawn here.
 */
#include "engine/ProgressTimer.h"

#include <algorithm>

namespace engine {

namespace {
float clampOr(float v, float lo, float hi) {
    return v > lo ? (v < hi ? v : hi) : lo;  // NaN gives lo
}
}  // namespace

ProgressTimer::ProgressTimer() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* p = new ProgressTimer();
    p->init();
    p->setSprite(sprite);
    p->autorelease();
    return p;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    sprite_ = sprite;
    // The size is taken at this call; without a sprite it falls to zero.
    setContentSize(sprite ? sprite->getContentSize() : Size::ZERO);
}

void ProgressTimer::setPercentage(float p) {
    percentage_ = clampOr(p, 0, 100);
}

void ProgressTimer::setMidpoint(const Vec2& m) {
    midpoint_ = Vec2(clampOr(m.x, 0, 1), clampOr(m.y, 0, 1));
}

}  // namespace engine
