// The end of a hand: settlement, coins, popups, restart; the base part of a reconnection.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/FunctionFactory.h"
#include "app/GameService.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "framework/cce/CCEDirector.h"
#include "modules/ddz_classes/BaseGameLayer.h"
#include "modules/ddz_classes/CardSprites.h"
#include "modules/ddz_classes/GameBarLayer.h"
#include "modules/ddz_classes/GameUtils.h"
#include "modules/ddz_classes/TableEffects.h"
#include "modules/ddz_classes/VisibleRect.h"

using engine::Vec2;

namespace {
// Does nothing for a null parent or a missing tag, so cleanup code can call it blindly. It takes
// away one child per call, which matters where several share a tag.
void removeTag(engine::Node* parent, int tag) {
    if (parent && parent->getChildByTag(tag)) parent->removeChildByTag(tag);
}
// Formats the local time into a storage key. A key that contains the date changes at midnight, so
// the counter behind it starts again from its default without being cleared.
std::string timeKey(const char* format) {
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char key[64];
    strftime(key, sizeof key, format, &local);
    return key;
}
// Builds the floating result text. The sign is written apart from the absolute value, so 1200
// gives "+1200" in the win font and -250 gives "-250" in the loss font. The caller positions, adds
// and animates the label.
engine::LabelAtlas* resultFloat(long long v) {
    char text[32];
    snprintf(text, sizeof text, "%s%lld", v < 1 ? "-" : "+", v < 0 ? -v : v);
    // The glyph strip starts at '+', which puts '-' and the digits at their character distance
    // from it.
    engine::LabelAtlas* l =
        engine::LabelAtlas::create(text, v < 1 ? "font/losetext.png" : "font/wintext.png", 44, 60, '+');
    // Without the font picture a plain atlas label still carries the text, so callers get no null
    // from a failed load here.
    if (!l) {
        l = engine::LabelAtlas::create();
        l->setString(text);
    }
    // Starts invisible because the callers fade it in.
    l->setOpacity(0);
    return l;
}
// 1 is a landlord win and 3 a farmers' win, as in the banner choice in onEndGame.
bool isWin(int wintype) {
    return wintype == 1 || wintype == 3;
}
}  // namespace

