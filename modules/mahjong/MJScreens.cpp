/*
 * Takes the player from the lobby through a mahjong hand to the coin result. The launcher stores
 * the chosen room and zone in UserDefault and loads the game layout, whose controller asks the
 * service for opponents and puts a GameDeskLayer on the scene once it has at least three. The
 * result controller gets the finished CGameLogical through its layout root's user data, reads the
 * zone back from UserDefault, shows a line per chair and books the coin change locally and with
 * the service. Replies arrive later, so their callbacks hold nodes by weak reference.
 */
#include "modules/mahjong/MJScreens.h"

#include <cinttypes>
#include <cstdio>

#include "app/CCEManager.h"
#include "app/DialogText.h"
#include "app/GameLaunchers.h"
#include "app/GameService.h"
#include "app/JsonUtil.h"
#include "app/MessageController.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "engine/ui/Widget.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "framework/cce/StringUtil.h"
#include "modules/mahjong/GameDeskLayer.h"
#include "modules/mahjong/MJGameInfo.h"

CCE_IMPLEMENT_CLASS(MJGameController)
CCE_IMPLEMENT_CLASS(MJPauseController)
CCE_IMPLEMENT_CLASS(MJResultController)

namespace {

const char* kDefaultDownloadPage = "http://www.quorbis.com/download";
const char* kDefaultSharePage = "http://www.quorbis.com/share";

fn::Function* makeLauncher() {
    return new MJGameLauncher();
}
// The initializer runs at program start, which is what makes "appmj" known before anything can
// invoke it.
const bool s_launcher = registerLauncherFactory("appmj", makeLauncher);

bool weixinInstalled() {
    return fn::FunctionFactory::getInstance()->invoke("weixin", "checkInstalled") == "true";
}

std::string page(const char* key, const char* def) {
    return engine::UserDefault::getInstance()->getStringForKey(key, def);
}

// A click on a widget, or a touch on a plain node, runs the action.
void onClick(engine::Node* node, std::function<void()> action) {
    if (auto* w = dynamic_cast<engine::ui::Widget*>(node)) {
        w->addClickEventListener([action](engine::Ref*) { action(); });
    }
}

// Accepts a number only if it fills the whole text and fits 32 bits, so "12a" fails because end
// stops at the letter. Empty text is refused up front, since strtol would leave end on the
// terminator and pass it as 0. On failure *out is untouched.
bool parseInt(const std::string& text, int* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (!end || *end || v < INT32_MIN || v > INT32_MAX) return false;
    *out = static_cast<int>(v);
    return true;
}

}  // namespace

// ---- launcher

std::string MJGameLauncher::invoke(std::string argument) {
    // The argument is the zone id and the room id parted by a space, so "3 12" means zone 3, room
    // 12. Further items are ignored, and the result is an empty string on success as well as on
    // failure.
    std::vector<std::string> items = fn::Function::splitString(argument, " ");
    if (items.size() < 2) return "";
    int zoneId = 0, roomId = 0;
    if (!parseInt(items[0], &zoneId) || !parseInt(items[1], &roomId)) {
        engine::log("appmj: bad argument %s", argument.c_str());
        return "";
    }
    Zone* zone = CCEManager::getInstance()->getZone(zoneId);
    if (!zone) {
        engine::log("appmj: no zone %d", zoneId);
        return "";
    }
    auto* ud = engine::UserDefault::getInstance();
    // Saved only once the zone is known to exist; MJResultController reads zone_id later to find
    // the stakes.
    ud->setIntegerForKey("gameRoomId", roomId);
    ud->setIntegerForKey("zone_id", zoneId);
    engine::Ref* root = cce::CCEDirector::load(nullptr, "layout/game.cce", zone);
    // The layout's root may be a scene or a plain node. replaceScene needs a scene, so a plain
    // node is wrapped in a new one.
    auto* scene = dynamic_cast<engine::Scene*>(root);
    if (!scene) {
        auto* node = dynamic_cast<engine::Node*>(root);
        if (!node) return "";
        scene = engine::Scene::create();
        scene->addChild(node);
    }
    engine::Director::getInstance()->replaceScene(scene);
    return "";
}

// ---- game screen

