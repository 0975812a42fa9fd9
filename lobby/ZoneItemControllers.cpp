/*
 * Fills a zone cell with the art and figures of its Zone and turns a press into a launch, a tip or
 * another layout. The base class fixes the sequence, and the games change single steps through
 * virtual hooks. A press first asks special() for a layout, then runs beforeCheck, compares the
 * user's coins with the zone's limits and calls start. Doudizhu and hold'em start through
 * connectZone, which may look an address up first, while the others launch at once with room -1
 * and no address. onEnter must have run before a press, since it sets the button's zone and the
 * level that some special() overrides read.
 */
#include "lobby/ZoneItemControllers.h"

#include <cstdio>
#include <cstdlib>

#include "app/CCEManager.h"
#include "app/FunctionFactory.h"
#include "app/GameService.h"
#include "app/JsonUtil.h"
#include "app/MessageController.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "engine/ui/Button.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "lobby/HallScreen.h"

CCE_IMPLEMENT_CLASS(DDZZoneItemController)
CCE_IMPLEMENT_CLASS(DZPKZoneItemController)
CCE_IMPLEMENT_CLASS(MJZoneItemController)
CCE_IMPLEMENT_CLASS(FISHZoneItemController)
CCE_IMPLEMENT_CLASS(STARZoneItemController)

std::function<int(int, int)> FISHZoneItemController::s_random;
std::function<void(int, int, int)> STARZoneItemController::s_writeSettings;

namespace {

// Keeps the level within the art lists "zone1" to "zone5": 0 gives 1 and 8 gives 5.
int clampLevel(int level) {
    return level < 1 ? 1 : (level > 5 ? 5 : level);
}

// The result points into the list and is valid only as long as the list is. Null stands for an
// entry past the end, so a short art list leaves the layout's picture in place.
const std::string* entry(const std::vector<std::string>& list, size_t i) {
    return i < list.size() ? &list[i] : nullptr;
}

}  // namespace

// ---- shared shape

int ZoneItemController::zoneIndex(const Zone& zone) {
    return zone.index;
}

// Tips and special layouts are hung on this node instead of the cell itself. The result is null
// when the chain of parents is shorter than three.
engine::Node* ZoneItemController::thirdAncestor() const {
    engine::Node* node = getOwner();
    for (int i = 0; i < 3 && node; ++i) node = node->getParent();
    return node;
}

void ZoneItemController::logList(const Zone&, const std::vector<std::string>& list) const {
    for (const std::string& value : list) engine::log("zoneData list value %s", value.c_str());
}

void ZoneItemController::onEnter() {
    cce::CCEController::onEnter();
    engine::Node* root = layoutRoot(this);
    // The zone list passed this pointer when it added the cell. The cell does not own it.
    m_zone = root ? static_cast<Zone*>(root->getUserData()) : nullptr;
    m_busy = false;
    if (!m_reader || !m_zone) return;
    const Zone& zone = *m_zone;
    m_button = m_reader->get<engine::ui::Button>("cellBtn");

    // Kept in a member because it picks the art list here, level 3 reading "zone3", and is read
    // again by special() on a press in two of the games.
    m_level = artLevel(zone);
    char listName[32];
    std::snprintf(listName, sizeof listName, "zone%d", m_level);
    const std::vector<std::string>& list = m_reader->getList(listName);
    logList(zone, list);
    const std::string* normal = entry(list, 0);
    // Doudizhu returns 0 here, so its button shows the same picture pressed and released. The
    // others use entry 1.
    const std::string* pressed = entry(list, pressedEntry());
    if (m_button && normal && pressed)
        m_button->loadTextures(*normal, *pressed, "", engine::ui::TextureResType::PLIST);
    // Each pair joins a sprite name of the layout to an index in the art list. A missing sprite or
    // entry skips only that pair.
    for (const auto& image : images()) {
        engine::Sprite* sprite = m_reader->getSprite(image.first);
        const std::string* frame = entry(list, image.second);
        if (sprite && frame) sprite->setSpriteFrame(*frame);
    }

    if (engine::Label* require = m_reader->getLabel("requireLabel")) require->setString(zone.description);
    // figures() delivers the maximum either as text or as a number, and maxIsText tells which of
    // the two was filled. The label's own text is the pattern into which the figure is put.
    long long online = 0, low = 0, maxValue = 0;
    std::string maxText;
    bool maxIsText = false;
    figures(zone, &online, &low, &maxText, &maxIsText, &maxValue);
    if (engine::Label* label = m_reader->getLabel("onlineLabel"))
        label->setString(hallscreen::formatOne(label->getString(), online));
    if (engine::Label* label = m_reader->getLabel("lowLabel"))
        label->setString(hallscreen::formatOne(label->getString(), low));
    if (engine::Label* label = m_reader->getLabel("maxLabel"))
        label->setString(maxIsText ? hallscreen::formatOne(label->getString(), maxText)
                                   : hallscreen::formatOne(label->getString(), maxValue));

    if (m_button) {
        // Set before the input is attached, because selectedItemEvent takes the zone from the
        // pressed node and ignores a press without one.
        m_button->setUserData(m_zone);
        attachInput(m_button);
    }
    m_busy = false;
}

