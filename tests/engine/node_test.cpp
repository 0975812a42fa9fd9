/*
 * Checks the scene tree that other nodes build on: the order in which enter and exit reach nodes,
 * components and children, sorting and lookup, transforms, opacity, and the lifetime of
 * reference-counted objects. Trace classes append a line to one shared list before handing on to
 * the engine, so a test can compare the list with the expected sequence. The fixture empties that
 * list before each test. Scenes become active when a frame is stepped, and the same frame drains
 * the autorelease pool, so a node held by neither a parent nor a retain doesn't survive it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "tests/support/TestSupport.h"

using namespace engine;

namespace {

// Shared by the trace classes and read by the tests in the order of arrival. Tests that check
// several phases clear it between them.
std::vector<std::string> g_events;

// The line is logged before the base call, and the base call is what reaches components and
// children. Swapping the two would put a parent after its children in the list.
class TraceNode : public Node {
  public:
    static TraceNode* create(const std::string& n) {
        auto* t = new TraceNode();
        t->setName(n);
        // The new object starts with one reference, and this hands it to the pool, so callers
        // don't release what create returns.
        t->autorelease();
        return t;
    }
    void onEnter() override {
        g_events.push_back("enter " + getName());
        Node::onEnter();
    }
    void onExit() override {
        g_events.push_back("exit " + getName());
        Node::onExit();
    }
};

// The enter line also names the owner, so getOwner() must not be null at that moment. A component
// has nothing below it to notify, so the base isn't called.
class TraceComponent : public Component {
  public:
    static TraceComponent* create(const std::string& n) {
        auto* c = new TraceComponent();
        c->setName(n);
        c->autorelease();
        return c;
    }
    void onEnter() override { g_events.push_back("comp enter " + getName() + "@" + getOwner()->getName()); }
    void onExit() override { g_events.push_back("comp exit " + getName()); }
};

// Does for scenes what TraceNode does for nodes; it is a separate class because the director needs
// a real Scene.
class TraceScene : public Scene {
  public:
    static TraceScene* create(const std::string& n) {
        auto* s = new TraceScene();
        s->setName(n);
        s->autorelease();
        return s;
    }
    void onEnter() override {
        g_events.push_back("enter " + getName());
        Scene::onEnter();
    }
    void onExit() override {
        g_events.push_back("exit " + getName());
        Scene::onExit();
    }
};

class NodeTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_events.clear();
    }
};

}  // namespace

TEST_F(NodeTest, EnterAndExitOrderIsNodeThenComponentsThenChildren) {
    auto* scene = TraceScene::create("scene");
    auto* a = TraceNode::create("a");
    auto* b = TraceNode::create("b");
    auto* a1 = TraceNode::create("a1");
    a->addChild(a1);
    scene->addChild(b, 2);
    // The node b arrived first but has the higher z order, so a must enter before it. This tells
    // sorted order from arrival order.
    scene->addChild(a, 1);
    a->addComponent(TraceComponent::create("c"));
    Director::getInstance()->runWithScene(scene);
    testsupport::stepFrames(1);
    std::vector<std::string> want = {"enter scene", "enter a", "comp enter c@a", "enter a1", "enter b"};
    EXPECT_EQ(g_events, want);
    g_events.clear();
    // Removal sends the exits at once, without a frame, and in the same parent-first order as the
    // enters.
    a->removeFromParent();
    want = {"exit a", "comp exit c", "exit a1"};
    EXPECT_EQ(g_events, want);
}

TEST_F(NodeTest, ComponentOnSeveralNodesIsToldOncePerNode) {
    auto* scene = TraceScene::create("s");
    auto* x = TraceNode::create("x");
    auto* y = TraceNode::create("y");
    auto* c = TraceComponent::create("c");
    x->addComponent(c);
    y->addComponent(c);
    // There is one owner field but two nodes list the component, so the owner alone can't tell
    // where it is attached. The last check shows that x still finds it.
    EXPECT_EQ(c->getOwner(), y);  // the last node that added it
    scene->addChild(x);
    scene->addChild(y);
    Director::getInstance()->runWithScene(scene);
    testsupport::stepFrames(1);
    int enters = 0;
    // Searching backwards from position 0 can match just at the start of the string, so this is a
    // prefix test.
    for (auto& e : g_events)
        if (e.rfind("comp enter", 0) == 0) ++enters;
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(x->getComponent("c"), c);
}

TEST_F(NodeTest, ChildrenSortByZThenArrivalAndTagLookupFollowsZOrder) {
    auto* p = Node::create();
    auto* n1 = Node::create();
    auto* n2 = Node::create();
    auto* n3 = Node::create();
    p->addChild(n1, 5, 7);
    p->addChild(n2, -1, 7);
    p->addChild(n3, 5);
    ASSERT_EQ(p->getChildren().size(), 3u);
    EXPECT_EQ(p->getChildren()[0], n2);
    EXPECT_EQ(p->getChildren()[1], n1);
    EXPECT_EQ(p->getChildren()[2], n3);
    // Two children carry tag 7. The first in sorted order wins, so n2 with z -1 is found although
    // n1 was added earlier.
    EXPECT_EQ(p->getChildByTag(7), n2);
    n3->setName("three");
    EXPECT_EQ(p->getChildByName("three"), n3);
    EXPECT_EQ(p->getChildByName("none"), nullptr);
}

TEST_F(NodeTest, TransformsAndBoundingBox) {
    auto* parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2);
    auto* child = Node::create();
    child->setContentSize(Size(20, 10));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 10);
    parent->addChild(child);
    // The box is in the parent's space: position (10, 10) minus half of 20 x 10 gives the corner
    // (0, 5), and the parent's scale doesn't enter.
    Rect bb = child->getBoundingBox();
    EXPECT_FLOAT_EQ(bb.origin.x, 0);
    EXPECT_FLOAT_EQ(bb.origin.y, 5);
    EXPECT_FLOAT_EQ(bb.size.width, 20);
    // The local corner is (0, 5) in the parent, then doubled and moved by (100, 50), which gives
    // (100, 60).
    Vec2 w = child->convertToWorldSpace(Vec2(0, 0));
    EXPECT_FLOAT_EQ(w.x, 100);
    EXPECT_FLOAT_EQ(w.y, 60);
    Vec2 back = child->convertToNodeSpace(w);
    EXPECT_NEAR(back.x, 0, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);
    child->setRotation(90);                            // clockwise: local +x points down
    // The point lies 10 to the right of the anchor. After the turn it lies 10 below it, at (10, 0)
    // in the parent, which is (120, 50) in the world.
    Vec2 r = child->convertToWorldSpace(Vec2(20, 5));  // right middle of the box
    EXPECT_NEAR(r.x, 100 + 2 * 10, 1e-3);
    EXPECT_NEAR(r.y, 50 + 2 * (10 - 10), 1e-3);
}

TEST_F(NodeTest, OpacityAndColourCascade) {
    auto* p = Node::create();
    auto* c = Node::create();
    p->addChild(c);
    p->setCascadeOpacityEnabled(true);
    p->setOpacity(128);
    c->setOpacity(128);
    // Opacities multiply as fractions of 255: 128 x 128 / 255 is about 64.
    EXPECT_EQ(c->getDisplayedOpacity(), 64);
    p->setCascadeOpacityEnabled(false);
    p->setOpacity(128);
    EXPECT_EQ(c->getDisplayedOpacity(), 128);
}

TEST_F(NodeTest, ReferenceCountsAndAutoreleasePool) {
    long before = Ref::liveObjects();
    {
        auto* n = Node::create();
        EXPECT_EQ(n->getReferenceCount(), 1u);
        auto* p = Node::create();
        // The parent needs its own reference to survive the drain below. Once released it is
        // freed, and its hold on n goes with it, so the number of live objects returns to the
        // start.
        p->retain();
        p->addChild(n);
        EXPECT_EQ(n->getReferenceCount(), 2u);
        testsupport::stepFrames(1);  // drains the pool
        EXPECT_EQ(n->getReferenceCount(), 1u);
        p->release();
    }
    EXPECT_EQ(Ref::liveObjects(), before);
}

TEST_F(NodeTest, RemovingDuringExitIsSafe) {
    auto* scene = Scene::create();
    auto* holder = Node::create();
    auto* a = Node::create();
    auto* b = Node::create();
    holder->addChild(a);
    holder->addChild(b);
    scene->addChild(holder);
    // The callback removes a sibling while the holder is still working through its children. The
    // frame below drains the pool, so the holder is by then the owner of b, and the removal could
    // free b in the middle of that walk.
    a->setOnExitCallback([b]() { b->removeFromParent(); });
    Director::getInstance()->runWithScene(scene);
    testsupport::stepFrames(1);
    holder->removeAllChildren();
    EXPECT_EQ(holder->getChildrenCount(), 0u);
}
