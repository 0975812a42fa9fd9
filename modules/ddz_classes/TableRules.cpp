// The rule-dependent parts of the table: hand layout, turns, plays, hints, play results and the
// rebuild of a running hand; the normal layer plays them with no wild value, the wild-card layer
// with its own.
#include <algorithm>

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/LabelAtlas.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "modules/ddz_classes/BaseGameLayer.h"
#include "modules/ddz_classes/CardPhase.h"
#include "modules/ddz_classes/CardRules.h"
#include "modules/ddz_classes/CardSprites.h"
#include "modules/ddz_classes/CardUtils.h"
#include "modules/ddz_classes/LaiziCardPhase.h"
#include "modules/ddz_classes/LaiziCardRules.h"
#include "modules/ddz_classes/TableEffects.h"
#include "modules/ddz_classes/VisibleRect.h"

using engine::Vec2;
using protocol::RMessageWrapper;

namespace {
// The lookup first makes a null parent or an absent tag a no-op, so callers can clear clocks,
// buttons and notices without knowing whether they are on screen.
void removeTag(engine::Node* parent, int tag) {
    if (parent && parent->getChildByTag(tag)) parent->removeChildByTag(tag);
}
// Codes 1 to 52 run in blocks of 13, so two codes share a rank when (code - 1) % 13 agrees. With
// wild 3 the codes 3, 16, 29 and 42 match. Codes above 52 never match, and a wild of 0 or less
// matches nothing.
bool isWildCode(int code, int wild) {
    return wild > 0 && code >= 1 && code <= 52 && (code - 1) % 13 == (wild - 1) % 13;
}
// A missing disabled name leaves the third image null; only the play button passes one, as it is
// the only button here that gets disabled.
engine::MenuItemSprite* turnButton(const char* normal, const char* hover, const char* disabled = nullptr) {
    return engine::MenuItemSprite::create(ddz::frameSprite(normal), ddz::frameSprite(hover),
                                          disabled ? ddz::frameSprite(disabled) : nullptr);
}
}  // namespace

// Slot i of hand_ and the sprite tagged 800 + i belong together, and that link turns raised
// sprites into card codes. The result is in slot order, not in the order shown on screen. Slots
// holding 0 are empty and skipped, so an empty result means that nothing is raised.
std::vector<int> BaseGameLayer::raisedCodes() const {
    std::vector<int> codes;
    for (int slot = 0; slot < 20; ++slot) {
        auto* c = dynamic_cast<CardSprite*>(ownCards_->getChildByTag(800 + slot));
        if (c && c->isPulled() && hand_[slot] != 0) codes.push_back(hand_[slot]);
    }
    return codes;
}

// A free lead only has to form a legal combination; otherwise the cards must also beat target(). A
// wild above 0 selects the wild-card rules, anything else the plain ones.
bool BaseGameLayer::canPlay(const std::vector<int>& codes, int wild) const {
    if (leadsFreely()) return wild > 0 ? LaiziCardRules::canChu(codes, wild) : CardRules::canChu(codes);
    return wild > 0 ? LaiziCardRules::canDayu(target(), codes, wild) : CardRules::canDayu(target(), codes);
}

