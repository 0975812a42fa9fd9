// The hold'em table end to end: launched through the bus, connected to a scripted server on the
// loopback WebSocket test server, driven by its messages, time from fixed-delta frames.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/CCEManager.h"
#include "app/FunctionFactory.h"
#include "app/GameLaunchers.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Input.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/WebSocket.h"
#include "engine/ui/Widget.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "modules/holdem/DZPKCardSpriteController.h"
#include "modules/holdem/DZPKGameNormalController.h"
#include "modules/holdem/DZPKHelpers.h"
#include "modules/holdem/DZPKPlayerSpriteController.h"
#include "tests/support/TestSupport.h"
#include "tools/testservers/WebSocketServer.h"

using testservers::WsFrame;

namespace {

// A quarter is exact in binary, so added frames meet whole seconds without rounding drift.
constexpr float kDt = 0.25f;  // four frames a second: the 1 s clock ticks on whole seconds

// A sheet of 20 x 20 frames in the test's writable folder, loaded into the frame cache.
void loadSheet(const std::string& dir, const std::vector<std::string>& frames) {
    std::string entries;
    // The frames share one rectangle, so the tests can tell them apart by name but not by their
    // pixels.
    for (const std::string& f : frames)
        entries += "<key>" + f +
                   "</key><dict><key>frame</key><string>{{0,0},{20,20}}</string><key>offset</key>"
                   "<string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key>"
                   "<string>{20,20}</string></dict>";
    // The stream is a temporary that is flushed and closed at the end of this statement. The cache
    // below can therefore read the complete file.
    std::ofstream(dir + "hand.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>"
        << entries
        << "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>"
           "<string>hand.png</string><key>size</key><string>{32,32}</string></dict></dict></plist>";
    // Opaque white RGBA. At 32 x 32 it is large enough to contain the 20 x 20 rectangle of the
    // frames.
    std::vector<unsigned char> px(32 * 32 * 4, 255);
    stbi_write_png((dir + "hand.png").c_str(), 32, 32, 4, px.data(), 32 * 4);
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir + "hand.plist");
}

std::vector<std::string> tableFrames() {
    std::vector<std::string> f = {"card_bg_2.png",
                                  "card_back_2.png",
                                  "icon_chip01.png",
                                  "icon_chip04.png",
                                  "icon_button.png",
                                  "block_player_think1.png",
                                  "block_player_boy.png",
                                  "block_player_girl.png",
                                  "title_zhongji.png",
                                  "icon_status_allin.png",
                                  "icon_status_call.png",
                                  "icon_status_check.png",
                                  "icon_status_raise.png",
                                  "icon_status_thinking.png",
                                  "icon_status_waiting.png",
                                  "title_0_fourkind.png",
                                  "title_0_royalflush.png",
                                  "title_0_straightflush.png",
                                  "card_suit_club_shape.png",
                                  "card_suit_diamond_shape.png",
                                  "card_suit_heart_shape.png",
                                  "card_suit_spade_shape.png"};
    for (const char* name : {"block_chat_line.png", "icon_checkbox1.png", "icon_checkbox2.png",
                             "icon_kiss0.png", "icon_user_boy.png", "icon_user_girl.png"})
        f.push_back(name);
    // Names come from the module's own card mapping, so a changed picture name reaches the sheet
    // by itself. Many repeat, since cards share ranks and suits, but repeated entries describe the
    // same rectangle.
    for (int card = 0; card < 52; ++card) {
        dzpk::CardFace face;
        dzpk::cardFace(card, &face);
        for (const std::string& n : {face.rank, face.suitSmall, face.suitLarge}) f.push_back(n);
    }
    return f;
}

// Pictures the table loads as images rather than frames.
void writeImages(const std::string& dir) {
    // Apart from block_chat_bg1.png these names are in the frame sheet too, because a picture
    // loaded as a file is not looked up among the frames.
    std::vector<unsigned char> px(8 * 8 * 4, 255);
    for (const char* name : {"block_chat_bg1.png", "block_chat_line.png", "block_player_think1.png",
                             "card_back_2.png", "icon_button.png", "icon_chip01.png", "icon_kiss0.png"})
        stbi_write_png((dir + name).c_str(), 8, 8, 4, px.data(), 8 * 4);
}

// Runs a real table against a server on the loopback. SetUp prepares pictures, layouts, one zone
// and the user, launch() opens the table and waits for the socket, and deliver() plays the
// server's part message by message. The tests then look at the nodes and at the texts the server
// received. The zone list of the manager is shared by the process, so it is put back at the end.
class HoldemTableTest : public testsupport::EngineTest {
  protected:
    // With this on, loadSheet and writeImages have to cover the pictures a test makes the table
    // load. A new picture in the table needs its name added there.
    bool failOnMissingResources() const override { return true; }
    void SetUp() override {
        EngineTest::SetUp();
        // The second folder is where the generated sheet and pictures are written just below.
        engine::FileUtils::getInstance()->setSearchPaths(
            {std::string(GH_SOURCE_DIR) + "/tests/fixtures/holdem/", writable_});
        loadSheet(writable_, tableFrames());
        writeImages(writable_);
        cce::CCEDirector::getInstance()->loadResource("dzpk", "layout/dzpk_resource.cce");
        // The server has to run before its url() is put into the zone.
        server_.start();
        CCEManager* m = CCEManager::getInstance();
        // The manager will point at zone_, a member of this fixture. Without the saved list it
        // would keep a dangling pointer after the test.
        savedZones_ = m->zones;
        zone_.id = 3;
        zone_.mode = 1;
        // The path is given with "Game" in the bean's name, which the socket address drops. The
        // first test checks what the server saw.
        zone_.address = server_.url() + "/game/GameDZPokerSocketBean";
        m->zones = {&zone_};
        User& u = *m->getUser();
        // 11 is the own player's id in the messages of these tests, and the token ends up in the
        // socket address.
        u.id = 11;
        u.name = "me";
        u.realName = "Me";
        u.token = "TOK";
        u.gender = 0;
        // An empty scene runs first, so the launcher has a scene to replace or, when it refuses,
        // to leave alone.
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
        testsupport::stepFrames(1, kDt);
    }
    void TearDown() override {
        // The server stops first, and two frames let the client notice the closed socket while the
        // zones and sprite frames it may use still exist.
        server_.stop();
        testsupport::stepFrames(2, kDt);
        CCEManager::getInstance()->zones = savedZones_;
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        EngineTest::TearDown();
    }

