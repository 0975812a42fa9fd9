/*
 * Draws the mahjong table and turns touches into moves. The batch nodes create their sprites once,
 * mostly hidden, and later calls only change frames, places and visibility to match the engine's
 * data. MyCardsBatch handles the user's hand, DeskCardsBatchNode the other hands, melds, discards
 * and wall, and the remaining nodes the buttons, player marks and clock. Chosen tiles and pressed
 * buttons go to GameDeskLayer. The user is chair 0, and GetChair turns a chair into the screen
 * seat: bottom, left, top, right.
 */
#include "modules/mahjong/MJTableView.h"

#include <cinttypes>
#include <cstdio>

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/SpriteFrame.h"
#include "framework/cce/CCEDirector.h"
#include "modules/mahjong/GameDeskLayer.h"
#include "modules/mahjong/GameLogical.h"
#include "modules/mahjong/MJTableCommon.h"

using engine::Vec2;

namespace {

const engine::Color3B kWhite(255, 255, 255);
const engine::Color3B kGrey(80, 80, 80);

engine::Size visibleSize() {
    return engine::Director::getInstance()->getVisibleSize();
}

// If the frame is not loaded, the result is still a valid sprite, just without a picture, so
// callers need no null check.
engine::Sprite* frameSprite(const std::string& name) {
    engine::Sprite* s = engine::Sprite::create();
    mjSetFrame(s, name);
    return s;
}

}  // namespace

bool mjSetFrame(engine::Sprite* sprite, const std::string& name) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    // An unknown name leaves the sprite's present picture in place.
    if (!frame) return false;
    sprite->setSpriteFrame(frame);
    return true;
}

// ---- tiles

MJCardSprite* MJCardSprite::create(const std::string& frameName) {
    auto* s = new MJCardSprite();
    // The sprite is handed to the autorelease pool, so the caller must add it to a node or retain
    // it to keep it.
    s->autorelease();
    s->setDisplayFrameName(frameName);
    return s;
}

void MJCardSprite::setDisplayFrameName(const std::string& name) {
    mjSetFrame(this, name);
}

MyCardSprite* MyCardSprite::create(const std::string& frameName) {
    auto* s = new MyCardSprite();
    s->autorelease();
    s->MJCardSprite::setDisplayFrameName(frameName);
    return s;
}

void MyCardSprite::setDisplayFrameName(const std::string& name) {
    // Lowers a raised tile before it gets a new face. Otherwise a later onTouchOut would move it
    // back to a resting place saved for the old layout.
    if (m_raised) setPosition(m_rest);
    m_raised = false;
    MJCardSprite::setDisplayFrameName(name);
}

void MyCardSprite::onTouchIn() {
    // A second call must not save the raised position as the resting one, or the tile would climb
    // 10 points each time.
    if (m_raised) return;
    m_rest = getPosition();
    setPosition(m_rest + Vec2(0, 10));
    m_raised = true;
}

void MyCardSprite::onTouchOut() {
    if (!m_raised) return;
    setPosition(m_rest);
    m_raised = false;
}

void MyCardSprite::onTouched() {
    if (m_raised)
        onTouchOut();
    else
        onTouchIn();
}

OutCardSprite* OutCardSprite::create() {
    auto* s = new OutCardSprite();
    s->autorelease();
    // The sprite itself is the background plate; the tile face is a child placed on top of it by
    // showCard.
    s->MJCardSprite::setDisplayFrameName("timer_bj.png");
    s->m_face = MJCardSprite::create("");
    s->addChild(s->m_face);
    s->setVisible(false);
    return s;
}

void OutCardSprite::showCard(BYTE card) {
    m_card = card;
    m_face->m_card = card;
    m_face->setDisplayFrameName(MJTableCommon::GetImageByByte(28, card));
    // The face is centred on the plate, so its position depends on the plate's size and not on the
    // screen.
    const engine::Size& s = getContentSize();
    m_face->setPosition(Vec2(s.width / 2, s.height / 2));
    setVisible(true);
}

// ---- the user's hand

MyCardsBatch* MyCardsBatch::create(GameDeskLayer* desk) {
    auto* b = new MyCardsBatch();
    b->autorelease();
    b->m_desk = desk;
    // The loop runs one step past the hand sprites to make the separate drawn tile, which has its
    // own picture use and the fixed position 13.
    for (int i = 0; i <= kHandSprites; ++i) {
        MyCardSprite* s = MyCardSprite::create(MJTableCommon::GetImageByByte(i == kDrawn ? 16 : 0, 0));
        s->setVisible(false);
        s->m_position = static_cast<BYTE>(i == kDrawn ? 13 : 0);
        b->addChild(s);
        b->m_cards.push_back(s);
    }
    // A half-transparent copy that follows the finger. Its anchor at the bottom centre puts the
    // tile above the touch point, and the z-order of 10 keeps it over the hand.
    b->m_drag = MJCardSprite::create(MJTableCommon::GetImageByByte(16, 0));
    b->m_drag->setAnchorPoint(Vec2(0.5f, 0));
    b->m_drag->setOpacity(150);
    b->m_drag->setVisible(false);
    b->addChild(b->m_drag, 10);
    return b;
}

