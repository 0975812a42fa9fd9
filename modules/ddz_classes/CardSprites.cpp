/*
 * Draws cards from sprite frames and turns touches on the player's own cards into pulled or
 * lowered cards. Each touchable card has its own listener that lets touches through, so one swipe
 * reaches the whole row and each card decides for itself whether it was hit. That decision rests
 * on the strip a card's higher neighbours leave free, which caclVisibleRect stores and which goes
 * stale when the row changes. Shown hands have no touch handling; they are rebuilt on every enter,
 * with wild cards replaced by the cards LaiziCardRules reads them as.
 */
#include "modules/ddz_classes/CardSprites.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "framework/cce/CCEDirector.h"
#include "modules/ddz_classes/BaseGameLayer.h"
#include "modules/ddz_classes/CardRules.h"
#include "modules/ddz_classes/CardUtils.h"
#include "modules/ddz_classes/LaiziCardRules.h"
#include "modules/ddz_classes/TableEffects.h"
#include "modules/ddz_classes/VisibleRect.h"
#include "modules/ddz_classes/protocol/NetworkManager.h"

using engine::Vec2;

namespace {
// Holds for codes 1 to 52 only: 13 gives 12 / 13 + 1 = 1 and 14 gives 2, but joker 53 would give a
// fifth suit.
int suitOf(int code) {
    return (code - 1) / 13 + 1;
}
// Subtracting 1 before the remainder keeps a king at 13 instead of 0: code 13 gives 12 + 1, code
// 14 gives 0 + 1.
int rankOf(int code) {
    return (code - 1) % 13 + 1;
}  // 1 ace .. 13 king
bool isRed(int code) {
    int s = suitOf(code);
    return s == 1 || s == 3;
}
// The format must hold exactly one int conversion; a result over 47 characters is cut.
std::string fmt(const char* f, int v) {
    char b[48];
    snprintf(b, sizeof b, f, v);
    return b;
}
// Pass a tag when the child has to be found again for a redraw or removal; -1 leaves it untagged.
engine::Sprite* addFrame(engine::Node* parent, const std::string& name, const Vec2& at, int z, int tag = -1) {
    engine::Sprite* s = ddz::frameSprite(name);
    s->setPosition(at);
    parent->addChild(s, z, tag);
    return s;
}
// Nearest table layer above a node.
BaseGameLayer* tableOf(engine::Node* n) {
    // The search starts at the parent, so the node itself is never the result; a null node or one
    // outside a table gives null.
    for (engine::Node* p = n ? n->getParent() : nullptr; p; p = p->getParent())
        if (auto* t = dynamic_cast<BaseGameLayer*>(p)) return t;
    return nullptr;
}
// The fraction is dropped, so 20.9 counts as 20 and a test for more than 20 needs a distance of at
// least 21.
int dist(float a, float b) {
    return static_cast<int>(std::fabs(a - b));
}
// A steady clock, so that a change of the system time cannot distort the gap between two taps.
long long monotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

// --- own card

CardSprite* CardSprite::create(int code, bool touchable, bool flag, bool wildForm) {
    // Sets only the background frame. The face waits for onEnter, so an invalid code is noticed
    // when the card joins the scene, not here.
    CardSprite* c = new CardSprite();
    c->autorelease();
    c->setSpriteFrame("card_bk.png");
    c->code_ = code;
    c->touchable_ = touchable;
    c->flag_ = flag;
    c->wildForm_ = wildForm;
    return c;
}

void CardSprite::onEnter() {
    Sprite::onEnter();
    // Until caclVisibleRect runs, the card counts as resting where it is and as uncovered up to
    // its full right edge.
    target_ = getPosition();
    rightBound_ = getPositionX() + getContentSize().width * getScaleX() / 2;
    if (touchable_ && !listener_) {
        listener_ = engine::EventListenerTouchOneByOne::create();
        // Without this the first card to accept a touch would keep it from the others, and a slide
        // could not select several cards.
        listener_->setSwallowTouches(false);
        listener_->onTouchBegan = [this](engine::Touch* t, engine::Event*) { return began(t); };
        listener_->onTouchMoved = [this](engine::Touch* t, engine::Event*) { moved(t); };
        listener_->onTouchEnded = [this](engine::Touch* t, engine::Event*) { ended(t); };
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            listener_, this);
    }
    drawFace();
}

