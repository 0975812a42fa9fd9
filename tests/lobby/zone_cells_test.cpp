// The zone-list cells of the five games: coin check, address lookup, art levels, special
// positions and launches through recording launchers on the bus.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "lobby/ZoneItemControllers.h"
#include "tests/lobby/ScreenFixture.h"

using screentest::Reply;

namespace {

// Fixture in which a test writes a cell layout for one controller, adds a zone to the manager,
// opens the zone list and taps the cell's button. What happened is then read from launches_, the
// captured log or the requests the server got. The layout, the zones and the stored zone_type have
// to be in place before openZones, since the cells are built from them as the screen opens.
class ZoneCellTest : public screentest::ScreenTest {
  protected:
    // A cell layout of the controller with art lists zone1..zone9 of frames "z<level>_<entry>.png".
    void writeCell(const std::string& controller, int levels = 9) {
        // Giving each list its own frame names lets a test tell from a displayed frame both the
        // list and the entry the controller chose: z2_3.png is entry 3 of list zone2. The frames
        // are registered here as well, so that the names in the layout can be resolved.
        std::string lists;
        for (int n = 1; n <= levels; ++n) {
            lists += "  <List name=\"zone" + std::to_string(n) + "\">";
            for (int i = 0; i < 5; ++i) {
                std::string f = "z" + std::to_string(n) + "_" + std::to_string(i) + ".png";
                addFrame(f);
                lists += "<Item>" + f + "</Item>";
            }
            lists += "</List>\n";
        }
        // The cells share this one path, so a later call replaces the layout of an earlier one.
        // The maxLabel format depends on the controller: the ddz and dzpk cells fill in a text,
        // hence %s, and the others a number, hence %d. A format of the wrong kind would be shown
        // unfilled.
        write("layout/zone_item.cce",
              "<Layout name=\"cellRoot\" width=\"200\" height=\"300\">\n  <Component name=\"" + controller +
                  "\"/>\n" + lists +
                  "  <Button name=\"cellBtn\" textureNormal=\"button.png\" positionX=\"100\" "
                  "positionY=\"150\"/>\n"
                  "  <Sprite name=\"imageSprite\"/><Sprite name=\"imageSprite1\"/><Sprite "
                  "name=\"imageSprite2\"/>\n"
                  "  <Sprite name=\"titleSprite\"/><Sprite name=\"icon1\"/>\n"
                  "  <Label name=\"requireLabel\" text=\"\" fontSize=\"18\"/>\n"
                  "  <Label name=\"onlineLabel\" text=\"%d online\" fontSize=\"18\"/>\n"
                  "  <Label name=\"lowLabel\" text=\"bet %d\" fontSize=\"18\"/>\n"
                  "  <Label name=\"maxLabel\" text=\"max %" +
                  std::string(controller == "DDZZoneItemController" || controller == "DZPKZoneItemController"
                                  ? "s"
                                  : "d") +
                  "\" fontSize=\"18\"/>\n</Layout>\n");
    }
    void SetUp() override {
        // The base set-up goes first because dir_ is used right after it. The list shows the zones
        // whose type equals the stored zone_type, so a test that wants another type must store it
        // before openZones, as the art level test does.
        ScreenTest::SetUp();
        mkdir((dir_ + "layout").c_str(), 0755);
        engine::UserDefault::getInstance()->setIntegerForKey("zone_type", 1);
    }
    // The zone list with its cells; the first cell's button.
    engine::ui::Button* openZones() {
        // zones_ is overwritten here. A test that opens the list more than once removes the old
        // screen first, while it still has the pointer.
        zones_ = open("layout/zone.cce");
        return find<engine::ui::Button>(zones_, "cellBtn");
    }
    engine::Node* zones_ = nullptr;
};

// One row of expectations for a game. The launcher's name is "app" followed by the stored code and
// does not follow the controller's name: the FISH cell starts appfishing and the STAR cell
// appglowdrop.
struct Game {
    const char* controller;
    const char* code;
    const char* launcher;
    const char* tooFew;
    const char* tooMany;
    // -1 stands for a launch without a room. The dzpk cell passes its zone id as the room, so the
    // 7 in the table is tied to the zone id 7 that the coin test adds.
    int roomId;  // of the launch
};
const Game kGames[] = {
    {"DDZZoneItemController", "ddz", "appddz", "G91", "G92", -1},
    {"DZPKZoneItemController", "dzpk", "appdzpk", "G19", "G20", 7},
    {"MJZoneItemController", "mj", "appmj", "G1", "G2", -1},
    {"FISHZoneItemController", "fishing", "appfishing", "G1", "G2", -1},
    {"STARZoneItemController", "glowdrop", "appglowdrop", "G1", "G2", -1},
};

TEST_F(ZoneCellTest, CoinsAreCheckedAgainstTheZoneLimitsAsWholeNumbers) {
    struct Case {
        int64_t coins;
        // 0 means no upper limit: 5000000000 coins launch with a maxScore of 0 but are too many
        // with 500.
        int maxScore;
        int tip;  // 0 launch, 1 too few, 2 too many
    };
    // Both limits are inclusive. With the minScore of 100 set below, 100 coins launch and 99 do
    // not; with a maxScore of 500, 500 coins launch and 501 do not. The rows with 5000000000 need
    // more than 32 bits, whose low half would read as 705032704.
    const Case cases[] = {
        {100, 0, 0},           {99, 0, 1},           {500, 500, 0},
        {501, 500, 2},         {5000000000LL, 0, 0}, {5000000000LL, 500, 2},
        {-4294967196LL, 0, 1},  // would read as 100 if cut to 32 bits
    };
    for (const Game& g : kGames) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(g.controller) + " coins " + std::to_string(c.coins));
            writeCell(g.controller);
            // Drops the zones of the previous round, so that the first cell belongs to the zone
            // added next.
            resetManager();
            Zone* z = addZone(7, 2);
            z->minScore = 100;
            z->maxScore = c.maxScore;
            z->address = "10.0.0.1:9000";
            CCEManager::getInstance()->getUser()->score = c.coins;
            engine::UserDefault::getInstance()->setStringForKey("app_code", g.code);
            // The size check below expects exactly one launch, which holds only if those of
            // earlier rounds are gone.
            launches_.clear();
            engine::LogCapture log;
            engine::ui::Button* button = openZones();
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(tap(button));
            if (c.tip == 0) {
                ASSERT_EQ(launches_.size(), 1u);
                EXPECT_EQ(launches_[0].name, g.launcher);
                std::string address = g.roomId == -1 && std::string(g.code) != "ddz" ? "" : "10.0.0.1:9000";
                EXPECT_EQ(launches_[0].text, "7 " + std::to_string(g.roomId) + " " + address);
            } else {
                EXPECT_TRUE(launches_.empty());
                EXPECT_TRUE(log.hasLine(std::string("show tip ") + (c.tip == 1 ? g.tooFew : g.tooMany)));
            }
            // The old screen has to be gone before the next round writes its layout and opens the
            // list again.
            zones_->removeFromParent();
            testsupport::stepFrames(1);
        }
    }
}

