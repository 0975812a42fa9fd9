/*
 * Shows the games the service offers and switches the app to the chosen one. The module list is
 * filtered against a fixed table and laid out two buttons to an item. A click shows the wait layer
 * and, after a short delay, loads the game's resources, fetches its zones and replaces the scene.
 * The code of the loaded game is kept outside the controller, so choosing the same game again in
 * this process skips the loading.
 */
#include "lobby/DashboardController.h"

#include "app/CCEManager.h"
#include "app/GameService.h"
#include "app/JsonUtil.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "lobby/LobbyText.h"

CCE_IMPLEMENT_CLASS(DashboardController)

namespace {

// The columns follow GameInfo, and the names in one row may differ: "fishing" has buttons named
// btn_tolq_..., files in fish_resources and the string table "fishing". Only ddz opens the game
// type layout before its zones.
const DashboardController::GameInfo kGames[] = {
    {"ddz", "ddz", "ddz_resources", "ddz", "layout/game_type.cce"},
    {"dzpk", "dzpk", "dzpk_resources", "dzpk", "layout/zone.cce"},
    {"fishing", "tolq", "fish_resources", "fishing", "layout/zone.cce"},
    {"glowdrop", "pmrw", "star_resources", "star", "layout/zone.cce"},
    {"mj", "mj", "mj_resources", "mj", "layout/zone.cce"},
};

// The names are the same for each game, so the search paths in force decide which game's sheets
// are read.
const char* const kSheets[] = {"image/game0.plist", "image/game1.plist", "image/game2.plist",
                               "image/main0.plist", "image/main1.plist", "image/main2.plist"};

// Lives as long as the process, like the loaded resources it describes. The stored "app_code"
// outlives both and can't tell what is in memory.
std::string& lastLoadedCode() {
    static std::string code;
    return code;
}

constexpr float kFirstButtonY = 370, kButtonStep = 245, kButtonX = 210;

}  // namespace

const DashboardController::GameInfo* DashboardController::gameInfo(const std::string& code) {
    // The result points into the constant table and stays valid; callers neither copy nor free it.
    for (const GameInfo& g : kGames)
        if (code == g.code) return &g;
    return nullptr;
}

const std::string& DashboardController::loadedGameCode() {
    return lastLoadedCode();
}

void DashboardController::forgetLoadedGame() {
    lastLoadedCode().clear();
}

void DashboardController::onEnter() {
    cce::CCEController::onEnter();
    engine::Node* node = getOwner();
    // The hall is two levels above this controller's node; each level is checked, as the node may
    // be shown on its own.
    engine::Node* hall = node && node->getParent() ? node->getParent()->getParent() : nullptr;
    if (hall) {
        m_waitLayer = hall->getChildByName("waitLayer");
        if (engine::Node* rank = hall->getChildByName("rank")) rank->setScale(0.8f);
    }
    showGameList();
}

void DashboardController::onExit() {
    engine::log("DashboardController onExit %p", static_cast<void*>(this));
    auto* director = cce::CCEDirector::getInstance();
    // Takes no owner, unlike the cancel below, so it is not limited to this controller's
    // downloads.
    director->clearDownloadTasks();
    director->cancelHttpRequest(this);
    cce::CCEController::onExit();
}

void DashboardController::showGameList() {
    if (auto* list = m_reader ? m_reader->get<engine::ui::ListView>("gameListView") : nullptr) {
        list->setDirection(engine::ui::ScrollView::Direction::HORIZONTAL);
        list->setBounceEnabled(true);
        list->setBackGroundImageScale9Enabled(true);
        list->setGravity(engine::ui::ListView::Gravity::CENTER_HORIZONTAL);
        // Emptied before the request, so no old button can be pressed while the new list loads.
        list->removeAllItems();
    }
    cce::CCEDirector::getInstance()->httpGetJson(
        gameservice::kModules, [this](int status, rapidjson::Document& doc) { onModules(status, doc); }, this,
        true);
}

