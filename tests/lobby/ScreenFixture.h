// Hall screens under test: layouts of tests/fixtures/lobby2 (after a private folder for images
// and per-test layouts), the loopback game service, the in-process Java side, recording game
// launchers and the hall's texts.
#pragma once
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/CCEManager.h"
#include "app/FunctionFactory.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Input.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/UserDefault.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "host/InProcessJavaSide.h"
#include "tests/framework/cce/network/NetFixture.h"
#include "tools/testservers/HttpServer.h"

namespace screentest {

using testservers::Reply;

// One call of a launcher that SetUp put on the bus: the name it was invoked under and the text it
// was given.
struct Launch {
    std::string name;
    std::string text;
};

// Base of the hall screen tests: open() loads a layout into scene_, tap() and waitFor() drive it,
// and launches_ records game starts in place of real launchers. Textures, sprite frames, string
// tables, the bus and the manager are shared by the process, so they are cleared both before and
// after a test.
class ScreenTest : public nettest::DirectorNetTest {
  protected:
    // SetUp loads the same file into each of these tables, so the texts do not depend on which
    // game a screen asks for.
    static constexpr const char* kGameTables[] = {"ddz", "dzpk", "mj", "fishing", "star"};
    static constexpr const char* kLaunchers[] = {"appddz", "appdzpk", "appmj", "appfishing", "appglowdrop"};

    void SetUp() override {
        DirectorNetTest::SetUp();
        dir_ = testsupport::makeTempDir("gh-hall-");
        // The private folder comes first, so a layout or image written by a test wins over a
        // fixture of the same name.
        engine::FileUtils::getInstance()->setSearchPaths(
            {dir_, std::string(GH_SOURCE_DIR) + "/tests/fixtures/lobby2/"});
        // Emptied before the images are written: a texture cached as button.png by another test
        // could otherwise be used in place of this folder's file.
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        writePng("button.png", 120, 48);
        writePng("icon.png", 70, 35);
        server_.start();
        d_->m_host = server_.baseUrl();
        java_.install();
        // the tables of other tests' texts make way for ours
        for (const char* t : kGameTables) dropTable(t);
        dropTable("main");
        d_->loadResource("main", "layout/strings.cce");
        for (const char* t : kGameTables) d_->loadResource(t, "layout/game_strings.cce");
        auto* bus = fn::FunctionFactory::getInstance();
        for (const char* name : kLaunchers) {
            std::string n = name;
            // The callback holds a pointer to the fixture, so TearDown has to take it off the bus
            // before the fixture is destroyed. The name is captured by copy because n ends with
            // each pass of the loop.
            bus->addFunction(n, [this, n](std::string text) {
                launches_.push_back({n, text});
                return std::string();
            });
        }
        resetManager();
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        testsupport::stepFrames(1);
    }

    void TearDown() override {
        // leave the scene first: the screens withdraw their callbacks and requests
        if (scene_) scene_->removeAllChildren();
        // One frame for the removal to take effect while the launchers, string tables and Java
        // side are still there.
        testsupport::stepFrames(1);
        auto* bus = fn::FunctionFactory::getInstance();
        for (const char* name : kLaunchers) bus->removeFunction(name);
        for (const char* t : kGameTables) dropTable(t);
        dropTable("main");
        java_.uninstall();
        resetManager();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
        DirectorNetTest::TearDown();
        // The folder goes last, after the scene's children and the caches filled from it have been
        // cleared.
        testsupport::removeTree(dir_);
    }

    void dropTable(const std::string& name) {
        // The map holds counted pointers: release() gives up its reference, which erase() alone
        // would not do. A name without a table is passed over, so SetUp can call this before
        // anything has been loaded.
        auto it = d_->m_resources.find(name);
        if (it == d_->m_resources.end()) return;
        it->second->release();
        d_->m_resources.erase(it);
    }

    static void resetManager() {
        CCEManager* m = CCEManager::getInstance();
        m->user = User();
        // Clearing the list drops pointers only. Zones made by addZone() belong to ownedZones_ and
        // are freed with the fixture, which happens after TearDown has emptied this list.
        m->zones.clear();
        m->products.clear();
        m->activities.clear();
        m->payments.clear();
        m->adTypes.clear();
        m->bindTypes.clear();
        m->dailyGifts.clear();
        m->giftDay = 0;
        m->userDirty = false;
    }