    // Launches through the bus and waits for the connection.
    void launch(const std::string& argument = "3 7 ws://elsewhere") {
        fn::FunctionFactory bus;
        registerGameLaunchers(&bus);
        // An empty answer is no proof of success, since a refused launch returns the same. The
        // checks on table_ and on the connection are what show that the table opened.
        ASSERT_EQ(bus.invoke("appdzpk", argument), "");
        testsupport::stepFrames(1, kDt);
        table_ = controllerOf(engine::Director::getInstance()->getRunningScene()->getChildren().empty()
                                  ? nullptr
                                  : engine::Director::getInstance()->getRunningScene()->getChildren()[0]);
        // A failed ASSERT leaves this helper but not the test that called it, so the first failure
        // reported is the one to look at.
        ASSERT_NE(table_, nullptr);
        ASSERT_TRUE(server_.waitForOpen(1));
        // The server can see the connection open before the client does. The client's state moves
        // on while frames are stepped, so both sides are waited for.
        ASSERT_TRUE(testsupport::stepUntil([&] {
            return table_->m_webSocket &&
                   table_->m_webSocket->getReadyState() == engine::WebSocket::State::OPEN;
        }));
    }
    // A copy of what the server has received so far, in order. Pings and receipts are in it too,
    // so the indexes used by the tests count them.
    std::vector<std::string> sent() const {
        std::vector<std::string> out;
        for (const WsFrame& f : server_.received()) out.push_back(f.data);
        return out;
    }
    // Compares whole texts and searches everything received since the server started, not just
    // what followed the last message.
    bool hasSent(const std::string& text) const {
        auto s = sent();
        return std::find(s.begin(), s.end(), text) != s.end();
    }
    // Sends a frame and steps until the client has sent its receipt (pings may come in between).
    void deliver(const std::string& text) {
        // The key "1" of the message is what the client repeats in its receipt, so the expected
        // answer can be built beforehand.
        rapidjson::Document d;
        d.Parse(text.c_str());
        std::string receipt = dzpk::receiptMessage(dzpk::readInt64(d, "1"));
        auto receipts = [&] {
            auto s = sent();
            return std::count(s.begin(), s.end(), receipt);
        };
        // Counted rather than searched for, because a test may use a key twice: info() has key 5,
        // and later messages with key 5 must wait for their own receipt.
        long before = receipts();
        server_.sendAll(WsFrame::text(text));
        // Steps of 1/240 s let the socket work while the table's clock hardly moves, so the
        // seconds counted by the heartbeat tests stay right.
        ASSERT_TRUE(testsupport::stepUntil([&] { return receipts() > before; }, 2000, 1.0f / 240)) << text;
    }
    // Sends a frame that gets no answer and gives it time to arrive.
    void deliverQuiet(const std::string& text, const std::function<bool()>& arrived) {
        // Without a receipt to wait for, the caller has to name a sign that the message has been
        // handled, such as a log line.
        server_.sendAll(WsFrame::text(text));
        ASSERT_TRUE(testsupport::stepUntil(arrived, 2000, 1.0f / 240)) << text;
    }
    // Rounded to the nearest frame: 5.5 s are 22 frames, 3.25 s are 13.
    void seconds(float s) { testsupport::stepFrames(static_cast<int>(s / kDt + 0.5f), kDt); }
    engine::Node* node(const std::string& name) const { return table_->m_reader->getNode(name); }
    // Counts direct children of the table node. Hidden ones count as well, so this tells whether
    // nodes exist, not whether they show.
    int countTagged(int tag) const {
        int n = 0;
        for (engine::Node* c : table_->m_table.get()->getChildren())
            if (c->getTag() == tag) ++n;
        return n;
    }
    // The message box is found by the name of its root anywhere under the table's owner. Null
    // means that no box is open.
    engine::Node* dialog() const {
        engine::Node* found = nullptr;
        table_->getOwner()->visit([&](engine::Node* n) {
            if (n->getName() == "messageRoot") found = n;
        });
        return found;
    }
    // An info message with key 5, six seats and the own player in seat 4. The extra text goes in
    // just before the closing brace, so it must start with a comma unless it is empty.
    static std::string info(const std::string& extra) {
        return "{\"7\":19,\"1\":5,\"5\":0,\"44\":6,\"4\":4" + extra + "}";
    }

    testservers::WebSocketServer server_;
    Zone zone_;
    std::vector<Zone*> savedZones_;
    // Set by launch() and null before it. The table belongs to the scene, not to this fixture.
    DZPKGameNormalController* table_ = nullptr;
};

TEST_F(HoldemTableTest, LaunchBuildsTheAddressAndEveryTypedMessageGetsAReceipt) {
    engine::LogCapture log;
    launch();
    ASSERT_TRUE(server_.waitForTargets(1));
    // The parts come from different places: zone mode 1 with room 7 adds "@7", "Game" is dropped,
    // and the user's token follows as the session id.
    EXPECT_EQ(server_.targets()[0], "/game/DZPokerSocketBean@7;jsessionid=TOK?v=1");
    EXPECT_FALSE(log.contains("TOK"));

    deliver(info(""));
    // The device message goes out along with the first info, ahead of its receipt. After launch()
    // and one info the server therefore holds two texts, and the next one has index 2.
    EXPECT_EQ(sent()[0], "{\"43\":2,\"42\":1,\"7\":\"19\"}");  // device message first
    EXPECT_EQ(sent()[1], "{\"7\":22,\"1\":5}");
    EXPECT_TRUE(log.contains("type == info"));

    log.clear();
    deliver("{\"7\":21,\"1\":9}");  // a server ping: receipt, no log line
    EXPECT_EQ(sent()[2], "{\"7\":22,\"1\":9}");
    EXPECT_FALSE(log.contains("type == ping"));

    // Three texts so far: the device message and the receipts of the info and of the ping.
    size_t n = 3;
    // A receipt depends on the presence of a type, not on the table acting on it: even 40, which
    // has no name, is answered.
    for (int type : {2, 9, 13, 22, 24, 40}) {
        ++n;
        deliver("{\"7\":" + std::to_string(type) + ",\"1\":" + std::to_string(100 + type) + "}");
        EXPECT_EQ(sent().back(), "{\"7\":22,\"1\":" + std::to_string(100 + type) + "}");
    }
    EXPECT_TRUE(log.contains("type == unknown"));  // 40 is outside the table

    log.clear();
    // Without key "7" the type reads as 0, whose name in the table is "type". That explains the
    // log line waited for.
    deliverQuiet("{\"1\":77,\"25\":\"x\"}", [&] { return log.contains("type == type"); });
    deliver("{\"7\":9,\"1\":78}");  // the next answer is the receipt of 78: 77 got none
    EXPECT_EQ(sent().back(), "{\"7\":22,\"1\":78}");
    // Six more from the loop make n = 9, and the receipt of 78 is the tenth. One more would mean
    // that 77 had been answered.
    EXPECT_EQ(sent().size(), n + 1);
}

TEST_F(HoldemTableTest, DefaultTimeoutsSurviveAnInfoWithoutThemPingAfterSixAndFailAfterTwentyOne) {
    launch();
    deliver(info(""));  // no "33"/"34": the defaults 5 and 20 stay
    // The half second keeps each check between two ticks of the 1 s clock. After 5.5 s five ticks
    // have passed, and the ping needs the sixth.
    seconds(5.5f);
    EXPECT_EQ(sent().size(), 2u);
    seconds(1.0f);
    ASSERT_TRUE(server_.waitForReceived(3));
    EXPECT_EQ(sent()[2], "{\"7\":21,\"1\":\"1\"}");
    seconds(1.0f);
    ASSERT_TRUE(server_.waitForReceived(4));
    EXPECT_EQ(sent()[3], "{\"7\":21,\"1\":\"2\"}");  // a ping does not count as server traffic
    // 5.5 + 1 + 1 + 13 = 20.5 s: tick 20 has passed and the limit of 20 is reached but not
    // exceeded. The next second brings tick 21 and the failure.
    seconds(13.0f);
    EXPECT_EQ(dialog(), nullptr);
    seconds(1.0f);
    ASSERT_NE(dialog(), nullptr);
    ASSERT_TRUE(server_.waitForClosed(1));
    size_t before = server_.received().size();
    seconds(10.0f);
    // Ten more seconds would have brought further pings if the heartbeat were still running.
    EXPECT_EQ(server_.received().size(), before);  // nothing more after the failure
    EXPECT_TRUE(table_->m_serverError);
}

TEST_F(HoldemTableTest, InfoTimeoutsAndServerTrafficDriveTheHeartbeat) {
    launch();
    deliver(info(",\"33\":2,\"34\":4"));
    seconds(1.5f);
    // Without this message the ping would leave in the third second, before the check at 3.5 s.
    // Moved to 1.5 s, it leaves in the fourth.
    deliver("{\"7\":9,\"1\":1}");  // traffic moves the time of the last message
    seconds(2.0f);
    EXPECT_EQ(sent().size(), 3u);
    seconds(1.0f);
    ASSERT_TRUE(server_.waitForReceived(4));
    EXPECT_EQ(sent()[3], "{\"7\":21,\"1\":\"1\"}");
    // Now at 6.5 s, more than 4 s after the last message. The unanswered ping has not put the
    // failure off.
    seconds(2.0f);
    EXPECT_NE(dialog(), nullptr);
}

TEST_F(HoldemTableTest, SeatsAreCountedFromTheOwnSeatAndARepeatedInfoReplacesThem) {
    launch();
    deliver(
        info(",\"9\":[{\"2\":21,\"15\":\"ann\",\"4\":2,\"10\":500},{\"2\":22,\"15\":\"bob\",\"4\":6},"
             "{\"2\":23,\"15\":\"cy\",\"4\":9}],\"32\":2"));
    // The own player comes first although the list under "9" does not name it. The listed ones
    // follow in the order of the message.
    ASSERT_EQ(table_->m_players.size(), 4u);
    EXPECT_EQ(table_->Self()->seat, 4);
    EXPECT_EQ(table_->m_players[0]->displaySeat, 0);
    EXPECT_EQ(table_->m_players[1]->displaySeat, 4);  // 2 + 0 - 4 + 6
    EXPECT_EQ(table_->m_players[1]->seatNode.get()->getPosition(), node("chair_6_4")->getPosition());
    // 6 + 0 - 4 + 6 = 8, which wraps around six chairs to 2.
    EXPECT_EQ(table_->m_players[2]->displaySeat, 2);
    EXPECT_EQ(table_->m_players[3]->displaySeat, -1);  // seat 9 of 6 is ignored
    EXPECT_FALSE(table_->m_players[3]->seatNode.get()->isVisible());
    auto* ann = DZPKPlayerSpriteController::of(table_->m_players[1]->seatNode.get());
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(dynamic_cast<engine::Label*>(ann->child("remain_chips_label"))->getString(), "500");
    ASSERT_NE(table_->m_room->dealerButton.get(), nullptr);
    // The dealer is seat 2, so the button stands at ann's chair as displayed, chair 4, and not at
    // chair 2.
    EXPECT_EQ(table_->m_room->dealerButton.get()->getPosition(),
              node("chair_6_4")->getPosition() + engine::Vec2(-63, 66));
    // Four, because the player with the ignored seat has a node too, which stays hidden.
    EXPECT_EQ(countTagged(dzpk::TAG_SEAT), 4);

    // not seated: every player at the position of its seat number, the highest seat wrapping to 0
    deliver("{\"7\":19,\"1\":6,\"44\":6,\"4\":0,\"9\":[{\"2\":21,\"4\":2},{\"2\":22,\"4\":6}]}");
    // The second info builds the list anew: three players, not seven. Old seat nodes go with it,
    // as the count below shows.
    ASSERT_EQ(table_->m_players.size(), 3u);
    EXPECT_EQ(countTagged(dzpk::TAG_SEAT), 3);
    // Still six: the chair positions are replaced along with the players and do not pile up.
    EXPECT_EQ(table_->m_seatPositions.size(), 6u);
    EXPECT_EQ(table_->m_players[1]->displaySeat, 2);
    EXPECT_EQ(table_->m_players[2]->displaySeat, 0);
    EXPECT_TRUE(node("sitTab") && table_->m_room->seatOffset == 0);
}

TEST_F(HoldemTableTest, MessagesBeforeInfoAreSafeAndGetReceipts) {
    launch();
    // One message for each step that would touch players or cards: the own turn, private cards, a
    // tip, chat, public cards and the results. They arrive while the player list has not been
    // filled by an info.
    size_t n = 0;
    for (const std::string& m :
         {std::string("{\"7\":1,\"1\":1,\"2\":11,\"23\":0}"), std::string("{\"7\":14,\"1\":2,\"26\":[1,2]}"),
          std::string("{\"7\":8,\"1\":3}"), std::string("{\"7\":7,\"1\":4,\"100\":0,\"101\":11,\"103\":1}"),
          std::string("{\"7\":15,\"1\":5,\"36\":1,\"26\":[1,2,3],\"29\":2}"),
          std::string("{\"7\":17,\"1\":6}")})
        ++n, deliver(m);
    // Six receipts and no device message, since that one waits for the first info.
    EXPECT_EQ(sent().size(), 6u);
    table_->onButton("reward");
    table_->onButton("standup");
    table_->onButton("sit");  // no own record yet: nothing sent
    // Four frames are one second, time enough for a wrongly sent message to show up in the count.
    testsupport::stepFrames(4, kDt);
    EXPECT_EQ(sent().size(), 6u);
}

TEST_F(HoldemTableTest, OwnTurnShowsTheActionsAndTheRaiseList) {
    launch();
    deliver(info(",\"9\":[{\"2\":21,\"4\":2}]"));
    deliver("{\"7\":1,\"1\":7,\"2\":11,\"10\":250,\"22\":0,\"23\":0,\"21\":[100,200,400]}");
    EXPECT_TRUE(node("actionTab")->isVisible());
    EXPECT_FALSE(node("waitTab")->isVisible());
    // Key 22 is what the player has put in during this round and 23 the level to reach. Both are
    // 0, so checking is offered instead of calling.
    EXPECT_TRUE(node("check")->isVisible());  // nothing to call
    EXPECT_FALSE(node("call")->isVisible());
    auto* list = table_->m_reader->get<engine::ui::ListView>("raiseListView");
    ASSERT_EQ(list->getItems().size(), 3u);  // 100, 200 and an all-in of 250; 400 is not listed
    // Each row of the list is a layout of its own, and its reader hangs on the item as the user
    // object.
    auto* last = dynamic_cast<cce::CCEReader*>(list->getItems()[2]->getUserObject());
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->getNode("allin")->isVisible());
    table_->onButton("raise");  // the raise tab opens over the action tab
    EXPECT_TRUE(node("raiseTab")->isVisible());
    EXPECT_EQ(node("actionTab")->getPositionY(), 70);
    // One frame puts the freshly opened list in place before the tap looks for the button's
    // position.
    testsupport::stepFrames(1, kDt);
    ASSERT_TRUE(engine::input::tapNode(last->getWidget("btn")));
    // The fourth text: the device message, two receipts, then the bet.
    ASSERT_TRUE(server_.waitForReceived(4));
    // The last item bets with action 2, all-in, while an ordinary item of the list sends action 0.
    EXPECT_EQ(sent()[3], "{\"19\":250,\"7\":2,\"18\":2}");
    EXPECT_FALSE(node("actionTab")->isVisible());

