#include "modules/ddz_classes/BaseGameLayer.h"

#include <algorithm>
#include <cstdio>

#include "app/CacheGif.h"
#include "app/FunctionFactory.h"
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
std::string ddzText(const std::string& key) {
    return cce::CCEDirector::getInstance()->getResource("ddz", key);
}

engine::Label* chineseLabel(const std::string& text, float size, const engine::Color4B& color) {
    engine::Label* l = engine::Label::createWithSystemFont(text, GameConfig::g_sFontChinese, size);
    l->setTextColor(color);
    return l;
}

// Falls back to a blank atlas label when the font file can't be loaded, so callers use the result
// without a null check. The glyph table starts at '0', which is why only digit strings are passed
// in.
engine::LabelAtlas* numberLabel(const std::string& text, const char* file, int w, int h) {
    engine::LabelAtlas* l = engine::LabelAtlas::create(text, file, w, h, '0');
    if (!l) {
        l = engine::LabelAtlas::create();
        l->setString(text);
    }
    return l;
}

// The format must hold a single conversion that fits a long long, such as %lld, because one
// argument of that type is all it gets. Results longer than 511 bytes are cut by snprintf.
std::string formatted(const std::string& format, long long v) {
    char buf[512];
    snprintf(buf, sizeof buf, format.c_str(), v);
    return buf;
}

void playEffect(const std::string& path) {
    cce::CCEDirector::getInstance()->playEffect(path, false);
}
void track(const std::string& arg) {
    fn::FunctionFactory::getInstance()->invoke("track", arg);
}

// Gives null for a null parent, a missing tag and a child of another type alike, so one check at
// the call covers all three.
template <class T>
T* childOf(engine::Node* parent, int tag) {
    return parent ? dynamic_cast<T*>(parent->getChildByTag(tag)) : nullptr;
}
void removeTag(engine::Node* parent, int tag) {
    if (parent && parent->getChildByTag(tag)) parent->removeChildByTag(tag);
}
}  // namespace

// The record is autoreleased, so it has to be handed to an owner right away; createOtherPlayer
// does so by attaching it to the avatar button.
PlayerRecord* PlayerRecord::create(const Player& p) {
    PlayerRecord* r = new PlayerRecord();
    r->autorelease();
    r->player = p;
    return r;
}

BaseGameLayer::BaseGameLayer() = default;
BaseGameLayer::~BaseGameLayer() = default;

// Must run before the layer enters the scene, because onEnter already reads zone_ and roomId_. The
// zone may be null: startGame then sends peer id 0 and the ticket text shows 0.
bool BaseGameLayer::initTable(Zone* zone, int roomId, int matchId) {
    if (!init()) return false;
    zone_ = zone;
    roomId_ = roomId;
    matchId_ = matchId;
    return true;
}

// --- seat arithmetic

int BaseGameLayer::caclNextPosition(int seat) {
    // Seats run 0, 1, 2 and back to 0. The default branch serves seat 2 and also maps an
    // out-of-range seat to 0.
    switch (seat) {
        case 0:
            return 1;
        case 1:
            return 2;
        default:
            return 0;
    }
}

// Inverse of caclNextPosition for seats 0 to 2; any other seat gives 0, so the result can always
// index the seat arrays.
int BaseGameLayer::caclPrevPosition(int seat) {
    switch (seat) {
        case 0:
            return 2;
        case 1:
            return 0;
        case 2:
            return 1;
        default:
            return 0;
    }
}

// Turns a server seat into a screen side relative to ownSeat_. With own seat 2, seat 0 is right
// because (2 + 1) % 3 is 0, and seat 1 is left. An invalid seat reports POSITION_SELF, which
// createOtherPlayer uses as a reason to draw nothing.
int BaseGameLayer::caclPosition(int seat) const {
    if (!validSeat(seat) || seat == ownSeat_) return POSITION_SELF;
    if (seat == (ownSeat_ + 1) % 3) return POSITION_RIGHT;
    return POSITION_LEFT;
}

// --- building

