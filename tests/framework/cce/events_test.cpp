// Layout events and actions: what triggers them, which node they act on, their parameters and delays.
#include <gtest/gtest.h>

#include <functional>

#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/EventDispatcher.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Transition.h"
#include "engine/UserDefault.h"
#include "engine/ui/Widget.h"
#include "framework/cce/CCEEventHandler.h"
#include "tests/framework/cce/AnimationTestSupport.h"

using cce::CCEReader;
using engine::Vec2;

namespace {

// Puts a tappable button with a given handler into a layout, for the tests below. The two using
// lines make the inherited helpers public: the check lambdas work through an EventsTest reference,
// and C++ does not let a derived test class reach protected members through a reference to its
// base.
class EventsTest : public SceneLayoutTest {
  public:
    using SceneLayoutTest::node;
    using SceneLayoutTest::run;
    // Nodes "a" (with a child "a1"), "b" and the 100 x 50 button "btn" at (100, 100) holding `handler`.
    engine::Node* addButton(const std::string& handler, const std::string& extra = "") {
        // The handler text goes inside "btn", which makes that node the event object, while extra
        // becomes a sibling under the root. Nodes "a" and "b" sit near (300, 300), away from the
        // tap, so a change in them comes from the action and not from the touch.
        return add(R"(<Node name="root">
            <Node name="a" positionX="300" positionY="300" width="10" height="10"><Node name="a1"/></Node>
            <Node name="b" positionX="320" positionY="300" width="10" height="10"/>
            <Node name="btn" positionX="100" positionY="100" width="100" height="50">)" +
                   handler + "</Node>" + extra + "</Node>");
    }
    // Hits the middle of "btn": 100 + 100 / 2 = 150 and 100 + 50 / 2 = 125.
    static void tapButton() { engine::input::tap(Vec2(150, 125)); }
    static engine::UserDefault* settings() { return engine::UserDefault::getInstance(); }
    // Also false when no such node exists, so an expectation of false doesn't tell a hidden node
    // from a removed one; the removal cases look at node() itself.
    bool visible(const std::string& name) const { return node(name) && node(name)->isVisible(); }
};