float MyCardsBatch::tileWidth() const {
    float w = m_cards[0]->getContentSize().width;
    // Falls back to 60 when the frame has no width, so the tiles do not all land on one spot.
    return w > 0 ? w : 60;
}

void MyCardsBatch::SetMyCard(const PLAYER_DATA* data) {
    // Each new layout starts with no selection and with all visible tiles open to touch;
    // setEnableCard or ChooseCardAfterAction may narrow that afterwards.
    m_mode = 0;
    m_selected = nullptr;
    m_selectable.clear();
    engine::Size vs = visibleSize();
    float w = tileWidth();
    float h = m_cards[0]->getContentSize().height;
    // k is the gap from the right edge to the first tile, in tile widths. At 1280 × 720 with tiles
    // 60 wide the ratio is about 1.778, so k is 3.2: the first tile stands at 1280 - 192 = 1088
    // and the drawn one at 1280 - 120 = 1160. Narrower screens use 1.9 and half a tile.
    float k = (vs.height > 0 && vs.width / vs.height < 1.775f) ? 1.9f : 3.2f;
    int i = 0;
    // Fills the row from right to left, last suit first and each list from its end, so it reads
    // wan, tiao, tong from the left. Element 0 of a list is its length. The first sprite gets
    // position 12 and each one further left gets one less.
    for (int suit = PAI_TYPE_TONG; suit >= PAI_TYPE_WAN; --suit) {
        const BYTE* list = data->cards[suit];
        for (int j = list[0]; j >= 1 && i < kHandSprites; --j) {
            // Skips entries that a length beyond the array would point at.
            if (j >= MJ_LIST_LEN) continue;
            MyCardSprite* s = m_cards[i];
            s->m_card = list[j];
            s->m_position = static_cast<BYTE>(12 - i);
            s->setDisplayFrameName(MJTableCommon::GetImageByByte(0, list[j]));
            s->setColor(kWhite);
            s->setPosition(Vec2(vs.width - (i + k) * w, h / 2));
            s->setVisible(true);
            ++i;
        }
    }
    // Sprites left over after pongs and kongs have shortened the hand are hidden, which also takes
    // them out of hit testing.
    for (; i < kHandSprites; ++i) m_cards[i]->setVisible(false);
    MyCardSprite* drawn = m_cards[kDrawn];
    float off = k > 2 ? 2 * w : w / 2;
    // no drawn tile: the sprite is hidden and keeps its frame
    if (data->drawnCard != MJ_NO_CARD)
        drawn->setDisplayFrameName(MJTableCommon::GetImageByByte(16, data->drawnCard));
    drawn->m_card = data->drawnCard;
    drawn->m_position = 13;
    drawn->setColor(kWhite);
    drawn->setPosition(Vec2(vs.width - off, h / 2));
    drawn->setVisible(data->drawnCard != MJ_NO_CARD);
}

void MyCardsBatch::OutCardActive(const PLAYER_DATA* data) {
    // Lays the hand out again and hides the drawn tile even if the data still holds one.
    SetMyCard(data);
    m_cards[kDrawn]->setVisible(false);
}

void MyCardsBatch::MoCardActive(const PLAYER_DATA* data) {
    // The layout comes first because it resets the touch mode; setMoCard then ends by applying the
    // missing-suit rule to the finished hand.
    SetMyCard(data);
    setMoCard(data->drawnCard);
}

void MyCardsBatch::setMoCard(BYTE tile) {
    MyCardSprite* drawn = m_cards[kDrawn];
    drawn->m_card = tile;
    if (tile != MJ_NO_CARD) drawn->setDisplayFrameName(MJTableCommon::GetImageByByte(16, tile));
    drawn->setVisible(tile != MJ_NO_CARD);
    setEnableCard();
}

void MyCardsBatch::setEnableCard() {
    // Before a missing suit is known the current mode stays, so after a fresh layout each visible
    // tile can be played.
    if (m_missingSuit == MJ_NO_CARD) return;
    m_mode = 2;
    m_selectable.clear();
    for (MyCardSprite* s : m_cards)
        if (s->isVisible() && CGameLogical::GetCardType(s->m_card) == m_missingSuit)
            m_selectable.push_back(s);
    // Tiles of the missing suit must go first. While one is left, the other suits are grey and
    // cannot be picked; once none is left, the whole hand opens up.
    bool anyMissing = !m_selectable.empty();
    if (!anyMissing)
        for (MyCardSprite* s : m_cards)
            if (s->isVisible()) m_selectable.push_back(s);
    for (MyCardSprite* s : m_cards) {
        bool on = !anyMissing || CGameLogical::GetCardType(s->m_card) == m_missingSuit;
        s->setColor(on ? kWhite : kGrey);
    }
}

