// Fuzz harness for game-service replies: every screen that talks to the service runs against the
// loopback HTTP server, which answers from the input. Each input line is "[PATH ][!MARK ]BODY": a
// request for a listed path gets that answer, any other request the next line's answer in turn.
// The mark makes the answer a status other than 200 ("!401", "!403", "!404", "!500", ...), a
// dropped connection ("!drop") or a time-out ("!timeout": the reply stalls while the screens go on,
// then the connection ends without one, which the client sees as it sees its read time-out).
//
// The screens, one after another: the loading check; the login screen with the guest, account,
// registration, phone and third-party logins; the hall with its game list, and the dialogs over
// it (user centre, charge, activities, daily gift, turntable, recommended apps, zone lists, friend
// rooms, matches); then for each game its choice in the hall and its zone list, whose cells (the
// game's own cell controller) are pressed. Launches are recorded on the bus, never run.
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "app/CCEManager.h"
#include "app/FunctionFactory.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/UserDefault.h"
#include "engine/ui/Text.h"
#include "framework/cce/CCEDirector.h"
#include "host/InProcessJavaSide.h"
#include "lobby/DashboardController.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/lobby/LobbyScreenTest.h"
#include "tests/support/TestSupport.h"
#include "tools/testservers/HttpServer.h"

namespace {

const std::string kFixtures = std::string(GH_SOURCE_DIR) + "/tests/fixtures/";

// The dialogs over the hall (tests/fixtures/lobby2).
const char* const kDialogs[] = {"layout/activity.cce",   "layout/charge.cce",    "layout/dailygift.cce",
                                "layout/turntable.cce",  "layout/user.cce",      "layout/zone.cce",
                                "layout/zonefriend.cce", "layout/zonematch.cce", "layout/recommend.cce"};

// The five games: code, zone-list cell controller, the prefix of its hall buttons.
struct Game {
    const char* code;
    const char* cell;
    const char* buttons;
};
const Game kGames[] = {{"ddz", "DDZZoneItemController", "ddz"},
                       {"dzpk", "DZPKZoneItemController", "dzpk"},
                       {"mj", "MJZoneItemController", "mj"},
                       {"fishing", "FISHZoneItemController", "tolq"},
                       {"glowdrop", "STARZoneItemController", "pmrw"}};

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A zone-list cell of the game's controller, with art lists for every level.
std::string cellLayout(const Game& g) {
    std::string lists;
    for (int n = 1; n <= 9; ++n) {
        lists += "  <List name=\"zone" + std::to_string(n) + "\">";
        for (int i = 0; i < 5; ++i) lists += "<Item>button.png</Item>";
        lists += "</List>\n";
    }
    const bool text = std::string(g.code) == "ddz" || std::string(g.code) == "dzpk";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Layout name=\"cellRoot\" width=\"200\" height=\"300\">\n  <Component name=\"" +
           std::string(g.cell) + "\"/>\n" + lists +
           "  <Button name=\"cellBtn\" textureNormal=\"button.png\" positionX=\"100\" positionY=\"150\"/>\n"
           "  <Sprite name=\"imageSprite\"/><Sprite name=\"imageSprite1\"/><Sprite name=\"imageSprite2\"/>\n"
           "  <Sprite name=\"titleSprite\"/><Sprite name=\"icon1\"/>\n"
           "  <Label name=\"requireLabel\" text=\"\" fontSize=\"18\"/>\n"
           "  <Label name=\"onlineLabel\" text=\"%d online\" fontSize=\"18\"/>\n"
           "  <Label name=\"lowLabel\" text=\"bet %d\" fontSize=\"18\"/>\n"
           "  <Label name=\"maxLabel\" text=\"max %" +
           (text ? "s" : "d") + "\" fontSize=\"18\"/>\n</Layout>\n";
}

std::string cellDir(const Game& g) {
    return fuzzsupport::workDir() + "cells_" + g.code + "/";
}

void searchIn(const std::vector<std::string>& dirs) {
    engine::FileUtils::getInstance()->setSearchPaths(dirs);
}
// The first screens (tests/fixtures/lobby, whose game directories the game choice adds).
void useLobby() {
    searchIn({fuzzsupport::workDir(), "main_resources"});
}
// The hall's dialogs and zone screens.
void useDialogs(const std::string& first = "") {
    std::vector<std::string> dirs;
    if (!first.empty()) dirs.push_back(first);
    dirs.push_back(fuzzsupport::workDir());
    dirs.push_back(kFixtures + "lobby2/");
    searchIn(dirs);
}

struct Answer {
    enum Kind { kReply, kDrop, kStall };
    Kind kind = kReply;
    int status = 200;
    std::string body;
};

// "[!MARK ]BODY"
Answer parseAnswer(const std::string& text) {
    Answer a;
    a.body = text;
    if (text.empty() || text[0] != '!') return a;
    size_t space = text.find(' ');
    std::string mark = text.substr(1, space == std::string::npos ? std::string::npos : space - 1);
    a.body = space == std::string::npos ? "" : text.substr(space + 1);
    if (mark == "drop") {
        a.kind = Answer::kDrop;
    } else if (mark == "timeout") {
        a.kind = Answer::kStall;
    } else if (mark.size() == 3 && mark.find_first_not_of("0123456789") == std::string::npos &&
               mark[0] >= '1' && mark[0] <= '5') {
        a.status = std::stoi(mark);
    } else {
        a.body = text;  // not a mark: the body as it is
    }
    return a;
}

struct Service {
    testservers::HttpServer server;
    host::InProcessJavaSide java;
    std::mutex m;
    std::map<std::string, Answer> byPath;
    std::vector<Answer> answers;
    size_t next = 0;
    std::vector<std::string> launches;

