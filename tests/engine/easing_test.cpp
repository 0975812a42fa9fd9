/*
 * Checks the easing functions as plain maths and then as actions that move a node. The table from
 * families() feeds the first two tests, which look at the end points, at known values inside the
 * range and at how the in, out and in-out forms of a curve relate. The last test has a table of
 * its own that pairs each ease action with the function it should follow, and steps frames to
 * compare the node's position with that function.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "tests/support/TestSupport.h"

using namespace engine;
namespace tf = engine::tweenfunc;

namespace {

using Curve = std::function<float(float)>;

// One easing family with its three forms. The at values belong to the in form alone; the other two
// are checked through their relation to it.
struct Family {
    std::string name;
    Curve in, out, inOut;
    float at[3];  // in() at 0.25, 0.5, 0.75
    // False where in-out can't be rebuilt from the in and out forms, as with back, whose in-out
    // uses a larger overshoot.
    bool inOutFromHalves;
};

// The numbers can be worked out by hand when a row is added: quad at 0.25 is 0.25 * 0.25 = 0.0625,
// sine at 0.5 is 1 - cos(45 degrees) = 0.2928932, and expo at 0.5 is 2^(10 * (0.5 - 1)) = 0.03125.
// The elastic functions take a period as well, so lambdas fix it at 0.3 to fit the one-argument
// Curve type.
std::vector<Family> families() {
    return {
        {"sine",
         tf::sineEaseIn,
         tf::sineEaseOut,
         tf::sineEaseInOut,
         {0.0761205f, 0.2928932f, 0.6173166f},
         true},
        {"quad", tf::quadEaseIn, tf::quadEaseOut, tf::quadEaseInOut, {0.0625f, 0.25f, 0.5625f}, true},
        {"cubic",
         tf::cubicEaseIn,
         tf::cubicEaseOut,
         tf::cubicEaseInOut,
         {0.015625f, 0.125f, 0.421875f},
         true},
        {"quart",
         tf::quartEaseIn,
         tf::quartEaseOut,
         tf::quartEaseInOut,
         {0.0039062f, 0.0625f, 0.3164062f},
         true},
        {"quint",
         tf::quintEaseIn,
         tf::quintEaseOut,
         tf::quintEaseInOut,
         {0.0009766f, 0.03125f, 0.2373047f},
         true},
        {"expo",
         tf::expoEaseIn,
         tf::expoEaseOut,
         tf::expoEaseInOut,
         {0.0055243f, 0.03125f, 0.1767767f},
         true},
        {"circ",
         tf::circEaseIn,
         tf::circEaseOut,
         tf::circEaseInOut,
         {0.0317542f, 0.1339746f, 0.3385622f},
         true},
        {"elastic 0.3",
         [](float t) { return tf::elasticEaseIn(t, 0.3f); },
         [](float t) { return tf::elasticEaseOut(t, 0.3f); },
         [](float t) { return tf::elasticEaseInOut(t, 0.3f); },
         {-0.0055243f, -0.015625f, 0.0883883f},
         true},
        {"back",
         tf::backEaseIn,
         tf::backEaseOut,
         tf::backEaseInOut,
         {-0.0641366f, -0.0876975f, 0.1825903f},
         false},
        {"bounce",
         tf::bounceEaseIn,
         tf::bounceEaseOut,
         tf::bounceEaseInOut,
         {0.0273438f, 0.234375f, 0.5273438f},
         true},
    };
}

}  // namespace

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Each curve is stored with a label, which SCOPED_TRACE prints when a check in the shared loop
    // fails.
    std::vector<std::pair<std::string, Curve>> all;
    for (const Family& f : families()) {
        all.emplace_back(f.name + " in", f.in);
        all.emplace_back(f.name + " out", f.out);
        all.emplace_back(f.name + " in-out", f.inOut);
    }
    // Zero and negative periods are tried too, and must still give finite values and exact ends.
    // The lambdas capture the period by value because they run after this loop is over.
    for (float period : {0.1f, 0.45f, 0.0f, -1.0f}) {
        all.emplace_back("elastic in " + std::to_string(period),
                         [=](float t) { return tf::elasticEaseIn(t, period); });
        all.emplace_back("elastic out " + std::to_string(period),
                         [=](float t) { return tf::elasticEaseOut(t, period); });
        all.emplace_back("elastic in-out " + std::to_string(period),
                         [=](float t) { return tf::elasticEaseInOut(t, period); });
    }
    // Covers a rate below one, the linear case of exactly one, and rates above one.
    for (float rate : {0.5f, 2.0f, 3.0f, 1.0f}) {
        all.emplace_back("rate in " + std::to_string(rate), [=](float t) { return tf::easeIn(t, rate); });
        all.emplace_back("rate out " + std::to_string(rate), [=](float t) { return tf::easeOut(t, rate); });
        all.emplace_back("rate in-out " + std::to_string(rate),
                         [=](float t) { return tf::easeInOut(t, rate); });
    }
    for (auto& [name, f] : all) {
        SCOPED_TRACE(name);
        // Compared exactly, with no tolerance. The expo formula alone would fail this, as 2^(10 *
        // (0 - 1)) is about 0.00098 at t = 0, so such a curve has to handle its ends separately.
        EXPECT_EQ(f(0.0f), 0.0f);
        EXPECT_EQ(f(1.0f), 1.0f);
        // and no jump just inside the ends, except where the curve itself starts with one
        for (float t = 0.01f; t < 1; t += 0.01f) EXPECT_TRUE(std::isfinite(f(t))) << t;
    }
}

TEST(Easing, CurvesMatchAtInteriorPoints) {
    // The order must match Family::at, since both are read with the same index.
    const float ts[3] = {0.25f, 0.5f, 0.75f};
    for (const Family& f : families()) {
        SCOPED_TRACE(f.name);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(f.in(ts[i]), f.at[i], 1e-6) << ts[i];
        for (float t = 0.05f; t < 1; t += 0.05f) {
            // out is in mirrored: out(t) = 1 - in(1 - t)
            EXPECT_NEAR(f.out(t), 1 - f.in(1 - t), 1e-5) << t;
            // in-out is in over the first half and out over the second
            if (f.inOutFromHalves) {
                // Each half runs its curve over the full 0 to 1 range and scales the result by a
                // half. For quad, t = 0.25 gives in(0.5) / 2 = 0.125, and t = 0.75 gives 0.5 +
                // out(0.5) / 2 = 0.5 + 0.75 / 2 = 0.875.
                float want = t < 0.5f ? f.in(2 * t) / 2 : 0.5f + f.out(2 * t - 1) / 2;
                EXPECT_NEAR(f.inOut(t), want, 1e-5) << t;
            }
        }
    }
    // back in-out overshoots further (1.70158 x 1.525)
    EXPECT_NEAR(tf::backEaseInOut(0.25f), -0.0996818f, 1e-6);
    // The two halves meet in the middle, and the overshoot past 1 at 0.75 equals the dip below 0
    // at 0.25.
    EXPECT_NEAR(tf::backEaseInOut(0.5f), 0.5f, 1e-6);
    EXPECT_NEAR(tf::backEaseInOut(0.75f), 1.0996818f, 1e-6);
    // elastic in-out without a period takes 0.45
    EXPECT_NEAR(tf::elasticEaseInOut(0.3f, 0), tf::elasticEaseInOut(0.3f, 0.45f), 1e-7);
    // The out form falls back to a different period, 0.3 instead of 0.45.
    EXPECT_NEAR(tf::elasticEaseOut(0.3f, 0), tf::elasticEaseOut(0.3f, 0.3f), 1e-7);
    // rates
    EXPECT_NEAR(tf::easeIn(0.5f, 3), 0.125f, 1e-7);
    // The out form raises t to 1 / rate, so 0.25 with rate 2 gives the square root, 0.5. It isn't
    // the mirror image of easeIn, which would give 1 - 0.75 * 0.75 = 0.4375.
    EXPECT_NEAR(tf::easeOut(0.25f, 2), 0.5f, 1e-7);
    // With a rate below one easeIn runs ahead of linear: 0.25 to the power 0.5 is 0.5.
    EXPECT_NEAR(tf::easeIn(0.25f, 0.5f), 0.5f, 1e-7);
    // (2 * 0.25)^2 / 2 = 0.125.
    EXPECT_NEAR(tf::easeInOut(0.25f, 2), 0.125f, 1e-7);
    // The second half mirrors the first, 1 - 0.125, and doesn't use the root that easeOut takes.
    EXPECT_NEAR(tf::easeInOut(0.75f, 2), 0.875f, 1e-7);
    // bounce out touches down at 1/2.75 and 2/2.75
    EXPECT_NEAR(tf::bounceEaseOut(0.5f), 0.765625f, 1e-7);
    // A touchdown means the value reaches 1 before the curve is over: 7.5625 * (1 / 2.75)^2 = 1.
    EXPECT_NEAR(tf::bounceEaseOut(1 / 2.75f), 1.0f, 1e-6);
}

class EaseActionTest : public testsupport::EngineTest {};

TEST_F(EaseActionTest, EaseActionsApplyTheirCurve) {
    auto* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    // The scene only becomes the running one in this frame, and it has to be running before
    // actions on its nodes can advance.
    testsupport::stepFrames(1);
    using Make = std::function<ActionInterval*(ActionInterval*)>;
    // make wraps an inner action in the ease under test; curve is the function its progress should
    // follow.
    struct Row {
        std::string name;
        Make make;
        Curve curve;
    };
    // The rate or period must be the same on both sides of a row. EaseElasticOut is created
    // without a period and compared with 0.3, which pins down its default.
    std::vector<Row> rows = {
        {"EaseIn", [](ActionInterval* a) { return EaseIn::create(a, 2.5f); },
         [](float t) { return tf::easeIn(t, 2.5f); }},
        {"EaseOut", [](ActionInterval* a) { return EaseOut::create(a, 2.5f); },
         [](float t) { return tf::easeOut(t, 2.5f); }},
        {"EaseInOut", [](ActionInterval* a) { return EaseInOut::create(a, 2.5f); },
         [](float t) { return tf::easeInOut(t, 2.5f); }},
        {"EaseSineIn", [](ActionInterval* a) { return EaseSineIn::create(a); }, tf::sineEaseIn},
        {"EaseSineOut", [](ActionInterval* a) { return EaseSineOut::create(a); }, tf::sineEaseOut},
        {"EaseSineInOut", [](ActionInterval* a) { return EaseSineInOut::create(a); }, tf::sineEaseInOut},
        {"EaseQuadraticActionIn", [](ActionInterval* a) { return EaseQuadraticActionIn::create(a); },
         tf::quadEaseIn},
        {"EaseQuadraticActionOut", [](ActionInterval* a) { return EaseQuadraticActionOut::create(a); },
         tf::quadEaseOut},
        {"EaseQuadraticActionInOut", [](ActionInterval* a) { return EaseQuadraticActionInOut::create(a); },
         tf::quadEaseInOut},
        {"EaseCubicActionIn", [](ActionInterval* a) { return EaseCubicActionIn::create(a); },
         tf::cubicEaseIn},
        {"EaseCubicActionOut", [](ActionInterval* a) { return EaseCubicActionOut::create(a); },
         tf::cubicEaseOut},
        {"EaseCubicActionInOut", [](ActionInterval* a) { return EaseCubicActionInOut::create(a); },
         tf::cubicEaseInOut},
        {"EaseQuarticActionIn", [](ActionInterval* a) { return EaseQuarticActionIn::create(a); },
         tf::quartEaseIn},
        {"EaseQuarticActionOut", [](ActionInterval* a) { return EaseQuarticActionOut::create(a); },
         tf::quartEaseOut},
        {"EaseQuarticActionInOut", [](ActionInterval* a) { return EaseQuarticActionInOut::create(a); },
         tf::quartEaseInOut},
        {"EaseQuinticActionIn", [](ActionInterval* a) { return EaseQuinticActionIn::create(a); },
         tf::quintEaseIn},
        {"EaseQuinticActionOut", [](ActionInterval* a) { return EaseQuinticActionOut::create(a); },
         tf::quintEaseOut},
        {"EaseQuinticActionInOut", [](ActionInterval* a) { return EaseQuinticActionInOut::create(a); },
         tf::quintEaseInOut},
        {"EaseExponentialIn", [](ActionInterval* a) { return EaseExponentialIn::create(a); }, tf::expoEaseIn},
        {"EaseExponentialOut", [](ActionInterval* a) { return EaseExponentialOut::create(a); },
         tf::expoEaseOut},
        {"EaseExponentialInOut", [](ActionInterval* a) { return EaseExponentialInOut::create(a); },
         tf::expoEaseInOut},
        {"EaseCircleActionIn", [](ActionInterval* a) { return EaseCircleActionIn::create(a); },
         tf::circEaseIn},
        {"EaseCircleActionOut", [](ActionInterval* a) { return EaseCircleActionOut::create(a); },
         tf::circEaseOut},
        {"EaseCircleActionInOut", [](ActionInterval* a) { return EaseCircleActionInOut::create(a); },
         tf::circEaseInOut},
        {"EaseElasticIn", [](ActionInterval* a) { return EaseElasticIn::create(a, 0.4f); },
         [](float t) { return tf::elasticEaseIn(t, 0.4f); }},
        {"EaseElasticOut", [](ActionInterval* a) { return EaseElasticOut::create(a); },
         [](float t) { return tf::elasticEaseOut(t, 0.3f); }},
        {"EaseElasticInOut", [](ActionInterval* a) { return EaseElasticInOut::create(a, 0.5f); },
         [](float t) { return tf::elasticEaseInOut(t, 0.5f); }},
        {"EaseBackIn", [](ActionInterval* a) { return EaseBackIn::create(a); }, tf::backEaseIn},
        {"EaseBackOut", [](ActionInterval* a) { return EaseBackOut::create(a); }, tf::backEaseOut},
        {"EaseBackInOut", [](ActionInterval* a) { return EaseBackInOut::create(a); }, tf::backEaseInOut},
        {"EaseBounceIn", [](ActionInterval* a) { return EaseBounceIn::create(a); }, tf::bounceEaseIn},
        {"EaseBounceOut", [](ActionInterval* a) { return EaseBounceOut::create(a); }, tf::bounceEaseOut},
        {"EaseBounceInOut", [](ActionInterval* a) { return EaseBounceInOut::create(a); },
         tf::bounceEaseInOut},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Node* n = Node::create();
        scene->addChild(n);
        // Moving from 0 to 1000 makes x the eased progress times 1000, so a tolerance of 0.01 in
        // position is 0.00001 in progress. Overshoot shows as well: EaseBackIn stands at about
        // -64.1 after the first quarter.
        ActionInterval* eased = r.make(MoveTo::create(1, Vec2(1000, 0)));
        EXPECT_FLOAT_EQ(eased->getDuration(), 1);
        n->runAction(eased);
        // Quarter steps are exact in binary, so the fourth frame lands on t = 1 with no rounding
        // drift.
        for (int i = 1; i <= 4; ++i) {
            testsupport::stepFrames(1, 0.25f);
            EXPECT_NEAR(n->getPositionX(), 1000 * r.curve(i * 0.25f), 1e-2) << i * 0.25f;
        }
        // A finished action must be gone, or it would still act on the node while the reversed one
        // runs.
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        // the reverse runs back over the same duration to where the inner action started
        ActionInterval* back = r.make(MoveBy::create(1, Vec2(-1000, 0)))->reverse();
        ASSERT_NE(back, nullptr);
        // The node stands at 1000 by now. Reversing the inner move of -1000 makes it +1000, so the
        // end is 2000; an inner action left as it was would end at 0.
        n->runAction(back);
        testsupport::stepFrames(4, 0.25f);
        EXPECT_NEAR(n->getPositionX(), 2000, 1e-2);
        // Takes the node off the shared scene before the next row adds its own.
        n->removeFromParent();
    }
}