TEST_F(EventsTest, TouchActionsFindTheirNodeAndParameters) {
    struct Case {
        const char* name;
        std::string handler;
        std::function<void(EventsTest&)> check;
    };
    // The hide rows fix how the acting node is found. A name in params wins over target and has no
    // fallback, so an unknown one acts on nothing; an unknown or absent target falls back to the
    // event object. The settings rows use target as the key and params as the value, and the two
    // Bool rows read with the opposite default, so a key that was not stored would fail them.
    const Case cases[] = {
        {"target names the node", R"(<EventHandler event="onTouch" action="hide" target="a"/>)",
         [](EventsTest& t) {
             EXPECT_FALSE(t.visible("a"));
             EXPECT_TRUE(t.visible("b"));
             EXPECT_TRUE(t.visible("btn"));
         }},
        {"params name the node instead",
         R"(<EventHandler event="onTouch" action="hide" target="a" params="b"/>)",
         [](EventsTest& t) {
             EXPECT_TRUE(t.visible("a"));
             EXPECT_FALSE(t.visible("b"));
         }},
        {"no target: the event object", R"(<EventHandler event="onTouch" action="hide"/>)",
         [](EventsTest& t) { EXPECT_FALSE(t.visible("btn")); }},
        {"an unknown target: the event object",
         R"(<EventHandler event="onTouch" action="hide" target="nosuch"/>)",
         [](EventsTest& t) { EXPECT_FALSE(t.visible("btn")); }},
        {"unknown params: no node",
         R"(<EventHandler event="onTouch" action="hide" target="a" params="nosuch"/>)",
         [](EventsTest& t) {
             EXPECT_TRUE(t.visible("a"));
             EXPECT_TRUE(t.visible("btn"));
         }},
        {"toggleVisible", R"(<EventHandler event="onTouch" action="toggleVisible" target="a"/>)",
         [](EventsTest& t) { EXPECT_FALSE(t.visible("a")); }},
        {"actions run in order",
         R"(<EventHandler event="onTouch" action="hide" target="a"><Action name="show" target="a"/>
            <Action name="hide" target="b"/></EventHandler>)",
         [](EventsTest& t) {
             // The handler's own action comes before its child elements: hide, then show, leaves
             // "a" visible, while the other order would leave it hidden.
             EXPECT_TRUE(t.visible("a"));
             EXPECT_FALSE(t.visible("b"));
         }},
        {"removeSelf", R"(<EventHandler event="onTouch" action="removeSelf" target="a"/>)",
         [](EventsTest& t) { EXPECT_EQ(t.node("a"), nullptr); }},
        {"removeNode of the event object itself", R"(<EventHandler event="onTouch" action="removeNode"/>)",
         [](EventsTest& t) { EXPECT_EQ(t.node("btn"), nullptr); }},
        {"removeChildren", R"(<EventHandler event="onTouch" action="removeChildren" target="a"/>)",
         [](EventsTest& t) {
             EXPECT_NE(t.node("a"), nullptr);
             EXPECT_EQ(t.node("a1"), nullptr);
         }},
        {"setUserDefaultBool yes is false",
         R"(<EventHandler event="onTouch" action="setUserDefaultBool" target="k" params="yes"/>)",
         [](EventsTest&) { EXPECT_FALSE(settings()->getBoolForKey("k", true)); }},
        {"setUserDefaultBool true",
         R"(<EventHandler event="onTouch" action="setUserDefaultBool" target="k" params="true"/>)",
         [](EventsTest&) { EXPECT_TRUE(settings()->getBoolForKey("k", false)); }},
        {"setUserDefaultInteger",
         R"(<EventHandler event="onTouch" action="setUserDefaultInteger" target="k" params="42x"/>)",
         [](EventsTest&) { EXPECT_EQ(settings()->getIntegerForKey("k"), 42); }},
        {"setUserDefaultString",
         R"(<EventHandler event="onTouch" action="setUserDefaultString" target="k" params="hi there"/>)",
         [](EventsTest&) { EXPECT_EQ(settings()->getStringForKey("k"), "hi there"); }},
        {"setUserDefaultFloat",
         R"(<EventHandler event="onTouch" action="setUserDefaultFloat" target="k" params="2.5"/>)",
         [](EventsTest&) { EXPECT_FLOAT_EQ(settings()->getFloatForKey("k"), 2.5f); }},
        {"addChild to the event object",
         R"(<EventHandler event="onTouch" action="addChild" target="child.cce"/>)",
         [](EventsTest& t) { EXPECT_NE(t.node("btn")->getChildByName("child"), nullptr); }},
        {"addChild to the node of params",
         R"(<EventHandler event="onTouch" action="addChild" target="child.cce" params="b"/>)",
         [](EventsTest& t) { EXPECT_NE(t.node("b")->getChildByName("child"), nullptr); }},
        {"startAnimation", R"(<EventHandler event="onTouch" action="startAnimation" target="move"/>)",
         [](EventsTest& t) {
             run(1.0f);
             EXPECT_NEAR(t.node("mover")->getPositionX(), 10, 0.01);
         }},
        {"an empty name does nothing", R"(<EventHandler event="onTouch" action=""/>)",
         [](EventsTest& t) { EXPECT_TRUE(t.visible("btn")); }},
    };
    // This animation has no auto attribute, so it stays still until the startAnimation row sets it
    // moving.
    const std::string mover =
        R"(<Node name="mover"><Animation name="move"><Channel type="MoveBy">)"
        R"(<KeyFrame index="10" positionX="10" positionY="0"/></Channel></Animation></Node>)";
    write("child.cce", R"(<Node name="child"/>)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings()->deleteValueForKey("k");
        addButton(c.handler, mover);
        tapButton();
        run(kDt);  // what was removed is freed
        c.check(*this);
        // Takes the old button away, since the next round puts another at the same place and looks
        // nodes up by the same names.
        root_->removeFromParent();
    }
}

