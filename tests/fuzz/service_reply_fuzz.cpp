// Fuzz harness for game-service replies: the lobby's screens run one after another against the
// loopback HTTP server, which answers from the input. Each input line is "PATH BODY"; a request
// for a listed path gets that body, any other request the next line's body in turn.
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "app/CCEManager.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "framework/cce/CCEDirector.h"
#include "host/InProcessJavaSide.h"
#include "lobby/DashboardController.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/lobby/LobbyScreenTest.h"
#include "tests/support/TestSupport.h"
#include "tools/testservers/HttpServer.h"

namespace {

// The hall (tests/fixtures/lobby), then the dialogs over it (tests/fixtures/lobby2).
const char* const kDialogs[] = {"layout/activity.cce",   "layout/charge.cce",    "layout/dailygift.cce",
                                "layout/turntable.cce",  "layout/user.cce",      "layout/zone.cce",
                                "layout/zonefriend.cce", "layout/zonematch.cce", "layout/recommend.cce"};

void useFixtures(const std::string& folder) {
    engine::FileUtils::getInstance()->setSearchPaths(
        {fuzzsupport::workDir(), std::string(GH_SOURCE_DIR) + "/tests/fixtures/" + folder + "/"});
}

struct Service {
    testservers::HttpServer server;
    host::InProcessJavaSide java;
    std::mutex m;
    std::map<std::string, std::string> byPath;
    std::vector<std::string> bodies;
    size_t next = 0;

    Service() {
        fuzzsupport::quiet();
        const std::string& dir = fuzzsupport::workDir();
        for (const char* png : {"button.png", "icon.png"}) {
            std::vector<unsigned char> px(16 * 16 * 4, 200);
            stbi_write_png((dir + png).c_str(), 16, 16, 4, px.data(), 16 * 4);
        }
        useFixtures("lobby/main_resources");
        cce::CCEDirector::getInstance()->loadResource("main", "layout/strings.cce");
        server.setFallback([this](const testservers::Request& r) {
            std::lock_guard<std::mutex> lock(m);
            auto it = byPath.find(r.path);
            if (it != byPath.end()) return testservers::Reply::json(it->second);
            if (bodies.empty()) return testservers::Reply::json("", 500);
            return testservers::Reply::json(bodies[next++ % bodies.size()]);
        });
        server.start();
        java.install();
    }
    void answer(const std::vector<std::string>& lines) {
        std::lock_guard<std::mutex> lock(m);
        byPath.clear();
        bodies.clear();
        next = 0;
        for (const std::string& line : lines) {
            size_t space = line.find(' ');
            std::string body = space == std::string::npos ? line : line.substr(space + 1);
            if (space != std::string::npos && line[0] == '/') byPath[line.substr(0, space)] = body;
            bodies.push_back(body);
        }
    }
};

// The lobby screen tests' clean slate of the game data.
struct LobbyState : lobbytest::LobbyScreenTest {
    static void reset() {
        resetManager();
        CCEManager::getInstance()->getUser()->token = "TOK";
        DashboardController::forgetLoadedGame();
    }
};

// Until every reply a screen asked for has been handled (bounded), then a little longer.
void settle(cce::CCEDirector* d) {
    testsupport::stepUntil([&] { return d->m_httpTargets.empty(); }, 300);
    fuzzsupport::stepFrames(10);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Service* service = new Service();
    service->answer(fuzzsupport::lines(data, size));
    fuzzsupport::freshEngine();
    LobbyState::reset();
    cce::CCEDirector* d = cce::CCEDirector::getInstance();
    d->m_httpCache.clear();
    d->m_host = service->server.baseUrl();
    useFixtures("lobby/main_resources");
    engine::Scene* hall = d->runScene("layout/main.cce");
    settle(d);
    useFixtures("lobby2");
    for (const char* dialog : kDialogs) {
        if (!hall || engine::Director::getInstance()->getRunningScene() != hall) break;
        d->m_host = service->server.baseUrl();
        engine::Node* root = cce::CCEDirector::addNode(hall, dialog, nullptr);
        fuzzsupport::stepFrames(1);
        settle(d);
        for (float x : {200.0f, 667.0f, 1200.0f}) {
            engine::input::tap(engine::Vec2(x, 100));
            engine::input::tap(engine::Vec2(x, 700));
            fuzzsupport::stepFrames(1);
        }
        settle(d);
        (void)root;
    }
    // Replies still on their way must not reach the next input.
    engine::HttpClient::destroyInstance();
    engine::HttpClient::getInstance()->enableCookies(nullptr);
    d->m_httpTargets.clear();
    d->clearDownloadTasks();
    fuzzsupport::freshEngine();
    LobbyState::reset();
    return 0;
}