void BaseGameLayer::onEndGame(const protocol::RCardEndResult& result) {
    playing_ = false;
    landlord_ = -1;
    for (int i = 0; i < 20; ++i) {
        removeTag(ownCards_, 800 + i);
        removeTag(rightCards_, 600 + i);
        removeTag(leftCards_, 700 + i);
    }
    removeTag(buttonMenu_, 449);
    removeTag(this, 630);
    removeTag(this, 730);
    for (const auto& leave : result.leavecard()) {
        if (!validSeat(leave.positionid())) continue;
        int side = caclPosition(leave.positionid());
        if (side != POSITION_LEFT && side != POSITION_RIGHT) continue;
        std::vector<int> cards;
        for (int c : leave.cards())
            if (c >= 1 && c <= 54) cards.push_back(c);
        if (cards.size() > 20) continue;
        int tag = side == POSITION_RIGHT ? 450 : 451;
        removeTag(this, tag);
        CardShowSprite* shown = CardShowSprite::create(cards, static_cast<EPosition>(side), true, -1, -1);
        shown->setTag(tag);
        addChild(shown, 500, tag);
    }
    popupPending_ = false;
    popupKind_ = 0;
    popupValue_ = 0;
    User* user = CCEManager::getInstance()->getUser();
    int ticket = zone_ ? zone_->ticketScore : 0;
    for (const auto& entry : result.scoreend()) {
        int seat = entry.positionid();
        if (!validSeat(seat)) continue;
        int side = caclPosition(seat);
        bool landlordEntry = seat == result.dzpos();
        bool win = isWin(entry.wintype());
        EAvatarType kind = win ? AVATAR_SMILE : AVATAR_CRY;
        if (side == POSITION_SELF) {
            engine::UserDefault* store = engine::UserDefault::getInstance();
            std::string dayKey = timeKey("day_%Y_%m_%d");
            std::string weekKey = timeKey("week_%Y_%m_%d_%W");
            if (win) {
                int c = store->getIntegerForKey(dayKey.c_str(), 0);
                int b = store->getIntegerForKey(weekKey.c_str(), 0);
                if (c == 3 || c + 1 <= 2) {
                    if (multiple_ > b && multiple_ > 0) {
                        popupKind_ = 2;
                        popupValue_ = multiple_;
                        popupPending_ = true;
                        store->setIntegerForKey(weekKey.c_str(), multiple_);
                    }
                } else {
                    popupKind_ = 1;
                    popupValue_ = c + 1;
                    popupPending_ = true;
                }
                store->setIntegerForKey(dayKey.c_str(), c + 1);
            } else {
                store->setIntegerForKey(dayKey.c_str(), 0);
            }
            if (engine::Node* self = getChildByTag(408))
                self->addChild(AvatarAnimate::create(user->gender != 1, landlordEntry, kind, POSITION_SELF));
            EBalanceType banner = entry.wintype() == 1   ? BALANCE_DIZHU_WIN
                                  : entry.wintype() == 2 ? BALANCE_DIZHU_LOSE
                                  : entry.wintype() == 3 ? BALANCE_NONGMING_WIN
                                                         : BALANCE_NONGMING_LOSE;
            addChild(BalanceAnimLayer::create(banner), 860);
            engine::LabelAtlas* f = resultFloat(gameservice::addCoins(entry.score(), ticket));
            f->setPosition(VisibleRect::leftBottom() + Vec2(200, 170));
            addChild(f, 899);
            f->runAction(engine::Sequence::create(
                engine::DelayTime::create(1.9f),
                engine::Spawn::create(
                    engine::MoveTo::create(0.3f, VisibleRect::leftBottom() + Vec2(200, 200)),
                    engine::FadeIn::create(0.3f), nullptr),
                engine::DelayTime::create(2.0f),
                engine::Spawn::create(
                    engine::MoveTo::create(0.3f, VisibleRect::leftBottom() + Vec2(200, 230)),
                    engine::FadeOut::create(0.3f), nullptr),
                engine::RemoveSelf::create(), nullptr));
            // a present total from the server is authoritative, 0 included
            if (entry.has_totalscore()) {
                user->score = entry.totalscore() < 0 ? 0 : entry.totalscore();
                engine::log("user totoal score %lld", static_cast<long long>(user->score));
            } else {
                long long cap = zone_ ? zone_->maxLoseScore : 0;
                if (landlordEntry) cap *= 2;
                long long delta = entry.score();
                if (delta > cap) delta = cap;
                if (delta < -cap) delta = -cap;
                int64_t coins = gameservice::addCoins(user->score, delta);
                user->score = coins < 0 ? 0 : coins;
                engine::log("user totoal score added value %lld", delta);
            }
            runAction(engine::CallFunc::create([this]() { updatePlayerScore(); }));
        } else {
            engine::Node* button =
                avatarMenu_ ? avatarMenu_->getChildByTag(side == POSITION_LEFT ? 414 : 415) : nullptr;
            if (button)
                if (auto* record = dynamic_cast<PlayerRecord*>(button->getUserObject()))
                    button->addChild(AvatarAnimate::create(record->player.sex != 1, landlordEntry, kind,
                                                           static_cast<EPosition>(side)),
                                     5);
            updateOtherPlayerAfterEnd(seat, entry.score());
        }
    }
    CCEManager::getInstance()->showAd(1, "show interstitial");
    runAction(engine::Sequence::create(
        engine::DelayTime::create(3.4f), engine::CallFunc::create([this]() { updateSelfRestore(); }),
        engine::DelayTime::create(0.6f), engine::CallFunc::create([this]() { restart(); }), nullptr));
}

void BaseGameLayer::updateOtherPlayerAfterEnd(int seat, int64_t score) {
    bool left = caclPosition(seat) == POSITION_LEFT;
    if (engine::Node* n = infoNode_->getChildByTag(left ? 418 : 419)) n->setVisible(true);
    if (engine::Node* n = infoNode_->getChildByTag(left ? 420 : 421)) n->setVisible(true);
    engine::Node* coins = infoNode_->getChildByTag(left ? 424 : 425);
    if (!coins) return;
    coins->setVisible(true);
    coins->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(score)));
    engine::LabelAtlas* f = resultFloat(gameservice::addCoins(score, zone_ ? zone_->ticketScore : 0));
    Vec2 at = coins->getPosition();
    f->setPosition(at + Vec2(0, 70));
    infoNode_->addChild(f, 899);
    f->runAction(
        engine::Sequence::create(engine::Spawn::create(engine::MoveTo::create(0.3f, at + Vec2(0, 100)),
                                                       engine::FadeIn::create(0.3f), nullptr),
                                 engine::DelayTime::create(1.8f),
                                 engine::Spawn::create(engine::MoveTo::create(0.3f, at + Vec2(0, 130)),
                                                       engine::FadeOut::create(0.3f), nullptr),
                                 engine::RemoveSelf::create(), nullptr));
}