    // a call level above the own round chips shows "call" with what is to call
    deliver("{\"7\":1,\"1\":8,\"2\":11,\"10\":250,\"22\":50,\"23\":150,\"21\":[300]}");
    EXPECT_TRUE(node("call")->isVisible());
    // 150 to reach minus 50 already in the round leaves 100 to pay.
    EXPECT_EQ(dynamic_cast<engine::Label*>(node("callCount"))->getString(), "100");
    table_->onButton("fold");
    // The receipt of the second turn is the fifth text, and the fold is the sixth.
    ASSERT_TRUE(server_.waitForReceived(6));
    EXPECT_EQ(sent()[5], "{\"19\":0,\"7\":2,\"18\":4}");

    // check-or-fold folds on the next turn, even where checking is possible
    table_->onButton("autoCheckOrFold");
    deliver("{\"7\":1,\"1\":9,\"2\":11,\"10\":250,\"22\":0,\"23\":0,\"20\":true,\"21\":[100]}");
    auto s = sent();
    EXPECT_TRUE(std::find(s.begin(), s.end(), "{\"19\":0,\"7\":2,\"18\":4}") != s.end());
    EXPECT_FALSE(node("actionTab")->isVisible());
    // The choice is used up by one turn. If it stayed set, the following turn would be played
    // without asking.
    EXPECT_FALSE(table_->m_room->autoActions[2]);
}

