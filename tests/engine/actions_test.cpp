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

namespace {

// A node that mirrors, shows frames and shows a percentage, as sprites and progress timers do.
class Probe : public Node, public SpriteFrameDisplay, public PercentageDisplay {
  public:
    // The new node is held only by the autorelease pool, so it has to be added to a parent, or
    // retained, before frames are stepped.
    static Probe* create() {
        auto* p = new Probe();
        p->init();
        p->autorelease();
        return p;
    }
    void setFlippedX(bool f) override { flipX = f; }
    void setFlippedY(bool f) override { flipY = f; }
    bool isFlippedX() const override { return flipX; }
    bool isFlippedY() const override { return flipY; }
    void setDisplayFrame(Ref* f) override {
        frame = f;
        // Repeats are kept too, which lets a test compare the number and order of calls. The
        // pointers are not retained: the test must keep the frames alive.
        shown.push_back(f);
    }
    Ref* getDisplayFrame() const override { return frame; }
    void setPercentage(float p) override { percent = p; }
    float getPercentage() const override { return percent; }

    bool flipX = false, flipY = false;
    Ref* frame = nullptr;
    std::vector<Ref*> shown;
    float percent = 0;
};

class ActionTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        // Lets the scene start running before anything is added. Actions on a node that is not
        // running are held back, and the frame counts below would then be off.
        testsupport::stepFrames(1);
        node = Probe::create();
        scene->addChild(node);
    }
    Scene* scene = nullptr;
    Probe* node = nullptr;
};

// Steps of a quarter second keep the arithmetic exact.
constexpr float kQuarter = 0.25f;

// Samples of one case must be listed in ascending order, since the loop steps only the difference
// from the sample before.
struct Sample {
    int frames;  // frames of kQuarter since the action started
    std::function<void(Probe*)> check;
};

// The action comes from a factory and not from a stored pointer: built along with the table, it
// could be released by the pool while earlier cases step their frames. setup may be null when the
// node's defaults will do.
struct Case {
    std::string name;
    std::function<void(Probe*)> setup;
    std::function<Action*()> make;
    std::vector<Sample> samples;
};

// The tolerance absorbs float rounding along curves and easings; a wrong formula is off by far
// more.
void expectPos(Probe* n, float x, float y) {
    EXPECT_NEAR(n->getPositionX(), x, 1e-3) << "x";
    EXPECT_NEAR(n->getPositionY(), y, 1e-3) << "y";
}

}  // namespace

