// The props shop and the title screen.
#include "modules/fishing/FISHScreens.h"
#include "tests/modules/fishing/FishingTestSupport.h"

using engine::Node;

namespace {

// Opens the shop and title layouts straight on the fixture's scene, without starting the play
// field, so open() is not called and game_ stays null. The tests find a screen's controller among
// the root's components, call it directly, and then compare label texts and stored settings.
class FishingScreenTest : public FishingTest {
  protected:
    // Gives the first component of the type, or null when there is none, so callers assert on the
    // result before using it.
    template <class T>
    T* controllerOf(Node* root) {
        for (engine::Component* c : root->getComponents()) {
            if (auto* t = dynamic_cast<T*>(c)) return t;
        }
        return nullptr;
    }
    std::string text(Node* root, const std::string& name) {
        auto* l = dynamic_cast<engine::Label*>(root->getChildByName(name));
        return l ? l->getString() : "?";
    }
};

TEST_F(FishingScreenTest, TheShopSellsUpTo100OfEachAndWritesTheSettings) {
    auto* ud = engine::UserDefault::getInstance();
    // Prices and money are stored before the layout is opened, because the shop shows them right
    // away.
    ud->setIntegerForKey("zhadanmoney", 10);
    ud->setIntegerForKey("xianjingmoney", 20);
    ud->setIntegerForKey("huojianmoney", 30);
    ud->setInt64ForKey("zongfen", 500);
    ud->setInt64ForKey("daojudefen", 0);
    ud->setIntegerForKey("shop", 1);
    // buy() takes the shop off the scene; this reference keeps the root alive so that its parent
    // can still be checked.
    engine::RefPtr<Node> keep(cce::CCEDirector::addNode(scene_, "layout/shop.cce", nullptr));
    Node* root = keep.get();
    ASSERT_NE(root, nullptr);
    auto* shop = controllerOf<FISHShopController>(root);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(text(root, "zhandanfenLabel"), "10");
    EXPECT_EQ(text(root, "shengyujinbiLabel"), "500");
    // 120 presses stop at the limit of 100, and a press below 0 further down leaves 0.
    for (int i = 0; i < 120; ++i) shop->change(0, 1);
    EXPECT_EQ(shop->quantity(0), 100);
    shop->change(1, -1);
    EXPECT_EQ(shop->quantity(1), 0);
    shop->change(2, 1);
    EXPECT_EQ(text(root, "zhandanLabel"), "100");
    // 500 - 100 * 10 - 1 * 30 = -530: the shop lets the remaining money go below 0.
    EXPECT_EQ(text(root, "shengyujinbiLabel"), "-530");
    shop->buy();
    testsupport::stepFrames(2);
    EXPECT_EQ(ud->getIntegerForKey("shopzhadan"), 100);
    EXPECT_EQ(ud->getIntegerForKey("shophuojian"), 1);
    EXPECT_EQ(ud->getIntegerForKey("shopEnd"), 1);
    // The purchase is booked as a negative amount, 0 - 1030.
    EXPECT_EQ(ud->getInt64ForKey("daojudefen"), -1030);
    EXPECT_EQ(root->getParent(), nullptr);
    // The default of 1 makes a missing key fail, so the 0 must really have been written.
    EXPECT_EQ(ud->getIntegerForKey("shop", 1), 0);
}

TEST_F(FishingScreenTest, TheTitleFishWanderAndTheButtonsBob) {
    Node* root = cce::CCEDirector::addNode(scene_, "layout/main.cce", nullptr);
    ASSERT_NE(root, nullptr);
    size_t fish = 0;
    for (Node* c : root->getChildren()) {
        // A fish is known by its controller or, failing that, by its width of 80.
        if (c->getComponent("FISHActionController") || c->getContentSize().width == 80) ++fish;
    }
    EXPECT_EQ(fish, 2u);
    Node* btn = root->getChildByName("jingdianBtn");
    EXPECT_EQ(btn->getNumberOfRunningActions(), 2u);  // once per wandering fish
    testsupport::stepFrames(90);                      // 1.5 s up, twice over
    // Both actions move the button at the same time, so their 10 units each add up: 400 + 20.
    EXPECT_NEAR(btn->getPositionY(), 400 + 2 * 10, 0.5);
}

}  // namespace
