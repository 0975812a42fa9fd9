// Lobby screen tests: the layouts of tests/fixtures/lobby run as scenes against the loopback HTTP
// server and the in-process Java side; taps are injected and time comes from stepped frames.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "app/CCEManager.h"
#include "app/FunctionFactory.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Input.h"
#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/UserDefault.h"
#include "engine/ui/Text.h"
#include "host/InProcessJavaSide.h"
#include "lobby/DashboardController.h"
#include "tests/framework/cce/network/NetFixture.h"
#include "tools/testservers/HttpServer.h"

namespace lobbytest {

using testservers::Reply;
using testservers::Request;

// Base of the lobby tests: start() puts a layout on the screen, click() and type() act on nodes by
// name, and sceneBecomes() and answered() step frames until the effect is there. The director, the
// manager, the file utilities and the function bus are shared by the process, so SetUp and
// TearDown reset what a test may have changed in them.
class LobbyScreenTest : public nettest::DirectorNetTest {
  protected:
    void SetUp() override {
        DirectorNetTest::SetUp();
        auto* files = engine::FileUtils::getInstance();
        oldRoot_ = files->getDefaultResourceRootPath();
        files->setDefaultResourceRootPath(std::string(GH_SOURCE_DIR) + "/tests/fixtures/lobby/");
        files->setSearchPaths({"main_resources"});
        d_->loadResource("main", "layout/strings.cce");
        // A reply cached by an earlier test could answer in place of server_, and requestsTo()
        // would then miss the request.
        d_->m_httpCache.clear();
        server_.start();
        d_->m_host = server_.baseUrl();
        java_.install();
        resetManager();
        // The loaded game is remembered for the process, not for the scene. Without this, a game
        // loaded by an earlier test would not be loaded again here.
        DashboardController::forgetLoadedGame();
    }
    void TearDown() override {
        auto* bus = fn::FunctionFactory::getInstance();
        // Screens may have left these callbacks on the bus, which outlives them; the next test
        // must not reach into a scene that is gone.
        for (const char* name : {"weixin_callback", "login_callback", "innerbrowser", "joinRoom"})
            bus->removeFunction(name);
        engine::input::resetTouches();
        java_.uninstall();
        DirectorNetTest::TearDown();
        server_.stop();
        d_->m_httpCache.clear();
        engine::FileUtils::getInstance()->setDefaultResourceRootPath(oldRoot_);
        resetManager();
    }
    static void resetManager() {
        CCEManager* m = CCEManager::getInstance();
        m->user = User();
        m->notices.clear();
        m->bindTypes.clear();
        m->scoreRanks.clear();
        m->dailyGifts.clear();
        m->zones.clear();
        // Tests wait for this flag to turn true, so a value left over from an earlier test would
        // end their wait at once.
        m->gameDataLoaded = false;
        m->gameDataDay = CCEManager::kNoDay;
        m->giftDay = 0;
        m->userDirty = false;
    }

    // Runs the layout as the scene, at once.
    engine::Scene* start(const std::string& layout) {
        // Only the first scene goes in through runScene(); with one running, the layout replaces
        // it. A test can therefore call start() several times.
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene()
                                   ? d_->replaceScene(layout, "", 0)
                                   : d_->runScene(layout);
        testsupport::stepFrames(2);
        return scene;
    }
    // The first node of that name in the running scene.
    static engine::Node* find(const std::string& name) {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        engine::Node* found = nullptr;
        if (scene)
            scene->visit([&](engine::Node* n) {
                // visit() goes on after a match, so the test of found is what keeps the first node
                // rather than the last.
                if (!found && n->getName() == name) found = n;
            });
        return found;
    }
    template <class T>
    static T* findAs(const std::string& name) {
        // Null both when no node has the name and when the node is of another type.
        return dynamic_cast<T*>(find(name));
    }
    static bool shown(const std::string& name) {
        engine::Node* n = find(name);
        // False for a missing node as well as for a hidden one, so a false result alone does not
        // prove that the node exists.
        return n && n->isVisible();
    }
    // Waits until the running scene holds the node (past its transition).
    bool sceneBecomes(const std::string& rootName) {
        return until([&]() {
            engine::Scene* s = engine::Director::getInstance()->getRunningScene();
            // A transition scene may already hold the new root, so finding the node is not enough
            // while one is running.
            return s && !s->isTransition() && find(rootName) != nullptr;
        });
    }
    // The text of the message box last opened, or "" without one.
    static std::string messageText() {
        std::string text;
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (scene)
            scene->visit([&](engine::Node* n) {
                // Other nodes may be called "msg" too, so the parent's name has to match as well.
                // Each match overwrites text, which leaves the last box visited.
                if (n->getName() == "msg" && n->getParent() && n->getParent()->getName() == "messageRoot")
                    if (auto* l = dynamic_cast<engine::Label*>(n)) text = l->getString();
            });
        return text;
    }
    static void type(const std::string& field, const std::string& text) {
        auto* f = findAs<engine::ui::TextField>(field);
        // A failed ASSERT returns from this helper only; the calling test records the failure and
        // goes on. The same holds for click().
        ASSERT_NE(f, nullptr) << field;
        f->setString(text);
    }
    static void click(const std::string& name) { ASSERT_TRUE(engine::input::clickNamed(name)) << name; }
    // Requests of the path so far.
    std::vector<Request> requestsTo(const std::string& path) const {
        std::vector<Request> out;
        // Paths are compared whole; the query string is held apart in Request::query.
        for (const Request& r : server_.requests())
            if (r.path == path) out.push_back(r);
        return out;
    }
    // Waits for the nth request of the path and for its reply to be handled.
    bool answered(const std::string& path, size_t n = 1) {
        // The count includes requests made before this call, unless the test has called
        // clearRequests(): to wait for a second one, pass n = 2. The result tells only whether the
        // requests came, not how their replies were handled.
        bool ok = until([&]() { return requestsTo(path).size() >= n; });
        settle();
        return ok;
    }

    testservers::HttpServer server_;
    host::InProcessJavaSide java_{host::JavaSideConfig(), host::JavaRecord::Arguments};
    std::string oldRoot_;
};

}  // namespace lobbytest