TEST_F(ActionTest, ActionsInterpolateOverSimulatedTime) {
    // The end point comes first, then the two control points. Halfway, x = 3(.125)0 + 3(.125)100 +
    // (.125)100 = 50 and y = 3(.125)100 + 3(.125)100 + 0 = 75, which is the BezierTo sample at two
    // frames.
    const BezierConfig arc{Vec2(100, 0), Vec2(0, 100), Vec2(100, 100)};
    // Two segments of half a second, so one frame is the middle of the first. At tension 0 that
    // point is (-p0 + 9 p1 + 9 p2 - p3) / 16 with the end points doubled: x = (900 - 100) / 16 =
    // 50 and y = -100 / 16 = -6.25, a dip below the line. The middle of the second segment bulges
    // to x = (1800 - 100) / 16 = 106.25 in the same way.
    const std::vector<Vec2> path = {Vec2(0, 0), Vec2(100, 0), Vec2(100, 100)};
    // With four frames to a second, a plain action of one second is a quarter done at sample 1.
    // JumpBy with two jumps peaks there, at 40, and lands at sample 2. RotateTo from 350 to 10
    // goes 20 degrees forward instead of 340 back and ends at 370, not wrapped to 10. Opacity and
    // colour round to nearest: 127.5 gives 128, 63.75 gives 64 and 191.25 gives 191. TintBy would
    // reach 300 in green and is held at 255, while its halfway value of 250 is untouched.
    std::vector<Case> cases = {
        {"MoveTo",
         nullptr,
         [] { return MoveTo::create(1, Vec2(100, 50)); },
         {{1, [](Probe* n) { expectPos(n, 25, 12.5f); }}, {4, [](Probe* n) { expectPos(n, 100, 50); }}}},
        {"MoveBy",
         [](Probe* n) { n->setPosition(10, 10); },
         [] { return MoveBy::create(2, Vec2(-40, 80)); },
         {{2, [](Probe* n) { expectPos(n, 0, 30); }}, {8, [](Probe* n) { expectPos(n, -30, 90); }}}},
        {"JumpBy",
         nullptr,
         [] { return JumpBy::create(1, Vec2(100, 0), 40, 2); },
         {{1, [](Probe* n) { expectPos(n, 25, 40); }},
          {2, [](Probe* n) { expectPos(n, 50, 0); }},
          {4, [](Probe* n) { expectPos(n, 100, 0); }}}},
        {"JumpTo",
         [](Probe* n) { n->setPosition(20, 20); },
         [] { return JumpTo::create(1, Vec2(60, 0), 10, 1); },
         {{2, [](Probe* n) { expectPos(n, 40, 20); }}, {4, [](Probe* n) { expectPos(n, 60, 0); }}}},
        {"BezierTo",
         nullptr,
         [arc] { return BezierTo::create(1, arc); },
         {{2, [](Probe* n) { expectPos(n, 50, 75); }}, {4, [](Probe* n) { expectPos(n, 100, 0); }}}},
        {"BezierBy",
         [](Probe* n) { n->setPosition(10, 10); },
         [arc] { return BezierBy::create(1, arc); },
         // t = 0.25: x = 3(.25)(.5625)0 + 3(.0625)(.75)100 + (.015625)100, y = 3(.25)(.5625)100 + ...
         {{1, [](Probe* n) { expectPos(n, 10 + 15.625f, 10 + 56.25f); }},
          {2, [](Probe* n) { expectPos(n, 60, 85); }},
          {4, [](Probe* n) { expectPos(n, 110, 10); }}}},
        {"CardinalSplineTo tension 0",
         nullptr,
         [path] { return CardinalSplineTo::create(1, path, 0); },
         {{1, [](Probe* n) { expectPos(n, 50, -6.25f); }},
          {2, [](Probe* n) { expectPos(n, 100, 0); }},
          {3, [](Probe* n) { expectPos(n, 106.25f, 50); }},
          {4, [](Probe* n) { expectPos(n, 100, 100); }}}},
        {"CardinalSplineTo tension 1 is straight",
         nullptr,
         [path] { return CardinalSplineTo::create(1, path, 1); },
         {{1, [](Probe* n) { expectPos(n, 50, 0); }}, {3, [](Probe* n) { expectPos(n, 100, 50); }}}},
        {"CardinalSplineBy",
         [](Probe* n) { n->setPosition(10, 20); },
         [path] { return CardinalSplineBy::create(1, path, 0); },
         {{1, [](Probe* n) { expectPos(n, 60, 13.75f); }}, {4, [](Probe* n) { expectPos(n, 110, 120); }}}},
        {"ScaleTo",
         nullptr,
         [] { return ScaleTo::create(1, 3, 0.5f); },
         {{2,
           [](Probe* n) {
               // Both axes start at 1, so halfway x is 1 + 2 / 2 and y is 1 - 0.5 / 2.
               EXPECT_FLOAT_EQ(n->getScaleX(), 2);
               EXPECT_FLOAT_EQ(n->getScaleY(), 0.75f);
           }},
          {4,
           [](Probe* n) {
               EXPECT_FLOAT_EQ(n->getScaleX(), 3);
               EXPECT_FLOAT_EQ(n->getScaleY(), 0.5f);
           }}}},
        {"ScaleBy",
         [](Probe* n) { n->setScale(2); },
         [] { return ScaleBy::create(1, 2); },
         {{1, [](Probe* n) { EXPECT_FLOAT_EQ(n->getScale(), 2.5f); }},
          {4, [](Probe* n) { EXPECT_FLOAT_EQ(n->getScaleY(), 4); }}}},
        {"RotateTo the short way",
         [](Probe* n) { n->setRotation(350); },
         [] { return RotateTo::create(1, 10); },
         {{2, [](Probe* n) { EXPECT_FLOAT_EQ(n->getRotation(), 360); }},
          {4, [](Probe* n) { EXPECT_FLOAT_EQ(n->getRotation(), 370); }}}},
        {"RotateBy",
         nullptr,
         [] { return RotateBy::create(1, 90); },
         {{1, [](Probe* n) { EXPECT_FLOAT_EQ(n->getRotation(), 22.5f); }},
          {4, [](Probe* n) { EXPECT_FLOAT_EQ(n->getRotationSkewY(), 90); }}}},
        {"RotateBy per axis",
         nullptr,
         [] { return RotateBy::create(1, 40, -80); },
         {{2,
           [](Probe* n) {
               // The two angles run independently, here in opposite directions.
               EXPECT_FLOAT_EQ(n->getRotationSkewX(), 20);
               EXPECT_FLOAT_EQ(n->getRotationSkewY(), -40);
           }}}},
        {"SkewTo",
         nullptr,
         [] { return SkewTo::create(1, 30, -10); },
         {{2,
           [](Probe* n) {
               EXPECT_FLOAT_EQ(n->getSkewX(), 15);
               EXPECT_FLOAT_EQ(n->getSkewY(), -5);
           }}}},
        {"SkewBy",
         [](Probe* n) { n->setSkewX(5); },
         [] { return SkewBy::create(1, 20, 0); },
         {{4, [](Probe* n) { EXPECT_FLOAT_EQ(n->getSkewX(), 25); }}}},
        {"FadeTo",
         nullptr,
         [] { return FadeTo::create(1, 0); },
         {{2, [](Probe* n) { EXPECT_EQ(n->getOpacity(), 128); }},
          {4, [](Probe* n) { EXPECT_EQ(n->getOpacity(), 0); }}}},
        {"FadeIn",
         [](Probe* n) { n->setOpacity(0); },
         [] { return FadeIn::create(1); },
         {{1, [](Probe* n) { EXPECT_EQ(n->getOpacity(), 64); }},
          {4, [](Probe* n) { EXPECT_EQ(n->getOpacity(), 255); }}}},
        {"FadeOut",
         nullptr,
         [] { return FadeOut::create(2); },
         {{2, [](Probe* n) { EXPECT_EQ(n->getOpacity(), 191); }},
          {8, [](Probe* n) { EXPECT_EQ(n->getOpacity(), 0); }}}},
        {"TintTo",
         nullptr,
         [] { return TintTo::create(1, 0, 128, 255); },
         {{2, [](Probe* n) { EXPECT_EQ(n->getColor(), Color3B(128, 192, 255)); }},
          {4, [](Probe* n) { EXPECT_EQ(n->getColor(), Color3B(0, 128, 255)); }}}},
        {"TintBy stays within 0..255",
         [](Probe* n) { n->setColor(Color3B(200, 200, 200)); },
         [] { return TintBy::create(1, -100, 100, 0); },
         {{2, [](Probe* n) { EXPECT_EQ(n->getColor(), Color3B(150, 250, 200)); }},
          {4, [](Probe* n) { EXPECT_EQ(n->getColor(), Color3B(100, 255, 200)); }}}},
        {"OrbitCamera records its angles",
         nullptr,
         [] { return OrbitCamera::create(1, 1, 0, 0, 90, 10, 20); },
         {{2,
           [](Probe* n) {
               // The arguments give each angle as a start and a change: 10 + 20 / 2 = 20 for the
               // first and 0 + 90 / 2 = 45 for the second.
               EXPECT_FLOAT_EQ(n->getRotation3D()[0], 20);
               EXPECT_FLOAT_EQ(n->getRotation3D()[1], 45);
           }},
          {4, [](Probe* n) { EXPECT_FLOAT_EQ(n->getRotation3D()[1], 90); }}}},
        {"ProgressTo from the current percentage",
         [](Probe* n) { n->percent = 20; },
         [] { return ProgressTo::create(1, 100); },
         {{2, [](Probe* n) { EXPECT_FLOAT_EQ(n->percent, 60); }},
          {4, [](Probe* n) { EXPECT_FLOAT_EQ(n->percent, 100); }}}},
        {"ProgressFromTo",
         [](Probe* n) { n->percent = 20; },
         [] { return ProgressFromTo::create(1, 100, 0); },
         {{1, [](Probe* n) { EXPECT_FLOAT_EQ(n->percent, 75); }},
          {4, [](Probe* n) { EXPECT_FLOAT_EQ(n->percent, 0); }}}},
        {"Speed doubles",
         nullptr,
         [] { return Speed::create(MoveBy::create(1, Vec2(100, 0)), 2); },
         {{1, [](Probe* n) { expectPos(n, 50, 0); }},
          {2,
           [](Probe* n) {
               // The move of one second is over after half a second, and the wrapper must leave
               // the manager at the same moment.
               expectPos(n, 100, 0);
               EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
           }}}},
        {"Sequence",
         nullptr,
         [] {
             // The parts cover 0 to 1 s, 1 to 1.5 s and 1.5 to 2 s. Sample 5 falls in the delay
             // and sample 7 halfway up the last move. That move must read its start when its turn
             // comes: taken at creation it would set out from (0, 0) and not from (100, 0).
             return Sequence::create(MoveTo::create(1, Vec2(100, 0)), DelayTime::create(0.5f),
                                     MoveTo::create(0.5f, Vec2(100, 100)), nullptr);
         },
         {{2, [](Probe* n) { expectPos(n, 50, 0); }},
          {5, [](Probe* n) { expectPos(n, 100, 0); }},
          {7, [](Probe* n) { expectPos(n, 100, 50); }},
          {8, [](Probe* n) { expectPos(n, 100, 100); }}}},
        {"Spawn",
         nullptr,
         [] { return Spawn::create(MoveTo::create(1, Vec2(100, 0)), ScaleTo::create(0.5f, 2), nullptr); },
         {{1,
           [](Probe* n) {
               // The children have different lengths. The scale, half as long as the move, is
               // halfway here and must then hold its final 2 while the move goes on.
               expectPos(n, 25, 0);
               EXPECT_FLOAT_EQ(n->getScale(), 1.5f);
           }},
          {3,
           [](Probe* n) {
               expectPos(n, 75, 0);
               EXPECT_FLOAT_EQ(n->getScale(), 2);
           }}}},
        {"Repeat",
         nullptr,
         [] { return Repeat::create(MoveBy::create(0.5f, Vec2(10, 0)), 3); },
         {{1, [](Probe* n) { expectPos(n, 5, 0); }},
          {3, [](Probe* n) { expectPos(n, 15, 0); }},
          {6,
           [](Probe* n) {
               // Three rounds of 10 add up because each round starts where the last one ended. The
               // sample at 8 checks that nothing moves after the third.
               expectPos(n, 30, 0);
               EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
           }},
          {8, [](Probe* n) { expectPos(n, 30, 0); }}}},
        {"RepeatForever",
         nullptr,
         [] { return RepeatForever::create(MoveBy::create(0.5f, Vec2(10, 0))); },
         {{3, [](Probe* n) { expectPos(n, 15, 0); }},
          {40,
           [](Probe* n) {
               // Ten seconds hold twenty rounds of half a second, 10 units each, and the action is
               // still running.
               expectPos(n, 200, 0);
               EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
           }}}},
        {"EaseIn rate 2",
         nullptr,
         [] { return EaseIn::create(MoveTo::create(1, Vec2(100, 0)), 2); },
         {{2, [](Probe* n) { expectPos(n, 25, 0); }}, {4, [](Probe* n) { expectPos(n, 100, 0); }}}},
        {"EaseOut rate 2",
         nullptr,
         [] { return EaseOut::create(MoveTo::create(1, Vec2(100, 0)), 2); },
         {{1, [](Probe* n) { expectPos(n, 50, 0); }}}},
        {"EaseSineInOut",
         nullptr,
         [] { return EaseSineInOut::create(MoveTo::create(1, Vec2(100, 0))); },
         {{1, [](Probe* n) { expectPos(n, 14.6446609f, 0); }}, {2, [](Probe* n) { expectPos(n, 50, 0); }}}},
        {"EaseBackIn goes back first",
         nullptr,
         [] { return EaseBackIn::create(MoveTo::create(1, Vec2(100, 0))); },
         {{2, [](Probe* n) { expectPos(n, -8.76975f, 0); }}, {4, [](Probe* n) { expectPos(n, 100, 0); }}}},
        {"EaseBounceOut on a Bezier path",
         nullptr,
         [arc] { return EaseBounceOut::create(BezierTo::create(1, arc)); },
         // eased t = 0.765625 at t = 0.5
         {{2,
           [](Probe* n) {
               // Time 0.5 lies in the second bounce: 7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75 =
               // 0.015625 + 0.75. The sums below are the Bezier terms of arc, leaving out those
               // that are multiplied by 0.
               float t = 0.765625f, u = 1 - t;
               expectPos(n, 3 * t * t * u * 100 + t * t * t * 100, 3 * t * u * u * 100 + 3 * t * t * u * 100);
           }}}},
        {"EaseElasticOut on a spline",
         nullptr,
         [path] { return EaseElasticOut::create(CardinalSplineTo::create(1, path, 0), 0.3f); },
         {{4, [](Probe* n) { expectPos(n, 100, 100); }}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new node per case, so no position, scale or colour carries over into the next.
        Probe* n = Probe::create();
        scene->addChild(n);
        // Has to come before runAction, because actions take their starting values from the node.
        if (c.setup) c.setup(n);
        n->runAction(c.make());
        int at = 0;
        for (const Sample& s : c.samples) {
            // Samples at 1, 2 and 4 step 1, 1 and 2 frames.
            testsupport::stepFrames(s.frames - at, kQuarter);
            at = s.frames;
            SCOPED_TRACE("after " + std::to_string(s.frames) + " quarter seconds");
            s.check(n);
        }
        // Also drops the node's actions, which RepeatForever needs since it has no end of its own.
        n->removeFromParent();
    }
}

TEST_F(ActionTest, InstantActions) {
    int calls = 0;
    Node* seen = nullptr;
    void* value = nullptr;
    int payload = 7;
    // Instant actions take no time, so the whole chain runs within one step. Visibility goes off,
    // on and off again: the callback after Hide sees the first change, and the final hidden state
    // shows that Show and the toggle both took effect. The closing nullptr marks the end of the
    // argument list.
    node->runAction(Sequence::create(
        Hide::create(), CallFunc::create([&] { EXPECT_FALSE(node->isVisible()); }), Show::create(),
        ToggleVisibility::create(), Place::create(Vec2(3, 4)), FlipX::create(true), FlipY::create(true),
        CallFunc::create([&] { ++calls; }), CallFuncN::create([&](Node* n) { seen = n; }),
        CallFuncND::create([&](Node*, void* d) { value = d; }, &payload), nullptr));
    testsupport::stepFrames(1);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));
    EXPECT_TRUE(node->flipX);
    EXPECT_TRUE(node->flipY);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, node);
    EXPECT_EQ(value, &payload);
    // flips on a plain node do nothing
    Node* plain = Node::create();
    scene->addChild(plain);
    plain->runAction(FlipX::create(true));
    testsupport::stepFrames(1);
    EXPECT_FALSE(plain->isFlippedX());
}

