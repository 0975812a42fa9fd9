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

using ddztest::named;
using ddztest::zoneOf;

const int kUser = 1001;
const int kTable = 3;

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
    BaseGameLayer* table() const { return ddztest::runningTable(); }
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
    // The cards of the i-th request the peer took.
    std::vector<int> playedIn(size_t i) {
        auto all = peer_->received();
        if (i >= all.size()) return {};
        const auto& cards = all[i].cardrequest().cardchu().card();
        return std::vector<int>(cards.begin(), cards.end());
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

// Wild-card hand, own seat 0, wild fives: bob (2) calls and takes the landlord, the player
// declines to double, answers bob's pair of 8s with a 9 and a wild five read as a pair of 9s,
// cannot beat ann's bomb and passes; ann goes out, the farmers win, the table starts again.
TEST_F(WholeHandTest, WildCardHandFromTheDealToTheRestart) {
    const msg::Cards hand = {3, 16, 5, 31, 9, 7, 20, 10, 23, 11, 24, 12, 25, 13, 26, 1, 14};
    peer_->queue(
        RoomScript()
            .expectLike(msg::enterRequest(kUser, 1))
            .send(msg::enterOk(kTable, 0, 1, kOpponents))
            .send(msg::deal(kUser, kTable, 0, hand))
            .expect(msg::robRequest(0, kTable, false))
            .send(msg::robAction(0, kTable, false, false))
            .send(msg::robAction(1, kTable, false, false))
            .send(msg::robAction(2, kTable, true, true))
            .send(msg::robEnd(kTable, 2, {40, 41, 42}, 18))
            .expect(msg::doubleRequest(kTable, 0, false))
            .send(msg::doubleResult(0, false))
            .send(msg::doubleResult(1, false))
            .send(msg::doubleResult(2, true))
            .send(msg::landlordLeads(2))
            .send(msg::play(2, 18, {8, 21}, 12, true))
            .expectLike("messagetype: RCardRequest cardrequest { positionid: 0 tableid: 3 "
                        "cardrequesttype: CARD_CHU }")
            .send(msg::typeSelect(0, kTable, {{9, 9, 22, 5}}))
            .expect(msg::playRequest(0, kTable, {9, 22}))
            .send(msg::play(0, 15, {9, 5}, 12, false))
            .send(msg::play(1, 13, {6, 19, 32, 45}, 6, false))
            .send(msg::pass(2, kTable))
            .expect(msg::passRequest(0, kTable))
            .send(msg::pass(0, kTable))
            .waitFor("end")
            .send(msg::play(1, 12, {15}, 13, true, true))
            .send(msg::cardEnd(kTable, 2, 30, 1,
                               {{0, 300, "NONGMIN_WIN"}, {1, 300, "NONGMIN_WIN"}, {2, -600, "DIZHU_LOSE"}}))
            .expectLike(msg::enterRequest(kUser, 1))
            .send(msg::enterOk(kTable, 0, 1, kOpponents)));
    auto* t = dynamic_cast<LaiziGameLayer*>(launch(18));
    ASSERT_NE(t, nullptr);
    size_t requests = 0;
    tapButton(t, 411);
    waitRequests(++requests);
    waitFor([&] { return cardsInHand(t) == 17; }, "the deal");
    step(6.0f);

    // no call; bob calls last and takes the bottom cards; the wild fives lead the hand
    tapButton(t, 430);
    waitRequests(++requests);
    waitFor([&] { return button(t, 447) != nullptr; }, "the double prompt");
    EXPECT_EQ(t->getLandlord(), 2);
    EXPECT_EQ(t->getWild(), 18);
    EXPECT_NE(t->getChildByTag(452), nullptr);
    for (int wild : {5, 31}) {
        CardSprite* c = card(t, slotOf(t, wild));
        ASSERT_NE(c, nullptr);
        EXPECT_LE(c->getLocalZOrder(), 801) << wild;
    }
    EXPECT_EQ(t->getMultiple(), 15);
    tapButton(t, 447);
    waitRequests(++requests);
    EXPECT_EQ(t->getMultiple(), 15);

    // bob's pair of 8s: a 9 with a wild five answers
    waitFor([&] { return button(t, 441) != nullptr; }, "bob's pair to answer");
    EXPECT_EQ(t->getChildByTag(443), nullptr);
    raise(t, {9, 5});
    tapButton(t, 440);
    waitRequests(++requests);
    std::vector<int> sent = playedIn(requests - 1);
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<int>{5, 9}));
    // the room asks which reading: the only one is taken
    waitFor([&] { return t->getChildByTag(458) != nullptr; }, "the readings");
    engine::Menu* menu = ddztest::menuIn(t->getChildByTag(458));
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->getChildByTag(0), nullptr);
    t->selectTypeCallback(menu->getChildByTag(0));
    waitRequests(++requests);

    // ann's bomb doubles the multiple; nothing answers it: pass
    waitFor([&] { return t->getChildByTag(443) != nullptr; }, "nothing to beat the bomb");
    EXPECT_EQ(slotOf(t, 9), -1);
    EXPECT_EQ(slotOf(t, 5), -1);
    EXPECT_EQ(cardsInHand(t), 15);
    EXPECT_EQ(spritesInHand(t), 15);
    EXPECT_EQ(t->getMultiple(), 30);
    tapButton(t, 441);
    waitRequests(++requests);

    // ann goes out: the farmers win
    peer_->release("end");
    waitFor([&] { return !t->isPlaying(); }, "the settlement");
    EXPECT_EQ(CCEManager::getInstance()->getUser()->score, 5300);
    step(4.2f);
    EXPECT_EQ(t->getChildByTag(452), nullptr);
    // the first win of the day shows the best multiple first; continuing offers the start
    engine::Node* popup = t->getChildByTag(454);
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(button(t, 411)->isVisible());
    engine::Menu* popupMenu = ddztest::menuIn(popup);
    ASSERT_NE(popupMenu, nullptr);
    ASSERT_NE(popupMenu->getChildByTag(3), nullptr);
    ASSERT_TRUE(engine::input::tapNode(popupMenu->getChildByTag(3)));
    step(0.1f);
    ASSERT_TRUE(button(t, 411)->isVisible());
    tapButton(t, 411);
    waitRequests(++requests);
    waitFor([&] { return t->getAvatarMenu()->getChildren().size() == 2u; }, "seated again");
    EXPECT_TRUE(peer_->waitForScripts());
}

