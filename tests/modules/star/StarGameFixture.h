// The star game's screens under test: the layouts of tests/fixtures/star, the sprite frames the
// game names (drawn from one small image of a private folder), a zone in the data model, and
// the loopback game service for score posts.
#pragma once

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <string>
#include <vector>

#include "app/CCEManager.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Input.h"
#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/UserDefault.h"
#include "framework/cce/CCEDirector.h"
#include "modules/star/STARDataInformation.h"
#include "modules/star/STARGameController.h"
#include "modules/star/STARGameLauncher.h"
#include "tests/framework/cce/network/NetFixture.h"
#include "tests/modules/star/StarBoardText.h"
#include "tools/testservers/HttpServer.h"

namespace startest {

// SetUp puts this zone in the data model and launch() names it. Several tests spell the same id
// out as "7 -1 ", so a new value has to be carried into those strings as well.
constexpr int kZoneId = 7;

// A test begins on a plain running scene. launch() replaces that with the game and fills game_,
// which tapCell() and the tests then dereference, so a test asserts that the launch gave a
// controller before it plays.
class StarGameTest : public nettest::DirectorNetTest {
  protected:
    bool failOnMissingResources() const override { return true; }
    void SetUp() override {
        DirectorNetTest::SetUp();
        dir_ = testsupport::makeTempDir("gh-star-");
        engine::FileUtils::getInstance()->setSearchPaths(
            {dir_, std::string(GH_SOURCE_DIR) + "/tests/fixtures/star/"});
        // The caches are singletons and outlast a test. Without this, a picture from the previous
        // test's folder could answer for the same file name in the new one.
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        writePng("button.png", 120, 48);
        writePng("sheet.png", 32, 32);
        // All names share one corner of sheet.png, so a test can tell frames apart by name but not
        // by picture.
        for (const char* name :
             {"block0.png", "block1.png", "block2.png", "block3.png", "block4.png", "block5.png",
              "btn_hammer.png", "btn_hammer3.png", "btn_bomb.png", "btn_bomb_3.png", "bg_little_star.png",
              "titile_bao.png", "bg_little_star2.png", "titile_ku.png", "bg_star2.png", "titile_xuan.png",
              "bg_task_stars.png", "titile_shuaitaile.png"})
            engine::SpriteFrameCache::getInstance()->addSpriteFrame(
                engine::SpriteFrame::create("sheet.png", engine::Rect(0, 0, 16, 16)), name);
        d_->loadResource("star", "layout/star.cce");

        // The reply is the same whatever was posted; the tests judge the recorded requests, not
        // the answer.
        server_.route("POST", "/rest/GameService/score", testservers::Reply::json("{\"score\":0}"));
        server_.start();
        d_->m_host = server_.baseUrl();

        CCEManager* m = CCEManager::getInstance();
        // Enough for each prop the tests buy: hammer 100, bomb 300 and change of colours 500 make
        // 900. A test that needs a poorer player lowers this before launch().
        m->getUser()->score = 10000;
        // The manager is a singleton too, so the zone may still be there from an earlier test; the
        // check keeps it from being listed twice.
        if (!m->getZone(kZoneId)) {
            auto* z = new Zone();
            z->id = kZoneId;
            m->zones.push_back(z);
        }
        STARDataInformation::getInstance()->initData();
        // A won game leaves its marks in these settings, and a leftover streak would change the
        // result of the next test.
        engine::UserDefault::getInstance()->setIntegerForKey("liansheng", 0);
        engine::UserDefault::getInstance()->setIntegerForKey("win", 0);
        engine::device::clearVibrations();

        // Gives the launcher tests a scene to compare with: a refused launch must leave this one
        // running.
        start_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(start_);
        testsupport::stepFrames(1);
    }
    void TearDown() override {
        // Observers are registered under the fixture's address and may capture a test's local
        // variables, which are gone by now.
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
        DirectorNetTest::TearDown();
        testsupport::removeTree(dir_);
    }
    void writePng(const std::string& name, int w, int h) const {
        // Four bytes a pixel, all 255, give opaque white: 120 x 48 takes 23040 bytes.
        std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4, 255);
        stbi_write_png((dir_ + name).c_str(), w, h, 4, px.data(), w * 4);
    }