void MyCardsBatch::ChooseCardAfterAction(const BYTE candidates[4]) {
    // Restricts touches to the tiles offered for an action, such as a choice between several
    // kongs. Unused places among the four candidates hold MJ_NO_CARD and match nothing.
    m_mode = 1;
    m_selectable.clear();
    for (MyCardSprite* s : m_cards) {
        if (!s->isVisible()) continue;
        bool on = false;
        for (int i = 0; i < 4; ++i)
            if (candidates[i] != MJ_NO_CARD && candidates[i] == s->m_card) on = true;
        s->setColor(on ? kWhite : kGrey);
        if (on) m_selectable.push_back(s);
    }
}

// Picks the tile to play when the user has not chosen one. The missing-suit restriction is kept by
// starting from m_selectable, with the visible hand as fallback if that is empty. The drawn tile
// is preferred; otherwise the last in the list is taken, which is the leftmost because sprites are
// laid from right to left. Null means that nothing is visible.
MyCardSprite* MyCardsBatch::GetForceOutCard() {
    std::vector<MyCardSprite*> list;
    if (m_missingSuit == MJ_NO_CARD) {
        for (MyCardSprite* s : m_cards)
            if (s->isVisible()) list.push_back(s);
    } else {
        list = m_selectable;
    }
    if (list.empty())
        for (MyCardSprite* s : m_cards)
            if (s->isVisible()) list.push_back(s);
    if (list.empty()) return nullptr;
    for (MyCardSprite* s : list)
        if (s == m_cards[kDrawn]) return s;
    return list.back();
}

MyCardSprite* MyCardsBatch::hit(const Vec2& local) const {
    // In mode 0 any visible tile can be hit; in the other modes only the selectable ones, so grey
    // tiles do not react.
    const std::vector<MyCardSprite*>& list = m_mode == 0 ? m_cards : m_selectable;
    for (MyCardSprite* s : list)
        if (s->isVisible() && s->getBoundingBox().containsPoint(local)) return s;
    return nullptr;
}

void MyCardsBatch::select(MyCardSprite* sprite) {
    // The old tile is lowered before the new one rises, so the selection has one raised tile at a
    // time.
    if (m_selected && m_selected != sprite) m_selected->onTouchOut();
    m_selected = sprite;
    if (sprite) sprite->onTouchIn();
}

bool MyCardsBatch::touchBegan(const Vec2& world) {
    MyCardSprite* s = hit(convertToNodeSpace(world));
    if (!s) return true;
    // A tile can still be up from an earlier touch, since touchEnded does not lower it. Touching
    // it again puts it down and clears the selection, so the release that follows plays nothing.
    if (s->isRaised()) {
        s->onTouchOut();
        m_selected = nullptr;
    } else {
        select(s);
    }
    return true;
}

void MyCardsBatch::touchMoved(const Vec2& world) {
    Vec2 p = convertToNodeSpace(world);
    // Without a selected tile there is nothing to drag, for example when the touch began beside
    // the hand.
    if (!m_selected) return;
    m_drag->setDisplayFrameName(MJTableCommon::GetImageByByte(16, m_selected->m_card));
    m_drag->setPosition(p);
    m_drag->setVisible(true);
    engine::Rect box = m_selected->getBoundingBox();
    // Above the tile the finger is pulling it out towards the table: it stays selected, and
    // letting go there plays it.
    if (p.y > box.getMaxY()) return;
    if (box.containsPoint(p)) {
        m_selected->onTouchIn();
        return;
    }
    // Sideways or below, the finger has left the tile, so the selection passes to the tile now
    // under it, or to none. Sliding along the hand thus raises one tile after another.
    m_selected->onTouchOut();
    MyCardSprite* other = hit(p);
    m_selected = nullptr;
    if (other) select(other);
}

void MyCardsBatch::touchEnded(const Vec2&) {
    m_drag->setVisible(false);
    MyCardSprite* s = m_selected;
    // Only a raised, selected tile is played. A plain tap qualifies, because touchBegan has
    // already raised the tile.
    if (!s || !s->isRaised()) return;
    // Cleared before the desk is called, so a new layout started from there finds no old
    // selection.
    m_selected = nullptr;
    if (m_desk) m_desk->Action_ChooseCard(0, s->m_card, s->m_position);
}

// Unlike touchEnded, puts the selected tile back and plays nothing.
void MyCardsBatch::touchCancelled() {
    m_drag->setVisible(false);
    if (m_selected) m_selected->onTouchOut();
    m_selected = nullptr;
}

// Shows the winning tile face up in the drawn tile's place and removes the grey tint. With
// MJ_NO_CARD that place is hidden.
void MyCardsBatch::SetHU(BYTE tile) {
    MyCardSprite* drawn = m_cards[kDrawn];
    drawn->m_card = tile;
    drawn->setDisplayFrameName(MJTableCommon::GetImageByByte(12, tile));
    drawn->setVisible(tile != MJ_NO_CARD);
    for (MyCardSprite* s : m_cards) s->setColor(kWhite);
    m_selectable.clear();
}