TEST_F(EventsTest, UnknownActionsWithANodeAreLogged) {
    engine::LogCapture log;
    addButton(R"(<EventHandler event="onTouch" action="frobnicate" target="a"/>)");
    tapButton();
    EXPECT_TRUE(log.hasLine("Invalid action frobnicate "));
}

TEST_F(EventsTest, SoundActionsPlayAtTheStoredVolumes) {
    engine::FileUtils::getInstance()->writeStringToFile("x", dir_ + "pop.wav");
    engine::FileUtils::getInstance()->writeStringToFile("x", dir_ + "bg.mp3");
    // Music remembered from an earlier test would be stopped by playMusic and add a call to the
    // list compared below.
    cce::CCEDirector::getInstance()->m_musicId = -1;
    auto* audio = engine::AudioEngine::getInstance();
    audio->clearCalls();
    cce::CCEDirector::getInstance()->setEffectsVolume(20);
    addButton(R"(<EventHandler event="onTouch" action="playEffect" target="pop.wav">
        <Action name="audioEffect" target="pop.wav"/><Action name="stopAllEffects"/>
        <Action name="playMusic" target="bg.mp3"/><Action name="stopMusic"/></EventHandler>)");
    tapButton();
    std::vector<std::string> ops;
    for (auto& c : audio->calls()) ops.push_back(c.op + (c.loop ? " loop" : ""));
    // Five actions give four calls. Both effect names play once without looping, stopAllEffects
    // leaves no entry, and the music loops although its action doesn't ask for it. The effects use
    // the 20 set above, 20 / 100 = 0.2, and the music the 50 of fresh settings.
    EXPECT_EQ(ops, (std::vector<std::string>{"play", "play", "play loop", "stop"}));
    EXPECT_FLOAT_EQ(audio->calls()[0].volume, 0.2f);
    EXPECT_FLOAT_EQ(audio->calls()[2].volume, 0.5f);
}

TEST_F(EventsTest, SceneActionsSplitTheirParamsIntoTransitionAndDuration) {
    write("next.cce", R"(<Scene name="next"/>)");
    struct Case {
        std::string handler;
        const char* transition;  // null: no transition
        float duration;
        // Scenes expected on the director's stack after one frame: a push adds one to the scene
        // that ran, a replace keeps the count at 1.
        size_t stack;
    };
    // The text in params holds the transition's name and, after a space, its duration; without a
    // number the duration is 0.5 s. An unknown name brings the scene in at once. ActionScene has
    // attributes for both, and they are used rather than params, as the row with params "x" shows;
    // there a duration of 0 also becomes 0.5 s.
    const Case cases[] = {
        {R"(<EventHandler event="onTouch" action="replaceScene" target="next.cce" params="TransitionFade 0.3"/>)",
         "TransitionFade", 0.3f, 1},
        {R"(<EventHandler event="onTouch" action="replaceScene" target="next.cce" params="TransitionFade"/>)",
         "TransitionFade", 0.5f, 1},
        {R"(<EventHandler event="onTouch" action="replaceScene" target="next.cce"/>)", nullptr, 0, 1},
        {R"(<EventHandler event="onTouch" action="replaceScene" target="next.cce" params="TransitionNope 0.3"/>)",
         nullptr, 0, 1},
        {R"(<EventHandler event="onTouch" action="pushScene" target="next.cce" params="TransitionCrossFade 0.2"/>)",
         "TransitionCrossFade", 0.2f, 2},
        {R"(<EventHandler event="onTouch" action="runScene" target="next.cce"/>)", nullptr, 0, 1},
        {R"(<EventHandler event="onTouch"><ActionScene name="replaceScene" target="next.cce"
            transition="TransitionMoveInL" duration="0.25"/></EventHandler>)",
         "TransitionMoveInL", 0.25f, 1},
        {R"(<EventHandler event="onTouch"><ActionScene name="pushScene" target="next.cce"
            transition="TransitionFade" duration="0" params="x"/></EventHandler>)",
         "TransitionFade", 0.5f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler);
        // A round can leave another scene or a transition running, so the director is emptied and
        // given a new scene_ before the layout is added and tapped.
        engine::Director::getInstance()->reset();
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        run(kDt);
        addButton(c.handler);
        tapButton();
        run(kDt);
        auto* d = engine::Director::getInstance();
        EXPECT_EQ(d->getSceneStackSize(), c.stack);
        // One frame after the tap the transition is itself the running scene, which is the moment
        // to read its name, duration and incoming scene. For a plain change the cast gives null
        // and the running scene is checked instead.
        auto* t = dynamic_cast<engine::TransitionScene*>(d->getRunningScene());
        if (!c.transition) {
            if (c.handler.find("runScene") != std::string::npos) {
                EXPECT_EQ(d->getRunningScene(), scene_);  // a scene runs already
            } else {
                ASSERT_NE(d->getRunningScene(), nullptr);
                EXPECT_EQ(d->getRunningScene()->getName(), "next");
            }
            continue;
        }
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->getTransitionName(), c.transition);
        EXPECT_NEAR(t->getDuration(), c.duration, 1e-5);
        EXPECT_EQ(t->getInScene()->getName(), "next");
    }
}

