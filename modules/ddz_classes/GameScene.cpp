#include "modules/ddz_classes/GameScene.h"

#include "app/GameLaunchers.h"
#include "app/MessageController.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEVisibleRect.h"
#include "framework/cce/StringUtil.h"
#include "modules/ddz_classes/BaseGameLayer.h"
#include "modules/ddz_classes/GameConfig.h"
#include "modules/ddz_classes/LaiziGameLayer.h"
#include "modules/ddz_classes/NormalGameLayer.h"
#include "modules/ddz_classes/TableEffects.h"
#include "modules/ddz_classes/protocol/EventManager.h"
#include "modules/ddz_classes/protocol/NetworkManager.h"

using engine::Vec2;
using protocol::RMessageWrapper;

namespace {
// Fixes the resource group to "ddz", so callers pass only the key, such as "msg17".
std::string ddzText(const std::string& key) {
    return cce::CCEDirector::getInstance()->getResource("ddz", key);
}

fn::Function* makeLauncher() {
    return new DDZGameLauncher();
}
// The initialiser runs during static initialisation, so the launcher is registered under "appddz"
// before main() starts and without an explicit call from elsewhere.
const bool s_launcherRegistered = registerLauncherFactory("appddz", makeLauncher);
}  // namespace

// Expects three parts separated by spaces: zone id, room id, address. "3 12 A" opens room 12 of
// zone 3 with address A. With fewer parts nothing happens, and parts after the third are ignored.
// The result is an empty string on success and failure alike, so a caller cannot tell them apart.
std::string DDZGameLauncher::invoke(std::string argument) {
    std::vector<std::string> items = fn::Function::splitString(argument, " ");
    if (items.size() < 3) return "";
    int zoneId = cce::StringUtil::stringToInt(items[0]);
    int roomId = cce::StringUtil::stringToInt(items[1]);
    Zone* zone = CCEManager::getInstance()->getZone(zoneId);
    if (!zone) {
        engine::log("unknown zone %d", zoneId);
        return "";
    }
    engine::Director::getInstance()->replaceScene(GameScene::scene(zone, roomId, items[2]));
    return "";
}

