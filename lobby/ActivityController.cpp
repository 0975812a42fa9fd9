/*
 * Runs two screens on which the game service hands out coins: a list of activities and a prize
 * wheel. Tapping an activity makes it the current one and runs its action; a later message on the
 * function bus, or the lack of a handler for one, leads to a post that reports it to the service.
 * The wheel learns the winning reward from the service before it turns, so a spin only shows a
 * result already decided, then reports it and fetches the next. Bus handlers and requests are tied
 * to the controller and dropped in onExit, because their callbacks hold a plain pointer to it.
 */
#include "lobby/ActivityController.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>

#include "app/BrowserController.h"
#include "app/CCEManager.h"
#include "app/DialogText.h"
#include "app/FunctionFactory.h"
#include "app/GameService.h"
#include "app/JsonUtil.h"
#include "app/MessageController.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/ui/ListView.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "lobby/HallScreen.h"

CCE_IMPLEMENT_CLASS(ActivityController)
CCE_IMPLEMENT_CLASS(TurntableController)

namespace {

cce::CCEDirector* director() {
    return cce::CCEDirector::getInstance();
}

// Has to name everything onEnter adds to the bus, since onExit removes by this list. A name left
// out would keep a handler that points to a closed dialog.
const char* const kDialogCallbacks[] = {"weixin_callback",  "pay_callback",     "iap_exit",
                                        "innerbrowser",     "videoad_callback", "zhuanpan",
                                        "zhuanpan_callback"};

// Marks the sectors put on the wheel, so that the next rewards reply can find and remove them.
constexpr int kRewardTag = 11;
constexpr int kHistoryTag = 123;

}  // namespace

// ---- activity dialog

bool ActivityController::isDialogAction(const std::string& action) {
    return action == "innerbrowser" || action == "zhuanpan";
}

void ActivityController::onEnter() {
    cce::CCEController::onEnter();
    engine::log("ActivityController");
    m_listView = m_reader ? m_reader->get<engine::ui::ListView>("listView") : nullptr;
    hallscreen::setUpVerticalList(m_listView);
    loadActivity(true);
    auto* bus = fn::FunctionFactory::getInstance();
    // A payment also empties adTypes and marks the user as dirty before the activity is reported;
    // a successful share only reports.
    auto paid = [this]() {
        CCEManager* m = CCEManager::getInstance();
        m->adTypes.clear();
        m->userDirty = true;
        onActivityCallback();
    };
    // The first piece of the argument tells the outcome. Success goes to onActivityCallback, which
    // releases m_current itself; any other outcome releases it here, as otherwise every later tap
    // would be refused.
    bus->addFunction("weixin_callback", this, [this, paid](std::string argument) {
        std::string first = hallscreen::firstPiece(argument);
        if (first == "weixinPaySuccess")
            paid();
        else if (first == "weixinShareSuccess")
            onActivityCallback();
        else
            m_current = nullptr;
        return std::string();
    });
    bus->addFunction("pay_callback", this, [this, paid](std::string argument) {
        if (hallscreen::firstPiece(argument) == "paySuccess")
            paid();
        else
            m_current = nullptr;
        return std::string();
    });
    // The success word here is all lower case, unlike the "paySuccess" of pay_callback. Clearing
    // m_current afterwards is harmless: the report has already put the id into its request path.
    bus->addFunction("iap_exit", this, [this](std::string argument) {
        if (hallscreen::firstPiece(argument) == "paysuccess") onActivityCallback();
        m_current = nullptr;
        return std::string();
    });
    bus->addFunction("videoad_callback", this, [this](std::string argument) {
        if (hallscreen::firstPiece(argument) == "videoPlaySuccess") onActivityCallback();
        m_current = nullptr;
        return std::string();
    });
    bus->addFunction("innerbrowser", this, [this](std::string argument) {
        engine::log("show browser %s %p", argument.c_str(), static_cast<void*>(this));
        if (!BrowserController::isWebAddress(argument)) {
            engine::log("innerbrowser refused address");
            return std::string();
        }
        DialogText::addNode(getOwner(), "layout/browser.cce", argument);
        return std::string();
    });
    bus->addFunction("zhuanpan", this, [](std::string argument) {
        engine::log("zhuanpan args == %s", argument.c_str());
        // The argument travels with the loaded root, where TurntableController::onEnter looks it
        // up as the wheel's number. If the layout does not load, the present scene stays.
        engine::Node* root = DialogText::load("layout/turntable.cce", argument);
        if (!root) return std::string();
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(root);
        engine::Director::getInstance()->replaceScene(scene);
        return std::string();
    });
    // Registered although it reports nothing: its presence makes executeActivity wait instead of
    // posting the activity at once.
    bus->addFunction("zhuanpan_callback", this, [this](std::string) {
        m_current = nullptr;
        return std::string();
    });
    m_current = nullptr;
}

