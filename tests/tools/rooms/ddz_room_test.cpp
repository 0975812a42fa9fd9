// Whole Doudizhu hands between the real table scene and the room server with its computer
// players, over TCP and over the WebSocket on 127.0.0.1: deal, calling, doubling, play,
// settlement, the next hand, a reconnection in the middle of a hand, chat.
#include <gtest/gtest.h>

#include <map>

#include "engine/LabelAtlas.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "modules/ddz_classes/BaseGameLayer.h"
#include "modules/ddz_classes/CardRules.h"
#include "modules/ddz_classes/CardSprites.h"
#include "modules/ddz_classes/CardUtils.h"
#include "modules/ddz_classes/GameScene.h"
#include "modules/ddz_classes/LaiziGameLayer.h"
#include "modules/ddz_classes/protocol/NetworkManager.h"
#include "tests/modules/ddz_classes/table/TableTestSupport.h"
#include "tests/tools/rooms/RoomTestSupport.h"
#include "tools/rooms/DdzRoomServer.h"

namespace {

constexpr long long kUser = 1001;

Zone* zoneOf(int id, int type, int ticket = 0, int bet = 1, int maxLose = 100000) {
    static std::map<int, Zone> zones;
    Zone& z = zones[id];
    z.id = id;
    z.type = type;
    z.ticketScore = ticket;
    z.betScore = bet;
    z.maxLoseScore = maxLose;
    std::vector<Zone*>& list = CCEManager::getInstance()->zones;
    if (std::find(list.begin(), list.end(), &z) == list.end()) list.push_back(&z);
    return &z;
}

tools::DdzRoomServer::Options quickOptions() {
    tools::DdzRoomServer::Options o;
    o.seed = 7;
    o.thinkMs = 0;
    // The server waits for the deal to be laid out (the table cannot take the calling before);
    // the tests lay it out in frames well within that.
    o.dealMs = 1500;
    o.turnTimeoutMs = 0;
    o.wildZones = {18};
    return o;
}

class DdzRoomTest : public ddztest::RoomTableFixture {
  protected:
    void SetUp() override {
        RoomTableFixture::SetUp();
        zoneOf(17, 1);
        zoneOf(18, 2);
        zoneOf(19, 1, 50, 10, 2000);
        CCEManager::getInstance()->getUser()->score = 5000;
    }
    void TearDown() override {
        NetworkManager::sharedNetworkManager()->quitRoom();
        testsupport::stepFrames(2);
        if (server_) server_->stop();
        RoomTableFixture::TearDown();
    }

    void startServer(tools::RoomHooks hooks) {
        server_ = std::make_unique<tools::DdzRoomServer>(std::move(hooks), quickOptions());
        ASSERT_TRUE(server_->start());
    }

    BaseGameLayer* table() const {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        if (!s) return nullptr;
        for (engine::Node* n : s->getChildren())
            if (auto* g = dynamic_cast<GameScene*>(n))
                return dynamic_cast<BaseGameLayer*>(g->getCurrentLayer());
        return nullptr;
    }
    static engine::MenuItem* button(BaseGameLayer* t, int tag) {
        auto* b = dynamic_cast<engine::MenuItem*>(t->getButtonMenu()->getChildByTag(tag));
        return b && b->isVisible() ? b : nullptr;
    }
    static int handSize(BaseGameLayer* t) {
        int n = 0;
        for (int s = 0; s < CardUtils::kHandSlots; ++s) n += t->getHand()[s] != 0;
        return n;
    }

    // Launches the table and presses start once the table is up.
    BaseGameLayer* sit(int zone, const std::string& address) {
        DDZGameLauncher().invoke(std::to_string(zone) + " -1 " + address);
        EXPECT_TRUE(testsupport::stepUntil([&] { return table() && button(table(), 411); }, 1200));
        BaseGameLayer* t = table();
        if (t) t->startCallback(button(t, 411));
        return t;
    }

    // The restart offers the start button, after the win popup when there is one.
    bool waitForStart(BaseGameLayer* t) {
        return testsupport::stepUntil(
            [&] {
                if (t->getChildByTag(454)) t->onContinueGame(nullptr);
                return button(t, 411) != nullptr;
            },
            1200);
    }

