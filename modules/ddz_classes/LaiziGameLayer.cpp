/*
 * Runs the table when one rank is wild. Player callbacks and server results go to the inherited
 * rule helpers together with wild_, where 0 means no wild card. setWild fills wild_ from the
 * rob-end or the reconnect result, so marking and sorting by wild rank come after it. For a choice
 * of readings, onSelectCardType keeps the offer in select_ and shows a panel under tag 458; a
 * button press or a timeout then sends one reading through sendReading.
 */
#include "modules/ddz_classes/LaiziGameLayer.h"

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "modules/ddz_classes/CardSprites.h"
#include "modules/ddz_classes/CardUtils.h"
#include "modules/ddz_classes/GameBarLayer.h"
#include "modules/ddz_classes/TableEffects.h"
#include "modules/ddz_classes/VisibleRect.h"
#include "modules/ddz_classes/protocol/NetworkManager.h"

using engine::Vec2;
using protocol::RMessageWrapper;

namespace {
// A null parent or an absent tag is a no-op, so callers can clear something that may not be there.
void removeTag(engine::Node* parent, int tag) {
    if (parent && parent->getChildByTag(tag)) parent->removeChildByTag(tag);
}
// Wild cards are matched by rank, so a king wild works too.
bool sameRank(int code, int wild) {
    // Ranks repeat every 13 codes, so code 5 and wild 18 both give 4 and match. The limit of 52
    // keeps the two codes above it out: 53 would otherwise give 0 and match code 1.
    return wild > 0 && code >= 1 && code <= 52 && (code - 1) % 13 == (wild - 1) % 13;
}
}  // namespace