void BaseGameLayer::onEnter() {
    // The order below matters: the container nodes and menus must exist before the init and create
    // calls fill them, and initPlayerAndCard must set multiple_ before refreshBet prints it.
    Layer::onEnter();
    excitingMusic_ = false;
    engine::Size vs = VisibleRect::getVisibleSize();
    // Nodes 416 and 417 draw nothing. They mark the left and right opponent positions, and
    // createOtherPlayer places its widgets relative to them.
    engine::Node* a416 = engine::Node::create();
    a416->setPosition(VisibleRect::left() + Vec2(80, -80));
    addChild(a416, 0, 416);
    engine::Node* a417 = engine::Node::create();
    a417->setPosition(VisibleRect::right() - Vec2(80, 80));
    addChild(a417, 0, 417);

    tableCenter_ = ddz::frameSprite("game_table_center.png");
    tableCenter_->setAnchorPoint(Vec2(0.5f, 0));
    tableCenter_->setPosition(VisibleRect::bottom());
    engine::Size ts = tableCenter_->getContentSize();
    // A frame without a size would cause a division by zero here. Otherwise the table is stretched
    // to the full width and two thirds of the height, each axis on its own.
    if (ts.width > 0 && ts.height > 0)
        tableCenter_->setScale(vs.width / ts.width, vs.height * 2 / 3 / ts.height);
    addChild(tableCenter_, 2);

    if (engine::Node* bottom = cce::CCEDirector::addNode(this, "layout/game_bottom.cce", nullptr))
        bottom->setLocalZOrder(3);

    // Being a child of tableCenter_, this node inherits the uneven table scale, unlike the card
    // nodes below, which hang on the layer.
    expressionNode_ = engine::Node::create();
    tableCenter_->addChild(expressionNode_);
    ownCards_ = engine::Node::create();
    addChild(ownCards_, 100);
    leftCards_ = engine::Node::create();
    addChild(leftCards_, 100);
    rightCards_ = engine::Node::create();
    addChild(rightCards_, 100);

    engine::Sprite* coin = ddz::frameSprite("gamecoin.png");
    coin->setPosition(VisibleRect::rightBottom() + Vec2(-40, 35));
    addChild(coin, 830, 1);
    buttonMenu_ = engine::Menu::create();
    buttonMenu_->setPosition(0, 0);
    addChild(buttonMenu_, 850);
    infoNode_ = engine::Node::create();
    addChild(infoNode_, 10);
    avatarMenu_ = engine::Menu::create();
    avatarMenu_->setPosition(0, 0);
    addChild(avatarMenu_, 1);

    initPlayerAndCard();
    initGameBar();
    initTime();
    createButton();
    createSelf();
    refreshCoin();
    refreshBet();
    refreshTicket(true);
    playing_ = false;
}

// Stops the five-second timer and a start still waiting in createButton, since both callbacks
// capture this layer.
void BaseGameLayer::onExit() {
    unscheduleAllCallbacks();
    Layer::onExit();
}

// Resets the state of a round. A landlord_ of -1 means nobody holds the role yet, which also keeps
// the idle avatar animation off; a 0 in hand_ marks an empty slot.
void BaseGameLayer::initPlayerAndCard() {
    for (int i = 0; i < 3; ++i) {
        seatUserId_[i] = 0;
        seatMale_[i] = true;
    }
    std::fill(std::begin(hand_), std::end(hand_), 0);
    autoPlay_ = shown_ = false;
    multiple_ = 15;
    called_ = showHandStart_ = false;
    landlord_ = -1;
}

void BaseGameLayer::initGameBar() {
    GameBarLayer* bar = GameBarLayer::create();
    addChild(bar, 860, 406);
    bar->doEnterRoom();
}

// May return null, for instance before initGameBar has run, so callers check the result. The cast
// only serves the non-const lookup.
GameBarLayer* BaseGameLayer::gameBar() const {
    return childOf<GameBarLayer>(const_cast<BaseGameLayer*>(this), 406);
}

void BaseGameLayer::initTime() {
    schedule([this](float dt) { onUpdateSystemTimer(dt); }, 5.0f, "systemTimer");
}

void BaseGameLayer::pressSound() {
    playEffect("sound/SpecOk.mp3");
}

// Callers allocate the message with new and neither use nor delete it after this call.
void BaseGameLayer::send(RMessageWrapper* message) {
    NetworkManager::sharedNetworkManager()->sendRoom(message);
}

// Adds the button to buttonMenu_, which must exist already, under a tag that the updateButton
// methods use to show and hide it. The callback is left to the caller.
engine::MenuItem* BaseGameLayer::makeButton(int tag, const Vec2& at, int z) {
    engine::MenuItemSprite* item = engine::MenuItemSprite::create(
        ddz::frameSprite("game_big_button.png"), ddz::frameSprite("game_big_button_hover.png"));
    item->setPosition(at);
    buttonMenu_->addChild(item, z, tag);
    return item;
}

void BaseGameLayer::createButton() {
    Vec2 c = VisibleRect::center();
    // Created at the origin first because its final position depends on its own width, which then
    // also places button 411 on the other side of the centre.
    engine::MenuItem* b410 = makeButton(410, Vec2(), 1);
    float w = b410->getContentSize().width, h = b410->getContentSize().height;
    b410->setPosition(c - Vec2(w / 2 + 30, 110));
    b410->setCallback([this](engine::Ref* s) { mingpaiCallback(s); });
    auto put = [](engine::Node* parent, const char* frame, const Vec2& at) {
        engine::Sprite* s = ddz::frameSprite(frame);
        s->setPosition(at);
        parent->addChild(s);
    };
    put(b410, "mingpaistart.png", Vec2(95, h / 2));
    put(b410, "chengyi.png", Vec2(192, h / 2));
    engine::LabelAtlas* five = numberLabel("5", "font/num_coin_hover.png", 40, 50);
    five->setPosition(195, h / 2 - 25);
    b410->addChild(five);

    engine::MenuItem* b411 = makeButton(411, c + Vec2(w / 2 + 30, -110), 1);
    b411->setCallback([this](engine::Ref* s) { startCallback(s); });
    put(b411, "startgame.png", Vec2(w / 2, h / 2));

    engine::MenuItem* b426 = makeButton(426, c - Vec2(0, 120), 1);
    b426->setVisible(false);
    // The user data carries the factor that duboCallback sends. It is an integer stored in the
    // pointer, not an address, so it must never be dereferenced or freed.
    b426->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(4)));
    b426->setCallback([this](engine::Ref* s) { duboCallback(s); });
    put(b426, "mingpai.png", Vec2(80, h / 2));
    put(b426, "chengyi.png", Vec2(152, h / 2));
    engine::LabelAtlas* four = numberLabel("4", "font/num_coin_hover.png", 40, 50);
    four->setAnchorPoint(Vec2(0.5f, 0.5f));
    four->setPosition(190, h / 2);
    b426->addChild(four, 0, 428);

    // With a fixed room the player has nothing to choose: the buttons are hidden and the ordinary
    // start follows after one second. Passing null is fine because startCallback ignores its
    // sender.
    if (roomId_ >= 1) {
        updateButtonNone();
        scheduleOnce([this](float) { startCallback(nullptr); }, 1.0f, "key");
    }
}

