/*
 * Gives the widgets their enabled and pressed looks, their size rule and their touch handling. The
 * touch listener calls the virtual onTouch methods, which update the highlight, offer the event to
 * the widget ancestors and then run the widget's own callbacks. The highlight also decides whether
 * a lift counts as a click. The size either follows the content or is fixed, with customSize_
 * holding the value to use once it is fixed.
 */
#include "engine/ui/Widget.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/ui/Layout.h"

namespace engine {
namespace ui {

LinearLayoutParameter* LinearLayoutParameter::create() {
    auto* p = new LinearLayoutParameter();
    p->autorelease();
    return p;
}

Widget::Widget() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Widget::~Widget() {
    // the node's destructor takes the listener out of the dispatcher
    if (touchListener_) touchListener_->release();
}

Widget* Widget::create() {
    auto* w = new Widget();
    w->init();
    w->autorelease();
    return w;
}

// ------------------------------------------------------------------ states

void Widget::setEnabled(bool enabled) {
    enabled_ = enabled;
    updateBrightLook();
}

void Widget::setBright(bool bright) {
    bright_ = bright;
    if (bright_ && brightStyle_ == BrightStyle::NONE) brightStyle_ = BrightStyle::NORMAL;
    updateBrightLook();
}

void Widget::setBrightStyle(BrightStyle style) {
    if (brightStyle_ == style) return;
    brightStyle_ = style;
    updateBrightLook();
}

void Widget::setHighlighted(bool highlighted) {
    // Moves call this again and again; the look is refreshed only when the state flips.
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    updateBrightLook();
}

void Widget::updateBrightLook() {
    // Disabled or not bright wins over highlighted, so such a widget never takes the pressed look.
    if (!enabled_ || !bright_)
        onPressStateChangedToDisabled();
    else if (highlighted_)
        onPressStateChangedToPressed();
    else
        onPressStateChangedToNormal();
}

// ------------------------------------------------------------------ size

void Widget::setContentSize(const Size& size) {
    // Remembered even while the size follows the content. A later
    // ignoreContentAdaptWithSize(false) applies it, unless a content update has replaced it in
    // between.
    customSize_ = size;
    if (ignoreSize_) return;
    Node::setContentSize(size);
    onSizeChanged();
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    ignoreSize_ = ignore;
    Node::setContentSize(ignore ? getVirtualRendererSize() : customSize_);
    onSizeChanged();
}

void Widget::updateSizeFromContent(const Size& contentSize) {
    if (!ignoreSize_) return;
    // the content's size is also the size kept when the size is fixed later
    customSize_ = contentSize;
    Node::setContentSize(contentSize);
    onSizeChanged();
}

void Widget::setLayoutParameter(LinearLayoutParameter* p) {
    layoutParameter_ = p;
    // Only a direct parent is told, since the parameter matters to the layout that places this
    // widget.
    if (auto* layout = dynamic_cast<Layout*>(getParent())) layout->requestDoLayout();
}

Widget* Widget::getWidgetParent() const {
    // Plain nodes in between are passed over, so the result need not be the direct parent.
    for (Node* p = getParent(); p; p = p->getParent())
        if (auto* w = dynamic_cast<Widget*>(p)) return w;
    return nullptr;
}

// ------------------------------------------------------------------ touches

void Widget::setTouchEnabled(bool enabled) {
    // Without this check a second enable would register another listener and lose the pointer to
    // the first.
    if (enabled == isTouchEnabled()) return;
    EventDispatcher* d = Director::getInstance()->getEventDispatcher();
    if (!enabled) {
        d->removeEventListener(touchListener_);
        touchListener_->release();
        touchListener_ = nullptr;
        return;
    }
    touchListener_ = EventListenerTouchOneByOne::create();
    // The member is a raw pointer, so the widget holds its own reference; switching touch off or
    // the destructor gives it back.
    touchListener_->retain();
    touchListener_->setSwallowTouches(swallowTouches_);
    // Calls through this reach the overrides of derived widgets, so those need no listener of
    // their own.
    touchListener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touchListener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touchListener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    touchListener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    d->addEventListenerWithSceneGraphPriority(touchListener_, this);
}

void Widget::onEnter() {
    // a listener dropped by a clean-up while the widget was off the scene comes back
    if (touchListener_ && !touchListener_->isRegistered())
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_,
                                                                                              this);
    Node::onEnter();
}

void Widget::setSwallowTouches(bool swallow) {
    swallowTouches_ = swallow;
    if (touchListener_) touchListener_->setSwallowTouches(swallow);
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    // In node space the widget is always the rectangle from 0,0 to its size, wherever it has been
    // moved, scaled or turned.
    Vec2 p = convertToNodeSpace(worldPoint);
    const Size& s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(p);
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
    for (Node* p = getParent(); p; p = p->getParent()) {
        auto* layout = dynamic_cast<Layout*>(p);
        // Each clipping layout up the tree has to contain the point, so a part cut off by any of
        // them can't be touched.
        if (layout && layout->isClippingEnabled() && !layout->hitTest(worldPoint)) return false;
    }
    return true;
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    // Reset without a look update, so that the setHighlighted(true) below always counts as a
    // change and refreshes the look.
    highlighted_ = false;
    touchBegan_ = touch->getLocation();
    if (!enabled_ || !isVisibleInTree() || !hitTest(touchBegan_) ||
        !isClippingParentContainsPoint(touchBegan_))
        return false;
    RefPtr<Widget> keep(this);
    setHighlighted(true);
    propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    RefPtr<Widget> keep(this);
    touchMoved_ = touch->getLocation();
    // The highlight follows the finger: it goes when the touch leaves the widget and returns when
    // it comes back.
    setHighlighted(hitTest(touchMoved_));
    propagateTouchEvent(TouchEventType::MOVED, this, touch);
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    RefPtr<Widget> keep(this);
    touchEnded_ = touch->getLocation();
    // Ancestors come first: one that clears the sender's highlight here turns the release into a
    // cancel, because the flag is read afterwards.
    propagateTouchEvent(TouchEventType::ENDED, this, touch);
    bool wasHighlighted = highlighted_;
    setHighlighted(false);
    // The lift point isn't tested again; the highlight left by the last move or by an ancestor
    // decides. Press inside, drag out and lift gives CANCELED and no click.
    if (wasHighlighted)
        releaseUpEvent();
    else
        cancelUpEvent();
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    RefPtr<Widget> keep(this);
    propagateTouchEvent(TouchEventType::CANCELED, this, touch);
    setHighlighted(false);
    cancelUpEvent();
}

void Widget::propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    if (!propagateTouches_) return;
    // The sender stays the widget that was touched while the event climbs from ancestor to
    // ancestor. Each one can stop it, by its propagateTouches_ flag or by an override of
    // interceptTouchEvent that doesn't pass it on.
    if (Widget* parent = getWidgetParent()) parent->interceptTouchEvent(event, sender, touch);
}

void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    propagateTouchEvent(event, sender, touch);
}

void Widget::pushDownEvent() {
    if (touchCallback_) touchCallback_(this, TouchEventType::BEGAN);
}

void Widget::moveEvent() {
    if (touchCallback_) touchCallback_(this, TouchEventType::MOVED);
}

void Widget::releaseUpEvent() {
    // The touch callback hears ENDED before the click callback runs. The reference held in
    // onTouchEnded keeps the widget alive if the first one removes it.
    if (touchCallback_) touchCallback_(this, TouchEventType::ENDED);
    if (clickCallback_) clickCallback_(this);
}

// Reached from a cancelled touch and also from a lift without highlight, so the listener sees
// CANCELED in both cases.
void Widget::cancelUpEvent() {
    if (touchCallback_) touchCallback_(this, TouchEventType::CANCELED);
}

}  // namespace ui
}  // namespace engine