void MyCardsBatch::SetLIANG() {
    // Turns the visible tiles to the laid-down picture but keeps their places, so the hand is
    // shown as it stood.
    for (MyCardSprite* s : m_cards) {
        if (!s->isVisible()) continue;
        s->setDisplayFrameName(MJTableCommon::GetImageByByte(12, s->m_card));
        s->setColor(kWhite);
    }
    m_selectable.clear();
}

// ---- the other chairs and the table

DeskCardsBatchNode* DeskCardsBatchNode::create() {
    auto* d = new DeskCardsBatchNode();
    d->autorelease();
    // The sprites for each seat are made up front and hidden; the setters below never create or
    // remove any. Positions are shares of the screen seen from the seat, so one set of numbers
    // serves the four sides.
    for (int seat = 0; seat < 4; ++seat) {
        for (int i = 0; i < 14; ++i) {
            d->m_hands[seat][i] = MJCardSprite::create(MJTableCommon::GetImageByByte(seat, 0));
            d->m_hands[seat][i]->setVisible(false);
            d->m_hands[seat][i]->setPosition(d->seatPoint(seat, 0.25f + i * 0.035f, 0.12f));
            d->addChild(d->m_hands[seat][i]);
        }
        d->m_drawn[seat] = MJCardSprite::create(MJTableCommon::GetImageByByte(16 + seat, 0));
        d->m_drawn[seat]->setVisible(false);
        d->m_drawn[seat]->setPosition(d->seatPoint(seat, 0.78f, 0.12f));
        d->addChild(d->m_drawn[seat]);
        for (int i = 0; i < 20; ++i) {
            d->m_stand[seat][i] = MJCardSprite::create(MJTableCommon::GetImageByByte(4 + seat, 0));
            d->m_stand[seat][i]->setVisible(false);
            d->m_stand[seat][i]->setPosition(d->seatPoint(seat, 0.1f + i * 0.03f, 0.2f));
            d->addChild(d->m_stand[seat][i]);
        }
        for (int i = 0; i < kTableSprites; ++i) {
            d->m_table[seat][i] = MJCardSprite::create(MJTableCommon::GetImageByByte(12 + seat, 0));
            d->m_table[seat][i]->setVisible(false);
            // Discards lie in rows of nine: sprite 10 is the second column of the second row, at
            // 0.383 along and 0.35 deep.
            d->m_table[seat][i]->setPosition(
                d->seatPoint(seat, 0.35f + (i % 9) * 0.033f, 0.3f + (i / 9) * 0.05f));
            d->addChild(d->m_table[seat][i]);
        }
    }
    for (int i = 0; i < MJ_DECK_SIZE; ++i) {
        // Each side takes 2 × kWallStacks tiles in stacks of two. Dividing by 2 finds the stack,
        // the remainder the tile within it, and % 4 brings any surplus back to the first side.
        int side = i / (2 * kWallStacks) % 4;
        int stack = i / 2 % kWallStacks;
        d->m_wall[i] = MJCardSprite::create(MJTableCommon::GetImageByByte(20 + side, 0));
        d->m_wall[i]->setVisible(false);
        d->m_wall[i]->setPosition(d->seatPoint(side, 0.3f + stack * 0.03f, 0.4f + (i % 2) * 0.01f));
        d->addChild(d->m_wall[i]);
    }
    d->m_out = OutCardSprite::create();
    d->addChild(d->m_out, 5);
    return d;
}

// Turns a seat's own view into screen points: `along` runs from the player's left to right,
// `depth` from the player's edge inwards. On a 1000 × 600 screen, 0.25 along and 0.12 deep is
// (250, 72) for seat 0, (120, 450) for seat 1, (750, 528) for seat 2 and (880, 150) for seat 3.
Vec2 DeskCardsBatchNode::seatPoint(int seat, float along, float depth) const {
    engine::Size vs = visibleSize();
    switch (seat) {
        case 0:
            return Vec2(vs.width * along, vs.height * depth);
        case 1:
            return Vec2(vs.width * depth, vs.height * (1 - along));
        case 2:
            return Vec2(vs.width * (1 - along), vs.height * (1 - depth));
        default:
            return Vec2(vs.width * (1 - depth), vs.height * along);
    }
}

void DeskCardsBatchNode::SetCardHand(const PLAYER_DATA* players) {
    // Chair 0 is left out because MyCardsBatch draws the user's hand.
    for (int chair = 1; chair < 4; ++chair) {
        int seat = MJTableCommon::GetChair(0, chair);
        // A winner's hand keeps the look SetHU gave it; without this the next refresh would stand
        // it up again.
        if (m_won[seat]) continue;
        const PLAYER_DATA& p = players[chair];
        int count = 0;
        // Only the number of tiles matters here, as the pictures for these seats are backs;
        // element 0 of each list is its length.
        for (int s = 0; s < MJ_LIST_COUNT; ++s) count += p.cards[s][0];
        for (int i = 0; i < 14; ++i) {
            MJCardSprite* t = m_hands[seat][i];
            t->setDisplayFrameName(MJTableCommon::GetImageByByte(seat, 0));
            t->setVisible(i < count);
        }
    }
}