void ActivityController::onExit() {
    engine::NotificationCenter::getInstance()->postNotification("refreshData");
    engine::log("ActivityController::onExit");
    auto* bus = fn::FunctionFactory::getInstance();
    // "innerbrowser" too: the name must not reach a closed dialog
    for (const char* name : kDialogCallbacks) bus->removeFunction(name, this);
    // Replies still under way would call lambdas that hold this controller.
    director()->cancelHttpRequest(this);
    cce::CCEController::onExit();
}

// The cache serves the first showing; false is used when the service's reply asks for a reload,
// where a cached list could be the outdated one.
void ActivityController::loadActivity(bool useCache) {
    CCEManager::getInstance()->onActivities(
        gameservice::kActivities, useCache, this,
        [this](std::vector<Activity*>& list) { loadActivityResult(list); });
}

void ActivityController::loadActivityResult(std::vector<Activity*>& activities) {
    engine::log("loadActivityResult");
    if (!m_listView) return;
    m_listView->removeAllItems();
    auto* bus = fn::FunctionFactory::getInstance();
    for (Activity* activity : activities) {
        if (!activity) continue;
        // Leaves out activities that nothing here could run: the action must be one of the
        // dialog's own or a function the Java side has.
        if (!isDialogAction(activity->action) && !bus->containsJavaFunction(activity->action)) continue;
        engine::Node* item = hallscreen::addListItem(m_listView, "layout/activity_item.cce", nullptr);
        cce::CCEReader* reader = hallscreen::readerOf(item);
        if (!reader) continue;
        if (engine::Label* title = reader->getLabel("title")) title->setString(activity->title);
        if (engine::Label* detail = reader->getLabel("detail")) detail->setString(activity->description);
        if (engine::ui::Widget* visit = reader->getWidget("visit")) {
            // The row and its click handler keep the plain pointer, so the Activity has to live as
            // long as the row does.
            visit->setUserData(activity);
            visit->addClickEventListener([this, activity](engine::Ref*) {
                engine::log("visit");
                onActivityClicked(activity);
            });
        }
    }
    hallscreen::fitInnerHeight(m_listView);
}

void ActivityController::onActivityClicked(Activity* activity) {
    if (!activity) return;
    // m_current doubles as the lock: one activity at a time, from the tap until its result is
    // reported or given up.
    if (m_current) {
        MessageController::tip(getOwner(), hallscreen::text("msg2"));
        return;
    }
    engine::log("onActivityClicked %p ", static_cast<void*>(activity));
    m_current = activity;
    // A client activity carries its action with it. For the others the service is asked first, and
    // the action in its reply is run, not the one in the list.
    if (activity->actionType == "client") {
        executeActivity(activity->action, activity->actionArg);
        return;
    }
    director()->httpGetJson(
        gameservice::activityPath(activity->id),
        [this](int status, rapidjson::Document& doc) {
            // Releases the lock, so that the activity can be tapped again after a failed request.
            if (status != 200 || !doc.IsObject()) {
                m_current = nullptr;
                return;
            }
            const rapidjson::Value* score = hallscreen::member(doc, "score");
            // In this reply the score is an amount added to what the user has. In the replies to
            // the posts it is the new total and replaces the old one.
            if (score && score->IsInt64()) {
                User* user = CCEManager::getInstance()->getUser();
                user->score = gameservice::addCoins(user->score, score->GetInt64());
            }
            executeActivity(JsonUtil::getString(doc, "action"), JsonUtil::getString(doc, "actionArg"));
        },
        this, false);
}

