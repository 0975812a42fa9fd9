// View nodes of the mahjong table: tiles, the user's hand, the other chairs' tiles, the action
// buttons, the players' marks and the turn clock.
#pragma once

#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "modules/mahjong/MJDefine.h"

class GameDeskLayer;
class MJRandom;

// Frame of the sprite sheet, or nothing when the sheet lacks it.
bool mjSetFrame(engine::Sprite* sprite, const std::string& name);

// Base of the tile sprites. The constructor is protected, so instances come from the create
// functions. m_card starts as MJ_NO_CARD, which lets code tell a sprite that has been given no
// tile from one that has.
class MJCardSprite : public engine::Sprite {
  public:
    static MJCardSprite* create(const std::string& frameName);
    const char* kindName() const override { return "MJCardSprite"; }
    // Virtual so that a call through an MJCardSprite pointer reaches the override in MyCardSprite.
    // A new subclass that must react to a change of face has to override it with this exact
    // signature.
    virtual void setDisplayFrameName(const std::string& name);
    BYTE m_card = MJ_NO_CARD;
    BYTE m_position = 0;

  protected:
    MJCardSprite() = default;
};

class MyCardSprite : public MJCardSprite {
  public:
    static MyCardSprite* create(const std::string& frameName);
    const char* kindName() const override { return "MyCardSprite"; }
    void setDisplayFrameName(const std::string& name) override;
    void onTouchIn();
    void onTouchOut();
    void onTouched();
    bool isRaised() const { return m_raised; }

  private:
    MyCardSprite() = default;
    bool m_raised = false;
    engine::Vec2 m_rest;
};

// Created without a frame name, unlike the two sprite classes above: the tile to display comes in
// later through showCard. m_face is null at construction, so it must not be followed before it has
// been set.
class OutCardSprite : public MJCardSprite {
  public:
    static OutCardSprite* create();
    const char* kindName() const override { return "OutCardSprite"; }
    void showCard(BYTE card);
    MJCardSprite* m_face = nullptr;

  private:
    OutCardSprite() = default;
};

// The user's hand.
class MyCardsBatch : public engine::Node {
  public:
    static constexpr int kHandSprites = 15;
    // Hand sprites take indexes 0 to 14, so index 15 lies just past them. A vector indexed with
    // kDrawn therefore needs at least 16 entries.
    static constexpr int kDrawn = 15;  // index of the drawn-tile sprite
    static MyCardsBatch* create(GameDeskLayer* desk);
    const char* kindName() const override { return "MyCardsBatch"; }

    void SetMyCard(const PLAYER_DATA* data);
    void OutCardActive(const PLAYER_DATA* data);
    void MoCardActive(const PLAYER_DATA* data);
    void setMoCard(BYTE tile);
    void SetHU(BYTE tile);
    void SetLIANG();
    void setEnableCard();
    // The 4 in the parameter is not enforced, since the array arrives as a plain pointer. The
    // caller has to supply four readable bytes.
    void ChooseCardAfterAction(const BYTE candidates[4]);
    MyCardSprite* GetForceOutCard();
    // Stores the suit and does nothing else. Sprites already on screen do not change until some
    // other method runs and reads m_missingSuit.
    void setMissingSuit(BYTE suit) { m_missingSuit = suit; }

    // Touch points come in world coordinates while hit() expects local ones, so they must be
    // converted before a tile is looked up.
    bool touchBegan(const engine::Vec2& world);
    void touchMoved(const engine::Vec2& world);
    void touchEnded(const engine::Vec2& world);
    void touchCancelled();

    // Gives out the live vector, not a copy. Iterators kept by a caller become invalid if the
    // hand's vector is later resized or rebuilt.
    const std::vector<MyCardSprite*>& cards() const { return m_cards; }
    const std::vector<MyCardSprite*>& selectable() const { return m_selectable; }
    MyCardSprite* selected() const { return m_selected; }
    MJCardSprite* dragged() const { return m_drag; }
    int mode() const { return m_mode; }
    float tileWidth() const;

  private:
    MyCardsBatch() = default;
    MyCardSprite* hit(const engine::Vec2& local) const;
    void select(MyCardSprite* sprite);

    GameDeskLayer* m_desk = nullptr;
    // Plain pointers: clearing or destroying these vectors does not destroy the sprites they point
    // to.
    std::vector<MyCardSprite*> m_cards;
    std::vector<MyCardSprite*> m_selectable;
    int m_mode = 0;
    BYTE m_missingSuit = MJ_NO_CARD;
    // Both pointers are null while nothing is selected or dragged, so callers of selected() and
    // dragged() must allow for null.
    MyCardSprite* m_selected = nullptr;
    MJCardSprite* m_drag = nullptr;
};

// The other chairs' hands, every chair's melds and discards, the wall and the drawn tiles.
class DeskCardsBatchNode : public engine::Node {
  public:
    static constexpr int kWallStacks = 13;
    // Second dimension of m_table, so the tile index runs from 0 to 26 for a seat, and four seats
    // make 108 sprites.
    static constexpr int kTableSprites = 27;
    static DeskCardsBatchNode* create();
    const char* kindName() const override { return "DeskCardsBatchNode"; }

    void SetCardHand(const PLAYER_DATA* players);
    void SetCardStand(const STAND_CARD* stands);
    void SetCardTable(BYTE chair, int count, const BYTE* tiles);
    void InitWall(BYTE banker);
    void SetCardWall(int deckPointer);
    void MoCardActive(BYTE chair, BYTE tile);
    void OutCardAction(BYTE chair, BYTE tile);
    void ShowOutCard(BYTE chair, BYTE tile);
    void SetAllOutCardHide();
    void SetHU(BYTE chair, BYTE tile);
    void SetLIANG(const PLAYER_DATA* players);
    void HideLastOut();

