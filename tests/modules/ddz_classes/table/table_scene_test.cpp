// The table scene end to end: launched through its launcher, connected over TCP to the scripted
// room peer, fed room messages through the event queue; what the table sends is read back from
// the peer. Time comes from stepped frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/FunctionFactory.h"
#include "app/GameLaunchers.h"
#include "engine/Input.h"
#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "engine/ui/Text.h"
#include "host/InProcessJavaSide.h"
#include "host/TcpRoomSocket.h"
#include "modules/ddz_classes/BaseGameLayer.h"
#include "modules/ddz_classes/CardSprites.h"
#include "modules/ddz_classes/GameScene.h"
#include "modules/ddz_classes/LaiziGameLayer.h"
#include "modules/ddz_classes/NormalGameLayer.h"
#include "modules/ddz_classes/protocol/NetworkManager.h"
#include "tests/modules/ddz_classes/table/TableTestSupport.h"

using ddztest::feed;
using protocol::RMessageWrapper;

namespace {

using ddztest::named;
using ddztest::zoneOf;

// Looks for an exact text in labels and in text widgets, since dialogs and tables may use either.
// A null root gives false, which lets tests pass scene() while no table scene is running.
bool hasText(engine::Node* root, const std::string& text) {
    bool found = false;
    if (!root) return false;
    root->visit([&](engine::Node* n) {
        if (auto* l = dynamic_cast<engine::Label*>(n))
            if (l->getString() == text) found = true;
        if (auto* t = dynamic_cast<engine::ui::Text*>(n))
            if (t->getString() == text) found = true;
    });
    return found;
}

// Writes the fields of one player without the braces around them, so the same text fits a join
// message and the player list of an enter result.
std::string joinText(int seat, int64_t user, const std::string& name) {
    return "positionid: " + std::to_string(seat) + " userid: " + std::to_string(user) + " nickname: \"" +
           name + "\" score: 800 sex: 1 wincount: 1 runcount: 0 totalcount: 2";
}

// Covers the table before and around a hand: launching, seats, dealing, calling, refusals and the
// ways out. Messages are fed in as if from the room, and the peer records what the table sends.
class TableSceneTest : public ddztest::RoomTableFixture {
  protected:
    // Zone 7 is of type 1 and opens the normal table, zone 8 of type 2 the one with wild cards.
    // Both are registered before any launch, because an unknown zone is turned away.
    void SetUp() override {
        RoomTableFixture::SetUp();
        CCEManager::getInstance()->getUser()->realName = "me";
        zoneOf(7, 1);
        zoneOf(8, 2);
    }

    GameScene* scene() const { return ddztest::runningGameScene(); }
    BaseGameLayer* table() const { return ddztest::runningTable(); }
    // Launches zone z with room id and waits for the table layer to have slid in.
    void launch(int zone, int room = -1) {
        DDZGameLauncher launcher;
        launcher.invoke(std::to_string(zone) + " " + std::to_string(room) + " " + peer_->address());
        // Tests feed messages right after a launch, and those would be lost during the slide. An
        // ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(testsupport::stepUntil([&] { return table() != nullptr; }, 1200));
    }
    // Waits for the peer to have received n frames; the last one.
    RMessageWrapper lastSent(size_t n) {
        // n is only the number to wait for. The result is the newest frame, which differs from the
        // nth when more have arrived, so callers pass the exact count they expect.
        EXPECT_TRUE(testsupport::stepUntil([&] { return peer_->received().size() >= n; }, 1200));
        auto all = peer_->received();
        return all.empty() ? RMessageWrapper() : all.back();
    }
    void step(float seconds) { testsupport::stepFrames(static_cast<int>(seconds * 60 + 0.5f)); }
    // Takes a seat by feeding the room's answer without tapping start. The peer has therefore
    // received nothing yet, and the first frame a test causes is number 1. No opponents are
    // seated.
    void seat(int own = 0) {
        feed("messagetype: REnterResult enterresult { enterresulttype: ROOMOK tableid: 3 positionid: " +
             std::to_string(own) + " dubo: 1 }");
        step(0.1f);
    }
    void deal(const std::string& cards) {
        feed("messagetype: RBeginCardResult begincardresult { userid: 1001 tableid: 3 positionid: 0 " +
             cards + " }");
        // The deal is animated, and the calling opens only after it, so tests can use the sorted
        // hand and the call buttons when this returns.
        step(6.0f);
    }
    static std::string cards(std::initializer_list<int> codes) {
        std::string out;
        for (int c : codes) out += "cards: " + std::to_string(c) + " ";
        return out;
    }
    static engine::MenuItem* button(BaseGameLayer* t, int tag) {
        return dynamic_cast<engine::MenuItem*>(t->getButtonMenu()->getChildByTag(tag));
    }
};

// A launch text holds the zone, the room id and the address. Two items or the unregistered zone 99
// end the launch before anything happens: the same scene keeps running and no connection is made.
TEST_F(TableSceneTest, LauncherNeedsThreeItemsAndAKnownZone) {
    engine::Scene* before = engine::Director::getInstance()->getRunningScene();
    DDZGameLauncher launcher;
    EXPECT_EQ(launcher.invoke("7 -1"), "");
    EXPECT_EQ(launcher.invoke("99 -1 " + peer_->address()), "");
    testsupport::stepFrames(2);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), before);
    EXPECT_EQ(peer_->connections(), 0);
    // registered for the start function under its bus name
    auto names = registerGameLaunchers(fn::FunctionFactory::getInstance());
    EXPECT_NE(std::find(names.begin(), names.end(), "appddz"), names.end());
}

