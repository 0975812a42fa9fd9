/*
 * Runs two dialogs: the daily gift with its seven days, and a list of recommended applications. A
 * claim is posted once at a time; its reply adds the coins to the held user, resets the gift day
 * and removes the dialog, whose exit posts "refreshData" so that the new score is drawn. The
 * recommendation list is built from a JSON array, and each row points to an App kept in m_apps
 * until the controller is destroyed.
 */
#include "lobby/DailyGiftController.h"

#include "app/BrowserController.h"
#include "app/CCEManager.h"
#include "app/GameService.h"
#include "app/JsonUtil.h"
#include "engine/Application.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "engine/ui/ListView.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "lobby/HallScreen.h"

CCE_IMPLEMENT_CLASS(DailyGiftController)
CCE_IMPLEMENT_CLASS(RecommendController)

// ---- daily gift

int DailyGiftController::getDayGoldNum(int day) {
    const std::vector<Reward*>& gifts = CCEManager::getInstance()->dailyGifts;
    // Day 3 reads index 2. The test for day < 1 comes before the cast, which would turn a negative
    // day into a huge index.
    if (day < 1 || static_cast<size_t>(day) > gifts.size() || !gifts[static_cast<size_t>(day - 1)]) return 0;
    return gifts[static_cast<size_t>(day - 1)]->value;
}

void DailyGiftController::onEnter() {
    cce::CCEController::onEnter();
    // Kept as a copy, because claim resets the manager's day while the day shown here still names
    // the gift.
    m_giftDay = CCEManager::getInstance()->giftDay;
    engine::log("this day %d", m_giftDay);
    // No gift is due: the dialog is hidden, not removed, and the gain button gets no listener.
    if (m_giftDay < 1) {
        if (getOwner()) getOwner()->setVisible(false);
        return;
    }
    if (!m_reader) return;
    for (int i = 1; i <= 7; ++i) {
        const std::string n = std::to_string(i);
        if (engine::Label* gold = m_reader->getLabel("dayGoldNum" + n))
            gold->setString(std::to_string(getDayGoldNum(i)));
        engine::Node* choose = m_reader->getNode("dayChoose" + n);
        if (!choose) continue;
        // Marks the days up to the current one: on day 3, marks 1 to 3 show and 4 to 7 are hidden,
        // and only mark 3 gets the other picture.
        choose->setVisible(m_giftDay >= i);
        if (i == m_giftDay) {
            if (auto* sprite = dynamic_cast<engine::Sprite*>(choose))
                sprite->setSpriteFrame(std::string("icon_gift_getted1.png"));
        }
    }
    if (engine::ui::Widget* gain = m_reader->getWidget("onGainClicked"))
        gain->addClickEventListener([this](engine::Ref*) { claim(); });
}

void DailyGiftController::claim() {
    // Drops further taps while a claim is on its way, so one gift is not requested twice.
    if (!m_ready) return;
    m_ready = false;
    cce::CCEDirector::getInstance()->httpPostGetJson(
        gameservice::kDayGift,
        [this](int status, rapidjson::Document&) {
            engine::log("result %d", status);
            m_ready = true;
            CCEManager* m = CCEManager::getInstance();
            // The amount comes from the local gift table, not from the reply, so the score is
            // right before the user is fetched again.
            if (status == 200)
                m->getUser()->score = gameservice::addCoins(m->getUser()->score, getDayGoldNum(m_giftDay));
            // Done for a failed reply too, which closes the dialog without adding coins.
            m->setGiftDay(0);
            // Stays last, as removing the owner may destroy this controller.
            if (getOwner()) getOwner()->removeFromParent();
        },
        this);
}

void DailyGiftController::onExit() {
    cce::CCEDirector::getInstance()->cancelHttpRequest(this);
    engine::NotificationCenter::getInstance()->postNotification("refreshData");
    cce::CCEController::onExit();
}

// ---- recommended applications

RecommendController::~RecommendController() {
    // The rows hold plain pointers to these objects, so they are released here and not when the
    // list is refilled.
    for (App* app : m_apps) delete app;
}

void RecommendController::onEnter() {
    cce::CCEController::onEnter();
    m_listView = m_reader ? m_reader->get<engine::ui::ListView>("listView") : nullptr;
    hallscreen::setUpHorizontalList(m_listView);
    if (m_listView) m_listView->removeAllItems();
    loadRecommend();
}

void RecommendController::onExit() {
    // The reply handler captures this and must not run after the dialog has left.
    cce::CCEDirector::getInstance()->cancelHttpRequest(this);
    cce::CCEController::onExit();
}

void RecommendController::loadRecommend() {
    cce::CCEDirector::getInstance()->httpGetJson(
        gameservice::kApplications, {{"platform", "2"}},
        [this](int status, rapidjson::Document& doc) {
            if (status == 200) loadRecommendResult(doc);
        },
        this, false);
}

void RecommendController::loadRecommendResult(rapidjson::Document& document) {
    engine::log("loadActivityResult");
    // A reply of another shape keeps the list as it is.
    if (!m_listView || !document.IsArray()) return;
    m_listView->removeAllItems();
    for (const rapidjson::Value& entry : document.GetArray()) {
        if (!entry.IsObject()) continue;
        auto* app = new App();
        const rapidjson::Value* id = hallscreen::member(entry, "id");
        // A missing id, or one that is not an int, becomes 0.
        app->id = id && id->IsInt() ? id->GetInt() : 0;
        app->title = JsonUtil::getString(entry, "title");
        app->icon = JsonUtil::getString(entry, "icon");
        app->url = JsonUtil::getString(entry, "url");
        // Stored before the row is built, so the App has an owner even if the row turns out to
        // have no reader.
        m_apps.push_back(app);
        engine::Node* item = hallscreen::addListItem(m_listView, "layout/recommend_item.cce", nullptr);
        cce::CCEReader* reader = hallscreen::readerOf(item);
        if (!reader) continue;
        if (engine::Label* title = reader->getLabel("title")) title->setString(app->title);
        engine::Sprite* icon = reader->getSprite("icon");
        if (icon && !app->icon.empty()) {
            const engine::Size size(140, 140);
            // Reading the first character is allowed because the empty icon was ruled out above.
            if (app->icon.compare(0, 7, "http://") == 0 || app->icon[0] == '/') {
                cce::CCEDirector::getInstance()->downloadSprite(app->icon, icon, size);
            } else if (icon->setSpriteFrame(app->icon)) {
                const engine::Size& s = icon->getContentSize();
                if (s.width > 0 && s.height > 0) {
                    icon->setScaleX(size.width / s.width);
                    icon->setScaleY(size.height / s.height);
                }
            }
        }
        if (engine::ui::Widget* visit = reader->getWidget("visit")) {
            visit->setUserData(app);
            visit->addClickEventListener([this, app](engine::Ref*) {
                engine::log("visit");
                onRecommendClicked(app);
            });
        }
    }
    hallscreen::fitInnerWidth(m_listView);
}

void RecommendController::onRecommendClicked(App* app) {
    if (!app) return;
    // The address comes from the service, so it is checked before it is handed to the system to
    // open.
    if (!BrowserController::isWebAddress(app->url)) {
        engine::log("recommend refused address");
        return;
    }
    if (engine::Application* application = engine::Application::getInstance()) application->openURL(app->url);
}