// Clearing the pointer lets onEnter register a new listener if the card is added to a scene again.
void CardSprite::onExit() {
    if (listener_) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
        listener_ = nullptr;
    }
    Sprite::onExit();
}

void CardSprite::drawFace() {
    // Tag 201 is the suit or wild mark and 202 the rank. Removing them first keeps a second
    // onEnter from stacking faces; the joker picture, tag 203, is added once instead.
    removeChildByTag(201);
    removeChildByTag(202);
    if (!CardUtils::isValidCode(code_)) {
        // an invalid card means the hand is out of step with the room
        engine::log("invalid card %d", code_);
        NetworkManager::sharedNetworkManager()->quitRoom();
        return;
    }
    engine::Size s = getContentSize();
    // A joker is one picture over the whole card, without suit or rank parts.
    if (code_ >= 53) {
        if (!getChildByTag(203))
            addFrame(this, fmt("card_%02d.png", code_), Vec2(s.width / 2, s.height / 2), 1, 203);
        return;
    }
    // The wild mark replaces only the suit picture; the rank below keeps the red or black frame of
    // the card's real suit.
    if (wildForm_) {
        addFrame(this, "laizi.png", Vec2(30, 107), 2, 201)->setScale(1.2f);
    } else {
        addFrame(this, fmt("card_pic_%01d.png", suitOf(code_)), Vec2(30, 107), 2, 201);
    }
    addFrame(this, fmt(isRed(code_) ? "card_red_%02d.png" : "card_black_%02d.png", rankOf(code_)),
             Vec2(30, 150), 3, 202);
}

// Turns the card's face into its wild form if it has the rank of wildCode, whatever the suit: wild
// code 5 also marks 18, 31 and 44. Jokers must be left out before ranks are compared, because
// rankOf(53) is 1 and would match an ace.
void CardSprite::changeLaiziShow(int wildCode) {
    if (!CardUtils::isValidCode(code_) || code_ >= 53 || !CardUtils::isValidCode(wildCode) || wildCode >= 53)
        return;
    if (rankOf(code_) != rankOf(wildCode)) return;
    removeChildByTag(201);
    removeChildByTag(202);
    addFrame(this, "laizi.png", Vec2(30, 107), 2, 201)->setScale(1.2f);
    addFrame(this, fmt("card_laizi_%02d.png", rankOf(code_)), Vec2(30, 150), 3, 202)->setScale(1.2f);
}

// pulled_ changes at once, while the card may still be moving. Running actions are stopped first
// so that two moves do not compete. The target keeps the current x, so a sideways move still in
// progress ends where it stands.
void CardSprite::setPulled(bool pulled, bool animated) {
    pulled_ = pulled;
    stopAllActions();
    Vec2 to(getPositionX(), pulled ? 151.0f : 131.0f);
    if (animated)
        runAction(engine::MoveTo::create(1.0f / 12, to));
    else
        setPosition(to);
}

void CardSprite::setMask(bool on) {
    masked_ = on;
    if (on) {
        // moved calls this for many touch events of one drag; the check on tag 200 keeps it to a
        // single mask.
        if (!getChildByTag(200)) {
            engine::Size s = getContentSize();
            addFrame(this, "card_mask.png", Vec2(s.width / 2, s.height / 2), 30, 200);
        }
    } else {
        removeChildByTag(200);
    }
}