TEST_F(TableSceneTest, ZoneTypeChoosesTheVariant) {
    launch(7);
    EXPECT_NE(dynamic_cast<NormalGameLayer*>(table()), nullptr);
    EXPECT_EQ(scene()->getRoomId(), -1);
    NetworkManager::sharedNetworkManager()->quitRoom();
    // The first table has to be gone before the second launch, or table() would still find it and
    // the wait in launch would end at once.
    ASSERT_TRUE(testsupport::stepUntil([&] { return scene() == nullptr; }, 1200));
    launch(8);
    EXPECT_NE(dynamic_cast<LaiziGameLayer*>(table()), nullptr);
}

TEST_F(TableSceneTest, MessagesDuringTheSlideAreDropped) {
    DDZGameLauncher().invoke("7 -1 " + peer_->address());
    // The scene exists before its table layer does, so this stops in the middle of the slide;
    // scene() is tested first because it is null in the earliest frames.
    ASSERT_TRUE(testsupport::stepUntil([&] { return scene() && scene()->isSliding(); }, 1200));
    feed("messagetype: RPlayerJoin playjoin { " + joinText(1, 2002, "bob") + " }");
    ASSERT_TRUE(testsupport::stepUntil([&] { return table() != nullptr; }, 120));
    // The message fed during the slide is not kept for later. The same text is fed again below and
    // then seats the player, so the first loss was due to its timing and not to its content.
    EXPECT_EQ(table()->getAvatarMenu()->getChildByTag(415), nullptr);
    feed("messagetype: RPlayerJoin playjoin { " + joinText(1, 2002, "bob") + " }");
    step(0.1f);
    EXPECT_NE(table()->getAvatarMenu()->getChildByTag(415), nullptr);  // seat 1 is on the right of seat 0
}