void DeskCardsBatchNode::SetCardStand(const STAND_CARD* stands) {
    for (int chair = 0; chair < 4; ++chair) {
        int seat = MJTableCommon::GetChair(0, chair);
        const STAND_CARD& st = stands[chair];
        int n = 0;
        for (int m = 0; m < st.count && m < 5; ++m) {
            // Anything that is neither a pong nor a chi is drawn as a kong with four tiles. The 20
            // sprites per seat hold five melds of that size.
            bool kong = st.kind[m] != MJ_STAND_PENG && st.kind[m] != MJ_STAND_CHI;
            int tiles = kong ? 4 : 3;
            for (int k = 0; k < tiles && n < 20; ++k, ++n) {
                MJCardSprite* t = m_stand[seat][n];
                // A concealed kong shows three backs and its fourth tile face up.
                bool hidden = st.kind[m] == MJ_STAND_ANGANG && k < 3;
                t->m_card = st.card[m];
                t->setDisplayFrameName(
                    MJTableCommon::GetImageByByte(hidden ? 8 + seat : 4 + seat, st.card[m]));
                t->setVisible(true);
            }
        }
        // n carries on from the melds, so sprites from an earlier, longer display are cleared.
        for (; n < 20; ++n) m_stand[seat][n]->setVisible(false);
    }
}

void DeskCardsBatchNode::SetCardTable(BYTE chair, int count, const BYTE* tiles) {
    if (chair >= 4 || count <= 0) return;
    int seat = MJTableCommon::GetChair(0, chair);
    if (count > kTableSprites) count = kTableSprites;
    // Each call uncovers one discard, the first whose sprite is still hidden, and then returns.
    // Calling it after each discard therefore adds the newest tile and leaves the earlier ones
    // alone.
    for (int i = 0; i < count; ++i) {
        // seats 0 and 1 fill their rows from the end of the list
        int index = seat < 2 ? kTableSprites - 1 - i : i;
        MJCardSprite* t = m_table[seat][index];
        if (t->isVisible()) continue;
        t->m_card = tiles[i];
        t->setDisplayFrameName(MJTableCommon::GetImageByByte(12 + seat, tiles[i]));
        t->setVisible(true);
        return;
    }
}

void DeskCardsBatchNode::InitWall(BYTE banker) {
    // Kept for SetCardWall, which needs the banker to know where drawing starts, so InitWall has
    // to come first in a hand.
    m_banker = banker;
    for (MJCardSprite* t : m_wall) t->setVisible(true);
}

void DeskCardsBatchNode::SetCardWall(int deckPointer) {
    for (int i = 0; i < MJ_DECK_SIZE; ++i) {
        // the wall is taken from the banker's side on
        int index = (i + m_banker * 2 * kWallStacks) % MJ_DECK_SIZE;
        m_wall[index]->setVisible(i >= deckPointer);
    }
}

void DeskCardsBatchNode::MoCardActive(BYTE chair, BYTE tile) {
    int seat = MJTableCommon::GetChair(0, chair);
    // The user's drawn tile belongs to MyCardsBatch. For the other seats the picture is a back, so
    // the tile is stored but not revealed.
    if (seat == 0) return;
    m_drawn[seat]->m_card = tile;
    m_drawn[seat]->setDisplayFrameName(MJTableCommon::GetImageByByte(16 + seat, tile));
    m_drawn[seat]->setVisible(true);
}

void DeskCardsBatchNode::OutCardAction(BYTE chair, BYTE tile) {
    int seat = MJTableCommon::GetChair(0, chair);
    // The drawn tile disappears whether it or one from the hand was discarded; SetCardHand brings
    // the hand's count up to date.
    m_drawn[seat]->setVisible(false);
    ShowOutCard(chair, tile);
}

void DeskCardsBatchNode::ShowOutCard(BYTE chair, BYTE tile) {
    // MJ_NO_CARD leaves the tile shown before in place; it does not hide it.
    if (chair >= 4 || tile == MJ_NO_CARD) return;
    int seat = MJTableCommon::GetChair(0, chair);
    m_out->setPosition(seatPoint(seat, 0.5f, 0.45f));
    m_out->showCard(tile);
}

void DeskCardsBatchNode::SetAllOutCardHide() {
    m_out->setVisible(false);
}

void DeskCardsBatchNode::HideLastOut() {
    m_out->setVisible(false);
}

void DeskCardsBatchNode::SetHU(BYTE chair, BYTE tile) {
    int seat = MJTableCommon::GetChair(0, chair);
    if (seat == 0) return;
    // From here on SetCardHand leaves this seat alone.
    m_won[seat] = true;
    for (int i = 0; i < 14; ++i)
        if (m_hands[seat][i]->isVisible())
            m_hands[seat][i]->setDisplayFrameName(MJTableCommon::GetImageByByte(24 + seat, 0));
    // The winning tile is turned face up beside the hand, which itself stays face down until
    // SetLIANG.
    m_drawn[seat]->m_card = tile;
    m_drawn[seat]->setDisplayFrameName(MJTableCommon::GetImageByByte(12 + seat, tile));
    m_drawn[seat]->setVisible(tile != MJ_NO_CARD);
}