TEST_F(ZoneCellTest, OnlyTheFiveGamesAreLaunched) {
    std::vector<std::string> called;
    // These are the names that "app" plus the codes "config", "" and "ddz " would give. With them
    // registered, a launcher name built from an unchecked code would leave a trace in called. For
    // "DDZ" nothing is registered, so the log line is what shows the refusal. The lambda copies
    // name because the loop variable changes with the round.
    for (const char* name : {"appconfig", "app", "appddz "})
        fn::FunctionFactory::getInstance()->addFunction(name, [&called, name](std::string) {
            called.push_back(name);
            return std::string();
        });
    writeCell("DDZZoneItemController");
    for (const char* code : {"config", "", "ddz ", "DDZ"}) {
        SCOPED_TRACE(std::string("code ") + code);
        resetManager();
        // With an address and enough coins, neither the lookup nor the coin check ends the tap
        // early, and it gets as far as choosing the launcher.
        addZone(7, 2)->address = "10.0.0.1:9000";
        CCEManager::getInstance()->getUser()->score = 1000;
        engine::UserDefault::getInstance()->setStringForKey("app_code", code);
        engine::LogCapture log;
        EXPECT_TRUE(tap(openZones()));
        EXPECT_TRUE(log.hasLine(std::string("onStartGame unknown game ") + code));
        zones_->removeFromParent();
        testsupport::stepFrames(1);
    }
    EXPECT_TRUE(called.empty());
    EXPECT_TRUE(launches_.empty());
}

