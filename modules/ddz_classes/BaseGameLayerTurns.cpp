// Calling, robbing, doubling, the turn cycle's shared parts, auto-play and incoming chat.
#include <cstdio>

#include "app/CacheGif.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "framework/cce/CCEDirector.h"
#include "modules/ddz_classes/BaseGameLayer.h"
#include "modules/ddz_classes/CardSprites.h"
#include "modules/ddz_classes/CardUtils.h"
#include "modules/ddz_classes/GameBarLayer.h"
#include "modules/ddz_classes/GameUtils.h"
#include "modules/ddz_classes/TableEffects.h"
#include "modules/ddz_classes/VisibleRect.h"
#include "modules/ddz_classes/protocol/NetworkManager.h"

using engine::Vec2;
using protocol::RMessageWrapper;

namespace {
// Compared with a random number from 1 to 100 by "less than", so the numbers 1 to 9 pass.
constexpr int g_iSayDaniRate = 10;
void playEffect(const std::string& path) {
    cce::CCEDirector::getInstance()->playEffect(path, false);
}
void removeTag(engine::Node* parent, int tag) {
    if (parent && parent->getChildByTag(tag)) parent->removeChildByTag(tag);
}
// Formats one number into a short file name; text beyond 63 characters would be cut.
std::string fmt(const char* f, int v) {
    char b[64];
    snprintf(b, sizeof b, f, v);
    return b;
}
engine::MenuItemSprite* smallButton(const char* normal, const char* hover, const char* disabled = nullptr) {
    return engine::MenuItemSprite::create(ddz::frameSprite(normal), ddz::frameSprite(hover),
                                          disabled ? ddz::frameSprite(disabled) : nullptr);
}
// The child's position is relative to the parent, so half the parent's size puts it in the middle.
void putCentred(engine::Node* parent, const char* frame, int z = 0) {
    engine::Sprite* s = ddz::frameSprite(frame);
    engine::Size ps = parent->getContentSize();
    s->setPosition(ps.width / 2, ps.height / 2);
    parent->addChild(s, z);
}
}  // namespace

// Chooses the voice folder prefix. The own voice follows the user's gender, where 1 is a woman;
// other seats use the stored sex, with a man's voice for an invalid seat.
std::string BaseGameLayer::voicePrefix(int seat) const {
    if (seat == ownSeat_)
        return CCEManager::getInstance()->getUser()->gender == 1 ? "sound/Woman_" : "sound/Man_";
    return isSeatMale(seat) ? "sound/Man_" : "sound/Woman_";
}

// Each side has one text at a time: 434 for the own side, 435 left and 436 right, and a new text
// replaces the old one. With an unknown side the picture gets neither a tag nor a position, so
// removeActionTexts cannot find it later.
void BaseGameLayer::addActionText(const std::string& frame, int side) {
    engine::Sprite* text = ddz::frameSprite(frame);
    switch (side) {
        case POSITION_RIGHT:
            removeTag(this, 436);
            text->setPosition(VisibleRect::right() + Vec2(-300, -20));
            addChild(text, 840, 436);
            return;
        case POSITION_SELF:
            removeTag(this, 434);
            text->setPosition(VisibleRect::bottom() + Vec2(0, 280));
            addChild(text, 840, 434);
            return;
        case POSITION_LEFT:
            removeTag(this, 435);
            text->setPosition(VisibleRect::left() + Vec2(300, -20));
            addChild(text, 840, 435);
            return;
        default:
            addChild(text, 840);
    }
}

void BaseGameLayer::removeActionTexts(std::initializer_list<int> tags) {
    for (int t : tags) removeTag(this, t);
}

// --- calling and robbing