// Construction and init() are separate so that a failed init() can delete the object and return
// null. The result is autoreleased: it must be added to a parent or retained before the pool is
// drained.
GameScene* GameScene::create() {
    GameScene* s = new GameScene();
    if (!s->init()) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

// The fields are filled after init() has run, so init() must not depend on them. They have to be
// set before the scene is entered, because onEnter() leads to connectRoom(address_).
engine::Scene* GameScene::scene(Zone* zone, int roomId, std::string address) {
    engine::Scene* scene = engine::Scene::create();
    GameScene* layer = GameScene::create();
    layer->zone_ = zone;
    layer->roomId_ = roomId;
    layer->address_ = std::move(address);
    scene->addChild(layer);
    return scene;
}

bool GameScene::init() {
    if (!Layer::init()) return false;
    // Without this, update() would not be called each frame and queued events would stay unread.
    scheduleUpdate();
    return true;
}

void GameScene::onEnter() {
    Layer::onEnter();
    EventManager::sharedEventManager();
    NetworkManager::sharedNetworkManager();
    cce::CCEDirector* director = cce::CCEDirector::getInstance();
    director->loadResource("game", "layout/game_resource.cce");
    std::vector<std::string>& chat = CCEManager::getInstance()->chatMessages;
    // The list belongs to CCEManager and outlives the scene, so it is filled only when empty.
    // Otherwise each further entry would append msg1 to msg11 again.
    if (chat.empty())
        for (int i = 1; i <= 11; ++i) chat.push_back(ddzText("msg" + std::to_string(i)));
    fn::FunctionFactory::getInstance()->invoke("track", "trackBeginPage GameScene");
    if (engine::Sprite* bg = engine::Sprite::create("image/gamebg.jpg")) {
        engine::Rect vr = cce::CCEVisibleRect::getVisibleRect();
        bg->setPosition(cce::CCEVisibleRect::center());
        engine::Size s = bg->getContentSize();
        // Each axis gets its own factor, so the picture fills the visible area even if its
        // proportions change: 960x640 shown in 1920x1080 is scaled by 2 and 1.6875. The test
        // avoids dividing by zero for an image without a size.
        if (s.width > 0 && s.height > 0) bg->setScale(vr.size.width / s.width, vr.size.height / s.height);
        addChild(bg, 0);
    }
    initLayer();
    table_ = nullptr;
}

void GameScene::onExit() {
    fn::FunctionFactory::getInstance()->invoke("track", "trackEndPage GameScene");
    Layer::onExit();
}

void GameScene::initLayer() {
    LoadingLayer* loading = LoadingLayer::create();
    // enterLayer() later finds the loading layer through current_ to finish its progress and slide
    // it out.
    current_ = loading;
    addChild(loading, 1);
    // Cleared before connecting, so that a failure of the new connection is reported and not taken
    // for the end of one closed here.
    closedByUs_ = false;
    NetworkManager::sharedNetworkManager()->connectRoom(address_);
}

// Takes at most one event per frame, so a burst of five needs five frames and keeps its steps
// apart. The event taken from the queue is owned here and deleted after dispatch; handlers get
// references into it and must copy what they want to keep.
void GameScene::update(float) {
    GameEvent* event = EventManager::sharedEventManager()->out();
    if (!event) return;
    dispatch(event);
    delete event;
}

void GameScene::dispatch(GameEvent* event) {
    if (event->getGameEventType() == GameEvent::ROOM_MESSAGE) {
        // a room this scene has closed itself has nothing more for its table
        if (event->getRoomMessage() && !closedByUs_) dispatchRoom(*event->getRoomMessage());
        return;
    }
    if (event->getGameEventType() != GameEvent::GAME_MESSAGE || !event->getGameMessage()) return;
    switch (event->getGameMessage()->getMessageType()) {
        case ROOM_CONNECTED:
            onConnected();
            break;
        case ROOM_DISCONNECTED:
            onConnectNone();
            break;
        case ROOM_CONNECT_FAILED:
            onConnectFailed();
            break;
        case REMOVE_CHARGE_LOADING:
            onRemoveLoading();
            break;
        case MASTER_DISCONNECTED:
            onMasterDisconnected();
            break;
        default:
            break;
    }
}

void GameScene::dispatchRoom(const RMessageWrapper& m) {
    switch (m.messagetype()) {
        case RMessageWrapper::REnterResult: {
            const protocol::REnterResult& r = m.enterresult();
            switch (r.enterresulttype()) {
                case protocol::REnterResult::ROOMOK:
                    onRoomEnter(r);
                    break;
                case protocol::REnterResult::ROOMERROR:
                    onRoomError();
                    break;
                case protocol::REnterResult::ROOMLOWSCORE:
                    onRoomLowscore();
                    break;
                case protocol::REnterResult::ROOMTABLEFULL:
                    onRoomTableFull();
                    break;
                case protocol::REnterResult::ROOMHIGHTSCORE:
                    onRoomHighscore();
                    break;
                // Every result type not listed above is treated as a full room, so a newly added
                // type also closes the connection until it gets its own case.
                default:
                    onRoomFull();
                    break;
            }
            break;
        }
        case RMessageWrapper::RPlayerJoin:
            onPlayerEnter(m.playjoin());
            break;
        case RMessageWrapper::RBeginCardResult:
            onBeginGame(m.begincardresult());
            break;
        case RMessageWrapper::RPlayerLeave:
            onPlayerLeave(m.playleave());
            break;
        case RMessageWrapper::RRobActionResult:
            onRobResult(m.robactionresult());
            break;
        case RMessageWrapper::RRobEndResult:
            onRobEndResult(m.robendresult());
            break;
        case RMessageWrapper::RCardActionResult:
            onCardActionResult(m.cardactionresult());
            break;
        case RMessageWrapper::RCardEndResult:
            onCardEndResult(m.cardendresult());
            break;
        case RMessageWrapper::RReconnectResult:
            onReconnectResult(m.reconnectresult());
            break;
        case RMessageWrapper::RRobotNotify:
            onRobotNotify(m.robotnotify());
            break;
        case RMessageWrapper::RDuboResult:
            onDuboResult(m.duboresult());
            break;
        case RMessageWrapper::RDoubleResult:
            onDoubleResult(m.doubleresult());
            break;
        case RMessageWrapper::RDizhuChupai:
            onDizhuchupai(m.dizhuchupai());
            break;
        case RMessageWrapper::RGameMessage:
            onGameMessage(m.gamemessage());
            break;
        case RMessageWrapper::RCardTypeSelect:
            // Only the Laizi table has this handler. With a normal table or the loading layer in
            // place the cast gives null and the message is ignored.
            if (auto* laizi = dynamic_cast<LaiziGameLayer*>(current_))
                laizi->onSelectCardType(m.cardtypeselect());
            break;
        default:
            break;
    }
}

// Null while current_ is the loading layer, which includes the whole slide, since current_ changes
// only in slideEndCallback(). Callers must check the result.
BaseGameLayer* GameScene::currentTable() const {
    return dynamic_cast<BaseGameLayer*>(current_);
}

void GameScene::removeTableLoading() {
    if (BaseGameLayer* t = currentTable()) t->removeLoading();
}

// --- layers

void GameScene::enterLayer(int code) {
    // A second request during a slide would add another table and start competing movements, so it
    // is ignored.
    if (sliding_) return;
    BaseGameLayer* table = nullptr;
    if (code == 113) table = NormalGameLayer::create(zone_, roomId_, matchId_);
    if (code == 114) table = LaiziGameLayer::create(zone_, roomId_, matchId_);
    // table_ is set as soon as the table exists, while current_ waits for the end of the slide.
    // Code that needs the table during the slide must use table_.
    if (table) table_ = table;
    // Done before the null check, so the progress reaches 100 even for a code that creates no
    // table.
    if (auto* loading = dynamic_cast<LoadingLayer*>(current_)) loading->switchProgress(100);
    if (!table) return;
    addChild(table);
    sliding_ = true;
    float w = cce::CCEVisibleRect::getVisibleRect().size.width;
    if (current_) {
        // Both movements share duration and easing, so the layers travel as one strip. With w =
        // 960 the old layer goes from 0 to -960 while the table goes from 960 to 0, and the old
        // layer then removes itself from the scene.
        current_->runAction(engine::Sequence::create(
            engine::EaseIn::create(engine::MoveTo::create(GameConfig::g_fLayerSlideTime, Vec2(-w, 0)), 0.5f),
            engine::RemoveSelf::create(), nullptr));
    }
    // Places the table just beyond the right edge before its movement starts, since MoveTo begins
    // from the node's present position.
    table->setPosition(w, 0);
    // The callback holds the table weakly: a strong reference inside the table's own action would
    // form a cycle, and a table that is gone is simply skipped.
    engine::WeakRef<engine::Node> weak(table);
    table->runAction(engine::Sequence::create(
        engine::EaseIn::create(engine::MoveTo::create(GameConfig::g_fLayerSlideTime, Vec2(0, 0)), 0.5f),
        engine::CallFunc::create([this, weak]() {
            if (engine::Node* n = weak.get()) slideEndCallback(n);
        }),
        nullptr));
}

// The handover point: from here currentTable() finds the new table, forwarded messages reach it,
// and enterLayer() accepts calls again.
void GameScene::slideEndCallback(engine::Node* layer) {
    sliding_ = false;
    current_ = layer;
}

// Several paths can lead here for one departure, such as a dialog button, the end of a tip and a
// lost connection. leaving_ lets the first one through and is not reset, so the scene is replaced
// once. Both parameters are ignored, which is why callers pass null.
void GameScene::hallCallback(engine::Node*, void*) {
    if (leaving_) return;
    leaving_ = true;
    cce::CCEDirector::getInstance()->replaceScene("layout/zone.cce", "TransitionMoveInR", 0.5f);
}

// --- connection

void GameScene::onConnected() {
    closedByUs_ = false;
    // Zone type 1 gives code 113, the normal table; any other type, or no zone, gives 114, the
    // Laizi table.
    enterLayer(zone_ && zone_->type == 1 ? 113 : 114);
}

void GameScene::onConnectNone() {
    if (closedByUs_) return;  // the refusal's dialog leads the way out
    hallCallback(nullptr, nullptr);
}

void GameScene::onConnectFailed() {
    if (closedByUs_) return;
    // A player who is already quitting goes straight to the zone list without an error dialog.
    // table_ is used here because it is valid during the slide too.
    if (table_ && table_->isQuitting()) {
        hallCallback(nullptr, nullptr);
        return;
    }
    showMessage("msg16", true);
}

void GameScene::onRemoveLoading() {
    // The type is checked as well as the tag, so a different child that happens to carry tag 118
    // stays in place.
    if (dynamic_cast<AnimateLoading*>(getChildByTag(118))) removeChildByTag(118);
    if (BaseGameLayer* t = currentTable()) {
        t->refreshCoin();
        t->enableButton();
    }
}

void GameScene::showMessage(const std::string& key, bool backToHall) {
    if (!backToHall) {
        MessageController::show(this, ddzText(key), DialogCallback());
        return;
    }
    // The dialog's callback may run after the scene is gone, so it holds a weak reference and does
    // nothing if that yields null.
    engine::WeakRef<engine::Node> weak(this);
    MessageController::show(this, ddzText(key), [weak](engine::Ref*) {
        if (auto* scene = dynamic_cast<GameScene*>(weak.get())) scene->hallCallback(nullptr, nullptr);
    });
}

void GameScene::quitAfterRefusal() {
    // Set before quitRoom(), so the flag already stands when the close report is handled.
    // onConnectNone() and onConnectFailed() then return early and leave the dialog or tip on
    // screen. initLayer() and onConnected() clear it.
    closedByUs_ = true;
    NetworkManager::sharedNetworkManager()->quitRoom();
}

// --- seat results

void GameScene::onRoomEnter(const protocol::REnterResult& result) {
    engine::log("onRoomEnter");
    BaseGameLayer* t = currentTable();
    if (!t) return;
    t->removeLoading();
    t->onRoomEnter(result);
}

void GameScene::onRoomFull() {
    engine::log("onRoomFull");
    // The refusal is marked before the dialog opens; otherwise the close report would switch
    // scenes while the player is still reading.
    quitAfterRefusal();
    removeTableLoading();
    showMessage("msg18", true);
}

void GameScene::onRoomError() {
    quitAfterRefusal();
    removeTableLoading();
    showMessage("msg17", true);
}

void GameScene::onRoomLowscore() {
    quitAfterRefusal();
    removeTableLoading();
    // the connection is closed quietly: the tip leads back to the zone list once it has gone
    engine::Node* tip = MessageController::tip(this, ddzText("msg19"));
    // Without a tip there is no exit event to wait for, so the scene leaves at once and the player
    // is not stranded.
    if (!tip) {
        hallCallback(nullptr, nullptr);
        return;
    }
    engine::WeakRef<engine::Node> weak(this);
    tip->setOnExitCallback([weak]() {
        if (auto* scene = dynamic_cast<GameScene*>(weak.get())) scene->hallCallback(nullptr, nullptr);
    });
}

// Unlike the other refusals this one does not close the connection, so closedByUs_ stays as it was
// and a later disconnect still leads to the zone list. The table's start button is refreshed
// behind the dialog.
void GameScene::onRoomTableFull() {
    engine::log("onRoomTableFull");
    BaseGameLayer* t = currentTable();
    if (t) {
        t->removeLoading();
        t->updateButtonStart();
    }
    showMessage("msg21", true);
}

void GameScene::onRoomHighscore() {
    quitAfterRefusal();
    removeTableLoading();
    showMessage("msg20", true);  // the connection is closed quietly: its button leads out
}

// --- forwarding

#define FORWARD(name, type, call, logged)                  \
    void GameScene::name(const protocol::type& m) {        \
        if (logged) engine::log("%s", #name);              \
        if (BaseGameLayer* t = currentTable()) t->call(m); \
    }
FORWARD(onPlayerEnter, RPlayerJoin, onPlayerEnter, true)
FORWARD(onPlayerLeave, RPlayerLeave, onPlayerLeave, true)

// A deal the table cannot take whole leaves the room as a room error does: the room has dealt a
// hand this table cannot play.
void GameScene::onBeginGame(const protocol::RBeginCardResult& m) {
    engine::log("onBeginGame");
    BaseGameLayer* t = currentTable();
    if (t && !t->onBeginGame(m)) onRoomError();
}
FORWARD(onRobResult, RRobActionResult, onRobResult, true)
FORWARD(onRobEndResult, RRobEndResult, onRobEndResult, false)
FORWARD(onCardActionResult, RCardActionResult, onCardActionResult, false)
FORWARD(onCardEndResult, RCardEndResult, onEndGame, true)
FORWARD(onReconnectResult, RReconnectResult, onReconnectResult, true)
FORWARD(onRobotNotify, RRobotNotify, onRobotNotify, true)
FORWARD(onDuboResult, RDuboResult, onDuboResult, true)
FORWARD(onDoubleResult, RDoubleResult, onDoubleResult, true)
FORWARD(onDizhuchupai, RDizhuChupai, onDizhuchupai, true)
FORWARD(onGameMessage, RGameMessage, onGameMessage, true)
#undef FORWARD
