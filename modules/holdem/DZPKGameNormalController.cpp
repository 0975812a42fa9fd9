/*
 * Runs one poker table from the moment its scene appears until it is left. Room data has to be
 * handed over through onInitData before onEnter, which builds the view, wires the buttons and then
 * opens the socket. Incoming JSON is dispatched by type to handlers that change the PlayerInfo
 * records in m_players and the scene nodes attached to them. Sitting, standing, tipping and
 * touching a seat just send a request, and the table changes when the matching message comes back.
 * A one-second clock drives the heartbeat, while m_closed ends socket traffic and m_leaving
 * silences late callbacks.
 */
#include "modules/holdem/DZPKGameNormalController.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <initializer_list>

#include "app/CCEManager.h"
#include "app/CacheGif.h"
#include "app/MessageController.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "engine/WebSocket.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Widget.h"
#include "framework/cce/CCEAnimation.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "modules/holdem/DZPKChatController.h"
#include "modules/holdem/DZPKHelpers.h"
#include "modules/holdem/DZPKPlayerSpriteController.h"

CCE_IMPLEMENT_CLASS(DZPKGameNormalController)

using dzpk::readInt;
using dzpk::readString;

namespace {

// Widget names that get a click handler in onInitEvent. The same string is passed to onButton, so
// a name must match both the layout and the comparison there. Names onButton does not recognise,
// such as "raise" or "fold", go on to onBettingButton.
const char* const kButtons[] = {
    "menu",  "standup", "setting", "talk",  "back", "reward",      "change",      "pokerhand",      "sit",
    "raise", "call",    "check",   "allin", "fold", "autoCallAny", "autoCallCur", "autoCheckOrFold"};

}  // namespace

// The own player exists twice: m_self holds the profile, and onPlayerJoinRoom copies it into a
// separate record in m_players. That is why m_self is deleted in addition to the list without
// freeing the same object twice.
DZPKGameNormalController::~DZPKGameNormalController() {
    deletePlayers();
    delete m_self;
    delete m_room;
}

void DZPKGameNormalController::deletePlayers() {
    // The list is emptied before the first record is freed, so code that runs while nodes are
    // being detached finds no players instead of half-deleted ones.
    std::vector<PlayerInfo*> old;
    old.swap(m_players);
    for (PlayerInfo* p : old) {
        clearPlayer(p, true);
        delete p;
    }
}

int64_t DZPKGameNormalController::now() const {
    // m_monotonic is a sum of frame times and can end up just below a whole second. The small
    // addition corrects that: 4.9999995 becomes 5.0000005 and counts as 5, where a plain floor
    // would give 4 and delay the heartbeat by one tick.
    return static_cast<int64_t>(std::floor(m_monotonic + 1e-6));
}

// Returns null without a reader as well, so callers test the result and leave out the part of the
// view that depends on it.
engine::Node* DZPKGameNormalController::named(const std::string& name) const {
    return m_reader ? m_reader->getNode(name) : nullptr;
}

std::string DZPKGameNormalController::resource(const std::string& key) const {
    return cce::CCEDirector::getInstance()->getResource("dzpk", key);
}

void DZPKGameNormalController::playEffect(const std::string& path) {
    cce::CCEDirector::getInstance()->playEffect(path, false);
}

// ---- lifecycle

void DZPKGameNormalController::onInitData(Zone* zone, int roomId, std::string address) {
    engine::log("onInitData,roomid == %d address == %s", roomId, address.c_str());
    // A repeated call replaces the room record, so pointers to the old one become invalid. The
    // zone is kept as a plain pointer and is not deleted by this controller; it is needed again
    // when the "change" button opens a new table.
    delete m_room;
    m_room = new RoomInfo();
    m_room->zoneId = zone ? zone->id : 0;
    m_room->address = address;
    m_zone = zone;
    m_roomId = roomId;
}

void DZPKGameNormalController::onEnter() {
    cce::CCEController::onEnter();
    if (m_entered) return;  // one table per controller
    m_entered = true;
    // Entering without onInitData still builds the table view on a blank room. onInitWebSocket
    // then stops if the address is empty.
    if (!m_room) m_room = new RoomInfo();
    // The view comes first because it fetches m_table and resets the heartbeat, both of which
    // message handling relies on once the socket is open.
    onInitView();
    onInitEvent();
    onInitWebSocket(m_room->zoneId);
}

void DZPKGameNormalController::onExit() {
    cce::CCEController::onExit();
    // Leaves early if the table was never entered or has already been shut down, so the cleanup
    // below runs once.
    if (m_leaving || !m_entered) return;
    CCEManager::getInstance()->userDirty = true;
    onSelfExit();
    // Both flags must be set before the socket is closed. The close can be reported to
    // onWebSocketStatus, which would otherwise treat a normal departure as a server failure and
    // open the error dialog.
    m_leaving = true;
    m_closed = true;
    cce::CCEDirector::getInstance()->cancelHttpRequest(this);
    if (m_touchListener) {
        // The listener's end callback holds a bare pointer to this controller, so it has to be
        // gone before the controller can be destroyed.
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(m_touchListener);
        m_touchListener = nullptr;
    }
    if (m_webSocket) m_webSocket->close();
    m_webSocket = nullptr;
}

