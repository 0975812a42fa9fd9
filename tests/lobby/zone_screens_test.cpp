// The zone list and the friend-room screen: zones of the table type, room creation, the room
// list, invitations and room entry with its zone look-ups.
#include <gtest/gtest.h>

#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "lobby/ZoneController.h"
#include "tests/lobby/ScreenFixture.h"

using screentest::Reply;

namespace {

// Fixture for the zone list and friend rooms. Switching to another game's resources is replaced by
// a record in switched_, so a room entry can run through to its launch, which the base fixture
// records in launches_.
class ZoneScreenTest : public screentest::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The lambda holds this fixture's pointer in a static hook, so TearDown must clear it
        // before the fixture is destroyed.
        ZoneFriendController::s_loadGameResource = [this](int appId, const std::string& code) {
            switched_.push_back(std::to_string(appId) + " " + code);
        };
    }
    void TearDown() override {
        // Cleared ahead of the base tear-down, so that nothing run there can still reach the hook.
        ZoneFriendController::s_loadGameResource = nullptr;
        ScreenTest::TearDown();
    }
    // The friend-room screen of a zone, opened as a zone cell does.
    engine::Node* openFriendRooms(Zone* zone) { return open("layout/zonefriend.cce", zone); }
    // One entry for each switch, as the app id and the code with a blank between them, for example
    // "3 dzpk".
    std::vector<std::string> switched_;
};

TEST_F(ZoneScreenTest, TheListHoldsTheZonesOfTheTableTypeUnderItsTitle) {
    addFrame("title1.png");
    addFrame("title2.png");
    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        // Stored before the screen opens, because the list picks its zones by this value.
        engine::UserDefault::getInstance()->setIntegerForKey("zone_type", type);
        resetManager();
        addZone(1, 1, 1);
        addZone(2, 2, 2);
        addZone(3, 3, 2);
        addZone(4, 4, 1);
        engine::Node* root = open("layout/zone.cce");
        auto* list = find<engine::ui::ListView>(root, "listView");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->getItemCount(), 2u);
        // Each item carries its Zone as user data, and the items keep the order in which the zones
        // were added: ids 1 and 4 for type 1, ids 2 and 3 for type 2. The cast is unchecked, so it
        // depends on that pointer type.
        EXPECT_EQ(static_cast<Zone*>(list->getItem(0)->getUserData())->id, type == 1 ? 1 : 2);
        EXPECT_EQ(static_cast<Zone*>(list->getItem(1)->getUserData())->id, type == 1 ? 4 : 3);
        EXPECT_TRUE(find<engine::Sprite>(root, "zoneTitle")
                        ->isFrameDisplayed(frame("title" + std::to_string(type) + ".png")));
        root->removeFromParent();
    }
    // a type without a title keeps the layout's art
    engine::UserDefault::getInstance()->setIntegerForKey("zone_type", 3);
    engine::Node* root = open("layout/zone.cce");
    // The four zones of the last round are still in the manager, but none has type 3, so the list
    // is empty rather than unfiltered.
    EXPECT_EQ(find<engine::ui::ListView>(root, "listView")->getItemCount(), 0u);
}

TEST_F(ZoneScreenTest, CreateSendsOneRequestUntilItsReplyThenReloadsTheRooms) {
    Zone* zone = addZone(21, 5);
    Reply held = Reply::json("{}");
    // Holding the reply makes the second tap fall into the time when the first request is still
    // open.
    held.hold = true;
    server_.route("POST", "/rest/GameService/room", held);
    server_.route("GET", "/rest/GameService/rooms", Reply::json("[]"));
    engine::LogCapture log;
    engine::Node* root = openFriendRooms(zone);
    EXPECT_TRUE(log.hasLine("ZoneFriendController zone id == 21 address=="));
    // Opening the screen reads the rooms once. The later wait for a count of 2 therefore stands
    // for the reload after the creation.
    ASSERT_TRUE(waitFor("/rest/GameService/rooms", 1));
    tap(find(root, "create"));
    tap(find(root, "create"));
    ASSERT_TRUE(server_.waitForHeld(1));
    // Leaves time for a second creation request to show up before the count is checked.
    settle();
    EXPECT_EQ(requestsTo("/rest/GameService/room").size(), 1u);
    EXPECT_EQ(requestsTo("/rest/GameService/room")[0].body, "zoneId=21");
    server_.releaseHeld();
    ASSERT_TRUE(waitFor("/rest/GameService/rooms", 2));
    // Checked without a further wait, so the tip has to be out by the time the reload reaches the
    // server.
    EXPECT_TRUE(log.hasLine("show tip T33"));

    // The next tap sends a request again, which shows that the reply released the button. This
    // time the failure gives T34 in place of T33.
    server_.route("POST", "/rest/GameService/room", Reply::json("{}", 500));
    tap(find(root, "create"));
    ASSERT_TRUE(waitFor("/rest/GameService/room", 2));
    EXPECT_TRUE(log.hasLine("show tip T34"));
}

