/*
 * Lists the zones of the chosen game, runs the friend rooms of one zone, and carries a player from
 * a room id to a running game. The zone list gives each cell its Zone, and the friend screen reads
 * its own Zone back from the user data of its layout root. Both the room list and the hall's
 * "joinRoom" end in enterRoom, which joins the room, makes sure its zone is known, switches the
 * game's resources and then launches. The replies capture raw controller pointers, so each request
 * names its controller as target and the friend screen cancels its own on exit.
 */
#include "lobby/ZoneController.h"

#include <cstdio>
#include <cstdlib>

#include "app/CCEManager.h"
#include "app/DialogText.h"
#include "app/FunctionFactory.h"
#include "app/GameService.h"
#include "app/JsonUtil.h"
#include "app/MessageController.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "lobby/DashboardController.h"
#include "lobby/MainController.h"
#include "lobby/HallScreen.h"

CCE_IMPLEMENT_CLASS(ZoneController)
CCE_IMPLEMENT_CLASS(ZoneFriendController)
CCE_IMPLEMENT_CLASS(ZoneMatchController)

// The game switch of the game list; one object serves every room entry.
std::function<void(int, const std::string&)> ZoneFriendController::s_loadGameResource =
    [](int appId, const std::string& code) {
        // Created on the first switch and reused for the rest of the run, because the static is
        // local to the lambda.
        static auto* dashboard = static_cast<DashboardController*>(DashboardController::createObject());
        dashboard->loadGameResource(appId, code);
    };

namespace {

// The hall's "joinRoom" enters rooms as the room list does.
const bool s_roomJoiner = [] {
    // The constant exists only for its initializer, which registers the joiner during static
    // initialization, with no call from elsewhere. The hall thereby reaches enterRoom through a
    // callback and passes itself as the owner.
    MainController::setRoomJoiner([](MainController* hall, const std::string& roomId) {
        ZoneFriendController::enterRoom(hall, roomId);
    });
    return true;
}();

cce::CCEDirector* director() {
    return cce::CCEDirector::getInstance();
}

// A room id as the service or an invitation gives it: a positive decimal within int, else 0.
int parseRoomId(const std::string& text) {
    // Ten digits are enough for the largest int, and capping the length first keeps the sum below
    // far from overflowing long long. Leading zeros count towards the cap: "0000000012" gives 12,
    // while the same number with one more zero gives 0.
    if (text.empty() || text.size() > 10) return 0;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    // "2147483647" passes and "2147483648" gives 0. Since 0 also stands for unreadable text,
    // callers need a single test.
    return value > 0 && value <= 0x7fffffff ? static_cast<int>(value) : 0;
}

// A null owner is accepted here and becomes a null node for the tip.
void tipOver(cce::CCEController* owner, const std::string& key) {
    MessageController::tip(owner ? owner->getOwner() : nullptr, hallscreen::text(key));
}

// The launch of the joined room's game, with the address resolved.
void launchRoom(const std::string& appCode, int zoneId, int roomId, const std::string& address) {
    // The launched game gets one text of zone id, room id and address. An empty address leaves the
    // blank after the room id at the end, as in "5 12 ".
    char launch[512];
    std::snprintf(launch, sizeof launch, "%d %d %s", zoneId, roomId, address.c_str());
    fn::FunctionFactory::getInstance()->invoke("app" + appCode, launch);
}

// Looks the zone's address up when the room has none and its game needs one, then launches.
void launchKnownZone(cce::CCEController* owner, const std::string& appCode, int zoneId, int roomId,
                     const std::string& address) {
    // Only "ddz" and "dzpk" wait for an address. The other games launch at once even with an empty
    // one, and a known address skips the lookup for every game.
    if (!address.empty() || (appCode != "ddz" && appCode != "dzpk")) {
        launchRoom(appCode, zoneId, roomId, address);
        return;
    }
    director()->httpGetJson(
        gameservice::kZoneAddress, {{"id", std::to_string(zoneId)}},
        [owner, appCode, zoneId, roomId](int status, rapidjson::Document& doc) {
            // A bad status, a reply that is not an object and a missing url all end up as an empty
            // string, so one test below covers every failure.
            std::string url = status == 200 && doc.IsObject() ? JsonUtil::getString(doc, "url") : "";
            if (url.empty()) {
                tipOver(owner, "msg35");
                return;
            }
            launchRoom(appCode, zoneId, roomId, url);
        },
        owner, false);
}

}  // namespace