void BaseGameLayer::doRobAction(int seat) {
    // Gives a seat its turn to call or rob. The own seat gets a clock with a yes and a no button,
    // an opponent just a clock beside the avatar. onRobResult moves the turn on from here to the
    // next seat until the server reports the end.
    if (!validSeat(seat)) return;
    // There is one clock for the whole table under tag 433, so the previous seat's clock has to go
    // first.
    removeTag(this, 433);
    if (seat == ownSeat_) {
        removeTag(this, 434);
        ClockSprite* clock = ClockSprite::create(30, true);
        clock->setPosition(VisibleRect::bottom() + Vec2(0, 280));
        addChild(clock, 5, 433);
        removeTag(buttonMenu_, 430);
        removeTag(buttonMenu_, 431);
        engine::MenuItemSprite* no = smallButton("game_s_button.png", "game_s_button_hover.png");
        // The answer travels in the button's user data: null is no and 1 is yes. robCallback tests
        // it for null.
        no->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(0)));
        no->setPosition(clock->getPosition() + Vec2(160, 0));
        no->setCallback([this](engine::Ref* s) { robCallback(s); });
        // Before the first call the buttons offer calling, afterwards robbing.
        putCentred(no, called_ ? "buqiang.png" : "bujiao.png", 1);
        buttonMenu_->addChild(no, 3, 430);
        engine::MenuItemSprite* yes = smallButton("game_s_button.png", "game_s_button_hover.png");
        yes->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(1)));
        yes->setPosition(clock->getPosition() - Vec2(160, 0));
        yes->setCallback([this](engine::Ref* s) { robCallback(s); });
        putCentred(yes, called_ ? "qiangdizhu.png" : "jiaodizhu.png", 1);
        buttonMenu_->addChild(yes, 3, 431);
        return;
    }
    int side = caclPosition(seat);
    ClockSprite* clock = ClockSprite::create(30, false);
    clock->setPosition(side == POSITION_LEFT ? VisibleRect::left() + Vec2(240, 20)
                                             : VisibleRect::right() + Vec2(-240, 20));
    // The seat's earlier answer is taken away to make room for the clock.
    removeTag(this, side == POSITION_LEFT ? 435 : 436);
    addChild(clock, 840, 433);
}

// Sends the answer of the pressed button. The table's own state is left unchanged here;
// onRobResult updates it when the server confirms.
void BaseGameLayer::robCallback(engine::Ref* sender) {
    pressSound();
    auto* item = dynamic_cast<engine::MenuItem*>(sender);
    if (!item) return;
    RMessageWrapper* m = new RMessageWrapper();
    m->set_messagetype(RMessageWrapper::RRobRequest);
    protocol::RRobRequest* r = m->mutable_robrequest();
    r->set_positionid(ownSeat_);
    r->set_tableid(tableId_);
    r->set_rob(item->getUserData() != nullptr);
    // the buttons go before the next frame, so a second press cannot send again
    item->retain();
    // The menu gives up the button here while its callback is still running; the retain above
    // keeps it alive until the release at the end.
    removeTag(buttonMenu_, 430);
    removeTag(buttonMenu_, 431);
    removeTag(this, 433);
    send(m);
    item->release();
}

// Shows one seat's answer and passes the turn on. The answer and called_ together give four cases:
// call, no call, rob and no rob. The first yes of a hand is the call.
void BaseGameLayer::onRobResult(const protocol::RRobActionResult& result) {
    int seat = result.positionid();
    if (!validSeat(seat)) {
        engine::log("rob result for seat %d ignored", seat);
        return;
    }
    int side = caclPosition(seat);
    // Cleared here as well as in robCallback, because a result can arrive without a press on this
    // table.
    removeTag(this, 433);
    removeTag(buttonMenu_, 430);
    removeTag(buttonMenu_, 431);
    std::string voice, text;
    if (result.rob() && called_) {
        // Further robs while the music runs leave it alone, so there is one timer for its end.
        if (!excitingMusic_) {
            excitingMusic_ = true;
            cce::CCEDirector::getInstance()->playMusic("sound/MusicEx_Exciting.mp3", true);
            runAction(engine::Sequence::create(engine::DelayTime::create(31.5f),
                                               engine::CallFunc::create([this]() { onExcitingEnd(); }),
                                               nullptr));
        }
        // One of three rob phrases, picked at random.
        voice = fmt("Rob%d.mp3", GameUtils::getRandomInt(1, 3));
        text = "a_qiangdizhu.png";
    } else if (result.rob()) {
        voice = "Order.mp3";
        text = "a_jiaodizhu.png";
    } else if (called_) {
        voice = "NoRob.mp3";
        text = "a_buqiang.png";
    } else {
        voice = "NoOrder.mp3";
        text = "a_bujiao.png";
    }
    playEffect(voicePrefix(seat) + voice);
    addActionText(text, side);
    // Changed after voice and text were chosen, since those need the old called_. The first call
    // leaves the multiplier at 15; the first rob makes it 30 and the second 60.
    if (result.rob()) {
        if (called_) {
            multiple_ *= 2;
            refreshBet();
            addChild(BetSprite::create(2), 4);
        } else {
            called_ = true;
        }
    }
    // After the last answer no seat gets a turn; onRobEndResult then brings the outcome.
    if (!result.isend()) doRobAction(caclNextPosition(seat));
}

// Runs 31.5 seconds after the robbing music began and returns to one of the two normal tunes.
// Clearing the flag lets a later rob start the exciting music again.
void BaseGameLayer::onExcitingEnd() {
    excitingMusic_ = false;
    cce::CCEDirector::getInstance()->playMusic(
        GameUtils::getRandomInt(1, 2) == 1 ? "sound/MusicEx_Normal.mp3" : "sound/MusicEx_Normal2.mp3", true);
}