TEST_F(ActionTest, BlinkTogglesAndRestores) {
    node->runAction(Blink::create(1, 2));
    std::vector<bool> seen;
    // Slices are 0.5 s long and samples 0.125 s apart. A sample exactly at half a slice still
    // counts as off, and one exactly at 0.5 s belongs to the next slice, so the node shows at
    // 0.375 s and 0.875 s. The last true is the restored state.
    for (int i = 0; i < 8; ++i) {
        testsupport::stepFrames(1, 0.125f);
        seen.push_back(node->isVisible());
    }
    // each blink: off for the first half of its slice, on for the second; visible again at the end
    std::vector<bool> want = {false, false, true, false, false, false, true, true};
    EXPECT_EQ(seen, want);
    // a hidden node blinks and ends hidden
    node->setVisible(false);
    node->runAction(Blink::create(1, 1));
    testsupport::stepFrames(1, 0.75f);
    // At 0.75 s the node is in the second half of its only slice and shows although it began
    // hidden; the last quarter second puts the hidden state back.
    EXPECT_TRUE(node->isVisible());
    testsupport::stepFrames(1, 0.25f);
    EXPECT_FALSE(node->isVisible());
}

TEST_F(ActionTest, AnimateShowsFramesLoopsAndRestores) {
    // Plain nodes serve as frames, as only their addresses are compared. The RefPtrs keep them
    // alive while the probe holds bare pointers.
    RefPtr<Node> a(Node::create()), b(Node::create()), c(Node::create()), original(Node::create());
    node->setDisplayFrame(original.get());
    // Forgets the call just made, so the list compared below starts with the animation.
    node->shown.clear();
    Animation* anim =
        Animation::createWithSpriteFrames(std::vector<Node*>{a.get(), b.get(), c.get()}, 0.25f, 2);
    anim->setRestoreOriginalFrame(true);
    Animate* animate = Animate::create(anim);
    // Three frames of 0.25 s, played twice.
    EXPECT_FLOAT_EQ(animate->getDuration(), 1.5f);
    node->runAction(animate);
    std::vector<Ref*> at;
    for (int i = 0; i < 6; ++i) {
        testsupport::stepFrames(1, 0.125f);
        at.push_back(node->frame);
    }
    // 0.125 a, 0.25 b, 0.375 b, 0.5 c, 0.625 c, 0.75 a (second loop)
    std::vector<Ref*> want = {a.get(), b.get(), b.get(), c.get(), c.get(), a.get()};
    EXPECT_EQ(at, want);
    testsupport::stepFrames(6, 0.125f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->frame, original.get());
    // Twelve steps lead to only seven calls: a frame is set when it changes, not on each step, and
    // the original comes back once at the end.
    std::vector<Ref*> shown = {a.get(), b.get(), c.get(), a.get(), b.get(), c.get(), original.get()};
    EXPECT_EQ(node->shown, shown);

    // per-frame delay units, one loop, no restore: ends on the last frame
    Animation* units =
        Animation::create({AnimationFrame::create(a.get(), 1), AnimationFrame::create(b.get(), 3)}, 0.25f, 1);
    // Units of 0.25 s give the first frame 0.25 s and the second 0.75 s. A single quarter step
    // therefore already lands on b, and the action ends after four.
    node->runAction(Animate::create(units));
    testsupport::stepFrames(1, kQuarter);
    EXPECT_EQ(node->frame, b.get());
    testsupport::stepFrames(3, kQuarter);
    EXPECT_EQ(node->frame, b.get());
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, FinishesOnTheFrameItsDurationIsReached) {
    // frames is the duration divided by the step, rounded up: 0.25 s at 0.1 s per frame takes 3.
    struct Timing {
        float duration, dt;
        int frames;
    };
    // Steps such as 1/60 have no exact float value, so a plain sum can end a hair below the
    // duration and cost one frame too many. The pairs pin down the count for several such steps,
    // and for one that overshoots.
    std::vector<Timing> timings = {{0.5f, 1.0f / 60, 30}, {1.0f, 1.0f / 60, 60}, {0.3f, 1.0f / 60, 18},
                                   {2.0f, 1.0f / 30, 60}, {1.0f, 0.1f, 10},      {1.4f, 0.7f, 2},
                                   {0.25f, 0.1f, 3}};
    for (const Timing& t : timings) {
        SCOPED_TRACE(std::to_string(t.duration) + " s at " + std::to_string(t.dt));
        // The probe is shared by the rows, and a move that began at 100 would have nothing to do.
        node->setPosition(0, 0);
        node->runAction(MoveTo::create(t.duration, Vec2(100, 0)));
        testsupport::stepFrames(t.frames - 1, t.dt);
        // One frame before the end the action must still be running, so a tolerance that is too
        // generous fails here.
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
        EXPECT_LT(node->getPositionX(), 100);
        testsupport::stepFrames(1, t.dt);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        // Compared exactly: the last update must use the full fraction 1, even when the time went
        // past the end.
        EXPECT_EQ(node->getPositionX(), 100);
    }
}