// Lays out the own hand by descending point without reordering hand_: only the sprites' x, depth
// and selectability change. Slot numbers must stay put, because hints, plays and results all find
// a sprite by 800 + slot. Mode 0 starts at the left edge, mode 1 centres the hand; any other mode
// moves nothing and just refreshes the visible rects.
void BaseGameLayer::ruleSortAllCards(int mode, int wild, float dropDelay, bool wildFirst) {
    struct Entry {
        int slot, point;
    };
    std::vector<Entry> cards;
    for (int slot = 0; slot < 20; ++slot) {
        if (hand_[slot] == 0) continue;
        int point = CardUtils::getCardCaclPoint(hand_[slot]);
        // The point 18 replaces the wild card's own, so it sorts ahead of every card with a lower
        // point.
        if (wildFirst && isWildCode(hand_[slot], wild)) point = 18;
        cards.push_back({slot, point});
    }
    // The stable sort keeps cards of equal point in slot order, so they don't swap places from one
    // layout to the next.
    std::stable_sort(cards.begin(), cards.end(),
                     [](const Entry& a, const Entry& b) { return a.point > b.point; });
    int n = static_cast<int>(cards.size());
    int span = static_cast<int>(VisibleRect::getVisibleSize().width - 110) - 20 - 126;
    // Up to 17 cards share the spacing of a full 17-card hand; larger hands are squeezed into the
    // same span. At a visible width of 1280 the span is 1024, which gives a step of 64 for 17
    // cards and 1024 / 19 = 53 for 20. The division by n - 1 is reached only with n above 17, so
    // an empty hand can't divide by zero.
    int step = n <= 17 ? span / 16 : span / (n - 1);
    if (mode == 0) {
        for (int k = 0; k < n; ++k) {
            auto* c =
                dynamic_cast<CardSprite*>(ownCards_->getChildByTag(800 + cards[static_cast<size_t>(k)].slot));
            if (!c) continue;
            // Stops a drop still running from an earlier layout, which would otherwise add its
            // movement to the new one.
            c->stopAllActions();
            c->setLocalZOrder(800 + k);
            float x = static_cast<float>(k * step + 73 + 110);
            c->setPosition(x, c->getPositionY());
            // A card standing above 140 counts as raised: it can't be selected, waits dropDelay
            // seconds and sinks by 20, after which onCardMoveDone takes over. Cards already down
            // are selectable at once.
            if (c->getPositionY() > 140) {
                c->setCanSelect(false);
                // The callback holds the card weakly, so it neither keeps a removed card alive nor
                // touches a destroyed one.
                engine::WeakRef<engine::Node> weak(c);
                c->runAction(engine::Sequence::create(engine::DelayTime::create(dropDelay),
                                                      engine::MoveBy::create(0.1f, Vec2(0, -20)),
                                                      engine::CallFunc::create([this, weak]() {
                                                          if (engine::Node* node = weak.get())
                                                              onCardMoveDone(node);
                                                      }),
                                                      nullptr));
            } else {
                c->setCanSelect(true);
            }
            c->setTargetPosition(Vec2(x, c->getPositionY()));
        }
    } else if (mode == 1) {
        int stepB = step - 5;
        // Centres hands of up to 17 cards. Even counts start at a whole step and odd counts get
        // half a step more below, so the middle always falls at 7.5 steps: 10 cards start at
        // offset 3 and span 3 to 12, while 5 cards start at 5 + 0.5 and span 5.5 to 9.5. With 17
        // cards the offset is -1. Larger hands start at 0.
        int offset = n > 17 ? 0 : ((n % 2 == 0 ? 18 : 17) - n) / 2 - 1;
        for (int k = 0; k < n; ++k) {
            int slot = cards[static_cast<size_t>(k)].slot;
            auto* c = dynamic_cast<CardSprite*>(ownCards_->getChildByTag(800 + slot));
            if (!c) {
                engine::log("can't find %d", slot);
                continue;
            }
            float x = static_cast<float>((offset + k) * stepB + 73 + 110 + 20);
            if (n % 2 == 1) x += static_cast<float>(stepB) / 2;
            c->setPosition(x, c->getPositionY());
            c->setLocalZOrder(800 + k);
            c->setTargetPosition(c->getPosition());
            c->setCanSelect(true);
        }
    }
    // A second pass, so each visible rect is worked out with all cards at their new places and
    // depths rather than in a half-moved hand.
    for (int slot = 0; slot < 20; ++slot) {
        if (hand_[slot] == 0) continue;
        auto* c = dynamic_cast<CardSprite*>(ownCards_->getChildByTag(800 + slot));
        if (!c) {
            engine::log("can't find card %d", slot);
            continue;
        }
        c->caclVisibleRect();
    }
}