// Reconnection while calling: the hand comes back and the player robs the caller.
TEST_F(WholeHandTest, ReconnectionWhileCallingGoesOnWithTheRob) {
    const msg::Cards mine = {3, 4, 17, 5, 18, 6, 19, 7, 20, 8, 21, 9, 22, 10, 23, 11, 24};
    peer_->queue(
        RoomScript()
            .expectLike(msg::enterRequest(kUser, 1))
            .send(
                "messagetype: RReconnectResult reconnectresult { reconnectresulttype: TABLENOROB tableid: 4 "
                "positionid: 0 otherplayer { player { " +
                kOpponents[0] + " } player { " + kOpponents[1] +
                " } } lastrobaction { positionid: 2 rob: true } mycards {" + msg::cardList(mine) +
                " } othercardleave { positionid: 1 cardleave: 17 } othercardleave { positionid: 2 "
                "cardleave: 17 } waitactionpositionid: 0 hasjiaodizhu: true dubo: 1 jiabei: false }")
            .expect(msg::robRequest(0, 4, true))
            .send(msg::robAction(0, 4, true, true))
            .send(msg::robEnd(4, 0, {40, 41, 42})));
    BaseGameLayer* t = launch(17);
    tapButton(t, 411);
    waitRequests(1);
    waitFor([&] { return button(t, 431) != nullptr; }, "the rob buttons");
    EXPECT_EQ(t->getTableId(), 4);
    EXPECT_EQ(cardsInHand(t), 17);
    EXPECT_EQ(spritesInHand(t), 17);
    EXPECT_TRUE(t->isPlaying());
    tapButton(t, 431);
    waitRequests(2);
    waitFor([&] { return t->getLandlord() == 0; }, "the landlord");
    EXPECT_EQ(t->getMultiple(), 60);  // robbed after a call x2, own landlord x2
    EXPECT_EQ(cardsInHand(t), 20);
    EXPECT_TRUE(peer_->waitForScripts());
}