void DashboardController::onModules(int status, rapidjson::Document& doc) {
    auto* list = m_reader ? m_reader->get<engine::ui::ListView>("gameListView") : nullptr;
    if (status != gameservice::kStatusOk || !list) return;
    engine::log("loadActivityResult");
    // Comes before the array check, so a successful reply of another shape leaves the list empty.
    list->removeAllItems();
    if (!doc.IsArray()) return;
    // only the five known games get a button
    std::vector<engine::RefPtr<GameModule>> modules;
    for (const rapidjson::Value& v : doc.GetArray()) {
        if (!v.IsObject()) continue;
        std::string code = JsonUtil::getString(v, "code");
        engine::log("code==%s", code.c_str());
        // Without a table entry there would be no button picture and no layout to open, so other
        // modules are skipped.
        if (!gameInfo(code) || !gameservice::isGameCode(code)) continue;
        auto* module = new GameModule();
        // The RefPtr below takes its own reference, and later the button does; the creating one is
        // given up here.
        module->autorelease();
        module->id = v.HasMember("id") && v["id"].IsInt() ? v["id"].GetInt() : 0;
        module->title = JsonUtil::getString(v, "title");
        module->code = code;
        modules.emplace_back(module);
    }
    float width = 0;
    // Five modules give three items, the last holding a single button.
    for (size_t first = 0; first < modules.size(); first += 2) {
        auto* item =
            dynamic_cast<engine::Node*>(cce::CCEDirector::load(nullptr, "layout/game_item.cce", nullptr));
        if (!item) continue;
        for (size_t k = 0; k < 2 && first + k < modules.size(); ++k) {
            GameModule* module = modules[first + k].get();
            const GameInfo* info = gameInfo(module->code);
            // The first button of an item sits at y 370, the second at 370 - 245 = 125.
            int x = static_cast<int>(kButtonX), y = static_cast<int>(kFirstButtonY - kButtonStep * k);
            engine::log("posX==%d,posY==%d", x, y);
            char normal[64], disabled[64];
            snprintf(normal, sizeof normal, "btn_%s_normal.png", info->imagePrefix);
            snprintf(disabled, sizeof disabled, "btn_%s_selected.png", info->imagePrefix);
            auto* button = engine::ui::Button::create();
            button->loadTextures(normal, "", disabled, engine::ui::TextureResType::PLIST);
            button->setPosition(engine::Vec2(static_cast<float>(x), static_cast<float>(y)));
            button->setName(std::string("game_") + module->code);
            button->setUserObject(module);
            // The button stores this listener, so a strong reference would keep the button alive
            // through itself.
            engine::WeakRef<engine::ui::Button> weak(button);
            button->addClickEventListener([this, weak](engine::Ref*) {
                engine::ui::Button* b = weak.get();
                auto* chosen = b ? dynamic_cast<GameModule*>(b->getUserObject()) : nullptr;
                if (!chosen || !getOwner()) return;
                lobby::setVisible(m_waitLayer, true);
                // Copied, so the delayed call depends on neither the button nor its module, which
                // a refilled list may release.
                int id = chosen->id;
                std::string code = chosen->code;
                // Loading the game's files blocks the main thread; the pause lets the wait layer
                // appear first.
                getOwner()->scheduleOnce(
                    [this, id, code](float) {
                        engine::log("appid == %d", id);
                        onLaunchGame(id, code);
                    },
                    0.1f, "delay");
            });
            item->addChild(button);
        }
        engine::ui::Widget* entry = dynamic_cast<engine::ui::Widget*>(item);
        // The list takes widgets only. A plain node is put into a box of its own size, so that it
        // still takes up its width.
        if (!entry) {
            auto* box = engine::ui::Layout::create();
            box->setContentSize(item->getContentSize());
            box->addChild(item);
            entry = box;
        }
        width += entry->getContentSize().width;
        list->pushBackCustomItem(entry);
    }
    // The scrolled width is the sum of the items: three of 400 make 1200.
    list->setInnerContainerSize(engine::Size(width, list->getContentSize().height));
}

std::string DashboardController::loadGameResource(int id, std::string code) {
    const GameInfo* info = gameInfo(code);
    // Checked before anything is written, so an unknown code changes neither settings nor
    // resources.
    if (!info || !gameservice::isGameCode(code)) {
        engine::log("unknown game %s", code.c_str());
        return "";
    }
    engine::log("searchPath0== %s ", info->resourceDirectory);
    auto* settings = engine::UserDefault::getInstance();
    std::string last = settings->getStringForKey("app_code");
    engine::log("appCode==%s,lastAppCode==%s", code.c_str(), last.c_str());
    // Written on each choice, even when the resources are already loaded.
    settings->setStringForKey("app_code", code);
    settings->setIntegerForKey("zone_type", 1);
    // Compared with what this process loaded, not with the stored code: after a restart the
    // setting may still say "mj" though nothing has been loaded.
    if (code != lastLoadedCode()) {
        engine::log("load app resource ==%s", code.c_str());
        // Frames go before textures, because a frame keeps its texture in use.
        engine::SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
        engine::TextureCache::getInstance()->removeUnusedTextures();
        // Has to precede the sheets and the string table, which are looked up through these paths.
        engine::FileUtils::getInstance()->setSearchPaths({"main_resources", info->resourceDirectory});
        for (const char* sheet : kSheets)
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        cce::CCEDirector::getInstance()->loadResource(info->stringTable, "layout/game_resource.cce");
        // Recorded only after the loading above.
        lastLoadedCode() = code;
    }
    return info->nextLayout;
}

void DashboardController::onLaunchGame(int id, std::string code) {
    std::string next = loadGameResource(id, code);
    if (next.empty()) return;
    cce::CCEDirector::getInstance()->httpGetJson(
        gameservice::zonesPath(std::to_string(id)),
        [next](int status, rapidjson::Document& doc) {
            if (status != gameservice::kStatusOk) return;
            engine::log("loadActivityResult");
            // The zones are stored before the scene changes, so they are in place when the next
            // layout starts.
            CCEManager::getInstance()->readZones(doc);
            cce::CCEDirector::getInstance()->replaceScene(next, "TransitionMoveInL", 0.5f);
        },
        this, true);
}