// Opens the turn of a seat: replaces the single clock under tag 433, clears what that seat last
// showed, and builds the buttons when the turn is ours. Apart from the log, leads matters only for
// the own seat, where it decides between a lone play button and pass, hint and play.
void BaseGameLayer::ruleDoCardAction(int seat, bool leads, int wild) {
    if (!validSeat(seat)) return;
    if (wild <= 0) engine::log("doCardAction1 %d %d", seat, leads ? 1 : 0);
    int side = caclPosition(seat);
    removeTag(this, 433);
    if (seat == ownSeat_) {
        removeTag(this, 434);
        ClockSprite* clock = ClockSprite::create(30, true);
        clock->setPosition(VisibleRect::bottom() + Vec2(-85, 280));
        addChild(clock, 5, 433);
        Vec2 at = clock->getPosition();
        float dy = wild > 0 ? -5.0f : 0.0f;
        // Old buttons go first, because adding a second child under the same tag would leave the
        // earlier one in the menu, still clickable.
        for (int tag : {440, 441, 442}) removeTag(buttonMenu_, tag);
        if (leads) {
            // A free lead starts a new round, so the plays shown under these tags are taken away.
            // The inner loop is needed because several children can share one tag and a lookup
            // returns just one of them.
            for (int tag = 446; tag <= 450; ++tag)
                while (auto* shown = dynamic_cast<CardShowSprite*>(getChildByTag(tag))) removeChild(shown);
            engine::MenuItemSprite* chu =
                turnButton("gameb_chupai.png", "gameb_chupai_hover.png", "gameb_chupai_disable.png");
            chu->setPosition(at + Vec2(150, dy));
            chu->setCallback([this](engine::Ref* s) { chuCallback(s); });
            buttonMenu_->addChild(chu, 3, 440);
        } else {
            engine::MenuItemSprite* pass = turnButton("gameb_buchu.png", "gameb_buchu_hover.png");
            // Subtracting a positive 5 puts this button at the same height as the others, which
            // add dy = -5 when there is a wild value. Relative to the clock, pass sits at x -150,
            // hint at +150 and play at +360; on a free lead the play button takes the hint's
            // place.
            pass->setPosition(at - Vec2(150, wild > 0 ? 5.0f : 0.0f));
            pass->setCallback([this](engine::Ref* s) { passCallback(s); });
            buttonMenu_->addChild(pass, 3, 441);
            engine::MenuItemSprite* hint = turnButton("gameb_tishi.png", "gameb_tishi_hover.png");
            hint->setPosition(at + Vec2(150, dy));
            hint->setCallback([this](engine::Ref* s) { tishiCallback(s); });
            buttonMenu_->addChild(hint, 3, 442);
            engine::MenuItemSprite* chu =
                turnButton("gameb_chupai.png", "gameb_chupai_hover.png", "gameb_chupai_disable.png");
            chu->setPosition(hint->getPosition() + Vec2(210, 0));
            chu->setCallback([this](engine::Ref* s) { chuCallback(s); });
            buttonMenu_->addChild(chu, 3, 440);
            if (wild <= 0) engine::log("pItemChu ");
            std::vector<int> raised = raisedCodes();
            if (wild <= 0) engine::log("getTipOverCards %d", static_cast<int>(raised.size()));
            std::vector<int> out;
            // Starts as true, so the play button stays enabled unless the search reports that
            // nothing can beat the target. In that case only playing is blocked; pass and hint
            // remain usable.
            bool can = true;
            if (wild > 0)
                LaiziCardPhase::getTipOverCards(hand_, target(), raised, out, can, wild);
            else
                CardPhase::getTipOverCards(hand_, target(), raised, out, can);
            if (!can) {
                chu->setEnabled(false);
                removeTag(this, 443);
                engine::Sprite* none = ddz::frameSprite("noovercard.png");
                none->setPosition(VisibleRect::bottom() + Vec2(0, 110));
                addChild(none, 880, 443);
            }
        }
    } else {
        ClockSprite* clock = ClockSprite::create(30, false);
        // The clock of another seat stands beside its player, and that seat's action text (435
        // left, 436 right) is cleared as its new turn begins.
        if (side == POSITION_LEFT) {
            clock->setPosition(VisibleRect::left() + Vec2(240, 20));
            removeTag(this, 435);
        } else {
            clock->setPosition(VisibleRect::right() + Vec2(-240, 20));
            removeTag(this, 436);
        }
        addChild(clock, 840, 433);
    }
    while (auto* shown = dynamic_cast<CardShowSprite*>(getChildByTag(445 + side))) removeChild(shown);
}