void ActivityController::executeActivity(std::string action, std::string argument) {
    auto* bus = fn::FunctionFactory::getInstance();
    // Three ways to run an action: a video ad without an argument goes to the manager, the
    // dialog's own actions go to the bus handlers added in onEnter, and everything else, a video
    // ad with an argument included, is passed on as a service action.
    if (action == "videoad" && argument.empty())
        CCEManager::getInstance()->showAd(3, "show video");
    else if (isDialogAction(action))
        bus->invoke(action, argument);
    else
        hallscreen::invokeServiceAction(action, argument);
    // Decides whether to wait. For "zhuanpan" the name "zhuanpan_callback" is on the bus, so the
    // report is left to that message. This dialog adds no "innerbrowser_callback", so unless
    // another owner has, opening the browser is reported right away.
    std::string callback = action + "_callback";
    bool known = bus->containsFunction(callback);
    engine::log("check action %s %d", callback.c_str(), known ? 1 : 0);
    if (!known) onActivityCallback();
}

void ActivityController::onActivityCallback() {
    engine::log(" onActivityCallback %p ", static_cast<void*>(m_current));
    // A repeated or late callback finds no current activity and posts nothing, so one tap is
    // reported at most once.
    if (!m_current) return;
    director()->httpPostGetJson(
        gameservice::activityPath(m_current->id),
        [this](int status, rapidjson::Document& doc) {
            if (status != 200 || !doc.IsObject()) return;
            const rapidjson::Value* score = hallscreen::member(doc, "score");
            if (score && score->IsInt64()) CCEManager::getInstance()->getUser()->score = score->GetInt64();
            const rapidjson::Value* reload = hallscreen::member(doc, "reload");
            // Only a boolean true reloads the list, and it goes round the cache to get the changed
            // state.
            if (reload && reload->IsBool() && reload->GetBool()) loadActivity(false);
            std::string message = JsonUtil::getString(doc, "message");
            if (!message.empty()) MessageController::tip(getOwner(), message);
        },
        this);
    // Released without waiting for the reply, which does not use m_current; another activity can
    // start while the post is under way.
    m_current = nullptr;
}

// ---- turntable

void TurntableController::onEnter() {
    cce::CCEController::onEnter();
    engine::log("TurntableController::onEnter");
    engine::Node* owner = getOwner();
    // The argument may hang on the node above the owner or on the layout's root, depending on how
    // the layout was put into the scene. Both are tried, and with neither the text is empty.
    engine::Node* root = owner && owner->getParent() ? owner->getParent() : layoutRoot(this);
    const std::string* data = DialogText::of(root);
    if (!data) data = DialogText::of(layoutRoot(this));
    std::string text = data ? *data : "";
    engine::log("TurntableController data==%s", text.c_str());
    // A number no int holds is out of range, like one below 1: the wheel 50.
    errno = 0;
    long id = std::strtol(text.c_str(), nullptr, 10);
    if (errno == ERANGE || id > INT_MAX) engine::log("turntable id out of range");
    // Text without a leading number parses as 0 and so ends at wheel 50 too, while "12ab" gives
    // 12. errno had to be cleared first because strtol sets it on overflow but does not reset it.
    m_turntableId = errno == ERANGE || id < 1 || id > INT_MAX ? 0 : static_cast<int>(id);
    engine::log("TurntableController turnId == %d", m_turntableId);
    if (m_turntableId < 1) m_turntableId = 50;
    // Values that fit together (6 sectors of 60 degrees) until the reply brings the real ones.
    m_rewardIndex = 3;
    m_sectorAngle = 60;
    m_sectorCount = 6;
    // Looked up before onDataInit, because the handling of the reply puts the sectors on this
    // node.
    m_wheel = m_reader ? m_reader->getNode("table") : nullptr;
    onDataInit();
    m_spinning = false;
    m_pointer = m_reader ? m_reader->getNode("pointer") : nullptr;
    if (auto* pointer = dynamic_cast<engine::ui::Widget*>(m_pointer))
        pointer->addClickEventListener([this](engine::Ref*) { spin(); });
}