void DZPKGameNormalController::onInitView() {
    cce::CCEDirector* director = cce::CCEDirector::getInstance();
    director->loadResource("game", "layout/game_resource.cce");
    m_table = named("table");
    if (engine::Node* table = m_table.get()) m_tableSize = table->getContentSize();
    engine::log("tableSize width=%d,height=%d", static_cast<int>(m_tableSize.width),
                static_cast<int>(m_tableSize.height));
    engine::Size screen = engine::Director::getInstance()->getVisibleSize();
    engine::log("screen width=%d,height=%d", static_cast<int>(screen.width), static_cast<int>(screen.height));
    director->playMusic("sound/back.mp3", true);
    for (int i = 0; i < 10; ++i) m_cardTypeNames[i] = resource("card_type" + std::to_string(i));
    if (engine::Node* info = named("roomInfoLabel")) info->setVisible(false);
    // The title sprite keeps the frame from the layout when the zone has no title of its own or
    // the node is not a sprite.
    std::string title = dzpk::roomTitle(m_room->zoneId);
    if (auto* zoneTitle = dynamic_cast<engine::Sprite*>(named("zoneTitle")); zoneTitle && !title.empty())
        zoneTitle->setSpriteFrame(title);
    m_room->seatOffset = 0;
    m_menuDialog = named("menuDialog");
    if (engine::Node* menu = m_menuDialog.get()) menu->setVisible(false);
    deletePlayers();
    onPlayerActionTab("clearTab", -1);
    if (auto* list = m_reader ? m_reader->get<engine::ui::ListView>("raiseListView") : nullptr) {
        list->setDirection(engine::ui::ScrollView::Direction::HORIZONTAL);
        list->setBounceEnabled(true);
        list->setBackGroundImageScale9Enabled(true);
        list->setGravity(engine::ui::ListView::Gravity::CENTER_HORIZONTAL);
        m_room->raiseList = list;
    }
    m_girl = m_reader ? m_reader->getSprite("girl") : nullptr;
    m_playerInfoPopup = nullptr;
    m_girlPopup = nullptr;
    // Starts the heartbeat from the current clock value, before the timer that ticks it is
    // scheduled.
    m_heartbeat.reset(now());
    m_clockLabel = m_reader ? m_reader->getLabel("clockLabel") : nullptr;
    showClock(m_clockLabel.get());
    // The timer hangs on the clock label, or on the controller's own node if the layout has no
    // such label. Without this fallback a layout lacking the label would also lose pings and
    // timeout detection.
    engine::Node* clockOwner =
        m_clockLabel.get() ? static_cast<engine::Node*>(m_clockLabel.get()) : controllerNode();
    if (clockOwner) clockOwner->schedule([this](float dt) { onClock(dt); }, 1.0f, "clock");
    putMessage();
    m_serverError = false;
    m_tipCount = 0;
    m_tipEnabled = true;
}

void DZPKGameNormalController::putMessage() {
    cce::CCEDirector* director = cce::CCEDirector::getInstance();
    // This is a reference to the list held by the manager, not a copy. It is cleared first because
    // opening a second table would otherwise append the phrases again and shift the numbers that
    // chat messages use.
    std::vector<std::string>& phrases = CCEManager::getInstance()->chatMessages;
    phrases.clear();
    for (int i = 100; i < 130; ++i) {
        std::string m = director->getResource("dzpk", "msg" + std::to_string(i));
        // Missing phrases are skipped and the rest close up. With all texts present, msg100 is
        // entry 0 and chat number 1; if msg105 were missing, msg106 would take entry 5 and chat
        // number 6.
        if (m.empty()) continue;
        engine::log("message==%s", m.c_str());
        phrases.push_back(m);
    }
    m_girlLines.clear();
    for (int i = 0; i < 10; ++i) {
        std::string key = "girl_talk" + std::to_string(i);
        // Unlike the chat phrases, an empty text keeps its place here, so the index in m_girlLines
        // equals the number in the resource key.
        m_girlLines.push_back(director->getResource("dzpk", key));
        engine::log("key1==%s ,message1==%s", key.c_str(), m_girlLines.back().c_str());
    }
}

void DZPKGameNormalController::onInitEvent() {
    if (!m_reader) return;
    for (const char* name : kButtons) {
        engine::ui::Widget* w = m_reader->getWidget(name);
        if (!w) continue;
        // The lambda needs its own copy of the name, since it runs long after this loop has ended.
        std::string n = name;
        w->addClickEventListener([this, n](engine::Ref*) { onButton(n); });
    }
    engine::Node* node = controllerNode();
    if (!node) return;
    // The begin callback holds the node weakly, so a touch that arrives after the node is gone is
    // simply declined.
    engine::WeakRef<engine::Node> weak(node);
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [weak](engine::Touch* touch, engine::Event*) {
        engine::Node* n = weak.get();
        if (!n || !n->isVisible()) return false;
        engine::Vec2 p =
            n->getParent() ? n->getParent()->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
        // A bounding box is expressed in the coordinates of the node's parent, so the touch point
        // is converted to that space before the test. Returning true claims the touch, and since
        // the listener swallows touches, listeners after it do not receive it.
        return n->getBoundingBox().containsPoint(p);
    };
    listener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
        onTouchEnded(touch->getLocation());
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                  node);
    m_touchListener = listener;
}

void DZPKGameNormalController::onInitWebSocket(int) {
    std::string address = m_room ? m_room->address : std::string();
    // Without an address no socket is created. m_webSocket stays null, and send then returns
    // false.
    if (address.empty()) {
        engine::log("onInitWebSocket no address");
        return;
    }
    const User* user = CCEManager::getInstance()->getUser();
    // The log line is built from the address alone; the user's token is added in the next
    // statement and stays out of this output.
    engine::log("onInitWebSocket url==%s", dzpk::socketAddressForLog(address).c_str());
    m_webSocket = cce::CCEDirector::getInstance()->initWebsocket(
        dzpk::socketAddress(address, user->token),
        [this](int state, engine::WebSocket* ws) { onWebSocketStatus(state, ws); },
        [this](rapidjson::Document& doc) { onWebSocketMessage(doc); });
}

bool DZPKGameNormalController::send(const std::string& text) {
    // The single gate for outgoing messages. After a shutdown or before a connection the text is
    // dropped, not queued, and the caller learns of it through the return value.
    if (m_closed || !m_webSocket) return false;
    m_webSocket->send(text);
    return true;
}

// ---- receiving

void DZPKGameNormalController::onWebSocketMessage(rapidjson::Document& doc) {
    if (m_closed) return;
    int type = dzpk::messageType(doc);
    // A ping skips logging and dispatch but still reaches the receipt and the heartbeat update at
    // the end.
    if (type != dzpk::MSG_PING) {
        engine::log(
            "---------------------------------------webSocket--------------------------------------- type == "
            "%s",
            dzpk::messageTypeName(type));
        engine::log("result1==%s", dzpk::compactJson(doc).c_str());
        engine::log("result2=={%s}", dzpk::readableKeys(doc).c_str());
        switch (type) {
            case dzpk::MSG_BETTING:
            case dzpk::MSG_BETED:
                onPlayerBetAction(doc);
                break;
            case dzpk::MSG_BEGIN:
                onStartGame(doc);
                break;
            case dzpk::MSG_LEAVE:
                onPlayerLeaveRoom(doc);
                break;
            case dzpk::MSG_BUY:
                onAutoAddOn(doc);
                break;
            case dzpk::MSG_MSG:
                onChating(doc);
                break;
            case dzpk::MSG_REWARD:
                onRewardDealer(doc);
                break;
            case dzpk::MSG_PLAYER:
                onShowPlayerInfo(doc);
                break;
            case dzpk::MSG_STANDUP:
                onPlayerStandUp(doc);
                break;
            case dzpk::MSG_SITDOWN:
                onPlayerSitDown(doc);
                break;
            case dzpk::MSG_DEAL_PRIVATE_CARD:
                onDealPrivateCard(doc);
                break;
            case dzpk::MSG_DEAL_PUBLIC_CARD:
                onDealPublicCard(doc);
                break;
            case dzpk::MSG_END:
                onEndGame(doc);
                break;
            case dzpk::MSG_OVER:
                onMatchResult(doc);
                break;
            case dzpk::MSG_JOIN:
                // The flags mark another player who walks in during play, so the seat slides into
                // place instead of appearing there.
                onPlayerJoinRoom(doc, false, false, true);
                break;
            case dzpk::MSG_INFO:
                onRoomInfo(doc);
                break;
            case dzpk::MSG_NEW_POT:
                createPotChip(doc, false);
                break;
            case dzpk::MSG_ALERT: {
                std::string text = readString(doc, "35");
                if (!text.empty() && controllerNode()) MessageController::show(controllerNode(), text);
                break;
            }
            case dzpk::MSG_NOTICE:
                onServerNotice(doc);
                break;
            default:
                break;
        }
        // A message without a positive type gets no receipt and does not count as a sign of life
        // for the heartbeat.
        if (type <= 0) return;
    }
    // m_closed is read a second time because a handler ran since the first check and the table may
    // have been shut down in it.
    if (m_closed) return;
    // The receipt returns the number found under key "1". It goes out after the handler, so
    // anything the handler sends, such as the device message in onRoomInfo, leaves first.
    send(dzpk::receiptMessage(dzpk::readInt64(doc, "1")));
    m_heartbeat.received(now());
}