TEST_F(EventsTest, AButtonClickReplacesTheSceneWithTheTransitionOfItsParams) {
    write("next.cce", R"(<Scene name="next"/>)");
    writePng("btn.png", 40, 40);
    // "btn" is a plain node: a click handler on it registers nothing
    addButton(R"(<EventHandler event="onWidgetClick" action="hide" target="a"/>)",
              R"(<Button name="go" textureNormal="btn.png" positionX="500" positionY="100">
                 <EventHandler event="onWidgetClick" action="replaceScene" target="next.cce" params="TransitionFade 0.3"/>
                 </Button>)");
    ASSERT_NE(reader_->getWidget("go"), nullptr);
    tapButton();
    EXPECT_TRUE(visible("a"));
    ASSERT_TRUE(engine::input::tapNode(node("go")));
    run(kDt);
    auto* t = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance()->getRunningScene());
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->getDuration(), 0.3, 1e-5);
    EXPECT_EQ(t->getInScene()->getName(), "next");
}

TEST_F(EventsTest, CallbackActionsUseTheLayoutsNamedCallbacksThenItsNamedActions) {
    addButton(
        R"(<EventHandler event="onTouch" action="callback" target="cb"><Action name="callback" target="act"/>
        <Action name="callback" target="none"/></EventHandler>)");
    std::vector<std::string> calls;
    // Set after the layout was loaded, which works because the name is looked up when the action
    // runs. A matching callback gets the event object and the name; "act" has no callback, so its
    // named action runs on the event object instead, and "none" matches neither and does nothing.
    manager()->m_callbacks["cb"] = [&calls](engine::Node* n, const std::string& name) {
        calls.push_back(name + " " + (n ? n->getName() : "-"));
    };
    manager()->m_callbackActions["act"] = engine::MoveBy::create(0.5f, Vec2(10, 0));
    tapButton();
    EXPECT_EQ(calls, std::vector<std::string>{"cb btn"});
    run(0.5f);
    EXPECT_NEAR(node("btn")->getPositionX(), 110, 0.01);
}

