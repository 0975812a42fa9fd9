// The layout reader: document model, loading, nesting, controllers and the reader's lifetime.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/ParallaxNode.h"
#include "engine/ProgressTimer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "framework/cce/CCEComponent.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "framework/cce/CCETreeDump.h"
#include "tests/framework/cce/LayoutTestSupport.h"

using cce::CCEDirector;
using cce::CCEReader;
using engine::Node;

namespace {

// Counts how many controllers are constructed. The counter runs on from case to case, so a test
// compares it with the value taken before its own load.
class ProbeController : public cce::CCEController {
    CCE_DECLARE_CLASS(ProbeController)
  public:
    static int created;
    ProbeController() { ++created; }
};
int ProbeController::created = 0;
// Makes the class known by its name, which is how a Component element in a layout finds it.
CCE_IMPLEMENT_CLASS(ProbeController)

class OtherController : public cce::CCEController {
    CCE_DECLARE_CLASS(OtherController)
};
CCE_IMPLEMENT_CLASS(OtherController)

// Counts its runs; stands in for the layout event handlers.
class CountingHandler : public cce::CCEEventHandlerBase {
  public:
    // Puts itself into the autorelease pool, so a plain new hands no ownership to the caller;
    // whoever wants the handler past the next drain has to retain it.
    explicit CountingHandler(std::string event, int* runs) : event_(std::move(event)), runs_(runs) {
        autorelease();
    }
    const std::string& getEventName() const override { return event_; }
    void handleActions() override { ++*runs_; }