void BaseGameLayer::updatePlayerScore() {
    refreshCoin();
    for (int tag : {424, 425}) {
        auto* label = dynamic_cast<engine::LabelAtlas*>(infoNode_->getChildByTag(tag));
        if (!label) continue;
        long long shown = atoll(label->getString().c_str());
        int64_t v = gameservice::addCoins(shown, reinterpret_cast<intptr_t>(label->getUserData()));
        if (v < 0) v = 0;
        label->setString(std::to_string(v));
    }
}

// Swaps the win or loss avatar for the normal one under the same tag 408, which the chat and
// settlement code look up. A cloud one layer higher covers the change.
void BaseGameLayer::updateSelfRestore() {
    engine::Node* old = getChildByTag(408);
    // Read before the old avatar is removed; without one the new avatar goes to the origin.
    Vec2 at = old ? old->getPosition() : Vec2();
    if (old) removeChild(old);
    if (engine::Node* name = getChildByTag(409)) name->setVisible(true);
    SelfSprite* self = SelfSprite::create(CCEManager::getInstance()->getUser()->gender != 1);
    self->setPosition(at);
    addChild(self, 798, 408);
    AnimateCloud* cloud = AnimateCloud::create();
    cloud->setPosition(at);
    addChild(cloud, 799);
}

// Prepares the table for the next hand. Leftover widgets go first, then the player area is built
// anew and the labels refreshed. It ends in one of two states: a popup without the start button,
// or the start button.
void BaseGameLayer::restart() {
    removeTag(this, 450);
    removeTag(this, 451);
    for (int tag = 445; tag <= 450; ++tag)
        while (auto* shown = dynamic_cast<CardShowSprite*>(getChildByTag(tag))) removeChild(shown);
    // 437 to 439 are the bottom cards and 446 is their multiplier badge.
    for (int tag : {437, 438, 439, 452, 446}) removeTag(this, tag);
    removeTag(buttonMenu_, 449);
    removeActionTexts({434, 435, 436});
    if (GameBarLayer* bar = gameBar()) bar->doPlayerWait();
    initPlayerAndCard();
    refreshTicket(true);
    refreshBet();
    refreshCoin();
    deleteOtherPlayer(1);
    deleteOtherPlayer(2);
    // The start button has to wait until onContinueGame closes the popup.
    if (popupPending_) {
        updateButtonNone();
        if (popupKind_ == 1) showWins(static_cast<int>(popupValue_));
        if (popupKind_ == 2) showWeeklyWins(static_cast<int>(popupValue_));
        return;
    }
    updateButtonStart();
}

namespace {
// Shared by both win popups, which differ in picture, number and the sideways shift of the glow.
// Removing tag 454 first keeps two popups from lying on top of each other.
void buildPopup(BaseGameLayer* layer, const char* picture, int value, float glowDx,
                const std::function<void(engine::Ref*)>& onContinue,
                const std::function<void(engine::Ref*)>& onShare) {
    removeTag(layer, 454);
    engine::Sprite* popup = ddz::frameSprite(picture);
    popup->setPosition(VisibleRect::center() + Vec2(0, 100));
    engine::Size s = popup->getContentSize();
    engine::Sprite* glow = ddz::frameSprite("guang.png");
    glow->setPosition(s.width / 2 + glowDx, s.height / 2);
    glow->runAction(engine::RepeatForever::create(engine::RotateBy::create(5.0f, 360)));
    // Below the picture, so the turning glow shows around its edges.
    popup->addChild(glow, -1);
    engine::Sprite* star = ddz::frameSprite("start.png");
    star->setPosition(s.width / 2, s.height - 20);
    popup->addChild(star, 1);
    // The "2" is just a first text to build the label with; the value replaces it below. If the
    // bitmap font cannot be loaded, a system font is used.
    engine::Label* number = engine::Label::createWithBMFont("font/winnumber.fnt", "2");
    if (!number) number = engine::Label::createWithSystemFont("2", GameConfig::g_sFontChinese, 40);
    number->setString(std::to_string(value));
    number->setAnchorPoint(Vec2(0.5f, 0));
    number->setPosition(s.width / 2, s.height - 70);
    popup->addChild(number, 0, 126);
    engine::Menu* menu = engine::Menu::create();
    menu->setPosition(0, 0);
    menu->setAnchorPoint(Vec2(0, 0));
    popup->addChild(menu, 10);
    // The bridge answers with text, so it is compared with "true"; another answer hides the share
    // buttons.
    bool weixin = fn::FunctionFactory::getInstance()->invoke("weixin", "checkInstalled") == "true";
    engine::MenuItemSprite* cont = engine::MenuItemSprite::create(ddz::frameSprite("btn_jixuyouxi.png"),
                                                                  ddz::frameSprite("btn_jixuyouxi_s.png"));
    cont->setCallback(onContinue);
    menu->addChild(cont, 0, 3);
    if (weixin) {
        cont->setPosition(s.width / 2 - 250, -80);
        engine::MenuItemSprite* group = engine::MenuItemSprite::create(ddz::frameSprite("share_goup.png"));
        group->setPosition(s.width / 2, -80);
        group->setCallback(onShare);
        // The tags 1 for group and 2 for friend tell shareSnapshot which button was pressed.
        menu->addChild(group, 0, 1);
        engine::MenuItemSprite* friendItem =
            engine::MenuItemSprite::create(ddz::frameSprite("share_friend.png"));
        friendItem->setPosition(s.width / 2 + 250, -80);
        friendItem->setCallback(onShare);
        menu->addChild(friendItem, 0, 2);
    } else {
        // With no share buttons beside it, the continue button moves to the middle.
        cont->setPosition(s.width / 2, -80);
    }
    layer->addChild(popup, 1000, 454);
    engine::device::vibrate(0.5f);
}
}  // namespace