void DZPKGameNormalController::onWebSocketStatus(int state, engine::WebSocket*) {
    engine::log("onInitWebSocket status %d", state);
    // A socket that closes because the player is leaving is expected, so m_leaving keeps the error
    // dialog away.
    if ((state == cce::WEBSOCKET_CLOSED || state == cce::WEBSOCKET_ERROR) && !m_leaving)
        showServerException();
}

void DZPKGameNormalController::onClock(float dt) {
    // Time advances and the clock label is refreshed even after the connection is closed; the
    // heartbeat and the dealer's remarks stop at the check below.
    m_monotonic += dt;
    showClock(m_clockLabel.get());
    if (m_closed) return;
    dzpk::Heartbeat::Tick t = m_heartbeat.tick(now());
    if (t.ping) send(dzpk::pingMessage(t.pingCount));
    // A timeout is handled like a broken connection, even if the socket itself has reported
    // nothing.
    if (t.timedOut) {
        showServerException();
        return;
    }
    // The remainder lies between 0 and 100 and one value triggers the remark, so it comes up on
    // average about once in 101 ticks, or a little over a minute and a half.
    int r = static_cast<int>(lrand48() % 101);
    if (r == 5) {
        playLayoutAnimation(m_reader, "girlRewardAction");
        // pick runs from 1 to 8. The size test protects against a list that putMessage has not
        // filled.
        int pick = 1 + static_cast<int>(lrand48() % 8);
        engine::log("ran1==%d", pick);
        if (pick < static_cast<int>(m_girlLines.size())) {
            engine::log("talk==%s", m_girlLines[pick].c_str());
            roomPlayerNotice(m_girlLines[pick]);
        }
    }
}

void DZPKGameNormalController::showClock(engine::Label* label) {
    if (!label) return;
    std::time_t t = std::time(nullptr);
    std::tm local{};
    // The reentrant form writes into the local variable instead of a buffer shared with other
    // callers. Five minutes past nine is shown as "09:05".
    localtime_r(&t, &local);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", local.tm_hour, local.tm_min);
    label->setString(buf);
}

void DZPKGameNormalController::showServerException() {
    m_closed = true;
    // Closing comes before the m_serverError test, so every call shuts the socket while the dialog
    // appears just once. This matters because one failure can arrive twice, from the heartbeat and
    // from the socket's own status callback.
    if (m_webSocket) m_webSocket->close();
    m_webSocket = nullptr;
    if (m_serverError) return;
    m_serverError = true;
    engine::Node* node = controllerNode();
    if (!node) return;
    MessageController::show(node, resource("server_error"), [this](engine::Ref*) {
        // The dialog can be confirmed after the scene has already been left by another route; a
        // second scene change would then throw the player out of the new scene.
        if (m_leaving) return;
        cce::CCEDirector::getInstance()->replaceScene(dzpk::kLayoutZone, dzpk::kTransitionLeave, 0.2f);
    });
}

void DZPKGameNormalController::roomPlayerNotice(const std::string& text) {
    auto* label = m_reader ? m_reader->getNode("topNoticeLabel") : nullptr;
    if (!label || !setNodeText(label, text)) return;
    if (engine::Node* bg = named("topNoticeBg")) {
        float w = bg->getContentSize().width;
        // Stretches the background to the text plus 30 units of margin. With a label 270 wide and
        // a background of 200, the scale is 300 / 200 = 1.5. The content size is not affected by
        // the node's scale, so repeated notices do not build on each other.
        if (w > 0) bg->setScale((label->getContentSize().width + 30) / w, 1);
    }
    if (engine::Node* notice = named("topNoticeNode")) {
        // The hide timer of the previous notice has to be stopped. If a new text arrived after
        // three seconds, the old timer would hide it one second later instead of after its full
        // four.
        notice->stopActionByTag(kNoticeActionTag);
        notice->setVisible(true);
        engine::Action* a = engine::Sequence::create(engine::DelayTime::create(4.0f), engine::Hide::create());
        a->setTag(kNoticeActionTag);
        notice->runAction(a);
    }
}

// ---- seats

PlayerInfo* DZPKGameNormalController::Self() {
    // Prefers the live record in the list. m_self is the fallback while the own player is not
    // listed, so the result may be null before the first room info, and it may be a record that is
    // not in m_players.
    for (PlayerInfo* p : m_players)
        if (p->own) return p;
    return m_self;
}

int DZPKGameNormalController::getNumFromPlayerList(int id) const {
    // Ids are compared in list order and the first match wins; -1 means the player is not at this
    // table, which findPlayer turns into null.
    for (size_t i = 0; i < m_players.size(); ++i)
        if (m_players[i]->playerId == id) return static_cast<int>(i);
    return -1;
}

PlayerInfo* DZPKGameNormalController::findPlayer(int id) {
    int i = getNumFromPlayerList(id);
    return i < 0 ? nullptr : m_players[i];
}

void DZPKGameNormalController::onSelfExit() {
    PlayerInfo* self = Self();
    if (!self || self->playerId < 0) return;
    // Looks for the exact record by address. If Self returned the m_self fallback, nothing matches
    // and the list stays as it is, which leaves m_self to the destructor. The loop must end after
    // the erase because the iterator is no longer valid.
    for (auto it = m_players.begin(); it != m_players.end(); ++it) {
        if (*it != self) continue;
        clearPlayer(self, true);
        m_players.erase(it);
        if (self != m_self) delete self;
        engine::log("player num == %d", static_cast<int>(m_players.size()));
        return;
    }
}

