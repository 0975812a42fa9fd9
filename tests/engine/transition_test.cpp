/*
 * Checks how the Director moves from one scene to another through transitions: which callbacks
 * fire in which order, what is on screen at sampled moments, and what remains afterwards. Each
 * LoggedScene appends its callbacks to the shared g_log, which the tests compare with an exact
 * list. A scene change requested between frames takes effect at the end of the next frame, so
 * tests step one frame to apply it and then further frames to run it. The fixture starts with
 * scene a running and an empty log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Scene.h"
#include "engine/Transition.h"
#include "tests/support/TestSupport.h"

using namespace engine;

namespace {

// Shared by the logged scenes, so lines from different scenes keep their relative order. Clear it
// before a stretch that is to be compared.
std::vector<std::string> g_log;

// Each override logs before it calls the base class, so anything the base call sets off in another
// logged scene comes later in the log.
class LoggedScene : public Scene {
  public:
    // The scene is autoreleased: it goes away unless something retains it, such as the Director, a
    // transition or keep().
    static LoggedScene* create(const std::string& n) {
        auto* s = new LoggedScene();
        s->setName(n);
        s->autorelease();
        return s;
    }
    void onEnter() override {
        g_log.push_back("enter " + getName());
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        g_log.push_back("entered " + getName());
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        g_log.push_back("exiting " + getName());
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        g_log.push_back("exit " + getName());
        Scene::onExit();
    }
    void cleanup() override {
        g_log.push_back("cleanup " + getName());
        Scene::cleanup();
    }
};

using Log = std::vector<std::string>;

class TransitionTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        a = LoggedScene::create("a");
        keepA = a;
        Director::getInstance()->runWithScene(a);
        // This frame brings a on stage; its own enter lines are then dropped so that tests see
        // only what they cause.
        testsupport::stepFrames(1);
        g_log.clear();
    }
    Director* director() { return Director::getInstance(); }
    LoggedScene* a = nullptr;
    RefPtr<LoggedScene> keepA;  // outlives its run, for checks
    std::vector<RefPtr<LoggedScene>> kept;
    // Holds a reference until the fixture is destroyed and hands the pointer back, so a scene can
    // be created and kept in one expression. Tests that read a scene after the Director has let go
    // of it need this.
    LoggedScene* keep(LoggedScene* s) {
        kept.emplace_back(s);
        return s;
    }
};

// Transitions shift, scale, turn and hide scenes while they run. This checks that all of that was
// undone, so that a scene shown again later does not appear displaced or invisible.
void expectAtRest(Scene* s) {
    EXPECT_EQ(s->getPosition(), Vec2::ZERO);
    EXPECT_FLOAT_EQ(s->getScaleX(), 1);
    EXPECT_FLOAT_EQ(s->getScaleY(), 1);
    EXPECT_FLOAT_EQ(s->getRotation(), 0);
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(s->getRotation3D()[i], 0);
    EXPECT_TRUE(s->isVisible());
}

}  // namespace

TEST_F(TransitionTest, EveryNameMakesItsTransition) {
    // The order counts as well as the contents, since the whole list is compared below. A new
    // transition needs its entry at the same place in both lists.
    const std::vector<std::string> order = {"SlideInR",
                                            "RotoZoom",
                                            "JumpZoom",
                                            "MoveInL",
                                            "MoveInR",
                                            "MoveInT",
                                            "MoveInB",
                                            "SlideInL",
                                            "SlideInB",
                                            "SlideInT",
                                            "ShrinkGrow",
                                            "FlipX",
                                            "FlipY",
                                            "FlipAngular",
                                            "ZoomFlipX",
                                            "ZoomFlipY",
                                            "Fade",
                                            "CrossFade",
                                            "TurnOffTiles",
                                            "SplitCols",
                                            "SplitRows",
                                            "FadeTR",
                                            "FadeBL",
                                            "FadeUp",
                                            "FadeDown",
                                            "PageTurn",
                                            "Progress",
                                            "ProgressRadialCCW",
                                            "ProgressRadialCW",
                                            "ProgressHorizontal",
                                            "ProgressVertical",
                                            "ProgressInOut",
                                            "ProgressOutIn"};
    std::vector<std::string> names;
    for (const std::string& n : order) names.push_back("Transition" + n);
    EXPECT_EQ(transitionNames(), names);

    // One incoming scene serves for all of them because none of these transitions is ever started.
    Scene* b = Scene::create();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        TransitionScene* t = createTransition(name, 0.4f, b);
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->getTransitionName(), name.c_str());
        EXPECT_TRUE(t->isTransition());
        EXPECT_FLOAT_EQ(t->getDuration(), 0.4f);
        EXPECT_EQ(t->getInScene(), b);
        // The outgoing scene is not passed in: it is the one running at the time of creation.
        EXPECT_EQ(t->getOutScene(), a);
    }
    // Names must match exactly: a missing prefix, a lower-case first letter, a trailing blank and
    // the name of the base class are all refused with null.
    for (const char* bad :
         {"", "TransitionFoo", "transitionFade", "TransitionFade ", "Fade", "TransitionScene"})
        EXPECT_EQ(createTransition(bad, 0.4f, b), nullptr) << bad;
    // A transition needs an incoming scene, and one that differs from the scene it is to replace.
    EXPECT_EQ(createTransition("TransitionFade", 0.4f, nullptr), nullptr);
    EXPECT_EQ(createTransition("TransitionFade", 0.4f, a), nullptr);  // the running scene itself
}

TEST_F(TransitionTest, EachTransitionHoldsBothScenesForItsDurationThenSwaps) {
    for (const std::string& name : transitionNames()) {
        SCOPED_TRACE(name);
        // Each round leaves its incoming scene running, which becomes the outgoing one of the next
        // round, hence the new name. The reference keeps it alive for the checks made after its
        // clean-up.
        RefPtr<Scene> out(director()->getRunningScene());
        out->setName("out");
        LoggedScene* in = LoggedScene::create("in");
        TransitionScene* t = createTransition(name, 0.5f, in);
        ASSERT_NE(t, nullptr);
        g_log.clear();
        director()->replaceScene(t);
        // applied at the end of the next frame, then 0.5 s of 1/60 s frames
        testsupport::stepFrames(1);
        EXPECT_EQ(director()->getRunningScene(), t);
        // Both scenes are running now, but the incoming one has not yet been told that the
        // transition is over.
        EXPECT_EQ(g_log, (Log{"exiting out", "enter in"}));
        EXPECT_TRUE(out->isRunning());
        EXPECT_TRUE(in->isRunning());
        // Touches and other events are held back while two scenes are on stage, and must come back
        // on at the end.
        EXPECT_FALSE(director()->getEventDispatcher()->isEnabled());
        // 0.5 s is 30 frames of 1/60 s. The frame that applied the change does not count, so after
        // 29 more the progress is 29/30 and the next frame completes it.
        testsupport::stepFrames(29);
        EXPECT_EQ(director()->getRunningScene(), t);
        EXPECT_LT(t->getProgress(), 1);
        testsupport::stepFrames(1);
        EXPECT_EQ(director()->getRunningScene(), in);
        EXPECT_FALSE(out->isRunning());
        EXPECT_TRUE(in->isRunning());
        EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
        // The old scene exits before the new one learns that it has fully entered, and is cleaned
        // up last.
        EXPECT_EQ(g_log, (Log{"exiting out", "enter in", "exit out", "entered in", "cleanup out"}));
        // The transition took the place of the old scene and gave its own place to the new one, so
        // nothing piles up on the stack.
        EXPECT_EQ(director()->getSceneStackSize(), 1u);
        expectAtRest(in);
    }
}

TEST_F(TransitionTest, ReplaceNotifiesInTheEngineOrder) {
    LoggedScene* b = keep(LoggedScene::create("b"));
    director()->replaceScene(TransitionMoveInL::create(0.5f, b));
    testsupport::stepFrames(1);
    EXPECT_EQ(g_log, (Log{"exiting a", "enter b"}));
    testsupport::stepFrames(30);
    EXPECT_EQ(g_log, (Log{"exiting a", "enter b", "exit a", "entered b", "cleanup a"}));
    EXPECT_EQ(director()->getRunningScene(), b);
    // The outgoing scene is checked as well. It has left the Director by now and is alive only
    // through keepA.
    expectAtRest(a);
}

TEST_F(TransitionTest, ScenesMoveDuringTheTransition) {
    // 2 s transitions sampled every quarter second
    const float w = director()->getWinSize().width, h = director()->getWinSize().height;
    // The state is looked at once the given number of quarter seconds has run. Within a case the
    // probes must be in rising order, because time only moves forward.
    struct Probe {
        int quarters;
        std::function<void(TransitionScene*)> check;
    };
    struct Case {
        std::string name;
        std::vector<Probe> probes;
    };
    // Ease-out with rate 2 is the square root of the elapsed share: 0.25 gives 0.5, and 0.5 gives
    // about 0.707. Movement is fast at first and slows towards the end.
    auto easeOut2 = [](float t) { return std::sqrt(t); };
    std::vector<Case> cases = {
        {"TransitionMoveInL",
         {{0, [&](TransitionScene* t) { EXPECT_FLOAT_EQ(t->getInScene()->getPositionX(), -w); }},
          {4,
           [&](TransitionScene* t) {
               // Halfway through, the incoming scene has covered about 71% of its way, from -w to
               // roughly -0.29w, while the outgoing one stays put.
               EXPECT_NEAR(t->getInScene()->getPositionX(), -w + w * easeOut2(0.5f), 1e-2);
               EXPECT_FLOAT_EQ(t->getOutScene()->getPositionX(), 0);
           }}}},
        {"TransitionMoveInT",
         {{2,
           [&](TransitionScene* t) {
               // A quarter of the time gives an eased share of 0.5, so the scene is half a screen
               // height above its place.
               EXPECT_NEAR(t->getInScene()->getPositionY(), h - h * easeOut2(0.25f), 1e-2);
           }}}},
        {"TransitionSlideInR",
         {{4,
           [&](TransitionScene* t) {
               // In a slide both scenes travel the same distance: about 0.29w against -0.71w,
               // which is one full width apart, so their edges stay joined.
               EXPECT_NEAR(t->getInScene()->getPositionX(), w - w * easeOut2(0.5f), 1e-2);
               EXPECT_NEAR(t->getOutScene()->getPositionX(), -w * easeOut2(0.5f), 1e-2);
               EXPECT_FALSE(t->isInSceneOnTop());
           }}}},
        {"TransitionSlideInB",
         {{4,
           [&](TransitionScene* t) {
               // The outgoing scene is pushed upwards, away from the side the new one comes from.
               EXPECT_NEAR(t->getOutScene()->getPositionY(), h * easeOut2(0.5f), 1e-2);
           }}}},
        {"TransitionRotoZoom",
         {{2,
           [&](TransitionScene* t) {
               // The outgoing scene has the first second to itself, so half a second in it is half
               // shrunk, at 0.5005. The incoming one still waits at its tiny starting scale.
               EXPECT_NEAR(t->getOutScene()->getScale(), 1 - 0.999f * 0.5f, 1e-4);
               EXPECT_FLOAT_EQ(t->getOutScene()->getRotation(), 360);
               EXPECT_FLOAT_EQ(t->getInScene()->getScale(), 0.001f);
           }},
          {6,
           [&](TransitionScene* t) {
               // Now the incoming scene is halfway through its own second and has grown to the
               // same 0.5005.
               EXPECT_NEAR(t->getInScene()->getScale(), 0.001f + 0.999f * 0.5f, 1e-4);
           }}}},
        {"TransitionJumpZoom",
         {{2, [&](TransitionScene* t) { EXPECT_FLOAT_EQ(t->getOutScene()->getScale(), 0.5f); }},
          {8, [&](TransitionScene* t) { EXPECT_NEAR(t->getInScene()->getPositionX(), 0, 1e-2); }}}},
        {"TransitionShrinkGrow",
         {{4,
           [&](TransitionScene* t) {
               // Both scales run over the full time here: with an eased share of 0.707 the
               // outgoing scene is near 0.30 and the incoming one near 0.71.
               EXPECT_NEAR(t->getOutScene()->getScale(), 1 - 0.99f * easeOut2(0.5f), 1e-4);
               EXPECT_NEAR(t->getInScene()->getScale(), 0.001f + 0.999f * easeOut2(0.5f), 1e-4);
           }}}},
        {"TransitionFlipX",
         {{2,
           [&](TransitionScene* t) {
               // Two of the four quarters of the first half make 45 of 90 degrees. Only one scene
               // is visible at a time, and the change falls when the picture is edge-on.
               EXPECT_FLOAT_EQ(t->getOutScene()->getRotation3D()[1], 45);
               EXPECT_FALSE(t->getInScene()->isVisible());
           }},
          {6,
           [&](TransitionScene* t) {
               EXPECT_FALSE(t->getOutScene()->isVisible());
               EXPECT_TRUE(t->getInScene()->isVisible());
               // The incoming scene turns on towards a full 360 degrees, so halfway through its
               // half it is 45 short of that.
               EXPECT_FLOAT_EQ(t->getInScene()->getRotation3D()[1], 315);
           }}}},
        {"TransitionFlipY",
         {{2,
           [&](TransitionScene* t) {
               // Turned by 90 degrees about the first axis as well, so that the turn about the
               // second one appears as a vertical flip.
               EXPECT_FLOAT_EQ(t->getOutScene()->getRotation3D()[0], 90);
               EXPECT_FLOAT_EQ(t->getOutScene()->getRotation3D()[1], 45);
           }}}},
        {"TransitionZoomFlipX",
         {{2, [&](TransitionScene* t) { EXPECT_FLOAT_EQ(t->getOutScene()->getScale(), 0.75f); }}}},
        {"TransitionFade",
         {{0, [&](TransitionScene* t) { EXPECT_EQ(t->getEffect()->getOpacity(), 0); }},
          {2,
           [&](TransitionScene* t) {
               EXPECT_EQ(t->getEffect()->getColor(), Color3B::BLACK);
               // Half of 255 is 127.5, which is rounded up to 128.
               EXPECT_EQ(t->getEffect()->getOpacity(), 128);
               EXPECT_TRUE(t->getOutScene()->isVisible());
               EXPECT_FALSE(t->getInScene()->isVisible());
           }},
          {4,
           [&](TransitionScene* t) {
               // The cover is fully opaque at the halfway point, and that is when the scenes
               // change places unseen behind it.
               EXPECT_EQ(t->getEffect()->getOpacity(), 255);
               EXPECT_FALSE(t->getOutScene()->isVisible());
               EXPECT_TRUE(t->getInScene()->isVisible());
           }},
          {6, [&](TransitionScene* t) { EXPECT_EQ(t->getEffect()->getOpacity(), 128); }}}},
        {"TransitionCrossFade",
         {{4,
           [&](TransitionScene* t) {
               EXPECT_EQ(t->getEffect()->getOpacity(), 128);
               // The effect shows a picture of the old scene, which fades out over the new one.
               EXPECT_EQ(t->getEffect()->getPicturedScene(), t->getOutScene());
           }}}},
        {"TransitionTurnOffTiles",
         {{2,
           [&](TransitionScene* t) {
               EXPECT_EQ(t->getEffect()->getKind(), "grid");
               // This one runs over the whole duration, so two of eight quarters are 25 percent.
               EXPECT_FLOAT_EQ(t->getEffect()->getPercentage(), 25);
           }}}},
        {"TransitionSplitCols",
         {{2, [&](TransitionScene* t) { EXPECT_FLOAT_EQ(t->getEffect()->getPercentage(), 50); }},
          {6,
           [&](TransitionScene* t) {
               // The effect runs once for each half, so two quarters into the second half it
               // stands at 50 again, this time with the new scene.
               EXPECT_FLOAT_EQ(t->getEffect()->getPercentage(), 50);
               EXPECT_TRUE(t->getInScene()->isVisible());
               EXPECT_EQ(t->getEffect()->getGridSize(), Size(3, 1));
           }}}},
        {"TransitionProgressRadialCW",
         {{2, [&](TransitionScene* t) { EXPECT_FLOAT_EQ(t->getEffect()->getPercentage(), 75); }}}},
        {"TransitionProgressInOut",
         {{2,
           [&](TransitionScene* t) {
               EXPECT_FLOAT_EQ(t->getEffect()->getPercentage(), 25);
               // The percentage grows with the progress, so the pictured scene has to be the
               // incoming one.
               EXPECT_EQ(t->getEffect()->getPicturedScene(), t->getInScene());
           }}}},
        {"TransitionPageTurn",
         {{4,
           [&](TransitionScene* t) {
               EXPECT_FLOAT_EQ(t->getEffect()->getPercentage(), 50);
               EXPECT_FALSE(static_cast<TransitionPageTurn*>(t)->isBackwards());
           }}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The Director drops the transition when it ends, yet its incoming scene is still asked
        // for after that, so a reference is held here.
        RefPtr<TransitionScene> keepT(createTransition(c.name, 2, Scene::create()));
        TransitionScene* t = keepT.get();
        ASSERT_NE(t, nullptr);
        director()->replaceScene(t);
        testsupport::stepFrames(1, 0.25f);  // applies the change
        int at = 0;
        for (const Probe& p : c.probes) {
            // Only the time since the previous probe is stepped. For probes at 2 and 6 this makes
            // 2 and then 4 steps, and the 2 left over follow after the loop.
            testsupport::stepFrames(p.quarters - at, 0.25f);
            at = p.quarters;
            SCOPED_TRACE(std::to_string(p.quarters) + " quarters");
            EXPECT_FLOAT_EQ(t->getProgress(), p.quarters / 8.0f);
            p.check(t);
        }
        testsupport::stepFrames(8 - at, 0.25f);
        EXPECT_EQ(director()->getRunningScene(), t->getInScene());
    }
}

TEST_F(TransitionTest, PushKeepsTheOldSceneForAPop) {
    int turns = 0;
    // Counts up every quarter second while a is running, which shows whether its actions are
    // paused or going on.
    a->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++turns; }), nullptr)));
    LoggedScene* b = keep(LoggedScene::create("b"));
    director()->pushScene(TransitionFlipX::create(0.5f, b));
    testsupport::stepFrames(1, 0.25f);
    // Two steps of 0.25 s complete the 0.5 s transition.
    testsupport::stepFrames(2, 0.25f);
    EXPECT_EQ(director()->getRunningScene(), b);
    EXPECT_EQ(director()->getSceneStackSize(), 2u);
    EXPECT_EQ(g_log, (Log{"exiting a", "enter b", "exit a", "entered b"}));  // no clean-up of a
    int before = turns;
    testsupport::stepFrames(4, 0.25f);
    EXPECT_EQ(turns, before);  // paused while off the scene
    director()->popScene();
    // Popping needs no transition: one frame puts a back on stage.
    testsupport::stepFrames(1, 0.25f);
    EXPECT_EQ(director()->getRunningScene(), a);
    expectAtRest(a);
    testsupport::stepFrames(4, 0.25f);
    // The action was kept through the push and carries on, which it could not do had a been
    // cleaned up.
    EXPECT_GT(turns, before);
}

TEST_F(TransitionTest, ZeroDurationSwapsAtTheFirstStep) {
    LoggedScene* b = keep(LoggedScene::create("b"));
    director()->replaceScene(TransitionFade::create(0, b));
    testsupport::stepFrames(1);
    // The first frame only puts the transition on stage. Even with no duration it takes one more
    // step to finish, so both scenes still get their full round of calls.
    EXPECT_NE(director()->getRunningScene(), b);
    testsupport::stepFrames(1);
    EXPECT_EQ(director()->getRunningScene(), b);
    EXPECT_EQ(g_log, (Log{"exiting a", "enter b", "exit a", "entered b", "cleanup a"}));
}

TEST_F(TransitionTest, ReplacedMidwayExitsBothScenes) {
    // a is counted here and is still held by keepA at the end, so it does not affect the
    // difference.
    long live = Ref::liveObjects();
    {
        // Deliberately not passed to keep(): a reference held by the fixture would upset the count
        // of live objects.
        LoggedScene* b = LoggedScene::create("b");
        director()->replaceScene(TransitionSlideInL::create(1, b));
        testsupport::stepFrames(1, 0.25f);
        // Half of the one-second transition has run when the next request arrives.
        testsupport::stepFrames(2, 0.25f);
        director()->replaceScene(LoggedScene::create("c"));
        testsupport::stepFrames(1, 0.25f);
        EXPECT_EQ(director()->getRunningScene()->getName(), "c");
        // a was told of its exit when the transition began, so only its final exit is left. b gets
        // both exit calls although it never heard that it had fully entered. Both are gone before
        // c enters.
        EXPECT_EQ(g_log, (Log{"exiting a", "enter b", "exit a", "exiting b", "exit b", "cleanup a",
                              "cleanup b", "enter c", "entered c"}));
        EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
        // the interrupted effect is gone: nothing moves any more
        testsupport::stepFrames(8, 0.25f);
        EXPECT_EQ(director()->getActionManager()->getNumberOfRunningActions(), 0u);
    }
    // c has to leave too before the objects are counted.
    director()->replaceScene(Scene::create());
    testsupport::stepFrames(2);
    EXPECT_EQ(Ref::liveObjects(), live + 1);  // the new scene; b, c and the transition are gone
}

TEST_F(TransitionTest, TransitionDuringATransition) {
    LoggedScene* b = keep(LoggedScene::create("b"));
    LoggedScene* c = keep(LoggedScene::create("c"));
    director()->replaceScene(TransitionFade::create(1, b));
    testsupport::stepFrames(1, 0.25f);
    testsupport::stepFrames(1, 0.25f);
    // The running scene is the first transition, so that is what the second one takes as its
    // outgoing scene, with a and b inside it.
    TransitionScene* second = TransitionMoveInR::create(1, c);
    director()->replaceScene(second);
    testsupport::stepFrames(1, 0.25f);
    EXPECT_EQ(director()->getRunningScene(), second);
    // the first transition ends meanwhile without taking over
    testsupport::stepFrames(4, 0.25f);
    EXPECT_EQ(director()->getRunningScene(), c);
    EXPECT_FALSE(a->isRunning());
    EXPECT_FALSE(b->isRunning());
    EXPECT_TRUE(c->isRunning());
    EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
    // c enters while a and b are still on stage. Both leave only when the second transition ends,
    // and b is never reported as entered because it was on its way out by then.
    Log want = {"exiting a", "enter b",   "enter c",   "exit a",   "exiting b",
                "exit b",    "entered c", "cleanup a", "cleanup b"};
    EXPECT_EQ(g_log, want);
    expectAtRest(c);
}

TEST_F(TransitionTest, TwoRequestsInOneFrameLastWins) {
    LoggedScene* b = keep(LoggedScene::create("b"));
    LoggedScene* c = keep(LoggedScene::create("c"));
    director()->replaceScene(TransitionFade::create(0.5f, b));
    director()->replaceScene(TransitionFade::create(0.5f, c));
    // One frame applies the change, 30 make up the 0.5 s, and one is to spare.
    testsupport::stepFrames(32);
    EXPECT_EQ(director()->getRunningScene(), c);
    // The first request was dropped before it was applied, so b appears nowhere in the log.
    EXPECT_EQ(g_log, (Log{"exiting a", "enter c", "exit a", "entered c", "cleanup a"}));
    EXPECT_FALSE(b->isRunning());
}

TEST_F(TransitionTest, ResetDuringATransitionExitsEverything) {
    LoggedScene* b = keep(LoggedScene::create("b"));
    director()->replaceScene(TransitionCrossFade::create(1, b));
    // One frame to apply the change and two of running, far short of the full second.
    testsupport::stepFrames(3);
    director()->reset();
    EXPECT_EQ(g_log,
              (Log{"exiting a", "enter b", "exit a", "exiting b", "exit b", "cleanup a", "cleanup b"}));
    // The transition had switched events off and never reached its own end, so the reset has to
    // bring them back.
    EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
}

TEST_F(TransitionTest, FirstSceneMayComeWithATransition) {
    director()->reset();
    // The reset makes a log its exit, which is not part of this check.
    g_log.clear();
    LoggedScene* b = keep(LoggedScene::create("b"));
    director()->runWithScene(TransitionFade::create(0.25f, b));
    // 0.25 s is 15 frames, plus one to apply the change, so 20 are enough.
    testsupport::stepFrames(20);
    EXPECT_EQ(director()->getRunningScene(), b);
    // There is no outgoing scene here, so only b's calls appear.
    EXPECT_EQ(g_log, (Log{"enter b", "entered b"}));
}
