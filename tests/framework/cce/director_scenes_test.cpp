// Scenes by layout path with named transitions, and modal dialogs.
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Transition.h"
#include "engine/UserDefault.h"
#include "framework/cce/CCEComponent.h"
#include "framework/cce/CCEDirector.h"
#include "tests/framework/cce/LayoutTestSupport.h"

using cce::CCEDirector;
using engine::Vec2;

namespace {

// zone.cce names this class in a Component element, and each entry adds one to a static count. The
// count is static because the test has no pointer to the instance that the layout builds. The base
// onEnter runs first, so the component enters as usual.
class ZoneProbeController : public cce::CCEController {
    CCE_DECLARE_CLASS(ZoneProbeController)
  public:
    static int entered;
    void onEnter() override {
        cce::CCEController::onEnter();
        ++entered;
    }
};
int ZoneProbeController::entered = 0;
CCE_IMPLEMENT_CLASS(ZoneProbeController)

class DirectorScenesTest : public LayoutTest {
  protected:
    void SetUp() override {
        LayoutTest::SetUp();
        write("first.cce", R"(<Scene name="first"/>)");
        // Shows its entry in three separate ways, so a test can tell which part failed to start:
        // the component counts, the onEnter handler stores a string, and the automatic animation
        // moves "n" by 100 along x.
        write("zone.cce", R"(<Scene name="zone"><Component name="ZoneProbeController"/>
            <EventHandler event="onEnter" action="setUserDefaultString" target="zoneEntered" params="yes"/>
            <Node name="n"><Animation name="a" auto="true"><Channel type="MoveBy">
                <KeyFrame index="10" positionX="100" positionY="0"/></Channel></Animation></Node></Scene>)");
        // Static data outlives the fixture, which gtest builds anew for each test, so a count left
        // by an earlier test would spoil the check for exactly one entry.
        ZoneProbeController::entered = 0;
    }
    static engine::Director* director() { return engine::Director::getInstance(); }
    // Turns seconds into steps of 0.01 s. Adding 0.5 before the cast rounds to the nearest count,
    // so 0.3 gives 30 steps even if the float product lands just under 30.
    static void run(float seconds) { testsupport::stepFrames(static_cast<int>(seconds * 100 + 0.5f), 0.01f); }
    engine::Scene* startFirst() {
        engine::Scene* s = CCEDirector::getInstance()->runScene("first.cce");
        run(0.01f);
        return s;
    }
};

TEST_F(DirectorScenesTest, RunSceneRunsTheLayoutAsTheFirstScene) {
    engine::Scene* s = startFirst();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(director()->getRunningScene(), s);
    EXPECT_EQ(s->getName(), "first");
}

TEST_F(DirectorScenesTest, ReplaceByNameRunsTheTransitionThenTheNewLayout) {
    startFirst();
    engine::LogCapture log;
    engine::Scene* shown = CCEDirector::getInstance()->replaceScene("zone.cce", "TransitionMoveInL", 0.3f);
    EXPECT_TRUE(log.hasLine("replaceScene zone.cce TransitionMoveInL 0.300000"));
    auto* t = dynamic_cast<engine::TransitionMoveInL*>(shown);
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->getDuration(), 0.3f);
    // Taken while the transition is sure to exist, and held by a RefPtr because the checks below
    // still use the scene after the transition has given way to it.
    engine::RefPtr<engine::Scene> zone = t->getInScene();
    run(0.01f);
    EXPECT_EQ(director()->getRunningScene(), t);
    // the new layout's controller, handlers and automatic animations run from its entry
    EXPECT_EQ(ZoneProbeController::entered, 1);
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("zoneEntered"), "yes");
    run(0.3f);
    EXPECT_EQ(director()->getRunningScene(), zone.get());
    EXPECT_EQ(zone->getName(), "zone");
    engine::Node* n = zone->getChildByName("n");
    ASSERT_NE(n, nullptr);
    // By now 0.31 s have passed, just more than the 0.3 s transition, and over a quarter of the
    // way is covered. The animation therefore started with the scene's entry and did not wait for
    // the transition to end.
    EXPECT_GT(n->getPositionX(), 25);
    run(1.0f);
    EXPECT_NEAR(n->getPositionX(), 100, 0.01);
}