// The start pair 410 and 411 and the in-deal button 426 exclude each other, so showing the first
// two hides the third.
void BaseGameLayer::updateButtonStart() {
    if (auto* b = buttonMenu_ ? buttonMenu_->getChildByTag(410) : nullptr) b->setVisible(true);
    if (auto* b = buttonMenu_ ? buttonMenu_->getChildByTag(411) : nullptr) b->setVisible(true);
    if (auto* b = buttonMenu_ ? buttonMenu_->getChildByTag(426) : nullptr) b->setVisible(false);
}

void BaseGameLayer::updateButtonNone() {
    for (int tag : {410, 411, 426})
        if (auto* b = buttonMenu_ ? buttonMenu_->getChildByTag(tag) : nullptr) b->setVisible(false);
}

void BaseGameLayer::createSelf() {
    User* user = CCEManager::getInstance()->getUser();
    // A gender of 1 selects the female picture and any other value the male one; the same test is
    // applied to opponents through their sex field.
    bool male = user->gender != 1;
    SelfSprite* self = SelfSprite::create(male);
    engine::Size s = self->getContentSize();
    self->setPosition(VisibleRect::leftBottom() + Vec2(s.width / 2 - 25, s.height / 2 + 40));
    addChild(self, 799, 408);
    engine::Label* name = chineseLabel(user->realName, 32, engine::Color4B(88, 23, 7, 255));
    name->setAnchorPoint(Vec2(0, 0));
    name->setPosition(VisibleRect::leftBottom() + Vec2(10, 4));
    addChild(name, 3, 409);
    engine::Sprite* hand = ddz::frameSprite("hand.png");
    hand->setPosition(VisibleRect::center() - Vec2(0, 200));
    // Stays hidden until onRoomEnter shows it through updateSelfBeforeStart; the deal hides it
    // again.
    hand->setVisible(false);
    addChild(hand, 3, 413);
}

void BaseGameLayer::updateSelfBeforeStart() {
    if (auto* n = getChildByTag(409)) n->setVisible(true);
    if (auto* n = getChildByTag(413)) n->setVisible(true);
}

void BaseGameLayer::updateSelfBeforeRob() {
    if (auto* n = getChildByTag(409)) n->setVisible(false);
    if (auto* n = getChildByTag(413)) n->setVisible(false);
}

// Rebuilds the label from the manager's current score on each call, so it has to be called again
// after the score changes. The right-hand anchor keeps the last digit in place while longer
// numbers grow to the left.
void BaseGameLayer::refreshCoin() {
    removeTag(this, 401);
    char text[32];
    snprintf(text, sizeof text, "%lld", static_cast<long long>(CCEManager::getInstance()->getUser()->score));
    engine::LabelAtlas* l = numberLabel(text, "font/num_coin.png", 28, 50);
    l->setAnchorPoint(Vec2(1, 0));
    l->setPosition(VisibleRect::rightBottom() + Vec2(-80, 2));
    addChild(l, 830, 401);
}

void BaseGameLayer::enableButton() {
    if (auto* n = getChildByTag(1)) n->setVisible(true);
    if (auto* n = getChildByTag(401)) n->setVisible(true);
}

// Prints multiple_ and must follow every change to it. The label is reused, so repeated calls do
// not stack widgets, and the bet sprite is added once beside it.
void BaseGameLayer::refreshBet() {
    std::string text = std::to_string(multiple_);
    auto* label = childOf<engine::LabelAtlas>(this, 403);
    if (label) {
        label->setString(text);
    } else {
        label = numberLabel(text, "font/num_bet.png", 30, 50);
        label->setAnchorPoint(Vec2(1, 0));
        label->setPosition(VisibleRect::bottom() + Vec2(0, 10));
        addChild(label, 830, 403);
    }
    if (!getChildByTag(404)) {
        engine::Sprite* bet = ddz::frameSprite("bet.png");
        bet->setAnchorPoint(Vec2(0, 0));
        bet->setPosition(label->getPosition() + Vec2(5, 0));
        addChild(bet, 830, 404);
    }
}