engine::Vec2 DZPKGameNormalController::seatPosition(const PlayerInfo* record) const {
    // Covers a player without a place as well as a table whose chairs have not been loaded yet.
    // Both are parked at (-500, -500), outside the visible area.
    if (record->displaySeat < 0 || record->displaySeat >= static_cast<int>(m_seatPositions.size()))
        return engine::Vec2(-500, -500);
    return m_seatPositions[record->displaySeat];
}

void DZPKGameNormalController::placeSeat(PlayerInfo* record) {
    // The place on screen depends on the own seat, so the own record must already be listed with
    // its new seat number before others are placed. A negative result means that the seat cannot
    // be shown.
    PlayerInfo* self = Self();
    int ownSeat = self ? self->seat : 0;
    record->displaySeat = dzpk::displaySeat(record->seat, m_room->seatOffset, ownSeat, m_room->seatCount);
    if (record->seat > 0 && record->displaySeat < 0)
        engine::log("seat %d outside the table of %d", record->seat, m_room->seatCount);
}

void DZPKGameNormalController::placeAllSeats() {
    for (PlayerInfo* p : m_players) {
        if (p->seat <= 0) continue;
        placeSeat(p);
        engine::Node* node = p->seatNode.get();
        if (!node) continue;
        // A join slide still heads for the old place, so it is stopped before the new position is
        // set; otherwise it would pull the seat back. Only this tagged action is stopped, which
        // leaves the departure move alone.
        node->stopActionByTag(kJoinMoveTag);
        node->setVisible(p->displaySeat >= 0);
        // a leaving seat keeps moving away
        if (node->getNumberOfRunningActions() == 0) node->setPosition(seatPosition(p));
    }
}

void DZPKGameNormalController::clearPlayer(PlayerInfo* record, bool remove) {
    if (!record) return;
    // With remove set, the nodes leave the scene and the record forgets them, but freeing the
    // record remains the caller's job. Without it, the seat is reset for further use and the
    // record keeps its nodes.
    if (remove) {
        if (engine::Node* bar = record->chipBar.get()) bar->removeFromParent();
        if (engine::Node* seat = record->seatNode.get()) seat->removeFromParent();
        record->chipBar = nullptr;
        record->seatNode = nullptr;
        record->thinkRing = nullptr;
        record->seatController = nullptr;
        return;
    }
    engine::Node* seat = record->seatNode.get();
    DZPKPlayerSpriteController* c = seat ? DZPKPlayerSpriteController::of(seat) : nullptr;
    if (c) {
        // Cards are added to these two nodes as children, so hiding the parents is not enough; old
        // cards would reappear with the next ones.
        for (const char* name : {"card_font", "card_show"})
            if (engine::Node* n = c->child(name)) n->removeAllChildren();
        for (const char* name :
             {"card_font", "card_back", "card_show", "card_type_label", "card_poker_hand", "win", "winbg"})
            if (engine::Node* n = c->child(name)) n->setVisible(false);
        c->setStatue(dzpk::ACTION_WAITING);
        c->setOpacityDark(false);
        c->setNickname(record->name);
    }
    if (seat) {
        // Both values are needed: a seat number says that the player sits, and the display seat
        // says that there is a place to draw. onPlayerStandUp sets both to -1 before calling, so
        // the node ends up hidden and parked.
        bool seated = record->seat > 0 && record->displaySeat >= 0;
        seat->setVisible(seated);
        seat->setPosition(seated ? seatPosition(record) : engine::Vec2(-500, -500));
    }
    if (engine::Node* ring = record->thinkRing.get()) {
        // A hidden node can still run actions, so the countdown is stopped as well as hidden.
        ring->stopAllActions();
        ring->setVisible(false);
    }
}

void DZPKGameNormalController::onRoomInfo(const rapidjson::Value& doc) {
    std::string device = dzpk::deviceMessage();
    send(device);
    engine::log("wsSendDeviceMsg==%s", device.c_str());
    // a repeated "info" replaces the table
    deletePlayers();
    clearPublicCard();
    clearChip();
    m_seatPositions.clear();
    // Offsets from the previous table state must not influence the placement of the players who
    // are added below.
    m_room->seatOffset = 0;
    m_room->gameStatus = readInt(doc, "5");
    m_gameRunning = m_room->gameStatus != 0;
    m_room->round = 0;
    int count = readInt(doc, "44", 6);
    // A count outside 1 to kMaxSeats falls back to 6, the same value that is used when the key is
    // missing.
    if (count < 1 || count > kMaxSeats) {
        engine::log("seat count %d ignored", count);
        count = 6;
    }
    m_room->seatCount = count;
    engine::log("limitPlayerNum==%d", count);
    for (int i = 0; i < count; ++i) {
        // Each table size has its own set of chairs in the layout. A table for six reads chair_6_0
        // to chair_6_5, and their order gives the display seats 0 to 5.
        std::string name = "chair_" + std::to_string(count) + "_" + std::to_string(i);
        engine::log("chair==%s", name.c_str());
        engine::Node* chair = m_reader ? m_reader->getSprite(name) : nullptr;
        // A missing chair still gets an entry, off screen. Skipping it would shift the following
        // chairs to the wrong display seats.
        m_seatPositions.push_back(chair ? chair->getPosition() : engine::Vec2(-500, -500));
    }
    createPotChip(doc, true);
    int think = readInt(doc, "40", 30);
    // The default in the read above covers a missing value, while this test covers zero and
    // negative ones, so the thinking time is at least 1.
    m_room->thinkTime = think > 0 ? think : 30;
    createPublicCard(doc);
    User user(*CCEManager::getInstance()->getUser());
    // The profile is rebuilt from the user data and this message. It must be complete before the
    // join call below, which copies the seat and status from it.
    delete m_self;
    m_self = new PlayerInfo();
    m_self->playerId = user.id;
    m_self->name = user.name;
    m_self->nickname = user.realName;
    m_self->gender = user.gender;
    m_self->avatar = user.avatar;
    m_self->own = true;
    m_self->seat = readInt(doc, "4");
    m_self->playerStatus = readInt(doc, "6");
    // The own player joins first because placeSeat turns the table by the own seat; players added
    // earlier would be placed against the wrong one.
    onPlayerJoinRoom(doc, true, true, false);
    if (const rapidjson::Value* players = dzpk::readArray(doc, "9")) {
        for (const rapidjson::Value& p : players->GetArray())
            if (p.IsObject()) onPlayerJoinRoom(p, false, true, false);
    }
    m_room->dealerSeat = readInt(doc, "32");
    createButtonSprite();
    // The timeouts come with the room info too, so until then the heartbeat runs on the values it
    // already had.
    m_heartbeat.setTimeouts(doc);
}