    // Launches through the bus function and lets the deal finish; the game's controller.
    STARGameController* launch() {
        STARGameLauncher launcher;
        // With zone 7 this is "7 -1 ": the zone, then the room, each followed by a space.
        launcher.invoke(std::to_string(kZoneId) + " -1 ");
        testsupport::stepFrames(1);
        game_ = controller();
        if (game_) testsupport::stepFrames(150);  // the deal locks input for 2 s
        return game_;
    }
    // Null when there is no scene, no "board" node or no such component, so a refused launch can
    // be asserted. boardLayer() has no such checks and needs the game on screen.
    static STARGameController* controller() {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        engine::Node* board = s ? s->getChildByName("board") : nullptr;
        return board ? dynamic_cast<STARGameController*>(board->getComponent("STARGameController")) : nullptr;
    }
    static engine::Node* boardLayer() {
        return engine::Director::getInstance()->getRunningScene()->getChildByName("board");
    }
    // Taps the centre of a cell (a point given in cells from the board's corner).
    void tapCell(float column, float row) const {
        // Cell (3, 0) becomes the point 3.5 by 0.5 cells; row 0 is the bottom row. The point is
        // local to the board, so it has to pass through the layer's transform before it is tapped.
        const float cell = game_->cellSize();
        engine::input::tap(
            boardLayer()->convertToWorldSpace(engine::Vec2((column + 0.5f) * cell, (row + 0.5f) * cell)));
    }
    // Reads 64 bits because a score can outgrow an int. A key that was never written also reads as
    // 0.
    static int64_t setting(const char* key) {
        return engine::UserDefault::getInstance()->getInt64ForKey(key, 0);
    }
    static std::string labelText(const std::string& name) {
        engine::Node* found = nullptr;
        engine::Director::getInstance()->getRunningScene()->visit([&](engine::Node* n) {
            if (!found && n->getName() == name) found = n;
        });
        auto* l = dynamic_cast<engine::Label*>(found);
        return l ? l->getString() : "<none>";
    }
    // First match in visiting order. Names can occur twice, as backBtn does on the game screen and
    // in the result panel; there, search below the panel's root instead.
    static engine::Node* named(const std::string& name) {
        engine::Node* found = nullptr;
        engine::Director::getInstance()->getRunningScene()->visit([&](engine::Node* n) {
            if (!found && n->getName() == name) found = n;
        });
        return found;
    }
    // Builds a new list on each call, so until() can poll its size while the request is still on
    // its way.
    std::vector<testservers::Request> scorePosts() const {
        std::vector<testservers::Request> out;
        for (const auto& r : server_.requests())
            if (r.path == "/rest/GameService/score") out.push_back(r);
        return out;
    }

    // A background of colours 2 to 5 in which no two neighbours match, but for a spare pair of
    // colour 1 at the top of the last column that keeps the game going.
    static std::vector<std::string> background() {
        std::vector<std::string> lines;
        for (int r = star::kRows - 1; r >= 0; --r) {
            std::string line;
            // Neighbours differ by one in c + r, so their colours differ as well: (5, 3) gives 8 %
            // 4 = 0 and colour 2, (6, 3) gives colour 3. No cell but the spare pair gets colour 1,
            // which leaves it free for the groups that tests add.
            for (int c = 0; c < star::kColumns; ++c)
                line += c == star::kColumns - 1 && r >= 5 ? '1' : static_cast<char>('2' + (c + r) % 4);
            lines.push_back(line);
        }
        return lines;
    }

    // Joined to file names without a separator, so it has to end in one.
    std::string dir_;
    testservers::HttpServer server_;
    engine::Scene* start_ = nullptr;
    // Not owned: the controller belongs to its scene, and the pointer is stale once the game has
    // been left.
    STARGameController* game_ = nullptr;
};

}  // namespace startest