// Checks the raised cards locally and sends them as a play request. The hand isn't touched here:
// cards leave it in ruleCardActionResult, once the result arrives.
void BaseGameLayer::ruleChu(int wild) {
    std::vector<int> codes = raisedCodes();
    engine::log("chu %d %d %d", static_cast<int>(codes.size()), static_cast<int>(lastPrev_.size()),
                static_cast<int>(lastNext_.size()));
    if (canPlay(codes, wild)) {
        // Clock and buttons go before the request is sent, so the same turn can't be played twice
        // by a second press.
        removeTag(this, 433);
        for (int tag : {440, 442, 441}) removeTag(buttonMenu_, tag);
        RMessageWrapper* m = new RMessageWrapper();
        m->set_messagetype(RMessageWrapper::RCardRequest);
        protocol::RCardRequest* r = m->mutable_cardrequest();
        r->set_positionid(ownSeat_);
        r->set_tableid(tableId_);
        r->set_cardrequesttype(protocol::RCardRequest::CARD_CHU);
        for (int c : codes) r->mutable_cardchu()->add_card(c);
        send(m);
        return;
    }
    // An earlier notice is removed first, so repeated illegal plays show one notice instead of a
    // stack. It deletes itself after 2 + 0.5 seconds.
    removeTag(this, 444);
    engine::Sprite* no = ddz::frameSprite("norules.png");
    no->setPosition(VisibleRect::bottom() + Vec2(0, 110));
    addChild(no, 880, 444);
    no->runAction(engine::Sequence::create(engine::DelayTime::create(2.0f), engine::FadeIn::create(0.5f),
                                           engine::RemoveSelf::create(), nullptr));
}

// Raises a suggested play that beats the target, or passes when there is none. On a free lead
// there is nothing to beat, so it does nothing.
void BaseGameLayer::ruleTishi(int wild) {
    if (wild <= 0) engine::log("tishiCallback");
    if (leadsFreely()) return;
    std::vector<int> out;
    if (wild > 0)
        LaiziCardPhase::getOverCards(hand_, target(), out, wild);
    else
        CardPhase::getOverCards(hand_, target(), out);
    if (!out.empty()) {
        for (int slot = 0; slot < 20; ++slot) {
            auto* c = dynamic_cast<CardSprite*>(ownCards_->getChildByTag(800 + slot));
            if (!c) continue;
            // The search returns slot numbers, not card codes. Cards outside the suggestion are
            // lowered, so the raised set ends up being exactly the suggestion and can be played as
            // it stands.
            bool raise = std::find(out.begin(), out.end(), slot) != out.end();
            c->setPulled(raise, true);
            if (raise && wild <= 0) engine::log("tishiCallback setPulled %d", slot);
        }
        if (wild <= 0) engine::log("tishiCallback over ");
        return;
    }
    std::vector<int> raised = raisedCodes();
    std::vector<int> tip;
    bool can = true;
    if (wild > 0)
        LaiziCardPhase::getTipOverCards(hand_, target(), raised, tip, can, wild);
    else
        CardPhase::getTipOverCards(hand_, target(), raised, tip, can);
    // An empty suggestion alone doesn't pass; the second search must also report that no play is
    // possible. Otherwise the turn stays open and the raised cards stay as they were.
    if (!can) passCallback(nullptr);
}