TEST_F(DirectorScenesTest, WithoutAKnownTransitionTheSceneIsReplacedAtOnce) {
    // An empty name, an unknown one and a known one in the wrong case are treated alike: a name
    // that matches nothing exactly yields the bare scene, and the duration then has no effect.
    for (const char* name : {"", "TransitionNope", "transitionfade"}) {
        SCOPED_TRACE(name);
        startFirst();
        engine::Scene* shown = CCEDirector::getInstance()->replaceScene("zone.cce", name, 0.3f);
        ASSERT_NE(shown, nullptr);
        EXPECT_FALSE(shown->isTransition());
        run(0.01f);
        EXPECT_EQ(director()->getRunningScene(), shown);
        director()->reset();
    }
}

TEST_F(DirectorScenesTest, AMissingLayoutChangesNothing) {
    engine::Scene* first = startFirst();
    engine::LogCapture log;
    EXPECT_EQ(CCEDirector::getInstance()->replaceScene("missing.cce", "TransitionFade", 0.3f), nullptr);
    EXPECT_EQ(CCEDirector::getInstance()->pushScene("missing.cce", "", 0.3f), nullptr);
    EXPECT_TRUE(log.hasLine("can't find cce file missing.cce "));
    run(0.5f);
    EXPECT_EQ(director()->getRunningScene(), first);
    EXPECT_EQ(director()->getSceneStackSize(), 1u);
}

TEST_F(DirectorScenesTest, PushPutsTheSceneOverTheRunningOneWithoutTheLogLine) {
    engine::Scene* first = startFirst();
    engine::LogCapture log;
    engine::Scene* shown = CCEDirector::getInstance()->pushScene("zone.cce", "TransitionFade", 0.2f);
    EXPECT_NE(dynamic_cast<engine::TransitionFade*>(shown), nullptr);
    EXPECT_FALSE(log.contains("replaceScene"));
    run(0.3f);
    EXPECT_EQ(director()->getSceneStackSize(), 2u);
    EXPECT_EQ(director()->getRunningScene()->getName(), "zone");
    director()->popScene();
    // One step lets the pop take effect. The same pointer coming back shows that the first scene
    // was kept and not loaded again.
    run(0.01f);
    EXPECT_EQ(director()->getRunningScene(), first);
}

TEST_F(DirectorScenesTest, ANodeRootIsShownInASceneOfItsOwn) {
    write("layer.cce", R"(<Layer name="layer"/>)");
    startFirst();
    engine::Scene* shown = CCEDirector::getInstance()->replaceScene("layer.cce", "", 0);
    ASSERT_NE(shown, nullptr);
    run(0.01f);
    EXPECT_EQ(director()->getRunningScene(), shown);
    ASSERT_EQ(shown->getChildrenCount(), 1u);
    EXPECT_EQ(shown->getChildren()[0]->getName(), "layer");
}

TEST_F(DirectorScenesTest, EveryTransitionNameSelectsItsTransition) {
    startFirst();
    auto* d = CCEDirector::getInstance();
    // Guards the loop below, which would pass without checking anything if the list were empty.
    ASSERT_EQ(engine::transitionNames().size(), 33u);
    for (const std::string& name : engine::transitionNames()) {
        engine::Scene* s = engine::Scene::create();
        auto* t = dynamic_cast<engine::TransitionScene*>(d->getTransitionScene(name, 0.7f, s));
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->getTransitionName(), name);
        EXPECT_FLOAT_EQ(t->getDuration(), 0.7f);
        EXPECT_EQ(t->getInScene(), s);
    }
    engine::Scene* s = engine::Scene::create();
    // Names must match exactly: a missing prefix, a trailing space or a different case gives back
    // the scene that was passed in, with no wrapper round it.
    for (const char* other : {"", "Fade", "TransitionFade ", "TransitionProgressInout"})
        EXPECT_EQ(d->getTransitionScene(other, 0.7f, s), s) << other;
}

class DialogModeTest : public LayoutTest {
  protected:
    void SetUp() override {
        LayoutTest::SetUp();
        scene_ = engine::Scene::create();
        director()->runWithScene(scene_);
        testsupport::stepFrames(1, 0.01f);
        // the scene below records the touches that reach it
        auto* below = engine::Node::create();
        below->setContentSize(engine::Size(2000, 2000));
        scene_->addChild(below);
        auto* l = engine::EventListenerTouchOneByOne::create();
        // Counts a touch without looking at its position, so below_ stays 0 only if the dialog
        // keeps the touch from getting this far.
        l->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            ++below_;
            return true;
        };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, below);
    }
    static engine::Director* director() { return engine::Director::getInstance(); }
    // A 200 x 100 dialog at (300, 300), in a panel.
    engine::Node* dialog(const std::string& name) {
        // Each call overwrites panel_, so a caller that needs this panel after a later call has to
        // hold it itself. The panel is given no position, which puts the dialog over x 300 to 500
        // and y 300 to 400 in the scene.
        panel_ = engine::Node::create();
        scene_->addChild(panel_);
        auto* d = engine::Node::create();
        d->setName(name);
        d->setPosition(300, 300);
        d->setContentSize(engine::Size(200, 100));
        panel_->addChild(d);
        return d;
    }
    engine::Scene* scene_ = nullptr;
    engine::Node* panel_ = nullptr;
    int below_ = 0;
};