TEST_F(EventsTest, CacheAndEngineActions) {
    addSheet();
    auto* frames = engine::SpriteFrameCache::getInstance();
    auto* textures = engine::TextureCache::getInstance();
    auto* d = engine::Director::getInstance();
    engine::LogCapture log;
    // Runs one action directly, with no layout, handler or delay, so each check can follow at
    // once. The RefPtr owns the action during the call, and the new node merely serves as the
    // event object.
    auto act = [](const char* name, const char* target = "") {
        engine::RefPtr<cce::CCEEventAction> a = cce::CCEEventAction::create(name, target, "", 0);
        a->doAction(engine::Node::create());
    };
    act("addSpriteFramesWithFile", "sheet.plist");
    EXPECT_NE(frames->getSpriteFrameByName("red.png"), nullptr);
    act("removeSpriteFramesFromFile", "sheet.plist");
    EXPECT_EQ(frames->getSpriteFrameByName("blue.png"), nullptr);
    act("addSpriteFramesWithFile", "sheet.plist");
    act("removeSpriteFrameByName", "red.png");
    EXPECT_EQ(frames->getSpriteFrameByName("red.png"), nullptr);
    EXPECT_NE(frames->getSpriteFrameByName("blue.png"), nullptr);
    act("removeSpriteFrames");
    EXPECT_EQ(frames->getSpriteFrameCount(), 0u);
    ASSERT_NE(textures->addImage("sheet.png"), nullptr);
    act("dumpCachedTextureInfo");
    EXPECT_TRUE(log.contains("CachedTextureInfo: "));
    act("removeTextureForKey", "sheet.png");
    EXPECT_EQ(textures->getTextureForKey("sheet.png"), nullptr);
    textures->addImage("sheet.png");
    run(kDt);  // only the cache holds it now
    act("removeUnusedTextures");
    EXPECT_EQ(textures->getTextureCount(), 0u);
    textures->addImage("sheet.png");
    act("removeAllTextures");
    EXPECT_EQ(textures->getTextureCount(), 0u);
    act("pause");
    EXPECT_TRUE(d->isPaused());
    act("resume");
    EXPECT_FALSE(d->isPaused());
    d->pushScene(engine::Scene::create());
    run(kDt);
    act("popScene");
    run(kDt);
    EXPECT_EQ(d->getSceneStackSize(), 1u);
    EXPECT_EQ(d->getRunningScene(), scene_);
}

TEST_F(EventsTest, DelayedActionsRunOnceAfterTheirDelayWithTheEventObject) {
    addButton(
        R"(<EventHandler event="onTouch" action="toggleVisible" delay="1.5"><Action name="hide" target="a" delay="0.5"/></EventHandler>)");
    tapButton();
    EXPECT_TRUE(visible("btn"));
    run(0.5f);
    EXPECT_FALSE(visible("a"));
    EXPECT_TRUE(visible("btn"));
    tapButton();  // one pending run per action: the later tap replaces the earlier one
    // The second tap came at 0.5 s, so the toggle is now due at 2.0 s. At 1.95 s the button must
    // still be visible; had the first run been kept, it would have been toggled at 1.5 s.
    run(1.45f);
    EXPECT_TRUE(visible("btn"));
    run(0.1f);  // within a frame of 1.5 s
    EXPECT_FALSE(visible("btn"));
    // Toggling tells one run from two, since a second toggle would show the button again; hide
    // could not reveal that.
    run(3.0f);
    EXPECT_FALSE(visible("btn"));  // toggled once
}

TEST_F(EventsTest, DelayedActionsWhoseNodeOrLayoutHasGoneDoNothing) {
    // the event object has gone
    addButton(R"(<EventHandler event="onTouch" action="hide" delay="1"/>)");
    tapButton();
    // Removed while the action is still pending; the next run goes past the 1 s delay, so the
    // action comes due with no event object.
    node("btn")->removeFromParent();
    run(1.5f);
    root_->removeFromParent();

    // the named node has gone: no falling back to the event object
    addButton(R"(<EventHandler event="onTouch" action="hide" target="a" delay="1"/>)");
    tapButton();
    node("a")->removeFromParent();
    run(1.5f);
    EXPECT_TRUE(visible("btn"));
    root_->removeFromParent();

    // the whole layout has gone, with its handlers and actions
    engine::RefPtr<engine::Node> a;
    addButton(R"(<EventHandler event="onTouch" action="removeSelf" target="a" delay="1"/>)");
    a = node("a");
    tapButton();
    root_->removeFromParent();
    run(kDt);  // the autoreleased parts of the layout are freed
    run(1.5f);
    // The one reference left is the test's own. A higher count would mean that the pending action
    // or some part of the layout still held the node.
    EXPECT_EQ(a->getReferenceCount(), 1u);
}

