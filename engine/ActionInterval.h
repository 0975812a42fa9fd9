// Actions that run over a duration of simulated time, and the ones that combine actions.
#pragma once

#include <initializer_list>
#include <type_traits>
#include <vector>

#include "engine/Action.h"
#include "engine/ShortList.h"
#include "engine/Types.h"

namespace engine {

// Base of the actions that change their target over a duration; derive from it for custom
// actions: override startWithTarget (call the base), update(t) and, when useful, clone/reverse.
// Elapsed time is counted from the first step: after n steps of dt the action is at n*dt.
// isDone() is true as soon as the elapsed time reaches the duration, already during the final
// step, which always updates with t = 1. A duration of 0 finishes in its first step.
class ActionInterval : public FiniteTimeAction {
  public:
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    float getElapsed() const { return static_cast<float>(elapsed_); }
    ActionInterval* clone() const override { return nullptr; }
    ActionInterval* reverse() const override { return nullptr; }

  protected:
    ActionInterval() = default;
    bool initWithDuration(float d);
    // Changes whenever the action is started again; combining actions check it after each
    // child update, since a child may restart its parent (a chained animation, for one).
    unsigned runId() const { return runId_; }

  private:
    double elapsed_ = 0;
    unsigned runId_ = 0;
};

namespace detail {
// Lets Sequence::create(a, b, nullptr) and the like take any action pointers and a final null.
inline FiniteTimeAction* asFinite(FiniteTimeAction* a) {
    return a;
}
inline FiniteTimeAction* asFinite(std::nullptr_t) {
    return nullptr;
}
template <class T, class = std::enable_if_t<std::is_integral<T>::value>>
FiniteTimeAction* asFinite(T) {
    return nullptr;
}

}  // namespace detail

// Waits.
class DelayTime : public ActionInterval {
  public:
    static DelayTime* create(float d);
    void update(float t) override {}
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
};

// Runs its actions one after another. The list ends at the first null.
class Sequence : public ActionInterval {
  public:
    template <class... A>
    static Sequence* create(A... actions) {
        return createWithList({detail::asFinite(actions)...});
    }
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions) { return createWithList(actions); }
    static Sequence* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) {
        return createWithList({a, b});
    }
    static Sequence* createWithList(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Sequence* clone() const override;
    Sequence* reverse() const override;
    size_t getActionCount() const { return actions_.size(); }

  private:
    struct Slot {
        RefPtr<FiniteTimeAction> action;
        double start = 0;
        bool started = false, finished = false;
    };
    // most sequences have two or three steps; their slots share the action's cache lines
    detail::ShortList<Slot, 3> actions_;
};

// Runs its actions together; lasts as long as the longest. The list ends at the first null.
class Spawn : public ActionInterval {
  public:
    template <class... A>
    static Spawn* create(A... actions) {
        return createWithList({detail::asFinite(actions)...});
    }
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions) { return createWithList(actions); }
    static Spawn* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) {
        return createWithList({a, b});
    }
    static Spawn* createWithList(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Spawn* clone() const override;
    Spawn* reverse() const override;

  private:
    struct Slot {
        RefPtr<FiniteTimeAction> action;
        bool finished = false;
    };
    std::vector<Slot> actions_;
};

// Runs an action a number of times; every round ends with the action's final update.
class Repeat : public ActionInterval {
  public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Repeat* clone() const override;
    Repeat* reverse() const override;
    FiniteTimeAction* getInnerAction() const { return inner_.get(); }
    unsigned getTimes() const { return times_; }

  private:
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_ = 1;
    unsigned completed_ = 0;
};

// Runs an action again and again; never done. A zero-length action runs once per step.
class RepeatForever : public ActionInterval {
  public:
    static RepeatForever* create(ActionInterval* action);
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    ActionInterval* getInnerAction() const { return inner_.get(); }

  private:
    RefPtr<ActionInterval> inner_;
};