// ---- zone list

void ZoneController::onEnter() {
    cce::CCEController::onEnter();
    m_zoneType = engine::UserDefault::getInstance()->getIntegerForKey("zone_type", 1);
    if (!m_reader) return;
    const std::vector<std::string>& titles = m_reader->getList("titlesData");
    if (engine::Sprite* title = m_reader->getSprite("zoneTitle")) {
        // Zone types count from 1 and the titles from 0, so type 2 takes titles[1]. The lower
        // bound is tested first because the cast would turn a negative type into a huge number.
        if (m_zoneType >= 1 && static_cast<size_t>(m_zoneType) <= titles.size())
            title->setSpriteFrame(titles[static_cast<size_t>(m_zoneType - 1)]);
        else
            engine::log("zone type %d has no title", m_zoneType);
    }
    initListView();
    auto* settings = engine::UserDefault::getInstance();
    // With this tag set, the Doudizhu back button gets a listener that goes to the game type
    // scene.
    if (settings->getStringForKey("app_code") == "ddz" &&
        settings->getIntegerForKey("ddz_back_tag", 0) == 10) {
        if (engine::ui::Widget* back = m_reader->getWidget("tuichu"))
            back->addClickEventListener([](engine::Ref*) {
                director()->replaceScene("layout/game_type.cce", "TransitionMoveInR", 0.5f);
            });
    }
}

void ZoneController::initListView() {
    auto* list = m_reader ? m_reader->get<engine::ui::ListView>("listView") : nullptr;
    if (!list) return;
    list->setScrollBarEnabled(false);
    list->setDirection(engine::ui::ScrollView::Direction::HORIZONTAL);
    // Only zones of the chosen type get a cell. The cell's controller later reads the Zone pointer
    // from its layout root, so the Zone must outlive the cell.
    for (Zone* zone : CCEManager::getInstance()->zones) {
        if (zone && zone->type == m_zoneType) cce::CCEDirector::addNode(list, "layout/zone_item.cce", zone);
    }
}

// ---- friend rooms

ZoneFriendController::~ZoneFriendController() {
    // Rooms are freed here and nowhere earlier, since the listeners of the rows hold raw pointers
    // to them.
    for (FriendRoom* room : m_rooms) delete room;
}

void ZoneFriendController::onEnter() {
    cce::CCEController::onEnter();
    engine::Node* root = layoutRoot(this);
    // Without a zone the screen still opens, but loading and creating rooms both return early.
    m_zone = root ? static_cast<Zone*>(root->getUserData()) : nullptr;
    engine::log("ZoneFriendController zone id == %d address==%s", m_zone ? m_zone->id : 0,
                m_zone ? m_zone->address.c_str() : "");
    auto* bus = fn::FunctionFactory::getInstance();
    // Must be known before loadZoneFriend, because each row shows or hides its invite button by
    // this flag.
    m_weixinInstalled = bus->invoke("weixin", "checkInstalled") == "true";
    m_listView = m_reader ? m_reader->get<engine::ui::ListView>("listView") : nullptr;
    hallscreen::setUpVerticalList(m_listView);
    if (engine::ui::Widget* create = m_reader ? m_reader->getWidget("create") : nullptr)
        create->addClickEventListener([this](engine::Ref*) { postCreateRoom(); });
    loadZoneFriend();
    // The function is registered under this controller as its key, and onExit removes it with the
    // same key. Otherwise the bus would keep a lambda with a dangling pointer.
    bus->addFunction("weixin_callback", this, [this](std::string argument) {
        std::string first = hallscreen::firstPiece(argument);
        std::string tip;
        if (first == "weixinShareSuccess")
            tip = hallscreen::text("msg31");
        else if (first == "weixinShareFault")
            tip = hallscreen::text("msg32");
        MessageController::tip(getOwner(), tip);
        return std::string();
    });
}