// Finds where the first overlapping higher card begins and returns true if there is none. It
// measures target positions, not current ones, so the result is right even while cards are still
// gliding into place. With half width 50, a card at 100 spans 50 to 150; a higher neighbour at 140
// starts at 90, so the free strip is 50 to 90.
bool CardSprite::caclVisibleRect() {
    float halfW = getContentSize().width * getScaleX() / 2;
    float ownRight = target_.x + halfW;
    if (!tableOf(this)) engine::log("Can't find card BaseGameLayer ");
    hasLower_ = hasHigher_ = false;
    bool none = true;
    float bound = ownRight;
    engine::Node* parent = getParent();
    if (parent) {
        // Hand cards are recognised by the tags 800 to 819 under the same parent; a card tagged
        // otherwise is not seen as a neighbour.
        for (int tag = 800; tag < 820; ++tag) {
            auto* other = dynamic_cast<CardSprite*>(parent->getChildByTag(tag));
            if (!other || other == this) continue;
            // These flags count cards that do not overlap too; beSlided needs them to tell the two
            // ends of the row.
            if (other->getLocalZOrder() < getLocalZOrder()) hasLower_ = true;
            if (other->getLocalZOrder() > getLocalZOrder()) {
                hasHigher_ = true;
                float left = other->target_.x - other->getContentSize().width * other->getScaleX() / 2;
                if (left < ownRight) {
                    if (none || left < bound) bound = left;
                    none = false;
                }
            }
        }
    }
    rightBound_ = bound;
    return none;
}

// Takes the position as the middle of the card, so the anchor point has to stay centred.
float CardSprite::leftEdge() const {
    return getPositionX() - getContentSize().width * getScaleX() / 2;
}

bool CardSprite::withinHeight(float y) const {
    float half = getContentSize().height * getScaleY() / 2;
    return y >= getPositionY() - half && y <= getPositionY() + half;
}

// The right end is exclusive, so a point on the border with the covering neighbour belongs to that
// neighbour alone. Touch locations are compared directly with the card's position in its parent,
// so the parent must lie unscaled at the world origin.
bool CardSprite::onUncovered(const Vec2& p) const {
    return p.x >= leftEdge() && p.x < rightBound_ && withinHeight(p.y);
}

// Accepts the touch even when it starts elsewhere, because a slide may cross this card later. A
// card that is still moving refuses, and then misses the rest of that touch.
bool CardSprite::began(engine::Touch* t) {
    if (getNumberOfRunningActions() > 0) return false;
    if (!canSelect_) return false;
    touchStart_ = t->getLocation();
    beganOnMe_ = onUncovered(touchStart_);
    return true;
}

void CardSprite::moved(engine::Touch* t) {
    Vec2 p = t->getLocation();
    // Small sideways movement is still a tap, and a finger more than 119 away vertically has left
    // the row; neither changes the masks.
    if (dist(p.x, touchStart_.x) <= 20 || dist(p.y, touchStart_.y) > 119) return;
    if (withinHeight(p.y)) {
        // The smallest and largest x kept here give the range the finger has swept so far.
        slidePoints_.insert(touchStart_.x);
        slidePoints_.insert(p.x);
        if (beganOnMe_) setMask(true);
    }
    // Move events can jump across a narrow strip without landing in it. If the swept range reaches
    // beyond both sides, the card was crossed and is masked anyway.
    if (!slidePoints_.empty() && *slidePoints_.begin() < leftEdge() && *slidePoints_.rbegin() > rightBound_)
        setMask(true);
    if (onUncovered(p)) setMask(true);
}

// Masks and slide data are cleared before the touch is acted on, so the next touch starts fresh
// whatever the outcome. Moving 40 across and 50 up is a slide, 10 and 10 a click, 10 and 50
// nothing.
void CardSprite::ended(engine::Touch* t) {
    Vec2 end = t->getLocation();
    setMask(false);
    slidePoints_.clear();
    beganOnMe_ = false;
    int dx = dist(end.x, touchStart_.x), dy = dist(end.y, touchStart_.y);
    if (dx > 30 && dy < 120)
        beSlided(touchStart_, end);
    else if (dx < 30 && dy < 30)
        beClicked(end);
}

