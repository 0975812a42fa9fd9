/*
 * Builds the board's star sprites and shakes a node about its resting place. A star's row and
 * column are plain fields beside its drawn position, so code that moves one has to keep both in
 * step.
 */
#include "modules/star/STARStarSprite.h"

#include <cstdlib>

STARStarSprite* STARStarSprite::create(const std::string& frameName, int colour, float column, float row,
                                       int id) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) return nullptr;
    auto* s = new STARStarSprite();
    s->setSpriteFrame(frame);
    s->colour = colour;
    s->column = static_cast<int>(column);
    s->row = static_cast<int>(row);
    s->id = id;
    s->autorelease();
    return s;
}

void STARStarSprite::moveBy(float duration, float distance, int newRow) {
    runAction(engine::MoveBy::create(duration, engine::Vec2(0, -distance)));
    // The row changes at once, while the sprite is still on its way down.
    row = newRow;
}

float fgRangeRand(float a, float b) {
    // Shares its generator with star::drawColour(), so a running shake alters later colour draws,
    // but not deal(), which seeds first.
    const double r = static_cast<double>(lrand48()) / 2147483648.0;
    return static_cast<float>(a + (b - a) * r);
}

STARShake* STARShake::create(float duration, float strengthX, float strengthY) {
    auto* s = new STARShake();
    s->initWithDuration(duration);
    s->strengthX_ = strengthX;
    s->strengthY_ = strengthY;
    s->autorelease();
    return s;
}

void STARShake::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void STARShake::update(float) {
    if (!target_) return;
    // Offsets are taken from start_, not from the current position, so the shake can't drift.
    target_->setPosition(
        start_ + engine::Vec2(fgRangeRand(-strengthX_, strengthX_), fgRangeRand(-strengthY_, strengthY_)));
}

void STARShake::stop() {
    // Restores the position while target_ is still set, before the base class ends the action.
    if (target_) target_->setPosition(start_);
    ActionInterval::stop();
}

STARShake* STARShake::clone() const {
    return create(getDuration(), strengthX_, strengthY_);
}

STARShake* STARShake::reverse() const {
    return create(getDuration(), -strengthX_, -strengthY_);
}
