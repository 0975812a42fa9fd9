// Fuzz harness for decoded room messages: the input's first byte picks the table (bit 0 clear:
// the classic table, set: the wild-card one), then comes a run of envelopes, each a two-byte
// little-endian length and the envelope's bytes; those that decode are fed through the event
// queue to a live Doudizhu table of that kind (launched over the host's TCP room socket against
// the scripted room peer), with frames stepped between them and the hand's time after the last.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <google/protobuf/stubs/logging.h>

#include "app/CCEManager.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "modules/ddz_classes/GameScene.h"
#include "modules/ddz_classes/LaiziGameLayer.h"
#include "modules/ddz_classes/protocol/EventManager.h"
#include "modules/ddz_classes/protocol/NetworkManager.h"
#include "modules/ddz_classes/protocol/RoomMessage.pb.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/modules/ddz_classes/table/TableTestSupport.h"

namespace {

struct Room {
    std::unique_ptr<TcpRoomSocket> socket = std::make_unique<TcpRoomSocket>(300);
    host::InProcessJavaSide java;
    roompeer::RoomPeer peer;
    Zone classic;
    Zone wild;
    Room() {
        fuzzsupport::quiet();
        google::protobuf::SetLogHandler(nullptr);
        engine::FileUtils::getInstance()->setSearchPaths(
            {fuzzsupport::workDir(), std::string(GH_SOURCE_DIR) + "/tests/fixtures/ddz/"});
        ddztest::writePng(fuzzsupport::workDir() + "button.png", 120, 48);
        ddztest::addTableFrames();
        cce::CCEDirector::getInstance()->loadResource("ddz", "layout/ddz_strings.cce");
        RoomSocket::install(socket.get());
        java.install();
        // the table kind follows the zone's type
        for (Zone* z : {&classic, &wild}) {
            z->id = z == &classic ? 7 : 8;
            z->type = z == &classic ? 1 : 2;
            z->maxLoseScore = 1000;
            z->index = 1;
        }
    }
};

GameScene* tableScene() {
    engine::Scene* s = engine::Director::getInstance()->getRunningScene();
    if (!s) return nullptr;
    for (engine::Node* n : s->getChildren())
        if (auto* g = dynamic_cast<GameScene*>(n)) return g;
    return nullptr;
}

// The table layer once it has slid in over the loading layer.
BaseGameLayer* table() {
    GameScene* scene = tableScene();
    return scene ? dynamic_cast<BaseGameLayer*>(scene->getCurrentLayer()) : nullptr;
}

void step(float seconds) {
    fuzzsupport::stepFrames(static_cast<int>(seconds * 60 + 0.5f));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Room* room = new Room();
    if (size == 0) return 0;
    Zone* zone = data[0] & 1 ? &room->wild : &room->classic;
    ++data;
    --size;
    fuzzsupport::freshEngine();
    ddztest::drainQueue();
    CCEManager* m = CCEManager::getInstance();
    m->zones = {&room->classic, &room->wild};
    User* user = m->getUser();
    *user = User();
    user->id = 1001;
    user->score = 5000;
    user->realName = "me";
    engine::Director::getInstance()->runWithScene(engine::Scene::create());
    fuzzsupport::stepFrames(1);
    DDZGameLauncher().invoke(std::to_string(zone->id) + " -1 " + room->peer.address());
    if (testsupport::stepUntil([] { return table() != nullptr; }, 1200)) {
        const bool wildTable = dynamic_cast<LaiziGameLayer*>(table()) != nullptr;
        if (wildTable != (zone == &room->wild)) std::abort();
        size_t pos = 0;
        while (pos + 2 <= size) {
            size_t n = data[pos] | (data[pos + 1] << 8);
            pos += 2;
            if (n > size - pos) n = size - pos;
            auto* message = new protocol::RMessageWrapper();
            if (message->ParseFromArray(data + pos, static_cast<int>(n)))
                EventManager::sharedEventManager()->in(new GameEvent(message));
            else
                delete message;
            pos += n;
            step(0.1f);
        }
        step(6.0f);
    }
    NetworkManager::sharedNetworkManager()->quitRoom();
    fuzzsupport::stepFrames(2);
    fuzzsupport::freshEngine();
    ddztest::drainQueue();
    m->zones.clear();
    return 0;
}
