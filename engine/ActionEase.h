// Easing: curves that reshape an action's progress, and the actions that apply them.
#pragma once

#include "engine/ActionInterval.h"

namespace engine {

// Each curve maps progress 0..1 to eased progress, with f(0) = 0 and f(1) = 1 exactly;
// back and elastic curves leave 0..1 in between.
namespace tweenfunc {
// Passes values outside 0..1 through unchanged.
float linear(float t);
// A rate above 1 starts slowly, 1 is linear, and below 1 starts fast: 0.5 gives 0.25 with rate 2.
float easeIn(float t, float rate);
// The exponent is 1 / rate, so a rate above 1 starts fast and slows down.
float easeOut(float t, float rate);
// The rate shapes both halves, which meet at 0.5.
float easeInOut(float t, float rate);
float sineEaseIn(float t);
float sineEaseOut(float t);
float sineEaseInOut(float t);
// The quad, cubic, quart and quint curves are powers 2 to 5; the higher the power, the later the
// movement. At 0.5 their ease-in versions give 0.25, 0.125, 0.0625 and 0.03125.
float quadEaseIn(float t);
float quadEaseOut(float t);
float quadEaseInOut(float t);
float cubicEaseIn(float t);
float cubicEaseOut(float t);
float cubicEaseInOut(float t);
float quartEaseIn(float t);
float quartEaseOut(float t);
float quartEaseInOut(float t);
float quintEaseIn(float t);
float quintEaseOut(float t);
float quintEaseInOut(float t);
// Doubles with each 0.1 of progress, so nearly all of the change happens at the end.
float expoEaseIn(float t);
float expoEaseOut(float t);
float expoEaseInOut(float t);
// Follows a quarter circle, which makes the curve vertical at its fast end.
float circEaseIn(float t);
float circEaseOut(float t);
float circEaseInOut(float t);
// period > 0; a period of 0 or less takes the default (0.3, and 0.45 for in-out)
float elasticEaseIn(float t, float period);
float elasticEaseOut(float t, float period);
// Its own default is longer because the period is measured on doubled progress.
float elasticEaseInOut(float t, float period);
// Dips below 0 first, so an inner action briefly moves away from its goal.
float backEaseIn(float t);
float backEaseOut(float t);
float backEaseInOut(float t);
// Stays within 0..1, touching the starting value between the bounces.
float bounceEaseIn(float t);
float bounceEaseOut(float t);
float bounceEaseInOut(float t);
}  // namespace tweenfunc

// Base of the eased actions: runs the inner action with its progress passed through ease().
// Derive from it for other curves.
class ActionEase : public ActionInterval {
  public:
    // Requires an inner action, set through initWithAction().
    void startWithTarget(Node* target) override;
    // Tolerates a missing inner action, unlike startWithTarget() and update().
    void stop() override;
    // Called with linear progress by the inherited step(); the final call passes 1, which the
    // tweenfunc curves keep at exactly 1.
    void update(float t) override;
    // The one method a new curve has to override. It should return 0 for 0 and 1 for 1, or the
    // inner action will not begin and finish at its proper ends.
    virtual float ease(float t) const { return t; }
    // The pointer stays owned by this action; retain it to use it beyond the action's life.
    ActionInterval* getInnerAction() const { return inner_.get(); }
    // A derived class that leaves this as it is cannot be cloned, and a Sequence or Spawn holding
    // it then returns null from its own clone().
    ActionEase* clone() const override { return nullptr; }
    // Null means not reversible, and containers pass that null on.
    ActionEase* reverse() const override { return nullptr; }
    // Holds the action and takes over its duration; returns false for null.
    bool initWithAction(ActionInterval* action);

  protected:
    ActionEase() = default;
    // Holds a reference, so the inner action lives at least as long as this one. It must not be
    // run on its own at the same time, since both would share its state.
    RefPtr<ActionInterval> inner_;
};

// Base of the rate-based eases.
class EaseRateAction : public ActionEase {
  public:
    float getRate() const { return rate_; }
    // Read at each update, so a change during a run makes the progress jump to the new curve. Zero
    // is not usable, because easeOut and the reversals divide by the rate.
    void setRate(float r) { rate_ = r; }

  protected:
    // create() replaces this with the caller's rate.
    float rate_ = 2;
};

// t^rate
class EaseIn : public EaseRateAction {
  public:
    // Returns null for a null action.
    static EaseIn* create(ActionInterval* action, float rate);
    float ease(float t) const override { return tweenfunc::easeIn(t, rate_); }
    EaseIn* clone() const override;
    // Stays an EaseIn but with the inverse rate, unlike the macro-made classes, which change to
    // their counterpart.
    EaseIn* reverse() const override;
};

// t^(1/rate)
class EaseOut : public EaseRateAction {
  public:
    static EaseOut* create(ActionInterval* action, float rate);
    float ease(float t) const override { return tweenfunc::easeOut(t, rate_); }
    EaseOut* clone() const override;
    // Also keeps its class and inverts the rate.
    EaseOut* reverse() const override;
};

// t^rate in both halves, the second turned round, so its reverse keeps the same rate.
class EaseInOut : public EaseRateAction {
  public:
    static EaseInOut* create(ActionInterval* action, float rate);
    float ease(float t) const override { return tweenfunc::easeInOut(t, rate_); }
    EaseInOut* clone() const override;
    EaseInOut* reverse() const override;
};

// Elastic eases keep a period.
class EaseElastic : public ActionEase {
  public:
    float getPeriod() const { return period_; }
    // A value of 0 or less is stored as given; the curve replaces it with its default when it is
    // evaluated.
    void setPeriod(float p) { period_ = p; }