TEST_F(ActionTest, SequenceIsDoneDuringItsFinalStep) {
    Sequence* seq = nullptr;
    bool sawDone = false;
    int frame = 0, calledAt = -1;
    // seq is declared beforehand and captured by reference, so the callback sees the pointer
    // assigned here once it runs.
    seq = Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] {
                               sawDone = seq->isDone();
                               calledAt = frame;
                           }));
    node->runAction(seq);
    // The callback reads this loop counter. The half second is reached on frame 30, which makes
    // the default step a sixtieth of a second.
    for (frame = 1; frame <= 40; ++frame) testsupport::stepFrames(1);
    EXPECT_TRUE(sawDone);
    EXPECT_EQ(calledAt, 30);

    // an instant action is done while it acts
    CallFunc* self = nullptr;
    bool instantDone = false;
    self = CallFunc::create([&] { instantDone = self->isDone(); });
    node->runAction(self);
    testsupport::stepFrames(1);
    EXPECT_TRUE(instantDone);
}

TEST_F(ActionTest, ZeroDurationsFinishInOneStep) {
    int calls = 0;
    // Durations of zero or less, empty composites and a repeat count of zero must all end within a
    // single step and must not divide by zero. The order matters for the checks at the end: the
    // last MoveTo leaves (5, 5), the nested Repeat then adds 1 to x five times, and the Repeat
    // with a count of 0 adds nothing, giving (10, 5).
    std::vector<std::function<Action*()>> makes = {
        [] { return MoveTo::create(0, Vec2(5, 5)); },
        [] { return DelayTime::create(0); },
        [] { return Sequence::create(nullptr); },
        [] { return Spawn::create(nullptr); },
        [] { return Sequence::create(MoveTo::create(0, Vec2(5, 5)), ScaleTo::create(0, 2), nullptr); },
        [] { return Spawn::create(RotateBy::create(0, 30), FadeTo::create(0, 0), nullptr); },
        [] { return EaseElasticInOut::create(MoveTo::create(0, Vec2(5, 5)), 0); },
        [] { return Animate::create(Animation::create()); },
        [] { return MoveTo::create(-1, Vec2(5, 5)); },
        [&] { return Repeat::create(CallFunc::create([&] { ++calls; }), 10000); },
        [] {
            return Repeat::create(
                Sequence::create(DelayTime::create(0), MoveBy::create(0, Vec2(1, 0)), nullptr), 5);
        },
        [] { return Repeat::create(MoveBy::create(1, Vec2(1, 0)), 0); },
    };
    for (size_t i = 0; i < makes.size(); ++i) {
        SCOPED_TRACE(i);
        node->runAction(makes[i]());
        testsupport::stepFrames(1);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
    // All the rounds ran within one step and not one per frame.
    EXPECT_EQ(calls, 10000);
    EXPECT_EQ(node->getPosition(), Vec2(10, 5));
    EXPECT_FLOAT_EQ(node->getScale(), 2);
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(ActionTest, RepeatForeverOfZeroLengthRunsOncePerStep) {
    int calls = 0;
    // A round takes no time, so catching up by elapsed time would never end; one round per step is
    // the limit.
    node->runAction(RepeatForever::create(Sequence::create(CallFunc::create([&] { ++calls; }), nullptr)));
    testsupport::stepFrames(5);
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, EveryRoundEndsWithItsFinalUpdate) {
    // a long frame covering several rounds still runs the callback of each
    int rounds = 0;
    node->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++rounds; }), nullptr)));
    testsupport::stepFrames(1, 1.0f);
    EXPECT_EQ(rounds, 4);
    // The endless action would otherwise go on counting through the ten second frame below.
    node->stopAllActions();
    int r2 = 0;
    node->runAction(Repeat::create(
        Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++r2; }), nullptr), 3));
    testsupport::stepFrames(1, 10.0f);
    // Ten seconds would hold forty rounds, but the count caps them.
    EXPECT_EQ(r2, 3);
}