void ZoneFriendController::onExit() {
    fn::FunctionFactory::getInstance()->removeFunction("weixin_callback", this);
    director()->cancelHttpRequest(this);
    cce::CCEController::onExit();
}

void ZoneFriendController::postCreateRoom() {
    // Blocks a second press while a create request is under way, so that one wish does not make
    // two rooms. The reply opens the gate again whatever its status.
    if (!m_createReady) return;
    if (!m_zone) {
        engine::log("ZoneFriendController no zone");
        return;
    }
    m_createReady = false;
    director()->httpPostGetJson(
        gameservice::kRoom, {{"zoneId", std::to_string(m_zone->id)}},
        [this](int status, rapidjson::Document&) {
            m_createReady = true;
            engine::log("result %d", status);
            if (status == 200) {
                MessageController::tip(getOwner(), hallscreen::text("msg33"));
                // The new room is not added by hand: the whole list is fetched again and rebuilt.
                loadZoneFriend();
            } else {
                MessageController::tip(getOwner(), hallscreen::text("msg34"));
            }
        },
        this);
}

void ZoneFriendController::loadZoneFriend() {
    if (!m_zone) return;
    director()->httpGetJson(
        gameservice::kRooms, {{"zoneId", std::to_string(m_zone->id)}},
        [this](int status, rapidjson::Document& doc) {
            // On any other status the rows already shown stay as they are.
            if (status == 200) loadZoneFriendResult(doc);
        },
        this, false);
}

void ZoneFriendController::loadZoneFriendResult(rapidjson::Document& document) {
    engine::log("loadZoneFriendResult");
    if (!m_listView || !document.IsArray()) return;
    // Cleared only after the reply has proved to be an array, so a malformed one does not empty
    // the screen.
    m_listView->removeAllItems();
    for (const rapidjson::Value& entry : document.GetArray()) {
        if (!entry.IsObject()) continue;
        auto* room = new FriendRoom();
        room->id = JsonUtil::getInt(entry, "id");
        room->owner = JsonUtil::getInt(entry, "owner");
        room->members = JsonUtil::getInt(entry, "members");
        room->zoneId = JsonUtil::getInt(entry, "zoneId");
        room->zoneType = JsonUtil::getInt(entry, "zoneType");
        // The controller takes ownership before the row is built, so the room is freed even when
        // the row has no reader and is skipped below. Rooms of earlier loads also stay in the
        // vector until destruction.
        m_rooms.push_back(room);
        engine::Node* row = hallscreen::addListItem(m_listView, "layout/zonefriend_item.cce", nullptr);
        cce::CCEReader* reader = hallscreen::readerOf(row);
        if (!reader) continue;
        // The layout's own text serves as a prefix: a title of "No. " becomes "No. 12" for room
        // 12. The cast leaves a title node that is not a label untouched.
        if (engine::Node* title = reader->getNode("title")) {
            if (auto* label = dynamic_cast<engine::Label*>(title))
                label->setString(label->getString() + std::to_string(room->id));
        }
        if (auto* detail = reader->getLabel("detail"))
            detail->setString(detail->getString() + std::to_string(room->members));
        if (engine::ui::Widget* invite = reader->getWidget("invite")) {
            invite->setVisible(m_weixinInstalled);
            invite->setUserData(room);
            invite->addClickEventListener([this, room](engine::Ref*) {
                engine::log("invite");
                onInviteClicked(room);
            });
        }
        if (engine::ui::Widget* join = reader->getWidget("join")) {
            join->setUserData(room);
            join->addClickEventListener([this, room](engine::Ref*) {
                engine::log("join");
                onJoinClicked(room);
            });
        }
    }
    // Runs once after the loop, when the number of rows is final.
    hallscreen::fitInnerHeight(m_listView);
}

