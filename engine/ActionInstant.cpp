/*
 * Carries out the actions that need no time, such as showing, placing, flipping or removing a node
 * and calling functions. The effect sits in update(), which step() calls once with progress 1; a
 * Sequence, Spawn or Repeat calls update() directly and bypasses step(). An action has to be
 * started first, as that sets its target and clears the done flag. The create() functions return
 * autoreleased objects, and clone() builds a new one from the stored settings.
 */
#include "engine/ActionInstant.h"

#include "engine/Node.h"

namespace engine {

namespace {
// Hands the new object's first reference to the autorelease pool, so a caller that wants to keep
// it must retain it.
template <class T>
T* autoreleased(T* a) {
    a->autorelease();
    return a;
}
}  // namespace

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // Allows the same object to be run again after it has finished.
    done_ = false;
}

void ActionInstant::step(float dt) {
    // Set first, so code called from update() that asks isDone() gets true.
    done_ = true;  // already done while it acts
    // The effect may remove this action from its manager, which could otherwise destroy it in the
    // middle of the call.
    RefPtr<ActionInstant> keep(this);
    update(1.0f);
}

Show* Show::create() {
    return autoreleased(new Show());
}
void Show::update(float t) {
    // The target is null once the action has been stopped; the other node effects check it for the
    // same reason.
    if (target_) target_->setVisible(true);
}
Show* Show::clone() const {
    return create();
}
ActionInstant* Show::reverse() const {
    return Hide::create();
}

Hide* Hide::create() {
    return autoreleased(new Hide());
}
void Hide::update(float t) {
    if (target_) target_->setVisible(false);
}
Hide* Hide::clone() const {
    return create();
}
ActionInstant* Hide::reverse() const {
    return Show::create();
}

ToggleVisibility* ToggleVisibility::create() {
    return autoreleased(new ToggleVisibility());
}
void ToggleVisibility::update(float t) {
    // Reads the state when it acts, not when it is created, so running it twice restores the node.
    if (target_) target_->setVisible(!target_->isVisible());
}
ToggleVisibility* ToggleVisibility::clone() const {
    return create();
}
ToggleVisibility* ToggleVisibility::reverse() const {
    return create();
}

Place* Place::create(const Vec2& position) {
    auto* a = new Place();
    a->position_ = position;
    return autoreleased(a);
}
void Place::update(float t) {
    if (target_) target_->setPosition(position_);
}
Place* Place::clone() const {
    return create(position_);
}

FlipX* FlipX::create(bool x) {
    auto* a = new FlipX();
    a->flip_ = x;
    return autoreleased(a);
}
void FlipX::update(float t) {
    if (target_) target_->setFlippedX(flip_);
}
FlipX* FlipX::clone() const {
    return create(flip_);
}
// Sets the opposite value rather than the one the node had before.
FlipX* FlipX::reverse() const {
    return create(!flip_);
}

FlipY* FlipY::create(bool y) {
    auto* a = new FlipY();
    a->flip_ = y;
    return autoreleased(a);
}
void FlipY::update(float t) {
    if (target_) target_->setFlippedY(flip_);
}
FlipY* FlipY::clone() const {
    return create(flip_);
}
FlipY* FlipY::reverse() const {
    return create(!flip_);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf();
    a->cleanup_ = cleanup;
    return autoreleased(a);
}
void RemoveSelf::update(float t) {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}
RemoveSelf* RemoveSelf::clone() const {
    return create(cleanup_);
}
// A removal cannot be undone here, so the reverse removes the node as well.
RemoveSelf* RemoveSelf::reverse() const {
    return create(cleanup_);
}

// An empty function is accepted; update() then does nothing.
CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->fn_ = std::move(fn);
    return autoreleased(a);
}
void CallFunc::update(float t) {
    // Needed in addition to the guard in step(), because containers call update() directly.
    RefPtr<CallFunc> keep(this);  // the function may drop the last other reference
    if (fn_) fn_();
}
CallFunc* CallFunc::clone() const {
    return create(fn_);
}
// Calls the same function, so a reversed Sequence still makes its calls, only in the opposite
// order.
CallFunc* CallFunc::reverse() const {
    return create(fn_);
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    auto* a = new CallFuncN();
    a->fn_ = std::move(fn);
    return autoreleased(a);
}
void CallFuncN::update(float t) {
    RefPtr<CallFuncN> keep(this);
    // Passes whatever target_ holds, which is null after a stop.
    if (fn_) fn_(target_);
}
CallFuncN* CallFuncN::clone() const {
    return create(fn_);
}
CallFuncN* CallFuncN::reverse() const {
    return create(fn_);
}

CallFuncND* CallFuncND::create(std::function<void(Node*, void*)> fn, void* data) {
    auto* a = new CallFuncND();
    a->fn_ = std::move(fn);
    // The pointer is stored and passed on as it is and is never freed here, so what it points to
    // must outlive this action and its clones.
    a->data_ = data;
    return autoreleased(a);
}
void CallFuncND::update(float t) {
    RefPtr<CallFuncND> keep(this);
    if (fn_) fn_(target_, data_);
}
CallFuncND* CallFuncND::clone() const {
    return create(fn_, data_);
}
CallFuncND* CallFuncND::reverse() const {
    return create(fn_, data_);
}

}  // namespace engine