TEST_F(ActionTest, ManagerRunStopTagCountAndPause) {
    Action* a = node->runAction(MoveBy::create(1, Vec2(10, 0)));
    a->setTag(5);
    Action* b = node->runAction(RotateBy::create(1, 10));
    b->setTag(5);
    node->runAction(ScaleBy::create(1, 2))->setTag(6);
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);
    // Two actions share tag 5. The lookup finds the one started first, and stopActionByTag removes
    // just that one, so the next lookup finds b.
    EXPECT_EQ(node->getActionByTag(5), a);
    node->stopActionByTag(5);
    EXPECT_EQ(node->getActionByTag(5), b);
    node->stopAction(b);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->runAction(MoveBy::create(1, Vec2(10, 0)))->setTag(6);
    // Takes both the scale and the new move, unlike stopActionByTag.
    node->stopAllActionsByTag(6);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // paused while the node is off the scene, from where it stopped
    node->runAction(MoveBy::create(1, Vec2(100, 0)));
    testsupport::stepFrames(1, kQuarter);
    // Leaving the scene drops the parent's reference, so the test needs its own to keep the node
    // alive in between.
    RefPtr<Node> keep(node);
    // Passing false skips the cleanup that would drop the actions; they are meant to pause and not
    // to go.
    node->removeFromParentAndCleanup(false);
    testsupport::stepFrames(2, kQuarter);
    EXPECT_FLOAT_EQ(node->getPositionX(), 25);
    scene->addChild(node);
    testsupport::stepFrames(1, kQuarter);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50);

    // a node that is not running yet waits for its entry
    RefPtr<Node> later(Node::create());
    later->runAction(MoveBy::create(1, Vec2(100, 0)));
    testsupport::stepFrames(2, kQuarter);
    EXPECT_FLOAT_EQ(later->getPositionX(), 0);
    scene->addChild(later.get());
    testsupport::stepFrames(1, kQuarter);
    EXPECT_FLOAT_EQ(later->getPositionX(), 25);

    // running a running action again restarts it
    node->stopAllActions();
    node->setPosition(0, 0);
    MoveBy* m = MoveBy::create(1, Vec2(100, 0));
    node->runAction(m);
    testsupport::stepFrames(2, kQuarter);
    node->runAction(m);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    testsupport::stepFrames(4, kQuarter);
    // The first run was halfway, at 50. The restart takes that as its new start and covers the
    // full 100 again.
    EXPECT_FLOAT_EQ(node->getPositionX(), 150);
}