// Records the landlord and swaps the own avatar for one that fits the role. Only when the own seat
// takes it does multiple_ double, for example from 15 to 30. On false there was no avatar to
// replace and avatarAt is untouched, but landlord_ and multiple_ have changed already.
bool BaseGameLayer::takeLandlord(int seat, Vec2* avatarAt) {
    landlord_ = seat;
    if (landlord_ == ownSeat_) {
        multiple_ *= 2;
        refreshBet();
    }
    engine::Node* old = getChildByTag(408);
    if (!old) return false;
    // The position has to be read before the old sprite is removed, since removal may free it.
    Vec2 at = old->getPosition();
    removeChild(old);
    SelfSprite* self =
        SelfSprite::create(CCEManager::getInstance()->getUser()->gender != 1, landlord_ == ownSeat_);
    self->setPosition(at);
    addChild(self, 799, 408);
    if (avatarAt) *avatarAt = at;
    return true;
}

// Showing twice is harmless, because an existing label is kept. Its text is therefore not updated
// if zone_ changes in between; hide it first to rebuild it.
void BaseGameLayer::refreshTicket(bool show) {
    if (!show) {
        removeTag(this, 405);
        return;
    }
    if (getChildByTag(405)) return;
    std::string text = formatted(ddzText("msg12"), zone_ ? zone_->ticketScore : 0);
    engine::Label* l = chineseLabel(text, 32, engine::Color4B(88, 23, 7, 255));
    engine::Size s = l->getContentSize();
    l->setPosition(VisibleRect::rightBottom() + Vec2(-(s.width / 2 + 33), 100));
    addChild(l, 3, 405);
}

void BaseGameLayer::removeLoading() {
    removeTag(this, 412);
}

// --- starting

void BaseGameLayer::startCallback(engine::Ref*) {
    pressSound();
    startGame(1);
    showHandStart_ = false;
}

// Starts with the hand shown and asks for a stake of 5, where startCallback asks for 1. shown_
// keeps button 426 hidden during the coming deal, so the hand can't be shown a second time.
void BaseGameLayer::mingpaiCallback(engine::Ref*) {
    pressSound();
    shown_ = true;
    startGame(5);
    showHandStart_ = true;
}

// Sends the enter request and leaves the waiting animation running; the answer arrives later in
// onRoomEnter. The stake is only requested here, and multiple_ changes when the result comes back.
void BaseGameLayer::startGame(int dubo) {
    updateButtonNone();
    if (GameBarLayer* bar = gameBar()) bar->doPlayerFinding();
    // A second start while still waiting keeps the running animation, so that removeLoading has
    // one node to remove.
    if (!getChildByTag(412)) {
        AnimateRunner* runner = AnimateRunner::create(1);
        runner->setPosition(VisibleRect::center());
        addChild(runner, 5, 412);
    }
    int zoneId = zone_ ? zone_->id : 0;
    engine::log("enter room zone %d room %d match %d", zoneId, roomId_, matchId_);
    RMessageWrapper* m = new RMessageWrapper();
    m->set_messagetype(RMessageWrapper::REnterRequest);
    protocol::REnterRequest* r = m->mutable_enterrequest();
    r->set_userid(static_cast<int64_t>(CCEManager::getInstance()->getUser()->id));
    r->set_dubo(dubo);
    r->set_peerid(zoneId);
    r->set_roomid(roomId_);
    r->set_matchid(matchId_);
    send(m);
}

// --- seats

Player BaseGameLayer::playerOf(const protocol::RPlayerJoin& join) {
    Player p;
    p.userid = join.userid();
    p.score = join.score();
    p.nickname = join.nickname();
    p.sex = join.sex();
    p.wincount = join.wincount();
    p.runcount = join.runcount();
    p.totalcount = join.totalcount();
    return p;
}

void BaseGameLayer::onRoomEnter(const protocol::REnterResult& result) {
    // The seat indexes the arrays below, so a bad one ends the handling before any state changes.
    if (!validSeat(result.positionid())) {
        engine::log("enter result with seat %d ignored", result.positionid());
        return;
    }
    tableId_ = result.tableid();
    // Must be set before the opponents are created, because caclPosition works out their sides
    // from it.
    ownSeat_ = result.positionid();
    seatUserId_[ownSeat_] = 0;
    seatMale_[ownSeat_] = CCEManager::getInstance()->getUser()->gender != 1;
    if (GameBarLayer* bar = gameBar()) bar->doPlayerWait();
    updateSelfBeforeStart();
    // Multiplies rather than assigns: a stake of 5 on the initial 15 gives 75.
    multiple_ *= stakeOf(result.has_dubo(), result.dubo());
    refreshBet();
    for (const protocol::RPlayerJoin& join : result.otherplayer().player())
        createOtherPlayer(join.positionid(), playerOf(join));
    refreshTicket(false);
    // Notice for zones of mode 1, added once. onBeginGame takes it away after a complete deal has
    // been set up.
    if (zone_ && zone_->mode == 1 && !getChildByTag(2882)) {
        engine::Label* l = chineseLabel(ddzText("msg93"), 35, engine::Color4B(135, 63, 15, 255));
        l->setPosition(VisibleRect::center());
        addChild(l, 10, 2882);
    }
}