TEST_F(TableSceneTest, StartSeatsAndOpponentsComeAndGo) {
    launch(7);
    BaseGameLayer* t = table();
    ASSERT_NE(button(t, 411), nullptr);
    EXPECT_TRUE(button(t, 411)->isVisible());
    ASSERT_TRUE(engine::input::tapNode(button(t, 411)));
    RMessageWrapper sent = lastSent(1);
    // A plain start asks for a stake of 1. The zone travels as peerid, and a roomId of -1 means no
    // particular room.
    EXPECT_EQ(
        sent.ShortDebugString(),
        "messagetype: REnterRequest enterrequest { userid: 1001 dubo: 1 peerid: 7 roomId: -1 matchId: 0 }");
    EXPECT_FALSE(button(t, 411)->isVisible());
    EXPECT_NE(t->getChildByTag(412), nullptr);  // waiting animation
    feed(
        "messagetype: REnterResult enterresult { enterresulttype: ROOMOK tableid: 3 positionid: 2 dubo: 1 "
        "otherplayer { player { " +
        joinText(0, 2002, "ann") + " } player { " + joinText(1, 3003, "bob") + " } } }");
    step(0.1f);
    EXPECT_EQ(t->getChildByTag(412), nullptr);
    EXPECT_EQ(t->getOwnSeat(), 2);
    // The base is 15 times the stake: 1 gives 15 here, and a stake of 5 gives 75 in the test for
    // the show-hand start.
    EXPECT_EQ(t->getMultiple(), 15);
    // own seat 2: seat 0 is on the right, seat 1 on the left
    EXPECT_EQ(t->caclPosition(0), POSITION_RIGHT);
    EXPECT_EQ(t->caclPosition(1), POSITION_LEFT);
    EXPECT_EQ(t->caclPosition(2), POSITION_SELF);
    auto* left = t->getAvatarMenu()->getChildByTag(414);
    ASSERT_NE(left, nullptr);
    // The avatar carries the player's record as its user object, so this checks that the person,
    // and not just a picture, is on the correct side.
    EXPECT_EQ(dynamic_cast<PlayerRecord*>(left->getUserObject())->player.nickname, "bob");
    EXPECT_NE(t->getAvatarMenu()->getChildByTag(415), nullptr);
    EXPECT_TRUE(hasText(t->getInfoNode(), "ann"));
    EXPECT_EQ(t->getSeatUserId(0), 2002);
    // one leaves: both opponents' widgets go
    feed("messagetype: RPlayerLeave playleave { positionid: 1 userid: 3003 tableid: 3 }");
    step(0.1f);
    EXPECT_TRUE(t->getAvatarMenu()->getChildren().empty());
    EXPECT_TRUE(t->getInfoNode()->getChildren().empty());
    // a seat out of range is ignored
    feed("messagetype: RPlayerJoin playjoin { " + joinText(5, 4004, "eve") + " }");
    step(0.1f);
    EXPECT_TRUE(t->getAvatarMenu()->getChildren().empty());
}

// A join for an occupied seat replaces the player there. Widgets of that side must be removed
// before the new ones are added, while the other side keeps its own.
TEST_F(TableSceneTest, ASeatTakenAgainReplacesThatSideOnly) {
    launch(7);
    BaseGameLayer* t = table();
    seat(0);
    feed("messagetype: RPlayerJoin playjoin { " + joinText(1, 2002, "ann") + " }");
    feed("messagetype: RPlayerJoin playjoin { " + joinText(2, 3003, "bob") + " }");
    step(0.1f);
    ASSERT_NE(t->getAvatarMenu()->getChildByTag(414), nullptr);
    // seat 1 (right) taken again by someone else
    feed("messagetype: RPlayerJoin playjoin { " + joinText(1, 4004, "eve") + " }");
    step(0.1f);
    auto* right = t->getAvatarMenu()->getChildByTag(415);
    auto* left = t->getAvatarMenu()->getChildByTag(414);
    ASSERT_NE(right, nullptr);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(dynamic_cast<PlayerRecord*>(right->getUserObject())->player.nickname, "eve");
    EXPECT_EQ(dynamic_cast<PlayerRecord*>(left->getUserObject())->player.nickname, "bob");
    EXPECT_EQ(t->getAvatarMenu()->getChildren().size(), 2u);
    EXPECT_TRUE(hasText(t->getInfoNode(), "bob"));
    EXPECT_TRUE(hasText(t->getInfoNode(), "eve"));
    EXPECT_FALSE(hasText(t->getInfoNode(), "ann"));
    for (int tag : {418, 419, 420, 421, 422, 423, 424, 425})
        EXPECT_NE(t->getInfoNode()->getChildByTag(tag), nullptr) << tag;
    // Each side has four info widgets, so two sides make 8. The exact total shows that nothing of
    // the replaced player was left behind.
    EXPECT_EQ(t->getInfoNode()->getChildren().size(), 8u);
}

TEST_F(TableSceneTest, NobodyAnsweringTheSeatRequestLeavesAfterThirtySeconds) {
    launch(7);
    ASSERT_TRUE(engine::input::tapNode(button(table(), 411)));
    // The peer has no script and stays silent. Half a second before the limit the table has to be
    // still there, which separates the 30 second time-out from an earlier exit.
    step(29.5f);
    ASSERT_NE(scene(), nullptr);
    ASSERT_TRUE(testsupport::stepUntil([&] { return scene() == nullptr; }, 1200));
}