TEST_F(ActionTest, MovesStackWithOtherMoves) {
    node->runAction(MoveBy::create(1, Vec2(100, 0)));
    node->runAction(MoveBy::create(1, Vec2(0, 100)));
    node->runAction(JumpBy::create(1, Vec2(10, 0), 0, 1));
    testsupport::stepFrames(2, kQuarter);
    // 50 from the first move plus 5 from the flat jump in x, and 50 from the second move in y.
    // Moves that wrote start plus progress would overwrite each other, so each must add to where
    // the others have put the node.
    expectPos(node, 55, 50);
    testsupport::stepFrames(2, kQuarter);
    expectPos(node, 110, 100);
}

TEST_F(ActionTest, ReverseAndClone) {
    node->setPosition(10, 10);
    auto* there =
        Sequence::create(MoveBy::create(0.5f, Vec2(40, 0)), JumpBy::create(0.5f, Vec2(0, 20), 5, 1),
                         BezierBy::create(0.5f, {Vec2(30, 30), Vec2(0, 50), Vec2(30, 0)}),
                         CardinalSplineBy::create(0.5f, {Vec2(0, 0), Vec2(10, 10), Vec2(-20, 5)}, 0.5f),
                         ScaleBy::create(0.5f, 4), RotateBy::create(0.5f, 45), nullptr);
    // Forward, the six parts lead from (10, 10) to (60, 65), with scale 4 and rotation 45. The
    // reverse must undo them last part first, or the node would come home by a different path.
    node->runAction(Sequence::create(there, there->reverse(), nullptr));
    // Six parts of half a second out and the same back make 6 s, or 24 quarters.
    testsupport::stepFrames(24, kQuarter);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    expectPos(node, 10, 10);
    EXPECT_FLOAT_EQ(node->getScale(), 1);
    EXPECT_FLOAT_EQ(node->getRotation(), 0);

    // a clone runs on its own
    auto* move = MoveBy::create(1, Vec2(10, 0));
    Node* other = Node::create();
    scene->addChild(other);
    node->runAction(move);
    // Running the same object a second time restarts it, so a second node needs a copy.
    other->runAction(move->clone());
    testsupport::stepFrames(4, kQuarter);
    EXPECT_FLOAT_EQ(other->getPositionX(), 10);
    // A move to a fixed point does not know where it will start, so it has no reverse. Callers
    // must expect null.
    EXPECT_EQ(MoveTo::create(1, Vec2())->reverse(), nullptr);
}

