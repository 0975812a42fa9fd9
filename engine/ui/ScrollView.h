// Scroll view: a clipping panel whose children live in an inner container that is dragged (and,
// with bounce, pulled past its edges and springing back) along the scroll direction. Auto scrolls
// run over frame time.
#pragma once

#include <functional>
#include <vector>

#include "engine/ui/Layout.h"

namespace engine {
namespace ui {

class ScrollView : public Layout {
  public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };
    enum class EventType {
        SCROLL_TO_TOP,
        SCROLL_TO_BOTTOM,
        SCROLL_TO_LEFT,
        SCROLL_TO_RIGHT,
        SCROLLING,
        BOUNCE_TOP,
        BOUNCE_BOTTOM,
        BOUNCE_LEFT,
        BOUNCE_RIGHT,
        CONTAINER_MOVED,
        AUTOSCROLL_ENDED
    };
    using ccScrollViewCallback = std::function<void(Ref*, EventType)>;
    // Touch movement (points) before a drag starting on a child widget becomes a scroll.
    static constexpr float kScrollThreshold = 5.0f;
    // Seconds an overscrolled container takes to spring back.
    static constexpr float kBounceBackTime = 0.3f;

    static ScrollView* create();
    const char* kindName() const override { return "ScrollView"; }

    virtual void setDirection(Direction d);
    Direction getDirection() const { return direction_; }
    void setBounceEnabled(bool enabled) { bounce_ = enabled; }
    bool isBounceEnabled() const { return bounce_; }
    void setInertiaScrollEnabled(bool enabled) { inertia_ = enabled; }
    bool isInertiaScrollEnabled() const { return inertia_; }
    void setScrollBarEnabled(bool enabled) { scrollBar_ = enabled; }
    bool isScrollBarEnabled() const { return scrollBar_; }

    Layout* getInnerContainer() const { return inner_; }
    // Never smaller than the view in either dimension; the container keeps its top edge in place.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    // The size last asked for (before it was fitted to the view).
    const Size& getRequestedInnerContainerSize() const { return requestedInner_; }
    void setInnerContainerPosition(const Vec2& p);
    const Vec2& getInnerContainerPosition() const;

    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    // Percent 0 is the top (or left) end, 100 the bottom (or right) end.
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    void scrollToTop(float seconds, bool attenuated);
    void scrollToBottom(float seconds, bool attenuated);
    void scrollToLeft(float seconds, bool attenuated);
    void scrollToRight(float seconds, bool attenuated);
    void scrollToPercentVertical(float percent, float seconds, bool attenuated);
    void scrollToPercentHorizontal(float percent, float seconds, bool attenuated);
    bool isAutoScrolling() const { return autoScrolling_; }
    void stopAutoScroll();
    // How far the container is from its top (vertical) or left (horizontal) end, 0 to 100.
    float getScrolledPercentVertical() const;
    float getScrolledPercentHorizontal() const;

    void addEventListener(ccScrollViewCallback callback) { eventCallback_ = std::move(callback); }

    // Children go into the inner container.
    using Layout::addChild;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    // The inner container's children.
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const;
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    void doLayout() override;

  protected:
    ScrollView();
    bool init() override;
    void onSizeChanged() override;
    void fitInnerContainer();
    bool canScrollX() const { return direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH; }
    bool canScrollY() const { return direction_ == Direction::VERTICAL || direction_ == Direction::BOTH; }
    float minX() const;
    float minY() const;
    // Moves the container by delta (in the view's space) within what the direction and bounce allow.
    void moveInner(const Vec2& delta);
    Vec2 clampToBounds(const Vec2& p) const;
    bool isOutOfBounds() const;
    void startAutoScroll(const Vec2& target, float seconds, bool attenuated);
    void stepAutoScroll(float dt);
    void handlePress(Touch* touch);
    void handleMove(Touch* touch);
    void handleRelease();
    void dispatchEvent(EventType t);
    void dispatchEdgeEvents();
    // Hook for page views: where a released drag settles.
    virtual void onDragReleased();

    Layout* inner_ = nullptr;
    Direction direction_ = Direction::NONE;
    bool bounce_ = false;
    bool inertia_ = true;
    bool scrollBar_ = true;
    Size requestedInner_;
    bool dragging_ = false;
    bool childDrag_ = false;
    Vec2 dragStart_, lastTouch_;
    bool autoScrolling_ = false;
    Vec2 autoFrom_, autoTo_;
    float autoTime_ = 0, autoElapsed_ = 0;
    bool autoAttenuated_ = false;
    ccScrollViewCallback eventCallback_;
};

}  // namespace ui
}  // namespace engine
