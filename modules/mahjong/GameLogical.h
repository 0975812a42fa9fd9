// Rules engine of one blood-battle Sichuan mahjong hand for four chairs.
#pragma once

#include "modules/mahjong/MJDefine.h"
#include "modules/mahjong/MJRandom.h"
#include "modules/mahjong/MJSuitTable.h"

// The table that drives the engine; told after each processed command.
class GameLogicalOwner {
  public:
    // The engine holds its owner as a raw pointer and its own destructor is defaulted, so
    // destroying an engine leaves the owner alive.
    virtual ~GameLogicalOwner() = default;
    virtual void OnLogicOver() = 0;
    // The user has been dealt an arranged start.
    virtual void OnGetExCard() = 0;
};

// The deck is used up from the front, with pos dividing the tiles handed out from those still to
// come. After the deal pos is 53, four hands of 13 plus the banker's extra tile, which leaves 55
// to draw.
struct CARD_BUF {
    // Dealt tiles stay in the array and only pos moves, so arranging and shuffling must be
    // finished before the first tile is taken.
    BYTE cards[MJ_DECK_SIZE];
    BYTE pos;  // next tile to draw, 0-108
};

// Keeps the whole state of a hand by value, apart from three borrowed pointers: the random source,
// the clock and the owner. These must outlive their use by the engine. A caller sets the rules
// with OnInit, picks the banker with OnTableStatusToPlaying and starts the hand with
// OnSceneStatusToPlaying; the players' commands then come in through OnGameMessage.
class CGameLogical {
  public:
    // A generator of this type fills m_taCards and returns how many leading entries are valid,
    // with 0 for no arrangement. As a member pointer it has to be called on an engine, as in
    // (this->*generator)().
    typedef int (CGameLogical::*TAFunc)();

    // Null selects the system source or clock, and SetRandom and SetClock treat null the same way.
    // Both pointers are therefore set from construction on and are used without a test.
    explicit CGameLogical(MJRandom* random = nullptr, MJClock* clock = nullptr);
    ~CGameLogical() = default;
    // Copying is memberwise: the copy has its own deck, hands and scores but shares the random
    // source, clock and owner. Starting a hand on a copy therefore advances the same random
    // sequence and notifies the same owner, unless SetOwner(nullptr) is called on it first.
    CGameLogical(const CGameLogical&) = default;
    CGameLogical& operator=(const CGameLogical&) = default;

    void SetRandom(MJRandom* random);
    void SetClock(MJClock* clock);
    // Null is allowed here, since the deal tests the pointer before it notifies.
    void SetOwner(GameLogicalOwner* owner) { m_owner = owner; }
    GameLogicalOwner* GetOwner() const { return m_owner; }

    // ---- tiles and suit lists ----
    static BYTE GetCardType(BYTE card);
    // Gives the rank 1 to 9, or -1 for a code above 26. That -1 is what makes the rank tests below
    // false for honour codes.
    static int GetCardValue(BYTE card);
    static bool IsYaoJiu(BYTE card);
    static bool Is258(BYTE card);
    static bool Is456(BYTE card);
    static bool IsYaoQi(BYTE card);
    static bool IsZiPai(BYTE card);
    static bool IsFeng(BYTE card);
    static bool IsDragon(BYTE card);
    // Goes to the chair one lower; adding 3 instead of subtracting 1 avoids a negative remainder.
    // Chair 0 gives 3 and chair 2 gives 5 % 4 = 1.
    static BYTE AntiClock(BYTE chair) { return static_cast<BYTE>((chair + 3) % 4); }
    // Counts the steps upward from a to b, with the added 4 keeping the sum positive. From 3 to 1
    // it is (1 - 3 + 4) % 4 = 2, and a chair to itself is 0.
    static BYTE ChairTo(BYTE a, BYTE b) { return static_cast<BYTE>((b - a + 4) % 4); }

    static void ListInsert(BYTE* list, BYTE card);
    static void ListDelete(BYTE* list, BYTE card);
    // The result is the number of copies, not a position, so 0 means the tile is absent.
    static int ListFind(const BYTE* list, BYTE card);
    // Expects the tiles alone; for a suit list, pass the address just after the count byte.
    static void ListSort(BYTE* body, int count);
    // Returns 1 if anything was replaced and 0 if not, whatever the number of entries changed.
    // With once set, only the first match is replaced.
    static int ReplaceCardFromBuf(BYTE* buffer, int length, BYTE find, BYTE replace, bool once);
    static bool CheckTACard(const BYTE* tiles, int length);