void DZPKGameNormalController::onPlayerJoinRoom(const rapidjson::Value& value, bool own, bool, bool animate) {
    engine::log("onPlayerJoinRoom");
    // The own record is copied from m_self, so there is nothing to build before onRoomInfo has
    // created it.
    if (own && !m_self) return;
    auto* record = new PlayerInfo();
    if (own) {
        record->playerId = m_self->playerId;
        record->name = m_self->name;
        record->nickname = m_self->nickname;
        record->avatar = m_self->avatar;
        record->own = true;
        record->seat = m_self->seat;
        record->gender = m_self->gender;
        record->playerStatus = m_self->playerStatus;
    } else {
        record->playerId = readInt(value, "2");
        record->name = readString(value, "15");
        record->nickname = readString(value, "16");
        record->avatar = readString(value, "3");
        record->seat = readInt(value, "4");
        record->chips = readInt(value, "10");
        record->roundChips = readInt(value, "22");
        record->gender = readInt(value, "17");
        record->pendingAction = readInt(value, "18");
        record->playerStatus = readInt(value, "6");
    }
    // The record enters the list before its node exists. Self and placeSeat can then find it, and
    // a player whose layout fails to load is still known, just without a seat on screen.
    m_players.push_back(record);
    engine::log("onPlayerJoinRoom player==%s chair==%d", record->name.c_str(), record->seat);
    roomPlayerNotice(dzpk::formatText(resource("player_join"), {record->nickname}));

    engine::Node* table = m_table.get();
    auto* seatNode =
        table ? dynamic_cast<engine::Node*>(cce::CCEDirector::load(nullptr, dzpk::kLayoutPlayer, record))
              : nullptr;
    if (seatNode) {
        seatNode->setTag(dzpk::TAG_SEAT);
        // The node waits off screen until a seat is known, so it does not flash in the table's
        // corner.
        seatNode->setPosition(-500, -500);
        table->addChild(seatNode);
        record->seatNode = seatNode;
        record->seatController = DZPKPlayerSpriteController::of(seatNode);
    }
    DZPKPlayerSpriteController* c = record->seatController;
    if (record->seat > 0) {
        placeSeat(record);
        if (!seatNode) return;
        if (record->displaySeat < 0) {
            seatNode->setVisible(false);
            return;
        }
        if (c) {
            if (record->playerStatus == 3) c->setOpacityDark(true);
            c->setNickname(record->name);
            c->setNicknamePos(0);
            c->setPortrait(record->avatar, record->gender);
        }
        engine::Vec2 pos = seatPosition(record);
        if (animate) {
            // Seats above the height of 384 enter from the top and the others from the bottom. A
            // seat at y 600 starts at 1100 and one at y 100 starts at -400; both reach their place
            // after 0.6 seconds.
            seatNode->setPosition(pos.x, pos.y + (pos.y > 384 ? 500 : -500));
            auto* move =
                engine::Sequence::create(engine::DelayTime::create(0.1f), engine::MoveTo::create(0.5f, pos));
            // The tag is what lets placeAllSeats find and cancel this slide.
            move->setTag(kJoinMoveTag);
            seatNode->runAction(move);
        } else {
            seatNode->setPosition(pos);
        }
        if (c && record->chips > 0) c->setRemainChipLabel(record->chips);
        // A player who has already bet in this round gets the chip bar at once, so someone who
        // enters in the middle of a hand sees the amounts on the table.
        if (record->roundChips > 0) {
            if (!record->chipBar.get()) createChipBar(record);
            if (engine::Node* bar = record->chipBar.get()) {
                bar->setVisible(true);
                setChildText(bar, "chip_num", std::to_string(record->roundChips));
            }
        }
        if (record->pendingAction == 7) startThinkRing(record);
        if (m_gameRunning) playEffect("sound/enter1.mp3");
    } else {
        // Spectators stay in the list with a hidden node, which is reused when they sit down
        // later.
        if (seatNode) seatNode->setVisible(false);
        if (own) m_room->seatOffset = record->seat;
    }
}

void DZPKGameNormalController::onPlayerSitDown(const rapidjson::Value& doc) {
    int id = readInt(doc, "2");
    int seat = readInt(doc, "4");
    engine::log("onPlayerSitDown player==%d sit down, chair==%d", id, seat);
    // A seat of zero or less is the refusal to a sit-down request. It is tested before the player
    // lookup, so the dialog does not depend on a valid id.
    if (seat <= 0) {
        if (controllerNode()) MessageController::show(controllerNode(), resource("player_nochair"));
        return;
    }
    PlayerInfo* record = id < 0 ? nullptr : findPlayer(id);
    if (!record) return;
    if (seat > m_room->seatCount) {
        engine::log("seat %d outside the table of %d", seat, m_room->seatCount);
        return;
    }
    // The seat number has to be stored before placement, because placeSeat and placeAllSeats
    // derive the display seat from it.
    record->seat = seat;
    record->status = dzpk::ACTION_WAITING;
    DZPKPlayerSpriteController* c = record->seatController;
    if (c) c->setStatue(dzpk::ACTION_WAITING);
    if (record->own) {
        m_room->seatOffset = 0;
        // m_self follows the live record, since Self falls back to it and later copies are made
        // from it.
        if (m_self) m_self->seat = seat;
        if (auto* w = m_reader ? m_reader->getWidget("standup") : nullptr) w->setEnabled(true);
        onPlayerActionTab("clearTab", -1);
    }
    if (record->own) {
        placeAllSeats();  // the table turns to the own seat
    } else {
        // Somebody else sitting down leaves the rotation unchanged, so only this seat needs a
        // position.
        placeSeat(record);
        if (engine::Node* node = record->seatNode.get()) {
            node->setVisible(record->displaySeat >= 0);
            node->setPosition(seatPosition(record));
        }
    }
    if (c) {
        if (m_gameRunning) c->setOpacityDark(true);
        c->setNickname(record->name);
        c->setRemainChipLabel(record->chips);
    }
    roomPlayerNotice(dzpk::formatText(resource("player_sitdown"), {record->nickname}));
}