std::string ZoneFriendController::invitationText(const std::string& displayName, const std::string& host,
                                                 int roomId) {
    // pieces are separated by single blanks: a blank in the name would shift them
    std::string name;
    // A name such as "Happy Cards" goes out as "HappyCards" and so remains one piece.
    for (char c : displayName)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') name += c;
    char text[1024];
    // The name is used twice, as a piece of its own and inside the sentence. The room id closes
    // the link as actionArg, so room 12 ends in "actionArg=12".
    std::snprintf(
        text, sizeof text,
        "sendSession url %s 我在玩%s好友场,邀请你加入 %s/mobile/weixin/open.jsp?action=joinRoom&actionArg=%d",
        name.c_str(), name.c_str(), host.c_str(), roomId);
    return text;
}

void ZoneFriendController::onInviteClicked(FriendRoom* room) {
    if (!room) return;
    auto* bus = fn::FunctionFactory::getInstance();
    std::string name = bus->invoke("platform", "appDisplayName");
    std::string host = bus->invoke("config", "get HOST");
    std::string text = invitationText(name, host, room->id);
    engine::log("onInviteClicked text == %s", text.c_str());
    bus->invoke("weixin", text);
}

void ZoneFriendController::onJoinClicked(FriendRoom* room) {
    // The id goes through text so that a press in the list and a "joinRoom" of the hall pass the
    // same check in enterRoom.
    if (room) enterRoom(this, std::to_string(room->id));
}

void ZoneFriendController::enterRoom(cce::CCEController* owner, const std::string& roomIdText) {
    int roomId = parseRoomId(roomIdText);
    if (roomId <= 0) {
        engine::log("enterRoom refused room id");
        tipOver(owner, "msg35");
        return;
    }
    // The post does the joining, and its reply describes the room. Everything after it relies on
    // these reply fields, not on the id that was asked for, except that the owner stays the same.
    director()->httpPostGetJson(
        gameservice::roomPath(roomId), {},
        [owner](int status, rapidjson::Document& doc) {
            engine::log("result %d", status);
            if (status != 200 || !doc.IsObject()) {
                tipOver(owner, "msg35");
                return;
            }
            std::string address = JsonUtil::getString(doc, "address");
            int id = JsonUtil::getInt(doc, "id");
            int zoneId = JsonUtil::getInt(doc, "zoneId");
            int appId = JsonUtil::getInt(doc, "appId");
            std::string appCode = JsonUtil::getString(doc, "appCode");
            // The code becomes part of the function name "app" + code on the bus, so anything but
            // a known game code stops here, before resources are switched.
            if (!gameservice::isGameCode(appCode)) {
                engine::log("enterRoom refused game code");
                tipOver(owner, "msg35");
                return;
            }
            Zone* zone = CCEManager::getInstance()->getZone(zoneId);
            engine::log("zoneId==%d zoneAddress==%s", zoneId, zone ? zone->address.c_str() : "");
            if (zone) {
                // The room's own address wins, and the zone's address only fills a gap. If both
                // are empty, launchKnownZone decides whether the game needs a lookup.
                if (address.empty()) address = zone->address;
                if (s_loadGameResource) s_loadGameResource(appId, appCode);
                launchKnownZone(owner, appCode, zoneId, id, address);
                return;
            }
            // The zone is not known yet, for instance when the room belongs to a game whose zones
            // were not loaded. The game's zone list is read into the manager first and the zone is
            // then searched again.
            director()->httpGetJson(
                gameservice::zonesPath(std::to_string(appId)),
                [owner, address, id, zoneId, appId, appCode](int zonesStatus, rapidjson::Document& zones) {
                    if (zonesStatus != 200) return;
                    CCEManager::getInstance()->readZones(zones);
                    Zone* known = CCEManager::getInstance()->getZone(zoneId);
                    if (!known) {
                        tipOver(owner, "msg35");
                        return;
                    }
                    if (s_loadGameResource) s_loadGameResource(appId, appCode);
                    // Same address rule as above. In the longest case a join takes three requests:
                    // the room, the zone list and the zone's address.
                    launchKnownZone(owner, appCode, zoneId, id, address.empty() ? known->address : address);
                },
                owner, true);
        },
        owner);
}