// Nobody became landlord: takes the dealt cards off the table and sets the hand back to its
// starting values, ready for a new deal.
void BaseGameLayer::doDraw() {
    // 630 and 730 are the opponents' card count labels, removed together with the action texts.
    removeActionTexts({434, 435, 436, 630, 730});
    // Slots 0 to 16 are enough, because the bottom cards have not been handed out at this point.
    for (int i = 0; i <= 16; ++i) {
        removeTag(ownCards_, 800 + i);
        removeTag(rightCards_, 600 + i);
        removeTag(leftCards_, 700 + i);
    }
    std::fill(std::begin(hand_), std::end(hand_), 0);
    called_ = false;
    // Starting with an open hand is worth five times the normal 15.
    if (showHandStart_) {
        multiple_ = 75;
        shown_ = true;
    } else {
        multiple_ = 15;
        shown_ = false;
    }
    refreshBet();
}

// Puts landlord or farmer pictures on both opponents' avatar buttons. With cloud set, the old
// picture under tag 1 is exchanged behind a cloud; without it, the button is emptied first and the
// picture simply appears.
void BaseGameLayer::showRolePictures(bool cloud) {
    for (int i = 0; i < 2; ++i) {
        bool left = i == 0;
        engine::Node* button = avatarMenu_ ? avatarMenu_->getChildByTag(left ? 414 : 415) : nullptr;
        if (!button) continue;
        // The previous seat sits on the left and the next one on the right.
        int seat = left ? caclPrevPosition(ownSeat_) : caclNextPosition(ownSeat_);
        bool male = isSeatMale(seat);
        const char* frame = seat == landlord_ ? (male ? "m_dizhu.png" : "f_dizhu.png")
                                              : (male ? "m_nongming.png" : "f_nongming.png");
        if (cloud) {
            removeTag(button, 1);
        } else {
            button->removeAllChildren();
            engine::log(left ? "pAvatarMenuShangjia add avatar" : "pAvatarMenuXiajia add avatar");
        }
        engine::Sprite* picture = ddz::frameSprite(frame);
        engine::Size bs = button->getContentSize();
        picture->setPosition(bs.width / 2, bs.height / 2);
        // Mirrors the right picture, so one image serves both sides.
        if (!left) picture->setFlippedX(true);
        button->addChild(picture, 2, 1);
        if (cloud) {
            AnimateCloud* c = AnimateCloud::create();
            c->setPosition(picture->getPosition());
            button->addChild(c, 1);
        }
    }
}

// Shows the three bottom cards at the top left. Old ones are removed before the checks, so an
// incomplete message leaves the place empty.
void BaseGameLayer::showBottomCards(const protocol::RCards& dipai, float y) {
    for (int i = 0; i < 3; ++i) removeTag(this, 437 + i);
    if (dipai.card_size() != 3) return;
    // All three codes are checked before the first card is drawn, so a bad code cannot leave a
    // partial row.
    for (int i = 0; i < 3; ++i)
        if (!CardUtils::isValidCode(dipai.card(i))) return;
    for (int i = 0; i < 3; ++i) {
        SmallCardSprite* c = SmallCardSprite::create(dipai.card(i), false);
        // The cards stand 30 apart, at 45, 75 and 105 from the left edge.
        c->setPosition(VisibleRect::leftTop() + Vec2(45.0f + 30.0f * static_cast<float>(i), y));
        addChild(c, 850 + i, 437 + i);
    }
}

// Draws a badge beside the bottom cards. A multiplier of 1 or less changes nothing and gets no
// badge; multiple_ is updated by the caller.
void BaseGameLayer::showBottomMultiplier(int dipaibet) {
    if (dipaibet <= 1) return;
    engine::Sprite* bet = ddz::frameSprite("dipaibet.png");
    bet->setPosition(VisibleRect::leftTop() + Vec2(145, -85));
    engine::Label* l =
        engine::Label::createWithSystemFont(dipaibet == 2 ? "2" : "3", GameConfig::g_sFontChinese, 28);
    l->setPosition(25, 27);
    l->setRotation(-25);
    l->setTextColor(engine::Color4B(246, 31, 31, 255));
    bet->addChild(l);
    addChild(bet, 853, 446);
}