// Steps an action faster or slower.
class Speed : public Action {
  public:
    static Speed* create(ActionInterval* action, float speed);
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    Speed* clone() const override;
    Speed* reverse() const override;
    float getSpeed() const { return speed_; }
    void setSpeed(float s) { speed_ = s; }
    ActionInterval* getInnerAction() const { return inner_.get(); }

  private:
    RefPtr<ActionInterval> inner_;
    float speed_ = 1;
};

// --- movement. The "By" movements stack: when something else moves the node meanwhile (another
// movement, or code), the movement carries on from where the node was put.

class MoveBy : public ActionInterval {
  public:
    static MoveBy* create(float d, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;
    MoveBy* reverse() const override;

  protected:
    Vec2 delta_, start_, previous_;
};

class MoveTo : public MoveBy {
  public:
    static MoveTo* create(float d, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveTo* clone() const override;
    MoveTo* reverse() const override { return nullptr; }

  private:
    Vec2 end_, origin_;
};

// Parabolic jumps: height above the straight path, number of jumps.
class JumpBy : public ActionInterval {
  public:
    static JumpBy* create(float d, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    JumpBy* clone() const override;
    JumpBy* reverse() const override;

  protected:
    Vec2 delta_, start_, previous_;
    float height_ = 0;
    int jumps_ = 1;
};

class JumpTo : public JumpBy {
  public:
    static JumpTo* create(float d, const Vec2& position, float height, int jumps);
    void startWithTarget(Node* target) override;
    JumpTo* clone() const override;
    JumpTo* reverse() const override { return nullptr; }

  private:
    Vec2 end_;
};

// Cubic Bezier path: two control points and the end point.
struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};

// The points are relative to the start position.
class BezierBy : public ActionInterval {
  public:
    static BezierBy* create(float d, const BezierConfig& c);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    BezierBy* clone() const override;
    BezierBy* reverse() const override;
    // Value of the cubic Bezier a, b, c, d at t.
    static float bezierAt(float a, float b, float c, float d, float t);

  protected:
    BezierConfig config_;
    Vec2 start_, previous_;
};

// The points are absolute.
class BezierTo : public BezierBy {
  public:
    static BezierTo* create(float d, const BezierConfig& c);
    void startWithTarget(Node* target) override;
    BezierTo* clone() const override;
    BezierTo* reverse() const override { return nullptr; }

  private:
    BezierConfig absolute_;
};

// Cardinal spline through the points; tension 0 is a Catmull-Rom curve, 1 straight segments.
class CardinalSplineTo : public ActionInterval {
  public:
    static CardinalSplineTo* create(float d, const std::vector<Vec2>& points, float tension);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    CardinalSplineTo* clone() const override;
    CardinalSplineTo* reverse() const override;
    const std::vector<Vec2>& getPoints() const { return points_; }
    float getTension() const { return tension_; }
    // Point of the cardinal spline segment p1..p2 at t (p0 and p3 shape the tangents).
    static Vec2 cardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3,
                                 float tension, float t);
    // Point of the whole path at t in 0..1.
    static Vec2 pathAt(const std::vector<Vec2>& points, float tension, float t);

  protected:
    virtual void placeAt(const Vec2& p);
    std::vector<Vec2> points_;
    float tension_ = 0;
    Vec2 offset_, previous_;
};

// The points are relative to the start position.
class CardinalSplineBy : public CardinalSplineTo {
  public:
    static CardinalSplineBy* create(float d, const std::vector<Vec2>& points, float tension);
    void startWithTarget(Node* target) override;
    CardinalSplineBy* clone() const override;
    CardinalSplineBy* reverse() const override;

