#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "framework/cce/CCEComponent.h"
#include "tests/support/TestSupport.h"

TEST(RegistryTest, CreatesAControllerOfAnotherLibraryByName) {
    CCEComponent* c = CCEComponent::createObject("RegisteredController");
    ASSERT_NE(c, nullptr);
    EXPECT_NE(dynamic_cast<cce::CCEController*>(c), nullptr);
    EXPECT_EQ(c->GetClassInfo()->m_className, "RegisteredController");
    EXPECT_EQ(c->getReferenceCount(), 1u);
    EXPECT_EQ(c->m_reader, nullptr);
    c->release();
}

TEST(RegistryTest, FirstRegistrationOfANameWins) {
    CCEComponent* c = CCEComponent::createObject("RegisteredController");
    ASSERT_NE(c, nullptr);
    // the shadow class registered the same name later: its record was ignored
    EXPECT_EQ(c->GetClassInfo(), CCEComponent::registry().at("RegisteredController"));
    CCEComponent* again = CCEComponent::createObject("RegisteredController");
    EXPECT_EQ(typeid(*c), typeid(*again));
    // typeid names are implementation-defined, so this looks for a part of the name instead of
    // comparing it whole.
    EXPECT_EQ(std::string(typeid(*c).name()).find("Shadow"), std::string::npos);
    again->release();
    c->release();
}

TEST(RegistryTest, UnknownNamesAndMissingFactoriesGiveNull) {
    // The match is exact, down to case and a trailing blank. NoFactoryController does have a
    // record, but its factory is null.
    for (const char* name :
         {"", "registeredcontroller", "RegisteredController ", "NoFactoryController", "Nope"})
        EXPECT_EQ(CCEComponent::createObject(std::string(name)), nullptr) << name;
}

TEST(RegistryTest, BaseComponentRegistersItselfAndNullIsIgnored) {
    size_t before = CCEComponent::registry().size();
    EXPECT_TRUE(Register(nullptr));
    EXPECT_EQ(CCEComponent::registry().size(), before);
    CCEComponent* c = CCEComponent::createObject("CCEComponent");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetClassInfo(), &CCEComponent::ms_classinfo);
    c->release();
}

namespace {

std::vector<std::string> g_updates;

class QuietController : public cce::CCEController {
    CCE_DECLARE_CLASS(QuietController)
};
CCE_IMPLEMENT_CLASS(QuietController)

class TickingController : public cce::CCEController {
    CCE_DECLARE_CLASS(TickingController)
  public:
    void update(float) override { g_updates.push_back("ticking"); }
};
CCE_IMPLEMENT_CLASS(TickingController)

// Derives from a controller with an empty update without declaring itself.
class UndeclaredTicking : public QuietController {
  public:
    void update(float) override { g_updates.push_back("undeclared"); }
};

// Inherits its update from a declared class.
class InheritedTicking : public TickingController {
    CCE_DECLARE_CLASS(InheritedTicking)
};
CCE_IMPLEMENT_CLASS(InheritedTicking)

class ComponentUpdateTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_updates.clear();
    }
};

}  // namespace

TEST_F(ComponentUpdateTest, OnlyControllersWithAnEmptyUpdateAreSkipped) {
    struct Case {
        CCEComponent* component;
        bool updates;
    };
    std::vector<Case> cases = {
        {new QuietController(), false},
        {new TickingController(), true},
        {new UndeclaredTicking(), true},
        {new InheritedTicking(), true},
    };
    auto* scene = engine::Scene::create();
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].component->updatesEachFrame(), cases[i].updates) << i;
        auto* n = engine::Node::create();
        scene->addChild(n);
        n->addComponent(cases[i].component);
        cases[i].component->release();
    }
    engine::Director::getInstance()->runWithScene(scene);
    testsupport::stepFrames(1);  // the scene starts
    g_updates.clear();
    testsupport::stepFrames(2);
    std::vector<std::string> want = {"ticking", "undeclared", "ticking", "ticking", "undeclared", "ticking"};
    EXPECT_EQ(g_updates, want);
}

TEST_F(ComponentUpdateTest, AQuietComponentBesideATickingOneKeepsTheUpdatesGoing) {
    auto* scene = engine::Scene::create();
    auto* n = engine::Node::create();
    scene->addChild(n);
    auto* quiet = new QuietController();
    auto* ticking = new TickingController();
    n->addComponent(quiet);
    n->addComponent(ticking);
    engine::Director::getInstance()->runWithScene(scene);
    testsupport::stepFrames(1);  // the scene starts
    g_updates.clear();
    testsupport::stepFrames(1);
    EXPECT_EQ(g_updates, std::vector<std::string>{"ticking"});
    // removing the ticking one stops them; adding one again starts them
    n->removeComponent(ticking);
    testsupport::stepFrames(1);
    EXPECT_EQ(g_updates.size(), 1u);
    n->addComponent(ticking);
    testsupport::stepFrames(1);
    EXPECT_EQ(g_updates.size(), 2u);
    n->removeComponent(quiet);
    testsupport::stepFrames(1);
    EXPECT_EQ(g_updates.size(), 3u);
    quiet->release();
    ticking->release();
}