    // These accessors take a seat, whereas the update methods above take a chair. Indexes go
    // straight into the arrays without a range check: seat must be 0 to 3 and i 0 to 13 here, with
    // the limit of each other array applying to its own accessor.
    MJCardSprite* hand(int seat, int i) const { return m_hands[seat][i]; }
    MJCardSprite* drawn(int seat) const { return m_drawn[seat]; }
    MJCardSprite* table(int seat, int i) const { return m_table[seat][i]; }
    MJCardSprite* wall(int i) const { return m_wall[i]; }
    OutCardSprite* outCard() const { return m_out; }

  private:
    DeskCardsBatchNode() = default;
    engine::Vec2 seatPoint(int seat, float along, float depth) const;

    // The initializers make every pointer null, so an accessor returns null for a slot that has
    // not been filled yet.
    MJCardSprite* m_hands[4][14] = {};
    MJCardSprite* m_drawn[4] = {};
    MJCardSprite* m_stand[4][20] = {};
    MJCardSprite* m_table[4][kTableSprites] = {};
    MJCardSprite* m_wall[MJ_DECK_SIZE] = {};
    OutCardSprite* m_out = nullptr;
    bool m_won[4] = {};
    int m_banker = 0;
};

enum ActionMenuType {
    ActionMenuType_Action = 0,
    ActionMenuType_DingQue = 1,
};

class ActionBatchNode : public engine::Node {
  public:
    static ActionBatchNode* create(GameDeskLayer* desk);
    const char* kindName() const override { return "ActionBatchNode"; }
    // Five adjacent bools: swapped arguments still compile, so check the order at each call, above
    // all concealedKong before kong.
    void show(bool pong, bool concealedKong, bool kong, bool win, bool afterDraw);
    void showType(ActionMenuType type);
    void showDingQue();
    void close();

    void ActionX();
    void ActionP();
    void ActionG();
    void ActionH();
    void ActionDingQueWan();
    void ActionDingQueTiao();
    void ActionDingQueTong();

    engine::MenuItem* button(const std::string& name) const;

  private:
    ActionBatchNode() = default;
    // The handler is a member function without parameters. It is not told which button was pressed
    // or in what situation, so anything more it needs must come from members such as m_afterDraw.
    engine::MenuItem* addButton(engine::Menu* menu, const std::string& name, const std::string& frame,
                                void (ActionBatchNode::*handler)());
    GameDeskLayer* m_desk = nullptr;
    engine::Menu* m_actions = nullptr;
    engine::Menu* m_dingQue = nullptr;
    engine::Sprite* m_dingQueWord = nullptr;
    bool m_afterDraw = false;
};

class MarkBatchNode : public engine::Node {
  public:
    static MarkBatchNode* create(MJRandom* random);
    const char* kindName() const override { return "MarkBatchNode"; }
    void SetMarkPerson(int chair, const std::string& name, int64_t score, const std::string& avatar,
                       int userType);
    void SetMarkDingQue(int chair, BYTE suit);
    void SetMarkAction(int chair, int command);
    void SetMarkHU(int chair, int huType);
    void SetMarkZhuang(int chair);
    void SetMarkGameStatus(bool on);

    // The arrays here are indexed by chair, not by seat as in DeskCardsBatchNode; only avatarPoint
    // takes a seat. Chair must be 0 to 3, as nothing checks it.
    engine::Label* scoreLabel(int chair) const { return m_score[chair]; }
    engine::Label* nameLabel(int chair) const { return m_name[chair]; }
    engine::Sprite* avatar(int chair) const { return m_avatar[chair]; }
    engine::Sprite* huMark(int chair) const { return m_hu[chair]; }
    engine::Sprite* queMark(int chair) const { return m_que[chair]; }
    int userType(int chair) const { return m_userType[chair]; }

  private:
    MarkBatchNode() = default;
    engine::Vec2 avatarPoint(int seat) const;
    // A plain pointer that the node does not delete when it is destroyed, so the generator has to
    // stay alive for as long as the node uses it.
    MJRandom* m_random = nullptr;
    engine::Sprite* m_avatar[4] = {};
    engine::Label* m_name[4] = {};
    engine::Label* m_score[4] = {};
    engine::Sprite* m_que[4] = {};
    engine::Sprite* m_hu[4] = {};
    engine::Sprite* m_action[4] = {};
    // One sprite for the whole table, where the other marks have one per chair. Only one chair can
    // carry this mark at a time.
    engine::Sprite* m_zhuang = nullptr;
    int m_userType[4] = {};
};

class GameTimerSprite : public engine::Sprite {
  public:
    static GameTimerSprite* timerWithFrameName(const std::string& name);
    const char* kindName() const override { return "GameTimerSprite"; }
    void SetTime(int seconds);
    void SetChair(int chair);
    // Neither overload has a default argument, so the argument count alone decides which one runs.
    // SetTime(10) carries no chair, while SetTime(10, 2) does.
    void SetTime(int seconds, int chair);
    engine::Label* number() const { return m_number; }
    engine::Sprite* arrow(int chair) const { return m_arrows[chair]; }

  private:
    GameTimerSprite() = default;
    engine::Label* m_number = nullptr;
    engine::Sprite* m_arrows[4] = {};
};