    Service() {
        fuzzsupport::quiet();
        const std::string& dir = fuzzsupport::workDir();
        for (const char* png : {"button.png", "icon.png"}) {
            std::vector<unsigned char> px(16 * 16 * 4, 200);
            stbi_write_png((dir + png).c_str(), 16, 16, 4, px.data(), 16 * 4);
        }
        for (const Game& g : kGames) {
            const std::string cells = cellDir(g);
            mkdir(cells.c_str(), 0755);
            mkdir((cells + "layout").c_str(), 0755);
            writeFile(cells + "layout/zone_item.cce", cellLayout(g));
        }
        engine::FileUtils::getInstance()->setDefaultResourceRootPath(kFixtures + "lobby/");
        useLobby();
        cce::CCEDirector::getInstance()->loadResource("main", "layout/strings.cce");
        server.setFallback([this](const testservers::Request& r) {
            std::lock_guard<std::mutex> lock(m);
            auto it = byPath.find(r.path);
            Answer a;
            if (it != byPath.end())
                a = it->second;
            else if (answers.empty())
                a.status = 500;
            else
                a = answers[next++ % answers.size()];
            testservers::Reply reply = testservers::Reply::json(a.body, a.status);
            reply.reset = a.kind == Answer::kDrop;
            reply.hold = a.kind == Answer::kStall;
            return reply;
        });
        server.start();
        java.install();
        // The games are launched by name on the bus: recorded here, never started.
        auto* bus = fn::FunctionFactory::getInstance();
        for (const Game& g : kGames)
            bus->addFunction(std::string("app") + g.code, [this](std::string argument) {
                launches.push_back(argument);
                return std::string();
            });
    }
    void answer(const std::vector<std::string>& lines) {
        std::lock_guard<std::mutex> lock(m);
        byPath.clear();
        answers.clear();
        next = 0;
        launches.clear();
        for (const std::string& line : lines) {
            size_t space = line.find(' ');
            const bool hasPath = space != std::string::npos && !line.empty() && line[0] == '/';
            Answer a = parseAnswer(hasPath ? line.substr(space + 1) : line);
            if (hasPath) byPath[line.substr(0, space)] = a;
            answers.push_back(a);
        }
    }
};

Service* service() {
    static Service* s = new Service();
    return s;
}

// The lobby screen tests' clean slate of the game data.
struct LobbyState : lobbytest::LobbyScreenTest {
    static void reset() {
        resetManager();
        CCEManager::getInstance()->getUser()->token = "TOK";
        DashboardController::forgetLoadedGame();
    }
};

// The game buttons' frames of the hall's sheets (the game choice drops frames not in use).
void addButtonFrames() {
    auto* frames = engine::SpriteFrameCache::getInstance();
    for (const Game& g : kGames)
        for (const char* look : {"normal", "selected"}) {
            const std::string name = std::string("btn_") + g.buttons + "_" + look + ".png";
            if (frames->findSpriteFrame(name)) continue;
            engine::Texture2D* t = engine::Texture2D::create(100, 80);
            frames->addSpriteFrame(engine::SpriteFrame::createWithTexture(t, engine::Rect(0, 0, 100, 80)),
                                   name);
        }
}

// Until every reply a screen asked for has been handled (bounded), stalled replies ending
// without an answer after a while, then long enough for a scene transition.
void settle() {
    cce::CCEDirector* d = cce::CCEDirector::getInstance();
    fuzzsupport::stepFrames(8);  // a request sent after a short delay (the game choice) is out
    for (int i = 0; i < 600 && !d->m_httpTargets.empty(); ++i) {
        fuzzsupport::stepFrames(1);
        testsupport::waitBriefly();
        if (i % 20 == 19) service()->server.dropHeld();
    }
    fuzzsupport::stepFrames(40);
}

engine::Node* findNamed(const std::string& name) {
    engine::Node* found = nullptr;
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene())
        scene->visit([&](engine::Node* n) {
            if (!found && n->getName() == name && n->isVisibleInTree()) found = n;
        });
    return found;
}