// Applies a pass or a play to the table and then opens the next seat's turn, unless the result
// ends the hand. The own seat updates hand_ and its sprites, another seat its last play and card
// count.
void BaseGameLayer::ruleCardActionResult(const protocol::RCardActionResult& result, int wild) {
    int seat = result.positionid();
    if (!validSeat(seat)) {
        engine::log("play result for seat %d ignored", seat);
        return;
    }
    BaseGameLayer::onCardActionResult(result);
    int side = caclPosition(seat);
    removeTag(this, 433);
    for (int tag : {440, 442, 441}) removeTag(buttonMenu_, tag);
    removeTag(this, 443);
    // The texts are tagged 434 for self, 435 for left and 436 for right. Each case clears the
    // acting seat's own text and that of one other seat.
    if (side == POSITION_RIGHT) removeActionTexts({434, 436});
    if (side == POSITION_SELF) removeActionTexts({435, 434});
    if (side == POSITION_LEFT) removeActionTexts({436, 435});
    int next = caclNextPosition(seat);
    bool pass = result.cardactiontype() == protocol::RCardActionResult::CARD_PASS;
    std::vector<int> played;
    for (int c : result.cardchu().card())
        if (CardUtils::isValidCode(c)) played.push_back(c);
    if (side == POSITION_SELF) {
        // Any selection is dropped first, including cards raised but not part of the play, so the
        // remaining hand lies flat before cards are removed.
        for (int slot = 0; slot < 20; ++slot) {
            auto* c = dynamic_cast<CardSprite*>(ownCards_->getChildByTag(800 + slot));
            if (!c) continue;
            c->setPulled(false, false);
            c->setCanSelect(true);
            c->caclVisibleRect();
        }
        if (pass) {
            checkCardType(ownSeat_, {}, 0, false, wild);
            doCardAction(next, true);
            return;
        }
        // Holds only the codes actually found in the hand, and these are what gets shown. Each
        // code empties one slot and stops, so a code listed twice needs two slots. Zeroing the
        // slot and removing its sprite together keeps hand_ and the 800 tags in step.
        std::vector<int> removed;
        for (int code : played) {
            for (int slot = 0; slot < 20; ++slot) {
                if (hand_[slot] != code) continue;
                hand_[slot] = 0;
                removeTag(ownCards_, 800 + slot);
                removed.push_back(code);
                break;
            }
        }
        checkCardType(ownSeat_, removed, result.cardtype(), result.isfirstcard(), wild);
        while (auto* shown = dynamic_cast<CardShowSprite*>(getChildByTag(449))) removeChild(shown);
        // Without a wild value the show sprite is given -1 instead of 0 or less.
        CardShowSprite* show =
            CardShowSprite::create(removed, POSITION_SELF, false, wild > 0 ? wild : -1, -1);
        addChild(show, 11, 449);
        if (!result.end()) {
            sortAllCards(1);
            doCardAction(next, true);
        }
        return;
    }
    if (pass) {
        (side == POSITION_LEFT ? lastPrev_ : lastNext_).clear();
        checkCardType(seat, {}, 0, false, wild);
        // The pass has already cleared this seat's last play when leadsFreely() is asked, so the
        // next turn is opened from the updated state.
        doCardAction(next, leadsFreely());
        return;
    }
    if (played.size() > 20) return;
    while (auto* shown = dynamic_cast<CardShowSprite*>(getChildByTag(445 + side))) removeChild(shown);
    checkCardType(seat, played, result.cardtype(), result.isfirstcard(), wild);
    CardShowSprite* show =
        CardShowSprite::create(played, static_cast<EPosition>(side), false, wild > 0 ? wild : -1, -1);
    addChild(show, 11, 445 + side);
    (side == POSITION_LEFT ? lastPrev_ : lastNext_) = played;
    // For a play by another seat this field is read as the number of cards left. The label stores
    // the count from before the play and sortOtherCard gets the change: with 12 left after playing
    // 5, it stores 17 and passes -5. The number is kept in the pointer value itself, so it must
    // never be dereferenced or freed.
    int count = result.tableid();
    if (count < 0 || count > 20) {
        engine::log("card count %d ignored", count);
    } else if (engine::Node* label = getChildByTag(side == POSITION_LEFT ? 730 : 630)) {
        label->setUserData(
            reinterpret_cast<void*>(static_cast<intptr_t>(count + static_cast<int>(played.size()))));
        sortOtherCard(seat, -static_cast<int>(played.size()));
    }
    // The next seat has just been given something to beat, so it can't lead freely.
    if (!result.end()) doCardAction(next, false);
}

// Adds the three bottom cards to the landlord's hand. For another seat only the count grows by 3,
// and no codes are needed.
void BaseGameLayer::ruleBottomCards(const protocol::RRobEndResult& result) {
    if (landlord_ == ownSeat_) {
        for (int slot = 0; slot < 20; ++slot)
            if (auto* c = dynamic_cast<CardSprite*>(ownCards_->getChildByTag(800 + slot)))
                c->setPulled(false, false);
        const protocol::RCards& dipai = result.dipai();
        // All three codes are checked before any slot is written, so a bad message can't leave the
        // hand with one or two extra cards.
        bool valid = dipai.card_size() == 3;
        for (int i = 0; valid && i < 3; ++i) valid = CardUtils::isValidCode(dipai.card(i));
        if (!valid) {
            engine::log("bottom cards ignored");
            return;
        }
        // Slot 16 holds the last of the first 17 cards and must still have its sprite. The new
        // cards fill slots 17 to 19, start at its position and stand raised to set them apart;
        // they overlap until the next layout.
        auto* last = dynamic_cast<CardSprite*>(ownCards_->getChildByTag(816));
        if (!last) return;
        for (int i = 0; i < 3; ++i) {
            hand_[17 + i] = dipai.card(i);
            CardSprite* c = CardSprite::create(dipai.card(i), true, false, false);
            c->setPosition(last->getPosition());
            c->setPulled(true, false);
            ownCards_->addChild(c, 817 + i, 817 + i);
        }
    } else {
        sortOtherCard(landlord_, 3);
    }
}