void CardSprite::beClicked(const Vec2& end) {
    if (onUncovered(end)) {
        setPulled(!pulled_, true);
        cce::CCEDirector::getInstance()->playEffect("sound/SpecSelectCard.mp3", false);
        if (BaseGameLayer* table = tableOf(this)) table->deleteNorules();
        return;
    }
    // For taps off this card in the area right of 202 and above 350: two of them less than 99 ms
    // apart lower it. Every selectable card gets the same taps and keeps its own lastTap_, so a
    // double tap lowers all the pulled ones.
    if (end.x > 202 && end.y > 350) {
        long long now = monotonicMs();
        if (now - lastTap_ < 99 && pulled_) setPulled(false, true);
        lastTap_ = now;
    }
}

// Toggles the card if the box between start and end touches its free strip.
void CardSprite::beSlided(const Vec2& start, const Vec2& end) {
    float left = leftEdge();
    float uncoveredW = rightBound_ - left;
    float uncoveredMid = left + uncoveredW / 2;
    float height = getContentSize().height * getScaleY();
    // Two ranges overlap when their middles are no further apart than the sum of their half
    // widths. For a strip from 50 to 90, a slide from 80 to 200 has distance 70 against 60 + 20
    // and hits; one from 100 to 200 has 80 against 50 + 20 and misses.
    bool overlapX =
        dist(uncoveredMid, (start.x + end.x) / 2) <= std::fabs(end.x - start.x) / 2 + uncoveredW / 2;
    bool overlapY =
        dist(getPositionY(), (start.y + end.y) / 2) <= std::fabs(end.y - start.y) / 2 + height / 2;
    if (overlapX && overlapY) {
        setPulled(!pulled_, true);
        setMask(false);
    }
    // Every card receives the slide, so the table is told by the card under the end point, or by
    // the first or last card of the row if the finger stopped beyond it. This does not depend on
    // whether the card itself was toggled.
    bool remove = (end.x >= left && end.x < rightBound_) || (end.x < left && !hasLower_) ||
                  (end.x >= rightBound_ && !hasHigher_);
    if (remove)
        if (BaseGameLayer* table = tableOf(this)) table->deleteNorules();
}

// --- small face cards

SmallCardSprite* SmallCardSprite::create(int code, bool wild) {
    // The face is drawn right here, so code_ and wild_ must be set before drawFace. There is no
    // redraw later, and a second drawFace would stack another face.
    SmallCardSprite* c = new SmallCardSprite();
    c->autorelease();
    c->setSpriteFrame("card_bk_s.png");
    c->code_ = code;
    c->wild_ = wild;
    c->drawFace();
    return c;
}

void SmallCardSprite::drawFace() {
    // An invalid code, such as 0, leaves the bare background; unlike an own card it does not leave
    // the room.
    if (!CardUtils::isValidCode(code_)) return;
    engine::Size s = getContentSize();
    if (code_ >= 53) {
        addFrame(this, fmt("card_%02d.png", code_), Vec2(s.width / 2, s.height / 2), 1)->setScale(0.5f);
        return;
    }
    if (wild_) {
        addFrame(this, "laizi.png", Vec2(15, 36), 2);
        addFrame(this, fmt("card_laizi_%02d.png", rankOf(code_)), Vec2(15, 63.6f), 3)->setScale(0.75f);
    } else {
        addFrame(this, fmt("card_pic_%01d.png", suitOf(code_)), Vec2(15, 36), 2)->setScale(0.75f);
        addFrame(this, fmt(isRed(code_) ? "card_red_%02d.png" : "card_black_%02d.png", rankOf(code_)),
                 Vec2(15, 63.6f), 3)
            ->setScale(0.75f);
    }
}

// Code 0 still gives a sprite with an empty face; callers have to skip the null of a negative
// code.
ShowCardSprite* ShowCardSprite::create(int code, bool wild) {
    if (code < 0) return nullptr;
    ShowCardSprite* c = new ShowCardSprite();
    c->autorelease();
    c->setSpriteFrame("card_bk_s.png");
    c->code_ = code;
    c->wild_ = wild;
    c->drawFace();
    return c;
}

