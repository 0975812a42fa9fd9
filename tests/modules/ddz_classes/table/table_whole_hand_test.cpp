// Whole hands over TCP against the scripted room peer: the peer sends every server message of a
// hand (seating, the deal, the show-cards stake, calling and robbing, doubling, plays and passes,
// the settlement) and checks every request the table sends back, exactly; the test taps the
// table's buttons as a player would and steps frames for time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "modules/ddz_classes/BaseGameLayer.h"
#include "modules/ddz_classes/CardSprites.h"
#include "modules/ddz_classes/GameBarLayer.h"
#include "modules/ddz_classes/GameScene.h"
#include "modules/ddz_classes/LaiziGameLayer.h"
#include "modules/ddz_classes/NormalGameLayer.h"
#include "tests/modules/ddz_classes/table/TableTestSupport.h"
#include "tools/room_peer/RoomMessages.h"

namespace msg = roompeer::ddz;
using roompeer::RoomScript;

namespace {

const int kUser = 1001;
const int kTable = 3;

Zone* zoneOf(int id, int type) {
    static std::map<int, Zone> zones;
    Zone& z = zones[id];
    z.id = id;
    z.type = type;
    z.ticketScore = 0;
    z.maxLoseScore = 1000;
    std::vector<Zone*>& list = CCEManager::getInstance()->zones;
    if (std::find(list.begin(), list.end(), &z) == list.end()) list.push_back(&z);
    return &z;
}

engine::Node* named(engine::Node* root, const std::string& name) {
    engine::Node* found = nullptr;
    root->visit([&](engine::Node* n) {
        if (!found && n->getName() == name) found = n;
    });
    return found;
}

const std::vector<std::string> kOpponents = {msg::player(1, 2002, "ann", 800, 1),
                                             msg::player(2, 3003, "bob", 900, 0)};

class WholeHandTest : public ddztest::RoomTableFixture {
  protected:
    void SetUp() override {
        RoomTableFixture::SetUp();
        zoneOf(17, 1);
        zoneOf(18, 2);
    }
    void TearDown() override {
        EXPECT_TRUE(peer_->failures().empty()) << ::testing::PrintToString(peer_->failures());
        RoomTableFixture::TearDown();
    }
    BaseGameLayer* table() const {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        if (!s) return nullptr;
        for (engine::Node* n : s->getChildren())
            if (auto* g = dynamic_cast<GameScene*>(n))
                return dynamic_cast<BaseGameLayer*>(g->getCurrentLayer());
        return nullptr;
    }
    BaseGameLayer* launch(int zone) {
        DDZGameLauncher().invoke(std::to_string(zone) + " -1 " + peer_->address());
        EXPECT_TRUE(testsupport::stepUntil([&] { return table() != nullptr; }, 1200));
        return table();
    }
    void step(float seconds) { testsupport::stepFrames(static_cast<int>(seconds * 60 + 0.5f)); }
    // Waits until the peer has taken n requests in all (it checks each against its script).
    void waitRequests(size_t n) {
        ASSERT_TRUE(testsupport::stepUntil([&] { return peer_->received().size() >= n; }, 1200))
            << "request " << n << " never came";
    }
    template <class Pred>
    void waitFor(Pred pred, const char* what) {
        ASSERT_TRUE(testsupport::stepUntil(pred, 1200)) << what;
    }
    static engine::MenuItem* button(BaseGameLayer* t, int tag) {
        return dynamic_cast<engine::MenuItem*>(t->getButtonMenu()->getChildByTag(tag));
    }
    void tapButton(BaseGameLayer* t, int tag) {
        engine::MenuItem* b = button(t, tag);
        ASSERT_NE(b, nullptr) << "no button " << tag;
        ASSERT_TRUE(engine::input::tapNode(b)) << "button " << tag;
    }
    static CardSprite* card(BaseGameLayer* t, int slot) {
        return dynamic_cast<CardSprite*>(t->getOwnCardsNode()->getChildByTag(800 + slot));
    }
    static int slotOf(BaseGameLayer* t, int code) {
        for (int s = 0; s < 20; ++s)
            if (t->getHand()[s] == code) return s;
        return -1;
    }
    static int cardsInHand(BaseGameLayer* t) {
        int n = 0;
        for (int s = 0; s < 20; ++s)
            if (t->getHand()[s] != 0) ++n;
        return n;
    }
    static int spritesInHand(BaseGameLayer* t) {
        int n = 0;
        for (int s = 0; s < 20; ++s)
            if (card(t, s)) ++n;
        return n;
    }
    static int raised(BaseGameLayer* t) {
        int n = 0;
        for (int s = 0; s < 20; ++s)
            if (CardSprite* c = card(t, s))
                if (c->isPulled()) ++n;
        return n;
    }
    void raise(BaseGameLayer* t, const std::vector<int>& codes) {
        for (int code : codes) {
            int s = slotOf(t, code);
            ASSERT_GE(s, 0) << code;
            ASSERT_NE(card(t, s), nullptr);
            card(t, s)->setPulled(true, false);
        }
    }
};

// Normal hand, own seat 0 with ann on the right (1) and bob on the left (2): the player takes
// the show-cards stake, calls, is robbed, takes the landlord back at the end of calling, doubles,
// leads a three, hints and passes against a king, passes through the hint against a bomb, turns
// auto-play on and off, loses the hand and starts again.
TEST_F(WholeHandTest, NormalHandFromTheDealToTheRestart) {
    const msg::Cards hand = {3, 4, 17, 5, 18, 6, 19, 7, 20, 8, 21, 9, 22, 10, 23, 11, 24};
    peer_->queue(
        RoomScript()
            .expectLike(msg::enterRequest(kUser, 1))
            .send(msg::enterOk(kTable, 0, 1, kOpponents))
            .waitFor("deal")
            .send(msg::deal(kUser, kTable, 0, hand))
            .expect(msg::duboRequest(kTable, 0, 4))
            .send(msg::duboResult(4))
            .expect(msg::robRequest(0, kTable, true))
            .send(msg::robAction(0, kTable, true, false))
            .send(msg::robAction(1, kTable, true, false))
            .send(msg::robAction(2, kTable, false, true))
            .send(msg::robEnd(kTable, 0, {40, 41, 42}, 0, 2))
            .expect(msg::doubleRequest(kTable, 0, true))
            .send(msg::doubleResult(0, true))
            .send(msg::doubleResult(1, false))
            .send(msg::doubleResult(2, false))
            .waitFor("lead")
            .send(msg::landlordLeads(0))
            .expect(msg::playRequest(0, kTable, {3}))
            .send(msg::play(0, 19, {3}, 13, true))
            .send(msg::play(1, 16, {13}, 13, false))
            .send(msg::pass(2, kTable))
            .expect(msg::passRequest(0, kTable))
            .send(msg::pass(0, kTable))
            .send(msg::play(1, 12, {12, 25, 38, 51}, 6, true))
            .send(msg::pass(2, kTable))
            .expect(msg::passRequest(0, kTable))
            .send(msg::pass(0, kTable))
            .expect(msg::robotRequest(true))
            .expect(msg::robotRequest(false))
            .waitFor("notify")
            .send(msg::robotNotify(kUser))
            .waitFor("end")
            .send(msg::play(1, 11, {28}, 13, true, true))
            .send(msg::cardEnd(kTable, 0, 960, 1,
                               {{0, -2000, "DIZHU_LOSE"}, {1, 1000, "NONGMIN_WIN"}, {2, 1000, "NONGMIN_WIN"}},
                               {{2, {1, 2}}}))
            .expectLike(msg::enterRequest(kUser, 1))
            .send(msg::enterOk(kTable, 0, 1, kOpponents)));
    BaseGameLayer* t = launch(17);
    ASSERT_NE(dynamic_cast<NormalGameLayer*>(t), nullptr);
    size_t requests = 0;

    // seating
    tapButton(t, 411);
    waitRequests(++requests);
    waitFor([&] { return t->getAvatarMenu()->getChildByTag(415) != nullptr; }, "seated");
    EXPECT_EQ(t->getOwnSeat(), 0);
    EXPECT_NE(t->getAvatarMenu()->getChildByTag(414), nullptr);
    EXPECT_NE(t->getAvatarMenu()->getChildByTag(415), nullptr);
    EXPECT_EQ(t->getMultiple(), 15);

    // the deal, and the show-cards stake offered while it runs (4 at first)
    peer_->release("deal");
    waitFor([&] { return button(t, 426) && button(t, 426)->isVisible(); }, "the stake button");
    tapButton(t, 426);
    waitRequests(++requests);
    waitFor([&] { return t->getMultiple() == 60; }, "the stake of 4");
    step(6.0f);
    EXPECT_EQ(cardsInHand(t), 17);
    EXPECT_EQ(spritesInHand(t), 17);

    // calling starts at seat 0: call; ann robs; bob passes
    tapButton(t, 431);
    waitRequests(++requests);
    waitFor([&] { return button(t, 448) != nullptr; }, "the double prompt");
    EXPECT_EQ(t->getMultiple(), 480);  // robbed x2, bottom cards x2, own landlord x2
    EXPECT_EQ(t->getLandlord(), 0);
    EXPECT_EQ(cardsInHand(t), 20);
    tapButton(t, 448);
    waitRequests(++requests);
    waitFor([&] { return t->getMultiple() == 960; }, "the double");

    // the bottom cards drop, then the landlord leads the three
    step(2.5f);
    peer_->release("lead");
    waitFor([&] { return button(t, 440) != nullptr; }, "the play button");
    EXPECT_EQ(button(t, 441), nullptr);  // leading: no pass
    raise(t, {3});
    tapButton(t, 440);
    waitRequests(++requests);
    waitFor([&] { return button(t, 441) != nullptr; }, "ann's king to answer");
    // own cards left the hand with the result
    EXPECT_EQ(slotOf(t, 3), -1);
    EXPECT_EQ(cardsInHand(t), 19);
    EXPECT_EQ(spritesInHand(t), 19);
    auto* annCount = dynamic_cast<engine::LabelAtlas*>(t->getChildByTag(630));
    ASSERT_NE(annCount, nullptr);
    EXPECT_EQ(annCount->getString(), "16");
    ASSERT_NE(button(t, 441), nullptr);
    ASSERT_NE(button(t, 442), nullptr);
    tapButton(t, 442);  // the hint raises one card that beats the king
    step(0.2f);
    EXPECT_EQ(raised(t), 1);
    tapButton(t, 441);  // pass, although cards are raised
    waitRequests(++requests);
    EXPECT_EQ(raised(t), 0);
    EXPECT_EQ(cardsInHand(t), 19);

    // ann's bomb doubles the multiple; nothing beats it: the hint passes
    waitFor([&] { return t->getChildByTag(443) != nullptr; }, "nothing to beat the bomb");
    EXPECT_EQ(t->getMultiple(), 1920);
    ASSERT_NE(button(t, 440), nullptr);
    EXPECT_FALSE(button(t, 440)->isEnabled());
    EXPECT_NE(t->getChildByTag(443), nullptr);
    tapButton(t, 442);
    waitRequests(++requests);
    waitFor([&] { return t->getChildByTag(443) == nullptr; }, "the pass taken");

    // auto-play on from the top bar, off again from its own button; the room turns it on
    engine::Node* robot = named(t, "robotBtn");
    ASSERT_NE(robot, nullptr);
    ASSERT_TRUE(robot->isVisible());
    ASSERT_TRUE(engine::input::tapNode(robot));
    waitRequests(++requests);
    EXPECT_NE(button(t, 449), nullptr);
    tapButton(t, 449);
    waitRequests(++requests);
    EXPECT_EQ(button(t, 449), nullptr);
    peer_->release("notify");
    waitFor([&] { return button(t, 449) != nullptr; }, "auto-play from the room");

    // ann goes out: the settlement caps the landlord's loss at twice the zone's 1000
    peer_->release("end");
    waitFor([&] { return !t->isPlaying(); }, "the settlement");
    EXPECT_EQ(CCEManager::getInstance()->getUser()->score, 3000);
    EXPECT_NE(t->getChildByTag(451), nullptr);  // bob's remaining cards
    EXPECT_EQ(spritesInHand(t), 0);
    step(4.2f);
    EXPECT_EQ(t->getMultiple(), 15);
    EXPECT_EQ(t->getLandlord(), -1);
    EXPECT_EQ(button(t, 449), nullptr);
    ASSERT_TRUE(button(t, 411)->isVisible());
    EXPECT_TRUE(t->getAvatarMenu()->getChildren().empty());

    // and again
    tapButton(t, 411);
    waitRequests(++requests);
    waitFor([&] { return t->getAvatarMenu()->getChildren().size() == 2u; }, "seated again");
    EXPECT_TRUE(peer_->waitForScripts());
}

}  // namespace