// Ends the calling. On failure the hand is reset; otherwise the roles and bottom cards are shown
// and the player is asked about doubling. onDizhuchupai later clears that question and opens the
// landlord's first turn.
void BaseGameLayer::onRobEndResult(const protocol::RRobEndResult& result) {
    if (result.robendtype() == protocol::RRobEndResult::ROB_FAIL) {
        doDraw();
        return;
    }
    if (!validSeat(result.robpositionid())) {
        engine::log("landlord seat %d ignored", result.robpositionid());
        return;
    }
    removeActionTexts({435, 436, 434});
    User* user = CCEManager::getInstance()->getUser();
    Vec2 at;
    // False means there was no own avatar to replace, so there is no place for a cloud either.
    if (takeLandlord(result.robpositionid(), &at)) {
        AnimateCloud* cloud = AnimateCloud::create();
        cloud->setPosition(at);
        addChild(cloud, 10);
    }
    showRolePictures(true);
    showBottomCards(result.dipai(), -130);
    if (result.dipaibet() > 1) {
        showBottomMultiplier(result.dipaibet());
        // Multiplies what calling and robbing have built up: 30 with a bottom multiplier of 3
        // becomes 90.
        multiple_ *= result.dipaibet();
        refreshBet();
    }
    int64_t maxLose = zone_ ? zone_->maxLoseScore : 0;
    // A player with fewer coins than the zone's maximum loss is not asked: the refusal is sent
    // right away and a notice says so. With no zone the limit is 0.
    if (user->score < maxLose) {
        nodoubleCallback(nullptr);
        char text[256];
        snprintf(text, sizeof text, cce::CCEDirector::getInstance()->getResource("ddz", "msg13").c_str(),
                 zone_ ? zone_->maxLoseScore : 0);
        engine::Label* notice = engine::Label::createWithSystemFont(text, GameConfig::g_sFontChinese, 35);
        notice->setTextColor(engine::Color4B(135, 63, 15, 255));
        notice->setPosition(VisibleRect::bottom() + Vec2(0, 350));
        addChild(notice, 1880);
        // The notice leaves by itself after 2.5 seconds.
        notice->runAction(engine::Sequence::create(engine::DelayTime::create(2.0f),
                                                   engine::FadeIn::create(0.5f), engine::RemoveSelf::create(),
                                                   nullptr));
        return;
    }
    // The doubling question gets its own short clock, which takes over tag 433.
    removeTag(this, 433);
    ClockSprite* clock = ClockSprite::create(3, false);
    clock->setPosition(VisibleRect::bottom() + Vec2(0, 280));
    addChild(clock, 5, 433);
    engine::MenuItemSprite* no = smallButton("btn_nodouble.png", "btn_nodouble_hover.png");
    no->setPosition(clock->getPosition() + Vec2(160, 0));
    no->setCallback([this](engine::Ref* s) { nodoubleCallback(s); });
    buttonMenu_->addChild(no, 3, 447);
    engine::MenuItemSprite* yes = smallButton("btn_double.png", "btn_double_hover.png");
    yes->setPosition(clock->getPosition() - Vec2(160, 0));
    yes->setCallback([this](engine::Ref* s) { doubleCallback(s); });
    buttonMenu_->addChild(yes, 3, 448);
}

// --- doubling

namespace {
// The layer's send() is protected and out of reach for a free function, so the callers pass it in
// as a callback.
void sendDouble(BaseGameLayer* layer, int table, int seat, bool doubled,
                const std::function<void(RMessageWrapper*)>& send) {
    (void)layer;
    RMessageWrapper* m = new RMessageWrapper();
    m->set_messagetype(RMessageWrapper::RDouble);
    protocol::RDouble* d = m->mutable_doublerequest();
    d->set_tableid(table);
    d->set_positionid(seat);
    d->set_doubled(doubled);
    send(m);
}
}  // namespace

// Takes the question away before sending, so it cannot be answered twice. The multiplier waits for
// onDoubleResult.
void BaseGameLayer::doubleCallback(engine::Ref*) {
    removeTag(this, 433);
    removeTag(buttonMenu_, 447);
    removeTag(buttonMenu_, 448);
    sendDouble(this, tableId_, ownSeat_, true, [this](RMessageWrapper* m) { send(m); });
}

// The sender is unused, which lets onRobEndResult call this with null to refuse on the player's
// behalf.
void BaseGameLayer::nodoubleCallback(engine::Ref*) {
    removeTag(this, 433);
    removeTag(buttonMenu_, 447);
    removeTag(buttonMenu_, 448);
    sendDouble(this, tableId_, ownSeat_, false, [this](RMessageWrapper* m) { send(m); });
}

