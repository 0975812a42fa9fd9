// The hold'em table: the room connection with its receipts and heartbeat, the room record and one
// seat record per player, seats around the table, the room, seat and notice messages, the dealer
// girl and tipping, and (DZPKGameNormalBetting.cpp) the betting controls, cards and pots.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/EventDispatcher.h"
#include "engine/Ref.h"
#include "engine/Types.h"
#include "framework/cce/CCEComponent.h"
#include "modules/holdem/DZPKDefine.h"
#include "modules/holdem/DZPKProtocol.h"

namespace engine {
// Pointers and WeakRef members are the only use of these engine types here, so declarations are
// enough; a source file that calls into a node, label or socket has to include the full header
// itself.
class Label;
class Node;
class Sprite;
class WebSocket;
namespace ui {
class ListView;
}
}  // namespace engine

struct Zone;
class DZPKPlayerSpriteController;

// State that belongs to the table as a whole, as opposed to PlayerInfo, which holds one seat. It
// mixes plain game values with WeakRef handles to the nodes that show them, so both halves have to
// be reset together when a hand is cleared.
struct RoomInfo {
    int zoneId = 0;
    std::string address;
    int seatCount = 6;
    // Fixed size: an index taken from a message must be checked against kMaxPots before it is used
    // here, and likewise against kMaxPublicCards for publicCards.
    int pots[dzpk::kMaxPots] = {};
    int callLevel = 0;
    std::vector<int> raiseAmounts;
    // Starts as zeros, while PlayerInfo::holeCards starts as -1, so one test for an untouched card
    // slot does not fit both arrays.
    int publicCards[dzpk::kMaxPublicCards] = {};
    int round = 0;
    int gameStatus = 0;
    int dealerSeat = 0;
    int thinkTime = 30;
    bool autoActions[3] = {false, false, false};
    int seatOffset = 0;
    engine::WeakRef<engine::Sprite> dealerButton;
    std::vector<engine::WeakRef<engine::Node>> publicCardNodes;
    std::vector<engine::WeakRef<engine::Node>> potNodes;
    engine::WeakRef<engine::ui::ListView> raiseList;
};

// One record per player, passed around by pointer. Code that keeps such a pointer depends on the
// record staying at its address until it is deleted.
struct PlayerInfo {
    int playerId = 0;
    std::string name;
    std::string nickname;
    std::string avatar;
    int gender = 0;
    int status = dzpk::ACTION_WAITING;
    int chips = 0;
    int holeCards[2] = {-1, -1};
    int roundChips = 0;
    int seat = 0;
    // Starts at -1, which is no valid index, while seat starts at 0; check for a negative value
    // before using it to index a list such as m_seatPositions.
    int displaySeat = -1;
    bool own = false;
    int playerStatus = 0;
    int pendingAction = 0;
    engine::WeakRef<engine::Node> seatNode;
    engine::WeakRef<engine::Node> chipBar;
    engine::WeakRef<engine::Node> thinkRing;
    // A raw pointer, unlike the three WeakRef members above it: nothing resets it when the
    // controller is destroyed, so it has to be cleared along with the seat's node.
    DZPKPlayerSpriteController* seatController = nullptr;
};

class DZPKGameNormalController : public cce::CCEController {
    CCE_DECLARE_CLASS(DZPKGameNormalController)
  public:
    ~DZPKGameNormalController() override;
    void onEnter() override;
    void onExit() override;

    void onInitData(Zone* zone, int roomId, std::string address);
    void onInitView();
    void onInitEvent();
    void onInitWebSocket(int zoneId);

    // The handlers below take a const rapidjson::Value&, which a Document also is, so they accept
    // the whole message or a part of it. Strings and values read from it live only as long as the
    // document; copy whatever must outlast the call.
    void onWebSocketMessage(rapidjson::Document& doc);
    void onWebSocketStatus(int state, engine::WebSocket* ws);

    PlayerInfo* Self();
    int getNumFromPlayerList(int id) const;
    void onSelfExit();
    void clearPlayer(PlayerInfo* record, bool remove);
    // Returns this controller and creates no PlayerInfo, despite the name.
    DZPKGameNormalController* createPlayerInfo() { return this; }
    void roomPlayerNotice(const std::string& text);
    void showClock(engine::Label* label);
    void putMessage();
    void showServerException();
    void onClock(float dt);