void ZoneItemController::onExit() {
    // The lookup's reply captures this controller, so it must not arrive after the exit. As that
    // reply would have cleared the busy flag, it is cleared here instead.
    cce::CCEDirector::getInstance()->cancelHttpRequest(this);
    m_busy = false;
    cce::CCEController::onExit();
}

void ZoneItemController::attachInput(engine::ui::Button* button) {
    button->addClickEventListener([this](engine::Ref* sender) {
        engine::log("cellBtn click");
        selectedItemEvent(sender);
    });
}

void ZoneItemController::selectedItemEvent(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    Zone* zone = node ? static_cast<Zone*>(node->getUserData()) : nullptr;
    if (!zone) return;
    // A special layout replaces the whole check: neither the settings nor the coins are touched.
    if (const char* layout = special(*zone)) {
        cce::CCEDirector::addNode(thirdAncestor(), layout, zone);
        return;
    }
    // Runs before the comparison, so a game's settings are written even when the coins are then
    // refused.
    beforeCheck(*zone);
    const Details d = details();
    int64_t coins = CCEManager::getInstance()->getUser()->score;
    // Both limits are inclusive, and a maxScore of 0 means no upper limit. With limits 1000 and
    // 5000, 999 coins are too few, 1000 and 5000 start the game, and 5001 are too many.
    if (coins < static_cast<int64_t>(zone->minScore)) {
        MessageController::tip(thirdAncestor(), hallscreen::text(d.table, d.tooFew));
    } else if (zone->maxScore != 0 && coins > static_cast<int64_t>(zone->maxScore)) {
        MessageController::tip(thirdAncestor(), hallscreen::text(d.table, d.tooMany));
    } else {
        start(zone);
    }
}

void ZoneItemController::connectZone(Zone* zone) {
    // While a lookup is under way, further presses are dropped, so one cell does not launch twice.
    if (m_busy || !zone) return;
    m_busy = true;
    const int room = roomId(*zone);
    if (!zone->address.empty()) {
        std::string address = zone->address;
        // No reply will come on this path, so the flag is released before the launch.
        m_busy = false;
        onStartGame(zone, room, address);
        return;
    }
    // Only the id goes into the reply, which finds the zone again, since the manager's zones may
    // change while the request runs. The cell's own zone is the fallback when its id still
    // matches.
    const int zoneId = zone->id;
    cce::CCEDirector::getInstance()->httpGetJson(
        gameservice::kZoneAddress, {{"id", std::to_string(zoneId)}},
        [this, zoneId, room](int status, rapidjson::Document& doc) {
            m_busy = false;
            std::string url = status == 200 && doc.IsObject() ? JsonUtil::getString(doc, "url") : "";
            Zone* known = CCEManager::getInstance()->getZone(zoneId);
            if (!known && m_zone && m_zone->id == zoneId) known = m_zone;
            // A failed request, an empty url and a vanished zone share one message, taken from the
            // game's own string table.
            if (url.empty() || !known) {
                const Details d = details();
                MessageController::show(getOwner(), hallscreen::text(d.table, d.lookupFailed));
                return;
            }
            onStartGame(known, room, url);
        },
        this, false);
}