TEST_F(HoldemTableTest, BetsCardsAndPotsStayInsideTheirBounds) {
    launch();
    deliver(info(",\"9\":[{\"2\":21,\"4\":2}]"));
    deliver("{\"7\":3,\"1\":2,\"2\":21,\"18\":1,\"10\":400,\"22\":100,\"23\":100,\"11\":[0]}");
    PlayerInfo* ann = table_->m_players[1];
    ASSERT_NE(ann->chipBar.get(), nullptr);
    // Action 1 of the message becomes the status of a call. The chips, round bet and call level
    // come from the same message.
    EXPECT_EQ(ann->status, dzpk::ACTION_CALL);
    seconds(1.0f);
    EXPECT_EQ(
        dynamic_cast<cce::CCEReader*>(ann->chipBar.get()->getUserObject())->getLabel("chip_num")->getString(),
        "100");

    // the flop with a card outside 0-51: it is left out
    deliver("{\"7\":15,\"1\":3,\"36\":1,\"26\":[3,60,5],\"11\":[100,50]}");
    // 3 and 5 stay, 60 is dropped without taking the place of a card.
    EXPECT_EQ(countTagged(dzpk::TAG_PUBLIC_CARD), 2);
    EXPECT_EQ(table_->m_room->pots[0], 100);
    EXPECT_EQ(table_->m_room->pots[1], 50);
    // The amounts are stored at once but the pot nodes are looked at after three seconds, when the
    // bets have been moved to the middle.
    seconds(3.0f);
    ASSERT_EQ(table_->m_room->potNodes.size(), 2u);
    // Two pots are centred as a pair around the place of the first one, 90 to either side.
    EXPECT_EQ(table_->m_room->potNodes[0].get()->getPositionX(), node("potChip1")->getPositionX() - 90);
    EXPECT_EQ(table_->m_room->potNodes[1].get()->getPositionX(), node("potChip1")->getPositionX() + 90);

    // more pots than the room holds: ten at most
    deliver("{\"7\":20,\"1\":4,\"11\":[1,2,3,4,5,6,7,8,9,10,11,12]}");
    EXPECT_EQ(table_->m_room->potNodes.size(), 10u);

    // private cards: outside cards are ignored
    deliver("{\"7\":14,\"1\":5,\"26\":[51,99],\"32\":4,\"10\":900}");
    // The valid card keeps its place, and the slot of the card 99 holds -1, which stands for no
    // card.
    EXPECT_EQ(table_->Self()->holeCards[0], 51);
    EXPECT_EQ(table_->Self()->holeCards[1], -1);
    EXPECT_EQ(table_->Self()->chips, 900);

    // the results: the winner of pot 0 gets its amount shown and its chips
    deliver(
        "{\"7\":17,\"1\":6,\"11\":[100],\"37\":[[{\"2\":21,\"30\":100,\"10\":500,\"25\":[0,13],\"29\":11,"
        "\"26\":[0,13,3,5,70]}]]}");
    // Key "37" holds one list per pot, with the players in it. There "30" is the amount won, "10"
    // the new chip count, "25" the hole cards and "26" the best five. Six seconds let the showdown
    // run before its end state is checked.
    seconds(6.0f);
    EXPECT_EQ(ann->chips, 500);
    auto* seat = DZPKPlayerSpriteController::of(ann->seatNode.get());
    EXPECT_TRUE(seat->child("win")->isVisible());
    EXPECT_FALSE(seat->child("card_poker_hand")->isVisible());  // category 11 is ignored
    // The two hole cards 0 and 13 are turned up. The best five, with the invalid 70 among them,
    // add no cards here.
    EXPECT_EQ(seat->child("card_show")->getChildrenCount(), 2u);

    // Type 16 clears what the hand left on the table: public cards, pots and the running flag.
    deliver("{\"7\":16,\"1\":7}");
    EXPECT_EQ(countTagged(dzpk::TAG_PUBLIC_CARD), 0);
    EXPECT_TRUE(table_->m_room->potNodes.empty());
    EXPECT_FALSE(table_->m_gameRunning);
}

TEST_F(HoldemTableTest, FiveTipsThenALockForSixtySeconds) {
    launch();
    deliver(info(""));
    // Sets the own chips to 20, the price of a tip. The tip needs more than that.
    deliver("{\"7\":6,\"1\":2,\"2\":11,\"10\":20}");
    table_->onButton("reward");  // exactly 20 chips cannot tip
    deliver("{\"7\":6,\"1\":3,\"2\":11,\"10\":100}");
    for (int i = 0; i < 7; ++i) table_->onButton("reward");
    // Texts arrive in the order they were sent, so once the receipt of this message is here, the
    // tips pressed before it have arrived too. Only then is the count final.
    deliver("{\"7\":9,\"1\":4}");
    auto s = sent();
    EXPECT_EQ(std::count(s.begin(), s.end(), "{\"14\":20,\"7\":\"8\"}"), 5);
    EXPECT_FALSE(table_->m_tipEnabled);
    deliver("{\"7\":9,\"1\":5}");  // keep the connection alive while the lock runs
    // Six times ten seconds make the sixty of the lock. The message after each ten is needed
    // because 21 silent seconds would close the connection with an error.
    for (int i = 0; i < 6; ++i) {
        seconds(10.0f);
        deliver("{\"7\":9,\"1\":" + std::to_string(10 + i) + "}");
    }
    EXPECT_TRUE(table_->m_tipEnabled);
    // The lock also clears the counter, so a full set of tips is possible again.
    EXPECT_EQ(table_->m_tipCount, 0);
    // Pings have been sent during the minute, so the next index is taken from the current count.
    size_t before = sent().size();
    table_->onButton("reward");
    ASSERT_TRUE(server_.waitForReceived(before + 1));
    EXPECT_EQ(sent().back(), "{\"14\":20,\"7\":\"8\"}");
}

TEST_F(HoldemTableTest, LeavingClosesQuietlyAndStopsTheHeartbeat) {
    launch();
    deliver(info(""));
    ASSERT_TRUE(engine::input::tapNode(node("back")));
    // The scene changes at a frame, and the socket closes with it.
    testsupport::stepFrames(2, kDt);  // the zone list replaces the table
    ASSERT_TRUE(server_.waitForClosed(1));
    testsupport::stepFrames(8, kDt);
    EXPECT_TRUE(table_->m_leaving);
    EXPECT_FALSE(table_->m_serverError);  // the close after leaving shows nothing
    size_t before = server_.received().size();
    // Longer than the 21 seconds after which a running heartbeat would have pinged repeatedly and
    // given up.
    seconds(30.0f);
    EXPECT_EQ(server_.received().size(), before);
    EXPECT_TRUE(CCEManager::getInstance()->userDirty);
}

TEST_F(HoldemTableTest, AServerCloseShowsTheErrorOnceAndItsConfirmationOpensTheZoneList) {
    launch();
    deliver(info(""));
    server_.closeAll();
    // The box appears once the client has noticed the close, which takes an unknown number of
    // frames.
    ASSERT_TRUE(testsupport::stepUntil([&] { return dialog() != nullptr; }, 2000, 1.0f / 240));
    EXPECT_TRUE(table_->m_serverError);
    // Taking the box away stands for its confirmation. The way to the zone list hangs on the
    // removal, so no button has to be pressed.
    dialog()->removeFromParent();
    testsupport::stepFrames(8, kDt);
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    bool zone = false;
    // The zone list may be nested, so the whole scene is searched for its root.
    running->visit([&](engine::Node* n) { zone = zone || n->getName() == "zoneRoot"; });
    EXPECT_TRUE(zone);
}

TEST_F(HoldemTableTest, TheLauncherRefusesAnUnknownZoneAndKeepsTheScene) {
    engine::Scene* before = engine::Director::getInstance()->getRunningScene();
    fn::FunctionFactory bus;
    registerGameLaunchers(&bus);
    // The manager knows zone 3 alone. An unknown id and an empty argument are both refused
    // quietly, with the same empty answer as a successful launch.
    EXPECT_EQ(bus.invoke("appdzpk", "99 7 ws://x"), "");
    EXPECT_EQ(bus.invoke("appdzpk", ""), "");
    testsupport::stepFrames(2, kDt);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), before);
    // The refusal comes before any socket is opened.
    EXPECT_EQ(server_.openConnections(), 0u);
}

TEST_F(HoldemTableTest, ReceivedChatNeedsASeatedOwnPlayerAndAKnownPhrase) {
    launch();
    deliver(info(",\"9\":[{\"2\":21,\"4\":2,\"17\":1}]"));
    engine::LogCapture log;
    deliver("{\"7\":7,\"1\":2,\"100\":0,\"101\":21,\"103\":2}");
    // Phrases are counted from 1: 2 is the second entry, "Quick", as the bubble below shows.
    EXPECT_TRUE(log.contains("content==sound/2001.mp3"));
    // the phrase stands in a bubble over the sender's seat for 3 s
    auto bubble = [&]() -> engine::Node* {
        for (engine::Node* c : table_->m_table.get()->getChildren())
            if (c->getName() == "chatTipRoot") return c;
        return nullptr;
    };
    ASSERT_NE(bubble(), nullptr);
    auto* tip = dynamic_cast<cce::CCEReader*>(bubble()->getUserObject());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->getLabel("chat_text")->getString(), "Quick");
    EXPECT_EQ(tip->getNode("chat")->getPosition(), node("chair_6_4")->getPosition() + engine::Vec2(0, -110));
    // One frame more than the three seconds the bubble stands.
    seconds(3.25f);
    EXPECT_EQ(bubble(), nullptr);
    log.clear();
    deliver("{\"7\":7,\"1\":3,\"100\":0,\"101\":21,\"103\":40}");  // no such phrase
    EXPECT_FALSE(log.contains("content==sound/"));
    deliver("{\"7\":11,\"1\":4,\"2\":11}");  // the own player stands up
    EXPECT_TRUE(node("sitTab")->isVisible());
    log.clear();
    deliver("{\"7\":7,\"1\":5,\"100\":0,\"101\":21,\"103\":1}");
    // Once the own player has stood up, chat from a seated player is no longer taken up, though
    // deliver() shows that it still gets its receipt.
    EXPECT_FALSE(log.contains("msgFrom"));
}

}  // namespace

