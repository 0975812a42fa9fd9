// The Doudizhu table: seats, hand, buttons and labels, driven by the room messages the table
// scene hands over; the two rule variants override the card-rule parts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/CCEManager.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/Types.h"
#include "modules/ddz_classes/GameConfig.h"
#include "modules/ddz_classes/protocol/RoomMessage.pb.h"

namespace engine {
class Sprite;
}  // namespace engine
class GameBarLayer;

// A seat record owned by an avatar button (its user object).
class PlayerRecord : public engine::Ref {
  public:
    static PlayerRecord* create(const Player& p);
    // onEndGame reads sex from this copy; the value 1 stands for a woman there.
    Player player;
};

class BaseGameLayer : public engine::Layer {
  public:
    ~BaseGameLayer() override;
    void onEnter() override;
    void onExit() override;

    virtual void refreshTicket(bool show);
    virtual void createSelf();
    virtual void onEndGame(const protocol::RCardEndResult& result);
    virtual void onRobEndResult(const protocol::RRobEndResult& result);
    // onDizhuchupai passes leads as true to open the landlord's first turn.
    virtual void doCardAction(int seat, bool leads);
    virtual void onCardActionResult(const protocol::RCardActionResult& result);
    virtual void onReconnectResult(const protocol::RReconnectResult& result);
    virtual void onGameMessage(const protocol::RGameMessage& message);
    virtual void chuCallback(engine::Ref* sender);
    virtual void passCallback(engine::Ref* sender);
    virtual void tishiCallback(engine::Ref* sender);
    // The next seat sits on the right of the screen and is the one asked after this seat while
    // calling.
    virtual int caclNextPosition(int seat);
    virtual int caclPrevPosition(int seat);
    virtual void sortAllCards(int mode);
    virtual void initGameBar();
    virtual void startGame(int dubo);
    virtual void restart();

    int caclPosition(int seat) const;

    // Called by the scene.
    void onRoomEnter(const protocol::REnterResult& result);
    void onPlayerEnter(const protocol::RPlayerJoin& join);
    void onPlayerLeave(const protocol::RPlayerLeave& leave);
    // False, with the table unchanged, for a deal it cannot play: other than 17 cards, or a code
    // that names no card. The scene then leaves the room.
    bool onBeginGame(const protocol::RBeginCardResult& result);
    void onDuboResult(const protocol::RDuboResult& result);
    void onRobResult(const protocol::RRobActionResult& result);
    void onDoubleResult(const protocol::RDoubleResult& result);
    void onDizhuchupai(const protocol::RDizhuChupai& message);
    void onRobotNotify(const protocol::RRobotNotify& message);
    void removeLoading();
    void updateButtonStart();
    void updateButtonNone();
    void updateButtonDubo(int stage);
    void refreshCoin();
    void refreshBet();
    // The landlord is known: the stake doubles when it is the player, and the own avatar shows the
    // role. True (with the avatar's place) when the avatar was there to replace.
    bool takeLandlord(int seat, engine::Vec2* avatarAt = nullptr);
    void enableButton();

    // Called by widgets.
    void avatarCallback(engine::Ref* sender);
    void changetable();
    void tuoguanCallback();
    std::vector<engine::Rect> getCardVect() const;
    bool existCard(int slot) const;
    void deleteNorules();
    void startCallback(engine::Ref* sender);
    void mingpaiCallback(engine::Ref* sender);
    void duboCallback(engine::Ref* sender);