    // ---- start of a hand ----
    int OnInit(bool missingSuit, bool minThreeFan, bool selfDrawBonus, int guaFengXiaYu);
    // Call this before OnSceneStatusToPlaying, because the deal gives the fourteenth tile to the
    // banker and the first turn belongs to that chair.
    void OnTableStatusToPlaying();
    int OnSceneStatusToPlaying(int, int);
    void InitData();
    void DealAllCardEx(int, int);
    void WashCard(int count, BYTE variant);
    void ResetTACardBuf(int count);

    // The generators write only m_taCards and leave the deck alone. They return at most 12 tiles,
    // so at least one of the thirteen tiles of chair 0 comes from the shuffle.
    int TAQingYiSe();
    int TAYaoJiu();
    int TAQiDui();
    int TAQingPeng();
    int TAJiangPeng();
    int TALongQiDui();
    int TAQingQiDui();
    int TAQingYaJiu();

    // ---- commands ----
    // Returns true when the command changed the table (a false win claim included).
    bool OnGameMessage(BYTE chair, int command, const void* data, int length);

    // ---- win rules ----
    int JudgeHu(BYTE chair);
    int JudgeHuType(BYTE chair);
    int JudgeFan(BYTE chair);
    void InitHuList(BYTE chair);
    void SetHuList(BYTE chair);
    bool IsInHuList(BYTE chair, BYTE card) const;
    int JudgeDajiao(BYTE chair);
    int JudgeHuaZhu(BYTE chair);

    bool Judge32(BYTE chair);
    bool JudgeQiQiaoDui(BYTE chair);
    bool JudgePengPengHu(BYTE chair);
    int JudgeGen(BYTE chair);
    bool JudgeQingYiSe(BYTE chair);
    bool JudgeYaoJiuHu(BYTE chair);
    bool Judge258(BYTE chair);
    bool JudgeQueYimen(BYTE chair);
    bool IsShunInStandCards(BYTE chair) const;

    // The list rules, by backtracking on one sorted suit list (count byte first).
    static int ListJudgeNormal32(const BYTE* list, BYTE& pair);
    static int ListJudgePengPeng(const BYTE* list, BYTE& pair);
    static bool ListJudgeDui(const BYTE* list);
    static int ListJudgeYaoJiu(const BYTE* list);

    // Shape of one suit list, from the lookup table or (when off) from the list rules.
    MJSuitShape SuitShapeOf(const BYTE* list, int suit) const;
    void SetUseSuitTable(bool on) { m_useSuitTable = on; }
    bool GetUseSuitTable() const { return m_useSuitTable; }

    // ---- settlement ----
    int ScoreOneHuCal(BYTE chair, BYTE payer);
    void HandleZhaHu(BYTE chair);
    void HandleSetOver();

    static int HuAmount(int fan);

    // ---- accessors ----
    int GetPhase() const { return m_phase; }
    BYTE GetCurChair() const { return m_curChair; }
    BYTE GetBanker() const { return m_banker; }
    BYTE GetLastOutChair() const { return m_lastOutChair; }
    BYTE GetLastOutCard() const { return m_lastOutCard; }
    BYTE GetLastAction() const { return m_lastAction; }
    const PLAYER_DATA* GetPlayerData() const { return m_player; }
    // Writes through this pointer bypass the engine's own list functions, so the caller must keep
    // each count byte and the ascending order correct.
    PLAYER_DATA* GetPlayerData() { return m_player; }
    const STAND_CARD* GetStandCard() const { return m_stand; }
    // The mask folds any chair number into 0-3, so 4 reads chair 0. Accessors that return a whole
    // array leave the range check to the caller.
    const BYTE* GetChooseBuf(BYTE chair) const { return m_choose[chair & 3]; }
    const DING_QUE* GetDingQue() const { return m_dingQue; }
    const BYTE* GetTableCards(BYTE chair) const { return m_tableCards[chair & 3]; }
    BYTE GetNumTableCards(BYTE chair) const { return m_numTableCards[chair & 3]; }
    const HU_LIST* GetHuList(BYTE chair) const { return &m_huList[chair & 3]; }
    const HU_CURT* GetHuCurt() const { return m_huCurt; }
    const CARD_BUF* GetCardBuf() const { return &m_deck; }
    const GangMine_SUIT* GetGangMine() const { return &m_gangMine; }
    const BYTE* GetTACardBuf() const { return m_taCards; }
    BYTE GetVariant() const { return m_variant; }
    int GetTAFuncCount() const { return m_taCount; }
    // The index is not checked and must be from 0 to GetTAFuncCount() - 1.
    TAFunc GetTAFunc(int index) const { return m_taFuncs[index]; }
    // The slot picked by the latest deal, or -1 before any. Different slots can hold the same
    // generator: 0, 3 and 6 are all TAQingYiSe.
    int GetLastTAIndex() const { return m_lastTAIndex; }