namespace {

// Finds the first button with the tag. Other nodes may carry the same number, so the kind is
// checked too. The walk cannot be stopped early, so later matches are skipped by testing found.
engine::ui::Widget* buttonTagged(engine::Node* root, int tag) {
    engine::ui::Widget* found = nullptr;
    root->visit([&](engine::Node* n) {
        if (!found && n->getTag() == tag && dynamic_cast<engine::ui::Button*>(n))
            found = dynamic_cast<engine::ui::Widget*>(n);
    });
    return found;
}

TEST_F(HoldemTableTest, TheChatPanelSendsThePhraseIndexOrMinusTheExpression) {
    launch();
    deliver(info(""));
    // The phrases come from the resource file loaded in SetUp and are the ones the panel offers.
    EXPECT_EQ(CCEManager::getInstance()->chatMessages,
              (std::vector<std::string>{"Hello", "Quick", "Nice hand"}));
    table_->onButton("talk");
    ASSERT_TRUE(table_->m_chatOpen);
    engine::Node* panel = table_->m_chatPanel.get();
    ASSERT_NE(panel, nullptr);
    testsupport::stepFrames(1, kDt);
    // A button's tag is the number that goes out, counted from 1.
    engine::ui::Widget* third = buttonTagged(panel, 3);
    ASSERT_NE(third, nullptr);
    ASSERT_TRUE(engine::input::tapNode(third));
    ASSERT_TRUE(server_.waitForReceived(3));
    // Mode 0 sends the phrase number as it is. 11 is the own player, and 102 keeps its default of
    // -1.
    EXPECT_EQ(sent()[2], "{\"7\":7,\"100\":0,\"103\":3,\"101\":11,\"102\":-1}");
    // Two frames are half a second, well past the 0.1 s. The panel must be gone before it is
    // opened again.
    testsupport::stepFrames(2, kDt);  // the panel removes itself after 0.1 s
    EXPECT_FALSE(table_->m_chatOpen);

    table_->onButton("talk");
    // The second opening builds a new panel, so the pointer from the first must not be used again.
    panel = table_->m_chatPanel.get();
    testsupport::stepFrames(1, kDt);
    auto* reader = dynamic_cast<cce::CCEReader*>(panel->getUserObject());
    // The expressions are on another tab. Until it is chosen, a button tagged 5 cannot be
    // expected, as there are just three phrases.
    ASSERT_TRUE(engine::input::tapNode(reader->getWidget("chatExpTab")));
    testsupport::stepFrames(1, kDt);
    engine::ui::Widget* fifth = buttonTagged(panel, 5);
    ASSERT_NE(fifth, nullptr);
    ASSERT_TRUE(engine::input::tapNode(fifth));
    ASSERT_TRUE(server_.waitForReceived(4));
    // Mode 1 with the negated number: expression 5 goes out as -5, which keeps it apart from
    // phrase 5.
    EXPECT_EQ(sent()[3], "{\"7\":7,\"100\":1,\"103\":-5,\"101\":11,\"102\":-1}");
}

TEST_F(HoldemTableTest, ATouchOnASeatAsksForThePlayerAndASecondAnswerClosesThePopup) {
    launch();
    deliver(info(",\"9\":[{\"2\":21,\"15\":\"ann\",\"4\":2}]"));
    engine::Vec2 seat = node("chair_6_4")->getPosition();
    // The offset moves the touch from the position of the chair into the area of the seat.
    engine::input::tap(seat + engine::Vec2(65, 63));
    ASSERT_TRUE(server_.waitForReceived(3));
    // A touch opens nothing by itself. It asks the server for the player's record, and the answer
    // opens the popup.
    EXPECT_EQ(sent()[2], "{\"7\":10,\"2\":21}");
    deliver("{\"7\":10,\"1\":2,\"2\":21,\"16\":\"Ann\",\"17\":1,\"38\":12345}");
    engine::Node* popup = table_->m_playerInfoPopup.get();
    ASSERT_NE(popup, nullptr);
    auto* reader = dynamic_cast<cce::CCEReader*>(popup->getUserObject());
    EXPECT_EQ(reader->getLabel("nicknameLabel")->getString(), "Ann");
    EXPECT_EQ(reader->getLabel("scoreLabel")->getString(), "12345");
    EXPECT_TRUE(reader->getNode("genderGirl")->isVisible());
    EXPECT_FALSE(reader->getNode("genderBoy")->isVisible());
    // The answer works as a switch: with a popup open, even one for the same player closes it.
    deliver("{\"7\":10,\"1\":3,\"2\":21}");
    EXPECT_EQ(table_->m_playerInfoPopup.get(), nullptr);

    // with the popup open a touch only closes it
    deliver("{\"7\":10,\"1\":4,\"2\":21}");
    size_t before = sent().size();
    engine::input::tap(seat + engine::Vec2(65, 63));
    testsupport::stepFrames(2, kDt);
    EXPECT_EQ(table_->m_playerInfoPopup.get(), nullptr);
    // The touch was used up by closing, so no new request for the player went out.
    EXPECT_EQ(sent().size(), before);
}

TEST_F(HoldemTableTest, SittingStandingAndJoiningMoveTheSeats) {
    launch();
    deliver("{\"7\":19,\"1\":1,\"44\":6,\"4\":0,\"9\":[{\"2\":21,\"4\":2}]}");  // the own player watches
    table_->onButton("sit");
    ASSERT_TRUE(server_.waitForReceived(3));
    EXPECT_EQ(sent()[2], "{\"7\":12}");
    deliver("{\"7\":12,\"1\":2,\"2\":11,\"4\":0}");  // no seat: a message, nothing else
    // Seat 0 in the answer means that the server found no place.
    EXPECT_NE(dialog(), nullptr);
    deliver("{\"7\":12,\"1\":3,\"2\":11,\"4\":3}");
    PlayerInfo* self = table_->Self();
    EXPECT_EQ(self->seat, 3);
    // 3 + 0 - 3 + 6 = 6 wraps to 0: the own seat is shown at chair 0 wherever it is.
    EXPECT_EQ(self->displaySeat, 0);
    EXPECT_TRUE(self->seatNode.get()->isVisible());
    EXPECT_EQ(self->seatNode.get()->getPosition(), node("chair_6_0")->getPosition());

    engine::LogCapture log;
    deliver("{\"7\":4,\"1\":4,\"5\":1,\"32\":3}");
    EXPECT_TRUE(table_->m_gameRunning);
    // Seat numbers from the server stay fixed. The display seat is worked out against the own seat
    // 3 just taken.
    deliver("{\"7\":18,\"1\":5,\"2\":31,\"15\":\"dan\",\"4\":5,\"10\":300}");  // joins during a hand
    ASSERT_EQ(table_->m_players.size(), 3u);
    EXPECT_EQ(table_->m_players[2]->displaySeat, 2);  // 5 + 0 - 3
    // A joining player moves to the chair, so the position is compared after the move.
    seconds(1.0f);
    EXPECT_EQ(table_->m_players[2]->seatNode.get()->getPosition(), node("chair_6_2")->getPosition());

    table_->onButton("standup");
    ASSERT_TRUE(testsupport::stepUntil([&] { return hasSent("{\"7\":11}"); }, 200, 1.0f / 240));
    deliver("{\"7\":11,\"1\":6,\"2\":11}");
    // Standing up keeps the own record in the list with seat -1 and hides its node. Self()
    // therefore stays usable while watching.
    EXPECT_EQ(table_->Self()->seat, -1);
    EXPECT_FALSE(table_->Self()->seatNode.get()->isVisible());
    EXPECT_TRUE(node("sitTab")->isVisible());

    deliver("{\"7\":5,\"1\":7,\"2\":31}");
    seconds(1.0f);
    // A player who leaves is removed altogether, and looking up the id gives -1.
    EXPECT_EQ(table_->getNumFromPlayerList(31), -1);
    // Ann and the hidden node of the own player are left.
    EXPECT_EQ(countTagged(dzpk::TAG_SEAT), 2);
}

// When the own seat changes every seated player turns with it: no two seats on one chair.
TEST_F(HoldemTableTest, TheOwnSeatTurnsTheWholeTable) {
    struct Case {
        const char* what;
        std::vector<std::string> messages;          // after an "info" in which the own player watches
        std::vector<std::pair<int, int>> expected;  // player id and display seat
    };
    // In the first case seat 6 is shown at chair 0 while the own player watches. When that player
    // takes seat 3, chair 0 becomes the own one and the other must turn to 6 + 0 - 3 = 3. Without
    // the turn both would share chair 0.
    const Case cases[] = {
        {"a player at the highest seat, then the own player sits",
         {"{\"7\":18,\"1\":2,\"2\":21,\"4\":6}", "{\"7\":12,\"1\":3,\"2\":11,\"4\":3}"},
         {{11, 0}, {21, 3}}},
        {"the own player sits between two others",
         {"{\"7\":18,\"1\":2,\"2\":21,\"4\":2}", "{\"7\":12,\"1\":3,\"2\":11,\"4\":3}",
          "{\"7\":18,\"1\":4,\"2\":22,\"4\":5}"},
         {{11, 0}, {21, 5}, {22, 2}}},
        {"the own player stands up again",
         {"{\"7\":18,\"1\":2,\"2\":21,\"4\":2}", "{\"7\":12,\"1\":3,\"2\":11,\"4\":3}",
          "{\"7\":11,\"1\":4,\"2\":11}"},
         {{21, 2}}},
    };
    launch();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new info replaces the players, so each case starts from an empty table. Message keys
        // repeat between cases, which deliver() allows because it counts receipts.
        deliver("{\"7\":19,\"1\":1,\"44\":6,\"4\":0}");
        for (const std::string& m : c.messages) deliver(m);
        seconds(1.0f);  // the join moves have ended
        std::vector<int> chairs;
        for (PlayerInfo* p : table_->m_players) {
            // A watching own player has a record but no chair, with seat 0 before sitting down or
            // -1 after standing up.
            if (p->seat <= 0) continue;
            chairs.push_back(p->displaySeat);
            EXPECT_EQ(p->seatNode.get()->getPosition(),
                      node("chair_6_" + std::to_string(p->displaySeat))->getPosition())
                << p->playerId;
        }
        std::vector<int> sorted = chairs;
        std::sort(sorted.begin(), sorted.end());
        // unique() finds equal neighbours only, hence the sorted copy. It returns the end when
        // nothing was dropped.
        EXPECT_TRUE(std::unique(sorted.begin(), sorted.end()) == sorted.end()) << "two seats on one chair";
        EXPECT_EQ(chairs.size(), c.expected.size());
        for (const auto& e : c.expected) {
            // Positions in the list depend on the order of joining, so players are looked up by
            // id.
            int i = table_->getNumFromPlayerList(e.first);
            ASSERT_GE(i, 0) << e.first;
            EXPECT_EQ(table_->m_players[i]->displaySeat, e.second) << e.first;
        }
    }
}

}  // namespace