  private:
    std::string event_;
    // Borrowed: the counter must outlive the handler.
    int* runs_;
};

// A loaded root carries its reader as its user object. Gives null for a null root, a root that is
// no node, and a node without a reader.
CCEReader* readerOf(engine::Ref* root) {
    auto* n = dynamic_cast<Node*>(root);
    return n ? dynamic_cast<CCEReader*>(n->getUserObject()) : nullptr;
}

class ReaderTest : public LayoutTest {};

TEST_F(ReaderTest, SceneRootGetsItsControllerNamedAfterTheClass) {
    write("a.cce", R"(<Scene name="root"><Component name="ProbeController"/><Node name="child"/></Scene>)");
    int before = ProbeController::created;
    auto* scene = dynamic_cast<engine::Scene*>(CCEDirector::load(nullptr, "a.cce", nullptr));
    ASSERT_NE(scene, nullptr);
    // Exactly one, so the controller is not built a second time when it is attached.
    EXPECT_EQ(ProbeController::created, before + 1);
    auto* c = dynamic_cast<ProbeController*>(scene->getComponent("ProbeController"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getName(), "ProbeController");
    // The controller gets the same reader that the root carries, so its lookups see this layout's
    // nodes.
    EXPECT_EQ(c->m_reader, readerOf(scene));
    EXPECT_EQ(c->m_reader->getNode("child")->getParent(), scene);
    // the clean-up node is the last child
    EXPECT_NE(dynamic_cast<cce::CleanUpNode*>(scene->getChildren().back()), nullptr);
}

TEST_F(ReaderTest, OneControllerForEveryNodeThatDeclaresIt) {
    write("a.cce", R"(<Node name="root">
        <Node name="a"><Component name="ProbeController"/></Node>
        <Node name="b"><Component name="ProbeController"/><Component name="OtherController"/></Node>
        <Component/>
    </Node>)");
    int before = ProbeController::created;
    size_t controllers = CCEDirector::getControllerCount();
    CCEReader* reader = CCEReader::create();
    ASSERT_NE(reader->read(nullptr, "a.cce"), nullptr);
    // Names appear once each, in the order first met; the Component without a name leaves no
    // entry.
    EXPECT_EQ(reader->getComponentNames(), (std::vector<std::string>{"ProbeController", "OtherController"}));
    auto* root = dynamic_cast<Node*>(CCEDirector::load(nullptr, "a.cce", nullptr));
    ASSERT_NE(root, nullptr);
    // Reading alone makes no controller: the counter was taken before the read as well, and only
    // the load adds one, although two nodes declare it.
    EXPECT_EQ(ProbeController::created, before + 1);
    // One for each distinct name, not one for each declaration.
    EXPECT_EQ(CCEDirector::getControllerCount(), controllers + 2);
    Node* a = readerOf(root)->getNode("a");
    Node* b = readerOf(root)->getNode("b");
    ASSERT_NE(a->getComponent("ProbeController"), nullptr);
    EXPECT_EQ(a->getComponent("ProbeController"), b->getComponent("ProbeController"));
    EXPECT_EQ(a->getComponent("ProbeController")->getOwner(), b);  // the last node that added it
    EXPECT_NE(b->getComponent("OtherController"), nullptr);
    // The only Component directly under the root has no name and adds nothing.
    EXPECT_TRUE(root->getComponents().empty());
}

TEST_F(ReaderTest, MissingFilesAndClassesAreLoggedAndSkipped) {
    write("a.cce", R"(<Node><Component name="NoSuchController"/><Component name="OtherController"/></Node>)");
    engine::LogCapture log;
    EXPECT_EQ(CCEDirector::load(nullptr, "missing.cce", nullptr), nullptr);
    // The trailing space is part of the logged line.
    EXPECT_TRUE(log.hasLine("can't find cce file missing.cce "));
    Node* parent = Node::create();
    // A failed load gives null and leaves the parent without a new child.
    EXPECT_EQ(CCEDirector::addNode(parent, "missing.cce", nullptr), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0u);

    int data = 7;
    Node* root = CCEDirector::addNode(parent, "a.cce", &data);
    ASSERT_NE(root, nullptr);
    // An unknown class is skipped by itself; the declaration after it still takes effect.
    EXPECT_TRUE(log.hasLine("can't find component NoSuchController "));
    EXPECT_NE(root->getComponent("OtherController"), nullptr);
    EXPECT_EQ(root->getParent(), parent);
    // The third argument of addNode ends up as the root's user data, the same pointer and not a
    // copy of the value.
    EXPECT_EQ(root->getUserData(), &data);

    // Two ways for a file to exist without a root element: no content at all, and nothing but a
    // comment.
    write("empty.cce", "");
    write("noelement.cce", "<!-- nothing -->");
    EXPECT_EQ(CCEDirector::load(nullptr, "empty.cce", nullptr), nullptr);
    EXPECT_EQ(CCEDirector::load(nullptr, "noelement.cce", nullptr), nullptr);
}

TEST_F(ReaderTest, NamesTagsPropertiesAndLists) {
    write("a.cce", R"(<Node name="root">
        <Node name="twice" tag="5"/><Sprite name="twice" tag="5"/>
        <Property key="k" value="first"/><Property key="k" value="second"/>
        <Property key="t" value="true"/><Property key="y" value="yes"/><Property key="T" value="TRUE"/>
        <Property key="one" value="1"/><Property key="empty"/>
        <List name="titles"><Item>a</Item><Item/><Item>b</Item></List>
        <List name="old"><Item>x</Item></List><List name="old"><Item>y</Item></List>
    </Node>)");
    CCEReader* r = CCEReader::create();
    ASSERT_NE(r->read(nullptr, "a.cce"), nullptr);
    EXPECT_NE(r->getSprite("twice"), nullptr);  // the later one
    // Name and tag are overwritten alike, so both lead to the sprite.
    EXPECT_EQ(r->getRefByTag(5), r->getRef("twice"));
    EXPECT_EQ(r->getRef(""), nullptr);
    // Names are compared with their case.
    EXPECT_EQ(r->getRef("Twice"), nullptr);
    EXPECT_EQ(r->getProperty("k"), "second");
    EXPECT_EQ(r->getProperty("missing"), "");
    // A property without a value reads like a missing one, so getProperty cannot tell them apart.
    EXPECT_EQ(r->getProperty("empty"), "");
    // Only "true" and "yes" in lower case count as true here; "TRUE" and "1" do not.
    for (auto [key, expected] : std::vector<std::pair<const char*, bool>>{
             {"t", true}, {"y", true}, {"T", false}, {"one", false}, {"missing", false}})
        EXPECT_EQ(r->getPropertyBoolean(key), expected) << key;
    // An empty item keeps its place as an empty string, so positions in the list match the layout.
    EXPECT_EQ(r->getList("titles"), (std::vector<std::string>{"a", "", "b"}));
    // A second list of the same name replaces the first instead of adding to it.
    EXPECT_EQ(r->getList("old"), (std::vector<std::string>{"y"}));
    EXPECT_TRUE(r->getList("none").empty());
}

TEST_F(ReaderTest, GettersCheckTheKindAndForgetObjectsThatAreGone) {
    write(
        "a.cce",
        R"(<Node name="root"><Node name="plain"/><Sprite name="sprite"/><Label name="label" text="x"/></Node>)");
    auto* root = dynamic_cast<Node*>(CCEDirector::load(nullptr, "a.cce", nullptr));
    ASSERT_NE(root, nullptr);
    // The root is attached to nothing, so without this reference the frame stepped below would
    // free it together with its reader.
    root->retain();
    CCEReader* r = readerOf(root);
    // The object exists in these three lookups but is of another kind; the getter gives null and
    // not a wrongly typed pointer.
    EXPECT_EQ(r->getSprite("plain"), nullptr);
    EXPECT_EQ(r->getLabel("sprite"), nullptr);
    EXPECT_EQ(r->getWidget("plain"), nullptr);
    EXPECT_NE(r->getNode("sprite"), nullptr);
    EXPECT_NE(r->getLabel("label"), nullptr);
    EXPECT_NE(r->getSprite("sprite"), nullptr);
    r->getNode("plain")->removeFromParent();
    // Gives the pool a drain, so the removed node is really deleted before the lookup.
    testsupport::stepFrames(1);
    EXPECT_EQ(r->getRef("plain"), nullptr);  // deleted: no dangling entry
    EXPECT_NE(r->getNode("sprite"), nullptr);
    root->release();
}

TEST_F(ReaderTest, UnknownElementsAreTransparent) {
    write(
        "a.cce",
        R"(<Node name="root"><Group><Sprite name="s"><Whatever><Node name="deep"/></Whatever></Sprite></Group></Node>)");
    CCEReader* r = CCEReader::create();
    auto* root = dynamic_cast<Node*>(r->read(nullptr, "a.cce"));
    ASSERT_NE(root, nullptr);
    // Group makes no node, so the sprite lands on the root; in the same way "deep" passes through
    // Whatever and lands on the sprite.
    EXPECT_EQ(r->getNode("s")->getParent(), root);
    EXPECT_EQ(r->getNode("deep")->getParent(), r->getNode("s"));
}

TEST_F(ReaderTest, AttachRulesForProgressTimersAndParallaxNodes) {
    write("a.cce", R"(<Node name="root">
        <ProgressTimer name="timer"><Sprite name="bar"/></ProgressTimer>
        <ParallaxNode name="p"><Node name="first"/><Node name="far" positionX="10" positionY="20" xRatio="0.5"/></ParallaxNode>
    </Node>)");
    CCEReader* r = CCEReader::create();
    ASSERT_NE(r->read(nullptr, "a.cce"), nullptr);
    auto* timer = dynamic_cast<engine::ProgressTimer*>(r->getNode("timer"));
    ASSERT_NE(timer, nullptr);
    // The sprite becomes the timer's picture and not a child, yet it stays reachable by name
    // through the reader.
    EXPECT_EQ(timer->getSprite(), r->getSprite("bar"));
    EXPECT_EQ(timer->getChildrenCount(), 0u);
    auto* p = dynamic_cast<engine::ParallaxNode*>(r->getNode("p"));
    Node* far = r->getNode("far");
    ASSERT_EQ(far->getParent(), p);
    engine::Vec2 ratio, offset;
    ASSERT_TRUE(p->getParallax(far, &ratio, &offset));
    // The missing y ratio reads 0.
    EXPECT_EQ(ratio, engine::Vec2(0.5f, 0));
    // Under a parallax node the position in the layout becomes the offset of the child.
    EXPECT_EQ(offset, engine::Vec2(10, 20));
    EXPECT_EQ(far->getLocalZOrder(), 2);  // one child before it
}

TEST_F(ReaderTest, NestedReadersKeepTheirOwnDocument) {
    write("inner.cce", R"(<Node name="innerRoot"><Component name="ProbeController"/><Node name="innerChild"/>
        <Property key="p" value="inner"/></Node>)");
    write(
        "outer.cce",
        R"(<Node name="root"><CCEReader src="inner.cce" name="nested" positionX="5"><Node name="under"/></CCEReader>
        <CCEReader><Node name="orphan"/></CCEReader><CCEReader src="missing.cce"><Node name="orphan2"/></CCEReader></Node>)");
    int before = ProbeController::created;
    auto* root = dynamic_cast<Node*>(CCEDirector::load(nullptr, "outer.cce", nullptr));
    ASSERT_NE(root, nullptr);
    CCEReader* outer = readerOf(root);
    EXPECT_EQ(ProbeController::created, before);  // nested declarations make no controller
    Node* nested = outer->getNode("nested");
    ASSERT_NE(nested, nullptr);
    // The nested root hangs in the outer tree and takes name and position from the CCEReader
    // element; its reader is a separate one, as the checks below show.
    EXPECT_EQ(nested->getParent(), root);
    EXPECT_EQ(nested->getPositionX(), 5);
    // Names and properties of the inner file stay with the inner reader, so the same name in both
    // files does not collide.
    EXPECT_EQ(outer->getNode("innerChild"), nullptr);
    EXPECT_EQ(outer->getProperty("p"), "");
    ASSERT_EQ(outer->getChildReaders().size(), 2u);  // none for the one without "src"
    // The two child readers belong to inner.cce and missing.cce, in document order; a file that is
    // not found still leaves a reader behind.
    CCEReader* inner = outer->getChildReaders()[0].get();
    EXPECT_EQ(inner, readerOf(nested));
    EXPECT_NE(inner->getNode("innerChild"), nullptr);
    EXPECT_EQ(inner->getProperty("p"), "inner");
    EXPECT_EQ(outer->getNode("under")->getParent(), nested);
    // Children of an element that produced no node are still built and can be found by name, but
    // they hang nowhere.
    EXPECT_EQ(outer->getNode("orphan")->getParent(), nullptr);
    EXPECT_EQ(outer->getNode("orphan2")->getParent(), nullptr);
}

TEST_F(ReaderTest, IncludeJoinsTheOuterLayout) {
    write("part.cce", R"(<Node name="partRoot"><Component name="OtherController"/><Node name="partChild"/>
        <Property key="from" value="part"/><List name="l"><i>x</i></List></Node>)");
    write(
        "a.cce",
        R"(<Node name="root"><Node name="holder"><Include src="part.cce"><Node name="afterInclude"/></Include>
        <Include src="missing.cce"><Node name="lost"/></Include></Node>
        <IncludeNode src="part.cce" name="box" width="10"><Node name="inBox"/></IncludeNode></Node>)");
    auto* root = dynamic_cast<Node*>(CCEDirector::load(nullptr, "a.cce", nullptr));
    ASSERT_NE(root, nullptr);
    CCEReader* r = readerOf(root);
    root->setContentSize(engine::Size(300, 200));
    Node* holder = r->getNode("holder");
    // Unlike a nested CCEReader, an include registers its properties, lists and names with the
    // including reader.
    EXPECT_EQ(r->getProperty("from"), "part");
    EXPECT_EQ(r->getList("l").size(), 1u);
    // Compared by the parent's name, because a lookup of "partRoot" gives the second copy, the one
    // inside the box.
    EXPECT_EQ(r->getNode("afterInclude")->getParent()->getName(), "partRoot");
    EXPECT_EQ(r->getNode("lost")->getParent(), nullptr);
    Node* box = r->getNode("box");
    ASSERT_NE(box, nullptr);
    // IncludeNode puts a node of its own between the context and the included root, and its
    // children go into that node. Include adds none, so its children go under the included root.
    EXPECT_EQ(box->getParent(), root);
    // the included root of the box's file: partRoot is registered again, inside the box
    EXPECT_EQ(r->getNode("partRoot")->getParent(), box);
    EXPECT_EQ(r->getNode("inBox")->getParent(), box);
    // the component of the included files is on both included roots
    ASSERT_NE(box->getChildByName("partRoot"), nullptr);
    EXPECT_NE(box->getChildByName("partRoot")->getComponent("OtherController"), nullptr);
    ASSERT_NE(holder->getChildByName("partRoot"), nullptr);
    EXPECT_NE(holder->getChildByName("partRoot")->getComponent("OtherController"), nullptr);
}

TEST_F(ReaderTest, IncludeNodeTakesTheContextSize) {
    write("part.cce", R"(<Node name="partRoot" positionType="RightTop" positionX="10" positionY="10"/>)");
    write(
        "a.cce",
        R"(<Node name="root" width="300" height="200"><IncludeNode src="part.cce" name="box" width="10" height="20"/></Node>)");
    CCEReader* r = CCEReader::create();
    ASSERT_NE(r->read(nullptr, "a.cce"), nullptr);
    // The element's own 10 by 20 is overridden by the root's 300 by 200.
    EXPECT_EQ(r->getNode("box")->getContentSize(), engine::Size(300, 200));
    // Measured from the right top corner of the box: 300 - 10 = 290 and 200 - 10 = 190.
    EXPECT_EQ(r->getNode("partRoot")->getPosition(), engine::Vec2(290, 190));
}

TEST_F(ReaderTest, SelfInclusionStopsAtTheNestingDepth) {
    // Three kinds of cycle: a file including itself, two files calling each other through
    // IncludeNode and CCEReader, and a file that includes itself three times. The last one triples
    // the work at each level, so five levels already mean 243 includes, and the depth limit has to
    // stay small enough for it to finish.
    write("self.cce", R"(<Node name="n"><Include src="self.cce"/></Node>)");
    write("ping.cce", R"(<Node><IncludeNode src="pong.cce"/></Node>)");
    write("pong.cce", R"(<Node><CCEReader src="ping.cce"/></Node>)");
    write("fan.cce",
          R"(<Node><Include src="fan.cce"/><Include src="fan.cce"/><Include src="fan.cce"/></Node>)");
    for (const char* file : {"self.cce", "ping.cce", "fan.cce"}) {
        engine::LogCapture log;
        engine::Ref* root = CCEDirector::load(nullptr, file, nullptr);
        // Reaching the limit cuts off the deepest include only; what was built above it is still
        // returned.
        EXPECT_NE(root, nullptr) << file;
        EXPECT_TRUE(log.contains("nested")) << file;
        testsupport::stepFrames(1);
    }
    // a normal load afterwards is not affected
    write("plain.cce", R"(<Node><Include src="leaf.cce"/></Node>)");
    write("leaf.cce", R"(<Node name="leaf"/>)");
    CCEReader* r = CCEReader::create();
    ASSERT_NE(r->read(nullptr, "plain.cce"), nullptr);
    // Shows that the depth count returns to its start after a load that hit the limit.
    EXPECT_NE(r->getNode("leaf"), nullptr);
}

// The fifth text is passed as a C string and therefore ends at its NUL, so two bytes reach the
// file.
TEST_F(ReaderTest, MalformedXmlBuildsWhatTheParserGives) {
    const char* docs[] = {"<Node name=\"a\"><Sprite",
                          "<Node><Node></Node>",
                          "<<<>>>",
                          "<Node name=\"&bad;\"/>",
                          "\xff\xfe\x00garbage",
                          "<Node><Sprite texture=\"\"/><Label texture=\"x\"/></Node>"};
    int i = 0;
    for (const char* d : docs) {
        std::string name = "bad" + std::to_string(i++) + ".cce";
        write(name, d);
        // The result is not looked at, since either null or a partial tree is acceptable.
        CCEDirector::load(nullptr, name, nullptr);  // must not crash or leak
    }
    testsupport::stepFrames(1);
}

TEST_F(ReaderTest, ReaderLivesAsLongAsItsRootAcrossExitAndReentry) {
    write("a.cce", R"(<Layer name="root"><Node name="child"/></Layer>)");
    auto* root = dynamic_cast<Node*>(CCEDirector::load(nullptr, "a.cce", nullptr));
    ASSERT_NE(root, nullptr);
    CCEReader* r = readerOf(root);
    int enters = 0, exits = 0;
    r->addEventHandler(new CountingHandler("onEnter", &enters));
    r->addEventHandler(new CountingHandler("onExit", &exits));
    // Watches the reader without keeping it alive, which a plain pointer could not do once the
    // reader is gone.
    engine::WeakRef<CCEReader> weak(r);
    // Keeps the root through the removals below, so that the reader's life depends on the root and
    // not on the scene.
    root->retain();

    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    testsupport::stepFrames(1);
    scene->addChild(root);
    // The handler runs during addChild itself, as the scene is already running; no frame is
    // needed.
    EXPECT_EQ(enters, 1);
    root->removeFromParent();
    EXPECT_EQ(exits, 1);
    // Time for the pool to free the reader, had leaving the scene released it.
    testsupport::stepFrames(2);
    ASSERT_NE(weak.get(), nullptr);  // still alive after the first exit
    scene->addChild(root);
    EXPECT_EQ(enters, 2);
    EXPECT_NE(weak.get()->getNode("child"), nullptr);
    // removing the clean-up node with the other children keeps the reader too
    root->removeAllChildren();
    testsupport::stepFrames(1);
    EXPECT_NE(weak.get(), nullptr);
    root->removeFromParent();
    // Drops the last reference the test holds; the frame after it drains what the pool still has.
    root->release();
    testsupport::stepFrames(1);
    EXPECT_EQ(weak.get(), nullptr);  // gone with its root
}

TEST_F(ReaderTest, ARootThatDeclaresAComponentIsFreedWithItsReader) {
    write(
        "a.cce",
        R"(<Scene><Component name="OtherController"/><Node><Component name="OtherController"/></Node></Scene>)");
    engine::WeakRef<Node> root;
    engine::WeakRef<CCEReader> reader;
    {
        // Only weak references are kept. Root, controller and reader refer to one another through
        // user object, component and m_reader, so one owning link too many would keep all of them
        // alive past the frame below.
        root = dynamic_cast<Node*>(CCEDirector::load(nullptr, "a.cce", nullptr));
        reader = readerOf(root.get());
        ASSERT_NE(reader.get(), nullptr);
    }
    testsupport::stepFrames(1);  // never attached: the pool lets go
    EXPECT_EQ(root.get(), nullptr);
    EXPECT_EQ(reader.get(), nullptr);
}

TEST_F(ReaderTest, LaterPartsRegisterElementBuilders) {
    // widget, physics, animation and event names are known and build nothing yet
    for (const char* n :
         {"Text", "Button", "PhysicsBody", "Animation", "EventHandler", "MenuItemSprite", "UI"})
        EXPECT_TRUE(CCEReader::isElementKnown(n)) << n;
    EXPECT_FALSE(CCEReader::isElementKnown("Group"));
    write(
        "a.cce",
        R"(<Node name="root"><UI name="t"><Sprite name="inText"/></UI><Gadget name="g" size="3"><Node name="inGadget"/></Gadget></Node>)");
    // At this first read Gadget has no builder and is passed through like any unknown element.
    CCEReader* r = CCEReader::create();
    ASSERT_NE(r->read(nullptr, "a.cce"), nullptr);
    EXPECT_EQ(r->getNode("inText")->getParent(), nullptr);  // "UI" is no unknown element

    engine::Ref* seenContext = nullptr;
    // The builder captures a local variable by reference and the registration outlives this
    // reader, so it has to be taken back before the test returns.
    CCEReader::registerElement("Gadget",
                               [&](CCEReader& reader, engine::Ref* ctx, const tinyxml2::XMLElement& e) {
                                   seenContext = ctx;
                                   Node* n = Node::create();
                                   // The size attribute is stored as the tag only to show that the
                                   // builder sees its own element.
                                   n->setTag(e.IntAttribute("size"));
                                   reader.parseNodeAttributes(ctx, n, e);
                                   reader.addChildNode(ctx, n, e);
                                   return cce::CCEElementResult{n, true};
                               });
    CCEReader* r2 = CCEReader::create();
    ASSERT_NE(r2->read(nullptr, "a.cce"), nullptr);
    EXPECT_EQ(seenContext, r2->getNode("root"));
    EXPECT_EQ(r2->getNode("g")->getTag(), 3);
    // Children of the element go under the node that the builder returns.
    EXPECT_EQ(r2->getNode("inGadget")->getParent(), r2->getNode("g"));
    CCEReader::registerElement("Gadget", nullptr);  // a null builder: transparent again
}

TEST_F(ReaderTest, TreeDescriptionListsKindsNamesPositionsAndSizes) {
    write(
        "a.cce",
        R"(<Node name="root" width="100" height="50"><Sprite name="s" tag="4" positionX="10" positionY="20" visible="false"/>
        <Node/></Node>)");
    auto* root = dynamic_cast<Node*>(CCEDirector::load(nullptr, "a.cce", nullptr));
    ASSERT_NE(root, nullptr);
    // Each level is indented by two spaces; name, tag and the hidden mark appear only where they
    // apply. The clean-up node that a load appends is left out of the listing.
    EXPECT_EQ(cce::describeTree(root),
              "Node \"root\" pos=(0,0) size=(100,50)\n"
              "  Sprite \"s\" tag=4 pos=(10,20) size=(0,0) hidden\n"
              "  Node pos=(0,0) size=(0,0)\n");
}

TEST_F(ReaderTest, ResourceAndPathElements) {
    // The element name of the table's root does not matter: later.cce below uses R and works as
    // well.
    write("strings.cce",
          R"(<Resource><Property key="msg1" value="Hello"/><Property key="n" value="42"/></Resource>)");
    write("a.cce", R"(<Node><Resource name="late" path="later.cce"/><Resource name="tbl" path="strings.cce"/>
        <Resource name="" path="strings.cce"/></Node>)");
    auto* d = CCEDirector::getInstance();
    ASSERT_NE(CCEDirector::load(nullptr, "a.cce", nullptr), nullptr);
    EXPECT_EQ(d->getResource("tbl", "msg1"), "Hello");
    EXPECT_EQ(d->getResourceInt("tbl", "n"), 42);
    // An unknown table reads as an empty string, like a missing key.
    EXPECT_EQ(d->getResource("nope", "msg1"), "");
    // a table whose file was missing is not registered: a later load of it works
    EXPECT_EQ(d->m_resources.count("late"), 0u);
    write("later.cce", R"(<R><Property key="k" value="v"/></R>)");
    d->loadResource("late", "later.cce");
    EXPECT_EQ(d->getResource("late", "k"), "v");
    d->loadResource("late", "strings.cce");  // the first load of a name wins
    EXPECT_EQ(d->getResource("late", "msg1"), "");

    write("paths.cce", R"(<Node><Path value="x;y/;"/></Node>)");
    ASSERT_NE(CCEDirector::load(nullptr, "paths.cce", nullptr), nullptr);
    // The value is split at semicolons. The one at the end adds no empty entry, and "x" gets no
    // slash appended.
    EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths(), (std::vector<std::string>{"x", "y/"}));
}

}  // namespace