bool pressNamed(const std::string& name) {
    if (!findNamed(name)) return false;
    fuzzsupport::press(name);
    settle();
    return true;
}

void type(const std::string& field, const std::string& text) {
    if (auto* f = dynamic_cast<engine::ui::TextField*>(findNamed(field))) f->setString(text);
}

engine::Scene* open(const std::string& layout) {
    cce::CCEDirector* d = cce::CCEDirector::getInstance();
    d->m_host = service()->server.baseUrl();
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene() ? d->replaceScene(layout, "", 0)
                                                                              : d->runScene(layout);
    fuzzsupport::stepFrames(2);
    settle();
    return scene;
}

void loading() {
    useLobby();
    fn::FunctionFactory::getInstance()->invoke("config", "set HOST " + service()->server.baseUrl());
    open("layout/loading.cce");
    // The loading check sets the phone's long time-outs; nothing here waits for them.
    engine::HttpClient::getInstance()->setTimeoutForConnect(5);
    engine::HttpClient::getInstance()->setTimeoutForRead(5);
}

void logins() {
    useLobby();
    open("layout/login.cce");
    pressNamed("guestBtn");
    open("layout/login.cce");
    if (pressNamed("nameBtn1") || pressNamed("nameBtn")) {
        type("username", "player1");
        type("password", "secret1");
        pressNamed("login");
        if (pressNamed("register")) {
            type("username", "player2");
            type("password", "secret2");
            type("password1", "secret2");
            pressNamed("registerBegin");
        }
    }
    open("layout/login.cce");
    if (pressNamed("phoneBtn")) {
        type("username", "13800000000");
        pressNamed("send");
        type("password", "1234");
        pressNamed("login");
    }
    // The third-party logins report back through the bus.
    open("layout/login.cce");
    auto* bus = fn::FunctionFactory::getInstance();
    bus->invoke("weixin_callback", "weixinLoginSuccess CODE");
    settle();
    open("layout/login.cce");
    bus->invoke("login_callback", "loginSuccess baidugame TOKEN");
    settle();
}

engine::Scene* hall() {
    useLobby();
    addButtonFrames();
    return open("layout/main.cce");
}

bool inTree(engine::Node* n, engine::Node* root) {
    for (; n; n = n->getParent())
        if (n == root) return true;
    return false;
}