void DeskCardsBatchNode::SetLIANG(const PLAYER_DATA* players) {
    // Reveals the hands of the other chairs, winners included, as m_won is not consulted. Tiles go
    // suit by suit into the 14 sprites, and the unused ones are hidden.
    for (int chair = 1; chair < 4; ++chair) {
        int seat = MJTableCommon::GetChair(0, chair);
        const PLAYER_DATA& p = players[chair];
        int i = 0;
        for (int s = 0; s < 3; ++s)
            for (int j = 1; j <= p.cards[s][0] && j < MJ_LIST_LEN && i < 14; ++j, ++i) {
                m_hands[seat][i]->m_card = p.cards[s][j];
                m_hands[seat][i]->setDisplayFrameName(
                    MJTableCommon::GetImageByByte(12 + seat, p.cards[s][j]));
                m_hands[seat][i]->setVisible(true);
            }
        for (; i < 14; ++i) m_hands[seat][i]->setVisible(false);
    }
}

// ---- buttons

ActionBatchNode* ActionBatchNode::create(GameDeskLayer* desk) {
    auto* a = new ActionBatchNode();
    a->autorelease();
    a->m_desk = desk;
    engine::Size vs = visibleSize();
    a->m_actions = engine::Menu::create();
    a->m_actions->setPosition(Vec2::ZERO);
    a->addChild(a->m_actions);
    // The names are the keys button() searches for, and the order of the calls sets the places
    // from left to right.
    a->addButton(a->m_actions, "action_x", "action_x1.png", &ActionBatchNode::ActionX);
    a->addButton(a->m_actions, "action_p", "action_p1.png", &ActionBatchNode::ActionP);
    a->addButton(a->m_actions, "action_g", "action_g1.png", &ActionBatchNode::ActionG);
    a->addButton(a->m_actions, "action_h", "action_h1.png", &ActionBatchNode::ActionH);
    a->m_dingQue = engine::Menu::create();
    a->m_dingQue->setPosition(Vec2::ZERO);
    a->addChild(a->m_dingQue);
    a->addButton(a->m_dingQue, "action_wan", "action_wan1.png", &ActionBatchNode::ActionDingQueWan);
    a->addButton(a->m_dingQue, "action_tiao", "action_tiao1.png", &ActionBatchNode::ActionDingQueTiao);
    a->addButton(a->m_dingQue, "action_tong", "action_tong1.png", &ActionBatchNode::ActionDingQueTong);
    a->m_dingQueWord = frameSprite("dingque_word.png");
    a->m_dingQueWord->setPosition(Vec2(vs.width / 2, vs.height * 0.45f));
    a->addChild(a->m_dingQueWord);
    // The whole node stays hidden until show or showDingQue opens it.
    a->setVisible(false);
    return a;
}

engine::MenuItem* ActionBatchNode::addButton(engine::Menu* menu, const std::string& name,
                                             const std::string& frame, void (ActionBatchNode::*handler)()) {
    engine::Size vs = visibleSize();
    engine::Sprite* normal = frameSprite(frame);
    engine::MenuItemSprite* item = engine::MenuItemSprite::create(
        normal, nullptr, nullptr, [this, handler](engine::Ref*) { (this->*handler)(); });
    item->setName(name);
    // Taken before the item is added, so the first button gets index 0. The four action buttons
    // stand at 0.55, 0.67, 0.79 and 0.91 of the width.
    int index = static_cast<int>(menu->getChildren().size());
    item->setPosition(Vec2(vs.width * (0.55f + index * 0.12f), vs.height * 0.3f));
    menu->addChild(item);
    return item;
}

// Searches both menus and returns null for an unknown name. show() uses the result unchecked, so
// its names must match those given in create.
engine::MenuItem* ActionBatchNode::button(const std::string& name) const {
    for (engine::Menu* m : {m_actions, m_dingQue})
        for (engine::Node* n : m->getChildren())
            if (n->getName() == name) return dynamic_cast<engine::MenuItem*>(n);
    return nullptr;
}

void ActionBatchNode::show(bool pong, bool concealedKong, bool kong, bool win, bool afterDraw) {
    // Remembered for ActionG, since the one kong button serves two different desk calls.
    m_afterDraw = afterDraw;
    showType(ActionMenuType_Action);
    button("action_x")->setVisible(true);
    button("action_p")->setVisible(pong);
    button("action_g")->setVisible(kong || concealedKong);
    button("action_h")->setVisible(win);
    // Passing is no reason to open the menu by itself: with none of the four moves possible the
    // node stays hidden.
    setVisible(pong || kong || concealedKong || win);
}