TEST_F(ZoneScreenTest, RoomRowsInviteWithTheShareTextAndJoin) {
    host::JavaSideConfig config;
    // The installed flag and the "true" answer to checkInstalled belong together: they are the
    // conditions under which the invite button is expected to be visible.
    config.weixinInstalled = true;
    config.displayName = "My Hall";
    java_.setConfig(config);
    java_.setService("weixin", [](const std::string& a) { return a == "checkInstalled" ? "true" : ""; });
    Zone* zone = addZone(21, 5);
    zone->address = "10.1.1.1:7000";
    server_.route("GET", "/rest/GameService/rooms",
                  Reply::json(R"([{"id":901,"owner":3,"members":2,"zoneId":21,"zoneType":1},
                                  {"id":902,"owner":4,"members":1,"zoneId":21,"zoneType":1}])"));
    engine::Node* root = openFriendRooms(zone);
    ASSERT_TRUE(waitFor("/rest/GameService/rooms"));
    EXPECT_EQ(requestsTo("/rest/GameService/rooms")[0].query, "zoneId=21");
    auto* list = find<engine::ui::ListView>(root, "listView");
    ASSERT_EQ(list->getItemCount(), 2u);
    // Two rows ask for a height of 200, which is 100 for each room.
    EXPECT_FLOAT_EQ(list->getRequestedInnerContainerSize().height, 200);
    // The second row is used so that a mix-up with the first room's id would be noticed.
    engine::Node* row = list->getItem(1);
    EXPECT_EQ(labelText(row, "title"), "Room 902");
    EXPECT_EQ(labelText(row, "detail"), "Players 1");
    ASSERT_TRUE(find(row, "invite")->isVisible());

    // Building the rows may already have called the weixin service. Clearing the records leaves
    // the share as the one call to count.
    java_.clearRecords();
    tap(find(row, "invite"));
    // The host is read from the bus, as the expected link must follow whatever the configuration
    // holds.
    std::string host = fn::FunctionFactory::getInstance()->invoke("config", "get HOST");
    auto shares = java_.callsOf("weixin");
    ASSERT_EQ(shares.size(), 1u);
    // a blank of the display name would shift the pieces of the share command
    EXPECT_EQ(shares[0].argument, "sendSession url MyHall 我在玩MyHall好友场,邀请你加入 " + host +
                                      "/mobile/weixin/open.jsp?action=joinRoom&actionArg=902");

    // The room's own address is empty, so the launch has to fall back to the one of zone 21. The
    // game comes from the appId and appCode of this reply and not from the screen's zone.
    server_.route("POST", "/rest/GameService/room/902",
                  Reply::json(R"({"address":"","id":902,"zoneId":21,"appId":3,"appCode":"dzpk"})"));
    tap(find(row, "join"));
    ASSERT_TRUE(until([&]() { return !launches_.empty(); }));
    EXPECT_EQ(launches_[0].name, "appdzpk");
    EXPECT_EQ(launches_[0].text, "21 902 10.1.1.1:7000");  // the known zone's address
    ASSERT_EQ(switched_.size(), 1u);
    EXPECT_EQ(switched_[0], "3 dzpk");
}

TEST_F(ZoneScreenTest, ShareResultsShowTheirTips) {
    Zone* zone = addZone(21, 5);
    openFriendRooms(zone);
    engine::LogCapture log;
    auto* bus = fn::FunctionFactory::getInstance();
    EXPECT_EQ(bus->invoke("weixin_callback", "weixinShareSuccess x"), "");
    EXPECT_EQ(bus->invoke("weixin_callback", "weixinShareFault"), "");
    // This message is neither of the two share results; it is answered with an empty string as
    // well.
    EXPECT_EQ(bus->invoke("weixin_callback", "weixinPaySuccess"), "");
    EXPECT_TRUE(log.hasLine("show tip T31"));
    EXPECT_TRUE(log.hasLine("show tip T32"));
    EXPECT_TRUE(log.hasLine("show tip "));
    // The callback belongs to the screen. Once the screen is removed and a frame has passed, its
    // name must be gone from the bus, or a late result would reach a dead controller.
    scene_->removeAllChildren();
    testsupport::stepFrames(1);
    EXPECT_FALSE(bus->containsFunction("weixin_callback"));
}