void ZoneItemController::onStartGame(Zone* zone, int roomId, std::string address) {
    if (!zone) {
        engine::log("onStartGame without a zone");
        return;
    }
    // The game comes from the setting and not from the cell's class, so the setting must already
    // name the game whose zones are shown.
    std::string code = engine::UserDefault::getInstance()->getStringForKey("app_code", "");
    // The code can come from the service: only one of the five games is launched.
    if (!gameservice::isGameCode(code)) {
        engine::log("onStartGame unknown game %s", code.c_str());
        return;
    }
    if (code == "ddz")
        engine::log("onStartGame %d %s", roomId, address.c_str());
    else if (code == "dzpk")
        engine::log("onStartGame,roomid == %d address == %s", roomId, address.c_str());
    else if (code == "glowdrop")
        engine::log("onStartGame");
    char launch[1024];
    // Zone 7 without a room gives "7 -1 " followed by the address, if there is one.
    std::snprintf(launch, sizeof launch, "%d %d %s", zone->id, roomId, address.c_str());
    fn::FunctionFactory::getInstance()->invoke("app" + code, launch);
}

// ---- Doudizhu

void DDZZoneItemController::onEnter() {
    // Read before the base onEnter, which calls artLevel and needs the table type there.
    m_tableType = engine::UserDefault::getInstance()->getIntegerForKey("zone_type", 1);
    ZoneItemController::onEnter();
}

int DDZZoneItemController::artLevel(const Zone& zone) const {
    int level = zone.index;
    // Zones of table type 2 are numbered on from the first five, so index 7 becomes level 2 and
    // index 10 level 5. An index below 6 falls to 1 in the clamp.
    if (m_tableType == 2) level -= 5;
    return clampLevel(level);
}

void DDZZoneItemController::figures(const Zone& zone, long long* online, long long* low, std::string* max,
                                    bool* maxIsText, long long*) const {
    *online = zone.players;
    *low = zone.betScore;
    *max = zone.maxLoseDesc;
    *maxIsText = true;
}

void DDZZoneItemController::setItemOpacity(int opacity) {
    if (!m_button) return;
    // Clamped before the cast, which would otherwise wrap: 256 would turn into 0 and make the
    // button invisible.
    const auto o = static_cast<uint8_t>(opacity < 0 ? 0 : (opacity > 255 ? 255 : opacity));
    m_button->setOpacity(o);
    for (engine::Node* child : m_button->getChildren()) child->setOpacity(o);
}

// Replaces the click listener of the base class, because the cell also has to react to the start
// of a touch. At rest it is slightly faded and smaller, a touch brings full opacity, and a
// cancelled touch fades it again without selecting anything.
void DDZZoneItemController::attachInput(engine::ui::Button* button) {
    setItemOpacity(230);
    button->setScale(0.9f);
    button->addTouchEventListener([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        switch (type) {
            case engine::ui::Widget::TouchEventType::BEGAN:
                setItemOpacity(255);
                break;
            case engine::ui::Widget::TouchEventType::CANCELED:
                setItemOpacity(230);
                break;
            case engine::ui::Widget::TouchEventType::ENDED:
                selectedItemEvent(sender);
                break;
            default:
                break;
        }
    });
}

const char* DDZZoneItemController::special(const Zone&) const {
    // Tests the clamped level, so every zone from the fifth upwards opens the friend rooms, not
    // just the fifth.
    return m_level == 5 ? "layout/zonefriend.cce" : nullptr;
}

// ---- hold'em

int DZPKZoneItemController::artLevel(const Zone& zone) const {
    return clampLevel(zone.index);
}