void TurntableController::onExit() {
    director()->cancelHttpRequest(this);
    cce::CCEController::onExit();
}

void TurntableController::onDataInit() {
    // Set ahead of the request, so that no spin can start on the rewards of the turn before.
    m_waitingRewards = true;
    director()->httpGetJson(
        gameservice::activityRewardsPath(m_turntableId),
        [this](int status, rapidjson::Document& doc) { onRewards(status, doc); }, this, false);
}

void TurntableController::onRewards(int status, rapidjson::Document& doc) {
    engine::log("result %d", status);
    m_waitingRewards = false;
    // Cleared before any of the early returns: after a failed or unusable reply, spin() refuses
    // until a later one names a reward from its own list.
    m_rewardMatched = false;
    engine::Node* over = getOwner();
    if (status != 200) {
        MessageController::show(over, hallscreen::text("msg3"));
        return;
    }
    const rapidjson::Value* rewards = doc.IsObject() ? hallscreen::member(doc, "rewards") : nullptr;
    if (!rewards || !rewards->IsArray() || rewards->Empty()) {
        m_spinsLeft = -1;
        MessageController::show(over, hallscreen::text("msg3"));
        return;
    }
    m_sectorCount = static_cast<int>(rewards->Size());
    // The division drops the remainder, and the test below lets through only angles that are
    // multiples of 30 or 45: 1, 2, 3, 4, 6, 8 or 12 rewards. Five give 72 and seven give 51, both
    // refused. More than 360 would give 0, which needs its own test because 0 passes as a
    // multiple.
    m_sectorAngle = 360 / m_sectorCount;
    engine::log("pointer indexAngle == %d , indexCount == %d", m_sectorAngle, m_sectorCount);
    if (m_sectorAngle == 0 || (m_sectorAngle % 30 != 0 && m_sectorAngle % 45 != 0)) {
        m_spinsLeft = -1;
        MessageController::show(over, hallscreen::text("msg3"));
        return;
    }
    char frame[64];
    std::snprintf(frame, sizeof frame, "block_turn_angle%d_1.png", m_sectorAngle);
    for (const char* name : {"cell1", "cell2"}) {
        engine::Sprite* cell = m_reader ? m_reader->getSprite(name) : nullptr;
        if (!cell) continue;
        cell->setSpriteFrame(std::string(frame));
        // This runs again after every spin; without the stop, each reply would add one more
        // endless rotation and the cells would turn faster and faster.
        cell->stopAllActions();
        cell->runAction(engine::RepeatForever::create(engine::RotateBy::create(2.0f, 360.0f)));
    }
    int won = JsonUtil::getInt(doc, "reward");
    m_spinsLeft = JsonUtil::getInt(doc, "count");
    if (engine::Label* description = m_reader ? m_reader->getLabel("description") : nullptr)
        description->setString(
            hallscreen::formatOne(hallscreen::text("msg50"), static_cast<long long>(m_spinsLeft)) +
            JsonUtil::getString(doc, "description"));
    engine::log("rewardIndex == %d,turnCount == %d", won, m_spinsLeft);
    // Takes off the sectors of the reply before, one per pass, so that new ones do not pile up
    // over them.
    if (m_wheel)
        while (m_wheel->getChildByTag(kRewardTag)) m_wheel->removeChildByTag(kRewardTag);
    engine::Node* cell1 = m_reader ? m_reader->getNode("cell1") : nullptr;
    int i = 0;
    for (const rapidjson::Value& reward : rewards->GetArray()) {
        if (i >= m_sectorCount) break;
        int id = JsonUtil::getInt(reward, "id");
        std::string type = JsonUtil::getString(reward, "type");
        std::string title = JsonUtil::getString(reward, "title");
        engine::Node* item = cce::CCEDirector::addNode(nullptr, "layout/turn_item.cce", nullptr);
        cce::CCEReader* reader = hallscreen::readerOf(item);
        // The index counts from 1, as spin() expects. The search does not stop at a match, so of
        // two rewards with the same id the later one counts.
        if (id == won) {
            m_rewardIndex = i + 1;
            m_rewardTitle = title;
            m_rewardMatched = true;
            engine::log("i == %d rewardTitle==%s index == %d", i, title.c_str(), m_rewardIndex);
        } else {
            engine::log("i == %d rewardTitle==%s", i, title.c_str());
        }
        if (item && reader && m_wheel) {
            // The item layout has its parts named by angle: with six rewards "text60", "icon60"
            // and "cell60" are filled in, and that cell is made visible.
            char name[32];
            std::snprintf(name, sizeof name, "text%d", m_sectorAngle);
            engine::Label* text = reader->getLabel(name);
            std::snprintf(name, sizeof name, "icon%d", m_sectorAngle);
            engine::Sprite* icon = reader->getSprite(name);
            std::snprintf(name, sizeof name, "cell%d", m_sectorAngle);
            engine::Node* cell = reader->getNode(name);
            if (cell) cell->setVisible(true);
            // With six sectors the cells stand at -30, 30, 90 and so on, each one sector further
            // than the last.
            int angle = m_sectorAngle - 90 + i * m_sectorAngle;
            engine::log("angle == %d", angle);
            if (cell) cell->setRotation(static_cast<float>(angle));
            if (cell1) item->setPosition(cell1->getPosition());
            std::snprintf(name, sizeof name, "block_turn_angle%d.png", m_sectorAngle);
            if (auto* cellSprite = dynamic_cast<engine::Sprite*>(cell)) {
                cellSprite->setSpriteFrame(std::string(name));
                // Every second cell is made transparent, so that neighbouring sectors look
                // different.
                if (i % 2 == 1) cellSprite->setOpacity(0);
            }
            if (text) text->setString(title);
            const char* iconFrame = "block_turn_icon1.png";
            if (type == "coupon")
                iconFrame = "block_turn_icon4.png";
            else if (type == "redpack")
                iconFrame = "block_turn_icon3.png";
            else if (type == "redgrouppack")
                iconFrame = "block_turn_icon2.png";
            if (icon) icon->setSpriteFrame(std::string(iconFrame));
            item->setTag(kRewardTag);
            m_wheel->addChild(item);
        }
        ++i;
    }
    onRewardList(doc);
}

