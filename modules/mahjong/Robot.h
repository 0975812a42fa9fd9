// Decisions of one computer-controlled chair.
#pragma once

#include "modules/mahjong/MJDefine.h"

class CGameLogical;

class Robot {
  public:
    Robot();
    void Init(CGameLogical* engine, BYTE chair);
    void SetAILevel(BYTE level) { m_aiLevel = level; }
    BYTE GetAILevel() const { return m_aiLevel; }
    BYTE GetChair() const { return m_chair; }

    // Suit to declare missing: the fewest tiles in hand, wan before tiao before tong.
    BYTE DingQue();
    // Answer to another chair's discard.
    int ChoosingCommon(bool pong, bool kong, bool win);
    // Answer after an own draw; sets the answer tile and position where needed.
    int ChoosingCommonAfterMo(bool concealedKong, bool addedKong, bool win);
    // Sets the answer tile and position of the discard.
    void ChoosingOutCard();

    BYTE GetOutCard() const { return m_outCard; }
    BYTE GetOutIndex() const { return m_outIndex; }
    const BYTE* GetLevels() const { return m_levels; }

    static BYTE DealWithOutXiangJinLevel(BYTE level, int seen, bool isPairTile);

  private:
    bool DingQueAI();
    bool TingHuAI();
    void BasicAI();
    BYTE GetOutCardSelectedIndex(BYTE card);
    void Choose(BYTE card);
    void FindShun(int suit);
    void FindSanZhang(int suit);
    void FindDui(int suit);
    void FindXiangJin(int suit);
    int SeenCount(BYTE card) const;
    int WallCount(BYTE card) const;
    int MeldCount(BYTE card) const;

    CGameLogical* m_engine;
    BYTE m_chair;
    BYTE m_aiLevel;
    BYTE m_outCard;
    BYTE m_outIndex;
    BYTE m_marks[45];
    BYTE m_levels[45];
    bool m_drawnInHand;  // the drawn tile is in the engine's suit list during a decision
};
