// The scheduler's order and its walk: updates by priority then arrival, timers by arrival, both
// kept through many removals; what callbacks unschedule, schedule or free during a frame.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "tests/support/TestSupport.h"

using namespace engine;

namespace {

// Targets are addresses; the scheduler never reads through them.
struct Targets {
    explicit Targets(int n) : slots(static_cast<size_t>(n)) {}
    void* operator[](int i) { return &slots[static_cast<size_t>(i)]; }
    std::vector<int> slots;
};

}  // namespace

TEST(SchedulerTest, OrderSurvivesManyRemovals) {
    Scheduler s;
    Targets t(60);
    std::vector<std::string> log;
    auto logs = [&log](const std::string& what) { return [&log, what](float) { log.push_back(what); }; };
    for (int i = 0; i < 60; ++i) {
        s.schedule(logs("t" + std::to_string(i)), t[i], 0, false, "k");
        s.scheduleUpdate(t[i], i % 3 - 1, false, logs("u" + std::to_string(i)));
    }
    // two thirds go, which compacts both walks; one of each comes back at the end of its order
    for (int i = 0; i < 60; ++i)
        if (i % 3 != 0) {
            s.unschedule("k", t[i]);
            s.unscheduleUpdate(t[i]);
        }
    s.schedule(logs("t1"), t[1], 0, false, "k");
    s.scheduleUpdate(t[1], 0, false, logs("u1"));
    s.scheduleUpdate(t[3], -1, false, logs("u3"));  // replaces: after the other updates of -1
    s.update(0.1f);
    std::vector<std::string> want;
    for (int i = 0; i < 60; i += 3)
        if (i != 3) want.push_back("u" + std::to_string(i));
    want.push_back("u3");
    want.push_back("u1");
    for (int i = 0; i < 60; i += 3) want.push_back("t" + std::to_string(i));
    want.push_back("t1");
    EXPECT_EQ(log, want);
    EXPECT_TRUE(s.isScheduled("k", t[1]));
    EXPECT_FALSE(s.isScheduled("k", t[2]));
}

TEST(SchedulerTest, CallbacksChangeTheScheduleDuringTheWalk) {
    Scheduler s;
    Targets t(6);
    std::vector<std::string> log;
    auto logs = [&log](const std::string& what) { return [&log, what](float) { log.push_back(what); }; };
    s.scheduleUpdate(t[0], 0, false, [&](float) {
        log.push_back("u0");
        s.unscheduleUpdate(t[0]);                       // itself
        s.unscheduleUpdate(t[1]);                       // one later in this walk
        s.scheduleUpdate(t[2], -5, false, logs("u2"));  // before it in order, after it in time
    });
    s.scheduleUpdate(t[1], 0, false, logs("u1"));
    int fired = 0;
    s.schedule(
        [&](float) {
            log.push_back("a" + std::to_string(++fired));
            s.unscheduleAllForTarget(t[4]);
            // replaced by itself: the new timer waits for the next frame
            s.schedule(logs("a-again"), t[3], 0, false, "a");
        },
        t[3], 0, false, "a");
    s.schedule(logs("b"), t[4], 0, false, "b");
    s.schedule(logs("c"), t[5], 0, false, "c");
    s.update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"u0", "a1", "c"}));
    log.clear();
    s.update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"u2", "c", "a-again"}));
}

TEST(SchedulerTest, PausedStateFollowsTheTargetAcrossEntries) {
    Scheduler s;
    Targets t(3);
    std::vector<std::string> log;
    auto logs = [&log](const std::string& what) { return [&log, what](float) { log.push_back(what); }; };
    // paused before anything is scheduled: a later schedule that asks for no pause stays paused
    s.pauseTarget(t[0]);
    s.schedule(logs("t0"), t[0], 0, false, "k");
    // a paused update pauses the target's timer that was running
    s.schedule(logs("t1"), t[1], 0, false, "k");
    s.scheduleUpdate(t[1], 0, true, logs("u1"));
    s.schedule(logs("t2"), t[2], 0, false, "k");
    s.update(0.1f);
    EXPECT_EQ(log, std::vector<std::string>{"t2"});

    log.clear();
    s.resumeTarget(t[1]);
    std::set<void*> newly = s.pauseAllTargets();
    EXPECT_EQ(newly, (std::set<void*>{t[1], t[2]}));
    s.update(0.1f);
    EXPECT_TRUE(log.empty());
    s.resumeTargets(newly);
    s.update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"u1", "t1", "t2"}));
    // unscheduling all of a target forgets its pause
    log.clear();
    s.unscheduleAllForTarget(t[0]);
    s.schedule(logs("t0"), t[0], 0, false, "k");
    s.update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"u1", "t1", "t2", "t0"}));
}

TEST(SchedulerTest, IdleUpdatesKeepTheirPlace) {
    Scheduler s;
    Targets t(40);
    std::vector<std::string> log;
    auto logs = [&log](const std::string& what) { return [&log, what](float) { log.push_back(what); }; };
    for (int i = 0; i < 4; ++i) s.scheduleUpdate(t[i], 0, false, logs("u" + std::to_string(i)));
    s.setUpdateIdle(t[1], true);
    s.setUpdateIdle(t[3], true);
    s.setUpdateIdle(t[9], true);  // nothing scheduled: nothing happens
    s.update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"u0", "u2"}));

    // idle and paused are apart: an update runs when it is neither
    log.clear();
    s.pauseTarget(t[1]);
    s.setUpdateIdle(t[1], false);
    s.setUpdateIdle(t[3], false);
    s.update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"u0", "u2", "u3"}));
    log.clear();
    s.resumeTarget(t[1]);
    s.setUpdateIdle(t[0], true);
    s.update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"u1", "u2", "u3"}));

    // through a compaction of the walk, the idle state stays with its entry
    for (int i = 4; i < 40; ++i) s.scheduleUpdate(t[i], 0, false, [](float) {});
    for (int i = 4; i < 40; ++i) s.unscheduleUpdate(t[i]);
    log.clear();
    s.update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"u1", "u2", "u3"}));
    s.setUpdateIdle(t[0], false);
    s.setUpdateIdle(t[2], true);
    log.clear();
    s.update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"u0", "u1", "u3"}));
    // a new schedule of the target replaces the entry, which is not idle
    s.scheduleUpdate(t[2], 0, false, logs("u2"));
    log.clear();
    s.update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"u0", "u1", "u3", "u2"}));
}

class SchedulerNodeTest : public testsupport::EngineTest {};

TEST_F(SchedulerNodeTest, NodeFreedInsideItsOwnCallback) {
    auto* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    testsupport::stepFrames(1);
    std::vector<std::string> log;
    // held by the scene only: removing it frees it while its own timer runs, which unschedules it
    for (std::string which : {"timer", "update"}) {
        SCOPED_TRACE(which);
        log.clear();
        Node* n = Node::create();
        scene->addChild(n);
        testsupport::stepFrames(1);
        std::string text = "freed by its " + which;  // read after the free: kept by the callback
        auto freeSelf = [&log, n, text](float) {
            n->removeFromParent();
            log.push_back(text);
        };
        if (which == "timer")
            n->schedule(freeSelf, 0, "free");
        else
            Director::getInstance()->getScheduler()->scheduleUpdate(n, 0, false, freeSelf);
        n->schedule([&log](float) { log.push_back("later timer of the freed node"); }, 0, "later");
        scene->schedule([&log](float) { log.push_back("scene"); }, 0, "scene");
        testsupport::stepFrames(1);
        EXPECT_EQ(log, (std::vector<std::string>{text, "scene"}));
        scene->unschedule("scene");
    }
}