namespace {

// Tests a seat widget alone in an empty scene, without server, launch or table. It needs the same
// pictures as the table, so it writes the same sheet.
class HoldemWidgetTest : public testsupport::EngineTest {
  protected:
    bool failOnMissingResources() const override { return true; }
    void SetUp() override {
        EngineTest::SetUp();
        engine::FileUtils::getInstance()->setSearchPaths(
            {std::string(GH_SOURCE_DIR) + "/tests/fixtures/holdem/", writable_});
        loadSheet(writable_, tableFrames());
        writeImages(writable_);
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        testsupport::stepFrames(1, kDt);
    }
    void TearDown() override {
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        EngineTest::TearDown();
    }
    engine::Scene* scene_ = nullptr;
};

TEST_F(HoldemWidgetTest, SeatLabelsHoleCardsAndCategories) {
    // The controller is attached to the node that the layout creates, and of() gets it back from
    // there.
    engine::Node* root = cce::CCEDirector::addNode(scene_, "layout/player.cce", nullptr);
    auto* seat = DZPKPlayerSpriteController::of(root);
    ASSERT_NE(seat, nullptr);
    seat->setRemainChipLabel(-30);
    // A negative count is shown as 0.
    EXPECT_EQ(dynamic_cast<engine::Label*>(seat->child("remain_chips_label"))->getString(), "0");
    seat->setNicknamePos(1);
    EXPECT_EQ(seat->child("nickname")->getPositionY(), 150);

    engine::LogCapture log;
    const int own[2] = {0, 99};
    seat->showHoleCardsAtRight(true, own);  // 99 is no card
    // The own cards are shown face up. The invalid 99 adds no node, so one card is left of the
    // two.
    EXPECT_EQ(seat->child("card_font")->getChildrenCount(), 1u);
    EXPECT_TRUE(log.contains("poker num == 0"));
    // Dealing the own cards also sets the seat's status to waiting.
    EXPECT_EQ(seat->m_status, dzpk::ACTION_WAITING);
    const int other[2] = {37, 51};
    seat->showHoleCardsAtRight(false, other);
    EXPECT_FALSE(seat->child("card_font")->isVisible());
    // Another player's cards stay hidden at this point: the backs show although the card numbers
    // were passed in.
    EXPECT_TRUE(seat->child("card_back")->isVisible());

    seat->showHoleCardAtCenter(false, other);
    engine::Node* show = seat->child("card_show");
    ASSERT_EQ(show->getChildrenCount(), 2u);
    // The two cards in the middle carry the tags 10 and 11, and the second is shifted so that it
    // overlaps the first.
    EXPECT_NE(show->getChildByTag(10), nullptr);
    EXPECT_EQ(show->getChildByTag(11)->getPosition(), engine::Vec2(22, -8));

    log.clear();
    seat->setOverCardType(0);
    seat->setOverCardType(11);
    // Categories run from 1 to 10. Values on either side leave the label hidden.
    EXPECT_FALSE(seat->child("card_poker_hand")->isVisible());
    seat->setOverCardType(1);
    EXPECT_TRUE(seat->child("card_poker_hand")->isVisible());
    EXPECT_TRUE(log.hasLine("cardsType==title_0_royalflush.png"));

    seat->setAddChipLabel(300);
    EXPECT_EQ(dynamic_cast<engine::Label*>(seat->child("add_chips_label"))->getString(), "+300");
    // After 1.5 s the label has hidden itself and is back at its starting place, ready for the
    // next amount.
    testsupport::stepFrames(6, kDt);
    EXPECT_FALSE(seat->child("add_chips_label")->isVisible());
    EXPECT_EQ(seat->child("add_chips_label")->getPosition(), engine::Vec2(63, 30));
}

}  // namespace