void BaseGameLayer::onPlayerEnter(const protocol::RPlayerJoin& join) {
    createOtherPlayer(join.positionid(), playerOf(join));
}

void BaseGameLayer::onPlayerLeave(const protocol::RPlayerLeave& leave) {
    if (!validSeat(leave.positionid())) return;
    deleteOtherPlayer(leave.positionid());
}

// Draws one opponent on the side caclPosition gives. Both onRoomEnter and onPlayerEnter end up
// here, so repeated news about a seat refreshes its widgets instead of adding more.
void BaseGameLayer::createOtherPlayer(int seat, const Player& player) {
    if (!validSeat(seat)) {
        engine::log("player at seat %d ignored", seat);
        return;
    }
    int side = caclPosition(seat);
    if (side == POSITION_SELF) return;  // never draw an opponent over the own seat
    // Keeps the low 32 bits of the id, so 4294967301 is stored as 5. The full id remains in the
    // PlayerRecord on the button.
    seatUserId_[seat] = static_cast<int>(static_cast<uint64_t>(player.userid) & 0xffffffffu);
    seatMale_[seat] = player.sex != 1;
    engine::Node* anchor = getChildByTag(side == POSITION_LEFT ? 416 : 417);
    if (!anchor) return;
    int buttonTag = side == POSITION_LEFT ? 414 : 415;
    // a seat taken again replaces the widgets of that side only
    removeSideWidgets(side == POSITION_LEFT);

    engine::Sprite* picture = ddz::frameSprite(player.sex == 1 ? "girl.png" : "boy.png");
    if (side == POSITION_RIGHT) picture->setFlippedX(true);
    engine::MenuItem* button = engine::MenuItem::create([this](engine::Ref* s) { avatarCallback(s); });
    button->setContentSize(picture->getContentSize());
    // The button carries the player's data: avatarCallback reads it for the popup and
    // onUpdateSystemTimer for the picture's sex.
    button->setUserObject(PlayerRecord::create(player));
    picture->setPosition(button->getContentSize().width / 2, button->getContentSize().height / 2);
    button->addChild(picture, 1, 1);
    engine::Size bs = button->getContentSize();
    float dx = side == POSITION_LEFT ? -23.0f : 23.0f;
    button->setPosition(anchor->getPosition() +
                        Vec2(dx, anchor->getContentSize().height / 2 + bs.height / 2 - 35));
    avatarMenu_->addChild(button, 3, buttonTag);

    Vec2 p = button->getPosition();
    // From here on left and right mirror each other: the x offsets change sign and each widget has
    // one tag per side, which removeSideWidgets and updateOtherPlayerBeforeRob must list in step.
    bool left = side == POSITION_LEFT;
    engine::Sprite* hand = ddz::frameSprite("hand.png");
    hand->setPosition(p + (left ? Vec2(150, 30) : Vec2(-150, 30)));
    infoNode_->addChild(hand, 3, left ? 422 : 423);
    engine::Label* name = chineseLabel(player.nickname, 32, engine::Color4B(88, 23, 7, 255));
    float nw = name->getContentSize().width;
    name->setPosition(left ? p + Vec2(nw / 2 + 100, -30) : p - Vec2(nw / 2 + 100, 30));
    infoNode_->addChild(name, 3, left ? 418 : 419);
    engine::Sprite* coin = ddz::frameSprite("gamecoin.png");
    coin->setScale(0.7f);
    coin->setPosition(left ? p + Vec2(120, -75) : p - Vec2(120, 75));
    infoNode_->addChild(coin, 3, left ? 420 : 421);
    char score[32];
    snprintf(score, sizeof score, "%lld", static_cast<long long>(player.score));
    engine::LabelAtlas* coins = numberLabel(score, "font/num_coin.png", 28, 50);
    float cw = coins->getContentSize().width;
    coins->setPosition(left ? coin->getPosition() + Vec2(30, -25) : coin->getPosition() - Vec2(cw + 30, 25));
    infoNode_->addChild(coins, 3, left ? 424 : 425);
}

void BaseGameLayer::removeSideWidgets(bool left) {
    if (avatarMenu_) removeTag(avatarMenu_, left ? 414 : 415);
    for (int tag : left ? std::vector<int>{422, 420, 418, 424} : std::vector<int>{423, 421, 419, 425})
        removeTag(infoNode_, tag);
}

void BaseGameLayer::deleteOtherPlayer(int seat) {
    removeSideWidgets(caclPosition(seat) == POSITION_LEFT);
    if (avatarMenu_) avatarMenu_->removeAllChildren();
    if (infoNode_) infoNode_->removeAllChildren();
}

