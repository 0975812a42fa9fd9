// The Doudizhu table tests: the sprite frames of the table (plain textures of fixed sizes), the
// "ddz" string table and layouts of tests/fixtures/ddz, and helpers to feed room messages.
#pragma once

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <memory>
#include <string>
#include <vector>

#include "app/CCEManager.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "framework/cce/CCEDirector.h"
#include "host/InProcessJavaSide.h"
#include "host/TcpRoomSocket.h"
#include "modules/ddz_classes/VisibleRect.h"
#include "modules/ddz_classes/protocol/EventManager.h"
#include "modules/ddz_classes/protocol/NetworkManager.h"
#include "modules/ddz_classes/protocol/RoomMessage.pb.h"
#include "tests/support/TestSupport.h"
#include "tools/room_peer/RoomPeer.h"

namespace ddztest {

inline void addFrame(const std::string& name, int w, int h) {
    engine::Texture2D* t = engine::Texture2D::create(w, h);
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(
        engine::SpriteFrame::createWithTexture(
            t, engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h))),
        name);
}

inline void addTableFrames() {
    addFrame("card_bk.png", 126, 170);
    addFrame("card_bk_s.png", 30, 40);
    addFrame("card_mask.png", 126, 170);
    addFrame("laizi.png", 20, 20);
    for (int i = 1; i <= 4; ++i) addFrame("card_pic_" + std::to_string(i) + ".png", 20, 20);
    for (int i = 1; i <= 13; ++i) {
        char b[32];
        snprintf(b, sizeof b, "%02d", i);
        addFrame(std::string("card_red_") + b + ".png", 20, 20);
        addFrame(std::string("card_black_") + b + ".png", 20, 20);
        addFrame(std::string("card_laizi_") + b + ".png", 20, 20);
    }
    addFrame("card_53.png", 60, 80);
    addFrame("card_54.png", 60, 80);
    addFrame("othercard.png", 60, 80);
    addFrame("boy.png", 100, 100);
    addFrame("girl.png", 100, 100);
    for (const char* n : {"m_dizhu.png", "f_dizhu.png", "m_nongming.png", "f_nongming.png"})
        addFrame(n, 100, 100);
    addFrame("game_big_button.png", 250, 90);
    addFrame("game_big_button_hover.png", 250, 90);
    addFrame("game_s_button.png", 180, 80);
    addFrame("game_s_button_hover.png", 180, 80);
    for (const char* n :
         {"gameb_chupai.png", "gameb_chupai_hover.png", "gameb_chupai_disable.png", "gameb_buchu.png",
          "gameb_buchu_hover.png", "gameb_tishi.png", "gameb_tishi_hover.png", "btn_double.png",
          "btn_double_hover.png", "btn_nodouble.png", "btn_nodouble_hover.png"})
        addFrame(n, 150, 70);
    addFrame("clock.png", 60, 60);
    addFrame("paixunbg.png", 400, 300);
    addFrame("msg_tipbg.png", 200, 80);
    addFrame("msg_tipbg_right.png", 200, 80);
    addFrame("block_chat_bg1.png", 300, 80);
}

inline void writePng(const std::string& path, int w, int h) {
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4, 255);
    stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4);
}

// An envelope from its text form.
inline protocol::RMessageWrapper* envelope(const std::string& text) {
    return new protocol::RMessageWrapper(roompeer::parseText(text));
}
inline void feed(const std::string& text) {
    EventManager::sharedEventManager()->in(new GameEvent(envelope(text)));
}
inline void feedGame(EGameMessageType type) {
    EventManager::sharedEventManager()->in(new GameEvent(new GameMessage(type)));
}
inline void drainQueue() {
    while (GameEvent* e = EventManager::sharedEventManager()->out()) delete e;
}

class TableFixture : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir_ = testsupport::makeTempDir("gh-ddz-");
        engine::FileUtils::getInstance()->setSearchPaths(
            {dir_, std::string(GH_SOURCE_DIR) + "/tests/fixtures/ddz/"});
        writePng(dir_ + "button.png", 120, 48);
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        addTableFrames();
        VisibleRect::reset();
        cce::CCEDirector::getInstance()->loadResource("ddz", "layout/ddz_strings.cce");
        drainQueue();
        CCEManager::getInstance()->chatMessages.clear();
    }
    void TearDown() override {
        drainQueue();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        EngineTest::TearDown();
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
        RoomSocket::install(socket_.get());
        java_.install();
        peer_ = std::make_unique<roompeer::RoomPeer>();
        User* user = CCEManager::getInstance()->getUser();
        user->id = 1001;
        user->gender = 0;
        user->score = 5000;
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
        testsupport::stepFrames(1);
    }
    void TearDown() override {
        NetworkManager::sharedNetworkManager()->quitRoom();
        engine::Director::getInstance()->reset();
        peer_.reset();
        socket_.reset();
        RoomSocket::install(nullptr);
        java_.uninstall();
        TableFixture::TearDown();
    }

    std::unique_ptr<TcpRoomSocket> socket_;
    host::InProcessJavaSide java_{host::JavaSideConfig(), host::JavaRecord::Arguments};
    std::unique_ptr<roompeer::RoomPeer> peer_;
};

}  // namespace ddztest