    // One step of the player's side: answers whatever prompt the table shows. Calls and
    // doubles, takes the hint when following, leads the lowest card, picks the first reading.
    bool act(BaseGameLayer* t) {
        if (auto* panel = t->getChildByTag(458)) {
            for (engine::Node* n : panel->getChildren())
                if (auto* m = dynamic_cast<engine::Menu*>(n))
                    if (auto* item = m->getChildByTag(0)) {
                        static_cast<LaiziGameLayer*>(t)->selectTypeCallback(item);
                        return true;
                    }
        }
        if (auto* call = button(t, 431)) {
            t->robCallback(call);
            return true;
        }
        if (auto* dbl = button(t, 448)) {
            t->doubleCallback(dbl);
            return true;
        }
        engine::MenuItem* chu = button(t, 440);
        if (!chu) return false;
        if (button(t, 442)) {
            t->tishiCallback(nullptr);
            if (!button(t, 440)) return true;  // the hint passed for the player
            if (t->raisedCodes().empty()) {
                t->passCallback(nullptr);
                return true;
            }
            t->chuCallback(chu);
            if (button(t, 440)) t->passCallback(nullptr);  // refused by the table's own check
            return true;
        }
        // A lead: the lowest card alone.
        int lowest = -1;
        for (int s = 0; s < CardUtils::kHandSlots; ++s) {
            int c = t->getHand()[s];
            if (c != 0 && (lowest < 0 || CardUtils::getCardCaclPoint(c) <
                                             CardUtils::getCardCaclPoint(t->getHand()[lowest])))
                lowest = s;
        }
        for (int s = 0; s < CardUtils::kHandSlots; ++s)
            if (auto* c = dynamic_cast<CardSprite*>(t->getOwnCardsNode()->getChildByTag(800 + s)))
                c->setPulled(s == lowest, false);
        t->chuCallback(chu);
        return true;
    }

    // While the own cards are being dealt, fewer card sprites than cards in the hand.
    static bool dealing(BaseGameLayer* t) {
        int sprites = 0;
        for (engine::Node* n : t->getOwnCardsNode()->getChildren())
            sprites += dynamic_cast<CardSprite*>(n) != nullptr;
        return sprites < handSize(t);
    }

    // Steps frames, playing the player's side, until done; a deal is laid out without waiting
    // for the network.
    bool drive(const std::function<bool(BaseGameLayer*)>& done, int frameBudget) {
        for (int i = 0; i < frameBudget; ++i) {
            BaseGameLayer* t = table();
            if (done(t)) return true;
            if (t && dealing(t)) {
                testsupport::stepFrames(1);
                continue;
            }
            if (t) act(t);
            testsupport::stepFrames(1);
            testsupport::waitBriefly();
        }
        return done(table());
    }

    // Plays until the server has settled the given number of hands; stops early (true) when
    // the scene loses its table.
    bool playUntilSettled(int hands, int frameBudget = 40000) {
        return drive([&](BaseGameLayer* t) { return !t || server_->handsSettled() >= hands; }, frameBudget);
    }

    // Plays until the player has made some plays of the running hand.
    bool playUntilHandBelow(int cards) {
        return drive(
            [&](BaseGameLayer* t) {
                return t && t->isPlaying() && t->getLandlord() >= 0 && handSize(t) > 0 && handSize(t) < cards;
            },
            20000);
    }