void ActionBatchNode::showType(ActionMenuType type) {
    m_actions->setVisible(type == ActionMenuType_Action);
    m_dingQue->setVisible(type == ActionMenuType_DingQue);
    m_dingQueWord->setVisible(type == ActionMenuType_DingQue);
}

void ActionBatchNode::showDingQue() {
    showType(ActionMenuType_DingQue);
    setVisible(true);
}

void ActionBatchNode::close() {
    setVisible(false);
}

void ActionBatchNode::ActionX() {
    // Closing comes before the desk call in each of these handlers. If the desk opens the menu
    // again within the call, a later close would hide it.
    close();
    if (m_desk) m_desk->ActionX();
}
void ActionBatchNode::ActionP() {
    close();
    if (m_desk) m_desk->ActionP();
}
void ActionBatchNode::ActionG() {
    close();
    if (!m_desk) return;
    // After the user's own draw the kong comes from the hand; otherwise it answers another chair's
    // discard.
    if (m_afterDraw)
        m_desk->ActionMoG();
    else
        m_desk->ActionZG();
}
void ActionBatchNode::ActionH() {
    close();
    if (m_desk) m_desk->ActionH();
}
void ActionBatchNode::ActionDingQueWan() {
    close();
    // The first argument is the user's chair, 0, and the second the suit to be given up.
    if (m_desk) m_desk->ActionDingQue(0, PAI_TYPE_WAN);
}
void ActionBatchNode::ActionDingQueTiao() {
    close();
    if (m_desk) m_desk->ActionDingQue(0, PAI_TYPE_TIAO);
}
void ActionBatchNode::ActionDingQueTong() {
    close();
    if (m_desk) m_desk->ActionDingQue(0, PAI_TYPE_TONG);
}

// ---- marks

MarkBatchNode* MarkBatchNode::create(MJRandom* random) {
    auto* m = new MarkBatchNode();
    m->autorelease();
    // The generator is kept as a plain pointer and used for voices later, so it must outlive this
    // node; null falls back to the system one.
    m->m_random = random;
    for (int seat = 0; seat < 4; ++seat) {
        Vec2 at = m->avatarPoint(seat);
        m->m_avatar[seat] = frameSprite(MJTableCommon::GetIcoImageByByte(1));
        m->m_avatar[seat]->setPosition(at);
        m->addChild(m->m_avatar[seat]);
        m->m_name[seat] = engine::Label::createWithSystemFont("", "arial", 20);
        m->m_name[seat]->setPosition(at + Vec2(0, -50));
        m->addChild(m->m_name[seat]);
        m->m_score[seat] = engine::Label::createWithSystemFont("", "arial", 20);
        m->m_score[seat]->setColor(engine::Color3B(255, 240, 0));
        m->m_score[seat]->setPosition(at + Vec2(0, -72));
        m->addChild(m->m_score[seat]);
        // These first frames are placeholders; the setters choose the real picture when a mark is
        // shown.
        m->m_que[seat] = frameSprite("mark_wan.png");
        m->m_que[seat]->setPosition(at + Vec2(40, 40));
        m->m_que[seat]->setVisible(false);
        m->addChild(m->m_que[seat]);
        m->m_hu[seat] = frameSprite("mark_hu.png");
        m->m_hu[seat]->setPosition(at + Vec2(-40, 40));
        m->m_hu[seat]->setVisible(false);
        m->addChild(m->m_hu[seat]);
        m->m_action[seat] = frameSprite("action_a_p.png");
        m->m_action[seat]->setPosition(at + Vec2(120, 0));
        m->m_action[seat]->setVisible(false);
        m->addChild(m->m_action[seat]);
    }
    m->m_zhuang = frameSprite("mark_zhuang.png");
    m->m_zhuang->setVisible(false);
    m->addChild(m->m_zhuang);
    return m;
}

Vec2 MarkBatchNode::avatarPoint(int seat) const {
    engine::Size vs = visibleSize();
    // Shares of the screen by seat: bottom left for the user, then left, top and right. The seat
    // is not checked, so callers test the chair first.
    static const float kAt[4][2] = {{0.06f, 0.3f}, {0.06f, 0.65f}, {0.3f, 0.9f}, {0.94f, 0.65f}};
    return Vec2(vs.width * kAt[seat][0], vs.height * kAt[seat][1]);
}

void MarkBatchNode::SetMarkPerson(int chair, const std::string& name, int64_t score,
                                  const std::string& avatar, int userType) {
    if (chair < 0 || chair > 3) return;
    int seat = MJTableCommon::GetChair(0, chair);
    engine::Sprite* a = m_avatar[seat];
    // A web address is loaded into the sprite by the director, another non-empty text is taken as
    // a frame name, and an empty one keeps the present picture.
    if (avatar.compare(0, 7, "http://") == 0) {
        cce::CCEDirector::getInstance()->downloadSprite(avatar, a);
    } else if (!avatar.empty()) {
        mjSetFrame(a, avatar);
    }
    char text[32];
    std::snprintf(text, sizeof(text), "%" PRId64, score);
    m_score[seat]->setString(text);
    m_name[seat]->setString(name);
    // Stored by chair, not by seat, since the voice lookups in SetMarkAction and SetMarkHU use the
    // chair.
    m_userType[chair] = userType;
}