void DZPKZoneItemController::logList(const Zone& zone, const std::vector<std::string>& list) const {
    engine::log("zone id==%d", zone.id);
    ZoneItemController::logList(zone, list);
}

void DZPKZoneItemController::figures(const Zone& zone, long long* online, long long* low, std::string* max,
                                     bool* maxIsText, long long*) const {
    *online = zone.players;
    *low = zone.betScore;
    *max = zone.maxLoseDesc;
    *maxIsText = true;
}

const char* DZPKZoneItemController::special(const Zone&) const {
    // As in Doudizhu, the level is clamped, so an index above 5 leads to the friend rooms too.
    return m_level == 5 ? "layout/zonefriend.cce" : nullptr;
}

int DZPKZoneItemController::roomId(const Zone& zone) const {
    // Hold'em sends the zone id in place of the default -1, so zone 7 launches with "7 7 " and the
    // address.
    return zone.id;
}

// ---- mahjong and fishing

void MJZoneItemController::figures(const Zone& zone, long long* online, long long* low, std::string*,
                                   bool* maxIsText, long long* maxValue) const {
    *online = zone.players;
    *low = zone.betScore;
    *maxValue = zone.ticketScore;
    *maxIsText = false;
}

// Stores the same two values that figures() puts into the low and max labels, so the game gets
// what the cell showed.
void MJZoneItemController::beforeCheck(const Zone& zone) {
    auto* settings = engine::UserDefault::getInstance();
    settings->setIntegerForKey("beilv", zone.betScore);
    settings->setIntegerForKey("dizhu", zone.ticketScore);
}

void FISHZoneItemController::onEnter() {
    // The cell is filled first, and the endless movement is then started on its owner node.
    MJZoneItemController::onEnter();
    moveBtn();
}

void FISHZoneItemController::moveBtn() {
    engine::Node* node = getOwner();
    if (!node) return;
    // Both ways give a whole number from 3 to 6: the remainder of 4 is 0 to 3, plus 3. A hook
    // result outside that range is replaced by 3, which keeps the durations positive.
    int n = s_random ? s_random(3, 6) : 3 + static_cast<int>(lrand48() % 4);
    if (n < 3 || n > 6) n = 3;
    const float t = static_cast<float>(n);
    // The moves add up to zero, 20 up, 40 down and 20 up, so the cell does not drift over the
    // rounds. With n = 3 they take 3, 4 and 3 seconds, and the varying n keeps the cells from
    // swinging in step.
    node->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveBy::create(t, engine::Vec2(0, 20)), engine::MoveBy::create(t + 1, engine::Vec2(0, -40)),
        engine::MoveBy::create(t, engine::Vec2(0, 20)))));
}

// ---- star

void STARZoneItemController::logList(const Zone& zone, const std::vector<std::string>& list) const {
    engine::log("STARZoneItemController zoneid==%d,zoneIndex==%d", zone.id, zone.index);
    for (const std::string& value : list) engine::log("STARZoneItemController zoneData %s", value.c_str());
}

void STARZoneItemController::figures(const Zone& zone, long long* online, long long* low, std::string*,
                                     bool* maxIsText, long long* maxValue) const {
    *online = zone.ticketScore;
    *low = zone.betScore;
    *maxValue = zone.maxLoseScore;
    *maxIsText = false;
}

// Tests the raw index, since this game keeps the base artLevel without a clamp. Zone 11 therefore
// also reads its art from the list "zone11".
const char* STARZoneItemController::special(const Zone& zone) const {
    if (zone.index == 9 || zone.index == 10) return "layout/zonefriend.cce";
    if (zone.index == 11 || zone.index == 12) return "layout/zonematch.cce";
    return nullptr;
}

void STARZoneItemController::beforeCheck(const Zone& zone) {
    // The order is fixed by the hook: target, ratio, stake. Until a module sets the hook, the
    // press goes on without writing anything.
    if (s_writeSettings) s_writeSettings(zone.maxLoseScore, zone.betScore, zone.ticketScore);
}