namespace {

// Counts plays of exactly this path since the calls were last cleared. Other operations on the
// sound are left out.
int played(const std::string& path) {
    int n = 0;
    for (const auto& c : engine::AudioEngine::getInstance()->calls())
        if (c.op == "play" && c.path == path) ++n;
    return n;
}

TEST_F(HoldemTableTest, AHandDealsHoleCardsPlaysVoicesAndShowsTheOwnCategory) {
    launch();
    deliver(info(",\"9\":[{\"2\":21,\"4\":2,\"17\":1}]"));
    // Sounds from launching and from the first info must not enter the counts below.
    engine::AudioEngine::getInstance()->clearCalls();
    deliver("{\"7\":18,\"1\":2,\"2\":31,\"4\":5}");  // between hands: no entry sound
    EXPECT_EQ(played("sound/enter1.mp3"), 0);
    deliver("{\"7\":4,\"1\":3,\"5\":1,\"32\":4}");
    deliver("{\"7\":18,\"1\":4,\"2\":32,\"4\":6}");
    // The same join message makes a sound now that a hand is running.
    EXPECT_EQ(played("sound/enter1.mp3"), 1);
    ASSERT_NE(table_->m_room->dealerButton.get(), nullptr);
    EXPECT_EQ(table_->m_room->dealerButton.get()->getPosition(),
              node("chair_6_0")->getPosition() + engine::Vec2(-63, 66));

    deliver("{\"7\":14,\"1\":5,\"26\":[12,25],\"32\":4,\"10\":1000}");
    EXPECT_EQ(played("sound/fapai.mp3"), 2 * 4);  // two cards for each of the four seated players
    // The dealt cards need their time to arrive before the seats show them.
    seconds(2.0f);
    auto* own = DZPKPlayerSpriteController::of(table_->Self()->seatNode.get());
    EXPECT_EQ(own->child("card_font")->getChildrenCount(), 2u);
    auto* ann = DZPKPlayerSpriteController::of(table_->m_players[1]->seatNode.get());
    EXPECT_TRUE(ann->child("card_back")->isVisible());
    // The table knows the own two cards only, so other seats get backs and no faces.
    EXPECT_EQ(ann->child("card_font")->getChildrenCount(), 0u);

    deliver("{\"7\":3,\"1\":6,\"2\":21,\"18\":1,\"10\":900,\"22\":100,\"23\":100}");
    // Ann's gender, key "17", is 1, which picks the girl's voice.
    EXPECT_EQ(played("sound/call_girl.mp3"), 1);
    EXPECT_TRUE(node("waitTab")->isVisible());
    deliver("{\"7\":1,\"1\":7,\"2\":11,\"10\":1000,\"22\":0,\"23\":100,\"21\":[200]}");
    EXPECT_EQ(played("sound/on_turn.mp3"), 1);
    EXPECT_TRUE(node("actionTab")->isVisible());
    ASSERT_NE(table_->Self()->thinkRing.get(), nullptr);
    table_->onButton("call");
    deliver("{\"7\":3,\"1\":8,\"2\":11,\"18\":1,\"10\":900,\"22\":100,\"23\":100}");
    // The ring runs while the player thinks and is hidden, not removed, once the bet is in.
    EXPECT_FALSE(table_->Self()->thinkRing.get()->isVisible());

    // the flop: the own category shows after 3 s; the round's bets go to the pot
    deliver("{\"7\":15,\"1\":9,\"36\":1,\"26\":[0,1,2],\"11\":[200],\"29\":9}");
    // Round bets are cleared as soon as the public cards arrive, without waiting for the chips to
    // move.
    EXPECT_EQ(table_->m_players[1]->roundChips, 0);
    seconds(2.5f);
    EXPECT_FALSE(own->child("card_type_label")->isVisible());
    seconds(1.0f);
    EXPECT_TRUE(own->child("card_type_label")->isVisible());
    // Hole cards 12 and 25 are both aces, and 0, 1 and 2 add no further pair. Categories count
    // down from the best hand, so a pair has the high number 9.
    EXPECT_EQ(dynamic_cast<engine::Label*>(own->child("card_type_label"))->getString(), "One pair");
    // One sound for each card of the flop.
    EXPECT_EQ(played("sound/fapai1.mp3"), 3);
    ASSERT_EQ(table_->m_room->potNodes.size(), 1u);
    // A single pot has no offset.
    EXPECT_EQ(table_->m_room->potNodes[0].get()->getPosition(), node("potChip1")->getPosition());
}

}  // namespace

namespace {

TEST_F(HoldemTableTest, AReceivedTipMovesTheTippersChipsUnlessMessagesAreOff) {
    launch();
    deliver(info(",\"9\":[{\"2\":21,\"16\":\"Ann\",\"4\":2,\"10\":500}]"));
    engine::UserDefault::getInstance()->setBoolForKey("enable_recvmesg", false);
    deliver("{\"7\":8,\"1\":2,\"2\":21,\"10\":480,\"14\":20}");
    // With messages switched off the tip is ignored as a whole, including the new chip count it
    // carries.
    EXPECT_EQ(table_->m_players[1]->chips, 500);
    engine::UserDefault::getInstance()->setBoolForKey("enable_recvmesg", true);
    deliver("{\"7\":8,\"1\":3,\"2\":21,\"10\":480,\"14\":20}");
    EXPECT_EQ(table_->m_players[1]->chips, 480);
    auto* ann = DZPKPlayerSpriteController::of(table_->m_players[1]->seatNode.get());
    EXPECT_EQ(dynamic_cast<engine::Label*>(ann->child("remain_chips_label"))->getString(), "480");
    EXPECT_EQ(countTagged(dzpk::TAG_CHIP), 2);  // the chip to the girl and the kiss back
    // The flying chips remove themselves when their moves end.
    seconds(2.5f);
    EXPECT_EQ(countTagged(dzpk::TAG_CHIP), 0);
    // the own player by default; unknown tippers change nothing
    deliver("{\"7\":8,\"1\":4,\"10\":70}");
    // Without key "2" the tip counts as the own player's.
    EXPECT_EQ(table_->Self()->chips, 70);
    deliver("{\"7\":8,\"1\":5,\"2\":99,\"10\":1}");
    EXPECT_EQ(table_->Self()->chips, 70);
}

}  // namespace