    std::unique_ptr<tools::DdzRoomServer> server_;
};

// The result floats of a settlement: the own one on the layer, the opponents' on the info node.
struct Floats {
    std::vector<long long> own;
    std::vector<long long> others;
};
Floats resultFloats(BaseGameLayer* t) {
    Floats f;
    auto collect = [](engine::Node* parent, std::vector<long long>& out) {
        for (engine::Node* n : parent->getChildren())
            if (auto* l = dynamic_cast<engine::LabelAtlas*>(n)) {
                const std::string text = l->getString();
                if (text.size() > 1 && (text[0] == '+' || text[0] == '-')) out.push_back(std::stoll(text));
            }
    };
    collect(t, f.own);
    collect(t->getInfoNode(), f.others);
    return f;
}

TEST_F(DdzRoomTest, ClassicHandsOverTcpSettleThroughTheHooksAndTheNextHandFollows) {
    roomtest::FakeService service(kUser, "", 5000);
    startServer(service.hooks());
    BaseGameLayer* t = sit(17, server_->tcpAddress());
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(testsupport::stepUntil([&] { return t->isPlaying() && handSize(t) == 17; }, 1200));
    const int seat = t->getOwnSeat();
    EXPECT_NE(t->getSeatUserId((seat + 1) % 3), 0);  // two computer players seated
    EXPECT_NE(t->getSeatUserId((seat + 2) % 3), 0);

    // the show-cards stake offered during the deal
    {
        engine::LogCapture log;
        engine::MenuItem* show = button(t, 426);
        ASSERT_NE(show, nullptr);
        t->duboCallback(show);
        ASSERT_TRUE(testsupport::stepUntil([&] { return log.contains("onDuboResult"); }, 600));
        EXPECT_TRUE(t->isShown());
    }

    // a chat phrase comes back from the table to the own avatar
    auto* chat = new protocol::RMessageWrapper();
    chat->set_messagetype(protocol::RMessageWrapper::RGameMessage);
    chat->mutable_gamemessage()->set_userid(kUser);
    chat->mutable_gamemessage()->set_content("");
    chat->mutable_gamemessage()->set_contentidx(2);
    chat->mutable_gamemessage()->set_gender(0);
    chat->mutable_gamemessage()->set_sender("me");
    NetworkManager::sharedNetworkManager()->sendRoom(chat);
    ASSERT_TRUE(testsupport::stepUntil([&] { return t->getChildByTag(455) != nullptr; }, 600));

    // a play that does not beat, sent past the table's own check, is refused as a pass
    int lowest = 0;
    ASSERT_TRUE(drive(
        [&](BaseGameLayer*) {
            if (button(t, 442) && !t->target().empty()) {
                lowest = 0;
                for (int s = 0; s < CardUtils::kHandSlots; ++s) {
                    int c = t->getHand()[s];
                    if (c != 0 &&
                        (lowest == 0 || CardUtils::getCardCaclPoint(c) < CardUtils::getCardCaclPoint(lowest)))
                        lowest = c;
                }
                if (!CardRules::canDayu(t->target(), {lowest})) return true;
            }
            return false;
        },
        20000));
    const int before = handSize(t);
    auto* bad = new protocol::RMessageWrapper();
    bad->set_messagetype(protocol::RMessageWrapper::RCardRequest);
    bad->mutable_cardrequest()->set_positionid(seat);
    bad->mutable_cardrequest()->set_tableid(t->getTableId());
    bad->mutable_cardrequest()->set_cardrequesttype(protocol::RCardRequest::CARD_CHU);
    bad->mutable_cardrequest()->mutable_cardchu()->add_card(lowest);
    NetworkManager::sharedNetworkManager()->sendRoom(bad);
    ASSERT_TRUE(
        testsupport::stepUntil([&] { return t->getChildByTag(434) != nullptr && !button(t, 442); }, 600));
    EXPECT_EQ(handSize(t), before);
    bool held = false;
    for (int s = 0; s < CardUtils::kHandSlots; ++s) held = held || t->getHand()[s] == lowest;
    EXPECT_TRUE(held);

    ASSERT_TRUE(playUntilSettled(1));
    ASSERT_EQ(table(), t);
    ASSERT_EQ(service.changes().size(), 1u);
    EXPECT_NE(service.changes()[0], 0);
    EXPECT_EQ(service.coins(), 5000 + service.changes()[0]);
    // the table shows the coins the service now holds
    ASSERT_TRUE(testsupport::stepUntil([&] { return !t->isPlaying(); }, 600));
    EXPECT_EQ(CCEManager::getInstance()->getUser()->score, service.coins());

    // the restart offers the start button again; the next hand is dealt at the same table
    ASSERT_TRUE(waitForStart(t));
    const int tableId = t->getTableId();
    t->startCallback(button(t, 411));
    ASSERT_TRUE(testsupport::stepUntil([&] { return t->isPlaying() && handSize(t) == 17; }, 1200));
    EXPECT_EQ(t->getTableId(), tableId);
    ASSERT_TRUE(playUntilSettled(2));
    EXPECT_EQ(service.changes().size(), 2u);

    // another table: new computer players, a new deal
    ASSERT_TRUE(testsupport::stepUntil([&] { return !t->isPlaying(); }, 600));
    const int before2 = t->getSeatUserId((t->getOwnSeat() + 1) % 3);
    t->changetable();
    ASSERT_TRUE(testsupport::stepUntil([&] { return t->isPlaying() && handSize(t) == 17; }, 1200));
    EXPECT_NE(t->getTableId(), tableId);
    EXPECT_NE(t->getSeatUserId((t->getOwnSeat() + 1) % 3), before2);
}

// On a zone with a ticket the room charges it and reports the net change; the table adds the
// ticket back, so every float shows the hand's result: they add up to 0.
TEST_F(DdzRoomTest, OnAZoneWithATicketTheFloatsShowTheHandsResults) {
    roomtest::FakeService service(kUser, "", 5000);
    tools::RoomHooks hooks = service.hooks();
    hooks.zoneById = roomtest::zoneCatalogue({{19, roomtest::roomZone(19, 10, 50, 2000)}});
    startServer(hooks);
    BaseGameLayer* t = sit(19, server_->tcpAddress());
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(testsupport::stepUntil([&] { return t->isPlaying() && handSize(t) == 17; }, 1200));
    ASSERT_TRUE(playUntilSettled(1));
    ASSERT_EQ(table(), t);
    ASSERT_TRUE(testsupport::stepUntil([&] { return !t->isPlaying(); }, 600));
    const Floats f = resultFloats(t);
    ASSERT_EQ(f.own.size(), 1u);
    ASSERT_EQ(f.others.size(), 2u);
    EXPECT_EQ(f.own[0] + f.others[0] + f.others[1], 0);
    ASSERT_EQ(service.changes().size(), 1u);
    EXPECT_EQ(f.own[0], service.changes()[0] + 50);  // the result, the ticket charged on top
    EXPECT_NE(f.own[0], 0);
    EXPECT_EQ(CCEManager::getInstance()->getUser()->score, service.coins());
}

TEST_F(DdzRoomTest, WildCardHandOverTheWebSocketWithAReconnectionMidHand) {
    startServer(tools::RoomHooks());
    BaseGameLayer* t = sit(18, server_->wsAddress());
    ASSERT_NE(t, nullptr);
    ASSERT_NE(dynamic_cast<LaiziGameLayer*>(t), nullptr);
    ASSERT_TRUE(playUntilHandBelow(15));
    const int seat = t->getOwnSeat();
    std::vector<int> hand;
    for (int s = 0; s < CardUtils::kHandSlots; ++s)
        if (t->getHand()[s] != 0) hand.push_back(t->getHand()[s]);
    std::sort(hand.begin(), hand.end());

    // the player leaves in the middle of the hand: back to the zone list
    t->setQuitting(true);
    NetworkManager::sharedNetworkManager()->quitRoom();
    ASSERT_TRUE(testsupport::stepUntil([&] { return table() == nullptr; }, 1200));
    // back at the table, the running hand is rebuilt
    DDZGameLauncher().invoke("18 -1 " + server_->wsAddress());
    ASSERT_TRUE(testsupport::stepUntil([&] { return table() && button(table(), 411); }, 1200));
    t = table();
    t->startCallback(button(t, 411));
    ASSERT_TRUE(testsupport::stepUntil([&] { return t->isPlaying(); }, 1200));
    EXPECT_EQ(t->getOwnSeat(), seat);
    EXPECT_GE(t->getLandlord(), 0);
    std::vector<int> rebuilt;
    for (int s = 0; s < CardUtils::kHandSlots; ++s)
        if (t->getHand()[s] != 0) rebuilt.push_back(t->getHand()[s]);
    std::sort(rebuilt.begin(), rebuilt.end());
    EXPECT_EQ(rebuilt, hand);
    EXPECT_EQ(server_->handsSettled(), 0);

    ASSERT_TRUE(playUntilSettled(1));
    ASSERT_EQ(table(), t);
    ASSERT_TRUE(testsupport::stepUntil([&] { return !t->isPlaying(); }, 600));
    EXPECT_EQ(CCEManager::getInstance()->getUser()->score, server_->coinsOf(kUser));
    EXPECT_NE(server_->coinsOf(kUser), 10000);

    // and the next hand starts from the restart
    ASSERT_TRUE(waitForStart(t));
    t->startCallback(button(t, 411));
    ASSERT_TRUE(testsupport::stepUntil([&] { return t->isPlaying() && handSize(t) == 17; }, 1200));
}

}  // namespace