    bool IsMissingSuitMode() const { return m_missingSuit != 0; }
    BYTE GetMinFan() const { return m_minFan; }
    bool IsHuChair(BYTE chair) const { return m_won[chair & 3] != 0; }
    BYTE GetNumWinners() const { return m_numWinners; }
    BYTE GetFalseClaims(BYTE chair) const { return m_zhaHuCount[chair & 3]; }
    BYTE GetGenCount(BYTE chair) const { return m_genCount[chair & 3]; }
    BYTE GetPairCard(BYTE chair) const { return m_pairCard[chair & 3]; }
    bool GetFanCapped() const { return m_fanCapped; }
    BYTE GetDrawCount(BYTE chair) const { return m_drawCount[chair & 3]; }
    bool IsFirstRound() const { return m_firstRound != 0; }
    bool IsAfterGang() const { return m_afterGang; }
    bool IsQiangGang() const { return m_qiangGang; }
    BYTE GetHuaZhuCount() const { return m_numHuaZhu; }
    BYTE GetNoTingCount() const { return m_numNoTing; }

    const Score_Struct* GetScore() const { return m_scores; }
    BYTE GetNumFan(BYTE chair) const { return m_numFan[chair & 3]; }
    BYTE GetDaJiaoFan(BYTE chair) const { return m_daJiaoFan[chair & 3]; }
    const int* GetGangScore();
    int GetGangMatrix(BYTE x, BYTE y) const { return m_gangScore[x & 3][y & 3]; }
    const int* GetHuaZhuScore() const { return m_huaZhuScore; }
    const int* GetDaJiaoScore() const { return m_daJiaoScore; }
    const int* GetSetWinScore() const { return m_setWinScore; }
    const int* GetSetLoseScore() const { return m_setLoseScore; }
    const int* GetZiMoScore() const { return m_ziMoScore; }
    const int* GetLastGangScore() const { return m_lastGangScore; }
    const int* GetLastHuScore() const { return m_lastHuScore; }
    const int* GetWriteScore() const { return m_writeScore; }
    BYTE GetEndReason() const { return m_endReason; }

  private:
    friend struct MJTestAccess;

    void InitRawData();
    long Rand() { return m_random->Rand(); }

    // play
    void SceneStatusToPhasePlaying();
    void DealCard(BYTE chair);
    void ExamineDraw(BYTE chair);
    bool HandleDingQue(BYTE chair, BYTE suit);
    bool HandleOutCard(BYTE chair, BYTE position);
    bool HandlePass(BYTE chair);
    bool HandleChooseAnGang(BYTE chair, BYTE card);
    bool HandleChooseMingGangM(BYTE chair, BYTE card);
    bool HandleHuZiMo(BYTE chair);
    bool HandleAnswer(BYTE chair, int command);
    void HandleChooseResult();
    void HandleChoosePeng(BYTE chair);
    void HandleChooseMingGangC(BYTE chair);
    void ResolveQiangGang();
    void ResolveDianPao();
    void NextChairDraw(BYTE after);
    BYTE NextPlayChair(BYTE after) const;
    void SetWon(BYTE chair);
    bool AnyAnswerPending() const;
    // The chair is not masked here, so it must be 0-3. The 4 is the length of one m_choose row.
    void ClearChoose(BYTE chair) { std::memset(m_choose[chair], 0, 4); }
    void PutLastOutOnTable();
    bool RemoveFromHand(BYTE chair, BYTE card);
    void AddToHand(BYTE chair, BYTE card);
    int CountInHand(BYTE chair, BYTE card) const;
    int CountInStand(BYTE chair, BYTE card) const;
    BYTE CardAtPosition(BYTE chair, BYTE position) const;
    bool OfferDiscardWin(BYTE chair, BYTE card);
    bool AfterGangFor(BYTE chair) const;
    void AddStand(BYTE chair, BYTE kind, BYTE source, BYTE claimed, BYTE card);

    // win rules
    void HandShapes(BYTE chair, MJSuitShape* shapes) const;
    int HuTypeOf(BYTE chair, const MJSuitShape* shapes);
    int JudgeHuShapes(BYTE chair, const MJSuitShape* shapes);
    bool IsHuaZhuShapes(BYTE chair, const MJSuitShape* shapes) const;
    BYTE StandSuitMask(BYTE chair) const;
    void AddHuItem(BYTE chair, BYTE item);
    void BuildHuList(BYTE chair, bool withFan);

    // settlement
    void PayGang(BYTE maker, int command, BYTE discarder);
    void PassGangScore(BYTE maker, BYTE winner);
    void PayHu(BYTE winner, BYTE payer, int amount);
    void CalcHuScore();
    void CalcNoCardScore();
    void ScoreNoCardBloodCal();
    void WriteScore();

