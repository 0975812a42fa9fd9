/*
 * Plays a list of timed frames on a SpriteFrameDisplay target. Animation holds the frames and
 * timing; Animate turns the delays into start fractions once, in create, and update looks up the
 * frame for the current time. The target is touched only when the frame changes or a new loop
 * begins. Animate keeps a reference to its Animation, so the two share it unless cloned.
 */
#include "engine/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"

namespace engine {

AnimationFrame* AnimationFrame::create(Ref* spriteFrame, float delayUnits) {
    auto* f = new AnimationFrame();
    f->frame_ = spriteFrame;
    f->delayUnits_ = delayUnits;
    f->autorelease();
    return f;
}

AnimationFrame* AnimationFrame::clone() const {
    // The copy has its own delay but shares the sprite frame object.
    return create(frame_.get(), delayUnits_);
}

Animation* Animation::create() {
    auto* a = new Animation();
    a->autorelease();
    return a;
}

Animation* Animation::createWithSpriteFrames(const std::vector<Ref*>& frames, float delayPerUnit,
                                             unsigned loops) {
    Animation* a = create();
    for (Ref* f : frames)
        if (f) a->addSpriteFrame(f);
    a->delayPerUnit_ = delayPerUnit;
    a->loops_ = loops;
    return a;
}

Animation* Animation::create(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops) {
    Animation* a = create();
    for (AnimationFrame* f : frames) a->addFrame(f);
    a->delayPerUnit_ = delayPerUnit;
    a->loops_ = loops;
    return a;
}

void Animation::addSpriteFrame(Ref* frame) {
    if (frame) frames_.emplace_back(AnimationFrame::create(frame, 1));
}

void Animation::addFrame(AnimationFrame* frame) {
    if (frame) frames_.emplace_back(frame);
}

float Animation::getTotalDelayUnits() const {
    float u = 0;
    // Negative delays count as zero, here and in Animate::create, so the start fractions match
    // this total.
    for (auto& f : frames_) u += std::max(0.0f, f->getDelayUnits());
    return u;
}

Animation* Animation::clone() const {
    Animation* a = create();
    for (auto& f : frames_) a->frames_.emplace_back(f->clone());
    a->delayPerUnit_ = delayPerUnit_;
    a->loops_ = loops_;
    a->restoreOriginalFrame_ = restoreOriginalFrame_;
    return a;
}

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* a = new Animate();
    a->animation_ = animation;
    // Duration and starts_ are fixed here: frames added to the animation later get no start and
    // are never shown.
    a->initWithDuration(animation->getDuration() * animation->getLoops());
    double total = animation->getTotalDelayUnits(), acc = 0;
    for (auto& f : animation->getFrames()) {
        // Delays of 1, 2 and 1 units give starts 0, 0.25 and 0.75. With a zero total all starts
        // are 0, and update then picks the last frame.
        a->starts_.push_back(total > 0 ? acc / total : 0.0);
        acc += std::max(0.0f, f->getDelayUnits());
    }
    a->autorelease();
    return a;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* display = dynamic_cast<SpriteFrameDisplay*>(target);
    original_ = display && animation_->getRestoreOriginalFrame() ? display->getDisplayFrame() : nullptr;
    // No frame counts as shown yet, so the first update always sets one, even on a restart.
    current_ = -1;
    loop_ = 0;
}

void Animate::stop() {
    // Restoring comes before the base stop, while target_ is still the node that was animated.
    if (auto* display = dynamic_cast<SpriteFrameDisplay*>(target_))
        if (animation_->getRestoreOriginalFrame() && original_) display->setDisplayFrame(original_.get());
    original_ = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* display = dynamic_cast<SpriteFrameDisplay*>(target_);
    const auto& frames = animation_->getFrames();
    if (!display || frames.empty()) return;
    unsigned loops = std::max(1u, animation_->getLoops());
    // With 2 loops and starts 0, 0.25 and 0.75, t = 0.625 gives pos 1.25, so loop 1, local 0.25
    // and frame 1.
    double pos = std::max(0.0f, std::min(1.0f, t)) * static_cast<double>(loops);
    unsigned loop = t >= 1 ? loops - 1 : std::min(loops - 1, static_cast<unsigned>(pos));
    // At the end pos - loop would be 1 only by exact arithmetic; fixing it at 1 ends on the last
    // frame, not on the first of another loop.
    double local = t >= 1 ? 1.0 : pos - loop;
    if (loop != loop_) {
        loop_ = loop;
        current_ = -1;  // a new loop starts again from its first frame
    }
    int index = 0;
    // The last start not after local wins; the small margin keeps rounding from showing a frame
    // one update late.
    for (size_t i = 0; i < starts_.size(); ++i)
        if (starts_[i] <= local + 1e-9) index = static_cast<int>(i);
    if (index != current_) {
        current_ = index;
        display->setDisplayFrame(frames[index]->getSpriteFrame());
    }
}

Animate* Animate::clone() const {
    return create(animation_->clone());
}

Animate* Animate::reverse() const {
    Animation* r = Animation::create();
    const auto& frames = animation_->getFrames();
    // Frames are cloned, so changing a delay in the reversed animation leaves this one as it was.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) r->addFrame((*it)->clone());
    r->setDelayPerUnit(animation_->getDelayPerUnit());
    r->setLoops(animation_->getLoops());
    r->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
    return create(r);
}

}  // namespace engine
