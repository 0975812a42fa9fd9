// A whole hold'em hand between the real table controller and the room server with its computer
// players over a WebSocket on 127.0.0.1: buy-in, blinds, an all-in with a side pot, the
// showdown, a tip, the heartbeat and standing up with the chips going back to the coins.
#include <gtest/gtest.h>

#include "app/CCEManager.h"
#include "app/FunctionFactory.h"
#include "app/GameLaunchers.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/ui/ListView.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "modules/holdem/DZPKGameNormalController.h"
#include "modules/holdem/DZPKHelpers.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/rooms/RoomTestSupport.h"
#include "tools/rooms/HoldemRoomServer.h"

namespace {

constexpr float kDt = 0.25f;
constexpr long long kUser = 11;

class HoldemRoomTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::FileUtils::getInstance()->setSearchPaths(
            {std::string(GH_SOURCE_DIR) + "/tests/fixtures/holdem/"});
        cce::CCEDirector::getInstance()->loadResource("dzpk", "layout/dzpk_resource.cce");
        tools::HoldemRoomServer::Options o;
        o.seed = 4;  // a deal the player wins
        o.thinkMs = 0;
        o.streetMs = 0;
        o.handPauseMs = 600000;  // the results stay on show
        o.turnTimeoutMs = 0;
        o.robotsAlwaysCall = true;
        o.robotChips = {3000, 1000, 5000, 2500};
        o.buyIn = 2000;
        server_ = std::make_unique<tools::HoldemRoomServer>(service_.hooks(), o);
        ASSERT_TRUE(server_->start());
        CCEManager* m = CCEManager::getInstance();
        savedZones_ = m->zones;
        zone_.id = 3;
        zone_.mode = 1;
        zone_.address = server_->url() + "/game/GameDZPokerSocketBean";
        m->zones = {&zone_};
        User& u = *m->getUser();
        u.id = static_cast<int>(kUser);
        u.name = "me";
        u.realName = "Me";
        u.token = "TOK";
        u.gender = 0;
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
        testsupport::stepFrames(1, kDt);
    }
    void TearDown() override {
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
        testsupport::stepFrames(2, kDt);
        server_->stop();
        CCEManager::getInstance()->zones = savedZones_;
        EngineTest::TearDown();
    }

    void launch() {
        fn::FunctionFactory bus;
        registerGameLaunchers(&bus);
        ASSERT_EQ(bus.invoke("appdzpk", "3 7 ws://elsewhere"), "");
        testsupport::stepFrames(1, kDt);
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        ASSERT_FALSE(s->getChildren().empty());
        table_ = controllerOf(s->getChildren()[0]);
        ASSERT_NE(table_, nullptr);
    }
    engine::Node* node(const std::string& name) const { return table_->m_reader->getNode(name); }
    bool step(const std::function<bool()>& pred, int frames = 4000) {
        return testsupport::stepUntil(pred, frames, 1.0f / 60);
    }

    roomtest::FakeService service_{kUser, "TOK", 10000};
    std::unique_ptr<tools::HoldemRoomServer> server_;
    Zone zone_;
    std::vector<Zone*> savedZones_;
    DZPKGameNormalController* table_ = nullptr;
};

TEST_F(HoldemRoomTest, AllInHandWithASidePotToTheShowdownThenTipAndStandUp) {
    launch();
    // seated with the buy-in at a table of six with four computer players
    ASSERT_TRUE(step(
        [&] { return table_->m_players.size() == 5 && table_->Self() && table_->Self()->chips == 2000; }));
    EXPECT_EQ(table_->Self()->seat, 1);
    EXPECT_EQ(service_.coins(), 8000);

    // the blinds go in; on the own turn the last raise item is the whole stack
    ASSERT_TRUE(step([&] { return node("actionTab")->isVisible(); }));
    EXPECT_TRUE(table_->m_gameRunning);
    EXPECT_NE(table_->Self()->holeCards[0], -1);
    auto* list = table_->m_reader->get<engine::ui::ListView>("raiseListView");
    ASSERT_FALSE(list->getItems().empty());
    auto* last = dynamic_cast<cce::CCEReader*>(list->getItems().back()->getUserObject());
    ASSERT_NE(last, nullptr);
    ASSERT_TRUE(last->getNode("allin")->isVisible());
    table_->onButton("raise");
    testsupport::stepFrames(1, kDt);
    list->jumpToRight();  // the player scrolls to the end of the list
    testsupport::stepFrames(1, kDt);
    ASSERT_TRUE(engine::input::tapNode(last->getWidget("btn")));

    // everyone calls; the short stack's all-in leaves a main pot of five and a side pot of four
    ASSERT_TRUE(step([&] { return server_->handsPlayed() == 1; }));
    ASSERT_TRUE(step([&] { return table_->m_room->publicCards[4] >= 0 && table_->m_room->pots[1] > 0; }));
    EXPECT_EQ(table_->m_room->pots[0], 5000);
    EXPECT_EQ(table_->m_room->pots[1], 4000);
    EXPECT_EQ(table_->m_room->pots[2], 0);
    for (int i = 0; i < 5; ++i) EXPECT_GE(table_->m_room->publicCards[i], 0);
    // the showdown settles the chips: the seat records add up to what was bought in
    ASSERT_TRUE(
        testsupport::stepUntil([&] { return table_->Self()->chips == 9000; }, 200, kDt));  // both pots
    long long all = 0;
    for (PlayerInfo* p : table_->m_players) all += p->chips;
    EXPECT_EQ(all, 2000 + 3000 + 1000 + 5000 + 2500);

    // the heartbeat is answered through a long silence
    testsupport::stepUntil([] { return false; }, static_cast<int>(25 / kDt), kDt);
    EXPECT_FALSE(table_->m_serverError);

    // a tip to the dealer, then up from the table with the chips back among the coins
    table_->onButton("reward");
    ASSERT_TRUE(step([&] { return table_->Self()->chips == 8980; }));
    table_->onButton("standup");
    ASSERT_TRUE(step([&] { return table_->Self()->seat == -1; }));
    ASSERT_TRUE(step([&] { return service_.coins() == 8000 + 8980; }));
    // and down again with a new buy-in
    table_->onButton("sit");
    ASSERT_TRUE(step([&] { return table_->Self()->seat > 0 && table_->Self()->chips == 2000; }));
    EXPECT_EQ(service_.coins(), 8000 + 8980 - 2000);
}

}  // namespace