// Clears the space beside an opponent for the cards. The hand sign is removed for good, while
// name, coin and score are only hidden and can be made visible again.
void BaseGameLayer::updateOtherPlayerBeforeRob(int seat) {
    bool left = caclPosition(seat) == POSITION_LEFT;
    removeTag(infoNode_, left ? 422 : 423);
    for (int tag : left ? std::vector<int>{418, 420, 424} : std::vector<int>{419, 421, 425})
        if (engine::Node* n = infoNode_ ? infoNode_->getChildByTag(tag) : nullptr) n->setVisible(false);
}

void BaseGameLayer::avatarCallback(engine::Ref* sender) {
    pressSound();
    PlayerLayer* popup = PlayerLayer::create();
    // Falls back to the manager's current player when the sender is not a node with a PlayerRecord
    // attached.
    const Player* shown = CCEManager::getInstance()->player;
    if (auto* item = dynamic_cast<engine::Node*>(sender))
        if (auto* record = dynamic_cast<PlayerRecord*>(item->getUserObject())) shown = &record->player;
    popup->doShow(shown);
    addChild(popup, 940);
}

void BaseGameLayer::onUpdateSystemTimer(float) {
    // Avatars stay still until a landlord is known, because the animation chosen depends on the
    // role.
    if (landlord_ == -1) return;
    User* user = CCEManager::getInstance()->getUser();
    // One of the three avatars moves per tick: 1 is the own one, 2 the left and anything else the
    // right. If that side has no button or record, the tick passes without an animation.
    int pick = GameUtils::getRandomInt(1, 3);
    if (pick == 1) {
        if (engine::Node* self = getChildByTag(408))
            self->addChild(AvatarAnimate::create(user->gender != 1, landlord_ == ownSeat_, AVATAR_NORMAL,
                                                 POSITION_SELF));
        return;
    }
    bool left = pick == 2;
    engine::Node* button = avatarMenu_ ? avatarMenu_->getChildByTag(left ? 414 : 415) : nullptr;
    auto* record = button ? dynamic_cast<PlayerRecord*>(button->getUserObject()) : nullptr;
    if (!record) return;
    // The left avatar belongs to the seat before the own one and the right to the seat after it,
    // which matches caclPosition.
    int seat = left ? caclPrevPosition(ownSeat_) : caclNextPosition(ownSeat_);
    button->addChild(AvatarAnimate::create(record->player.sex != 1, landlord_ == seat, AVATAR_NORMAL,
                                           left ? POSITION_LEFT : POSITION_RIGHT),
                     5);
}

void BaseGameLayer::changetable() {
    // The round is reset before the request goes out, and the start buttons are hidden afterwards
    // because the player is already asking for a new table.
    restart();
    updateButtonNone();
    RMessageWrapper* m = new RMessageWrapper();
    m->set_messagetype(RMessageWrapper::RChangeTable);
    protocol::RChangeTable* c = m->mutable_changetable();
    c->set_userid(static_cast<int64_t>(CCEManager::getInstance()->getUser()->id));
    c->set_dubo(1);
    send(m);
}

// --- the deal

bool BaseGameLayer::onBeginGame(const protocol::RBeginCardResult& result) {
    // The server plays the whole hand: a table that kept only some of it, or none, would offer
    // calls, plays and hints the room cannot follow, so a deal is taken whole or not at all.
    if (result.cards_size() != 17) {
        track("trackCustomKVEvent CardException");
        return false;
    }
    engine::log("card size %d", result.cards_size());
    std::vector<SCard> cards;
    for (int i = 0; i < 17; ++i) {
        int code = result.cards(i);
        if (!CardUtils::isValidCode(code)) {
            engine::log("card error at %d", i);
            track("trackCustomKVEvent CardException");
            return false;
        }
        SCard c;
        c.code = code;
        c.value = CardUtils::getCardCaclPoint(code);
        cards.push_back(c);
    }
    playing_ = true;
    if (GameBarLayer* bar = gameBar()) bar->doPlaying();
    updateSelfBeforeRob();
    updateOtherPlayerBeforeRob(caclPrevPosition(ownSeat_));
    updateOtherPlayerBeforeRob(caclNextPosition(ownSeat_));
    lastPrev_.clear();
    lastNext_.clear();
    std::stable_sort(cards.begin(), cards.end(),
                     [](const SCard& a, const SCard& b) { return a.value > b.value; });
    std::fill(std::begin(hand_), std::end(hand_), 0);
    for (int i = 0; i < 17; ++i) hand_[i] = cards[static_cast<size_t>(i)].code;
    for (int i = 0; i < 15; ++i) counter_[i] = i < 13 ? 4 : 1;
    if (GameBarLayer* bar = gameBar()) bar->showCount(counter_);

    ownCards_->removeAllChildren();
    leftCards_->removeAllChildren();
    rightCards_->removeAllChildren();
    removeTag(buttonMenu_, 430);
    removeTag(buttonMenu_, 431);
    removeTag(this, 730);
    removeTag(this, 630);

    CardSprite* first = CardSprite::create(hand_[0], true, false, false);
    first->setCanSelect(true);
    first->setPosition(VisibleRect::bottom() + Vec2(0, 131));
    ownCards_->addChild(first, 800, 800);
    onCardAnimate(1);

    engine::LabelAtlas* leftCount = numberLabel("1", "font/num_leave.png", 26, 50);
    leftCount->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(1)));
    leftCount->setPosition(VisibleRect::left() + Vec2(172, -50));
    addChild(leftCount, 730, 730);
    engine::Sprite* leftBack = ddz::frameSprite("othercard.png");
    leftBack->setPosition(VisibleRect::left() + Vec2(172, -50));
    leftCards_->addChild(leftBack, 700, 700);
    onCardAnimateSide(1, true);

    engine::LabelAtlas* rightCount = numberLabel("1", "font/num_leave.png", 26, 50);
    rightCount->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(1)));
    rightCount->setPosition(VisibleRect::right() + Vec2(-172 - rightCount->getContentSize().width, -50));
    addChild(rightCount, 630, 630);
    engine::Sprite* rightBack = ddz::frameSprite("othercard.png");
    rightBack->setFlippedX(true);
    rightBack->setPosition(VisibleRect::right() + Vec2(-172, -50));
    rightCards_->addChild(rightBack, 600, 600);
    onCardAnimateSide(1, false);

    playEffect("sound/Special_Dispatch.mp3");
    updateButtonDubo(4);
    removeTag(this, 2882);
    return true;
}