void TurntableController::onRewardList(rapidjson::Document& document) {
    auto* list = m_reader ? m_reader->get<engine::ui::ListView>("listView") : nullptr;
    if (!list) return;
    list->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    // Emptied before the history is checked, so a reply without one leaves no old rows standing.
    list->removeAllItems();
    const rapidjson::Value* history = document.IsObject() ? hallscreen::member(document, "history") : nullptr;
    if (!history || !history->IsArray()) return;
    const float rowHeight = 80;
    for (const rapidjson::Value& entry : history->GetArray()) {
        auto* row = engine::ui::Widget::create();
        row->setContentSize(engine::Size(list->getContentSize().width, rowHeight));
        std::string time = JsonUtil::getString(entry, "exeTime");
        // Only what follows the first blank is shown, normally the time without its day; text
        // without a blank stays whole.
        size_t blank = time.find(' ');
        if (blank != std::string::npos) time = time.substr(blank + 1);
        std::string text = time + "   " + JsonUtil::getString(entry, "userRealName") + " \n" +
                           hallscreen::text("msg49") + "   " + JsonUtil::getString(entry, "rewardTitle");
        engine::Label* label = engine::Label::createWithSystemFont(
            text, "Arial", 24, engine::Size(row->getContentSize().width - 5, rowHeight),
            engine::TextHAlignment::LEFT, engine::TextVAlignment::CENTER);
        label->setColor(engine::Color3B(246, 255, 224));
        label->setAnchorPoint(engine::Vec2(0, 0.5f));
        label->setPosition(engine::Vec2(5, 40));
        label->setTag(kHistoryTag);
        row->addChild(label);
        list->pushBackCustomItem(row);
    }
    // Each row is 80 high, so five entries make an inner height of 400 to scroll through.
    list->setInnerContainerSize(
        engine::Size(list->getContentSize().width, rowHeight * static_cast<float>(history->Size())));
}