// Returns null when initTable fails; the layer is deleted directly there because it is not yet
// autoreleased. On success the caller must add or retain the layer to keep it alive.
LaiziGameLayer* LaiziGameLayer::create(Zone* zone, int roomId, int matchId) {
    LaiziGameLayer* l = new LaiziGameLayer();
    if (!l->initTable(zone, roomId, matchId)) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

// Modes 0 and 2 both pass 0 as the first rule argument and differ in the last two. A mode outside
// 0 to 2 leaves the hand as it is.
void LaiziGameLayer::sortAllCards(int mode) {
    if (mode == 0) ruleSortAllCards(0, wild_, 1.0f, false);
    if (mode == 1) ruleSortAllCards(1, wild_, 1.0f, true);
    if (mode == 2) ruleSortAllCards(0, wild_, 2.0f, true);
}
void LaiziGameLayer::doCardAction(int seat, bool leads) {
    ruleDoCardAction(seat, leads, wild_ > 0 ? wild_ : 0);
}
void LaiziGameLayer::chuCallback(engine::Ref*) {
    ruleChu(wild_ > 0 ? wild_ : 0);
}
void LaiziGameLayer::tishiCallback(engine::Ref*) {
    ruleTishi(wild_ > 0 ? wild_ : 0);
}
void LaiziGameLayer::onCardActionResult(const protocol::RCardActionResult& result) {
    ruleCardActionResult(result, wild_ > 0 ? wild_ : 0);
}

// May be called again: the small card under tag 452 is removed before a new one is added, so
// pictures never stack. A code above 54 is also stored as 0.
void LaiziGameLayer::setWild(int wild) {
    // 0 or less means no wild card
    wild_ = wild > 0 && wild <= 54 ? wild : 0;
    removeTag(this, 452);
    if (wild_ <= 0) return;
    SmallCardSprite* w = SmallCardSprite::create(wild_, true);
    w->setPosition(VisibleRect::leftTop() + Vec2(205, -130));
    addChild(w, 852, 452);
    // Hand sprites are tagged 800 plus their slot, for 20 slots. An empty slot gives null, which
    // the cast passes on and the if skips.
    for (int tag = 800; tag < 820; ++tag)
        if (auto* c = dynamic_cast<CardSprite*>(ownCards_->getChildByTag(tag))) c->changeLaiziShow(wild_);
}

void LaiziGameLayer::onRobEndResult(const protocol::RRobEndResult& result) {
    // The base handler goes first, since landlord_ is tested right after it.
    BaseGameLayer::onRobEndResult(result);
    if (result.robendtype() == protocol::RRobEndResult::ROB_FAIL || !validSeat(landlord_)) return;
    if (result.has_laizi()) setWild(result.laizi());
    ruleBottomCards(result);
    // setWild ran before ruleBottomCards, so its marking could not cover cards added by that call.
    // Slots 17 to 19 are therefore marked here when this player is the landlord.
    if (landlord_ == ownSeat_ && wild_ > 0)
        for (int tag = 817; tag < 820; ++tag)
            if (auto* c = dynamic_cast<CardSprite*>(ownCards_->getChildByTag(tag))) c->changeLaiziShow(wild_);
    sortAllCards(2);
}

// Rebuilds the table from a snapshot: hand first, then the players, then either the bidding or the
// card play. An invalid own seat is rejected before any state changes.
void LaiziGameLayer::onReconnectResult(const protocol::RReconnectResult& result) {
    if (!validSeat(result.positionid())) {
        engine::log("reconnect seat %d ignored", result.positionid());
        return;
    }
    BaseGameLayer::onReconnectResult(result);
    ruleReconnectHand(result);
    for (const auto& leave : result.othercardleave()) {
        if (!validSeat(leave.positionid())) continue;
        int side = caclPosition(leave.positionid());
        if (side == POSITION_LEFT) engine::log("Shangjia cardleavecount %d", leave.cardleave());
        if (side == POSITION_RIGHT) engine::log("xiajia cardleavecount %d", leave.cardleave());
    }
    updateSelfBeforeRob();
    updateOtherPlayerBeforeRob(caclPrevPosition(ownSeat_));
    updateOtherPlayerBeforeRob(caclNextPosition(ownSeat_));
    // Both the presence and the range of the waiting seat are checked; without a usable one the
    // table is drawn but no turn is started.
    bool hasWait = result.has_waitactionpositionid() && validSeat(result.waitactionpositionid());
    if (result.reconnectresulttype() == protocol::RReconnectResult::TABLENOROB) {
        sortAllCards(1);
        if (hasWait) {
            if (!result.has_lastrobaction()) {
                doRobAction(0);
            } else {
                // Must be set before show runs, because the lambda reads called_ to choose between
                // the two pairs of texts.
                called_ = result.hasjiaodizhu();
                auto show = [this](const protocol::RReconnectResult::RRobAction& a) {
                    if (!validSeat(a.positionid())) return;
                    const char* text = a.rob() ? (called_ ? "a_qiangdizhu.png" : "a_jiaodizhu.png")
                                               : (called_ ? "a_buqiang.png" : "a_bujiao.png");
                    addActionText(text, caclPosition(a.positionid()));
                };
                show(result.lastrobaction());
                if (result.has_lastprevrobaction()) show(result.lastprevrobaction());
                doRobAction(result.waitactionpositionid());
            }
        }
        sortAllCards(1);
        return;
    }
    if (validSeat(result.dzpositionid())) {
        // Comes before the turn is restored, as a table with no card played yet lets landlord_
        // lead.
        takeLandlord(result.dzpositionid());
        showRolePictures(true);
        showBottomCards(result.dipai(), -130);
        if (result.has_laizi()) {
            // The wild rank has to be known before the last actions and the turn are restored,
            // since both are given it below.
            setWild(result.laizi());
            sortAllCards(2);
        }
        showBottomMultiplier(result.dipaibet());
        int wild = wild_ > 0 ? wild_ : 0;
        if (hasWait) {
            if (result.has_lastcardaction()) {
                ruleShowLastAction(result.lastcardaction(), true, wild);
                // The flag for the earlier action is true only if the last action carried no
                // cards, as after a pass.
                if (result.has_lastprevcardaction())
                    ruleShowLastAction(result.lastprevcardaction(), !result.lastcardaction().has_cards(),
                                       wild);
                doCardAction(result.waitactionpositionid(), false);
            } else {
                doCardAction(landlord_, true);
            }
        }
    }
    sortAllCards(1);
}

// --- choosing a reading

void LaiziGameLayer::onSelectCardType(const protocol::RCardTypeSelect& select) {
    engine::log("onSelectCardType");
    // Drops an earlier panel so that tag 458 names a single one.
    removeTag(this, 458);
    engine::Sprite* panel = ddz::frameSprite("paixunbg.png");
    panel->setPosition(VisibleRect::center() - Vec2(0, 100));
    int W = static_cast<int>(panel->getContentSize().width),
        H = static_cast<int>(panel->getContentSize().height);
    engine::Sprite* title = ddz::frameSprite("xuanzepaixing.png");
    title->setPosition(static_cast<float>(W / 2), static_cast<float>(H - 10));
    panel->addChild(title);
    engine::Sprite* inner = ddz::frameSprite("paixunbg1.png");
    inner->setPosition(static_cast<float>(W / 2), static_cast<float>(H / 2));
    panel->addChild(inner);
    ClockSprite* clock = ClockSprite::create(30, false);
    clock->setPosition(static_cast<float>(W), static_cast<float>(H));
    panel->addChild(clock);
    // This callback, not the clock sprite, ends the choice. Its name also tells selectTypeCallback
    // whether an answer is still due.
    scheduleOnce([this](float dt) { selectTypeTimeout(dt); }, 20.0f, "selectTypeTimeout");
    engine::Menu* menu = engine::Menu::create();
    menu->setPosition(0, 0);
    menu->setAnchorPoint(Vec2(0, 0));
    panel->addChild(menu);
    // At most two readings are offered. The index r becomes the button's tag, which
    // selectTypeCallback reads back to know the choice.
    for (int r = 0; r < 2 && r < select.cardchu_size(); ++r) {
        const protocol::RCards& reading = select.cardchu(r);
        engine::MenuItem* button =
            engine::MenuItem::create([this](engine::Ref* s) { selectTypeCallback(s); });
        button->setContentSize(engine::Size(62, 81));
        button->setPosition(100, 85.0f * static_cast<float>(r) + 120);
        menu->addChild(button, 0, r);
        // A reading lists its cards in pairs: the even entry is shown and later sent, the odd
        // entry is looked up in the hand by sendReading. Six entries thus draw three cards.
        for (int i = 0; 2 * i < reading.card_size(); ++i) {
            ShowCardSprite* s = ShowCardSprite::create(reading.card(2 * i), false);
            if (!s) continue;
            engine::Size cs = s->getContentSize();
            // Fits the card to 62 by 81, the button's base size; the test avoids dividing by a
            // zero size.
            if (cs.width > 0 && cs.height > 0) s->setScale(62 / cs.width, 81 / cs.height);
            s->setPosition(28.0f * static_cast<float>(i) + 80, 84.0f * static_cast<float>(r) + 125);
            panel->addChild(s, 700 + i);
        }
        button->setScaleX(static_cast<float>(reading.card_size()));
    }
    // Kept as a copy because the reading is sent later, from a button or the timer.
    select_ = select;
    addChild(panel, 1000, 458);
}

// An index outside the stored readings sends nothing, which also covers an empty offer.
void LaiziGameLayer::sendReading(int r) {
    if (r < 0 || r >= select_.cardchu_size()) return;
    const protocol::RCards& reading = select_.cardchu(r);
    RMessageWrapper* m = new RMessageWrapper();
    m->set_messagetype(RMessageWrapper::RCardRequest);
    protocol::RCardRequest* req = m->mutable_cardrequest();
    req->set_positionid(ownSeat_);
    req->set_tableid(tableId_);
    req->set_cardrequesttype(protocol::RCardRequest::CARD_CHU);
    for (int i = 0; i < reading.card_size(); i += 2) req->mutable_cardchu()->add_card(reading.card(i));
    send(m);
    // Of the odd entries only cards of the wild rank are taken out of the hand here. Each entry
    // clears one slot at most, and the slot gives the sprite's tag: slot 3 removes tag 803.
    for (int i = 1; i < reading.card_size(); i += 2) {
        int c = reading.card(i);
        if (!sameRank(c, wild_)) continue;
        for (int slot = 0; slot < 20; ++slot) {
            if (hand_[slot] != c) continue;
            hand_[slot] = 0;
            removeTag(ownCards_, 800 + slot);
            break;
        }
    }
}

void LaiziGameLayer::selectTypeCallback(engine::Ref* sender) {
    if (auto* item = dynamic_cast<engine::MenuItem*>(sender)) {
        item->setEnabled(false);
        int r = item->getTag();
        engine::log("selectTypeCallback %d", r);
        // The button's parent is the menu and the menu's parent is the panel, so the mark is
        // placed in panel coordinates.
        if (engine::Node* panel = item->getParent() ? item->getParent()->getParent() : nullptr) {
            engine::Sprite* mark = ddz::frameSprite("pai_s.png");
            mark->setPosition(135, r == 0 ? 125 : 205);
            mark->setScale(4, 1.4f);
            panel->addChild(mark);
        }
        engine::log("selected %d", r);
        // The pending timer doubles as the sign that nothing was sent yet. The first press cancels
        // it, so a second press before the panel closes sends nothing.
        if (isScheduled("selectTypeTimeout")) {
            unschedule("selectTypeTimeout");
            sendReading(r);
        }
    }
    // The panel stays for half a second so that the mark can be seen.
    scheduleOnce([this](float dt) { closeTypeSelect(dt); }, 0.5f, "closeTypeSelect");
}

// With no answer in time the first reading, index 0, is sent.
void LaiziGameLayer::selectTypeTimeout(float) {
    engine::log("selectTypeTimeout");
    if (!getChildByTag(458)) return;
    removeTag(this, 458);
    sendReading(0);
}

void LaiziGameLayer::closeTypeSelect(float) {
    removeTag(this, 458);
}