    // Calling, doubling, turns (shared by the variants).
    void doRobAction(int seat);
    void robCallback(engine::Ref* sender);
    void doubleCallback(engine::Ref* sender);
    void nodoubleCallback(engine::Ref* sender);
    void quxiaotuoguanCallback(engine::Ref* sender);
    void onExcitingEnd();
    void doDraw();
    // Type 0 is a pass; caclCardTypeEffect knows types 1 to 13.
    void checkCardType(int seat, const std::vector<int>& cards, int type, bool leads, int wild);
    std::string caclCardTypeEffect(int type, const std::vector<int>& cards, int wild);
    // The delta is negative when cards are played and positive when the seat receives some.
    void sortOtherCard(int seat, int delta);
    // The tens digit is the number of cards left, the units digit is 1 for a woman: 21 is a woman
    // with two cards.
    void alertCallback(int value);
    void enterTuoguan();
    void onRemoveMessage();
    void onCardMoveDone(engine::Node* node);
    std::string voicePrefix(int seat) const;
    // Adds an action text picture at a side's place.
    void addActionText(const std::string& frame, int side);
    void removeActionTexts(std::initializer_list<int> tags);
    // The cards to beat: the previous seat's last play, else the next seat's.
    const std::vector<int>& target() const { return lastPrev_.empty() ? lastNext_ : lastPrev_; }
    bool leadsFreely() const { return lastPrev_.empty() && lastNext_.empty(); }
    void showRolePictures(bool cloud);
    // The y value is an offset from the top edge, negative downwards.
    void showBottomCards(const protocol::RCards& dipai, float y);
    void showBottomMultiplier(int dipaibet);

    // End of a hand.
    void updateSelfRestore();
    void updatePlayerScore();
    void updateOtherPlayerAfterEnd(int seat, int64_t score);
    void showWins(int count);
    void showWeeklyWins(int multiple);
    void onContinueGame(engine::Ref* sender);
    void shareSnapshot(engine::Ref* sender);
    bool isAutoPlay() const { return autoPlay_; }
    bool isCalled() const { return called_; }
    // Set by onEndGame and read by restart, which then holds back the start button.
    bool isPopupPending() const { return popupPending_; }
    int getPopupKind() const { return popupKind_; }
    int64_t getPopupValue() const { return popupValue_; }
    const std::vector<int>& getLastPrev() const { return lastPrev_; }
    const std::vector<int>& getLastNext() const { return lastNext_; }

    // Rule-dependent parts shared by the variants; wild <= 0 plays the classic rules.
    void ruleSortAllCards(int mode, int wild, float dropDelay, bool wildFirst);
    void ruleDoCardAction(int seat, bool leads, int wild);
    void ruleChu(int wild);
    void ruleTishi(int wild);
    void ruleCardActionResult(const protocol::RCardActionResult& result, int wild);
    void ruleBottomCards(const protocol::RRobEndResult& result);
    void ruleReconnectHand(const protocol::RReconnectResult& result);
    void ruleShowLastAction(const protocol::RReconnectResult::RCardAction& action, bool showCards, int wild);
    std::vector<int> raisedCodes() const;
    bool canPlay(const std::vector<int>& codes, int wild) const;

    bool isQuitting() const { return quitting_; }
    void setQuitting(bool q) { quitting_ = q; }
    bool isPlaying() const { return playing_; }

    // State, read by tests and the widgets.
    Zone* getZone() const { return zone_; }
    int getRoomId() const { return roomId_; }
    int getOwnSeat() const { return ownSeat_; }
    int getTableId() const { return tableId_; }
    int getMultiple() const { return multiple_; }
    int getLandlord() const { return landlord_; }
    const int* getHand() const { return hand_; }
    const int* getCardCounter() const { return counter_; }
    bool isShown() const { return shown_; }
    // An invalid seat gives 0, the same as a seat without a stored user.
    int getSeatUserId(int seat) const { return seat >= 0 && seat < 3 ? seatUserId_[seat] : 0; }
    bool isSeatMale(int seat) const { return seat >= 0 && seat < 3 ? seatMale_[seat] : true; }
    engine::Node* getOwnCardsNode() const { return ownCards_; }
    engine::Node* getLeftCardsNode() const { return leftCards_; }
    engine::Node* getRightCardsNode() const { return rightCards_; }
    engine::Node* getButtonMenu() const { return buttonMenu_; }
    engine::Node* getAvatarMenu() const { return avatarMenu_; }
    engine::Node* getInfoNode() const { return infoNode_; }