void TurntableController::spin() {
    engine::Node* over = getOwner();
    if (m_spinsLeft <= 0) {
        MessageController::show(over, hallscreen::text("msg25"));
        return;
    }
    if (m_spinning) {
        MessageController::show(over, hallscreen::text("msg26"));
        return;
    }
    // Still waiting for the rewards, no matching reward or no wheel: there would be no sector to
    // stop at.
    if (m_waitingRewards || !m_rewardMatched || !m_wheel) {
        MessageController::show(over, hallscreen::text("msg3"));
        return;
    }
    m_spinning = true;
    // a1 takes the wheel on to a full turn and a2 from there to the middle of the winning sector.
    // At rotation 90, with reward 3 of 6, a1 is 270 and a2 is 60 * (6 - 2.5) = 210. The three
    // turns below add 2940 + 480 + 180 = 3600, ten whole turns, so the wheel stops at 210.
    // Changing one of those numbers alone would move the stop to another place unless the sum
    // stays a multiple of 360.
    int a1 = 360 - (static_cast<int>(m_wheel->getRotation()) % 360);
    int a2 = static_cast<int>(m_sectorAngle * (m_sectorCount - (m_rewardIndex - 0.5)));
    engine::log("pointer indexAngle == %d , indexCount == %d", m_sectorAngle, m_sectorCount);
    engine::log("pointer angle1 == %d , angel2 == %d , angel == %d", a1, a2, a1 + a2 + 3600);
    director()->playEffect("sound/turn.mp3", false);
    // The turn slows down in three parts, 5, 2 and 1.5 seconds long, and onSpinEnd reports the
    // reward after 8.5 seconds.
    m_wheel->runAction(engine::Sequence::create(
        engine::EaseOut::create(engine::RotateBy::create(5.0f, static_cast<float>(a1 + a2 + 2940)), 2.0f),
        engine::RotateBy::create(2.0f, 480.0f), engine::RotateBy::create(1.5f, 180.0f),
        engine::CallFunc::create([this]() { onSpinEnd(); }), engine::DelayTime::create(1.5f),
        engine::CallFunc::create([this]() { m_spinning = false; })));
}

void TurntableController::onSpinEnd() {
    m_spinning = false;
    engine::log("onClick");
    director()->playEffect("sound/Special_flower.mp3", false);
    // Copied because onDataInit below asks for the next rewards, whose reply may overwrite
    // m_rewardTitle before this post is answered.
    std::string title = m_rewardTitle;
    director()->httpPostGetJson(
        gameservice::activityPath(m_turntableId),
        [this, title](int status, rapidjson::Document& doc) {
            engine::log("GameService result %d", status);
            if (status == 200 && doc.IsObject()) {
                const rapidjson::Value* score = hallscreen::member(doc, "score");
                if (score && score->IsInt64())
                    CCEManager::getInstance()->getUser()->score = score->GetInt64();
                MessageController::tip(getOwner(), hallscreen::formatOne(hallscreen::text("msg38"), title));
                engine::NotificationCenter::getInstance()->postNotification("refreshData");
            } else {
                MessageController::tip(getOwner(), hallscreen::text("msg3"));
            }
        },
        this);
    // The number of spins left is not counted down here; it comes with this next reply. Until then
    // m_waitingRewards keeps the wheel locked.
    onDataInit();
    CCEManager::getInstance()->showAd(1, "show interstitial");
}