// Shows and voices a seat's decision on doubling. The multiplier on this table follows the own
// decision: an opponent who doubles is announced but leaves multiple_ unchanged.
void BaseGameLayer::onDoubleResult(const protocol::RDoubleResult& result) {
    int seat = result.positionid();
    if (!validSeat(seat)) return;
    int side = caclPosition(seat);
    if (seat == ownSeat_) {
        // Also clears the question when the result arrives without a press.
        removeTag(this, 433);
        removeTag(buttonMenu_, 447);
        removeTag(buttonMenu_, 448);
        if (result.doubled()) {
            multiple_ *= 2;
            refreshBet();
        }
    }
    std::string prefix = voicePrefix(seat);
    // For the own seat the joined player's sex, when present, takes precedence over the user's
    // gender.
    if (seat == ownSeat_ && CCEManager::getInstance()->player)
        prefix = CCEManager::getInstance()->player->sex == 1 ? "sound/Woman_" : "sound/Man_";
    playEffect(prefix + (result.doubled() ? "jiabei.mp3" : "bujiabei.mp3"));
    addActionText(result.doubled() ? "a_double.png" : "a_nodouble.png", side);
}

// Doubling is over and the landlord starts. The doubling widgets are cleared before the seat is
// checked, so they disappear even when the seat number is invalid.
void BaseGameLayer::onDizhuchupai(const protocol::RDizhuChupai& message) {
    removeTag(this, 433);
    removeTag(buttonMenu_, 447);
    removeTag(buttonMenu_, 448);
    removeActionTexts({435, 436, 434});
    if (!validSeat(message.positionid())) return;
    doCardAction(message.positionid(), true);
}

// --- turns

void BaseGameLayer::passCallback(engine::Ref*) {
    // Gives up the turn: removes the clock and turn buttons, tells the server, and lowers cards
    // the player had already raised.
    removeTag(this, 433);
    removeTag(buttonMenu_, 440);
    removeTag(buttonMenu_, 442);
    removeTag(buttonMenu_, 441);
    RMessageWrapper* m = new RMessageWrapper();
    m->set_messagetype(RMessageWrapper::RCardRequest);
    protocol::RCardRequest* r = m->mutable_cardrequest();
    r->set_positionid(ownSeat_);
    r->set_tableid(tableId_);
    r->set_cardrequesttype(protocol::RCardRequest::CARD_PASS);
    send(m);
    engine::log("passCallback");
    // Looks at the tags of all twenty card slots; gaps left by played cards give null and are
    // skipped.
    for (int tag = 800; tag < 820; ++tag)
        if (auto* c = dynamic_cast<CardSprite*>(ownCards_->getChildByTag(tag)))
            if (c->isPulled()) c->setPulled(false, true);
}

// Shared bookkeeping for a play: takes the cards off the card counter and shows the new counts in
// the game bar. Invalid codes are passed over, so they cannot index outside the counter.
void BaseGameLayer::onCardActionResult(const protocol::RCardActionResult& result) {
    for (int code : result.cardchu().card()) {
        if (!CardUtils::isValidCode(code)) continue;
        // Codes 1 to 52 run through the thirteen ranks once per suit, so code 16 gives (16 - 1) %
        // 13 = 2, the same slot as code 3. Codes 53 and 54 have slots of their own.
        int index = code == 53 ? 13 : code == 54 ? 14 : (code - 1) % 13;
        // Stops at 0, so a card reported twice cannot make a count negative.
        if (counter_[index] > 0) --counter_[index];
    }
    if (GameBarLayer* bar = gameBar()) bar->showCount(counter_);
}

// Finds the voice file that names a play, without the man or woman prefix. An empty result means
// there is nothing to say: no cards, a type outside 1 to 13, or a pair or triple made of wild
// cards alone.
std::string BaseGameLayer::caclCardTypeEffect(int type, const std::vector<int>& cards, int wild) {
    if (cards.empty() || type < 1 || type > 13) return "";
    // Finds the point that names a pair or triple. Without a wild card the first card decides;
    // otherwise it is the first card whose point differs from the wild one, so a wild card
    // followed by two sevens is called by the point of the sevens.
    auto pointOf = [&](bool& none) {
        none = false;
        if (wild < 1) return CardUtils::getCardEffectPoint(cards.front());
        // the wild value is a card code: compared by rank
        int wildPoint = CardUtils::getCardEffectPoint(wild);
        for (int c : cards) {
            int p = CardUtils::getCardEffectPoint(c);
            engine::log("laizi %d %d", p, wildPoint);
            if (p != wildPoint) return p;
        }
        // Every card is wild, so no point can be named; the flag tells this apart from a real
        // point.
        none = true;
        return 0;
    };
    bool none = false;
    switch (type) {
        case 1:
        case 4:
            return "feiji.mp3";
        case 2:
            return "sidailiangdui.mp3";
        case 3:
            return "sidaier.mp3";
        case 5:
            return "shunzi.mp3";
        case 6:
            return "zhadan.mp3";
        case 7:
            return "wangzha.mp3";
        case 8:
            return "sandaiyidui.mp3";
        case 9:
            return "sandaiyi.mp3";
        case 10: {
            int p = pointOf(none);
            return none ? "" : fmt("tuple%d.mp3", p);
        }
        case 11:
            return "liandui.mp3";
        case 12: {
            int p = pointOf(none);
            return none ? "" : fmt("dui%d.mp3", p);
        }
        // Just type 13 gets here; its first card names the file.
        default:
            return fmt("%d.mp3", CardUtils::getCardEffectPoint(cards.front()));
    }
}