    MJRandom* m_random;
    MJClock* m_clock;
    GameLogicalOwner* m_owner = nullptr;
    bool m_useSuitTable = true;

    // rule switches
    int m_bloodBattle = 1;
    // The rule switches outlast a hand: InitData leaves them alone, and OnInit is needed again
    // only to change them.
    int m_guaFengXiaYu = 1;
    int m_selfDrawBonus = 0;
    int m_minThreeFan = 0;
    // Read once the tiles are dealt: nonzero makes the hand wait in the missing-suit phase, zero
    // goes straight on to play.
    int m_missingSuit = 0;
    // OnInit keeps this in step with m_minThreeFan: 3 when that is set, otherwise 1.
    BYTE m_minFan = 1;

    // deck and deal
    CARD_BUF m_deck;
    // Valid up to the count the generator returned, with MJ_NO_CARD behind it. The contents stay
    // readable after the deal, until the next InitData.
    BYTE m_taCards[MJ_TA_LEN];
    TAFunc m_taFuncs[MJ_TA_FUNCS];
    int m_taCount = 0;
    int m_lastTAIndex = -1;
    // Each deal sets this to 0. With MJ_NO_CARD, WashCard would shuffle the whole deck, arranged
    // tiles included.
    BYTE m_variant = MJ_NO_CARD;

    // table
    int m_phase = 0;
    BYTE m_curChair = 0;
    BYTE m_banker = 0;
    PLAYER_DATA m_player[MJ_CHAIRS];
    STAND_CARD m_stand[MJ_CHAIRS];
    HU_CURT m_huCurt[MJ_CHAIRS];
    DING_QUE m_dingQue[MJ_CHAIRS];
    BYTE m_choose[MJ_CHAIRS][4];
    GangMine_SUIT m_gangMine;
    HU_LIST m_huList[MJ_CHAIRS];
    BYTE m_tableCards[MJ_CHAIRS][MJ_TABLE_CARDS];
    BYTE m_numTableCards[MJ_CHAIRS];
    // MJ_NO_CARD also marks a missing chair in these fields, because 0 is both a valid chair and a
    // valid tile.
    BYTE m_lastOutChair = MJ_NO_CARD;
    BYTE m_lastOutCard = MJ_NO_CARD;
    BYTE m_lastAction = 0;

    // answers to the tile in the air
    BYTE m_answerCode = 0;
    BYTE m_answerChair = MJ_NO_CARD;
    BYTE m_numHuChairs = 0;
    // Three slots suffice, since the chair that put the tile in the air leaves three others to win
    // on it.
    BYTE m_huChairs[3];

    // an added kong that may be robbed
    bool m_qiangGang = false;
    BYTE m_qiangGangCard = MJ_NO_CARD;
    BYTE m_qiangGangChair = MJ_NO_CARD;

    // the discard that follows a kong
    bool m_afterGang = false;
    BYTE m_afterGangCard = MJ_NO_CARD;
    BYTE m_afterGangChair = MJ_NO_CARD;
    BYTE m_afterGangKind = 0;
    int m_afterGangScore = 0;
    bool m_gangPassed = false;  // the latest kong's money has gone to a winner

    BYTE m_gangFlower = 0;  // the drawn tile replaces a kong
    BYTE m_firstRound = 0;
    BYTE m_drawCount[MJ_CHAIRS];

    BYTE m_won[MJ_CHAIRS];
    BYTE m_genCount[MJ_CHAIRS];
    BYTE m_pairCard[MJ_CHAIRS];
    BYTE m_zhaHuCount[MJ_CHAIRS];
    bool m_fanCapped = false;

    BYTE m_endReason = MJ_END_NONE;
    BYTE m_numHuaZhu = 0;
    BYTE m_numNoTing = 0;
    BYTE m_numWinners = 0;

    // scores
    int m_huaZhuScore[MJ_CHAIRS];
    int m_daJiaoScore[MJ_CHAIRS];
    int m_ziMoScore[MJ_CHAIRS];
    int m_gangScore[MJ_CHAIRS][MJ_CHAIRS];
    int m_gangRow[MJ_CHAIRS];
    int m_lastGangScore[MJ_CHAIRS];
    int m_lastHuScore[MJ_CHAIRS];
    int m_setWinScore[MJ_CHAIRS];
    int m_setLoseScore[MJ_CHAIRS];
    int m_writeScore[MJ_CHAIRS];
    Score_Struct m_scores[MJ_CHAIRS];
    BYTE m_numFan[MJ_CHAIRS];
    BYTE m_daJiaoFan[MJ_CHAIRS];
};