namespace {

// Shortens the script of a long hand. say() numbers the messages so that each has its own receipt,
// and act() plays one own turn from the message to the bet.
class HoldemHandTest : public HoldemTableTest {
  protected:
    // Delivers a server message with the next receipt key.
    void say(const std::string& body) { deliver("{\"1\":" + std::to_string(++key_) + "," + body + "}"); }
    // The own turn: the tab shows, a button is pressed, and its bet goes out.
    void act(const std::string& turn, const std::string& button, const std::string& bet) {
        // The order matters: the turn message opens the tab, the button must show before it is
        // pressed, and the tab has to close once the bet has gone out.
        say(turn);
        ASSERT_TRUE(node("actionTab")->isVisible()) << turn;
        ASSERT_TRUE(node(button)->isVisible()) << button;
        table_->onButton(button);
        ASSERT_TRUE(testsupport::stepUntil([&] { return hasSent(bet); }, 400, 1.0f / 240)) << bet;
        EXPECT_FALSE(node("actionTab")->isVisible());
    }
    // The id must be in the player list. An unknown one gives the index -1, which is outside the
    // vector.
    PlayerInfo* player(int id) { return table_->m_players[table_->getNumFromPlayerList(id)]; }
    // Null as long as the player has no chip bar, so a caller checks it or first lets a bet
    // arrive.
    engine::Node* chipBarText(int id) {
        engine::Node* bar = player(id)->chipBar.get();
        auto* r = bar ? dynamic_cast<cce::CCEReader*>(bar->getUserObject()) : nullptr;
        return r ? r->getNode("chip_num") : nullptr;
    }
    // Raised before use, so the first message gets 101, well away from the 5 of the opening info.
    int key_ = 100;
};

// A whole hand: buy-in, blinds, four betting rounds with an all-in and a side pot, the
// showdown with the public cards outside the winner's best five darkened, and the end.
TEST_F(HoldemHandTest, AWholeHandFromTheBuyInToTheEnd) {
    launch();
    deliver(
        "{\"7\":19,\"1\":5,\"5\":0,\"44\":6,\"4\":1,\"9\":[{\"2\":21,\"15\":\"ann\",\"4\":2,\"10\":1000,"
        "\"17\":1},"
        "{\"2\":22,\"15\":\"bob\",\"4\":3,\"10\":300}]}");
    say("\"7\":6,\"2\":11,\"10\":1000");  // the own buy-in
    EXPECT_EQ(table_->Self()->chips, 1000);
    say("\"7\":4,\"5\":1,\"32\":1");
    EXPECT_TRUE(table_->m_gameRunning);
    // Seat 1 is the own one here, so dealer seat 1 means chair 0.
    EXPECT_EQ(table_->m_room->dealerButton.get()->getPosition(),
              node("chair_6_0")->getPosition() + engine::Vec2(-63, 66));

    // the blinds: posted without an icon, the bars show them
    say("\"7\":3,\"2\":21,\"18\":5,\"10\":990,\"22\":10,\"23\":10");
    say("\"7\":3,\"2\":22,\"18\":6,\"10\":280,\"22\":20,\"23\":20");
    seconds(0.5f);
    // Actions 5 and 6 are the two blinds. They end in a status of their own, so they are not shown
    // as calls.
    EXPECT_EQ(player(21)->status, dzpk::ACTION_POSTED);
    EXPECT_EQ(dynamic_cast<engine::Label*>(chipBarText(22))->getString(), "20");
    say("\"7\":14,\"26\":[12,25],\"32\":1,\"10\":1000");

    // pre-flop: call the big blind; ann calls, bob checks
    act("\"7\":1,\"2\":11,\"10\":1000,\"22\":0,\"23\":20,\"21\":[40,80]", "call",
        "{\"19\":0,\"7\":2,\"18\":1}");
    say("\"7\":3,\"2\":11,\"18\":1,\"10\":980,\"22\":20,\"23\":20");
    say("\"7\":3,\"2\":21,\"18\":1,\"10\":980,\"22\":20,\"23\":20");
    say("\"7\":3,\"2\":22,\"18\":3,\"10\":280,\"22\":20,\"23\":20,\"11\":[0]");

    // the flop: the round's bets go into one pot
    say("\"7\":15,\"36\":1,\"26\":[0,13,26],\"11\":[60],\"29\":2");
    EXPECT_EQ(player(21)->roundChips, 0);
    // Three players with 20 each.
    EXPECT_EQ(table_->m_room->pots[0], 60);
    act("\"7\":1,\"2\":11,\"10\":980,\"22\":0,\"23\":0,\"21\":[100,200]", "check",
        "{\"19\":0,\"7\":2,\"18\":3}");
    say("\"7\":3,\"2\":11,\"18\":3,\"10\":980,\"22\":0,\"23\":0");
    say("\"7\":3,\"2\":21,\"18\":0,\"10\":880,\"22\":100,\"23\":100");
    say("\"7\":3,\"2\":22,\"18\":2,\"10\":0,\"22\":280,\"23\":280");
    // Bob's 280 are his last chips: the count in the message is 0.
    EXPECT_EQ(player(22)->status, dzpk::ACTION_ALLIN);
    act("\"7\":1,\"2\":11,\"10\":980,\"22\":0,\"23\":280,\"21\":[560]", "call",
        "{\"19\":0,\"7\":2,\"18\":1}");
    // The label keeps its text after the tab is hidden, so it can still be read here: 280 to reach
    // with nothing put in yet.
    EXPECT_EQ(dynamic_cast<engine::Label*>(node("callCount"))->getString(), "280");
    say("\"7\":3,\"2\":11,\"18\":1,\"10\":700,\"22\":280,\"23\":280");
    // The pot adds up to 60 from before the flop and three times 280. Ann had put in 100 already,
    // so her call costs 180 and leaves 700.
    say("\"7\":3,\"2\":21,\"18\":1,\"10\":700,\"22\":280,\"23\":280,\"11\":[900]");

    // the turn: a raise from the raise list; ann calls
    say("\"7\":15,\"36\":2,\"26\":[39],\"11\":[900]");
    say("\"7\":1,\"2\":11,\"10\":700,\"22\":0,\"23\":0,\"21\":[100,200]");
    table_->onButton("raise");
    auto* list = table_->m_reader->get<engine::ui::ListView>("raiseListView");
    // 100 and 200 are both below the 700 chips left, so the list holds the two amounts and no
    // all-in item.
    ASSERT_EQ(list->getItems().size(), 2u);
    testsupport::stepFrames(1, kDt);
    auto* first = dynamic_cast<cce::CCEReader*>(list->getItems()[0]->getUserObject());
    ASSERT_TRUE(engine::input::tapNode(first->getWidget("btn")));
    ASSERT_TRUE(
        testsupport::stepUntil([&] { return hasSent("{\"19\":100,\"7\":2,\"18\":0}"); }, 400, 1.0f / 240));
    say("\"7\":3,\"2\":11,\"18\":0,\"10\":600,\"22\":100,\"23\":100");
    say("\"7\":3,\"2\":21,\"18\":1,\"10\":600,\"22\":100,\"23\":100");

    // the river: a side pot beside the main pot
    say("\"7\":15,\"36\":3,\"26\":[51],\"11\":[900,200]");
    seconds(2.0f);
    // Bob has no chips left for the turn, so the 100 each from the other two form a second pot of
    // 200 that he cannot win.
    ASSERT_EQ(table_->m_room->potNodes.size(), 2u);
    EXPECT_EQ(table_->m_room->potNodes[0].get()->getPositionX(), node("potChip1")->getPositionX() - 90);
    EXPECT_EQ(table_->m_room->potNodes[1].get()->getPositionX(), node("potChip1")->getPositionX() + 90);
    act("\"7\":1,\"2\":11,\"10\":600,\"22\":0,\"23\":0,\"21\":[100]", "check", "{\"19\":0,\"7\":2,\"18\":3}");
    say("\"7\":3,\"2\":11,\"18\":3,\"10\":600,\"22\":0,\"23\":0");
    say("\"7\":3,\"2\":21,\"18\":3,\"10\":600,\"22\":0,\"23\":0");
    // Three from the flop, one from the turn and one from the river.
    EXPECT_EQ(countTagged(dzpk::TAG_PUBLIC_CARD), 5);

    // the showdown: the own player takes the main pot with 12, 25, 0, 13, 39; ann the side pot
    say("\"7\":17,\"11\":[900,200],\"37\":[[{\"2\":11,\"30\":900,\"10\":1500,\"25\":[12,25],\"29\":3,"
        "\"26\":[12,25,0,13,39]},{\"2\":22,\"30\":0,\"10\":0,\"25\":[5,6],\"29\":1}],"
        "[{\"2\":21,\"30\":200,\"10\":800,\"25\":[7,8],\"29\":2,\"26\":[7,8,0,13,26]},"
        "{\"2\":11,\"30\":0,\"10\":1500}]]");
    seconds(6.0f);
    // 600 left after the turn plus the main pot of 900. Ann has 600 plus 200.
    EXPECT_EQ(table_->Self()->chips, 1500);
    EXPECT_EQ(player(21)->chips, 800);
    auto* own = DZPKPlayerSpriteController::of(table_->Self()->seatNode.get());
    EXPECT_TRUE(own->child("win")->isVisible());
    // The own player is listed in the side pot as well, with nothing won there. That entry must
    // not replace the +900.
    EXPECT_EQ(dynamic_cast<engine::Label*>(own->child("add_chips_label"))->getString(), "+900");
    auto* ann = DZPKPlayerSpriteController::of(player(21)->seatNode.get());
    EXPECT_EQ(dynamic_cast<engine::Label*>(ann->child("add_chips_label"))->getString(), "+200");
    // The pots are hidden once paid out, but their nodes stay until the end of the hand.
    EXPECT_FALSE(table_->m_room->potNodes[0].get()->isVisible());
    EXPECT_FALSE(table_->m_room->potNodes[1].get()->isVisible());
    engine::SpriteFrame* dark =
        engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("card_bg_2.png");
    ASSERT_NE(dark, nullptr);
    std::vector<int> darkened;
    for (auto& w : table_->m_room->publicCardNodes) {
        auto* cc = DZPKCardSpriteController::of(w.get());
        ASSERT_NE(cc, nullptr);
        auto* font = dynamic_cast<engine::Sprite*>(cc->m_reader->getNode("font"));
        // Frames in the cache are shared, so comparing pointers tells whether a card has the dark
        // background.
        if (font->getSpriteFrame() == dark) darkened.push_back(cc->m_card);
    }
    // On the table lie 0, 13, 26, 39 and 51, and the winner uses 0, 13 and 39 of them. Card 26
    // goes dark although it is among ann's best five, so the side pot does not decide this.
    EXPECT_EQ(darkened, (std::vector<int>{26, 51}));

    say("\"7\":16");
    EXPECT_FALSE(table_->m_gameRunning);
    EXPECT_EQ(countTagged(dzpk::TAG_PUBLIC_CARD), 0);
    EXPECT_TRUE(table_->m_room->potNodes.empty());
    EXPECT_FALSE(own->child("win")->isVisible());
    // The end of the hand also resets the seats and hides the dealer button. The button's node is
    // kept.
    EXPECT_FALSE(table_->m_room->dealerButton.get()->isVisible());
}

}  // namespace