TEST_F(EventsTest, TouchesBeginOnVisibleNodesAndEndInsideThem) {
    // "under" covers 0 to 400 both ways and "over" 100 to 200 on top of it, so (150, 150) is
    // inside both while (250, 150) is inside "under" alone. "under" hides "a" and "over" hides
    // "b", which tells who took the touch.
    add(R"(<Node name="root">
        <Node name="a"/><Node name="b"/>
        <Node name="under" positionX="0" positionY="0" width="400" height="400"><EventHandler event="onTouch" action="hide" target="a"/></Node>
        <Node name="over" positionX="100" positionY="100" width="100" height="100"><EventHandler event="onTouch" action="hide" target="b"/></Node>
        </Node>)");
    // the front node swallows
    engine::input::tap(Vec2(150, 150));
    EXPECT_TRUE(visible("a"));
    EXPECT_FALSE(visible("b"));
    node("b")->setVisible(true);
    // a touch that ends outside runs nothing
    engine::input::touchDown(Vec2(150, 150));
    engine::input::touchUp(Vec2(250, 150));
    EXPECT_TRUE(visible("b"));
    // The touch began on "over", so "under" gets nothing from it even though it ended there.
    EXPECT_TRUE(visible("a"));
    // an invisible node lets touches through
    node("over")->setVisible(false);
    engine::input::tap(Vec2(150, 150));
    EXPECT_TRUE(visible("b"));
    EXPECT_FALSE(visible("a"));
}

TEST_F(EventsTest, KeyHandlersRunOnTheirKeyAndStopEveryKey) {
    // The first handler takes its event from the KeyboardEvent element and reacts to KEY_BACK; the
    // second has its event in the attribute and names no key.
    addButton(
        R"(<EventHandler action="hide" target="a"><KeyboardEvent name="onKeyReleased" keyCode="KEY_BACK"/></EventHandler>
        <EventHandler event="onKeyPressed" action="hide" target="b"/>)");
    std::vector<int> behind;
    auto* l = engine::EventListenerKeyboard::create();
    // Presses are stored as the code and releases as its negative, so one list shows both kinds
    // and their order.
    l->onKeyPressed = [&](int code, engine::Event*) { behind.push_back(code); };
    l->onKeyReleased = [&](int code, engine::Event*) { behind.push_back(-code); };
    // With priority 1 it comes after the layout's handlers, so an empty list shows that they
    // stopped the keys.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
    engine::input::keyRelease(engine::keycode::KEY_MENU);
    // The wrong key hides nothing, yet it doesn't reach the list either: a handler stops keys that
    // aren't its own.
    EXPECT_TRUE(visible("a"));
    engine::input::keyRelease(engine::keycode::KEY_BACK);
    EXPECT_FALSE(visible("a"));
    engine::input::keyPress(engine::keycode::KEY_BACK);  // the handler without a key name stops it too
    EXPECT_TRUE(visible("b"));
    EXPECT_TRUE(behind.empty());
    root_->removeFromParent();
    engine::input::keyPress(engine::keycode::KEY_BACK);
    EXPECT_EQ(behind, std::vector<int>{engine::keycode::KEY_BACK});
    // This listener isn't bound to a node, so removing the layout leaves it in place; its
    // callbacks refer to the local list and must not outlive this test.
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(l);
}

