#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "tests/support/TestSupport.h"

using namespace engine;

namespace {

class InputTest : public testsupport::EngineTest {
  protected:
    Scene* scene_ = nullptr;
    // Starts out empty in each test, as GoogleTest builds a new fixture object every time.
    std::vector<std::string> hits_;

    void SetUp() override {
        EngineTest::SetUp();
        scene_ = Scene::create();
        Director::getInstance()->runWithScene(scene_);
        // Runs the frame in which the scene takes over, so nodes added to it are on the running
        // scene.
        testsupport::stepFrames(1);
    }

    // A box that claims touches inside its own bounds.
    Node* box(const std::string& name, Rect r, int z, bool swallow, Node* parent = nullptr) {
        auto* n = Node::create();
        n->setName(name);
        n->setPosition(r.origin);
        n->setContentSize(r.size);
        (parent ? parent : scene_)->addChild(n, z);
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The touch is converted to the node's own space, so the check runs from 0 to the content
        // size whatever the parents' position or scale. Points on the edge count as inside.
        // Returning true claims the touch.
        l->onTouchBegan = [this, n](Touch* t, Event*) {
            Vec2 p = n->convertTouchToNodeSpace(t);
            Size s = n->getContentSize();
            bool in = p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
            if (in) hits_.push_back("began " + n->getName());
            return in;
        };
        // Needs no bounds check, since a touch that wasn't claimed at its start doesn't get here.
        l->onTouchEnded = [this, n](Touch*, Event*) { hits_.push_back("ended " + n->getName()); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
        return n;
    }
};

}  // namespace

TEST_F(InputTest, FrontMostNodeUnderPointClaimsAndSwallows) {
    box("back", Rect(0, 0, 200, 200), 1, true);
    box("front", Rect(50, 50, 100, 100), 2, true);
    // The point lies in both boxes; the higher z order is asked first, and its claim keeps the
    // touch from the back box.
    input::tap(Vec2(60, 60));
    std::vector<std::string> want = {"began front", "ended front"};
    EXPECT_EQ(hits_, want);
    hits_.clear();
    input::tap(Vec2(10, 10));  // only the back box is under this point
    want = {"began back", "ended back"};
    EXPECT_EQ(hits_, want);
}

TEST_F(InputTest, WithoutSwallowingTheTouchReachesNodesBehind) {
    box("back", Rect(0, 0, 200, 200), 1, false);
    box("front", Rect(50, 50, 100, 100), 2, false);
    input::tap(Vec2(60, 60));
    // A tap is a press followed by a release, so both boxes see the start before either sees the
    // end.
    std::vector<std::string> want = {"began front", "began back", "ended front", "ended back"};
    EXPECT_EQ(hits_, want);
}

TEST_F(InputTest, HitTestingGoesThroughParentTransforms) {
    auto* holder = Node::create();
    holder->setPosition(500, 300);
    holder->setScale(2);
    scene_->addChild(holder);
    box("inner", Rect(0, 0, 10, 10), 0, true, holder);
    // With the offset and the scale of 2 the box covers 500 to 520 by 300 to 320. In local units
    // the three taps have x = 2.5, 9.5 and 11, and the last is outside the width of 10.
    input::tap(Vec2(505, 305));
    input::tap(Vec2(519, 319));
    input::tap(Vec2(522, 300));
    std::vector<std::string> want = {"began inner", "ended inner", "began inner", "ended inner"};
    EXPECT_EQ(hits_, want);
}

TEST_F(InputTest, InvisibleAncestorAndOffSceneNodesGetNothing) {
    auto* holder = Node::create();
    scene_->addChild(holder);
    box("hidden", Rect(0, 0, 100, 100), 0, true, holder);
    holder->setVisible(false);
    input::tap(Vec2(10, 10));
    EXPECT_TRUE(hits_.empty());
    holder->setVisible(true);
    // Holds the node while it has no parent. Removal with false keeps the listener of the box
    // inside, so it works again once the holder is back.
    holder->retain();
    holder->removeFromParentAndCleanup(false);
    input::tap(Vec2(10, 10));
    EXPECT_TRUE(hits_.empty());
    scene_->addChild(holder);
    holder->release();
    input::tap(Vec2(10, 10));
    // One tap gives two entries, began and ended.
    EXPECT_EQ(hits_.size(), 2u);
}

TEST_F(InputTest, RemovingTheNodeDuringDispatchIsSafe) {
    Node* n = box("gone", Rect(0, 0, 100, 100), 0, true);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [n](Touch*, Event*) {
        n->removeFromParent();
        return true;
    };
    // Priority -1 runs ahead of scene graph listeners, so the node is already removed when the
    // turn of its own listener comes, and that listener must not be called.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(l, -1);
    input::tap(Vec2(10, 10));
    EXPECT_TRUE(hits_.empty());
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

// Negative priorities run first, then scene graph listeners, then positive ones, whatever the
// order of adding. The back key is stopped at the graph listener, so "late" hears only the menu
// key.
TEST_F(InputTest, FixedPriorityOrderAndKeyboardStopPropagation) {
    std::vector<std::string> order;
    auto* d = Director::getInstance()->getEventDispatcher();
    auto* late = EventListenerKeyboard::create();
    late->onKeyReleased = [&](int k, Event*) { order.push_back("late " + std::to_string(k)); };
    d->addEventListenerWithFixedPriority(late, 5);
    auto* node = Node::create();
    scene_->addChild(node);
    auto* graph = EventListenerKeyboard::create();
    graph->onKeyReleased = [&](int k, Event* e) {
        order.push_back("graph");
        if (k == keycode::KEY_BACK) e->stopPropagation();
    };
    d->addEventListenerWithSceneGraphPriority(graph, node);
    auto* early = EventListenerKeyboard::create();
    early->onKeyReleased = [&](int, Event*) { order.push_back("early"); };
    d->addEventListenerWithFixedPriority(early, -5);
    input::keyRelease(keycode::KEY_BACK);
    input::keyRelease(keycode::KEY_MENU);
    std::vector<std::string> want = {"early", "graph", "early", "graph", "late 18"};
    EXPECT_EQ(order, want);
}

TEST_F(InputTest, AllAtOnceGetsUnswallowedTouches) {
    std::vector<int> got;
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [&](const std::vector<Touch*>& ts, Event*) { got.push_back(int(ts.size())); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(all, scene_);
    box("b", Rect(0, 0, 50, 50), 1, true);
    input::touchDown(Vec2(10, 10), 1);
    input::touchDown(Vec2(300, 300), 2);
    // The 1 is the number of touches in the single call, not a touch id: the first touch was
    // swallowed by the box and only the second, outside it, came through.
    EXPECT_EQ(got, (std::vector<int>{1}));
}

TEST_F(InputTest, ListenersLeaveWithTheirNodeOnly) {
    auto* d = Director::getInstance()->getEventDispatcher();
    size_t before = d->listenerCount();
    // a listener taken off one node and put on another follows the second
    RefPtr<Node> first(box("first", Rect(0, 0, 100, 100), 0, true));
    Node* second = box("second", Rect(200, 0, 100, 100), 0, true);
    RefPtr<EventListenerTouchOneByOne> moved(EventListenerTouchOneByOne::create());
    moved->onTouchBegan = [this](Touch*, Event*) {
        hits_.push_back("moved");
        return false;
    };
    d->addEventListenerWithSceneGraphPriority(moved.get(), first.get());
    d->removeEventListener(moved.get());
    d->addEventListenerWithSceneGraphPriority(moved.get(), second);
    // one of the first node's listeners removed and freed before the node goes
    auto* dropped = EventListenerKeyboard::create();
    d->addEventListenerWithSceneGraphPriority(dropped, first.get());
    d->removeEventListener(dropped);
    first->removeFromParent();
    first = nullptr;
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(d->listenerCount(), before + 2);
    input::tap(Vec2(210, 10));
    EXPECT_EQ(hits_, (std::vector<std::string>{"moved", "began second", "ended second"}));

    // freeing one listener frees another node whose own listeners go with it, in the middle of
    // removing the first node's listeners
    hits_.clear();
    RefPtr<Node> owner(Node::create());
    RefPtr<Node> inner(Node::create());
    auto* holds = EventListenerKeyboard::create();
    holds->onKeyPressed = [keep = inner](int, Event*) {};
    d->addEventListenerWithSceneGraphPriority(holds, owner.get());
    d->addEventListenerWithSceneGraphPriority(EventListenerKeyboard::create(), inner.get());
    d->addEventListenerWithSceneGraphPriority(EventListenerKeyboard::create(), owner.get());
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(d->listenerCount(), before + 5);
    inner = nullptr;
    owner = nullptr;
    EXPECT_EQ(d->listenerCount(), before + 2);
}

// A touch in progress names the nodes that took it, front-most first, up to the one that
// swallowed it.
TEST_F(InputTest, ATouchNamesTheNodesThatTookIt) {
    struct Case {
        const char* name;
        bool frontSwallows;
        Vec2 at;
        std::vector<std::string> takers;
    };
    const Case cases[] = {
        {"front swallows", true, Vec2(60, 60), {"front"}},
        {"front lets it through", false, Vec2(60, 60), {"front", "back"}},
        {"beside the front box", true, Vec2(10, 10), {"back"}},
        {"beside both", true, Vec2(500, 500), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildren();
        box("back", Rect(0, 0, 200, 200), 1, false);
        box("front", Rect(50, 50, 100, 100), 2, c.frontSwallows);
        input::touchDown(c.at, 3);
        std::vector<std::string> names;
        for (Node* n : input::touchTakers(3)) names.push_back(n ? n->getName() : "null");
        input::touchCancel(3);
        EXPECT_EQ(names, c.takers);
        EXPECT_TRUE(input::touchTakers(3).empty());
    }
}
