/*
 * Holds the easing curves and the wrapper actions that run another action along them. A step
 * reaches ActionEase::update() with linear progress, ease() turns it into eased progress, and that
 * value goes to the inner action's update(). The inner action is therefore never stepped: the
 * wrapper copies its duration at creation and keeps the time for both. The inner action must be
 * set before the wrapper is started, which the create() functions ensure by returning null for a
 * null action. The macros generate the classes that differ only in their curve, while the
 * rate-based ones are written out because they also carry a rate.
 */
#include "engine/ActionEase.h"

#include <cmath>

namespace engine {

namespace tweenfunc {

namespace {
// Angles below are in radians, so half a period of a sine is kPi.
constexpr double kPi = 3.14159265358979323846;
// Larger values pull the back curves further outside 0..1 before they settle.
constexpr double kBackOvershoot = 1.70158;

// Pins the ends exactly; the curves are computed in double.
template <class F>
float pinned(float t, F f) {
    // Some formulas miss their ends: expoEaseIn computes 2^-10, about 0.001, at 0, which would
    // leave a node slightly off its start. Only exactly 0 and 1 are caught; progress outside that
    // range still goes through the curve.
    if (t == 0.0f) return 0.0f;
    if (t == 1.0f) return 1.0f;
    return static_cast<float>(f(static_cast<double>(t)));
}

// Four parabolas with the same steepness, 7.5625 = 2.75 * 2.75, each shifted so that it reaches 1
// where the next one begins. The first gives 7.5625 / 7.5625 = 1 at t = 1 / 2.75.
double bounceOut(double t) {
    if (t < 1 / 2.75) return 7.5625 * t * t;
    if (t < 2 / 2.75) {
        // Centres the second arc on its lowest point, 0.75. Its edges lie 0.5 / 2.75 away, where
        // 0.25 + 0.75 = 1 joins the neighbouring arcs.
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        // Half as wide as the arc before: the edges are 0.25 / 2.75 from the centre, so 0.0625 +
        // 0.9375 = 1.
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    // The last arc ends at t = 1 with 0.015625 + 0.984375 = 1.
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}
}  // namespace

float linear(float t) {
    return t;
}

float easeIn(float t, float rate) {
    return pinned(t, [rate](double x) { return std::pow(x, static_cast<double>(rate)); });
}
float easeOut(float t, float rate) {
    return pinned(t, [rate](double x) { return std::pow(x, 1.0 / rate); });
}
float easeInOut(float t, float rate) {
    return pinned(t, [rate](double x) {
        // Doubling the progress lets each half run a full power curve at half height. With rate 2,
        // t = 0.25 gives 0.5 * 0.25 = 0.125, and t = 0.75 gives 1 - 0.125 = 0.875.
        x *= 2;
        if (x < 1) return 0.5 * std::pow(x, static_cast<double>(rate));
        return 1.0 - 0.5 * std::pow(2 - x, static_cast<double>(rate));
    });
}

float sineEaseIn(float t) {
    return pinned(t, [](double x) { return 1 - std::cos(x * kPi / 2); });
}
float sineEaseOut(float t) {
    return pinned(t, [](double x) { return std::sin(x * kPi / 2); });
}
// Half a cosine wave turned upside down, so it is flat at both ends and passes 0.5 at t = 0.5.
float sineEaseInOut(float t) {
    return pinned(t, [](double x) { return -0.5 * (std::cos(kPi * x) - 1); });
}

float quadEaseIn(float t) {
    return pinned(t, [](double x) { return x * x; });
}
// Equals 1 - (1 - x)^2, the ease-in curve turned about its middle: 0.5 becomes 0.75.
float quadEaseOut(float t) {
    return pinned(t, [](double x) { return -x * (x - 2); });
}
float quadEaseInOut(float t) {
    return pinned(t, [](double x) {
        x *= 2;
        if (x < 1) return 0.5 * x * x;
        // The second half is the ease-out parabola, shifted to meet the first at 0.5. For t =
        // 0.75, x is 0.5 here and the result is 0.875.
        x -= 1;
        return -0.5 * (x * (x - 2) - 1);
    });
}

float cubicEaseIn(float t) {
    return pinned(t, [](double x) { return x * x * x; });
}
float cubicEaseOut(float t) {
    return pinned(t, [](double x) {
        // Moves x into -1..0; the odd power keeps the sign, so adding 1 gives a rise that flattens
        // towards 1. For 0.5 this is -0.125 + 1 = 0.875.
        x -= 1;
        return x * x * x + 1;
    });
}
float cubicEaseInOut(float t) {
    return pinned(t, [](double x) {
        x *= 2;
        if (x < 1) return 0.5 * x * x * x;
        // Shifts the second half to -1..0, so the cube ends at 0 and the sum at 2, halved to 1.
        // For t = 0.75 the result is 0.5 * (2 - 0.125) = 0.9375.
        x -= 2;
        return 0.5 * (x * x * x + 2);
    });
}

float quartEaseIn(float t) {
    return pinned(t, [](double x) { return x * x * x * x; });
}
float quartEaseOut(float t) {
    return pinned(t, [](double x) {
        x -= 1;
        // The fourth power is even and loses the sign of x, so the whole expression is negated,
        // unlike in the cubic and quintic versions. For 0.5 it gives 0.9375.
        return -(x * x * x * x - 1);
    });
}
float quartEaseInOut(float t) {
    return pinned(t, [](double x) {
        x *= 2;
        if (x < 1) return 0.5 * x * x * x * x;
        x -= 2;
        // Negated for the same reason as in quartEaseOut; t = 0.75 gives -0.5 * (0.0625 - 2) =
        // 0.96875.
        return -0.5 * (x * x * x * x - 2);
    });
}

float quintEaseIn(float t) {
    return pinned(t, [](double x) { return x * x * x * x * x; });
}
float quintEaseOut(float t) {
    return pinned(t, [](double x) {
        x -= 1;
        // An odd power again, so no negation is needed: 0.5 gives 1 - 0.03125 = 0.96875.
        return x * x * x * x * x + 1;
    });
}
float quintEaseInOut(float t) {
    return pinned(t, [](double x) {
        x *= 2;
        if (x < 1) return 0.5 * x * x * x * x * x;
        x -= 2;
        return 0.5 * (x * x * x * x * x + 2);
    });
}

float expoEaseIn(float t) {
    return pinned(t, [](double x) { return std::pow(2.0, 10 * (x - 1)); });
}
// The formula itself stops at 1 - 2^-10, about 0.999; pinned() supplies the exact 1.
float expoEaseOut(float t) {
    return pinned(t, [](double x) { return 1 - std::pow(2.0, -10 * x); });
}
float expoEaseInOut(float t) {
    return pinned(t, [](double x) {
        x *= 2;
        if (x < 1) return 0.5 * std::pow(2.0, 10 * (x - 1));
        // Both halves give 0.5 where they meet, at x = 1.
        return 0.5 * (2 - std::pow(2.0, -10 * (x - 1)));
    });
}

float circEaseIn(float t) {
    // The max() keeps the root's argument from going negative when the progress is beyond 1, as it
    // can be under an outer back or elastic ease; sqrt would return NaN there. For 0.6 the result
    // is 1 - 0.8 = 0.2.
    return pinned(t, [](double x) { return 1 - std::sqrt(std::max(0.0, 1 - x * x)); });
}
float circEaseOut(float t) {
    return pinned(t, [](double x) {
        x -= 1;
        return std::sqrt(std::max(0.0, 1 - x * x));
    });
}
float circEaseInOut(float t) {
    return pinned(t, [](double x) {
        x *= 2;
        if (x < 1) return -0.5 * (std::sqrt(std::max(0.0, 1 - x * x)) - 1);
        // The second half follows the other quarter of the circle: t = 0.7 gives x = -0.6 and 0.5
        // * (0.8 + 1) = 0.9.
        x -= 2;
        return 0.5 * (std::sqrt(std::max(0.0, 1 - x * x)) + 1);
    });
}

float elasticEaseIn(float t, float period) {
    double p = period > 0 ? period : 0.3;
    return pinned(t, [p](double x) {
        // A quarter of the period as phase shift puts the sine at -1 when x - 1 is 0, so the curve
        // arrives at exactly 1 with full amplitude.
        double s = p / 4;
        x -= 1;
        return -std::pow(2.0, 10 * x) * std::sin((x - s) * 2 * kPi / p);
    });
}
float elasticEaseOut(float t, float period) {
    double p = period > 0 ? period : 0.3;
    return pinned(t, [p](double x) {
        double s = p / 4;
        // The swing starts at -1 and is cancelled by the + 1, then fades by half for each 0.1 of
        // progress.
        return std::pow(2.0, -10 * x) * std::sin((x - s) * 2 * kPi / p) + 1;
    });
}
float elasticEaseInOut(float t, float period) {
    double p = period > 0 ? period : 0.3 * 1.5;
    return pinned(t, [p](double x) {
        double s = p / 4;
        // Maps progress to -1..1, with the growing swing before 0 and the fading one after it;
        // both sides give 0.5 at 0.
        x = 2 * x - 1;
        if (x < 0) return -0.5 * std::pow(2.0, 10 * x) * std::sin((x - s) * 2 * kPi / p);
        return std::pow(2.0, -10 * x) * std::sin((x - s) * 2 * kPi / p) * 0.5 + 1;
    });
}

float backEaseIn(float t) {
    return pinned(t, [](double x) {
        const double s = kBackOvershoot;
        // Negative while (s + 1) * x < s, which is the pull back before the start: 0.5 gives about
        // -0.088.
        return x * x * ((s + 1) * x - s);
    });
}
float backEaseOut(float t) {
    return pinned(t, [](double x) {
        const double s = kBackOvershoot;
        // The mirrored form of backEaseIn, so it overshoots near the end instead: 0.5 gives about
        // 1.088.
        x -= 1;
        return x * x * ((s + 1) * x + s) + 1;
    });
}
float backEaseInOut(float t) {
    return pinned(t, [](double x) {
        // The larger overshoot makes up for each half being drawn at half height; t = 0.25 gives
        // about -0.1.
        const double s = kBackOvershoot * 1.525;
        x *= 2;
        if (x < 1) return 0.5 * (x * x * ((s + 1) * x - s));
        x -= 2;
        return 0.5 * (x * x * ((s + 1) * x + s) + 2);
    });
}

float bounceEaseIn(float t) {
    // Runs the bounce backwards and upside down: 0.5 gives 1 - 0.765625 = 0.234375.
    return pinned(t, [](double x) { return 1 - bounceOut(1 - x); });
}
float bounceEaseOut(float t) {
    return pinned(t, [](double x) { return bounceOut(x); });
}
float bounceEaseInOut(float t) {
    return pinned(t, [](double x) {
        // Each half is a complete bounce at half height, the first one mirrored, and they join at
        // 0.5.
        if (x < 0.5) return 0.5 * (1 - bounceOut(1 - 2 * x));
        return 0.5 * bounceOut(2 * x - 1) + 0.5;
    });
}

}  // namespace tweenfunc

// ---------------------------------------------------------------- ActionEase

bool ActionEase::initWithAction(ActionInterval* action) {
    // On null nothing is changed, and the action must not be started, since startWithTarget() and
    // update() use inner_ unchecked.
    if (!action) return false;
    inner_ = action;
    // The duration is copied once; changing the inner action's duration later does not change this
    // one.
    return initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The inner action reads its starting values from the node here, so both must be started
    // together.
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    // Passes the stop on so that an inner action that cleans up, such as Blink restoring
    // visibility, gets its chance.
    if (inner_) inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // The eased value may lie outside 0..1, so inner actions must cope with that. Nothing of this
    // object is touched after the call, as the inner update may run arbitrary callbacks.
    inner_->update(ease(t));
}

// Reversal swaps the curve as well as the inner action. Playing f backwards over a reversed inner
// action needs 1 - f(1 - t), which turns an ease-in into its ease-out; the in-out curves are
// symmetric and name themselves. clone() and reverse() return null when the inner action cannot be
// cloned or reversed.
#define ENGINE_EASE_IMPL(Name, Reverse)                                    \
    Name* Name::create(ActionInterval* action) {                           \
        if (!action) return nullptr;                                       \
        auto* e = new Name();                                              \
        e->initWithAction(action);                                         \
        e->autorelease();                                                  \
        return e;                                                          \
    }                                                                      \
    Name* Name::clone() const {                                            \
        ActionInterval* c = inner_->clone();                               \
        return c ? create(c) : nullptr;                                    \
    }                                                                      \
    ActionEase* Name::reverse() const {                                    \
        ActionInterval* r = inner_->reverse();                             \
        return r ? static_cast<ActionEase*>(Reverse::create(r)) : nullptr; \
    }

// The pairs must name each other in both directions, or reversing twice would not return to the
// first curve.
ENGINE_EASE_IMPL(EaseSineIn, EaseSineOut)
ENGINE_EASE_IMPL(EaseSineOut, EaseSineIn)
ENGINE_EASE_IMPL(EaseSineInOut, EaseSineInOut)
ENGINE_EASE_IMPL(EaseQuadraticActionIn, EaseQuadraticActionOut)
ENGINE_EASE_IMPL(EaseQuadraticActionOut, EaseQuadraticActionIn)
ENGINE_EASE_IMPL(EaseQuadraticActionInOut, EaseQuadraticActionInOut)
ENGINE_EASE_IMPL(EaseCubicActionIn, EaseCubicActionOut)
ENGINE_EASE_IMPL(EaseCubicActionOut, EaseCubicActionIn)
ENGINE_EASE_IMPL(EaseCubicActionInOut, EaseCubicActionInOut)
ENGINE_EASE_IMPL(EaseQuarticActionIn, EaseQuarticActionOut)
ENGINE_EASE_IMPL(EaseQuarticActionOut, EaseQuarticActionIn)
ENGINE_EASE_IMPL(EaseQuarticActionInOut, EaseQuarticActionInOut)
ENGINE_EASE_IMPL(EaseQuinticActionIn, EaseQuinticActionOut)
ENGINE_EASE_IMPL(EaseQuinticActionOut, EaseQuinticActionIn)
ENGINE_EASE_IMPL(EaseQuinticActionInOut, EaseQuinticActionInOut)
ENGINE_EASE_IMPL(EaseExponentialIn, EaseExponentialOut)
ENGINE_EASE_IMPL(EaseExponentialOut, EaseExponentialIn)
ENGINE_EASE_IMPL(EaseExponentialInOut, EaseExponentialInOut)
ENGINE_EASE_IMPL(EaseCircleActionIn, EaseCircleActionOut)
ENGINE_EASE_IMPL(EaseCircleActionOut, EaseCircleActionIn)
ENGINE_EASE_IMPL(EaseCircleActionInOut, EaseCircleActionInOut)
ENGINE_EASE_IMPL(EaseBackIn, EaseBackOut)
ENGINE_EASE_IMPL(EaseBackOut, EaseBackIn)
ENGINE_EASE_IMPL(EaseBackInOut, EaseBackInOut)
ENGINE_EASE_IMPL(EaseBounceIn, EaseBounceOut)
ENGINE_EASE_IMPL(EaseBounceOut, EaseBounceIn)
ENGINE_EASE_IMPL(EaseBounceInOut, EaseBounceInOut)
#undef ENGINE_EASE_IMPL

#define ENGINE_ELASTIC_IMPL(Name, Reverse)                                          \
    Name* Name::create(ActionInterval* action, float period) {                      \
        if (!action) return nullptr;                                                \
        auto* e = new Name();                                                       \
        e->initWithAction(action);                                                  \
        e->period_ = period;                                                        \
        e->autorelease();                                                           \
        return e;                                                                   \
    }                                                                               \
    Name* Name::clone() const {                                                     \
        ActionInterval* c = inner_->clone();                                        \
        return c ? create(c, period_) : nullptr;                                    \
    }                                                                               \
    ActionEase* Name::reverse() const {                                             \
        ActionInterval* r = inner_->reverse();                                      \
        return r ? static_cast<ActionEase*>(Reverse::create(r, period_)) : nullptr; \
    }

ENGINE_ELASTIC_IMPL(EaseElasticIn, EaseElasticOut)
ENGINE_ELASTIC_IMPL(EaseElasticOut, EaseElasticIn)
ENGINE_ELASTIC_IMPL(EaseElasticInOut, EaseElasticInOut)
#undef ENGINE_ELASTIC_IMPL

namespace {
// Shared creation for the rate-based eases; the result is autoreleased, so a caller who wants to
// keep it has to retain it.
template <class T>
T* makeRateEase(ActionInterval* action, float rate) {
    if (!action) return nullptr;
    auto* e = new T();
    e->initWithAction(action);
    e->setRate(rate);
    e->autorelease();
    return e;
}
}  // namespace

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    return makeRateEase<EaseIn>(action, rate);
}
EaseIn* EaseIn::clone() const {
    ActionInterval* c = inner_->clone();
    return c ? create(c, rate_) : nullptr;
}
EaseIn* EaseIn::reverse() const {
    ActionInterval* r = inner_->reverse();
    // Inverts the exponent instead of changing class: EaseIn with rate 2 becomes EaseIn with rate
    // 0.5, which is the same curve as EaseOut with rate 2.
    return r ? create(r, 1 / rate_) : nullptr;
}

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    return makeRateEase<EaseOut>(action, rate);
}
EaseOut* EaseOut::clone() const {
    ActionInterval* c = inner_->clone();
    return c ? create(c, rate_) : nullptr;
}
EaseOut* EaseOut::reverse() const {
    ActionInterval* r = inner_->reverse();
    // Rate 2 becomes 0.5 here, so the exponent 1 / rate goes from 0.5 to 2.
    return r ? create(r, 1 / rate_) : nullptr;
}

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    return makeRateEase<EaseInOut>(action, rate);
}
EaseInOut* EaseInOut::clone() const {
    ActionInterval* c = inner_->clone();
    return c ? create(c, rate_) : nullptr;
}
EaseInOut* EaseInOut::reverse() const {
    ActionInterval* r = inner_->reverse();
    // The rate stays, since the curve is symmetric about its middle: with rate 2, 0.25 maps to
    // 0.125 and 0.75 to 0.875.
    return r ? create(r, rate_) : nullptr;
}

}  // namespace engine
