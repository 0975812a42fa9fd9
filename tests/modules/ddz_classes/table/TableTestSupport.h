// The Doudizhu table tests: the sprite frames of the table (plain textures of fixed sizes), the
// "ddz" string table and layouts of tests/fixtures/ddz, and helpers to feed room messages.
#pragma once

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/CCEManager.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "framework/cce/CCEDirector.h"
#include "modules/ddz_classes/BaseGameLayer.h"
#include "modules/ddz_classes/GameScene.h"
#include "host/InProcessJavaSide.h"
#include "host/TcpRoomSocket.h"
#include "modules/ddz_classes/VisibleRect.h"
#include "modules/ddz_classes/protocol/EventManager.h"
#include "modules/ddz_classes/protocol/NetworkManager.h"
#include "modules/ddz_classes/protocol/RoomMessage.pb.h"
#include "tests/support/TestSupport.h"
#include "tools/room_peer/RoomPeer.h"

namespace ddztest {

// Sets up what a table needs to run without its real artwork or server, and gives tests the means
// to drive and inspect it. Blank textures are registered under the expected sprite names, and the
// fixtures add search paths, strings and, for room tests, a TCP socket with a scripted peer.
// Messages passed to feed and feedGame go straight into the shared EventManager queue, without the
// network. The lookup helpers then find the table, its named nodes and its menus in the running
// scene, returning null when there is none.
inline void addFrame(const std::string& name, int w, int h) {
    engine::Texture2D* t = engine::Texture2D::create(w, h);
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(
        engine::SpriteFrame::createWithTexture(
            t, engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h))),
        name);
}

// Frames "fmt" % i for i in [first, last].
inline void addFrames(const char* fmt, int first, int last, int w, int h) {
    // Both ends are included: "bomb%02d.png" from 1 to 14 gives bomb01.png to bomb14.png. The
    // format must take exactly one int.
    for (int i = first; i <= last; ++i) {
        // snprintf cuts a name to 63 characters, so a longer one would be registered under a
        // shortened name.
        char name[64];
        snprintf(name, sizeof name, fmt, i);
        addFrame(name, w, h);
    }
}