  protected:
    // In-out actions also get 0.3 by default, so the 0.45 of elasticEaseInOut applies only when 0
    // or less is set explicitly.
    float period_ = 0.3f;
};

// reverse() returns the base type because the counterpart class may be declared later, and a
// covariant return type has to be complete at this point.
#define ENGINE_EASE_CLASS(Name, Reverse, fn)                            \
    class Name : public ActionEase {                                    \
      public:                                                           \
        static Name* create(ActionInterval* action);                    \
        float ease(float t) const override { return tweenfunc::fn(t); } \
        Name* clone() const override;                                   \
        ActionEase* reverse() const override;                           \
    };

// The third argument has to be the curve that belongs to the class name; the compiler accepts any
// tweenfunc function taking a single float.
ENGINE_EASE_CLASS(EaseSineIn, EaseSineOut, sineEaseIn)
ENGINE_EASE_CLASS(EaseSineOut, EaseSineIn, sineEaseOut)
ENGINE_EASE_CLASS(EaseSineInOut, EaseSineInOut, sineEaseInOut)
ENGINE_EASE_CLASS(EaseQuadraticActionIn, EaseQuadraticActionOut, quadEaseIn)
ENGINE_EASE_CLASS(EaseQuadraticActionOut, EaseQuadraticActionIn, quadEaseOut)
ENGINE_EASE_CLASS(EaseQuadraticActionInOut, EaseQuadraticActionInOut, quadEaseInOut)
ENGINE_EASE_CLASS(EaseCubicActionIn, EaseCubicActionOut, cubicEaseIn)
ENGINE_EASE_CLASS(EaseCubicActionOut, EaseCubicActionIn, cubicEaseOut)
ENGINE_EASE_CLASS(EaseCubicActionInOut, EaseCubicActionInOut, cubicEaseInOut)
ENGINE_EASE_CLASS(EaseQuarticActionIn, EaseQuarticActionOut, quartEaseIn)
ENGINE_EASE_CLASS(EaseQuarticActionOut, EaseQuarticActionIn, quartEaseOut)
ENGINE_EASE_CLASS(EaseQuarticActionInOut, EaseQuarticActionInOut, quartEaseInOut)
ENGINE_EASE_CLASS(EaseQuinticActionIn, EaseQuinticActionOut, quintEaseIn)
ENGINE_EASE_CLASS(EaseQuinticActionOut, EaseQuinticActionIn, quintEaseOut)
ENGINE_EASE_CLASS(EaseQuinticActionInOut, EaseQuinticActionInOut, quintEaseInOut)
ENGINE_EASE_CLASS(EaseExponentialIn, EaseExponentialOut, expoEaseIn)
ENGINE_EASE_CLASS(EaseExponentialOut, EaseExponentialIn, expoEaseOut)
ENGINE_EASE_CLASS(EaseExponentialInOut, EaseExponentialInOut, expoEaseInOut)
ENGINE_EASE_CLASS(EaseCircleActionIn, EaseCircleActionOut, circEaseIn)
ENGINE_EASE_CLASS(EaseCircleActionOut, EaseCircleActionIn, circEaseOut)
ENGINE_EASE_CLASS(EaseCircleActionInOut, EaseCircleActionInOut, circEaseInOut)
ENGINE_EASE_CLASS(EaseBackIn, EaseBackOut, backEaseIn)
ENGINE_EASE_CLASS(EaseBackOut, EaseBackIn, backEaseOut)
ENGINE_EASE_CLASS(EaseBackInOut, EaseBackInOut, backEaseInOut)
ENGINE_EASE_CLASS(EaseBounceIn, EaseBounceOut, bounceEaseIn)
ENGINE_EASE_CLASS(EaseBounceOut, EaseBounceIn, bounceEaseOut)
ENGINE_EASE_CLASS(EaseBounceInOut, EaseBounceInOut, bounceEaseInOut)
#undef ENGINE_EASE_CLASS

#define ENGINE_ELASTIC_CLASS(Name, fn)                                           \
    class Name : public EaseElastic {                                            \
      public:                                                                    \
        static Name* create(ActionInterval* action, float period = 0.3f);        \
        float ease(float t) const override { return tweenfunc::fn(t, period_); } \
        Name* clone() const override;                                            \
        ActionEase* reverse() const override;                                    \
    };

ENGINE_ELASTIC_CLASS(EaseElasticIn, elasticEaseIn)
ENGINE_ELASTIC_CLASS(EaseElasticOut, elasticEaseOut)
ENGINE_ELASTIC_CLASS(EaseElasticInOut, elasticEaseInOut)
#undef ENGINE_ELASTIC_CLASS

}  // namespace engine