    // Guards the three-element seat arrays against seat numbers taken from messages.
    static bool validSeat(int seat) { return seat >= 0 && seat <= 2; }
    // A missing or non-positive stake counts as 1.
    static int stakeOf(bool has, int dubo) { return has && dubo > 0 ? dubo : 1; }

  protected:
    BaseGameLayer();
    bool initTable(Zone* zone, int roomId, int matchId);
    void initPlayerAndCard();
    void initTime();
    void createButton();
    void createOtherPlayer(int seat, const Player& player);
    void deleteOtherPlayer(int seat);
    // The avatar, ready hand, name and coins of one side.
    void removeSideWidgets(bool left);
    void updateOtherPlayerBeforeRob(int seat);
    void updateSelfBeforeStart();
    void updateSelfBeforeRob();
    void onUpdateSystemTimer(float dt);
    void onCardAnimate(int n);
    void onCardAnimateSide(int n, bool left);
    static Player playerOf(const protocol::RPlayerJoin& join);
    // Can be null; callers test the result before using it.
    GameBarLayer* gameBar() const;
    // Callers allocate the message with new and leave it alone after this call.
    void send(protocol::RMessageWrapper* message);
    void pressSound();
    engine::MenuItem* makeButton(int tag, const engine::Vec2& at, int z);
    engine::Sprite* layoutCardsStep(int n);

    // True while the robbing music plays, so a second rob does not start it again.
    bool excitingMusic_ = false;
    bool playing_ = false;
    // Own cards carry tags from 800, the left player's card backs from 700 and the right player's
    // from 600, one tag per slot.
    engine::Node* ownCards_ = nullptr;
    engine::Node* leftCards_ = nullptr;
    engine::Node* rightCards_ = nullptr;
    // Tags in use: 430 and 431 for calling, 440 to 442 for a turn, 447 and 448 for doubling, 449
    // for leaving auto-play.
    engine::Menu* buttonMenu_ = nullptr;
    // The left avatar button has tag 414, the right one 415.
    engine::Menu* avatarMenu_ = nullptr;
    engine::Node* infoNode_ = nullptr;
    engine::Sprite* tableCenter_ = nullptr;
    engine::Node* expressionNode_ = nullptr;
    // May be null; ticket and maximum loss then count as 0.
    Zone* zone_ = nullptr;
    int roomId_ = 0;
    int matchId_ = 0;
    bool shown_ = false;
    // Holds the low 32 bits of the user id, which is also what the chat handler compares.
    int seatUserId_[3] = {0, 0, 0};
    bool seatMale_[3] = {true, true, true};
    // Room for seventeen dealt cards and the landlord's three extra ones; doDraw resets the slots
    // to 0.
    int hand_[20] = {};
    bool autoPlay_ = false;
    int tableId_ = 0;
    int ownSeat_ = 0;
    // Starts at 15, or 75 when showHandStart_ is set, and is multiplied by robs, the own doubling,
    // the bottom cards and bombs.
    int multiple_ = 15;
    // Once true, a further yes is a rob, which doubles multiple_, and no longer a first call.
    bool called_ = false;
    // A seat number, or -1 while no landlord is known.
    int landlord_ = -1;
    bool showHandStart_ = false;
    // Slots 0 to 12 are ranks, slot 13 is card code 53 and slot 14 is code 54.
    int counter_[15] = {};
    // Last plays of the previous and next seat; both empty means the player may lead freely.
    std::vector<int> lastPrev_;
    std::vector<int> lastNext_;
    bool popupPending_ = false;
    // 1 announces a row of wins and 2 a new highest multiple; popupValue_ holds the number to
    // show.
    int popupKind_ = 0;
    int64_t popupValue_ = 0;
    bool quitting_ = false;
};