// Called with n cards already on the table: adds card n on top of the previous one, spreads all n
// + 1 and calls itself when the new card's move ends. At 17 the hand is complete and control
// passes to doRobAction.
void BaseGameLayer::onCardAnimate(int n) {
    if (n >= 17) {
        updateButtonDubo(0);
        sortAllCards(0);
        doRobAction(0);
        return;
    }
    // Showing the hand is worth less the later it happens: factor 4 from the start, 3 once five
    // cards lie, 2 from eleven, and no offer after the last.
    if (n == 5) updateButtonDubo(3);
    if (n == 11) updateButtonDubo(2);
    auto* prev = childOf<CardSprite>(ownCards_, 800 + n - 1);
    // If the cards were cleared meanwhile, the chain ends here and doRobAction is not reached from
    // it.
    if (!prev) return;
    CardSprite* card = CardSprite::create(hand_[n], true, false, false);
    card->setCanSelect(true);
    card->setPosition(prev->getPosition());
    ownCards_->addChild(card, 800 + n, 800 + n);
    float cardW = card->getContentSize().width;
    // Spacing that fits 17 cards, hence 16 gaps, into the width left of the 110 and 20 margins. A
    // width of 1280 and a card of 170 give (1170 - 20 - 170) / 16 = 61, rounded down.
    int step =
        (static_cast<int>(VisibleRect::getVisibleSize().width - 110) - 20 - static_cast<int>(cardW)) / 16;
    // Leading free places that centre the cards among the 17. Three cards (n = 2) give (19 - 3) /
    // 2 - 1 = 7, so they take places 7, 8 and 9 around the middle place 8.
    int offset = (19 - (n + 1)) / 2 - 1;
    for (int i = 0; i <= n; ++i) {
        auto* c = childOf<CardSprite>(ownCards_, 800 + i);
        if (!c) continue;
        float x = cardW / 2 + 10 + static_cast<float>((i + offset) * step) + 110;
        // An even count has no middle card, so everything shifts by half a step: two cards land at
        // 7.5 and 8.5.
        if ((n + 1) % 2 == 0) x += static_cast<float>(step) / 2;
        engine::MoveTo* move = engine::MoveTo::create(0.23f, Vec2(x, c->getPositionY()));
        // Only the newest card carries the follow-up call; on every card it would start the next
        // step several times.
        if (i == n) {
            int next = n + 1;
            c->runAction(engine::Sequence::create(
                move, engine::CallFunc::create([this, next]() { onCardAnimate(next); }), nullptr));
        } else {
            c->runAction(move);
        }
    }
}