// Presses the widgets under the root a touch can reach, one after another (bounded), each while it
// is still there and the scene still runs.
void pressAll(engine::Node* root, size_t limit = 16) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    std::vector<engine::Node*> widgets;
    for (engine::Node* w : fuzzsupport::pressableWidgets())
        if (inTree(w, root)) widgets.push_back(w);
    for (size_t i = 0; i < widgets.size() && i < limit; ++i) {
        if (engine::Director::getInstance()->getRunningScene() != scene) return;
        std::vector<engine::Node*> now = fuzzsupport::pressableWidgets();
        if (std::find(now.begin(), now.end(), widgets[i]) == now.end()) continue;
        engine::input::tapNode(widgets[i]);
        fuzzsupport::stepFrames(1);
        settle();
    }
}

void dialogs() {
    engine::Scene* shown = hall();
    pressAll(shown);
    for (const char* dialog : kDialogs) {
        // a press may have left the hall (a logout, a 403): back to it
        if (!shown || engine::Director::getInstance()->getRunningScene() != shown) shown = hall();
        if (!shown) return;
        useDialogs();
        cce::CCEDirector::getInstance()->m_host = service()->server.baseUrl();
        engine::Node* root = cce::CCEDirector::addNode(shown, dialog, nullptr);
        fuzzsupport::stepFrames(1);
        settle();
        if (root && engine::Director::getInstance()->getRunningScene() == shown) pressAll(root);
        for (float x : {200.0f, 667.0f, 1200.0f}) {
            engine::input::tap(engine::Vec2(x, 100));
            engine::input::tap(engine::Vec2(x, 700));
            fuzzsupport::stepFrames(1);
        }
        settle();
    }
}

// The game chosen in the hall (when the service lists it), then its zone list with the game's
// cells, each cell pressed, for each table type of the game.
void zones(const Game& g) {
    hall();
    pressNamed(std::string("game_") + g.code);
    auto* settings = engine::UserDefault::getInstance();
    settings->setStringForKey("app_code", g.code);
    const int types = std::string(g.code) == "ddz" ? 2 : 1;
    for (int type = 1; type <= types; ++type) {
        settings->setIntegerForKey("zone_type", type);
        useDialogs(cellDir(g));
        engine::Scene* scene = engine::Scene::create();
        engine::Director::getInstance()->replaceScene(scene);
        fuzzsupport::stepFrames(1);
        cce::CCEDirector::getInstance()->m_host = service()->server.baseUrl();
        cce::CCEDirector::addNode(scene, "layout/zone.cce", nullptr);
        fuzzsupport::stepFrames(1);
        settle();
        std::vector<engine::Node*> cells;
        scene->visit([&](engine::Node* n) {
            if (n->getName() == "cellBtn") cells.push_back(n);
        });
        for (size_t i = 0; i < cells.size() && i < 8; ++i) {
            if (engine::Director::getInstance()->getRunningScene() != scene) break;
            // a cell may be gone (a friend room or a match opened over the list)
            std::vector<engine::Node*> now = fuzzsupport::pressableWidgets();
            if (std::find(now.begin(), now.end(), cells[i]) == now.end()) continue;
            engine::input::tapNode(cells[i]);
            fuzzsupport::stepFrames(1);
            settle();
            // what a cell opened over the list gets its buttons pressed too
            for (int k = 0; k < 3; ++k) {
                if (engine::Director::getInstance()->getRunningScene() != scene) break;
                fuzzsupport::press(std::to_string(k * 7 + static_cast<int>(i)));
                settle();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Service* s = service();
    s->answer(fuzzsupport::lines(data, size));
    fuzzsupport::freshEngine();
    LobbyState::reset();
    cce::CCEDirector* d = cce::CCEDirector::getInstance();
    d->m_httpCache.clear();
    d->m_host = s->server.baseUrl();

    loading();
    logins();
    LobbyState::reset();
    dialogs();
    for (const Game& g : kGames) zones(g);

    // Replies still on their way must not reach the next input.
    engine::HttpClient::destroyInstance();
    engine::HttpClient::getInstance()->enableCookies(nullptr);
    s->server.dropHeld();
    d->m_httpTargets.clear();
    d->clearDownloadTasks();
    fuzzsupport::freshEngine();
    LobbyState::reset();
    return 0;
}