TEST_F(DialogModeTest, TouchesOutsideCloseTheDialogLaterAndNoTouchGoesBelow) {
    struct Case {
        const char* name;
        // Area that counts as inside, in the dialog's own coordinates. With (0, 0, 50, 50), a
        // touch at (350, 350) becomes (50, 50), which lies on the edge and still counts as inside;
        // (400, 350) becomes (100, 50) and is outside.
        engine::Rect rect;
        // Whether an outside touch closes the dialog. With false the dialog stays, yet the touch
        // is still kept from the scene below.
        bool flag;
        Vec2 touch;
        bool closes;
    };
    const Case cases[] = {
        // an empty rectangle is the dialog's own bounds in its own space: (350, 350) is inside
        {"dlg", engine::Rect::ZERO, true, {350, 350}, false},
        {"dlg", engine::Rect::ZERO, true, {499, 399}, false},
        {"dlg", engine::Rect::ZERO, true, {100, 100}, true},
        {"dlg", engine::Rect::ZERO, true, {520, 350}, true},
        {"dlg", engine::Rect::ZERO, false, {100, 100}, false},
        {"dlg", engine::Rect(0, 0, 50, 50), true, {350, 350}, false},
        {"dlg", engine::Rect(0, 0, 50, 50), true, {400, 350}, true},
        {"chatBg", engine::Rect::ZERO, true, {100, 100}, true},  // its parent goes
        {"chatBg", engine::Rect::ZERO, true, {350, 350}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.touch.x) + "," +
                     std::to_string(c.touch.y));
        below_ = 0;
        engine::RefPtr<engine::Node> d = dialog(c.name);
        engine::RefPtr<engine::Node> panel = panel_;
        CCEDirector::getInstance()->enableDialogMode(d.get(), c.rect, c.flag);
        engine::LogCapture log;
        engine::input::tap(c.touch);
        EXPECT_EQ(below_, 0);
        EXPECT_EQ(log.hasLine(std::string("enableDialogMode node name == ") + c.name), c.closes);
        // Five steps make 0.05 s and seven more make 0.12 s, so the removal has to fall between
        // these two times. The log line, in contrast, is expected during the tap itself.
        testsupport::stepFrames(5, 0.01f);
        EXPECT_NE(d->getParent(), nullptr);  // not yet
        testsupport::stepFrames(7, 0.01f);
        // For the name chatBg the panel is removed and the dialog stays its child, so the check
        // has to look at the panel's parent.
        engine::Node* closed = std::string(c.name) == "chatBg" ? panel.get() : d.get();
        EXPECT_EQ(closed->getParent() == nullptr, c.closes);
        // Clears away dialogs that stayed open, whose listeners would otherwise take the next
        // round's tap.
        panel->removeFromParent();
    }
}

TEST_F(DialogModeTest, TheDialogsOwnChildrenGetTouchesFirst) {
    engine::Node* d = dialog("dlg");
    auto* child = engine::Node::create();
    child->setContentSize(engine::Size(20, 20));
    d->addChild(child);
    int childTouches = 0;
    auto* l = engine::EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        ++childTouches;
        return true;
    };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, child);
    CCEDirector::getInstance()->enableDialogMode(d, engine::Rect::ZERO, true);
    // Lies at (10, 10) in the dialog, inside the 20 x 20 child. The child's listener swallows the
    // touch, and it is asked before the dialog's although the dialog mode was enabled later.
    engine::input::tap(Vec2(310, 310));
    EXPECT_EQ(childTouches, 1);
    EXPECT_EQ(below_, 0);
    // the listener lives and dies with the dialog
    d->removeFromParent();
    testsupport::stepFrames(1, 0.01f);
    engine::input::tap(Vec2(100, 100));
    EXPECT_EQ(below_, 1);
}

}  // namespace