void BaseGameLayer::showWins(int count) {
    buildPopup(
        this, "liansheng.png", count, -5, [this](engine::Ref* s) { onContinueGame(s); },
        [this](engine::Ref* s) { shareSnapshot(s); });
}

void BaseGameLayer::showWeeklyWins(int multiple) {
    buildPopup(
        this, "zuigaobei.png", multiple, 0, [this](engine::Ref* s) { onContinueGame(s); },
        [this](engine::Ref* s) { shareSnapshot(s); });
}

// Closes the popup and brings up the start button that restart held back.
void BaseGameLayer::onContinueGame(engine::Ref*) {
    removeTag(this, 454);
    updateButtonStart();
}

// Draws the running scene into a picture file and passes it with a message text to WeChat. The
// popup is still open, so it is part of the picture. Senders with a tag other than 1 or 2 are
// ignored.
void BaseGameLayer::shareSnapshot(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    int tag = item->getTag();
    if (tag != 1 && tag != 2) return;
    engine::Director* d = engine::Director::getInstance();
    engine::Scene* scene = d->getRunningScene();
    engine::Size size = d->getWinSize();
    engine::RenderTexture* rt =
        engine::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!scene || !rt) return;
    rt->begin();
    // Visiting the scene between begin and end sends its drawing into the texture instead of the
    // screen.
    scene->visit();
    rt->end();
    if (!rt->saveToFile("screenShot.png")) return;
    std::string file = engine::FileUtils::getInstance()->getWritablePath() + "screenShot.png";
    std::string text = cce::CCEDirector::getInstance()->getResource("ddz", tag == 1 ? "msg14" : "msg15");
    // Text and file path travel as one argument, separated by a space.
    fn::FunctionFactory::getInstance()->invoke("weixin", text + " " + file);
}

// Rebuilds the common table state after a reconnection: own seat, opponents, game bar and
// multiplier. Old cards and last plays are dropped first, so nothing from before the interruption
// mixes with the new state.
void BaseGameLayer::onReconnectResult(const protocol::RReconnectResult& result) {
    removeLoading();
    initPlayerAndCard();
    leftCards_->removeAllChildren();
    rightCards_->removeAllChildren();
    ownCards_->removeAllChildren();
    if (validSeat(result.positionid())) {
        // Must be known before the opponents are created, since their sides depend on the own
        // seat. An invalid number keeps the previous seat.
        ownSeat_ = result.positionid();
    } else {
        engine::log("reconnect seat %d ignored", result.positionid());
    }
    seatUserId_[ownSeat_] = 0;
    tableId_ = result.tableid();
    for (const protocol::RPlayerJoin& join : result.otherplayer().player()) {
        if (!validSeat(join.positionid())) continue;
        createOtherPlayer(join.positionid(), playerOf(join));
        seatMale_[join.positionid()] = join.sex() != 1;
        // Cut to 32 bits to fit the array; onGameMessage cuts the sender's id the same way before
        // comparing.
        seatUserId_[join.positionid()] = static_cast<int>(static_cast<uint64_t>(join.userid()) & 0xffffffffu);
    }
    playing_ = true;
    if (GameBarLayer* bar = gameBar()) {
        bar->doPlaying();
        bar->doReconnection();
    }
    lastPrev_.clear();
    lastNext_.clear();
    int dubo = stakeOf(result.has_dubo(), result.dubo());
    // Recomputed from the message, not continued from the old value: a doubled hand with a stake
    // of 2 and a bottom multiplier of 3 gives 30 * 2 * 3 = 180.
    multiple_ = (result.jiabei() ? 30 : 15) * dubo;
    if (result.has_dipaibet() && result.dipaibet() > 0) multiple_ *= result.dipaibet();
    refreshBet();
    refreshTicket(false);
}