TEST_F(ZoneCellTest, ArtLevelsAndSpecialPositions) {
    struct Case {
        const char* controller;
        int zoneType;
        int index;
        // For ddz, index 3 in table type 1 uses list 3 while index 7 in type 2 uses list 2, and
        // both of its friend-room cells use list 5. The star cell takes its index as the level, so
        // index 9 shows list 9.
        int level;          // art list used; 0: none shown
        const char* opens;  // layout opened instead of the check, or ""
        const char* imageSprite;
        // Which of the list's five items the named sprite shows. Entry 0 needs no field because it
        // is the button's own picture in the rows that have a level.
        size_t entry;
    };
    const Case cases[] = {
        {"DDZZoneItemController", 2, 7, 2, "", "imageSprite", 1},
        {"DDZZoneItemController", 1, 3, 3, "", "imageSprite", 1},
        {"DDZZoneItemController", 2, 10, 5, "friendRoot", "imageSprite", 1},
        {"DDZZoneItemController", 1, 12, 5, "friendRoot", "imageSprite", 1},
        {"DZPKZoneItemController", 1, 8, 5, "friendRoot", "titleSprite", 4},
        {"DZPKZoneItemController", 1, 2, 2, "", "imageSprite2", 3},
        {"MJZoneItemController", 1, 4, 4, "", "icon1", 4},
        {"STARZoneItemController", 1, 3, 3, "", "titleSprite", 3},
        {"STARZoneItemController", 1, 9, 9, "friendRoot", "imageSprite1", 2},
        {"STARZoneItemController", 1, 11, 0, "matchRoot", "", 0},  // no list "zone11": layout art stays
    };
    int settingsWritten = 0;
    // The hook captures a local by reference, so it is taken out again at the end of the test.
    STARZoneItemController::s_writeSettings = [&](int, int, int) { ++settingsWritten; };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.controller) + " index " + std::to_string(c.index));
        writeCell(c.controller);
        resetManager();
        engine::UserDefault::getInstance()->setIntegerForKey("zone_type", c.zoneType);
        // The address keeps the cells that go through the normal check from asking the server for
        // one.
        addZone(7, c.index, c.zoneType)->address = "a:1";
        engine::ui::Button* button = openZones();
        ASSERT_NE(button, nullptr);
        if (c.level > 0) {
            std::string prefix = "z" + std::to_string(c.level) + "_";
            EXPECT_EQ(button->getNormalImage().getFile(), prefix + "0.png");
            auto* sprite = find<engine::Sprite>(zones_, c.imageSprite);
            ASSERT_NE(sprite, nullptr);
            EXPECT_TRUE(sprite->isFrameDisplayed(frame(prefix + std::to_string(c.entry) + ".png")));
        }
        // The tap comes after the art checks because it may open another screen under the same
        // root.
        EXPECT_TRUE(tap(button));
        if (*c.opens) {
            engine::Node* opened = find(zones_, c.opens);
            ASSERT_NE(opened, nullptr);
            EXPECT_EQ(opened->getParent(), zones_);  // the cell's third ancestor
            EXPECT_TRUE(launches_.empty());
        }
        // An opened friend or match screen is a child of zones_, so this removes it along with the
        // list.
        zones_->removeFromParent();
        testsupport::stepFrames(1);
        // Clears what this row may have launched, since a row that opens a screen expects no
        // launches at all.
        launches_.clear();
    }
    // Index 3 is the star row that takes the normal way. The rows with index 9 and 11 open a
    // screen instead and must not write settings.
    EXPECT_EQ(settingsWritten, 1);  // only the star cell that started
    STARZoneItemController::s_writeSettings = nullptr;
}

TEST_F(ZoneCellTest, FiguresFillTheLabelFormatsAndSettingsAreWrittenBeforeTheCheck) {
    writeCell("MJZoneItemController");
    Zone* z = addZone(3, 1);
    z->players = 12;
    z->betScore = 50;
    z->ticketScore = 5;
    z->description = "beginners";
    // The user has 10 coins, so the tap fails the coin check. The settings asserted at the end
    // must therefore have been written before that check ran.
    z->minScore = 1000;
    CCEManager::getInstance()->getUser()->score = 10;
    engine::ui::Button* button = openZones();
    EXPECT_EQ(labelText(zones_, "requireLabel"), "beginners");
    EXPECT_EQ(labelText(zones_, "onlineLabel"), "12 online");
    EXPECT_EQ(labelText(zones_, "lowLabel"), "bet 50");
    EXPECT_EQ(labelText(zones_, "maxLabel"), "max 5");
    tap(button);
    EXPECT_TRUE(launches_.empty());
    // beilv takes the zone's betScore and dizhu its ticketScore, the same two figures that the low
    // and max labels show.
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("beilv"), 50);
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("dizhu"), 5);
}

TEST_F(ZoneCellTest, AFormatOfTheWrongKindIsShownAsItIs) {
    writeCell("DDZZoneItemController");
    // the layout's format asks for a text where a number goes
    std::string cell;
    {
        std::ifstream in(dir_ + "layout/zone_item.cce");
        // The inner block closes the file before the same path is written again.
        cell.assign(std::istreambuf_iterator<char>(in), {});
    }
    // "%d online" is 9 characters long, so the whole text is swapped and the rest of the layout
    // keeps its place.
    cell.replace(cell.find("%d online"), 9, "%s online");
    write("layout/zone_item.cce", cell);
    Zone* z = addZone(3, 1);
    z->players = 12;
    z->maxLoseDesc = "no limit";
    openZones();
    EXPECT_EQ(labelText(zones_, "onlineLabel"), "%s online");
    // The mismatch stays with the one label: this one has a fitting %s format and is still filled.
    EXPECT_EQ(labelText(zones_, "maxLabel"), "max no limit");
}