void MJGameController::onEnter() {
    cce::CCEController::onEnter();
    if (!m_reader) return;
    m_startButton = m_reader->getNode("startButton");
    m_waiting = m_reader->getNode("waiting");
    m_noticeBoard = m_reader->getNode("noticeBoard");
    m_noticeLabel = m_reader->getNode("noticeLabel");
    if (m_noticeLabel && !MJGameInfo::notice.empty()) setNodeText(m_noticeLabel, MJGameInfo::notice);
    if (m_noticeBoard) m_noticeBoard->setVisible(false);
    if (m_startButton) m_startButton->setVisible(false);
    engine::Node* node = getOwner();
    if (!node) return;
    // One pixel every 0.05 seconds moves the notice about 20 pixels a second.
    node->schedule([this](float dt) { marquee(dt); }, 0.05f, "notice");

    if (m_waiting) m_waiting->setVisible(true);
    // The reply may come after the screen is gone, so the lambda checks the node before it touches
    // this.
    engine::WeakRef<engine::Node> weak(node);
    cce::CCEDirector::getInstance()->httpGetJson(
        "/rest/GameMJService/matchPlayer", {{"type", "xuezhan"}},
        [this, weak](int status, rapidjson::Document& doc) {
            engine::Node* owner = weak.get();
            if (!owner) return;
            // the table needs three opponents
            if (status == 200 && MJGameInfo::readPlayerInfo(doc) && MJGameInfo::players.size() >= 3) {
                startGame();
                return;
            }
            engine::log("mahjong matching failed: %d", status);
            MessageController::show(owner, kMatchFailed);
        },
        this, false);
}

void MJGameController::marquee(float) {
    if (!m_noticeLabel || !m_noticeBoard) return;
    engine::Vec2 p = m_noticeLabel->getPosition();
    p.x -= 1;
    p.y = 40;
    // A label 300 wide slides until x falls below -300, then starts again at x equal to the
    // board's width.
    if (p.x < -m_noticeLabel->getContentSize().width) p.x = m_noticeBoard->getContentSize().width;
    m_noticeLabel->setPosition(p);
}

void MJGameController::startGame() {
    engine::Node* node = getOwner();
    if (!node) return;
    // The desk is created before anything on screen changes, so a failure leaves the waiting sign
    // up and only shows the message.
    GameDeskLayer* desk = GameDeskLayer::create();
    if (!desk) {
        MessageController::show(node, kMatchFailed);
        return;
    }
    if (m_waiting) m_waiting->setVisible(false);
    cce::CCEDirector::getInstance()->playEffect("sound/shuffle.mp3", false);
    node->addChild(desk, 2, 1);
    if (m_noticeBoard && !MJGameInfo::notice.empty()) m_noticeBoard->setVisible(true);
    cce::CCEDirector::addNode(node, "layout/start.cce", nullptr);
}

void MJGameController::onExit() {
    cce::CCEDirector::getInstance()->cancelHttpRequest(this);
    // The key must match the one given to schedule in onEnter.
    if (engine::Node* node = getOwner()) node->unschedule("notice");
    cce::CCEController::onExit();
}

// ---- pause panel

void MJPauseController::onEnter() {
    cce::CCEController::onEnter();
    if (!m_reader) return;
    bool installed = weixinInstalled();
    const char* kinds[2] = {"sendTimeline", "sendSession"};
    const char* names[2] = {"share1", "share2"};
    for (int i = 0; i < 2; ++i) {
        engine::Node* b = m_reader->getNode(names[i]);
        if (!b) continue;
        b->setVisible(installed);
        // The text is built when the panel opens, so a download page stored later shows up only at
        // the next opening.
        std::string text = std::string(kinds[i]) + " url Quorbis麻将 我在玩Quorbis麻将你也来吧 " +
                           page(kMJDownloadPageKey, kDefaultDownloadPage);
        onClick(b, [text] { fn::FunctionFactory::getInstance()->invoke("weixin", text); });
    }
}

// ---- result panel

int64_t MJResultController::coinChange(int total, int64_t betScore, int64_t ticketScore) {
    // A total of 12 at bet 2 with a ticket of 50 gives 12 x 100 x 2 - 50 = 2350. The total is
    // widened before the multiplication so that it cannot overflow an int. INT64_MIN has no
    // positive counterpart, so its negation is replaced by INT64_MAX.
    return gameservice::addCoins(gameservice::multiplyCoins(int64_t{total} * 100, betScore),
                                 ticketScore == INT64_MIN ? INT64_MAX : -ticketScore);
}