// Counterpart of onCardAnimate for an opponent's face-down cards, which fan out downward. Each
// side runs its own chain, and reaching 17 simply ends it.
void BaseGameLayer::onCardAnimateSide(int n, bool left) {
    if (n >= 17) return;
    engine::Node* node = left ? leftCards_ : rightCards_;
    int base = left ? 700 : 600;
    engine::Node* prev = node->getChildByTag(base + n - 1);
    if (!prev) return;
    if (engine::Node* count = getChildByTag(left ? 730 : 630)) {
        count->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(n + 1)));
        if (auto* l = dynamic_cast<engine::LabelAtlas*>(count)) l->setString(std::to_string(n + 1));
    }
    engine::Sprite* back = ddz::frameSprite("othercard.png");
    if (!left) back->setFlippedX(true);
    back->setPosition(prev->getPosition());
    node->addChild(back, base + n, base + n);
    engine::Size vs = VisibleRect::getVisibleSize();
    float backH = back->getContentSize().height;
    int top = static_cast<int>(vs.height / 3 + 50);
    int margin = static_cast<int>(vs.height / 3 + 20);
    // Height left for the 16 gaps. A visible height of 720 gives top 290 and margin 260, so a 74
    // high back leaves 96, or 6 per card.
    float step = (vs.height - static_cast<float>(top) - static_cast<float>(margin) - backH) / 16;
    // Same centring as for the own cards, with the odd n handled in the formula: n = 1 and n = 2
    // both give 7, and n = 16 gives 0.
    int offset = (18 - (n & 1) - n) / 2 - 1;
    for (int i = 0; i <= n; ++i) {
        engine::Node* b = node->getChildByTag(base + i);
        if (!b) continue;
        float y = vs.height - (static_cast<float>(top) + backH / 2 + static_cast<float>(i + offset) * step);
        if (n & 1) y -= step / 2;
        // Leans the column by 7 per card: in a full hand the top card is at 9 * 7 + 192 = 255 and
        // the last at -7 * 7 + 192 = 143. The right side mirrors these values.
        float x = static_cast<float>((9 - offset - i) * 7 + 192);
        if (n & 1) x -= 3.5f;
        if (!left) x = vs.width - x;
        engine::MoveTo* move = engine::MoveTo::create(0.23f, Vec2(x, y));
        if (i == n) {
            int next = n + 1;
            b->runAction(engine::Sequence::create(
                move, engine::CallFunc::create([this, next, left]() { onCardAnimateSide(next, left); }),
                nullptr));
        } else {
            b->runAction(move);
        }
    }
}

// Stages 4, 3 and 2 offer that factor on button 426, and 0 withdraws the offer. Both start buttons
// are hidden in every case, and a hand already shown gets no offer at any stage.
void BaseGameLayer::updateButtonDubo(int stage) {
    if (auto* b = buttonMenu_->getChildByTag(410)) b->setVisible(false);
    if (auto* b = buttonMenu_->getChildByTag(411)) b->setVisible(false);
    engine::Node* b426 = buttonMenu_->getChildByTag(426);
    if (!b426) return;
    auto* label = childOf<engine::LabelAtlas>(b426, 428);
    // Button and label change together, because duboCallback sends the stored number while the
    // player sees the printed one.
    auto set = [&](int v) {
        b426->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(v)));
        if (label) label->setString(std::to_string(v));
    };
    if (shown_ || stage == 0) {
        b426->setVisible(false);
        set(4);
        return;
    }
    if (stage == 1) return;
    b426->setVisible(true);
    set(stage == 4 ? 4 : stage);
    if ((stage == 2 || stage == 3) && label) {
        label->setScale(2);
        label->runAction(engine::ScaleTo::create(0.2f, 1));
    }
}

void BaseGameLayer::duboCallback(engine::Ref* sender) {
    pressSound();
    auto* item = dynamic_cast<engine::MenuItem*>(sender);
    if (!item) return;
    // Read before updateButtonDubo(0), which puts the stored factor back to 4; the other way
    // round, a press at stage 2 would send 4.
    int multiple = static_cast<int>(reinterpret_cast<intptr_t>(item->getUserData()));
    shown_ = true;
    updateButtonDubo(0);
    RMessageWrapper* m = new RMessageWrapper();
    m->set_messagetype(RMessageWrapper::RDubo);
    protocol::RDubo* d = m->mutable_duborequest();
    d->set_tableid(tableId_);
    d->set_positionid(ownSeat_);
    d->set_dubo(multiple);
    send(m);
}

// Factors from separate results pile up: 15 becomes 60 after a 4 and 120 after a further 2. The
// request in duboCallback leaves multiple_ alone, so the change is made once, here.
void BaseGameLayer::onDuboResult(const protocol::RDuboResult& result) {
    int dubo = stakeOf(result.has_dubo(), result.dubo());
    multiple_ *= dubo;
    refreshBet();
    addChild(BetSprite::create(dubo), 4);
}

// --- widgets' queries

std::vector<engine::Rect> BaseGameLayer::getCardVect() const {
    // Rectangles are centred on the card positions, in the coordinates of ownCards_. Missing tags
    // are skipped, so an index in the result matches a slot in hand_ only while there are no gaps.
    std::vector<engine::Rect> out;
    for (int tag = 800; tag < 820; ++tag) {
        auto* c = childOf<CardSprite>(ownCards_, tag);
        if (!c) continue;
        engine::Size s = c->getContentSize();
        out.emplace_back(c->getPosition() - Vec2(s.width / 2, s.height / 2), s);
    }
    return out;
}

// Any slot number may be asked for; those outside 0 to 19 count as empty instead of being read.
bool BaseGameLayer::existCard(int slot) const {
    return slot >= 0 && slot < 20 && hand_[slot] != 0;
}

void BaseGameLayer::deleteNorules() {
    removeTag(this, 444);
}

// --- defaults of the variants' operations

void BaseGameLayer::doCardAction(int, bool) {}
// These defaults do nothing, so a variant overrides just the operations it supports.
void BaseGameLayer::chuCallback(engine::Ref*) {}
void BaseGameLayer::tishiCallback(engine::Ref*) {}
// onCardAnimate calls this after the last card; with the empty default the hand keeps the
// descending order set in onBeginGame.
void BaseGameLayer::sortAllCards(int) {}
