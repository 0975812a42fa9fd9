// The mahjong table on screen and the driver of its hand: the engine, three computer players,
// the view nodes, a one-second turn clock, and the result panel at the end.
#pragma once

#include "engine/EventDispatcher.h"
#include "engine/Scene.h"
#include "modules/mahjong/GameLogical.h"
#include "modules/mahjong/MJGameInfo.h"
#include "modules/mahjong/MJTableView.h"
#include "modules/mahjong/Robot.h"

enum DeskState {
    DESK_MO = 0,          // the current chair draws at the next tick
    DESK_BUSY = 1,        // nothing pending
    DESK_DINGQUE = 2,     // waiting for the user's missing suit
    DESK_AFTERMO = 3,     // the user's options after its own draw
    DESK_OUT = 4,         // the acting chair must discard
    DESK_ANSWER = 5,      // the user's answer to a discard
    DESK_CHOOSEGANG = 6,  // the user chooses the kong tile
    DESK_LOGIC = 7,       // an engine result waits to be shown
    DESK_OVER = 8,        // the hand is over
};

class GameDeskLayer : public engine::Layer, public GameLogicalOwner {
  public:
    static constexpr int kTurnSeconds = 30;
    // Null when fewer than three opponents are known.
    static GameDeskLayer* create();
    // Generator and clock of the tables created afterwards (null: the system's).
    static void setRandomSource(MJRandom* random, MJClock* clock);
    const char* kindName() const override { return "GameDeskLayer"; }

    void onEnter() override;
    void onExit() override;

    // ---- the view's entry points
    void ActionX();
    void ActionP();
    void ActionZG();
    void ActionMoG();
    void ActionH();
    void ActionDingQue(BYTE chair, BYTE suit);
    void Action_ChooseCard(BYTE chair, BYTE tile, BYTE position);
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    // ---- GameLogicalOwner
    void OnLogicOver() override;
    void OnGetExCard() override;

    DeskState GetDeskState() const { return m_state; }
    int GetTimer() const { return m_timer; }
    BYTE GetActChair() const { return m_actChair; }
    CGameLogical* GetLogic() { return &m_logic; }
    const PLAYER& GetPlayer(int i) const { return m_players[i]; }
    MyCardsBatch* GetMyCards() const { return m_myCards; }
    DeskCardsBatchNode* GetDeskCards() const { return m_deskCards; }
    ActionBatchNode* GetActions() const { return m_actions; }
    MarkBatchNode* GetMarks() const { return m_marks; }
    GameTimerSprite* GetTimerSprite() const { return m_timerSprite; }
    BYTE GetAILevel() const { return m_aiLevel; }

  private:
    friend struct MJDeskTestAccess;
    GameDeskLayer(MJRandom* random, MJClock* clock);
    bool initWithPlayers(const PLAYER opponents[3]);

    void DealAllCardAction();
    void undateState(float dt);
    void SetDeskState(DeskState state);
    void SetTimer(int seconds);
    void Action_Mo();
    void Process_AfterMoPlayerChoose(BYTE chair);
    void Action_ChooseOutCard(BYTE chair, BYTE tile, BYTE position);
    void Action_ChooseMoGCard(BYTE chair, BYTE tile);
    void OutCardActionForce();
    void Process_LogicOver();
    void DrawLastAction();
    void DrawHu();
    void DrawTableCards();
    void DrawHands();
    void ShowCardNo13(BYTE chair);
    void ShowAirDiscard();
    bool Send(BYTE chair, int command, BYTE arg);
    bool IsOver() const;
    void GameOver();
    void playEffect(const std::string& path);

    MJRandom* m_random;
    DeskState m_state = DESK_BUSY;
    int16_t m_timer = 0;
    BYTE m_actChair = 0;
    CGameLogical m_logic;
    PLAYER m_players[4];
    int m_userType[4] = {};
    DeskCardsBatchNode* m_deskCards = nullptr;
    GameTimerSprite* m_timerSprite = nullptr;
    ActionBatchNode* m_actions = nullptr;
    MarkBatchNode* m_marks = nullptr;
    MyCardsBatch* m_myCards = nullptr;
    Robot m_robots[3];
    BYTE m_aiLevel = 4;
    bool m_huDrawn[4] = {};
    bool m_userNotice = false;
    bool m_robbableKong = false;
    bool m_dealt = false;
};