void DZPKGameNormalController::onPlayerStandUp(const rapidjson::Value& doc) {
    int id = readInt(doc, "2");
    engine::log("onPlayerStandUp player==%d stand up", id);
    PlayerInfo* record = id < 0 ? nullptr : findPlayer(id);
    if (!record) return;
    if (engine::Node* node = record->seatNode.get()) {
        node->setPosition(-500, -500);
        node->setVisible(false);
    }
    record->status = dzpk::ACTION_FOLD;
    // Both numbers are cleared before clearPlayer, which uses them to decide whether the seat
    // stays visible. The record itself stays in the list, because the player remains in the room
    // and can sit down again.
    record->seat = -1;
    record->displaySeat = -1;
    clearPlayer(record, false);
    if (record->own) {
        if (m_self) m_self->seat = -1;
        m_room->seatOffset = -1;
        // Without an own seat the rotation changes, so the remaining players are placed anew.
        placeAllSeats();
        onPlayerActionTab("sitTab", -1);
        if (auto* w = m_reader ? m_reader->getWidget("standup") : nullptr) w->setEnabled(false);
    }
    roomPlayerNotice(dzpk::formatText(resource("player_standup"), {record->nickname}));
}

void DZPKGameNormalController::onPlayerLeaveRoom(const rapidjson::Value& doc) {
    int id = readInt(doc, "2");
    engine::log("onPlayerLeaveRoom player==%d leave room", id);
    PlayerInfo* record = id < 0 ? nullptr : findPlayer(id);
    if (!record) return;
    // The name is copied because the record may be deleted before the notice at the end; without a
    // seat node that happens right in this call.
    std::string nickname = record->nickname;
    engine::Node* node = record->seatNode.get();
    // The record is looked up again instead of being captured. In the 0.6 seconds of the departure
    // a new room info may have replaced the whole list, and a captured pointer would then refer to
    // freed memory.
    auto removeRecord = [this](engine::Node* seatNode, int playerId) {
        for (auto it = m_players.begin(); it != m_players.end(); ++it) {
            PlayerInfo* p = *it;
            // The id alone is not enough: a player who comes straight back has the same id but a
            // new node, and that record must stay.
            if (p->playerId != playerId || p->seatNode.get() != seatNode) continue;
            m_players.erase(it);
            clearPlayer(p, true);
            if (p != m_self) delete p;
            engine::log("player num == %d", static_cast<int>(m_players.size()));
            return;
        }
    };
    if (node) {
        engine::Vec2 pos = seatPosition(record);
        // The seat leaves by the side it would come in from: one at y 600 moves up to 1100, one at
        // y 100 down to -400.
        engine::Vec2 away(pos.x, pos.y + (pos.y > 384 ? 500 : -500));
        engine::WeakRef<engine::Node> weak(node);
        node->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f),
                                                 engine::MoveTo::create(0.5f, away),
                                                 engine::CallFunc::create([weak, id, removeRecord] {
                                                     if (engine::Node* n = weak.get()) removeRecord(n, id);
                                                 })));
    } else {
        removeRecord(nullptr, id);
    }
    roomPlayerNotice(dzpk::formatText(resource("player_leave"), {nickname}));
}

void DZPKGameNormalController::onAutoAddOn(const rapidjson::Value& doc) {
    int id = readInt(doc, "2");
    int chips = readInt(doc, "10");
    PlayerInfo* record = id > 0 ? findPlayer(id) : nullptr;
    if (!record) return;
    // The message carries the new total, so the amount is replaced and not added. For a player
    // without a seat the record is still updated, while the label waits until onPlayerSitDown sets
    // it.
    record->chips = chips;
    if (record->own && m_self) m_self->chips = chips;
    if (record->seat > 0 && record->seatController) record->seatController->setRemainChipLabel(chips);
    roomPlayerNotice(dzpk::formatText(resource("player_addon"), {record->nickname, std::to_string(chips)}));
}

void DZPKGameNormalController::onShowPlayerInfo(const rapidjson::Value& doc) {
    // An open popup is closed and the new data is not shown, so two replies in a row open and
    // close it.
    if (engine::Node* popup = m_playerInfoPopup.get()) {
        popup->removeFromParent();
        m_playerInfoPopup = nullptr;
        return;
    }
    engine::Node* node = controllerNode();
    if (!node) return;
    engine::Node* root = cce::CCEDirector::addNode(node, dzpk::kLayoutPlayerInfo, nullptr);
    if (!root) return;
    m_playerInfoPopup = root;
    // The layout's reader is attached to its root node and is the way to the labels inside.
    // Without it the popup stays as the layout defines it.
    auto* reader = dynamic_cast<cce::CCEReader*>(root->getUserObject());
    if (!reader) return;
    std::string avatar = readString(doc, "3");
    int gender = readInt(doc, "17");
    if (engine::Sprite* sprite = reader->getSprite("avatar")) {
        // Web addresses and absolute paths are fetched through the director; other values are
        // taken as the names of sprite frames, with a default icon for an empty one.
        if (avatar.rfind("http://", 0) == 0 || avatar.rfind("/", 0) == 0) {
            cce::CCEDirector::getInstance()->downloadSprite(avatar, sprite, engine::Size(100, 100));
        } else {
            sprite->setSpriteFrame(
                !avatar.empty() ? avatar : (gender != 0 ? "icon_user_girl.png" : "icon_user_boy.png"));
            const engine::Size& s = sprite->getContentSize();
            // Brings the picture to 100 by 100 whatever its shape: 200 by 50 is scaled by 0.5 and
            // 2. The test avoids a division by zero for an empty frame.
            if (s.width > 0 && s.height > 0) sprite->setScale(100 / s.width, 100 / s.height);
        }
    }
    if (engine::Node* n = reader->getNode("genderGirl")) n->setVisible(gender == 1);
    if (engine::Node* n = reader->getNode("genderBoy")) n->setVisible(gender != 1);
    setNodeText(reader->getNode("nicknameLabel"), readString(doc, "16"));
    setNodeText(reader->getNode("scoreLabel"), std::to_string(dzpk::readInt64(doc, "38")));
    setNodeText(reader->getNode("userIDLabel"), std::to_string(readInt(doc, "2")));
    const User* user = CCEManager::getInstance()->getUser();
    setNodeText(reader->getNode("levelLabel"), user->levelName);
    setNodeText(reader->getNode("winLabel"), dzpk::percentText(user->count1, user->count3));
    setNodeText(reader->getNode("runLabel"), dzpk::percentText(user->count2, user->count3));
}