// Every sprite frame the table asks for.
inline void addTableFrames() {
    addFrame("card_bk.png", 126, 170);
    addFrame("card_bk_s.png", 30, 40);
    addFrame("card_mask.png", 126, 170);
    addFrame("laizi.png", 20, 20);
    addFrames("card_pic_%01d.png", 1, 4, 20, 20);
    addFrames("card_red_%02d.png", 1, 13, 20, 20);
    addFrames("card_black_%02d.png", 1, 13, 20, 20);
    addFrames("card_laizi_%02d.png", 1, 13, 20, 20);
    addFrame("card_53.png", 60, 80);
    addFrame("card_54.png", 60, 80);
    addFrame("othercard.png", 60, 80);
    addFrame("pai_s.png", 30, 40);
    for (const char* n :
         {"boy.png", "girl.png", "m_dizhu.png", "f_dizhu.png", "m_nongming.png", "f_nongming.png"})
        addFrame(n, 100, 100);
    // avatar animations: [f]{dizhu,nongming}_{normal,smile,cry}NN, as many as each one has
    const char* kinds[] = {"normal", "smile", "cry"};
    // Rows follow kinds; columns are dizhu, fdizhu, nongming, fnongming.
    const int counts[3][4] = {{4, 2, 3, 3}, {5, 2, 2, 2}, {4, 4, 4, 5}};
    for (int k = 0; k < 3; ++k)
        for (int who = 0; who < 4; ++who) {
            // An odd who adds the "f" and the first two are dizhu. For k = 1 and who = 3 this
            // gives "fnongming_smile%02d.png" with a count of 2, so frames 01 and 02. The number
            // pattern stays in the text for addFrames to fill.
            std::string fmt =
                std::string(who % 2 ? "f" : "") + (who < 2 ? "dizhu_" : "nongming_") + kinds[k] + "%02d.png";
            addFrames(fmt.c_str(), 1, counts[k][who], 100, 100);
        }
    addFrame("game_big_button.png", 250, 90);
    addFrame("game_big_button_hover.png", 250, 90);
    addFrame("game_s_button.png", 180, 80);
    addFrame("game_s_button_hover.png", 180, 80);
    for (const char* n :
         {"gameb_chupai.png", "gameb_chupai_hover.png", "gameb_chupai_disable.png", "gameb_buchu.png",
          "gameb_buchu_hover.png", "gameb_tishi.png", "gameb_tishi_hover.png", "btn_double.png",
          "btn_double_hover.png", "btn_nodouble.png", "btn_nodouble_hover.png", "btn_jixuyouxi.png",
          "btn_jixuyouxi_s.png"})
        addFrame(n, 150, 70);
    // words, banners and marks
    for (const char* n : {"a_buchu.png",       "a_bujiao.png",       "a_buqiang.png",
                          "a_double.png",      "a_jiaodizhu.png",    "a_liandui.png",
                          "a_nodouble.png",    "a_qiangdizhu.png",   "a_shunzi.png",
                          "bet.png",           "betchenyi.png",      "bujiao.png",
                          "buqiang.png",       "chengyi.png",        "dipaibet.png",
                          "dizhu_lose.png",    "dizhu_win.png",      "gamecoin.png",
                          "goodcoin.png",      "guang.png",          "hand.png",
                          "jiaodizhu.png",     "liansheng.png",      "lose_coin.png",
                          "maxscore.png",      "mingpai.png",        "mingpaistart.png",
                          "minscore.png",      "nongming_lose.png",  "nongming_win.png",
                          "noovercard.png",    "norules.png",        "plane.png",
                          "qiangdizhu.png",    "quxiaotuoguan.png",  "share_friend.png",
                          "share_goup.png",    "smile1.png",         "smile2.png",
                          "start.png",         "startgame.png",      "tuoguanjiqiren.png",
                          "xuanzepaixing.png", "zuigaobei.png",      "loading_point.png",
                          "tab_bk.png",        "block_chat_line.png"})
        addFrame(n, 120, 60);
    // Two prefixes times five levels give ten titles, such as title_jd_xs.png.
    for (const char* v : {"jd", "lz"})
        for (const char* level : {"xs", "cj", "zj", "gj", "hy"})
            addFrame(std::string("title_") + v + "_" + level + ".png", 200, 50);
    addFrames("cloud_%02d.png", 1, 7, 80, 80);
    addFrames("cry%01d.png", 1, 4, 80, 80);
    addFrames("bomb%02d.png", 1, 14, 80, 80);
    // This sequence starts at 06, not 01, and runs to 19, which makes 14 frames.
    addFrames("super%02d.png", 6, 19, 80, 80);
    addFrames("plane_smoke%02d.png", 1, 3, 80, 80);
    addFrames("run%01d.png", 1, 5, 40, 40);
    addFrames("loading%01d.png", 1, 6, 40, 40);
    addFrame("clock.png", 60, 60);
    addFrame("game_table_center.png", 1334, 500);
    addFrame("paixunbg.png", 400, 300);
    addFrame("paixunbg1.png", 400, 300);
    addFrame("msg_tipbg.png", 200, 80);
    addFrame("msg_tipbg_right.png", 200, 80);
    // wider than a cell of expressions and lower than a row: the chat buttons are stretched to their cells
    addFrame("block_chat_bg1.png", 400, 30);
}

inline void writePng(const std::string& path, int w, int h) {
    // Four bytes per pixel, all 255: an opaque white RGBA image. The last argument of the write is
    // the length of a row in bytes, w * 4.
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4, 255);
    stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4);
}

// An envelope from its text form.
inline protocol::RMessageWrapper* envelope(const std::string& text) {
    // The caller receives a new object; feed hands it on to a GameEvent.
    return new protocol::RMessageWrapper(roompeer::parseText(text));
}
// The message waits in the queue until something takes it out, so a test has to let the table run
// before it checks the effect.
inline void feed(const std::string& text) {
    EventManager::sharedEventManager()->in(new GameEvent(envelope(text)));
}
// Uses the same queue as feed, but carries a game message instead of a room envelope.
inline void feedGame(EGameMessageType type) {
    EventManager::sharedEventManager()->in(new GameEvent(new GameMessage(type)));
}
// Whoever takes an event out has to delete it; a null marks the empty queue and ends the loop.
// Events still waiting are thrown away unhandled.
inline void drainQueue() {
    while (GameEvent* e = EventManager::sharedEventManager()->out()) delete e;
}

// A zone of the data model by id (kept for the process), listed once.
inline Zone* zoneOf(int id, int type) {
    // CCEManager's list keeps pointers to these zones, so they must not move. A std::map leaves
    // its elements in place when others are added, which a vector would not. The static keeps them
    // alive after the test ends.
    static std::map<int, Zone> zones;
    Zone& z = zones[id];
    z.id = id;
    // A repeated call for the same id changes the zone in place: the type is replaced and the
    // scores and index return to these values, also for those who already hold the pointer.
    z.type = type;
    z.ticketScore = 0;
    z.maxLoseScore = 1000;
    z.index = 1;
    std::vector<Zone*>& list = CCEManager::getInstance()->zones;
    // Looks for the address, so calling twice with one id leaves one entry, while a zone that was
    // taken off the list is put back.
    if (std::find(list.begin(), list.end(), &z) == list.end()) list.push_back(&z);
    return &z;
}

