// The demo assets as a player meets them: the whole app over the game-service stand-in, driven
// by taps and the back key, with pictures of the screen probed where text and panels must show.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/FunctionFactory.h"
#include "app/JavaBridge.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Label.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "host/DesktopWorld.h"
#include "host/InProcessJavaSide.h"
#include "host/ScriptRunner.h"
#include "modules/mahjong/GameDeskLayer.h"
#include "modules/star/STARGameController.h"
#include "modules/star/StarRules.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::Node;
using engine::Rect;
using engine::Vec2;

constexpr float kFrame = 1.0f / 60;

class DemoAssetsTest : public testsupport::EngineTest {
  protected:
    bool failOnMissingResources() const override { return true; }

    void SetUp() override {
        EngineTest::SetUp();
        auto* files = engine::FileUtils::getInstance();
        savedRoot_ = files->getDefaultResourceRootPath();
        files->setDefaultResourceRootPath(std::string(GH_SOURCE_DIR) + "/host/assets/");
        world_.start();
        java_.install();
        host::DesktopWorld::installStore(java_);
        // the library's start once per process; later tests of the process make the delegate anew
        if (!fn::runStartFunction(nullptr)) new AppDelegate();
        fn::FunctionFactory::getInstance()->invoke("config", "set HOST " + world_.serviceUrl());
        engine::Application* app = engine::Application::getInstance();
        ASSERT_NE(app, nullptr);
        app->initGLContextAttrs();
        app->applicationDidFinishLaunching();
        ASSERT_TRUE(shows("layout/login.cce"));
    }
    void TearDown() override {
        EngineTest::TearDown();  // the scene leaves first: the screens withdraw their callbacks
        java_.uninstall();
        delete engine::Application::getInstance();
        world_.stop();
        engine::FileUtils::getInstance()->setDefaultResourceRootPath(savedRoot_);
    }

    // Frames of a fixed delta until the condition holds (replies of the stand-in arrive on the
    // main thread in between); false after that much simulated time.
    static bool until(const std::function<bool()>& pred, float seconds = 30, float dt = kFrame) {
        return testsupport::stepUntil(pred, static_cast<int>(seconds / dt), dt);
    }
    static bool shows(const std::string& layout) {
        return until([&] { return host::sceneLayout() == layout; });
    }
    // The first node of that name in the running scene, in draw order.
    static Node* named(const std::string& name) {
        Node* found = nullptr;
        if (engine::Scene* s = engine::Director::getInstance()->getRunningScene())
            s->visit([&](Node* n) {
                if (!found && n->getName() == name) found = n;
            });
        return found;
    }
    static engine::Label* labelShowing(const std::string& text) {
        engine::Label* found = nullptr;
        engine::Director::getInstance()->getRunningScene()->visit([&](Node* n) {
            auto* l = dynamic_cast<engine::Label*>(n);
            if (!found && l && l->getString() == text) found = l;
        });
        return found;
    }
    static bool shownInScene(Node* n) {
        for (; n; n = n->getParent())
            if (!n->isVisible()) return false;
        return true;
    }
    // Waits for a shown node of that name and taps it where a finger would.
    static bool tap(const std::string& name) {
        if (!until([&] { return named(name) && shownInScene(named(name)); })) return false;
        testsupport::stepFrames(30);  // layers that slide in come to rest
        const bool ok = engine::input::clickNamed(name);
        testsupport::stepFrames(1);
        return ok;
    }
    static void back() {
        engine::input::keyPress(engine::keycode::KEY_BACK);
        engine::input::keyRelease(engine::keycode::KEY_BACK);
        testsupport::stepFrames(1);
    }
    // From the login screen into the hall, with the first visit's notice closed.
    static void enterHall() {
        ASSERT_TRUE(tap("guestBtn"));
        ASSERT_TRUE(shows("layout/main.cce"));
        ASSERT_TRUE(until([] { return named("noticeRoot") != nullptr; }));
        testsupport::stepFrames(30);
        Node* ok = named("noticeRoot")->getChildByName("ok");
        ASSERT_TRUE(ok && engine::input::tapNode(ok));
        ASSERT_TRUE(until([] { return named("noticeRoot") == nullptr; }));
    }
    // From the hall into the first zone of a game.
    static void enterGame(const std::string& button) {
        ASSERT_TRUE(tap(button));
        ASSERT_TRUE(shows("layout/zone.cce"));
        ASSERT_TRUE(tap("cellBtn"));
        ASSERT_TRUE(shows("layout/game.cce"));
    }

    host::DesktopWorld world_;
    host::InProcessJavaSide java_{host::JavaSideConfig()};
    std::string savedRoot_;
};