TEST_F(ZoneCellTest, AnEmptyAddressIsLookedUpOnceAndAFailureLetsThePlayerPressAgain) {
    writeCell("DZPKZoneItemController");
    engine::UserDefault::getInstance()->setStringForKey("app_code", "dzpk");
    addZone(7, 2);
    Reply held = Reply::json(R"({"url":"ws://10.0.0.2:8000"})");
    // The held reply keeps the lookup open for as long as the test needs to tap a second time.
    held.hold = true;
    server_.route("GET", "/rest/GameService/zone_address", held);
    engine::ui::Button* button = openZones();
    tap(button);
    tap(button);  // while the lookup is pending: nothing
    ASSERT_TRUE(server_.waitForHeld(1));
    // Gives a second request time to arrive, had the second tap sent one. Without the wait the
    // count of 1 below would prove little.
    settle();
    server_.releaseHeld();
    ASSERT_TRUE(until([&]() { return !launches_.empty(); }));
    auto asked = requestsTo("/rest/GameService/zone_address");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].query, "id=7");
    EXPECT_EQ(launches_[0].name, "appdzpk");
    // Zone id, then the same id as the room, then the url from the reply.
    EXPECT_EQ(launches_[0].text, "7 7 ws://10.0.0.2:8000");

    launches_.clear();
    // A reply without a url counts as a failure although the request itself succeeded. That the
    // tap asks again also shows that the address found before was not kept in the zone.
    server_.route("GET", "/rest/GameService/zone_address", Reply::json(R"({"other":1})"));
    engine::LogCapture log;
    tap(button);
    ASSERT_TRUE(until([&]() { return log.hasLine("show message G21"); }));
    EXPECT_TRUE(launches_.empty());
    find(zones_, "messageRoot")->removeFromParent();
    server_.route("GET", "/rest/GameService/zone_address", Reply::json("", 500));
    tap(button);
    // The third request follows the held one and the one without a url, so the failure before it
    // did not leave the cell blocked.
    EXPECT_TRUE(waitFor("/rest/GameService/zone_address", 3));
}

TEST_F(ZoneCellTest, DoudizhuCellLightsUpWhileTouchedAndFishingCellBobs) {
    writeCell("DDZZoneItemController");
    addZone(7, 1)->address = "a:1";
    engine::ui::Button* button = openZones();
    EXPECT_EQ(button->getOpacity(), 230);
    EXPECT_FLOAT_EQ(button->getScale(), 0.9f);
    const engine::Size& size = button->getContentSize();
    // The middle is taken in the button's own coordinates and converted, which allows for the 0.9
    // scale and the position in the list.
    engine::input::touchDown(button->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
    testsupport::stepFrames(1);
    EXPECT_EQ(button->getOpacity(), 255);
    // A cancelled touch puts the opacity back without counting as a tap, hence no launch.
    engine::input::touchCancel();
    testsupport::stepFrames(1);
    EXPECT_EQ(button->getOpacity(), 230);
    EXPECT_TRUE(launches_.empty());
    zones_->removeFromParent();
    testsupport::stepFrames(1);

    writeCell("FISHZoneItemController");
    // Fixes the duration at 4 s so that the frame counts below can be exact, and checks the range
    // asked for. It is set before the list opens, because the movement starts with the cell.
    FISHZoneItemController::s_random = [](int low, int high) {
        EXPECT_EQ(low, 3);
        EXPECT_EQ(high, 6);
        return 4;
    };
    openZones();
    engine::Node* cell = find(zones_, "cellRoot");
    ASSERT_NE(cell, nullptr);
    float y0 = cell->getPositionY();
    // At 60 frames a second, 240 frames are 4 s and the next 300 are 5 s. The cell goes from y0 to
    // y0 + 20 and then down by 40 to y0 - 20.
    testsupport::stepFrames(240);  // 4 s up by 20
    EXPECT_NEAR(cell->getPositionY(), y0 + 20, 0.5f);
    testsupport::stepFrames(300);  // 5 s down by 40
    EXPECT_NEAR(cell->getPositionY(), y0 - 20, 0.5f);
    // The hook is static and would otherwise stay set for later tests.
    FISHZoneItemController::s_random = nullptr;
}

}  // namespace