TEST_F(EventsTest, AnimationReportsAndEnterExitRunHandlers) {
    add(R"(<Node name="root">
        <EventHandler event="onEnter" action="setUserDefaultString" target="entered" params="yes"/>
        <EventHandler event="onExit" action="setUserDefaultString" target="exited" params="yes"/>
        <Node name="a"/><Node name="b"/><Node name="c"/>
        <Node name="n"><Animation name="anim">
            <EventHandler event="onAnimationStart" action="hide" target="a"/>
            <EventHandler event="onAnimationEnd" action="hide" target="b"/>
            <EventHandler event="onAnimationStop" action="hide" target="c"/>
            <Channel type="MoveBy"><KeyFrame index="10" positionX="10" positionY="0"/></Channel>
        </Animation></Node></Node>)");
    EXPECT_EQ(settings()->getStringForKey("entered"), "yes");
    manager()->playAnimation("anim");
    // The start handler runs inside playAnimation: "a" is hidden before any frame has passed.
    EXPECT_FALSE(visible("a"));
    EXPECT_TRUE(visible("b"));
    run(1.0f);
    EXPECT_FALSE(visible("b"));
    // Running to its end reports onAnimationEnd and not onAnimationStop, which comes when
    // stopAnimation breaks the animation off.
    EXPECT_TRUE(visible("c"));
    manager()->playAnimation("anim");
    manager()->stopAnimation("anim");
    EXPECT_FALSE(visible("c"));
    EXPECT_EQ(settings()->getStringForKey("exited"), "");
    root_->removeFromParent();
    EXPECT_EQ(settings()->getStringForKey("exited"), "yes");
}

TEST_F(EventsTest, EventElementsOutsideAHandlerBuildNothing) {
    add(R"(<Node name="root"><Node name="a"/>
        <Action name="hide" target="a"/><KeyboardEvent name="onKeyReleased" keyCode="KEY_BACK"/>
        <ActionScene name="replaceScene" target="x.cce"/>
        <EventHandler event="onTouch"><Node name="inside"/></EventHandler></Node>)");
    // The one handler is the EventHandler element; the Action, KeyboardEvent and ActionScene
    // placed directly under the root add none.
    ASSERT_EQ(reader_->getEventHandlers().size(), 1u);
    auto* h = dynamic_cast<cce::CCEEventHandler*>(reader_->getEventHandlers()[0].get());
    ASSERT_NE(h, nullptr);
    // The handler has no action attribute, and the Node inside it is no action, so its list stays
    // empty.
    EXPECT_TRUE(h->m_actions.empty());
    EXPECT_EQ(h->getEventName(), "onTouch");
    // an element of another kind inside a handler has no node to attach to
    ASSERT_NE(node("inside"), nullptr);
    EXPECT_EQ(node("inside")->getParent(), nullptr);
}

TEST_F(EventsTest, KeyNamesGiveTheEnginesCodes) {
    // Where codes run on, the first and last of a run are listed, so a name missing in between
    // would shift the last: KEY_F1 at 47 and KEY_F12 at 47 + 11 = 58, KEY_0 at 76 and KEY_9 at 85,
    // KEY_A at 124 and KEY_Z at 124 + 25 = 149. Names are case-sensitive, and the last three rows
    // give 0.
    const std::pair<const char*, int> cases[] = {
        {"KEY_PAUSE", 1},
        {"KEY_ESCAPE", engine::keycode::KEY_ESCAPE},
        {"KEY_BACK", engine::keycode::KEY_BACK},
        {"KEY_SHIFT", 12},
        {"KEY_CTRL", 14},
        {"KEY_ALT", 16},
        {"KEY_MENU", engine::keycode::KEY_MENU},
        {"KEY_HYPER", 19},
        {"KEY_KP_DELETE", 46},
        {"KEY_F1", 47},
        {"KEY_F12", 58},
        {"KEY_SPACE", engine::keycode::KEY_SPACE},
        {"KEY_0", 76},
        {"KEY_9", 85},
        {"KEY_AT", 92},
        {"KEY_CAPITAL_A", 93},
        {"KEY_CAPITAL_Z", 118},
        {"KEY_A", 124},
        {"KEY_Z", 149},
        {"KEY_RETURN", engine::keycode::KEY_RETURN},
        {"KEY_ENTER", engine::keycode::KEY_ENTER},
        {"KEY_PLAY", 165},
        {"KEY_RIGHT_SHIFT", 0},
        {"", 0},
        {"key_back", 0},
    };
    for (auto& [name, code] : cases) EXPECT_EQ(cce::getKeyCode(name), code) << name;
}

}  // namespace