TEST_F(TableSceneTest, FriendRoomStartsByItselfAfterOneSecond) {
    launch(7, 12);
    BaseGameLayer* t = table();
    // A room id other than -1 means the seat is already agreed, so the start button is hidden and
    // the request goes out on a timer without a tap.
    EXPECT_FALSE(button(t, 411)->isVisible());
    step(1.2f);
    RMessageWrapper sent = lastSent(1);
    EXPECT_EQ(sent.enterrequest().dubo(), 1);
    EXPECT_EQ(sent.enterrequest().roomid(), 12);
}

TEST_F(TableSceneTest, ShowHandStartAndMissingStake) {
    launch(7);
    BaseGameLayer* t = table();
    ASSERT_TRUE(engine::input::tapNode(button(t, 410)));
    // The second start button, 410, asks for a stake of 5 where the plain one asks for 1.
    EXPECT_EQ(lastSent(1).enterrequest().dubo(), 5);
    // a missing dubo counts as 1
    feed("messagetype: REnterResult enterresult { enterresulttype: ROOMOK tableid: 3 positionid: 0 }");
    step(0.1f);
    // An absent number reads as 0 in a protocol message. Used as it is, it would make the multiple
    // 0, so the table counts it as 1.
    EXPECT_EQ(t->getMultiple(), 15);
    feed("messagetype: RDuboResult duboresult { dubo: 5 }");
    step(0.1f);
    EXPECT_EQ(t->getMultiple(), 75);
}

// Goes from the deal through the calling. The order of the hand is big joker, small joker, twos,
// then the rest.
TEST_F(TableSceneTest, DealSortsTheHandAndCallingStartsAtSeatZero) {
    launch(7);
    BaseGameLayer* t = table();
    seat(0);
    // big joker, small joker, three twos (2, 15, 28) and twelve other cards
    deal(cards({3, 15, 54, 4, 28, 5, 53, 6, 2, 7, 8, 9, 10, 11, 12, 16, 17}));
    const int* hand = t->getHand();
    EXPECT_EQ(hand[0], 54);
    EXPECT_EQ(hand[1], 53);
    // Equal ranks keep the order in which they were dealt: the twos arrive as 15, 28, 2 and stand
    // in the hand that way, not by code.
    EXPECT_EQ(hand[2], 15);
    EXPECT_EQ(hand[3], 28);
    EXPECT_EQ(hand[4], 2);
    for (int i = 0; i < 17; ++i) EXPECT_NE(t->getOwnCardsNode()->getChildByTag(800 + i), nullptr) << i;
    // Backs are tagged from 700 on the left and from 600 on the right, so 716 and 616 are the
    // seventeenth of each side.
    EXPECT_NE(t->getLeftCardsNode()->getChildByTag(716), nullptr);
    EXPECT_NE(t->getRightCardsNode()->getChildByTag(616), nullptr);
    auto* count = dynamic_cast<engine::LabelAtlas*>(t->getChildByTag(730));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->getString(), "17");
    EXPECT_NE(t->getChildByTag(433), nullptr);
    ASSERT_NE(button(t, 431), nullptr);
    ASSERT_TRUE(engine::input::tapNode(button(t, 431)));
    RMessageWrapper sent = lastSent(1);
    EXPECT_EQ(sent.ShortDebugString(),
              "messagetype: RRobRequest robrequest { positionid: 0 tableid: 3 rob: true }");
    // The call button goes as soon as the request is sent, so the player cannot answer twice while
    // the room has not replied.
    EXPECT_EQ(button(t, 431), nullptr);
    // call, rob, rob
    feed("messagetype: RRobActionResult robactionresult { positionid: 0 tableid: 3 rob: true isend: false }");
    step(0.1f);
    // The first yes is the call and leaves the 15 as it is. The two that follow are robs and
    // double it, to 30 and then to 60.
    EXPECT_EQ(t->getMultiple(), 15);
    feed("messagetype: RRobActionResult robactionresult { positionid: 1 tableid: 3 rob: true isend: false }");
    step(0.1f);
    EXPECT_EQ(t->getMultiple(), 30);
    feed("messagetype: RRobActionResult robactionresult { positionid: 2 tableid: 3 rob: true isend: true }");
    step(0.1f);
    EXPECT_EQ(t->getMultiple(), 60);
}