    // room, seat and notice messages
    void onRoomInfo(const rapidjson::Value& doc);
    void onPlayerJoinRoom(const rapidjson::Value& value, bool own, bool fromRoomInfo, bool animate);
    void onPlayerSitDown(const rapidjson::Value& doc);
    void onPlayerStandUp(const rapidjson::Value& doc);
    void onPlayerLeaveRoom(const rapidjson::Value& doc);
    void onAutoAddOn(const rapidjson::Value& doc);
    void onShowPlayerInfo(const rapidjson::Value& doc);
    void onRewardDealer(const rapidjson::Value& doc);
    void onServerNotice(const rapidjson::Value& doc);
    void onChating(const rapidjson::Value& doc);
    void onButton(const std::string& name);
    void onTouchEnded(const engine::Vec2& world);

    // betting, cards and pots
    void onPlayerActionTab(std::string tab, int action);
    void onAutoAction(int i);
    void onPlayerBetAction(const rapidjson::Value& doc);
    void onDealPrivateCard(const rapidjson::Value& doc);
    void onDealPublicCard(const rapidjson::Value& doc);
    void createPublicCard(const rapidjson::Value& doc);
    void createPotChip(const rapidjson::Value& doc, bool immediate);
    void onMergeChip(const rapidjson::Value& doc);
    void onMatchResult(const rapidjson::Value& doc);
    void onStartGame(const rapidjson::Value& doc);
    void onEndGame(const rapidjson::Value& doc);
    void createButtonSprite();
    void createChipBar(PlayerInfo* record);
    void clearPublicCard();
    void clearChip();
    // Static and a plain forward to dzpk::chipNumFormat, so chip amounts can be formatted without
    // a table instance.
    static std::string getChipNumFormat(int n) { return dzpk::chipNumFormat(n); }

    // Sends a text on the room connection; nothing once the table is left or failed.
    bool send(const std::string& text);

    // ---- state (public for the table's tests)
    bool m_gameRunning = false;
    engine::WeakRef<engine::Node> m_table;
    engine::WeakRef<engine::Node> m_playerInfoPopup;
    engine::WeakRef<engine::Label> m_clockLabel;
    std::vector<engine::Vec2> m_seatPositions;
    // The vector holds raw pointers, so clearing it frees no record. Once a record is deleted,
    // each copy of its pointer dangles, including m_self if it refers to the same record.
    std::vector<PlayerInfo*> m_players;
    // Null until a room record is assigned, so code that can run earlier has to test it.
    RoomInfo* m_room = nullptr;
    PlayerInfo* m_self = nullptr;
    bool m_chatOpen = false;
    engine::WeakRef<engine::Node> m_chatPanel;
    engine::WeakRef<engine::Sprite> m_girl;
    engine::WeakRef<engine::Node> m_girlPopup;
    std::vector<std::string> m_girlLines;
    bool m_leaving = false;
    dzpk::Heartbeat m_heartbeat;
    bool m_serverError = false;
    // Valid indexes are 0 to 9, and each entry is an empty string until it is filled.
    std::string m_cardTypeNames[10];
    int m_tipCount = 0;
    bool m_tipEnabled = true;
    engine::Size m_tableSize;
    engine::WebSocket* m_webSocket = nullptr;
    // Indexes 0 to 3 in this order; the names are strings because onPlayerActionTab takes its tab
    // by name.
    std::string m_tabs[4] = {"waitTab", "actionTab", "raiseTab", "sitTab"};
    engine::WeakRef<engine::Node> m_menuDialog;
    // Monotonic seconds of the 1 s clock (the heartbeat's time base).
    double m_monotonic = 0;

  private:
    int64_t now() const;
    engine::Node* named(const std::string& name) const;
    // The result points at the record itself, not a copy, so changes through it are lasting and it
    // must not be kept past the record's deletion.
    PlayerInfo* findPlayer(int id);
    engine::Vec2 seatPosition(const PlayerInfo* record) const;
    void placeSeat(PlayerInfo* record);
    // Every seated player's display seat again, after the own seat changed.
    void placeAllSeats();
    void deletePlayers();
    void playEffect(const std::string& path);
    void startThinkRing(PlayerInfo* record);
    void stopThinkRings();
    engine::Node* addCard(int card, const engine::Vec2& position);
    std::string resource(const std::string& key) const;
    engine::Node* controllerNode() const { return getOwner(); }
    void onBettingButton(const std::string& name);
    // The two action tags differ so that stopping one action by its tag leaves the other running.
    static constexpr int kNoticeActionTag = 4901;
    static constexpr int kJoinMoveTag = 4902;
    // The upper limit for seats, separate from RoomInfo::seatCount, which is the table's own
    // number and starts at 6.
    static constexpr int kMaxSeats = 10;
    Zone* m_zone = nullptr;
    int m_roomId = 0;
    bool m_entered = false;
    bool m_closed = false;  // left or failed: nothing more is sent or handled
    bool m_wonPotShown = false;
    engine::EventListenerTouchOneByOne* m_touchListener = nullptr;
};