// The first node below root with the name.
inline engine::Node* named(engine::Node* root, const std::string& name) {
    engine::Node* found = nullptr;
    // The visit is not cut short after a match; the check on found is what keeps the first one
    // when several nodes share the name.
    root->visit([&](engine::Node* n) {
        if (!found && n->getName() == name) found = n;
    });
    return found;
}

// The table scene of the running scene, and its current layer as a table.
inline GameScene* runningGameScene() {
    // Searches only the direct children of the running scene, so a GameScene nested deeper is not
    // found.
    engine::Scene* s = engine::Director::getInstance()->getRunningScene();
    if (!s) return nullptr;
    for (engine::Node* n : s->getChildren())
        if (auto* g = dynamic_cast<GameScene*>(n)) return g;
    return nullptr;
}
inline BaseGameLayer* runningTable() {
    GameScene* g = runningGameScene();
    // The result is also null when the current layer is not a BaseGameLayer, so a test should
    // check it before use.
    return g ? dynamic_cast<BaseGameLayer*>(g->getCurrentLayer()) : nullptr;
}

// The last menu among the node's children.
inline engine::Menu* menuIn(engine::Node* node) {
    // Each match replaces the one before, which leaves the last. Menus deeper down are not seen,
    // and a null node simply gives null.
    engine::Menu* menu = nullptr;
    if (node)
        for (engine::Node* n : node->getChildren())
            if (auto* m = dynamic_cast<engine::Menu*>(n)) menu = m;
    return menu;
}

// Base for table tests that need no connection. It rebuilds the sprite frames, search paths and
// strings for each test, because the caches and managers behind them are shared.
class TableFixture : public testsupport::EngineTest {
  protected:
    // Asks for missing resources to count as failures, so a sprite newly used by the table also
    // needs its entry in addTableFrames.
    bool failOnMissingResources() const override { return true; }
    void SetUp() override {
        EngineTest::SetUp();
        dir_ = testsupport::makeTempDir("gh-ddz-");
        // The temporary directory is listed ahead of the fixtures. File names are appended to dir_
        // without a separator, so it has to end with a slash.
        engine::FileUtils::getInstance()->setSearchPaths(
            {dir_, std::string(GH_SOURCE_DIR) + "/tests/fixtures/ddz/"});
        writePng(dir_ + "button.png", 120, 48);
        // Empties the cache first, so that a test sees only the frames added here and not those of
        // an earlier one.
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        addTableFrames();
        VisibleRect::reset();
        // Has to follow setSearchPaths, since the relative path is looked up through them.
        cce::CCEDirector::getInstance()->loadResource("ddz", "layout/ddz_strings.cce");
        // Queued events and chat messages live in shared managers and would otherwise carry over
        // from the test before.
        drainQueue();
        CCEManager::getInstance()->chatMessages.clear();
    }
    void TearDown() override {
        drainQueue();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        EngineTest::TearDown();
        // The directory goes last, once the engine that has it as a search path is torn down.
        testsupport::removeTree(dir_);
    }
    std::string dir_;
};

// A table over the host's TCP room socket against the scripted room peer, with a known user and
// an empty scene running.
class RoomTableFixture : public TableFixture {
  protected:
    void SetUp() override {
        TableFixture::SetUp();
        socket_ = std::make_unique<TcpRoomSocket>(300);
        // Only a plain pointer is handed over; socket_ remains the owner and has to live as long
        // as the socket is in use.
        RoomSocket::install(socket_.get());
        java_.install();
        peer_ = std::make_unique<roompeer::RoomPeer>();
        // The shared user is changed in place, so tests can rely on id 1001 and a score of 5000 in
        // the messages they write.
        User* user = CCEManager::getInstance()->getUser();
        user->id = 1001;
        user->gender = 0;
        user->score = 5000;
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
        // One frame is stepped so that the empty scene is running when the test body begins.
        testsupport::stepFrames(1);
    }
    void TearDown() override {
        // The room is left first, while socket and peer still exist, and the scene is dropped
        // before they are destroyed.
        NetworkManager::sharedNetworkManager()->quitRoom();
        engine::Director::getInstance()->reset();
        peer_.reset();
        socket_.reset();
        RoomSocket::install(nullptr);
        java_.uninstall();
        TableFixture::TearDown();
    }

    // Socket and peer are held by pointer so that SetUp can create them and TearDown destroy them
    // at a chosen point; plain members would live on until the fixture itself is destroyed.
    std::unique_ptr<TcpRoomSocket> socket_;
    host::InProcessJavaSide java_{host::JavaSideConfig(), host::JavaRecord::Arguments};
    std::unique_ptr<roompeer::RoomPeer> peer_;
};

}  // namespace ddztest