// Reconnection in the play phase of a wild-card table: the wild value comes back, and with it
// the answer to the pair of 8s that only a wild card makes.
TEST_F(WholeHandTest, WildReconnectionInPlayTakesTheWildValueBack) {
    const msg::Cards mine = {5, 31, 9, 3, 4, 6, 7, 10, 11, 12, 13, 1, 2};
    peer_->queue(
        RoomScript()
            .expectLike(msg::enterRequest(kUser, 1))
            .send(
                "messagetype: RReconnectResult reconnectresult { reconnectresulttype: TABLEROBBED tableid: 4 "
                "positionid: 1 otherplayer { player { " +
                msg::player(0, 2002, "ann", 800, 1) + " } player { " + msg::player(2, 3003, "bob", 900, 0) +
                " } } lastcardaction { positionid: 0 cards { card: 8 card: 21 } } mycards {" +
                msg::cardList(mine) +
                " } othercardleave { positionid: 0 cardleave: 15 } othercardleave { positionid: 2 "
                "cardleave: 17 } dipai { card: 40 card: 41 card: 42 } dzpositionid: 0 laizi: 18 "
                "waitactionpositionid: 1 dubo: 1 jiabei: true dipaibet: 2 }")
            .expectLike("messagetype: RCardRequest cardrequest { positionid: 1 tableid: 4 cardrequesttype: "
                        "CARD_CHU }"));
    auto* t = dynamic_cast<LaiziGameLayer*>(launch(18));
    ASSERT_NE(t, nullptr);
    tapButton(t, 411);
    waitRequests(1);
    waitFor([&] { return button(t, 442) != nullptr; }, "the own turn");
    EXPECT_EQ(t->getOwnSeat(), 1);
    EXPECT_EQ(t->getWild(), 18);
    EXPECT_NE(t->getChildByTag(452), nullptr);
    EXPECT_EQ(t->getMultiple(), 60);  // doubled 30, bottom cards x2
    EXPECT_EQ(cardsInHand(t), 13);
    for (int wild : {5, 31}) {
        CardSprite* c = card(t, slotOf(t, wild));
        ASSERT_NE(c, nullptr);
        EXPECT_LE(c->getLocalZOrder(), 801) << wild;
    }
    // only a wild card makes a pair above the 8s
    EXPECT_EQ(t->getChildByTag(443), nullptr);
    ASSERT_NE(button(t, 440), nullptr);
    EXPECT_TRUE(button(t, 440)->isEnabled());
    tapButton(t, 442);
    step(0.2f);
    ASSERT_EQ(raised(t), 2);
    tapButton(t, 440);
    waitRequests(2);
    std::vector<int> sent = playedIn(1);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0] == 5 || sent[0] == 31 || sent[1] == 5 || sent[1] == 31)
        << ::testing::PrintToString(sent);
    EXPECT_TRUE(peer_->waitForScripts());
}

// Changing table: the hand is left, the request goes out, the new table seats the player.
TEST_F(WholeHandTest, ChangeTableSeatsThePlayerAtTheNewTable) {
    peer_->queue(RoomScript()
                     .expectLike(msg::enterRequest(kUser, 1))
                     .send(msg::enterOk(kTable, 0, 1, kOpponents))
                     .expect(msg::changeTable(kUser, 1))
                     .send(msg::enterOk(5, 1, 1, {msg::player(0, 4004, "eve", 700, 1)})));
    BaseGameLayer* t = launch(17);
    tapButton(t, 411);
    waitRequests(1);
    waitFor([&] { return t->getAvatarMenu()->getChildren().size() == 2u; }, "seated");
    auto* bar = dynamic_cast<GameBarLayer*>(t->getChildByTag(406));
    ASSERT_NE(bar, nullptr);
    bar->changetableCallback(nullptr);
    EXPECT_TRUE(t->getAvatarMenu()->getChildren().empty());
    EXPECT_FALSE(button(t, 411)->isVisible());
    waitRequests(2);
    waitFor([&] { return t->getTableId() == 5; }, "the new table");
    EXPECT_EQ(t->getOwnSeat(), 1);
    EXPECT_EQ(t->getAvatarMenu()->getChildren().size(), 1u);
    EXPECT_TRUE(peer_->waitForScripts());
}

}  // namespace