// A deal the table cannot take whole (a code that names no card, or other than 17 cards) is never
// played: the table takes none of it, offers nothing for the hand the room goes on with, closes
// the room and leaves through the room-error message.
TEST_F(TableSceneTest, ADealThatCannotBeTakenWholeLeavesTheRoomWithTheRoomError) {
    const struct {
        std::vector<int> codes;
        const char* logged;  // null: nothing logged for it
    } cases[] = {
        {{3, 4, 5, 6, 7, 8, 9, 10, 0, 12, 13, 14, 15, 16, 17, 18, 19}, "card error at 8"},
        {{3, 4, 5, 6, 7, 8, 9, 10, 55, 12, 13, 14, 15, 16, 17, 18, 19}, "card error at 8"},
        {{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, -3}, "card error at 16"},
        {{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, nullptr},
        {{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, nullptr},
    };
    int closed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged ? c.logged : std::to_string(c.codes.size()) + " cards");
        launch(7);
        BaseGameLayer* t = table();
        seat(0);
        java_.clearRecords();
        engine::LogCapture log;
        std::string dealt;
        for (int code : c.codes) dealt += "cards: " + std::to_string(code) + " ";
        feed("messagetype: RBeginCardResult begincardresult { userid: 1001 tableid: 3 positionid: 0 " +
             dealt + " }");
        // the room goes on calling: seat 2 passes, seat 0 would be asked next
        feed(
            "messagetype: RRobActionResult robactionresult { positionid: 2 tableid: 3 rob: false isend: "
            "false }");
        step(6.0f);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        }
        auto tracked = java_.callsOf("track");
        EXPECT_TRUE(std::any_of(tracked.begin(), tracked.end(), [](const host::JavaCall& call) {
            return call.argument == "trackCustomKVEvent CardException";
        }));
        EXPECT_FALSE(t->isPlaying());
        EXPECT_EQ(t->getHand()[0], 0);
        EXPECT_EQ(t->getOwnCardsNode()->getChildByTag(800), nullptr);
        EXPECT_EQ(t->getLeftCardsNode()->getChildByTag(700), nullptr);
        EXPECT_EQ(button(t, 430), nullptr);  // no calling
        EXPECT_EQ(button(t, 431), nullptr);
        EXPECT_EQ(t->getChildByTag(433), nullptr);  // no turn clock
        ASSERT_TRUE(testsupport::stepUntil([&] { return peer_->closedConnections() == closed + 1; }, 1200));
        ++closed;
        step(0.5f);  // the close report has arrived: quietly, the message leads out
        ASSERT_NE(scene(), nullptr);
        EXPECT_TRUE(hasText(scene(), "room error"));
        engine::input::tap(engine::Vec2(667, 375));
        ASSERT_TRUE(testsupport::stepUntil([&] { return scene() == nullptr; }, 600));
    }
}

TEST_F(TableSceneTest, RefusalShowsItsMessageAndItsCloseIsQuiet) {
    launch(7);
    // an envelope of type 3 without its result reads as ROOMFULL
    feed("messagetype: REnterResult");
    ASSERT_TRUE(testsupport::stepUntil([&] { return peer_->closedConnections() == 1; }, 1200));
    // The table closes the connection itself after this refusal. The report of that close arrives
    // later and must not cover the refusal's message with one of its own.
    step(0.5f);  // the close report has arrived
    ASSERT_NE(scene(), nullptr);
    EXPECT_TRUE(hasText(scene(), "room full"));
    // closing the dialog goes back to the zone list
    engine::input::tap(engine::Vec2(667, 375));
    step(1.0f);
    ASSERT_EQ(scene(), nullptr);
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    ASSERT_NE(running, nullptr);
}