    void write(const std::string& name, const std::string& text) const {
        // Binary mode keeps line ends as given. The temporary stream closes at the end of the
        // statement, so the layout can be opened right after the call.
        std::ofstream(dir_ + name, std::ios::binary) << text;
    }
    void writePng(const std::string& name, int w, int h) const {
        // Four channels of 255 make an opaque white image. For 120 x 48 that is 120 * 48 * 4 =
        // 23040 bytes, in rows of 480; the cast comes first so that the product is worked out in
        // size_t.
        std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4, 255);
        stbi_write_png((dir_ + name).c_str(), w, h, 4, px.data(), w * 4);
    }
    // A sprite frame of that name in the cache (of the image button.png).
    static engine::SpriteFrame* addFrame(const std::string& name) {
        // The 40 x 20 rectangle lies within the 120 x 48 image that SetUp writes, so SetUp must
        // have run.
        auto* frame = engine::SpriteFrame::create("button.png", engine::Rect(0, 0, 40, 20));
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
        return frame;
    }
    static engine::SpriteFrame* frame(const std::string& name) {
        return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }

    // Loads the layout into the running scene (with the user data) and lets it enter.
    engine::Node* open(const std::string& layout, void* userData = nullptr) {
        // The layout becomes part of scene_, so TearDown removes it with the scene's other
        // children and the test need not free it.
        engine::Node* root = cce::CCEDirector::addNode(scene_, layout, userData);
        testsupport::stepFrames(1);
        return root;
    }

    static engine::Node* find(engine::Node* root, const std::string& name) {
        engine::Node* found = nullptr;
        if (!root) return nullptr;
        // The walk does not stop at a match; testing found keeps the first one. Unlike the lobby
        // fixture's search, this one starts at the given root, so two open layouts can be searched
        // apart.
        root->visit([&](engine::Node* n) {
            if (!found && n->getName() == name) found = n;
        });
        return found;
    }
    template <class T>
    static T* find(engine::Node* root, const std::string& name) {
        // T cannot be deduced from the arguments, so this call picks the plain overload above and
        // does not recurse.
        return dynamic_cast<T*>(find(root, name));
    }
    static std::string labelText(engine::Node* root, const std::string& name) {
        auto* l = find<engine::Label>(root, name);
        // The marker tells a missing label, or a node of another type, from a label whose text is
        // empty.
        return l ? l->getString() : "<none>";
    }
    static bool tap(engine::Node* node) {
        // The null test lets a failed find() be passed straight in; the result is then false. A
        // frame is stepped in either case.
        bool ok = node && engine::input::tapNode(node);
        testsupport::stepFrames(1);
        return ok;
    }

    std::vector<testservers::Request> requestsTo(const std::string& path) const {
        std::vector<testservers::Request> out;
        for (auto& r : server_.requests())
            if (r.path == path) out.push_back(r);
        return out;
    }
    // Frames until n requests reached the path and their replies had time to arrive.
    bool waitFor(const std::string& path, size_t n = 1) {
        // The result is fixed here, but the 200 rounds below run even after a failed wait. They
        // also move engine time on by 200 frames, so actions and timers in the scene advance with
        // them.
        bool ok = until([&]() { return requestsTo(path).size() >= n; });
        // the reply's way back to the main thread
        for (int i = 0; i < 200; ++i) {
            testsupport::stepFrames(1);
            testsupport::waitBriefly();
        }
        return ok;
    }

    // A record the test hands to the manager, freed with the test.
    template <class T>
    T* own(T* record) {
        // shared_ptr<void> lets records of different types share one list. The deleter casts back
        // to T, because deleting through a void pointer would not run the destructor.
        owned_.push_back(std::shared_ptr<void>(record, [](void* p) { delete static_cast<T*>(p); }));
        return record;
    }

    Zone* addZone(int id, int index, int type = 1) {
        auto* z = new Zone();
        // The fixture owns the zone and the manager gets the bare pointer, so a test must neither
        // delete the result nor keep it past its end.
        ownedZones_.emplace_back(z);
        z->id = id;
        z->index = index;
        z->type = type;
        CCEManager::getInstance()->zones.push_back(z);
        return z;
    }

    testservers::HttpServer server_;
    host::InProcessJavaSide java_{host::JavaSideConfig(), host::JavaRecord::Arguments};
    std::string dir_;
    engine::Scene* scene_ = nullptr;
    std::vector<Launch> launches_;
    std::vector<std::unique_ptr<Zone>> ownedZones_;
    std::vector<std::shared_ptr<void>> owned_;
};

}  // namespace screentest