// ---- pictures

// A node's rectangle on the screen.
Rect screenBox(const Node* n) {
    const engine::Size& s = n->getContentSize();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (Vec2 corner : {Vec2(0, 0), Vec2(s.width, 0), Vec2(0, s.height), Vec2(s.width, s.height)}) {
        Vec2 p = n->convertToWorldSpace(corner);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

struct Rgb {
    int r = -1, g = -1, b = -1;
};

class Picture {
  public:
    Picture() : img_(engine::utils::captureScreenImage()) {}
    bool ok() const {
        const engine::Size win = engine::Director::getInstance()->getWinSize();
        return img_ && img_->getWidth() == static_cast<int>(win.width) &&
               img_->getHeight() == static_cast<int>(win.height);
    }
    // The pixel under a point of design space (origin bottom-left).
    Rgb at(float x, float y) const {
        const int px = static_cast<int>(x), py = img_->getHeight() - 1 - static_cast<int>(y);
        if (px < 0 || py < 0 || px >= img_->getWidth() || py >= img_->getHeight()) return {};
        const unsigned char* p =
            img_->getData().data() + (static_cast<size_t>(py) * img_->getWidth() + px) * 4;
        return {p[0], p[1], p[2]};
    }
    // Pixels of the rectangle in near-white: the labels' text is white on the demo's dark
    // panels and tables.
    int whiteIn(const Rect& r) const {
        int n = 0;
        for (int y = static_cast<int>(r.getMinY()); y < static_cast<int>(r.getMaxY()); ++y)
            for (int x = static_cast<int>(r.getMinX()); x < static_cast<int>(r.getMaxX()); ++x) {
                Rgb p = at(x + 0.5f, y + 0.5f);
                n += p.r > 200 && p.g > 200 && p.b > 200;
            }
        return n;
    }

  private:
    std::unique_ptr<engine::Image> img_;
};

// The screen rectangle of a label's first `count` characters (its text lies from the left of
// its box, on one line).
Rect firstCharacters(engine::Label* l, size_t count) {
    engine::Label::Typeface f = l->getTypeface();
    float width = 0;
    char32_t prev = 0;
    for (size_t i = 0; i < count && i < f.text.size(); ++i) {
        width += f.metrics->advance(prev, f.text[i]);
        prev = f.text[i];
    }
    Rect box = screenBox(l);
    return Rect(box.origin.x, box.origin.y, width * l->getScaleX(), box.size.height);
}

Rect lastCharacter(engine::Label* l) {
    engine::Label::Typeface f = l->getTypeface();
    const float w = f.text.empty() ? 0 : f.metrics->advance(0, f.text.back()) * l->getScaleX();
    Rect box = screenBox(l);
    return Rect(box.getMaxX() - w, box.origin.y, w, box.size.height);
}

bool near(const Rgb& a, const Rgb& b, int tolerance = 8) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// ---- the back key

// On the login screen and in the hall the back key closes the dialog on top, as its close
// button does, and leaves the screen under it as it was.
TEST_F(DemoAssetsTest, BackClosesTheDialogOnTop) {
    struct Case {
        const char* button;
        const char* root;
    };
    for (const Case& c : {Case{"nameBtn1", "accountRoot"}, Case{"phoneBtn", "phoneRoot"}}) {
        SCOPED_TRACE(c.root);
        ASSERT_TRUE(tap(c.button));
        ASSERT_TRUE(until([&] { return named(c.root) != nullptr; }));
        back();
        EXPECT_EQ(named(c.root), nullptr);
        EXPECT_EQ(host::sceneLayout(), "layout/login.cce");
    }
    // the account dialog's registration opens over it: the first back closes only the top one
    ASSERT_TRUE(tap("nameBtn1"));
    ASSERT_TRUE(tap("register"));
    ASSERT_TRUE(until([] { return named("registerRoot") != nullptr; }));
    back();
    EXPECT_EQ(named("registerRoot"), nullptr);
    back();
    EXPECT_EQ(named("accountRoot"), nullptr);

    ASSERT_TRUE(tap("guestBtn"));
    ASSERT_TRUE(shows("layout/main.cce"));
    ASSERT_TRUE(until([] { return named("noticeRoot") != nullptr; }));
    back();
    EXPECT_EQ(named("noticeRoot"), nullptr);
    for (const Case& c : {Case{"scoreBtn", "chargeRoot"}, Case{"hdBtn", "activityRoot"},
                          Case{"userBtn", "userRoot"}, Case{"recommendBtn", "recommendRoot"}}) {
        SCOPED_TRACE(c.root);
        ASSERT_TRUE(tap(c.button));
        ASSERT_TRUE(until([&] { return named(c.root) != nullptr; }));
        testsupport::stepFrames(30);
        back();
        EXPECT_EQ(named(c.root), nullptr);
        EXPECT_EQ(host::sceneLayout(), "layout/main.cce");
    }
    // with no dialog left, the hall stays
    back();
    testsupport::stepFrames(60);
    EXPECT_EQ(host::sceneLayout(), "layout/main.cce");
}

// In a game the back key leaves for the game's zones, and at the zones for the hall.
TEST_F(DemoAssetsTest, BackLeavesTheGamesForTheirZonesAndTheZonesForTheHall) {
    enterHall();
    for (const char* game : {"game_mj", "game_fishing", "game_dzpk"}) {
        SCOPED_TRACE(game);
        enterGame(game);
        testsupport::stepFrames(120);
        back();
        EXPECT_TRUE(shows("layout/zone.cce"));
        back();
        EXPECT_TRUE(shows("layout/main.cce"));
    }
}

// ---- the star game

// The board fills the screen's width; the back key does nothing during play (leaving costs the
// stake, which only the game's buttons ask about), the pause panel goes on with the game, a
// question waits for its buttons, and the finished game's panel (with its sound) leaves for the
// zones.
TEST_F(DemoAssetsTest, StarBoardFitsTheScreenAndTheGameEndsWithItsPanelAndSound) {
    enterHall();
    enterGame("game_glowdrop");
    Node* board = named("board");
    ASSERT_NE(board, nullptr);
    auto* game = dynamic_cast<STARGameController*>(board->getComponent("STARGameController"));
    ASSERT_NE(game, nullptr);
    testsupport::stepFrames(180);  // the deal

    const Rect visible(engine::Director::getInstance()->getVisibleOrigin(),
                       engine::Director::getInstance()->getVisibleSize());
    int stars = 0, off = 0;
    for (Node* n : board->getChildren()) {
        if (!dynamic_cast<engine::Sprite*>(n)) continue;
        ++stars;
        const Rect box = screenBox(n);
        off += box.getMinX() < visible.getMinX() - 0.5f || box.getMaxX() > visible.getMaxX() + 0.5f ||
               box.getMinY() < visible.getMinY() - 0.5f || box.getMaxY() > visible.getMaxY() + 0.5f;
    }
    EXPECT_EQ(stars, star::kColumns * star::kRows);
    EXPECT_EQ(off, 0) << "stars beside the screen";
    const Vec2 corner = board->convertToWorldSpace(Vec2(star::kColumns * game->cellSize(), 0));
    EXPECT_LE(corner.x, visible.getMaxX() + 0.5f);

    auto tapGroup = [&] {
        std::vector<int> cells;
        if (game->board().largestGroup(&cells) < 2) return false;
        const int column = cells[0] / star::kRows, row = cells[0] % star::kRows;
        const float cell = game->cellSize();
        engine::input::tap(board->convertToWorldSpace(Vec2((column + 0.5f) * cell, (row + 0.5f) * cell)));
        testsupport::stepFrames(60);
        return true;
    };
    ASSERT_TRUE(tapGroup());

    back();
    testsupport::stepFrames(60);
    EXPECT_EQ(host::sceneLayout(), "layout/game.cce");
    // leaving from the pause panel asks first; the question is not the panel's to close
    ASSERT_TRUE(tap("pauseBtn"));
    ASSERT_TRUE(until([] { return named("pauseRoot") != nullptr; }));
    ASSERT_TRUE(tap("fanhuiBtn"));
    ASSERT_TRUE(until([] { return named("confirmRoot") != nullptr; }));
    back();
    testsupport::stepFrames(60);
    EXPECT_NE(named("confirmRoot"), nullptr);
    EXPECT_NE(named("pauseRoot"), nullptr);
    EXPECT_EQ(host::sceneLayout(), "layout/game.cce");
    ASSERT_TRUE(tap("cancel"));
    ASSERT_TRUE(until([] { return named("confirmRoot") == nullptr; }));
    back();
    EXPECT_EQ(named("pauseRoot"), nullptr);
    EXPECT_EQ(host::sceneLayout(), "layout/game.cce");

    engine::AudioEngine::getInstance()->clearCalls();
    for (int moves = 0; moves < star::kColumns * star::kRows && tapGroup(); ++moves) {
    }
    ASSERT_TRUE(until([] { return named("gameoverRoot") != nullptr; }, 30));
    bool sound = false;
    for (const auto& c : engine::AudioEngine::getInstance()->calls())
        sound = sound || ((c.path == "sound/win.mp3" || c.path == "sound/failure.mp3") && c.id >= 0);
    EXPECT_TRUE(sound);
    back();
    EXPECT_TRUE(shows("layout/zone.cce"));
}

// ---- mahjong

// The player's Chinese name on the table and the lines of the result are drawn, and the result
// panel lies above the table's tiles.
TEST_F(DemoAssetsTest, MahjongNameAndResultAreDrawnAndThePanelCoversTheTable) {
    enterHall();
    enterGame("game_mj");
    ASSERT_TRUE(until([] { return labelShowing("我") && shownInScene(labelShowing("我")); }));
    testsupport::stepFrames(120);
    {
        Picture table;
        ASSERT_TRUE(table.ok());
        EXPECT_GT(table.whiteIn(screenBox(labelShowing("我"))), 10) << "the name is not drawn";
    }

    ASSERT_TRUE(tap("action_wan"));
    // the player's turns time out: the computer players play the hand to its end
    ASSERT_TRUE(until([] { return named("resultRoot") != nullptr; }, 3000, 0.25f));
    testsupport::stepFrames(30);
    Node* panel = named("resultRoot") ? named("panel") : nullptr;
    ASSERT_NE(panel, nullptr);
    auto* line = dynamic_cast<engine::Label*>(named("l1"));
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->getString().rfind("我", 0), 0u) << line->getString();
    Picture result;
    ASSERT_TRUE(result.ok());
    // "我" and the two characters after it ("自摸" or "被" and the first payer's name)
    EXPECT_GT(result.whiteIn(firstCharacters(line, 3)), 20) << line->getString();

    // The panel hides the tiles beneath it: with the table taken away its opaque inside looks
    // the same. Its opaque inside: where it shows, away from its edge, and not under its own
    // labels and buttons.
    Node* root = named("resultRoot");
    std::vector<Rect> onPanel;
    for (Node* n : root->getChildren())
        if (n != panel && n->getName() != "resultShade") onPanel.push_back(screenBox(n));
    auto* desk = dynamic_cast<GameDeskLayer*>(named("gameRoot")->getChildByTag(1));
    ASSERT_NE(desk, nullptr);
    std::vector<Rect> tiles;
    desk->visit([&](Node* n) {
        if (dynamic_cast<MJCardSprite*>(n) && shownInScene(n)) tiles.push_back(screenBox(n));
    });
    ASSERT_FALSE(tiles.empty());
    desk->setVisible(false);
    Picture noTable;
    panel->setVisible(false);
    Picture noPanel;
    panel->setVisible(true);
    desk->setVisible(true);
    auto inside = [](const std::vector<Rect>& boxes, Vec2 p) {
        for (const Rect& b : boxes)
            if (b.containsPoint(p)) return true;
        return false;
    };
    auto opaque = [&](float x, float y) {
        for (Vec2 d : {Vec2(0, 0), Vec2(-6, 0), Vec2(6, 0), Vec2(0, -6), Vec2(0, 6)})
            if (near(noTable.at(x + d.x, y + d.y), noPanel.at(x + d.x, y + d.y), 2)) return false;
        return true;
    };
    const Rect box = screenBox(panel);
    int overTiles = 0, tileShows = 0;
    for (float y = box.getMinY(); y < box.getMaxY(); y += 3)
        for (float x = box.getMinX(); x < box.getMaxX(); x += 3) {
            const Vec2 p(x, y);
            if (!inside(tiles, p) || inside(onPanel, p) || !opaque(x, y)) continue;
            ++overTiles;
            tileShows += !near(result.at(x, y), noTable.at(x, y), 2);
        }
    ASSERT_GT(overTiles, 0) << "no tile lies under the panel";
    EXPECT_EQ(tileShows, 0) << "of " << overTiles << " points of the panel over tiles";
}

// The user centre's rates end in the full-width per cent sign, which is drawn.
TEST_F(DemoAssetsTest, UserCentreRatesShowTheirPerCentSign) {
    enterHall();
    ASSERT_TRUE(tap("userBtn"));
    ASSERT_TRUE(until([] { return named("winLabel") != nullptr; }));
    auto* rate = dynamic_cast<engine::Label*>(named("winLabel"));
    ASSERT_NE(rate, nullptr);
    ASSERT_TRUE(until([&] { return rate->getString().find("％") != std::string::npos; }));
    testsupport::stepFrames(60);
    Picture picture;
    ASSERT_TRUE(picture.ok());
    EXPECT_GT(picture.whiteIn(lastCharacter(rate)), 10) << rate->getString();
}

}  // namespace