// Plays the voice and the effect for a seat's action. The first part chooses the sound, the second
// a picture or animation by card type, and bombs also raise the multiplier.
void BaseGameLayer::checkCardType(int seat, const std::vector<int>& cards, int type, bool leads, int wild) {
    std::string file;
    // A leading play is named by its cards, so others can hear what has to be answered.
    if (leads) {
        file = caclCardTypeEffect(type, cards, wild);
    } else if (type == 0) {
        // A pass uses one of four phrases.
        file = fmt("buyao%d.mp3", GameUtils::getRandomInt(1, 4));
    } else if (GameUtils::getRandomInt(1, 100) < g_iSayDaniRate) {
        // Now and then a play that beats another gets a boast instead of the name of its cards.
        file = fmt("dani%d.mp3", GameUtils::getRandomInt(1, 3));
    } else {
        file = caclCardTypeEffect(type, cards, wild);
    }
    if (!file.empty()) playEffect(voicePrefix(seat) + file);
    int side = caclPosition(seat);
    switch (type) {
        case 0:
            addActionText("a_buchu.png", side);
            break;
        case 1:
        case 4:
            // Both plane types share one animation, just as they share one voice.
            addChild(PlaneLayer::create(), 870);
            break;
        case 5:
            addActionText("a_shunzi.png", side);
            break;
        case 6:
        case 7:
            addChild(type == 6 ? static_cast<engine::Node*>(BombLayer::create())
                               : static_cast<engine::Node*>(SuperBombLayer::create()),
                     870);
            // An ordinary bomb and the pair of jokers both double the multiplier, for example from
            // 30 to 60.
            multiple_ *= 2;
            refreshBet();
            break;
        case 11:
            addActionText("a_liandui.png", side);
            break;
        default:
            break;
    }
}

// Changes an opponent's card count and moves the card backs into a centred, slanted column. The
// true count is kept in the count label's user data, so without that label nothing is done.
void BaseGameLayer::sortOtherCard(int seat, int delta) {
    if (!validSeat(seat)) return;
    bool left = caclPosition(seat) == POSITION_LEFT;
    engine::Node* label = getChildByTag(left ? 730 : 630);
    if (!label) return;
    int count = static_cast<int>(reinterpret_cast<intptr_t>(label->getUserData())) + delta;
    // Rejected before anything is stored, so the label and the backs keep their last valid state.
    if (count < 0 || count > 20) {
        engine::log("card count %d ignored", count);
        return;
    }
    // The warning for one or two remaining cards comes 0.8 seconds later, which leaves room for
    // the voice of the play itself.
    if (count == 1 || count == 2) {
        int v = (isSeatMale(seat) ? 0 : 1) + 10 * count;
        runAction(engine::Sequence::create(engine::DelayTime::create(0.8f),
                                           engine::CallFunc::create([this, v]() { alertCallback(v); }),
                                           nullptr));
    }
    label->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(count)));
    if (auto* l = dynamic_cast<engine::LabelAtlas*>(label)) l->setString(std::to_string(count));
    engine::Node* node = left ? leftCards_ : rightCards_;
    int base = left ? 700 : 600;
    float backH = 0;
    if (delta > 0) {
        // New backs start from the place of the seventeenth one and slide out from there. Three
        // extra cards get the slots 17 to 19.
        engine::Node* last = node->getChildByTag(base + 16);
        if (last) {
            for (int i = 0; i < delta; ++i) {
                engine::Sprite* back = ddz::frameSprite("othercard.png");
                if (!left) back->setFlippedX(true);
                back->setPosition(last->getPosition());
                node->addChild(back, base + 17 + i, base + 17 + i);
                backH = back->getContentSize().height;
            }
        }
    } else {
        // Takes backs from the end of the column: with 17 cards and a delta of -5 the new count is
        // 12 and the slots 12 to 16 go. The remaining slots stay numbered from 0 without gaps.
        for (int i = 0; i < -delta; ++i) {
            engine::Node* b = node->getChildByTag(base + count + i);
            if (!b) continue;
            backH = b->getContentSize().height;
            node->removeChild(b);
        }
    }
    // With no back added or removed, a fresh sprite supplies the height.
    if (backH == 0) backH = ddz::frameSprite("othercard.png")->getContentSize().height;
    engine::Size vs = VisibleRect::getVisibleSize();
    int top = static_cast<int>(vs.height / 3 + 50);
    int margin = static_cast<int>(vs.height / 3 + 20);
    float span = vs.height - static_cast<float>(top) - static_cast<float>(margin) - backH;
    float step = count > 20 ? span / static_cast<float>(count) : span / 16;
    // Picks the starting row so that the column stays centred: 4 cards take rows 6 to 9 and 5
    // cards take rows 5 to 9.
    int offset = (18 - (count & 1) - count) / 2 - 1;
    for (int i = 0; i < count; ++i) {
        engine::Node* b = node->getChildByTag(base + i);
        if (!b) continue;
        float y = vs.height - (static_cast<float>(top) + backH / 2 + static_cast<float>(i + offset) * step);
        // Moves each lower card 7 further outwards, which gives the column its slant.
        float x = static_cast<float>((9 - offset - i) * 7 + 192);
        // An odd column would be centred half a row too high, at 7 instead of 7.5. Half a step
        // down, and half of 7 sideways, lines it up with the even ones.
        if (count & 1) {
            y -= step / 2;
            x -= 3.5f;
        }
        // The right column is the mirror image of the left one.
        if (!left) x = vs.width - x;
        b->runAction(engine::MoveTo::create(0.15f, Vec2(x, y)));
    }
}