// The peer answers the start with a refusal that closes the room connection; the refusal's own
// tip or message leads back to the zone list.
TEST_F(TableSceneTest, RefusalsThatCloseLeadBackToTheZoneListThroughTheirMessage) {
    struct Case {
        const char* type;
        const char* text;
        bool tip;  // goes by itself; a message waits for its button
    } cases[] = {{"ROOMLOWSCORE", "low score", true},
                 {"ROOMHIGHTSCORE", "high score", false},
                 {"ROOMERROR", "room error", false}};
    // The peer serves the rounds one after another and its count of closed connections keeps
    // growing, so each round waits for one more than the last.
    int closed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The script is queued before the launch because the connection is made during it. The
        // peer waits for the seat request, sends the refusal and then expects the table to close.
        peer_->queue(roompeer::RoomScript()
                         .expectLike("messagetype: REnterRequest enterrequest { userid: 1001 }")
                         .send(std::string("messagetype: REnterResult enterresult { enterresulttype: ") +
                               c.type + " }")
                         .expectClose());
        launch(7);
        ASSERT_TRUE(engine::input::tapNode(button(table(), 411)));
        ASSERT_TRUE(testsupport::stepUntil([&] { return peer_->closedConnections() == closed + 1; }, 1200));
        ++closed;
        step(0.5f);
        ASSERT_NE(scene(), nullptr);
        EXPECT_TRUE(hasText(scene(), c.text));
        if (c.tip) {
            // Together with the half second above, the tip has been up for about a second and must
            // still be there. It then leads out without a tap.
            step(0.5f);
            EXPECT_NE(scene(), nullptr);  // the tip is read first
        } else {
            // Forty seconds are longer than the 30 second wait for a seat, so that time-out must
            // not take the player away while the message is open.
            step(40.0f);
            ASSERT_NE(scene(), nullptr);  // the message waits for its button
            engine::input::tap(engine::Vec2(667, 375));
        }
        ASSERT_TRUE(testsupport::stepUntil([&] { return scene() == nullptr; }, 600));
        // A wrong request or a missing close would be listed here, so the script was followed to
        // its end.
        EXPECT_TRUE(peer_->failures().empty());
    }
}

// A full table keeps the connection: the message leads out, the start button comes back first.
TEST_F(TableSceneTest, TableFullShowsItsMessageAndStartsAgain) {
    peer_->queue(roompeer::RoomScript()
                     .expectLike("messagetype: REnterRequest enterrequest { userid: 1001 }")
                     .send("messagetype: REnterResult enterresult { enterresulttype: ROOMTABLEFULL }"));
    launch(7);
    BaseGameLayer* t = table();
    ASSERT_TRUE(engine::input::tapNode(button(t, 411)));
    ASSERT_TRUE(testsupport::stepUntil([&] { return hasText(scene(), "table full"); }, 1200));
    EXPECT_EQ(peer_->closedConnections(), 0);
    // Unlike the refusals that close, this one puts the table back into its waiting state: the
    // start button returns and the waiting animation goes, while the message is still open.
    EXPECT_TRUE(button(t, 411)->isVisible());
    EXPECT_EQ(t->getChildByTag(412), nullptr);  // no more waiting
    engine::input::tap(engine::Vec2(667, 375));
    ASSERT_TRUE(testsupport::stepUntil([&] { return scene() == nullptr; }, 600));
}

TEST_F(TableSceneTest, ConnectFailureAsksFirstUnlessQuitting) {
    // Nothing listens on the unused port, so the connection fails and the table layer may not
    // exist; the test therefore watches the scene and its message.
    DDZGameLauncher().invoke("7 -1 socket://127.0.0.1:" + std::to_string(roompeer::RoomPeer::unusedPort()));
    ASSERT_TRUE(testsupport::stepUntil([&] { return scene() && hasText(scene(), "connect failed"); }, 1200));
    engine::input::tap(engine::Vec2(667, 375));
    ASSERT_TRUE(testsupport::stepUntil([&] { return scene() == nullptr; }, 120));
}

TEST_F(TableSceneTest, QuittingLeavesWithoutAMessage) {
    launch(7);
    // With the flag set, the closed connection counts as wanted. No dialog is tapped here, so
    // reaching the end shows that none was waiting for an answer.
    table()->setQuitting(true);
    NetworkManager::sharedNetworkManager()->quitRoom();
    ASSERT_TRUE(testsupport::stepUntil([&] { return scene() == nullptr; }, 1200));
}

// The normal table has no readings to choose from. The message is valid in itself, and dropping it
// means no selection panel is opened.
TEST_F(TableSceneTest, WildCardSelectionIsDroppedAtANormalTable) {
    launch(7);
    feed(
        "messagetype: RCardTypeSelect cardTypeSelect { positionid: 0 tableid: 3 cardchu { card: 5 card: 5 } "
        "}");
    step(0.1f);
    EXPECT_EQ(table()->getChildByTag(458), nullptr);
}

}  // namespace