// --- re-entrancy: whatever a step does to actions and nodes is safe

TEST_F(ActionTest, ActionStopsItselfAndRunsAnotherInItsStep) {
    Sequence* seq = nullptr;
    int after = 0;
    seq = Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] {
                               // Takes seq off the manager while its own step is still on the call
                               // stack, so it has to stay alive until that step returns.
                               node->stopAction(seq);
                               node->runAction(MoveBy::create(0.25f, Vec2(8, 0)));
                           }),
                           CallFunc::create([&] { ++after; }), nullptr);
    node->runAction(seq);
    node->runAction(RotateBy::create(1, 40));
    testsupport::stepFrames(1, kQuarter);
    // a stopped sequence still finishes the step it is in; the new action waits for the next frame
    EXPECT_EQ(after, 1);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);
    // 40 degrees a second make 10 per quarter. The neighbour must advance exactly once, neither
    // skipped nor stepped twice because the list changed under the manager.
    EXPECT_FLOAT_EQ(node->getRotation(), 10);
    testsupport::stepFrames(1, kQuarter);
    EXPECT_FLOAT_EQ(node->getPositionX(), 8);
    EXPECT_FLOAT_EQ(node->getRotation(), 20);
}

TEST_F(ActionTest, ActionRemovesItsNodeInItsStep) {
    // Taken before the node exists, so a node or action left behind would push the later count
    // above it.
    long before = Ref::liveObjects();
    int calls = 0;
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(MoveBy::create(1, Vec2(1, 0)));
    // The sequence goes away with its node while a part is still waiting to run.
    n->runAction(Sequence::create(DelayTime::create(0.25f), RemoveSelf::create(),
                                  MoveBy::create(1, Vec2(5, 0)), nullptr));
    // Due in the same step as the removal. Whether it still runs is left open, which is why calls
    // is not checked.
    n->runAction(Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++calls; }), nullptr));
    testsupport::stepFrames(3, kQuarter);
    EXPECT_EQ(scene->getChildrenCount(), 1u);  // the probe only
    // The node may be gone by now, so the test hands over its address and must not read through
    // it.
    EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(n), 0u);
    EXPECT_LE(Ref::liveObjects(), before);
    (void)calls;
}

TEST_F(ActionTest, StepStopsOrFreesOtherTargets) {
    Node* victim = Node::create();
    scene->addChild(victim);
    Node* killer = Node::create();
    scene->addChild(killer);
    victim->runAction(MoveBy::create(1, Vec2(100, 0)));
    // the killer comes later in the order: stop the victim, then remove both
    killer->runAction(CallFunc::create([&] {
        victim->stopAllActions();
        victim->runAction(RotateBy::create(1, 90));
        victim->removeFromParent();
        killer->removeFromParent();
        Director::getInstance()->getActionManager()->removeAllActions();
    }));
    testsupport::stepFrames(2, kQuarter);
    EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(ActionTest, ActionRunsItselfAgainFromItsLastStep) {
    // a chained animation naming itself: the sequence is run again from its own final step
    int rounds = 0;
    Sequence* seq = nullptr;
    seq = Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), CallFunc::create([&] {
                               ++rounds;
                               // Starts the sequence while it is finishing. The manager must not
                               // then discard it as done, or the later rounds would be lost.
                               if (rounds < 3) node->runAction(seq);
                           }),
                           nullptr);
    // Keeps seq valid for the whole test, as the manager lets go of it after the last round. The
    // release at the end pairs with this.
    seq->retain();
    node->runAction(seq);
    // A round takes two frames, so three need six; the two spare ones show that no fourth round
    // starts.
    testsupport::stepFrames(8, kQuarter);
    EXPECT_EQ(rounds, 3);
    expectPos(node, 30, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    seq->release();
}