  protected:
    void placeAt(const Vec2& p) override;
    Vec2 start_;
};

// --- scale, rotation, skew

class ScaleTo : public ActionInterval {
  public:
    static ScaleTo* create(float d, float s) { return create(d, s, s); }
    static ScaleTo* create(float d, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;

  protected:
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1, deltaX_ = 0, deltaY_ = 0;
};

// Multiplies the scale.
class ScaleBy : public ScaleTo {
  public:
    static ScaleBy* create(float d, float s) { return create(d, s, s); }
    static ScaleBy* create(float d, float sx, float sy);
    void startWithTarget(Node* target) override;
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;

  private:
    float factorX_ = 1, factorY_ = 1;
};

// Degrees, clockwise; takes the shorter way round.
class RotateTo : public ActionInterval {
  public:
    static RotateTo* create(float d, float angle);
    static RotateTo* create(float d, float angleX, float angleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo* clone() const override;

  private:
    float dstX_ = 0, dstY_ = 0, startX_ = 0, startY_ = 0, diffX_ = 0, diffY_ = 0;
    bool both_ = true;
};

class RotateBy : public ActionInterval {
  public:
    static RotateBy* create(float d, float angle);
    static RotateBy* create(float d, float angleX, float angleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;
    RotateBy* reverse() const override;

  private:
    float deltaX_ = 0, deltaY_ = 0, startX_ = 0, startY_ = 0;
    bool both_ = true;
};

class SkewTo : public ActionInterval {
  public:
    static SkewTo* create(float d, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    SkewTo* clone() const override;

  protected:
    float endX_ = 0, endY_ = 0, startX_ = 0, startY_ = 0, deltaX_ = 0, deltaY_ = 0;
};

class SkewBy : public SkewTo {
  public:
    static SkewBy* create(float d, float dx, float dy);
    void startWithTarget(Node* target) override;
    SkewBy* clone() const override;
    SkewBy* reverse() const override;

  private:
    float byX_ = 0, byY_ = 0;
};

// --- opacity and colour

class FadeTo : public ActionInterval {
  public:
    static FadeTo* create(float d, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;

  protected:
    uint8_t to_ = 255, from_ = 255;
};

class FadeIn : public FadeTo {
  public:
    static FadeIn* create(float d);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;
};

class FadeOut : public FadeTo {
  public:
    static FadeOut* create(float d);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;
};

class TintTo : public ActionInterval {
  public:
    static TintTo* create(float d, uint8_t r, uint8_t g, uint8_t b);
    static TintTo* create(float d, const Color3B& c) { return create(d, c.r, c.g, c.b); }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintTo* clone() const override;

  private:
    Color3B to_, from_;
};

// Adds to each colour component (kept within 0..255).
class TintBy : public ActionInterval {
  public:
    static TintBy* create(float d, int16_t dr, int16_t dg, int16_t db);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintBy* clone() const override;
    TintBy* reverse() const override;

  private:
    int16_t dr_ = 0, dg_ = 0, db_ = 0;
    Color3B from_;
};

// Turns the target off and on `times` times; puts the visibility back when it stops.
class Blink : public ActionInterval {
  public:
    static Blink* create(float d, int times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Blink* clone() const override;
    Blink* reverse() const override;

  private:
    int times_ = 1;
    bool originalVisible_ = true;
};

// Orbits a camera around the target (radius, azimuth z and elevation x, in degrees). There is
// no 3D view here: the current angles are recorded on the node as its 3D rotation
// (x = the elevation angle, y = the azimuth angle, z = 0) and are readable from the action.
class OrbitCamera : public ActionInterval {
  public:
    static OrbitCamera* create(float d, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                               float angleX, float deltaAngleX);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    OrbitCamera* clone() const override;
    OrbitCamera* reverse() const override;
    float getRadius() const { return radius_; }
    float getAngleZ() const { return angleZ_; }
    float getAngleX() const { return angleX_; }

  private:
    float radius0_ = 1, deltaRadius_ = 0, angleZ0_ = 0, deltaAngleZ_ = 0, angleX0_ = 0, deltaAngleX_ = 0;
    float radius_ = 1, angleZ_ = 0, angleX_ = 0;
};

}  // namespace engine
