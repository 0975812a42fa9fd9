/*
 * Drives the engine frame by frame and checks how scene changes, timers, posted functions and the
 * design resolution behave. Scene requests and posted functions take effect only when a frame is
 * stepped, so each test makes a request, steps frames, then looks at the result. NamedScene writes
 * its enter and exit events to one shared log, which the tests compare with the expected order.
 * The view tests at the end need no running scene and build a GLView of their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "tests/support/TestSupport.h"

using namespace engine;

namespace {
// Outlives the single test, so SetUp has to empty it or events of an earlier test would show up in
// the next comparison.
std::vector<std::string> g_log;

class NamedScene : public Scene {
  public:
    // The result is autoreleased, so the caller holds no reference of its own and hands the scene
    // to the director without releasing it.
    static NamedScene* create(const std::string& n) {
        auto* s = new NamedScene();
        s->setName(n);
        s->autorelease();
        return s;
    }
    void onEnter() override {
        g_log.push_back("enter " + getName());
        Scene::onEnter();
    }
    void onExit() override {
        g_log.push_back("exit " + getName());
        Scene::onExit();
    }
};

class DirectorTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_log.clear();
    }
};
}  // namespace

TEST_F(DirectorTest, SceneChangeTakesEffectAtNextFrameOldExitsFirst) {
    auto* d = Director::getInstance();
    auto* a = NamedScene::create("a");
    d->runWithScene(a);
    // The request is only recorded here; the scene starts running in the next frame.
    EXPECT_EQ(d->getRunningScene(), nullptr);
    testsupport::stepFrames(1);
    EXPECT_EQ(d->getRunningScene(), a);
    auto* b = NamedScene::create("b");
    d->replaceScene(b);
    EXPECT_EQ(d->getRunningScene(), a);
    testsupport::stepFrames(1);
    EXPECT_EQ(d->getRunningScene(), b);
    std::vector<std::string> want = {"enter a", "exit a", "enter b"};
    EXPECT_EQ(g_log, want);
}

TEST_F(DirectorTest, LastRequestInAFrameWins) {
    auto* d = Director::getInstance();
    d->runWithScene(NamedScene::create("a"));
    testsupport::stepFrames(1);
    // Both requests fall between two frames, so the scene named b is dropped before it ever enters
    // and leaves no line in the log.
    d->replaceScene(NamedScene::create("b"));
    auto* c = NamedScene::create("c");
    d->replaceScene(c);
    testsupport::stepFrames(1);
    EXPECT_EQ(d->getRunningScene(), c);
    std::vector<std::string> want = {"enter a", "exit a", "enter c"};
    EXPECT_EQ(g_log, want);
    EXPECT_EQ(d->getSceneStackSize(), 1u);
}

TEST_F(DirectorTest, PushPopAndPopToRoot) {
    auto* d = Director::getInstance();
    auto* a = NamedScene::create("a");
    d->runWithScene(a);
    // A frame after each push lets it take effect before the next request is made.
    d->mainLoop(0.016f);
    d->pushScene(NamedScene::create("b"));
    d->mainLoop(0.016f);
    d->pushScene(NamedScene::create("c"));
    d->mainLoop(0.016f);
    EXPECT_EQ(d->getSceneStackSize(), 3u);
    d->popToRootScene();
    d->mainLoop(0.016f);
    EXPECT_EQ(d->getRunningScene(), a);
    EXPECT_EQ(d->getSceneStackSize(), 1u);
    // Popping the only scene left ends the director rather than going back to an empty stack.
    d->popScene();
    d->mainLoop(0.016f);
    d->mainLoop(0.016f);
    EXPECT_TRUE(d->isEnded());
    EXPECT_EQ(d->getRunningScene(), nullptr);
}

TEST_F(DirectorTest, ScheduleOnceByKeyReplacesEarlierEntry) {
    auto* d = Director::getInstance();
    auto* s = Scene::create();
    d->runWithScene(s);
    testsupport::stepFrames(1);
    std::vector<int> fired;
    s->scheduleOnce([&](float) { fired.push_back(1); }, 0.5f, "k");
    // Same key, so this takes the place of the first entry. After 40 frames (0.67 s) the 0.5 s
    // callback would have fired, and after 80 (1.33 s) only the second one has.
    s->scheduleOnce([&](float) { fired.push_back(2); }, 1.0f, "k");
    testsupport::stepFrames(40, 1.0f / 60);  // 0.67 s
    EXPECT_TRUE(fired.empty());
    testsupport::stepFrames(40, 1.0f / 60);
    EXPECT_EQ(fired, std::vector<int>{2});
    testsupport::stepFrames(100, 1.0f / 60);
    EXPECT_EQ(fired, std::vector<int>{2});
}

TEST_F(DirectorTest, TimersRepeatAndPauseWhileNodeIsOffTheScene) {
    auto* d = Director::getInstance();
    auto* s = Scene::create();
    auto* n = Node::create();
    s->addChild(n);
    d->runWithScene(s);
    testsupport::stepFrames(1);
    int count = 0;
    n->schedule([&](float) { ++count; }, 0.25f, "tick");
    // 60 frames make one second, which holds four intervals of 0.25 s.
    testsupport::stepFrames(60, 1.0f / 60);
    EXPECT_EQ(count, 4);
    // Keeps the node alive while it has no parent. Passing false below keeps its timer, which
    // stands still for a second and then adds two ticks in the last half second: 4 + 2 = 6.
    n->retain();
    n->removeFromParentAndCleanup(false);
    testsupport::stepFrames(60, 1.0f / 60);
    EXPECT_EQ(count, 4);
    s->addChild(n);
    n->release();
    testsupport::stepFrames(30, 1.0f / 60);
    EXPECT_EQ(count, 6);
}

TEST_F(DirectorTest, FunctionsPostedFromOtherThreadsRunOnMainThreadInOrder) {
    auto* sched = Director::getInstance()->getScheduler();
    std::vector<int> seen;
    bool allMain = true;
    std::thread t([&]() {
        for (int i = 0; i < 100; ++i)
            sched->performFunctionInMainThread([&, i]() {
                allMain = allMain && isMainThread();
                seen.push_back(i);
            });
    });
    // Joining first means all 100 functions are queued before the frame that runs them. Each
    // lambda copies i, since the loop variable is gone by then.
    t.join();
    EXPECT_TRUE(seen.empty());
    testsupport::stepFrames(1);
    // Stops the test here if entries are lost, so the loop below can't read past the end.
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
    EXPECT_TRUE(allMain);
}

TEST_F(DirectorTest, StoppedAnimationRunsNothing) {
    auto* d = Director::getInstance();
    int n = 0;
    d->getScheduler()->performFunctionInMainThread([&]() { ++n; });
    // The function already queued is held back, not discarded: three stopped frames leave n at 0
    // and the first frame after the restart runs it.
    d->stopAnimation();
    testsupport::stepFrames(3);
    EXPECT_EQ(n, 0);
    d->startAnimation();
    testsupport::stepFrames(1);
    EXPECT_EQ(n, 1);
}

struct PolicyCase {
    ResolutionPolicy policy;
    float frameW, frameH;
    float winW, winH;
    float visW, visH, visX, visY;
};
// GoogleTest finds this by argument type, so it has to stay in the namespace of PolicyCase.
void PrintTo(const PolicyCase& c, std::ostream* os) {
    *os << "policy " << static_cast<int>(c.policy) << " frame " << c.frameW << "x" << c.frameH;
}

class PolicyTest : public ::testing::TestWithParam<PolicyCase> {};

// The 0.5 tolerance still tells rounding up from no rounding: a 1920x1080 frame gives 1334 * 1080
// / 1920 = 750.375, and the table wants 751.
TEST_P(PolicyTest, DesignResolutionAndVisibleRect) {
    const auto& c = GetParam();
    GLView v;
    v.setFrameSize(c.frameW, c.frameH);
    v.setDesignResolutionSize(1334, 750, c.policy);
    EXPECT_NEAR(v.getDesignResolutionSize().width, c.winW, 0.5);
    EXPECT_NEAR(v.getDesignResolutionSize().height, c.winH, 0.5);
    EXPECT_NEAR(v.getVisibleSize().width, c.visW, 0.5);
    EXPECT_NEAR(v.getVisibleSize().height, c.visH, 0.5);
    EXPECT_NEAR(v.getVisibleOrigin().x, c.visX, 0.5);
    EXPECT_NEAR(v.getVisibleOrigin().y, c.visY, 0.5);
}

// In the NO_BORDER row the larger of the scales 1334/1334 and 696/750 is 1, so 696 of the 750
// units of height are visible and (750 - 696) / 2 = 27 are cut off below.
INSTANTIATE_TEST_SUITE_P(
    Policies, PolicyTest,
    ::testing::Values(PolicyCase{ResolutionPolicy::FIXED_WIDTH, 2668, 1500, 1334, 750, 1334, 750, 0, 0},
                      PolicyCase{ResolutionPolicy::FIXED_WIDTH, 1920, 1080, 1334, 751, 1334, 751, 0, 0},
                      PolicyCase{ResolutionPolicy::FIXED_HEIGHT, 2000, 750, 2000, 750, 2000, 750, 0, 0},
                      PolicyCase{ResolutionPolicy::SHOW_ALL, 2000, 750, 1334, 750, 1334, 750, 0, 0},
                      PolicyCase{ResolutionPolicy::EXACT_FIT, 667, 750, 1334, 750, 1334, 750, 0, 0},
                      PolicyCase{ResolutionPolicy::NO_BORDER, 1334, 696, 1334, 750, 1334, 696, 0, 27}));

// The frame is twice the design size, and screen y runs down while design y runs up. The design
// point (667, 375) therefore lands at (667 * 2, (750 - 375) * 2) = (1334, 750).
TEST(GLViewTest, ScreenPointsMapToDesignSpace) {
    GLView v;
    v.setFrameSize(2668, 1500);
    v.setDesignResolutionSize(1334, 750, ResolutionPolicy::FIXED_WIDTH);
    Vec2 g = v.screenToGL(Vec2(0, 0));
    EXPECT_FLOAT_EQ(g.x, 0);
    EXPECT_FLOAT_EQ(g.y, 750);
    Vec2 s = v.glToScreen(Vec2(667, 375));
    EXPECT_FLOAT_EQ(s.x, 1334);
    EXPECT_FLOAT_EQ(s.y, 750);
}