// --- shown hand

CardShowSprite* CardShowSprite::create(std::vector<int>& cards, EPosition side, bool shown, int wildCode,
                                       int) {
    CardShowSprite* c = new CardShowSprite();
    c->autorelease();
    c->init();
    c->setTag(445);
    c->cards_ = cards;
    c->side_ = side;
    c->shown_ = shown;
    c->wildCode_ = wildCode;
    // Cards are 62 wide and 28 apart, so five need 28 * 4 + 62 = 174. The test on n keeps an empty
    // hand from wrapping n - 1 around. Two rows are ten cards wide, 28 * 9 + 62 = 314, and 81 + 48
    // = 129 high.
    size_t n = cards.size();
    if (n < 11 || side == POSITION_SELF)
        c->setContentSize(engine::Size(28.0f * (n ? n - 1 : 0) + 62, 81));
    else
        c->setContentSize(engine::Size(314, 129));
    c->setAnchorPoint(Vec2(0.5f, 0.5f));
    return c;
}

void CardShowSprite::onEnter() {
    Sprite::onEnter();
    // The cards are built anew on each enter, so those of an earlier enter have to go first.
    removeAllChildren();
    // wild cards drawn as the cards they stand for
    std::vector<SCard> cards;
    // A joker or an invalid code means there is no wild rank, and every card is drawn as it is.
    bool wildGiven = CardUtils::isValidCode(wildCode_) && wildCode_ < 53;
    int wildRank = wildGiven ? rankOf(wildCode_) : -1;
    auto isWildCard = [&](int code) {
        return wildGiven && code >= 1 && code <= 52 && rankOf(code) == wildRank;
    };
    size_t wilds = 0;
    for (int c : cards_)
        if (isWildCard(c)) ++wilds;
    std::vector<int> substitutes;
    // A hand made only of wild cards is shown with its own faces, since nothing has to be filled
    // in.
    if (wilds > 0 && wilds < cards_.size()) {
        SPaiType type;
        std::vector<int> trueCards;
        LaiziCardRules::getType(cards_, wildCode_, type, trueCards, -1);
        // Starts with the codes really in the hand, so that a substitute never repeats a card
        // already shown.
        std::vector<int> taken(cards_.begin(), cards_.end());
        for (int t : trueCards) {
            // A card that is in the hand and occurs once in the reading stands for itself and
            // needs no substitute.
            if (std::find(cards_.begin(), cards_.end(), t) != cards_.end() &&
                std::count(trueCards.begin(), trueCards.end(), t) == 1)
                continue;
            if (!CardUtils::isValidCode(t) || t >= 53) continue;
            int code = t;
            bool found = false;
            // Tries the same rank in all four suits until one is free: 45 is followed by 6, 19 and
            // 32. If all four are taken, no substitute is made for this card.
            for (int k = 0; k < 4; ++k) {
                if (std::find(taken.begin(), taken.end(), code) == taken.end()) {
                    found = true;
                    break;
                }
                code = code + 13 > 52 ? code + 13 - 52 : code + 13;
            }
            if (!found) continue;
            taken.push_back(code);
            substitutes.push_back(code);
        }
    }
    size_t next = 0;
    for (int c : cards_) {
        SCard sc;
        sc.code = c;
        bool wild = isWildCard(c);
        // Wild cards use up the substitutes in hand order. Surplus substitutes are ignored, and a
        // wild card left without one keeps its own code.
        if (wild && wilds < cards_.size() && next < substitutes.size()) sc.code = substitutes[next++];
        sc.value = CardUtils::getCardCaclPoint(sc.code);
        sc.slot = wild ? 1 : 0;  // slot carries the wild mark here
        cards.push_back(sc);
    }
    // Sorting after the replacement puts a wild card at the place of the card it stands for; equal
    // values keep their hand order.
    std::stable_sort(cards.begin(), cards.end(), CardRules::comparison);
    drawn_.clear();
    drawnWild_.clear();
    // Must match the condition in create, which sized the sprite for one or two rows.
    bool oneRow = cards.size() < 11 || side_ == POSITION_SELF;
    for (size_t i = 0; i < cards.size(); ++i) {
        ShowCardSprite* s = ShowCardSprite::create(cards[i].code, cards[i].slot == 1);
        if (!s) continue;
        // Both lists grow only for cards that got a sprite, so their indexes stay in step.
        drawn_.push_back(cards[i].code);
        drawnWild_.push_back(cards[i].slot == 1);
        engine::Size cs = s->getContentSize();
        if (cs.width > 0 && cs.height > 0) s->setScale(62 / cs.width, 81 / cs.height);
        float fi = static_cast<float>(i);
        // The first ten cards form the upper row: index 3 sits at x = 28 * 3 + 31 = 115, and so
        // does index 13 below it. Rising z orders let each card cover the one before it and the
        // lower row cover the upper.
        if (oneRow || i < 10) {
            s->setPosition(28 * fi + 31, oneRow ? 40.5f : 88.5f);
            addChild(s, 700 + static_cast<int>(i));
        } else {
            s->setPosition(28 * (fi - 10) + 31, 40.5f);
            addChild(s, 710 + static_cast<int>(i));
        }
    }
    Vec2 c = VisibleRect::center();
    // A shown hand of the player's own side matches neither case and stays where the caller put
    // it.
    if (shown_) {
        if (side_ == POSITION_LEFT) setPosition(c + Vec2(-300, 180));
        if (side_ == POSITION_RIGHT) setPosition(c + Vec2(300, 180));
    } else {
        if (side_ == POSITION_LEFT) setPosition(c + Vec2(-120, 23));
        if (side_ == POSITION_RIGHT) setPosition(c + Vec2(120, 23));
        if (side_ == POSITION_SELF) setPosition(VisibleRect::bottom() + Vec2(0, 280));
    }
}

