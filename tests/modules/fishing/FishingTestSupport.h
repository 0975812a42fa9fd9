// The fishing test fixture: the layouts of tests/fixtures/fishing with their sheet in a private
// folder, a loopback game service, a zone and a user with coins.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/CCEManager.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/HttpClient.h"
#include "engine/Input.h"
#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "framework/cce/CCEDirector.h"
#include "modules/fishing/FISHGameController.h"
#include "tests/framework/cce/LayoutTestSupport.h"
#include "tools/testservers/HttpServer.h"

// Builds the world the fishing tests play in and tears it down again. SetUp() writes the pictures
// and sheets, starts the local server and fills the settings before a test calls open(), because
// opening the game already reads the coins and posts the stake. From there a test drives the game
// with fishAt() and shoot(), steps frames, and reads results from the controller, the labels, the
// "defen" key or the requests the server received. TearDown() clears what the shared singletons
// would otherwise carry into the next test.
class FishingTest : public LayoutTest {
  protected:
    bool failOnMissingResources() const override { return true; }
    void SetUp() override {
        LayoutTest::SetUp();
        engine::FileUtils::getInstance()->setSearchPaths(
            {dir_, std::string(GH_SOURCE_DIR) + "/tests/fixtures/fishing/"});
        // An output stream does not create folders, so this must come before the sheets are
        // written.
        mkdir((dir_ + "image").c_str(), 0755);
        // the sheets beside their image in the private folder
        for (const char* sheet : {"image/game0.plist", "image/game1.plist"}) {
            std::ifstream in(std::string(GH_SOURCE_DIR) + "/tests/fixtures/fishing/" + sheet);
            std::ofstream(dir_ + sheet) << in.rdbuf();
        }
        writePng("image/fishsheet.png", 128, 128);
        writePng("btn.png", 40, 40);
        // Touch and fish coordinates in the tests are in this 1024 x 768 space; a test that needs
        // another size sets it before open().
        engine::Director::getInstance()->getOpenGLView()->setDesignResolutionSize(
            1024, 768, engine::ResolutionPolicy::EXACT_FIT);
        d_ = cce::CCEDirector::getInstance();
        d_->loadResource("fishing", "strings/fishing.cce");
        // The score in the reply does not fit in 32 bits, so a narrowed value would show up in the
        // user's score.
        server_.route("POST", "/rest/GameService/score",
                      testservers::Reply::json(R"({"score":12345678901})"));
        server_.start();
        d_->m_host = server_.baseUrl();
        auto* ud = engine::UserDefault::getInstance();
        ud->setInt64ForKey("dizhu", 100);
        ud->setInt64ForKey("beilv", 2);
        CCEManager::getInstance()->getUser()->score = 10000;
        zone_.id = 1;
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        testsupport::stepFrames(1);
    }
    void TearDown() override {
        // Observers added by a test may capture its local variables, so they must not outlive it.
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        held_.clear();
        engine::HttpClient::destroyInstance();
        d_->m_httpTargets.clear();
        d_->m_host.clear();
        LayoutTest::TearDown();
    }

    // Opens the game; random spawning is stopped unless asked for.
    void open(bool spawning = false) {
        // The game gets the address of zone_, and root_ and game_ are plain pointers: neither may
        // be used once the root has been removed and released.
        root_ = cce::CCEDirector::addNode(scene_, "layout/game.cce", &zone_);
        ASSERT_NE(root_, nullptr);
        for (engine::Component* c : root_->getComponents()) {
            if (auto* g = dynamic_cast<FISHGameController*>(c)) game_ = g;
        }
        ASSERT_NE(game_, nullptr);
        if (!spawning) {
            auto* s = engine::Director::getInstance()->getScheduler();
            // Stopped only after opening, since the controller has to have started these timers
            // first. From then on the fish on the field are those a test places.
            s->unschedule("key2", game_);
            s->unschedule("key3", game_);
        }
    }
    // A still fish of the kind at the point, already active when inside the field.
    Fishing* fishAt(int kind, engine::Vec2 at) {
        Fishing* f = Fishing::create();
        held_.push_back(engine::RefPtr<Fishing>(f));  // the test looks at it after the game let go
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_NE(f->createFishing(root_, at, kind), nullptr);
        game_->addPendingFish(f);
        testsupport::stepFrames(1);
        return f;
    }
    bool isActive(const Fishing* f) const {
        for (const auto& a : game_->activeFish()) {
            if (a.get() == f) return true;
        }
        return false;
    }
    // The default of -999 tells a missing key from a real balance of 0.
    static int64_t defen() { return engine::UserDefault::getInstance()->getInt64ForKey("defen", -999); }
    // Waits for at least n requests since the last clearRequests(), then returns all of them. It
    // may return fewer on a timeout or more than n, so callers check the size before indexing.
    std::vector<testservers::Request> uploads(size_t n) {
        testsupport::stepUntil([&] { return server_.requestCount() >= n; }, 2000);
        return server_.requests();
    }
    // Label1 holds the highest digit. A missing label gives "?", so the comparison fails visibly
    // instead of crashing.
    std::string digits() const {
        std::string s;
        for (int i = 1; i <= 9; ++i) {
            auto* l = dynamic_cast<engine::Label*>(root_->getChildByName("Label" + std::to_string(i)));
            s += l ? l->getString() : "?";
        }
        return s;
    }
    void shoot(engine::Vec2 at) {
        engine::input::touchDown(at);
        engine::input::touchUp(at);
    }

    testservers::HttpServer server_;
    cce::CCEDirector* d_ = nullptr;
    Zone zone_;
    engine::Scene* scene_ = nullptr;
    engine::Node* root_ = nullptr;
    FISHGameController* game_ = nullptr;
    std::vector<engine::RefPtr<Fishing>> held_;
};