TEST_F(ZoneScreenTest, EnteringARoomOfAnUnknownZoneReadsTheGamesZonesFirst) {
    engine::Node* root = open("layout/zonematch.cce");  // any screen as the owner
    auto* owner = dynamic_cast<cce::CCEController*>(root->getComponent("ZoneMatchController"));
    ASSERT_NE(owner, nullptr);
    server_.route("POST", "/rest/GameService/room/55",
                  Reply::json(R"({"address":"","id":55,"zoneId":8,"appId":4,"appCode":"mj"})"));
    // Asked for because zone 8 is not in the manager. The appId of the room's reply chooses the
    // game whose zones are read, and the launch waits for this second reply.
    server_.route("GET", "/rest/GameService/zones?appId=4", Reply::json(R"([{"id":8,"address":""}])"));
    ZoneFriendController::enterRoom(owner, "55");
    ASSERT_TRUE(until([&]() { return !launches_.empty(); }));
    EXPECT_EQ(launches_[0].name, "appmj");
    // An mj launch goes out with an empty address and without a lookup, so the text ends in a
    // blank.
    EXPECT_EQ(launches_[0].text, "8 55 ");
    EXPECT_EQ(switched_.size(), 1u);
    // The zones read on the way stay in the manager.
    EXPECT_NE(CCEManager::getInstance()->getZone(8), nullptr);
}

TEST_F(ZoneScreenTest, ARoomWithoutAddressInAZoneWithoutAddressIsLookedUpLikeACell) {
    engine::Node* root = open("layout/zonematch.cce");
    auto* owner = dynamic_cast<cce::CCEController*>(root->getComponent("ZoneMatchController"));
    addZone(8, 1);  // known, no address
    server_.route("POST", "/rest/GameService/room/77",
                  Reply::json(R"({"address":"","id":77,"zoneId":8,"appId":1,"appCode":"ddz"})"));
    // For ddz an address is needed. As the room and the zone both lack one, the chain goes on to
    // this lookup, where the mj room of the previous test launched without it.
    server_.route("GET", "/rest/GameService/zone_address", Reply::json(R"({"url":"ws://10.9.9.9:1"})"));
    ZoneFriendController::enterRoom(owner, "77");
    ASSERT_TRUE(until([&]() { return !launches_.empty(); }));
    EXPECT_EQ(requestsTo("/rest/GameService/zone_address")[0].query, "id=8");
    EXPECT_EQ(launches_[0].name, "appddz");
    EXPECT_EQ(launches_[0].text, "8 77 ws://10.9.9.9:1");
}

TEST_F(ZoneScreenTest, RefusedRoomEntriesShowTheirTipAndLaunchNothing) {
    engine::Node* root = open("layout/zonematch.cce");
    auto* owner = dynamic_cast<cce::CCEController*>(root->getComponent("ZoneMatchController"));
    struct Case {
        const char* what;
        const char* roomId;
        Reply room;
        Reply zones;
        bool asked;  // the room entry reached the service
    };
    // The first two ids are refused before a request is made, since the id becomes part of the
    // request's path. "config" is refused because it is not one of the games, and the last row
    // because the room lies in zone 9 while the service lists zone 8 alone.
    const Case cases[] = {
        {"not a number", "12/../x", Reply::json("{}"), Reply::json("[]"), false},
        {"negative", "-3", Reply::json("{}"), Reply::json("[]"), false},
        {"refused", "60", Reply::json("{}", 404), Reply::json("[]"), true},
        {"no such game", "60", Reply::json(R"({"id":60,"zoneId":8,"appId":4,"appCode":"config"})"),
         Reply::json("[]"), true},
        {"zone still unknown", "60", Reply::json(R"({"id":60,"zoneId":9,"appId":4,"appCode":"mj"})"),
         Reply::json(R"([{"id":8}])"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The request count at the end of the round must cover this row only.
        server_.clearRequests();
        server_.route("POST", "/rest/GameService/room/60", c.room);
        server_.route("GET", "/rest/GameService/zones?appId=4", c.zones);
        engine::LogCapture log;
        ZoneFriendController::enterRoom(owner, c.roomId);
        if (c.asked) {
            ASSERT_TRUE(waitFor("/rest/GameService/room/60"));
        }
        // The request reaching the server is not the end of the entry. The tip follows the reply,
        // and in the last row a second request, so the round waits until things are quiet.
        settle();
        EXPECT_TRUE(log.hasLine("show tip T35"));
        EXPECT_TRUE(launches_.empty());
        if (!c.asked) {
            EXPECT_EQ(server_.requestCount(), 0u);
        }
    }
}

}  // namespace
