// Fuzz harness for hold'em messages: each line of the input is one message, fed to a live table
// (launched through the bus and connected to the loopback WebSocket server), with frames stepped
// between messages and a while after the last. Between messages the player acts: a line
// "press NAME" taps the table's node of that name (a button, a raise, a chat entry) and "press N"
// the N-th widget a touch can reach; "touch X Y" taps that point of the screen (seats, the dealer).
#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "app/CCEManager.h"
#include "app/FunctionFactory.h"
#include "app/GameLaunchers.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/WebSocket.h"
#include "framework/cce/CCEDirector.h"
#include "modules/holdem/DZPKGameNormalController.h"
#include "modules/holdem/DZPKHelpers.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/testservers/WebSocketServer.h"

namespace {

// A coarse step: a quarter of a second passes per frame, so few frames cover a long stretch of
// table time.
constexpr float kDt = 0.25f;

// The server and the zone that every input shares; both are set up once, and launch() builds a new
// table on them each time.
struct Room {
    testservers::WebSocketServer server;
    Zone zone;
    Room() {
        fuzzsupport::quiet();
        engine::FileUtils::getInstance()->setSearchPaths(
            {std::string(GH_SOURCE_DIR) + "/tests/fixtures/holdem/"});
        cce::CCEDirector::getInstance()->loadResource("dzpk", "layout/dzpk_resource.cce");
        server.start();
        zone.id = 3;
        zone.mode = 1;
        zone.address = server.url() + "/game/GameDZPokerSocketBean";
    }
};

// Returns the table once its socket is open, or null when no table came up or the wait for the
// connection ended without one.
DZPKGameNormalController* launch(Room& room) {
    CCEManager* m = CCEManager::getInstance();
    m->zones = {&room.zone};
    User& u = *m->getUser();
    // Assigning a new User wipes whatever the previous input's messages left in the shared
    // account.
    u = User();
    u.id = 11;
    u.name = "me";
    u.token = "TOK";
    engine::Director::getInstance()->runWithScene(engine::Scene::create());
    fuzzsupport::stepFrames(1, kDt);
    fn::FunctionFactory bus;
    registerGameLaunchers(&bus);
    // The first word, 3, is the id given to the zone in Room.
    bus.invoke("appdzpk", "3 7 ws://elsewhere");
    fuzzsupport::stepFrames(1, kDt);
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    DZPKGameNormalController* table =
        scene && !scene->getChildren().empty() ? controllerOf(scene->getChildren()[0]) : nullptr;
    if (!table) return nullptr;
    const bool open = testsupport::stepUntil([&] {
        return table->m_webSocket && table->m_webSocket->getReadyState() == engine::WebSocket::State::OPEN;
    });
    return open ? table : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Room* room = new Room();
    fuzzsupport::freshEngine();
    DZPKGameNormalController* table = launch(*room);
    if (table) {
        for (const std::string& line : fuzzsupport::lines(data, size)) {
            float x = 0, y = 0;
            if (line.compare(0, 6, "press ") == 0) {
                fuzzsupport::press(line.substr(6));
            } else if (std::sscanf(line.c_str(), "touch %f %f", &x, &y) == 2) {
                engine::input::tap(engine::Vec2(x, y));
                fuzzsupport::stepFrames(1, kDt);
            } else {
                rapidjson::Document doc;
                doc.Parse(line.c_str(), line.size());
                if (doc.HasParseError()) continue;
                table->onWebSocketMessage(doc);
                fuzzsupport::stepFrames(1, kDt);
            }
            // A message may end the table (leaving, a server error).
            engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
            if (!scene || scene->getChildren().empty() || controllerOf(scene->getChildren()[0]) != table) {
                table = nullptr;
                break;
            }
        }
        fuzzsupport::stepFrames(40, kDt);
    }
    fuzzsupport::freshEngine();
    fuzzsupport::stepFrames(2, kDt);
    CCEManager::getInstance()->zones.clear();
    return 0;
}