void MarkBatchNode::SetMarkDingQue(int chair, BYTE suit) {
    // The suit test keeps the index inside the three marks, so a value beyond tong changes
    // nothing.
    if (chair < 0 || chair > 3 || suit > PAI_TYPE_TONG) return;
    static const char* kMarks[3] = {"mark_wan.png", "mark_tiao.png", "mark_tong.png"};
    engine::Sprite* q = m_que[MJTableCommon::GetChair(0, chair)];
    mjSetFrame(q, kMarks[suit]);
    q->setVisible(true);
}

void MarkBatchNode::SetMarkAction(int chair, int command) {
    if (chair < 0 || chair > 3 || command == MJ_CMD_PASS) return;
    std::string voice = MJTableCommon::GetSoundByCommand(m_userType[chair], command, m_random);
    if (!voice.empty()) cce::CCEDirector::getInstance()->playEffect(voice, false);
    // Whatever is neither a pong nor a win gets the kong picture, which covers the several kong
    // commands.
    const char* frame = command == MJ_CMD_PENG ? "action_a_p.png"
                        : command == MJ_CMD_HU ? "action_a_h.png"
                                               : "action_a_g.png";
    engine::Sprite* mark = m_action[MJTableCommon::GetChair(0, chair)];
    mjSetFrame(mark, frame);
    // A mark from an earlier move may still be fading; left running, it would fade the new one as
    // well.
    mark->stopAllActions();
    mark->setScale(4);
    mark->setOpacity(0);
    mark->setVisible(true);
    // The mark shrinks from four times its size while fading in for 0.3 s, stays for 0.5 s and
    // fades out in 0.08 s, 0.88 s in all. It ends transparent but still set visible, so the start
    // values above are needed each time.
    mark->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::FadeIn::create(0.3f), engine::ScaleTo::create(0.3f, 1)),
        engine::DelayTime::create(0.5f), engine::FadeOut::create(0.08f)));
}

void MarkBatchNode::SetMarkHU(int chair, int huType) {
    if (chair < 0 || chair > 3) return;
    std::string path = m_userType[chair] == 1 ? "sound/woman/" : "sound/man/";
    // Type 1 is a self-drawn win and type 2 has its own voice and mark; other values use the plain
    // win. Unlike the action mark, this one stays on.
    path += huType == 1 ? "hu1" : huType == 2 ? "hu2" : "hu";
    cce::CCEDirector::getInstance()->playEffect(path + ".mp3", false);
    engine::Sprite* mark = m_hu[MJTableCommon::GetChair(0, chair)];
    mjSetFrame(mark, huType == 1 ? "mark_zimo.png" : huType == 2 ? "mark_jipin.png" : "mark_hu.png");
    mark->setVisible(true);
}

void MarkBatchNode::SetMarkZhuang(int chair) {
    if (chair < 0 || chair > 3) return;
    m_zhuang->setPosition(avatarPoint(MJTableCommon::GetChair(0, chair)) + Vec2(-40, -40));
    m_zhuang->setVisible(true);
}

void MarkBatchNode::SetMarkGameStatus(bool on) {
    setVisible(on);
}

// ---- clock

GameTimerSprite* GameTimerSprite::timerWithFrameName(const std::string& name) {
    auto* t = new GameTimerSprite();
    t->autorelease();
    // The background goes first because the number and arrows are centred using its size.
    mjSetFrame(t, name);
    t->m_number = engine::Label::createWithBMFont("fonts/font1.fnt", "");
    // If the bitmap font cannot be loaded, a system font takes its place, so m_number can be used
    // without a check.
    if (!t->m_number) t->m_number = engine::Label::createWithSystemFont("", "arial", 24);
    const engine::Size& s = t->getContentSize();
    t->m_number->setPosition(Vec2(s.width / 2, s.height / 2));
    t->addChild(t->m_number);
    static const char* kArrows[4] = {"timer_x.png", "timer_z.png", "timer_s.png", "timer_y.png"};
    for (int i = 0; i < 4; ++i) {
        t->m_arrows[i] = frameSprite(kArrows[i]);
        t->m_arrows[i]->setPosition(Vec2(s.width / 2, s.height / 2));
        t->m_arrows[i]->setVisible(false);
        t->addChild(t->m_arrows[i]);
    }
    return t;
}

void GameTimerSprite::SetTime(int seconds) {
    char text[16];
    std::snprintf(text, sizeof(text), "%d", seconds);
    m_number->setString(text);
}

void GameTimerSprite::SetChair(int chair) {
    // Lights one arrow and clears the rest; a chair outside 0 to 3 clears all four.
    for (int i = 0; i < 4; ++i) m_arrows[i]->setVisible(i == chair);
}

void GameTimerSprite::SetTime(int seconds, int chair) {
    SetTime(seconds);
    SetChair(chair);
}