TEST_F(ActionTest, CleanupOfTheSceneStopsEverything) {
    node->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    long live = Ref::liveObjects();
    // The old scene goes, and its probe with it, so scene and node must not be used from here on.
    Director::getInstance()->replaceScene(Scene::create());
    testsupport::stepFrames(2);
    EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActions(), 0u);
    // The new scene was created after the count was taken, so the total drops only if more than
    // its own objects were freed.
    EXPECT_LT(Ref::liveObjects(), live);
}

// --- the manager's order: targets in order of their first action, kept through removals

namespace {

// Logs its name at every step and never finishes; counts its starts.
class Logged : public Action {
  public:
    static Logged* create(std::vector<std::string>* log, const std::string& name,
                          std::function<void()> onStep = nullptr) {
        auto* a = new Logged();
        a->log_ = log;
        a->name_ = name;
        a->onStep_ = std::move(onStep);
        a->autorelease();
        return a;
    }
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override {
        Action::startWithTarget(target);
        ++starts;
    }
    void step(float) override {
        log_->push_back(name_);
        if (onStep_) onStep_();
    }
    int starts = 0;

  private:
    std::vector<std::string>* log_ = nullptr;
    std::string name_;
    std::function<void()> onStep_;
};

std::vector<Node*> addNodes(Scene* scene, int n) {
    std::vector<Node*> nodes;
    for (int i = 0; i < n; ++i) {
        nodes.push_back(Node::create());
        scene->addChild(nodes.back());
    }
    return nodes;
}

}  // namespace

TEST_F(ActionTest, TargetOrderSurvivesManyStopsAndRestarts) {
    std::vector<std::string> log;
    std::vector<Node*> nodes = addNodes(scene, 30);
    for (int i = 0; i < 30; ++i) nodes[i]->runAction(Logged::create(&log, std::to_string(i)));
    // most targets lose their only action, so their places go; one comes back at the end
    for (int i = 0; i < 30; ++i)
        if (i % 3 != 0) nodes[i]->stopAllActions();
    nodes[1]->runAction(Logged::create(&log, "1"));
    nodes[0]->runAction(Logged::create(&log, "0b"));
    testsupport::stepFrames(1, kQuarter);
    std::vector<std::string> want;
    for (int i = 0; i < 30; i += 3) {
        want.push_back(std::to_string(i));
        if (i == 0) want.push_back("0b");
    }
    want.push_back("1");
    EXPECT_EQ(log, want);
    EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActions(), 12u);
}

TEST_F(ActionTest, StoppedAndRunAgainInOneFrame) {
    // An earlier target stops an action of a later one and runs it again at once. Alone on its
    // target, the action's target goes to the end of the order and waits for the next frame; next
    // to another action it keeps its target's place and is stepped this frame, after that one.
    struct Case {
        std::string name;
        bool alone;
        std::vector<std::string> firstFrame, secondFrame;
    };
    std::vector<Case> cases = {
        {"alone", true, {"first", "other"}, {"first", "other", "again"}},
        {"beside another",
         false,
         {"first", "beside", "again", "other"},
         {"first", "beside", "again", "other"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Director::getInstance()->getActionManager()->removeAllActions();
        std::vector<std::string> log;
        std::vector<Node*> nodes = addNodes(scene, 3);
        RefPtr<Logged> again(Logged::create(&log, "again"));
        bool done = false;
        nodes[0]->runAction(Logged::create(&log, "first", [&] {
            if (done) return;
            done = true;
            nodes[2]->stopAction(again.get());
            nodes[2]->runAction(again.get());
        }));
        if (!c.alone) nodes[2]->runAction(Logged::create(&log, "beside"));
        nodes[2]->runAction(again.get());
        nodes[1]->runAction(Logged::create(&log, "other"));
        testsupport::stepFrames(1, kQuarter);
        EXPECT_EQ(log, c.firstFrame);
        EXPECT_EQ(again->starts, 2);
        log.clear();
        testsupport::stepFrames(1, kQuarter);
        EXPECT_EQ(log, c.secondFrame);
        EXPECT_EQ(nodes[2]->getNumberOfRunningActions(), c.alone ? 1u : 2u);
    }
}

TEST_F(ActionTest, StepFreesALaterTargetOrStopsEverythingAndStartsAgain) {
    std::vector<std::string> log;
    // a node off the scene held only by the first action's callback; freed during the first step
    RefPtr<Node> held(Node::create());
    Node* first = Node::create();
    scene->addChild(first);
    first->runAction(Logged::create(&log, "first", [&] { held = nullptr; }));
    held->runAction(Logged::create(&log, "held"));
    held->resume();
    AutoreleasePool::getInstance()->clear();
    testsupport::stepFrames(1, kQuarter);
    EXPECT_EQ(log, std::vector<std::string>{"first"});

    // a step stops every action and runs new ones: nothing more this frame, all of them next frame
    log.clear();
    std::vector<Node*> nodes = addNodes(scene, 3);
    nodes[0]->runAction(Logged::create(&log, "stopper", [&] {
        Director::getInstance()->getActionManager()->removeAllActions();
        nodes[0]->runAction(Logged::create(&log, "a"));
        nodes[2]->runAction(Logged::create(&log, "b"));
    }));
    nodes[1]->runAction(Logged::create(&log, "never"));
    testsupport::stepFrames(1, kQuarter);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "stopper"}));
    EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActions(), 2u);
    log.clear();
    testsupport::stepFrames(1, kQuarter);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}