void BaseGameLayer::ruleReconnectHand(const protocol::RReconnectResult& result) {
    const protocol::RCards& mine = result.mycards();
    // hand_ has 20 slots, so a longer list is refused whole rather than cut.
    if (mine.card_size() > 20) {
        engine::log("reconnect hand of %d cards ignored", mine.card_size());
    } else {
        for (int i = 0; i < mine.card_size(); ++i) {
            int code = mine.card(i);
            // An invalid code leaves its slot unfilled instead of moving later cards up, so
            // message index, slot and tag stay equal.
            if (!CardUtils::isValidCode(code)) continue;
            hand_[i] = code;
            CardSprite* c = CardSprite::create(code, true, false, false);
            // All cards start at one point because the layout that follows spreads them along x
            // only; their height has to be right already.
            c->setPosition(VisibleRect::bottom() + Vec2(0, 131));
            c->setCanSelect(true);
            ownCards_->addChild(c, 800 + i, 800 + i);
        }
    }
    sortAllCards(1);
    for (const auto& leave : result.othercardleave()) {
        if (!validSeat(leave.positionid())) continue;
        int side = caclPosition(leave.positionid());
        int c = leave.cardleave();
        if (c < 0 || c > 20 || (side != POSITION_LEFT && side != POSITION_RIGHT)) continue;
        bool left = side == POSITION_LEFT;
        removeTag(this, left ? 730 : 630);
        // The atlas font may fail to load, in which case a plain label takes its place. Either way
        // the count is also stored as user data.
        engine::LabelAtlas* label =
            engine::LabelAtlas::create(std::to_string(c), "font/num_leave.png", 26, 50, '0');
        if (!label) {
            label = engine::LabelAtlas::create();
            label->setString(std::to_string(c));
        }
        label->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(c)));
        label->setPosition(left ? VisibleRect::left() + Vec2(172, -50)
                                : VisibleRect::right() + Vec2(-172 - label->getContentSize().width, -50));
        addChild(label, left ? 730 : 630, left ? 730 : 630);
        engine::Node* node = left ? leftCards_ : rightCards_;
        // Old backs are cleared, so a repeated reconnect doesn't pile new ones on top. All c backs
        // start at the same point, and sortOtherCard is then called with a change of 0, as the
        // stored count is already right.
        node->removeAllChildren();
        for (int i = 0; i < c; ++i) {
            engine::Sprite* back = ddz::frameSprite("othercard.png");
            if (!left) back->setFlippedX(true);
            back->setPosition(left ? VisibleRect::left() + Vec2(172, -50)
                                   : VisibleRect::right() + Vec2(-172, -50));
            node->addChild(back, (left ? 700 : 600) + i, (left ? 700 : 600) + i);
        }
        sortOtherCard(leave.positionid(), 0);
    }
}

// Restores one seat's last action after a reconnect. An action with cards is recorded as a play
// even when showCards is false, which only suppresses the picture; one without cards is treated as
// a pass.
void BaseGameLayer::ruleShowLastAction(const protocol::RReconnectResult::RCardAction& action, bool showCards,
                                       int wild) {
    int seat = action.positionid();
    if (!validSeat(seat)) return;
    int side = caclPosition(seat);
    if (action.has_cards()) {
        std::vector<int> cards;
        for (int c : action.cards().card())
            if (CardUtils::isValidCode(c)) cards.push_back(c);
        // More than 20 valid cards can't be a real play, so the action is dropped before anything
        // shown or recorded changes.
        if (cards.size() > 20) return;
        if (showCards) {
            while (auto* shown = dynamic_cast<CardShowSprite*>(getChildByTag(445 + side))) removeChild(shown);
            addChild(
                CardShowSprite::create(cards, static_cast<EPosition>(side), false, wild > 0 ? wild : -1, -1),
                11, 445 + side);
        }
        (side == POSITION_LEFT ? lastPrev_ : lastNext_) = cards;
    } else {
        checkCardType(seat, {}, 0, false, wild);
    }
}
