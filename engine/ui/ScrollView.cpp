/*
 * Scrolls by moving one inner container under a clipping view. The container's y is min(0, minY())
 * at the top end and 0 at the bottom, its x is 0 at the left end and min(0, minX()) at the right.
 * Touches, whether on the view itself or passed on from child widgets, run through handlePress,
 * handleMove and handleRelease, and a release outside the bounds starts an auto scroll back. An
 * auto scroll is advanced by stepAutoScroll under a schedule key, and a new press or a jump stops
 * it.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/EventDispatcher.h"

namespace engine {
namespace ui {

namespace {
const char* const kAutoScrollKey = "ui.autoscroll";

// If lo is above hi the result is lo, so callers must pass an ordered range.
float clampf(float v, float lo, float hi) {
    return std::max(lo, std::min(hi, v));
}
}  // namespace

ScrollView::ScrollView() = default;

ScrollView* ScrollView::create() {
    auto* s = new ScrollView();
    s->init();
    s->autorelease();
    return s;
}

// The container is added through Layout, because this class's own addChild would forward it to
// inner_, that is, into itself.
bool ScrollView::init() {
    inner_ = Layout::create();
    Layout::addChild(inner_, 1);
    setClippingEnabled(true);
    setTouchEnabled(true);
    setDirection(Direction::VERTICAL);
    return true;
}

void ScrollView::setDirection(Direction d) {
    direction_ = d;
}

// ------------------------------------------------------------------ children

void ScrollView::addChild(Node* child, int localZOrder) {
    inner_->addChild(child, localZOrder);
}

void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    inner_->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    inner_->addChild(child, localZOrder, name);
}

// The container itself can't be removed this way, since the other methods use inner_ without
// checking it.
void ScrollView::removeChild(Node* child, bool cleanup) {
    if (child == inner_) return;
    inner_->removeChild(child, cleanup);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    inner_->removeAllChildrenWithCleanup(cleanup);
}

const std::vector<Node*>& ScrollView::getChildren() const {
    return inner_->getChildren();
}

size_t ScrollView::getChildrenCount() const {
    return inner_->getChildrenCount();
}

Node* ScrollView::getChildByTag(int tag) const {
    return inner_->getChildByTag(tag);
}

Node* ScrollView::getChildByName(const std::string& name) const {
    return inner_->getChildByName(name);
}

void ScrollView::doLayout() {
    // the view's own child is the container; its children follow the container's type
}

// ------------------------------------------------------------------ inner container

void ScrollView::onSizeChanged() {
    Layout::onSizeChanged();
    // The size can change before init has made the container.
    if (inner_) fitInnerContainer();
}

// The request is kept unfitted, so that later view sizes are fitted from it: a request of 50
// becomes 100 in a view of 100, and 50 again once the view shrinks to 40.
void ScrollView::setInnerContainerSize(const Size& size) {
    requestedInner_ = size;
    fitInnerContainer();
}

// A container 300 high at y -200 in a view of 100 has its top at 100. Growing it to 500 moves it
// to 100 - 500 = -400, so the top stays in place. The final clamp matters when the view itself has
// been resized.
void ScrollView::fitInnerContainer() {
    const Size& view = getContentSize();
    Size fitted(std::max(requestedInner_.width, view.width), std::max(requestedInner_.height, view.height));
    const Size old = inner_->getContentSize();
    // the top edge stays where it was; a new container starts at the top
    float top = inner_->getPositionY() + old.height;
    if (old == Size::ZERO) top = view.height;
    inner_->setContentSize(fitted);
    Vec2 p(inner_->getPositionX(), top - fitted.height);
    inner_->setPosition(clampToBounds(p));
}

const Size& ScrollView::getInnerContainerSize() const {
    return inner_->getContentSize();
}

// The position is taken as given, without clamping to the bounds.
void ScrollView::setInnerContainerPosition(const Vec2& p) {
    inner_->setPosition(p);
    dispatchEvent(EventType::CONTAINER_MOVED);
}

const Vec2& ScrollView::getInnerContainerPosition() const {
    return inner_->getPosition();
}

// The lowest x in bounds: a container 300 wide in a view of 100 can go to -200, where its right
// edge meets the view's.
float ScrollView::minX() const {
    return getContentSize().width - inner_->getContentSize().width;
}

float ScrollView::minY() const {
    return getContentSize().height - inner_->getContentSize().height;
}

// The lower bound is capped at 0 so the range stays ordered even if the container is smaller than
// the view. Both axes are clamped, whatever the direction.
Vec2 ScrollView::clampToBounds(const Vec2& p) const {
    return Vec2(clampf(p.x, std::min(0.0f, minX()), 0), clampf(p.y, std::min(0.0f, minY()), 0));
}

bool ScrollView::isOutOfBounds() const {
    return clampToBounds(inner_->getPosition()) != inner_->getPosition();
}

void ScrollView::moveInner(const Vec2& delta) {
    // Movement along an axis the direction doesn't allow is dropped.
    Vec2 d(canScrollX() ? delta.x : 0, canScrollY() ? delta.y : 0);
    if (d == Vec2::ZERO) return;
    Vec2 p = inner_->getPosition() + d;
    if (bounce_) {
        // past an edge the container follows at half the finger's speed, at most the view's size
        Vec2 inside = clampToBounds(p);
        Vec2 over = p - inside;
        const Size& view = getContentSize();
        over.x = clampf(over.x, -view.width, view.width);
        over.y = clampf(over.y, -view.height, view.height);
        if (clampToBounds(inner_->getPosition()) == inner_->getPosition()) over = over * 0.5f;
        p = inside + over;
    } else {
        p = clampToBounds(p);
    }
    // Pushing against an edge without bounce changes nothing and sends no events.
    if (p == inner_->getPosition()) return;
    inner_->setPosition(p);
    dispatchEvent(EventType::CONTAINER_MOVED);
    dispatchEvent(EventType::SCROLLING);
    dispatchEdgeEvents();
}

// Judged from the position alone, not from crossing an edge, so a listener can get the same event
// again on successive moves.
void ScrollView::dispatchEdgeEvents() {
    const Vec2& p = inner_->getPosition();
    if (canScrollY()) {
        if (p.y < minY()) dispatchEvent(EventType::BOUNCE_TOP);
        if (p.y > 0) dispatchEvent(EventType::BOUNCE_BOTTOM);
        // The tolerance absorbs float rounding. A container no taller than the view is at both
        // ends at once and reports only the top.
        if (std::fabs(p.y - std::min(0.0f, minY())) < 0.01f) dispatchEvent(EventType::SCROLL_TO_TOP);
        if (std::fabs(p.y) < 0.01f && minY() < 0) dispatchEvent(EventType::SCROLL_TO_BOTTOM);
    }
    if (canScrollX()) {
        if (p.x > 0) dispatchEvent(EventType::BOUNCE_LEFT);
        if (p.x < minX()) dispatchEvent(EventType::BOUNCE_RIGHT);
        if (std::fabs(p.x) < 0.01f && minX() < 0) dispatchEvent(EventType::SCROLL_TO_LEFT);
        if (std::fabs(p.x - std::min(0.0f, minX())) < 0.01f && minX() < 0)
            dispatchEvent(EventType::SCROLL_TO_RIGHT);
    }
}

void ScrollView::dispatchEvent(EventType t) {
    if (eventCallback_) eventCallback_(this, t);
}

// ------------------------------------------------------------------ jumps and auto scrolls

void ScrollView::jumpToTop() {
    stopAutoScroll();
    inner_->setPosition(inner_->getPositionX(), std::min(0.0f, minY()));
}

void ScrollView::jumpToBottom() {
    stopAutoScroll();
    inner_->setPosition(inner_->getPositionX(), 0);
}

void ScrollView::jumpToLeft() {
    stopAutoScroll();
    inner_->setPosition(0, inner_->getPositionY());
}

void ScrollView::jumpToRight() {
    stopAutoScroll();
    inner_->setPosition(std::min(0.0f, minX()), inner_->getPositionY());
}

// With a lowest y of -200, 25 percent gives -200 * 0.75 = -150. Values outside 0 to 100 are
// clamped.
void ScrollView::jumpToPercentVertical(float percent) {
    stopAutoScroll();
    float y = std::min(0.0f, minY()) * (1 - clampf(percent, 0, 100) / 100);
    inner_->setPosition(inner_->getPositionX(), y);
}

// Here x falls from 0 as the percentage grows: with a lowest x of -200, 25 percent gives -50.
void ScrollView::jumpToPercentHorizontal(float percent) {
    stopAutoScroll();
    float x = std::min(0.0f, minX()) * clampf(percent, 0, 100) / 100;
    inner_->setPosition(x, inner_->getPositionY());
}

void ScrollView::scrollToTop(float seconds, bool attenuated) {
    startAutoScroll(Vec2(inner_->getPositionX(), std::min(0.0f, minY())), seconds, attenuated);
}

void ScrollView::scrollToBottom(float seconds, bool attenuated) {
    startAutoScroll(Vec2(inner_->getPositionX(), 0), seconds, attenuated);
}

void ScrollView::scrollToLeft(float seconds, bool attenuated) {
    startAutoScroll(Vec2(0, inner_->getPositionY()), seconds, attenuated);
}

void ScrollView::scrollToRight(float seconds, bool attenuated) {
    startAutoScroll(Vec2(std::min(0.0f, minX()), inner_->getPositionY()), seconds, attenuated);
}

void ScrollView::scrollToPercentVertical(float percent, float seconds, bool attenuated) {
    float y = std::min(0.0f, minY()) * (1 - clampf(percent, 0, 100) / 100);
    startAutoScroll(Vec2(inner_->getPositionX(), y), seconds, attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float seconds, bool attenuated) {
    float x = std::min(0.0f, minX()) * clampf(percent, 0, 100) / 100;
    startAutoScroll(Vec2(x, inner_->getPositionY()), seconds, attenuated);
}

// The inverse of jumpToPercentVertical: y -150 in a range of -200 gives 100 * (1 - 0.75) = 25.
// Without any range the answer is 0, which also avoids dividing by zero, and an overscrolled
// container reads as 0 or 100.
float ScrollView::getScrolledPercentVertical() const {
    float range = std::min(0.0f, minY());
    if (range == 0) return 0;
    return clampf(100 * (1 - inner_->getPositionY() / range), 0, 100);
}

float ScrollView::getScrolledPercentHorizontal() const {
    float range = std::min(0.0f, minX());
    if (range == 0) return 0;
    return clampf(100 * inner_->getPositionX() / range, 0, 100);
}

// Starts from wherever the container is now. A negative, infinite or NaN time counts as 0 and
// finishes within this call.
void ScrollView::startAutoScroll(const Vec2& target, float seconds, bool attenuated) {
    autoFrom_ = inner_->getPosition();
    autoTo_ = target;
    autoTime_ = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0;
    autoElapsed_ = 0;
    autoAttenuated_ = attenuated;
    // Set before the immediate step too, because stopAutoScroll does nothing without it and would
    // leave an earlier schedule running.
    autoScrolling_ = true;
    if (autoTime_ == 0) {
        stepAutoScroll(0);
        return;
    }
    schedule([this](float dt) { stepAutoScroll(dt); }, 0, kAutoScrollKey);
}

void ScrollView::stepAutoScroll(float dt) {
    autoElapsed_ += dt;
    // Capped at 1 so that a long frame can't carry the container past its target.
    float t = autoTime_ > 0 ? std::min(1.0f, autoElapsed_ / autoTime_) : 1;
    // The attenuated curve starts fast and slows down: halfway through the time it has covered 1 -
    // 0.125 = 0.875 of the way.
    float k = autoAttenuated_ ? 1 - (1 - t) * (1 - t) * (1 - t) : t;
    Vec2 p = autoFrom_ + (autoTo_ - autoFrom_) * k;
    // Holds the view through the callbacks below, as a listener may drop the last other reference
    // to it.
    RefPtr<ScrollView> keep(this);
    if (p != inner_->getPosition()) {
        inner_->setPosition(p);
        dispatchEvent(EventType::CONTAINER_MOVED);
        dispatchEvent(EventType::SCROLLING);
    }
    if (t >= 1) {
        // Stopped before the closing events, so a listener that starts another scroll from them
        // doesn't have it cancelled here.
        stopAutoScroll();
        dispatchEdgeEvents();
        dispatchEvent(EventType::AUTOSCROLL_ENDED);
    }
}

// An interrupted scroll ends silently: AUTOSCROLL_ENDED is sent only when stepAutoScroll reaches
// the end.
void ScrollView::stopAutoScroll() {
    if (!autoScrolling_) return;
    autoScrolling_ = false;
    unschedule(kAutoScrollKey);
}

// ------------------------------------------------------------------ touches

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    bool hit = Layout::onTouchBegan(touch, event);
    if (hit) handlePress(touch);
    return hit;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    handleMove(touch);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    Layout::onTouchEnded(touch, event);
    handleRelease();
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    Layout::onTouchCancelled(touch, event);
    handleRelease();
}

// Handles touches that began on a child widget. A disabled view leaves them to Layout.
void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    if (!enabled_ || !isTouchEnabled()) {
        Layout::interceptTouchEvent(event, sender, touch);
        return;
    }
    switch (event) {
        case TouchEventType::BEGAN:
            childDrag_ = false;
            handlePress(touch);
            break;
        case TouchEventType::MOVED:
            // The distance is measured from the press and must exceed the threshold: a move of (3,
            // 4) is exactly 5 and is not yet a drag. lastTouch_ stays at the press until then, so
            // the first scroll step covers the whole distance moved.
            if (!childDrag_ && touch->getLocation().distance(dragStart_) > kScrollThreshold) {
                // a drag, not a press of the child
                childDrag_ = true;
                sender->setHighlighted(false);
            }
            if (childDrag_) handleMove(touch);
            break;
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED:
            handleRelease();
            break;
    }
}

void ScrollView::handlePress(Touch* touch) {
    stopAutoScroll();
    dragging_ = true;
    dragStart_ = lastTouch_ = touch->getLocation();
}

void ScrollView::handleMove(Touch* touch) {
    if (!dragging_) return;
    Vec2 now = touch->getLocation();
    // the drag in the view's own space
    Vec2 delta = convertToNodeSpace(now) - convertToNodeSpace(lastTouch_);
    lastTouch_ = now;
    moveInner(delta);
}

// Ended and cancelled touches both come here. The dragging_ test makes the hook run once per
// press, even if a release arrives twice.
void ScrollView::handleRelease() {
    if (!dragging_) return;
    dragging_ = false;
    childDrag_ = false;
    onDragReleased();
}

// A container already in bounds stays where it was let go. Page views override this to choose a
// page.
void ScrollView::onDragReleased() {
    if (isOutOfBounds()) startAutoScroll(clampToBounds(inner_->getPosition()), kBounceBackTime, true);
}

}  // namespace ui
}  // namespace engine
