// Base of the UI widgets: enabled and bright states, touch handling with hit tests through the
// node's transform, touch and click listeners, propagation of touches to enclosing widgets (so a
// scroll view can scroll from a button inside it), and layout parameters for linear layouts.
#pragma once

#include <functional>
#include <string>

#include "engine/Node.h"

namespace engine {

class Event;
class EventListenerTouchOneByOne;
class Touch;

namespace ui {

// Where a widget's image comes from: a file, or a frame of the sprite-frame cache.
enum class TextureResType { LOCAL, PLIST };

struct Margin {
    float left = 0, top = 0, right = 0, bottom = 0;
    constexpr Margin() = default;
    constexpr Margin(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    bool operator==(const Margin& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// How a child is placed by a vertical or horizontal layout.
class LinearLayoutParameter : public Ref {
  public:
    enum class LinearGravity { NONE, LEFT, TOP, RIGHT, BOTTOM, CENTER_VERTICAL, CENTER_HORIZONTAL };
    static LinearLayoutParameter* create();
    void setGravity(LinearGravity g) { gravity_ = g; }
    LinearGravity getGravity() const { return gravity_; }
    void setMargin(const Margin& m) { margin_ = m; }
    const Margin& getMargin() const { return margin_; }

  private:
    LinearLayoutParameter() = default;
    LinearGravity gravity_ = LinearGravity::NONE;
    Margin margin_;
};

class Widget : public Node {
  public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    enum class BrightStyle { NONE, NORMAL, HIGHLIGHT };
    using ccWidgetTouchCallback = std::function<void(Ref*, TouchEventType)>;
    using ccWidgetClickCallback = std::function<void(Ref*)>;

    static Widget* create();
    ~Widget() override;
    const char* kindName() const override { return "Widget"; }

    // A disabled widget takes no touches and shows its disabled look.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setBright(bool bright);
    bool isBright() const { return bright_; }
    void setBrightStyle(BrightStyle style);
    BrightStyle getBrightStyle() const { return brightStyle_; }
    // Pressed look while a touch that began on it stays on it.
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }

    // Adds or removes the widget's touch listener (scene-graph priority, swallowing by default).
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchListener_ != nullptr; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallowTouches_; }
    // Whether touches are also handed to the enclosing widget (on by default).
    void setPropagateTouchEvents(bool propagate) { propagateTouches_ = propagate; }
    bool isPropagateTouchEvents() const { return propagateTouches_; }

    void addTouchEventListener(ccWidgetTouchCallback callback) { touchCallback_ = std::move(callback); }
    // Called when a touch that began on the widget ends on it.
    void addClickEventListener(ccWidgetClickCallback callback) { clickCallback_ = std::move(callback); }

    // A world point inside the widget's rectangle.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // False when a clipping layout above the widget cuts the point off.
    bool isClippingParentContainsPoint(const Vec2& worldPoint) const;
    const Vec2& getTouchBeganPosition() const { return touchBegan_; }
    const Vec2& getTouchMovePosition() const { return touchMoved_; }
    const Vec2& getTouchEndPosition() const { return touchEnded_; }

    // True (the default for most widgets): the size follows the widget's content (its image or
    // text); false: the size is the one set.
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return ignoreSize_; }
    void setContentSize(const Size& size) override;
    // The size the widget's content would give it.
    virtual Size getVirtualRendererSize() const { return getContentSize(); }

    void setLayoutParameter(LinearLayoutParameter* p);
    LinearLayoutParameter* getLayoutParameter() const { return layoutParameter_.get(); }
    // The nearest widget above this one, or null.
    Widget* getWidgetParent() const;

    // Touch handlers of the widget's listener.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // A touch of a widget inside this one; by default handed on upwards.
    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);

    void onEnter() override;

  protected:
    Widget();
    void propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    // Size follows the content unless the size is fixed.
    void updateSizeFromContent(const Size& contentSize);
    virtual void onSizeChanged() {}
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    // The listener calls, in order: touch BEGAN / MOVED / ENDED (then click) / CANCELED.
    virtual void pushDownEvent();
    virtual void moveEvent();
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();

    bool enabled_ = true;
    bool bright_ = true;
    bool highlighted_ = false;
    BrightStyle brightStyle_ = BrightStyle::NONE;
    bool swallowTouches_ = true;
    bool propagateTouches_ = true;
    bool ignoreSize_ = false;
    Size customSize_;
    Vec2 touchBegan_, touchMoved_, touchEnded_;
    ccWidgetTouchCallback touchCallback_;
    ccWidgetClickCallback clickCallback_;
    RefPtr<LinearLayoutParameter> layoutParameter_;

  private:
    void updateBrightLook();
    EventListenerTouchOneByOne* touchListener_ = nullptr;
};

}  // namespace ui
}  // namespace engine