// Plays the alarm and the spoken warning together. A value of 10 is a man with one card and 21 a
// woman with two.
void BaseGameLayer::alertCallback(int v) {
    playEffect("sound/Special_alert.mp3");
    playEffect(std::string(v % 10 != 0 ? "sound/Woman_" : "sound/Man_") +
               (v / 10 == 1 ? "baojing1.mp3" : "baojing2.mp3"));
}

// Ends a card's movement: from here on it can be selected, and it starts out lying flat. Nodes of
// another type are logged and left alone.
void BaseGameLayer::onCardMoveDone(engine::Node* node) {
    auto* card = dynamic_cast<CardSprite*>(node);
    if (!card) {
        engine::log("can't find CardSprite");
        return;
    }
    card->setCanSelect(true);
    card->setPulled(false, false);
}

// --- auto-play

void BaseGameLayer::tuoguanCallback() {
    // The player switches auto-play on. The cancel button appears at once, without waiting for an
    // answer from the server.
    enterTuoguan();
    RMessageWrapper* m = new RMessageWrapper();
    m->set_messagetype(RMessageWrapper::RRobotRequest);
    m->mutable_robotrequest()->set_enter(true);
    send(m);
}

// Shared by the player's own request and the server's notice. Removing tag 449 first means a
// repeated call replaces the cancel button instead of stacking a second one.
void BaseGameLayer::enterTuoguan() {
    removeTag(buttonMenu_, 449);
    engine::MenuItemSprite* b = smallButton("game_s_button.png", "game_s_button_hover.png");
    b->setPosition(VisibleRect::bottom() + Vec2(0, 110));
    b->setCallback([this](engine::Ref* s) { quxiaotuoguanCallback(s); });
    putCentred(b, "quxiaotuoguan.png", 1);
    engine::Sprite* robot = ddz::frameSprite("tuoguanjiqiren.png");
    engine::Size bs = b->getContentSize();
    // The robot stands on the button's upper edge, overlapping it by 2.
    robot->setPosition(bs.width / 2, bs.height + robot->getContentSize().height / 2 - 2);
    b->addChild(robot, 2);
    buttonMenu_->addChild(b, 5, 449);
    autoPlay_ = true;
}

// Leaves auto-play: removes the cancel button, frees the robot button in the game bar and tells
// the server.
void BaseGameLayer::quxiaotuoguanCallback(engine::Ref* sender) {
    pressSound();
    auto* item = dynamic_cast<engine::MenuItem*>(sender);
    if (!item) return;
    // Its own button is removed from the menu during this callback; holding a reference keeps it
    // alive until the end.
    item->retain();
    removeTag(buttonMenu_, 449);
    autoPlay_ = false;
    if (GameBarLayer* bar = gameBar()) bar->setRobotEnable(true);
    RMessageWrapper* m = new RMessageWrapper();
    m->set_messagetype(RMessageWrapper::RRobotRequest);
    m->mutable_robotrequest()->set_enter(false);
    send(m);
    item->release();
}

// The server has already switched auto-play on, so the table follows without sending a request
// back.
void BaseGameLayer::onRobotNotify(const protocol::RRobotNotify&) {
    if (GameBarLayer* bar = gameBar()) bar->setRobotEnable(false);
    enterTuoguan();
}

// --- chat

