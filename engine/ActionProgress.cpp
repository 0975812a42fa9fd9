/*
 * Moves a percentage in a straight line from a start to an end value over the action's duration. A
 * target that is no PercentageDisplay is left alone. ProgressTo reads its start from the target
 * each time it starts, while ProgressFromTo is given both ends.
 */
#include "engine/ActionProgress.h"

#include "engine/Node.h"

namespace engine {

ProgressTo* ProgressTo::create(float d, float percent) {
    auto* a = new ProgressTo();
    a->initWithDuration(d);
    a->to_ = percent;
    a->autorelease();
    return a;
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* p = dynamic_cast<PercentageDisplay*>(target);
    from_ = p ? p->getPercentage() : 0.0f;
}

void ProgressTo::update(float t) {
    // From 20 to 80, t = 0.25 gives 35. At t == 1 to_ is used directly, so float rounding can't
    // miss the end value.
    if (auto* p = dynamic_cast<PercentageDisplay*>(target_))
        p->setPercentage(t == 1 ? to_ : from_ + (to_ - from_) * t);
}

ProgressTo* ProgressTo::clone() const {
    return create(duration_, to_);
}

ProgressFromTo* ProgressFromTo::create(float d, float from, float to) {
    auto* a = new ProgressFromTo();
    a->initWithDuration(d);
    a->from_ = from;
    a->to_ = to;
    a->autorelease();
    return a;
}

void ProgressFromTo::update(float t) {
    if (auto* p = dynamic_cast<PercentageDisplay*>(target_))
        p->setPercentage(t == 1 ? to_ : from_ + (to_ - from_) * t);
}

ProgressFromTo* ProgressFromTo::clone() const {
    return create(duration_, from_, to_);
}

ProgressFromTo* ProgressFromTo::reverse() const {
    return create(duration_, to_, from_);
}

}  // namespace engine