void DZPKGameNormalController::onRewardDealer(const rapidjson::Value& doc) {
    if (!engine::UserDefault::getInstance()->getBoolForKey("enable_recvmesg", true)) return;
    PlayerInfo* self = Self();
    // A message without a player id is credited to the own player.
    int id = readInt(doc, "2", self ? self->playerId : 0);
    int chips = readInt(doc, "10");
    int amount = readInt(doc, "14");
    engine::log("onRewardDealer userId==%d,userChips==%d", id, chips);
    PlayerInfo* record = id > 0 ? findPlayer(id) : nullptr;
    if (!record) return;
    engine::Node* table = m_table.get();
    engine::Node* seat = record->seatNode.get();
    engine::Sprite* girl = m_girl.get();
    // The flight needs all three nodes. If one is missing, just the animation is left out; the
    // sound, the chips and the notice follow regardless.
    if (table && seat && girl) {
        engine::Sprite* chip = spriteOf("icon_chip01.png");
        chip->setTag(dzpk::TAG_CHIP);
        chip->setPosition(seat->getPosition());
        table->addChild(chip);
        chip->runAction(engine::Sequence::create(engine::MoveTo::create(0.5f, girl->getPosition()),
                                                 engine::FadeOut::create(0.2f),
                                                 engine::RemoveSelf::create()));
        engine::Sprite* kiss = spriteOf("icon_kiss0.png");
        kiss->setTag(dzpk::TAG_CHIP);
        // The kiss stays hidden until its delay of one second is over. The chip needs 0.5 seconds
        // to fly and 0.2 to fade, so it is gone before the kiss sets off in the opposite
        // direction.
        kiss->setVisible(false);
        kiss->setPosition(girl->getPosition());
        table->addChild(kiss);
        cce::CCEReader* reader = m_reader;
        kiss->runAction(engine::Sequence::create(
            engine::DelayTime::create(1.0f), engine::Show::create(),
            engine::CallFunc::create([reader] { playLayoutAnimation(reader, "girlKissAction"); }),
            engine::MoveTo::create(0.5f, seat->getPosition()), engine::FadeOut::create(0.3f),
            engine::CallFunc::create(
                [] { cce::CCEDirector::getInstance()->playEffect("sound/kiss.mp3", false); }),
            engine::RemoveSelf::create()));
    }
    playEffect("sound/chip.mp3");
    // The value under "10" is the total after the tip and is stored as it is; the tip itself,
    // under "14", appears only in the notice.
    record->chips = chips;
    if (record->seatController) record->seatController->setRemainChipLabel(chips);
    playLayoutAnimation(m_reader, "girlRewardAction");
    roomPlayerNotice(dzpk::formatText(resource("player_reward"), {record->nickname, std::to_string(amount)}));
}

void DZPKGameNormalController::onServerNotice(const rapidjson::Value& doc) {
    std::string text = readString(doc, "39");
    if (text.empty()) return;
    engine::log("onServerNotice==%s", text.c_str());
    roomPlayerNotice(text);
}

// ---- buttons and touches

void DZPKGameNormalController::onButton(const std::string& name) {
    engine::log("btn name == %s", name.c_str());
    if (m_leaving) return;
    PlayerInfo* self = Self();
    engine::Node* node = controllerNode();
    if (name == "menu") {
        if (engine::Node* menu = m_menuDialog.get()) menu->setVisible(true);
    } else if (name == "setting") {
        if (node) cce::CCEDirector::addNode(node, "layout/option.cce", nullptr);
    } else if (name == "talk") {
        // The button works as a switch. The flag and the pointer are both tested, because the
        // panel can also disappear without this button.
        if (m_chatOpen && m_chatPanel.get()) {
            m_chatPanel.get()->removeFromParent();
            m_chatOpen = false;
            m_chatPanel = nullptr;
            return;
        }
        engine::Node* panel = node ? cce::CCEDirector::addNode(node, dzpk::kLayoutChat, nullptr) : nullptr;
        if (!panel) return;
        m_chatOpen = true;
        m_chatPanel = panel;
        // Keeps the flag right when the panel is closed from inside; otherwise the next press
        // would have to deal with a panel that no longer exists.
        panel->setOnExitCallback([this] { m_chatOpen = false; });
        DZPKChatController::Chat(panel, [this](ChatMessage* m) {
            engine::log("DZPKGameNormalController ChatId %d", m->content);
            send(dzpk::chatMessage(*m));
        });
    } else if (name == "back") {
        // Only the scene is changed here. The socket, the touch listener and pending requests are
        // released by onExit when this scene goes away.
        cce::CCEDirector::getInstance()->replaceScene(dzpk::kLayoutZone, dzpk::kTransitionLeave, 0.2f);
    } else if (name == "standup") {
        // This is a request. The seat is given up in onPlayerStandUp once the server's message
        // arrives, so a refusal needs no undoing here.
        if (self && self->seat > 0) send(dzpk::standUpMessage());
    } else if (name == "sit") {
        engine::log("sitdown");
        if (self && self->seat <= 0) send(dzpk::sitDownMessage());
    } else if (name == "pokerhand") {
        if (engine::Node* dialog = named("pokerhandDialog")) dialog->setVisible(!dialog->isVisible());
    } else if (name == "reward") {
        // Tipping needs a seat and more than 20 chips; with exactly 20 the press has no effect.
        if (!self || self->chips <= 20 || self->seat <= 0) return;
        if (!m_tipEnabled) {
            roomPlayerNotice(resource("girl_talk_reward"));
            return;
        }
        ++m_tipCount;
        // Presses one to five send a tip. The sixth sends nothing and blocks tipping for 60
        // seconds, during which further presses show a remark; then the count starts again at
        // zero.
        if (m_tipCount < 6) {
            send(dzpk::tipMessage());
            return;
        }
        m_tipEnabled = false;
        if (node)
            node->scheduleOnce(
                [this](float) {
                    m_tipEnabled = true;
                    m_tipCount = 0;
                },
                60.0f, "delay");
    } else if (name == "change") {
        engine::Node* parent = node ? node->getParent() : nullptr;
        engine::Ref* root =
            cce::CCEDirector::load(nullptr, dzpk::kLayoutGame, parent ? parent->getUserData() : nullptr);
        auto* rootNode = dynamic_cast<engine::Node*>(root);
        if (!rootNode) return;
        if (DZPKGameNormalController* next = controllerOf(rootNode); next && m_room)
            next->onInitData(m_zone, m_roomId, m_room->address);
        engine::Scene* scene = dynamic_cast<engine::Scene*>(rootNode);
        // A scene change needs a scene, so a layout whose root is an ordinary node is wrapped in
        // an empty one.
        if (!scene) {
            scene = engine::Scene::create();
            scene->addChild(rootNode);
        }
        engine::Director::getInstance()->replaceScene(scene);
    } else {
        onBettingButton(name);
    }
}