void BaseGameLayer::onRemoveMessage() {
    // The chat bubble has tag 455, and there is at most one on the table.
    removeTag(this, 455);
}

// Handles incoming chat, unless the player has turned it off. A positive index is a phrase with
// voice and bubble, -1 to -6 is an animated expression, and other values are logged and dropped.
void BaseGameLayer::onGameMessage(const protocol::RGameMessage& message) {
    if (!engine::UserDefault::getInstance()->getBoolForKey("enable_recvmesg", true)) return;
    int i = message.contentidx();
    const std::vector<std::string>& phrases = CCEManager::getInstance()->chatMessages;
    if (i > 0) {
        // Phrases count from 1, so an index equal to the list size is still valid.
        if (static_cast<size_t>(i) > phrases.size()) {
            engine::log("chat index %d ignored", i);
            return;
        }
        std::string phrase = phrases[static_cast<size_t>(i) - 1];
        // Phrase 1 plays sound 2000 for gender 1 and sound 1000 otherwise; later phrases count up
        // from there.
        playEffect(fmt("sound/%d.mp3", message.gender() == 1 ? i + 1999 : i + 999));
        engine::Sprite* bubble = nullptr;
        if (message.userid() == static_cast<int64_t>(CCEManager::getInstance()->getUser()->id)) {
            removeTag(this, 455);
            // Without an own avatar there is no place for the bubble and just the voice is heard.
            if (engine::Node* self = getChildByTag(408)) {
                bubble = ddz::frameSprite("msg_tipbg.png");
                bubble->setPosition(self->getPosition() + Vec2(30, 130));
            }
        } else {
            for (int seat = 0; seat < 3; ++seat) {
                // The own seat was dealt with above. For the others the sender's id is cut to its
                // low 32 bits, because seatUserId_ holds no more than that.
                if (seat == ownSeat_ ||
                    static_cast<int64_t>(seatUserId_[seat]) !=
                        static_cast<int64_t>(static_cast<int32_t>(message.userid() & 0xffffffff)))
                    continue;
                bool left = caclPosition(seat) == POSITION_LEFT;
                engine::Node* button = avatarMenu_ ? avatarMenu_->getChildByTag(left ? 414 : 415) : nullptr;
                if (!button) continue;
                removeTag(this, 455);
                bubble = ddz::frameSprite(left ? "msg_tipbg.png" : "msg_tipbg_right.png");
                float w = bubble->getContentSize().width;
                // On the right the bubble is moved left by its own width plus 50, so it opens
                // towards the middle of the table.
                bubble->setPosition(button->getPosition() + (left ? Vec2(30, 130) : Vec2(-(w + 50), 50)));
                break;
            }
        }
        // The sender has no avatar here: the voice has played, but there is nothing to attach a
        // bubble to.
        if (!bubble) return;
        bubble->setAnchorPoint(Vec2(0, 0.5f));
        engine::Size bs = bubble->getContentSize();
        // A fixed width with height 0 wraps long phrases inside the bubble and lets the text grow
        // downwards.
        engine::Label* text = engine::Label::createWithSystemFont(
            phrase, GameConfig::g_sFontChinese, 30, engine::Size(bs.width - 10, 0),
            engine::TextHAlignment::LEFT, engine::TextVAlignment::CENTER);
        text->setAnchorPoint(Vec2(0, 1));
        text->setPosition(10, bs.height - 10);
        text->setTextColor(engine::Color4B(86, 25, 0, 255));
        bubble->addChild(text);
        addChild(bubble, 1000, 455);
        // The bubble goes after three seconds, unless a newer one has replaced it before.
        bubble->runAction(
            engine::Sequence::create(engine::DelayTime::create(3.0f), engine::RemoveSelf::create(), nullptr));
        return;
    }
    if (i >= -6 && i <= -1) {
        int k = -i;
        playEffect("exp/exp.mp3");
        CacheGif* gif = ddz::expressionGif(k);
        // A new expression replaces the one still playing; this also happens when its animation
        // cannot be loaded.
        expressionNode_->removeAllChildren();
        if (!gif) return;
        gif->setAnchorPoint(Vec2(0.5f, 0));
        engine::Size ts = tableCenter_->getContentSize();
        // Centred on the table picture, with its lower edge at two thirds of the height.
        gif->setPosition(ts.width / 2, ts.height * 2 / 3);
        expressionNode_->addChild(gif, 1000);
        // Shown for five seconds, then faded out over one and removed.
        gif->runAction(engine::Sequence::create(engine::DelayTime::create(5.0f),
                                                engine::FadeOut::create(1.0f), engine::RemoveSelf::create(),
                                                nullptr));
        return;
    }
    // Reached by 0 and by values below -6.
    engine::log("chat index %d ignored", i);
}