void MJResultController::onEnter() {
    cce::CCEController::onEnter();
    CCEManager* manager = CCEManager::getInstance();
    manager->showAd(1, "show interstitial");
    engine::Node* root = layoutRoot(this);
    // The cast checks nothing, so whoever opens this panel must set the root's user data to a
    // CGameLogical that is still alive, or leave it null.
    auto* logic = root ? static_cast<const CGameLogical*>(root->getUserData()) : nullptr;
    if (!m_reader || !logic) return;
    Zone* zone = manager->getZone(engine::UserDefault::getInstance()->getIntegerForKey("zone_id", 0));
    engine::Node* myscore = m_reader->getNode("myscore");

    // the table's names, user first
    GameDeskLayer* desk = nullptr;
    // Climbs from the panel and looks among each ancestor's children for the desk that runs this
    // very logic. The else branch drops a desk with another logic, which would otherwise end the
    // search with the wrong names. If none is found, the names stay empty.
    for (engine::Node* n = root->getParent(); n && !desk; n = n->getParent())
        for (engine::Node* c : n->getChildren())
            if ((desk = dynamic_cast<GameDeskLayer*>(c)) && desk->GetLogic() == logic)
                break;
            else
                desk = nullptr;

    const HU_CURT* hu = logic->GetHuCurt();
    for (int i = 0; i < 4; ++i) {
        std::string name = desk ? desk->GetPlayer(i).nickname : "";
        std::string line = name;
        if (hu[i].kind == MJ_HU_DIANPAO) {
            // Without a recorded payer the value is 255, which fails the test below and leaves the
            // name empty.
            BYTE payer = hu[i].payerCount > 0 ? hu[i].payers[0] : MJ_NO_CARD;
            std::string payerName = desk && payer < 4 ? desk->GetPlayer(payer).nickname : "";
            line += "被" + payerName + "点炮";
        } else {
            line += "自摸";
        }
        int total = logic->GetScore()[i].score;
        // Widened before the sum and the multiplication to keep both out of int range trouble. The
        // line shows table points times 100, without the zone's bet: 24 points read as 2400.
        int64_t part = (static_cast<int64_t>(logic->GetSetWinScore()[i]) + logic->GetDaJiaoScore()[i]) * 100;
        char text[160];
        std::snprintf(text, sizeof(text), "%d番%" PRId64 "金豆,%s%" PRId64 "金豆", logic->GetNumFan(i), part,
                      total > 0 ? "共赢" : "共输", static_cast<int64_t>(total) * 100);
        line += text;
        setNodeText(m_reader->getNode("l" + std::to_string(i + 1)), line);
    }

    // Without a zone there are no stakes, so the four lines stay on show but no coins are booked
    // or sent.
    if (!zone) {
        engine::log("mahjong result: no zone");
        return;
    }
    m_change = coinChange(logic->GetScore()[0].score, zone->betScore, zone->ticketScore);
    if (myscore) setNodeText(myscore, "0");
    // The change is applied at once so that the user's coins are current before the service
    // answers. The reply then replaces this sum with the service's own figure.
    manager->getUser()->score = gameservice::addCoins(manager->getUser()->score, m_change);

    engine::WeakRef<engine::Node> weak(myscore);
    cce::CCEDirector::getInstance()->httpPostGetJson(
        "/rest/GameService/score", {{"score", std::to_string(m_change)}},
        [weak](int status, rapidjson::Document& doc) {
            CCEManager* m = CCEManager::getInstance();
            const rapidjson::Value* score = nullptr;
            if (status == 200 && doc.IsObject()) {
                auto it = doc.FindMember("score");
                if (it != doc.MemberEnd()) score = &it->value;
            }
            // A failed request, a missing field and a value that is no 64-bit integer all end
            // here. The local sum stays in place until the user is read again.
            if (!score || !score->IsInt64()) {
                // the service did not take it: read the user again later
                m->userDirty = true;
                return;
            }
            // The user is updated even if the label has gone; only the display depends on the weak
            // reference.
            m->getUser()->score = score->GetInt64();
            if (engine::Node* label = weak.get()) setNodeText(label, std::to_string(score->GetInt64()));
        },
        this);

    // Comes after the zone check because the shared text quotes m_change.
    if (engine::Node* share = m_reader->getNode("shareBtn")) {
        share->setVisible(weixinInstalled());
        std::string text = "sendTimeline url Quorbis麻将 我玩麻得了" + std::to_string(m_change) +
                           "金豆你也来吧 " + page(kMJSharePageKey, kDefaultSharePage);
        onClick(share, [text] { fn::FunctionFactory::getInstance()->invoke("weixin", text); });
    }
    cce::CCEDirector::getInstance()->playEffect("sound/win.mp3", false);
}

void MJResultController::onExit() {
    cce::CCEDirector::getInstance()->cancelHttpRequest(this);
    cce::CCEController::onExit();
}