void DZPKGameNormalController::onTouchEnded(const engine::Vec2& world) {
    if (m_leaving) return;
    if (engine::Node* menu = m_menuDialog.get(); menu && menu->isVisible()) menu->setVisible(false);
    if (engine::Node* hand = named("pokerhandDialog"); hand && hand->isVisible()) hand->setVisible(false);
    engine::Node* raiseTab = named("raiseTab");
    if (m_room && m_room->raiseList.get() && raiseTab && raiseTab->isVisible()) {
        raiseTab->setVisible(false);
        // The action bar returns to its base height together with the closing of the raise list.
        if (engine::Node* action = named("actionTab")) action->setPositionY(0);
    }
    // An open popup uses up the touch. Without the return, the same touch could request the data
    // of a seat lying underneath and open the next popup at once.
    if (engine::Node* popup = m_playerInfoPopup.get()) {
        popup->removeFromParent();
        m_playerInfoPopup = nullptr;
        return;
    }
    if (engine::Node* popup = m_girlPopup.get()) {
        popup->removeFromParent();
        m_girlPopup = nullptr;
        return;
    }
    // The ids are gathered first and sent afterwards, so sending does not take place while the
    // player list is being walked.
    std::vector<int> touched;
    for (PlayerInfo* p : m_players) {
        engine::Node* seat = p->seatNode.get();
        if (p->seat <= 0 || !seat || !seat->getParent()) continue;
        if (seat->getBoundingBox().containsPoint(seat->getParent()->convertToNodeSpace(world)))
            touched.push_back(p->playerId);
    }
    for (int id : touched) {
        engine::log("touch playerId == %d ", id);
        // The answer arrives as a player message, and onShowPlayerInfo opens the popup then.
        send(dzpk::playerInfoMessage(id));
    }
    engine::Sprite* girl = m_girl.get();
    if (girl && girl->getParent() &&
        girl->getBoundingBox().containsPoint(girl->getParent()->convertToNodeSpace(world)) &&
        controllerNode())
        m_girlPopup = cce::CCEDirector::addNode(controllerNode(), dzpk::kLayoutGirlInfo, nullptr);
}

// ---- chat display

void DZPKGameNormalController::onChating(const rapidjson::Value& doc) {
    if (!engine::UserDefault::getInstance()->getBoolForKey("enable_recvmesg", true)) return;
    PlayerInfo* self = Self();
    // Chat is displayed only while the own player has a seat; spectators do not see it.
    if (!self || self->seat <= 0) return;
    int mode = readInt(doc, "100");
    int from = readInt(doc, "101");
    readInt(doc, "102");
    int content = readInt(doc, "103");
    engine::log("msgFrom==%d", from);
    engine::log("msgType==%d", mode);
    PlayerInfo* sender = from > 0 ? findPlayer(from) : nullptr;
    engine::Node* table = m_table.get();
    engine::Node* seat = sender ? sender->seatNode.get() : nullptr;
    if (!sender || !table) return;
    if (mode == 0) {
        const std::vector<std::string>& phrases = CCEManager::getInstance()->chatMessages;
        // Phrase numbers start at 1, so 1 stands for phrases[0] and the list size is the highest
        // valid number. The number comes from the network and is checked before it is used as an
        // index.
        if (content < 1 || content > static_cast<int>(phrases.size())) {
            engine::log("chat phrase %d ignored", content);
            return;
        }
        const std::string& text = phrases[content - 1];
        if (!text.empty() && seat) {
            engine::Node* bubble =
                dynamic_cast<engine::Node*>(cce::CCEDirector::load(nullptr, dzpk::kLayoutChatTip, nullptr));
            auto* reader = bubble ? dynamic_cast<cce::CCEReader*>(bubble->getUserObject()) : nullptr;
            if (bubble && reader) {
                engine::Node* label = reader->getNode("chat_text");
                setNodeText(label, text);
                if (engine::Node* chat = reader->getNode("chat")) {
                    engine::Vec2 p = seat->getPosition();
                    // The bubble points towards the middle of the table: a seat at y 600 gets it
                    // at 490, one at y 100 at 210.
                    chat->setPosition(p.x, p.y + (p.y > 384 ? -110 : 110));
                    engine::Node* bg = reader->getNode("chat_bg");
                    int w0 = label ? static_cast<int>(label->getContentSize().width) : 0;
                    int w1 = static_cast<int>(chat->getContentSize().width);
                    int w2 = w0 + 20;
                    // Scales the bubble's background to the text plus 20 units. A text 120 wide in
                    // a bubble of 200 gives 140 / 200 = 0.7. The cast keeps integer division from
                    // turning this into 0, and a width of zero leaves the scale at 1.
                    float w = w1 > 0 ? static_cast<float>(w2) / w1 : 1;
                    engine::log("w0==%d,w1==%d,w2==%d w==%f", w0, w1, w2, w);
                    if (bg) bg->setScaleX(w);
                }
                bubble->setLocalZOrder(11000);
                table->addChild(bubble);
                bubble->runAction(
                    engine::Sequence::create(engine::DelayTime::create(3.0f), engine::RemoveSelf::create()));
            }
        }
        // Each phrase has two recordings, chosen by the sender's gender. Phrase 3 plays 2002.mp3
        // for gender 1 and 1002.mp3 otherwise, even if the sender has no seat node for a bubble.
        std::string voice = "sound/" + std::to_string(content + (sender->gender == 1 ? 1999 : 999)) + ".mp3";
        engine::log("content==%s", voice.c_str());
        playEffect(voice);
    } else if (mode == 1) {
        // Animated expressions use negative numbers, so -5 loads exp5.gif. The widening before the
        // sign change matters where long is larger than int, since the lowest int has no positive
        // counterpart.
        if (content >= 0 || !seat) return;
        std::string name = engine::FileUtils::getInstance()->fullPathForFilename(
            "exp/exp" + std::to_string(-static_cast<long>(content)) + ".gif");
        engine::log("gifname==%s", name.c_str());
        // A file that cannot be found gives an empty path and no picture; the sound is played all
        // the same.
        CacheGif* gif = name.empty() ? nullptr : CacheGif::create(name.c_str());
        playEffect("exp/exp.mp3");
        if (!gif) return;
        gif->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        gif->setPosition(seat->getPosition());
        // Lies below the chat bubbles, which use 11000 on the same table node, so a text stays
        // readable over an animation.
        gif->setLocalZOrder(10000);
        table->addChild(gif);
        // The picture removes itself after six seconds, five in full view and one fading, so
        // nothing has to keep track of it.
        gif->runAction(engine::Sequence::create(engine::DelayTime::create(5.0f),
                                                engine::FadeOut::create(1.0f), engine::RemoveSelf::create()));
    }
}