// --- own avatar

SelfSprite* SelfSprite::create(bool male) {
    SelfSprite* s = new SelfSprite();
    s->autorelease();
    s->setSpriteFrame(male ? "boy.png" : "girl.png");
    return s;
}

SelfSprite* SelfSprite::create(bool male, bool landlord) {
    SelfSprite* s = new SelfSprite();
    s->autorelease();
    if (landlord)
        s->setSpriteFrame(male ? "m_dizhu.png" : "f_dizhu.png");
    else
        s->setSpriteFrame(male ? "m_nongming.png" : "f_nongming.png");
    return s;
}

// Watches for taps on the avatar. The touch is accepted wherever it begins, and all checks wait
// until the finger is lifted.
void SelfSprite::onEnter() {
    Sprite::onEnter();
    if (listener_) return;
    listener_ = engine::EventListenerTouchOneByOne::create();
    listener_->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
        start_ = t->getLocation();
        return true;
    };
    listener_->onTouchEnded = [this](engine::Touch* t, engine::Event*) {
        Vec2 end = t->getLocation();
        // A finger that moved more than 20 in either direction was dragging, not tapping.
        if (dist(end.x, start_.x) > 20 || dist(end.y, start_.y) > 20) return;
        engine::Size s = getContentSize();
        // Node space takes out the sprite's position and scale, so the unscaled content size is
        // the right limit.
        Vec2 local = convertToNodeSpace(end);
        if (local.x < 0 || local.y < 0 || local.x > s.width || local.y > s.height) return;
        BaseGameLayer* table = tableOf(this);
        if (!table) return;
        // A tap inside one of the table's card rectangles is meant for the card, even where the
        // avatar lies beneath it.
        for (const engine::Rect& r : table->getCardVect())
            if (r.containsPoint(end)) return;
        table->avatarCallback(nullptr);
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_,
                                                                                                  this);
}

void SelfSprite::onExit() {
    if (listener_) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
        listener_ = nullptr;
    }
    Sprite::onExit();
}
