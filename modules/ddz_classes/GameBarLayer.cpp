/*
 * Runs the table's top bar, its chat panel and the player popup. GameBarLayer loads the bar's
 * layout on enter, looks for the GameTopController in it and passes the table's phase changes on
 * to it. The controller binds its nodes once, shows or hides buttons to suit the phase, and
 * reaches the table through a weak reference that may have run empty. A choice in the chat panel
 * goes to the room as a signed number instead of text, after which the panel removes itself.
 */
#include "modules/ddz_classes/GameBarLayer.h"

#include <cstdio>
#include <ctime>

#include "app/CacheGif.h"
#include "app/ConfirmController.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "modules/ddz_classes/BaseGameLayer.h"
#include "modules/ddz_classes/GameConfig.h"
#include "modules/ddz_classes/GameUtils.h"
#include "modules/ddz_classes/TableEffects.h"
#include "modules/ddz_classes/VisibleRect.h"
#include "modules/ddz_classes/protocol/NetworkManager.h"
#include "modules/ddz_classes/protocol/RoomMessage.pb.h"

using engine::Vec2;

namespace {
std::string ddzText(const std::string& key) {
    return cce::CCEDirector::getInstance()->getResource("ddz", key);
}
// The formats come from text resources, so the compiler cannot check them: each text's conversions
// must match the arguments in number and type. Results are cut at 511 characters.
template <class... A>
std::string bounded(const std::string& format, A... args) {
    char buf[512];
    snprintf(buf, sizeof buf, format.c_str(), args...);
    return buf;
}
// A percentage; a player without games gets 0 instead of a division by zero. The cast comes before
// the division to keep the fraction: 3 of 8 gives 37.5.
double rate(int64_t part, int64_t total) {
    return total == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(total) * 100;
}
}  // namespace

// --- touch layer

bool BaseTouchLayer::checkInRect(const engine::Rect& r, const Vec2& p) {
    // All four edges count as inside.
    return p.x >= r.getMinX() && p.x <= r.getMaxX() && p.y >= r.getMinY() && p.y <= r.getMaxY();
}

bool BaseTouchLayer::touchBegan(const Vec2& p) {
    start_ = p;
    return true;
}

// Closes the layer on a tap outside every rectangle in rects_; with an empty list any tap closes
// it. Movement of 10 or more in either direction is a drag and is ignored.
void BaseTouchLayer::touchEnded(const Vec2& p) {
    if (std::abs(p.x - start_.x) >= 10 || std::abs(p.y - start_.y) >= 10) return;
    for (const engine::Rect& r : rects_)
        if (checkInRect(r, p)) return;
    // This may destroy the layer, so nothing may use its members afterwards.
    removeFromParentAndCleanup(true);
}

// --- player popup

PlayerLayer* PlayerLayer::create() {
    PlayerLayer* l = new PlayerLayer();
    l->autorelease();
    l->init();
    return l;
}

void PlayerLayer::onEnter() {
    Layer::onEnter();
    engine::Sprite* panel = ddz::frameSprite("tab_bk.png");
    panel->setPosition(VisibleRect::center());
    panel->setScale(0.55f, 0.45f);
    addChild(panel, 1);
    // Has to follow the position and scale calls, because the bounding box reflects both.
    cce::CCEDirector::getInstance()->enableDialogMode(this, panel->getBoundingBox(), true);
}

// The order is fixed: doShow pairs each line by index with a height and a width, five of each. The
// last two texts receive a double and need a floating point conversion.
std::vector<std::string> PlayerLayer::lines(const Player& p) {
    return {bounded(ddzText("msg22"), p.nickname.c_str()),
            bounded(ddzText("msg23"), static_cast<long long>(p.score)),
            bounded(ddzText("msg24"), GameUtils::caclLevel(p.score).c_str()),
            bounded(ddzText("msg25"), rate(p.wincount, p.totalcount)),
            bounded(ddzText("msg26"), rate(p.runcount, p.totalcount))};
}

// A null player shows nothing. Each call adds five new labels and removes none, so call it once
// per popup.
void PlayerLayer::doShow(const Player* player) {
    if (!player) return;
    std::vector<std::string> texts = lines(*player);
    const float ys[] = {100, 50, 0, -50, -100};
    const float widths[] = {600, 600, 300, 300, 300};
    for (size_t i = 0; i < texts.size(); ++i) {
        engine::Label* l = engine::Label::createWithSystemFont(
            texts[i], GameConfig::g_sFontChinese, 32, engine::Size(widths[i], 40),
            engine::TextHAlignment::LEFT, engine::TextVAlignment::CENTER);
        l->setAnchorPoint(Vec2(0, 0.5f));
        l->setTextColor(engine::Color4B(135, 63, 15, 255));
        // Offsets from the middle of the screen, where onEnter also centres the panel; z order 2
        // puts the text above it.
        l->setPosition(VisibleRect::center() + Vec2(-240, ys[i]));
        addChild(l, 2, static_cast<int>(i) + 1);
    }
}

// --- top bar holder

GameBarLayer* GameBarLayer::create() {
    GameBarLayer* l = new GameBarLayer();
    l->autorelease();
    l->init();
    return l;
}

void GameBarLayer::onEnter() {
    Layer::onEnter();
    // Entering again keeps the bar that is already loaded instead of adding a second one.
    if (controller_) return;
    engine::Node* root = cce::CCEDirector::addNode(this, "layout/game_top.cce", nullptr);
    if (!root) return;
    // The controller is a component somewhere in the loaded tree, so every node is searched until
    // one has it.
    root->visit([this](engine::Node* n) {
        if (controller_) return;
        for (engine::Component* c : n->getComponents())
            if (auto* top = dynamic_cast<GameTopController*>(c)) controller_ = top;
    });
}

// Like the calls below, this is dropped without a trace while no controller has been found and is
// not repeated later, so the layer must have entered the scene first.
void GameBarLayer::doEnterRoom() {
    if (controller_) controller_->doEnterRoom();
}
void GameBarLayer::doPlayerFinding() {
    if (controller_) controller_->doPlayerFinding();
}
void GameBarLayer::doPlayerWait() {
    if (controller_) controller_->doPlayerWait();
}
void GameBarLayer::doPlaying() {
    if (controller_) controller_->doPlaying();
}
void GameBarLayer::doReconnection() {
    if (controller_) controller_->doReconnection();
}
void GameBarLayer::showCount(const int* counts) {
    if (controller_) controller_->showCount(counts);
}
void GameBarLayer::setRobotEnable(bool enabled) {
    if (controller_) controller_->setRobotEnable(enabled);
}
// Reaches the table only if the bar is its direct child; otherwise just the sound plays.
void GameBarLayer::changetableCallback(engine::Ref*) {
    cce::CCEDirector::getInstance()->playEffect("sound/SpecOk.mp3", false);
    if (auto* table = dynamic_cast<BaseGameLayer*>(getParent())) table->changetable();
}
// The table is marked as quitting before the room is left, so whatever quitRoom sets off already
// sees the mark.
void GameBarLayer::quit() {
    if (auto* table = dynamic_cast<BaseGameLayer*>(getParent())) table->setQuitting(true);
    NetworkManager::sharedNetworkManager()->quitRoom();
}

// --- top bar

CCE_IMPLEMENT_CLASS(GameTopController)

const char* GameTopController::titleFrame(int index) {
    // The index counts from 1 and is clamped to the ten frames: 7 gives title_lz_cj.png, 0 is read
    // as 1 and 12 as 10.
    static const char* titles[] = {"title_jd_xs.png", "title_jd_cj.png", "title_jd_zj.png", "title_jd_gj.png",
                                   "title_jd_hy.png", "title_lz_xs.png", "title_lz_cj.png", "title_lz_zj.png",
                                   "title_lz_gj.png", "title_lz_hy.png"};
    if (index < 1) index = 1;
    if (index > 10) index = 10;
    return titles[index - 1];
}

namespace {
// Accepts null, so a layout that lacks one of the nodes still works.
void setShown(engine::Node* n, bool v) {
    if (n) n->setVisible(v);
}
// Does nothing for null or for a node that is not a widget, so such a button stays without a
// reaction.
void onClick(engine::Node* n, std::function<void()> f) {
    if (auto* w = dynamic_cast<engine::ui::Widget*>(n)) w->addClickEventListener([f](engine::Ref*) { f(); });
}
}  // namespace

// Called from onEnter and from the phase methods, so it does not matter which comes first. Without
// a reader it leaves bound_ false and a later call tries again.
void GameTopController::bind() {
    if (bound_ || !m_reader) return;
    bound_ = true;
    titleSprite_ = m_reader->getNode("titleSprite");
    quitBtn_ = m_reader->getNode("quitBtn");
    robotBtn_ = m_reader->getNode("robotBtn");
    chatBtn_ = m_reader->getNode("chatBtn");
    countBtn_ = m_reader->getNode("countBtn");
    countNode_ = m_reader->getNode("countNode");
    countSprite_ = m_reader->getNode("countSprite");
    clockLabel_ = m_reader->getNode("clockLabel");
}

void GameTopController::onEnter() {
    CCEController::onEnter();
    bind();
    engine::Node* owner = getOwner();
    // The table is expected exactly two levels above the owner, with the bar layer in between.
    // Another node put between them would leave the controller without a table.
    BaseGameLayer* t =
        owner && owner->getParent() ? dynamic_cast<BaseGameLayer*>(owner->getParent()->getParent()) : nullptr;
    // Held weakly, so that table() gives null instead of a dangling pointer once the table is
    // gone.
    table_ = engine::WeakRef<engine::Node>(t);
    if (auto* title = dynamic_cast<engine::Sprite*>(titleSprite_))
        title->setSpriteFrame(titleFrame(t && t->getZone() ? t->getZone()->index : 1));
    onClick(quitBtn_, [this]() { quitClicked(); });
    // The button hides itself when pressed; setRobotEnable(true) or doPlaying brings it back.
    onClick(robotBtn_, [this]() {
        setShown(robotBtn_, false);
        if (BaseGameLayer* t = table()) t->tuoguanCallback();
    });
    onClick(chatBtn_, [this]() { chatClicked(); });
    onClick(countBtn_, [this]() {
        if (countNode_) countNode_->setVisible(!countNode_->isVisible());
    });
    // The labels are made once; counts_[0] shows on a later enter that they exist. The first 13
    // start at 4 and the last two at 1, which adds up to 54 cards.
    if (countSprite_ && !counts_[0]) {
        for (int i = 0; i < 15; ++i) {
            engine::Label* l = engine::Label::createWithSystemFont(
                i < 13 ? "4" : "1", GameConfig::g_sFontChinese, 20, engine::Size(20, 20),
                engine::TextHAlignment::LEFT, engine::TextVAlignment::CENTER);
            l->setTextColor(engine::Color4B(135, 63, 15, 255));
            l->setAnchorPoint(Vec2(0.5f, 0.5f));
            l->setPosition(37.0f * static_cast<float>(i) + 32, 28);
            countSprite_->addChild(l, 2);
            counts_[i] = l;
        }
    }
    // Shown at once, because the timer first fires after a second.
    showClock();
    if (clockLabel_) clockLabel_->schedule([this](float) { showClock(); }, 1.0f, "clock");
}

// Hours and minutes of local time, padded to two digits, such as 09:05.
void GameTopController::showClock() {
    auto* label = dynamic_cast<engine::Label*>(clockLabel_);
    if (!label) return;
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char text[16];
    snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
    label->setString(text);
}

BaseGameLayer* GameTopController::table() const {
    return dynamic_cast<BaseGameLayer*>(table_.get());
}

// Asks for confirmation only while a game is being played, otherwise leaves at once. Without a
// table the click does nothing.
void GameTopController::quitClicked() {
    BaseGameLayer* t = table();
    if (!t) return;
    if (t->isPlaying()) {
        t->setQuitting(true);
        ConfirmController::confirm(getOwner(), ddzText("msg84"), [this](engine::Ref*) { quitGame(); });
        return;
    }
    quitGame();
}

// Opens the panel, or closes it if it is open. It becomes a child of the owner's parent, not of
// the bar's own layout.
void GameTopController::chatClicked() {
    if (chatOpen_) {
        if (chat_) chat_->removeFromParentAndCleanup(false);
        chat_ = nullptr;
        chatOpen_ = false;
        return;
    }
    engine::Node* owner = getOwner();
    if (!owner || !owner->getParent()) return;
    chat_ = cce::CCEDirector::addNode(owner->getParent(), "layout/chat.cce", nullptr);
    if (!chat_) return;
    chatOpen_ = true;
    // The panel also removes itself after a choice. Without this reset chat_ would point to a
    // removed node, and the next click would try to close it instead of opening a new one.
    chat_->setOnExitCallback([this]() {
        engine::log("GameTopController setOnExitCallback");
        chatOpen_ = false;
        chat_ = nullptr;
    });
}

void GameTopController::doEnterRoom() {
    bind();
    setShown(robotBtn_, false);
    setShown(countBtn_, false);
    hideChat();
}
// Unlike doEnterRoom this also closes the card count display, which may still be open from the
// last game.
void GameTopController::doPlayerFinding() {
    bind();
    setShown(robotBtn_, false);
    setShown(countBtn_, false);
    setShown(countNode_, false);
    hideChat();
}
void GameTopController::doPlayerWait() {
    doPlayerFinding();
}
// Brings back the buttons the waiting phases hide. The count display itself stays as it is until
// the player presses its button.
void GameTopController::doPlaying() {
    bind();
    setShown(robotBtn_, true);
    setShown(chatBtn_, true);
    setShown(countBtn_, true);
}
void GameTopController::doReconnection() {
    bind();
    setShown(countBtn_, false);
    // The robot button moves to the place of the count button hidden just above.
    if (robotBtn_ && countBtn_) robotBtn_->setPositionX(countBtn_->getPositionX());
}
void GameTopController::setRobotEnable(bool enabled) {
    setShown(robotBtn_, enabled);
}
// counts must hold at least 15 numbers in the order of the labels; null changes nothing.
void GameTopController::showCount(const int* counts) {
    if (!counts) return;
    for (int i = 0; i < 15; ++i)
        if (counts_[i]) counts_[i]->setString(std::to_string(counts[i]));
}
// Hides the chat button and closes an open panel. The state is reset and the exit callback
// detached before the panel is removed, so the removal cannot call back into this controller.
void GameTopController::hideChat() {
    setShown(chatBtn_, false);
    if (chatOpen_) {
        chatOpen_ = false;
        engine::Node* chat = chat_;
        chat_ = nullptr;
        if (chat) {
            chat->setOnExitCallback(nullptr);
            chat->removeFromParentAndCleanup(true);
        }
    }
}
void GameTopController::quitGame() {
    if (BaseGameLayer* t = table()) t->setQuitting(true);
    NetworkManager::sharedNetworkManager()->quitRoom();
}

// --- chat panel

CCE_IMPLEMENT_CLASS(DDZChatController)

void DDZChatController::onEnter() {
    CCEController::onEnter();
    if (!m_reader) return;
    list_ = dynamic_cast<engine::ui::ListView*>(m_reader->getNode("listView"));
    if (list_) {
        list_->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
        // The size must be known before showTab, because refreshListView lays out its rows from
        // width_.
        width_ = list_->getContentSize().width;
        height_ = list_->getContentSize().height;
    }
    showTab(0);
    onClick(m_reader->getNode("chatSoundTab"), [this]() { showTab(0); });
    onClick(m_reader->getNode("chatExpTab"), [this]() { showTab(1); });
    if (engine::Node* bg = m_reader->getNode("chatBg"))
        cce::CCEDirector::getInstance()->enableDialogMode(bg, engine::Rect(), true);
}

// tab_ has to be set before the refresh, which picks the rows by it; btnClick later uses it to
// choose the sign of the number sent.
void DDZChatController::showTab(int tab) {
    tab_ = tab;
    if (m_reader) {
        setShown(m_reader->getNode("chatSoundPointer"), tab == 0);
        setShown(m_reader->getNode("chatExpPointer"), tab == 1);
    }
    refreshListView();
}

// A transparent red button over one cell of the list, stretched to the cell.
engine::ui::Button* DDZChatController::cellButton(int tag, const Vec2& centre, const engine::Size& cell) {
    // Fully transparent, so it only catches taps over the cell's content. The tag carries the
    // choice to btnClick and starts at 1, since 0 would have no distinct negative.
    engine::ui::Button* b = engine::ui::Button::create("block_chat_bg1.png", "block_chat_bg1.png", "",
                                                       engine::ui::TextureResType::PLIST);
    b->setScale9Enabled(true);
    b->setContentSize(cell);
    b->setPosition(centre);
    b->setOpacity(0);
    b->setColor(engine::Color3B(255, 0, 0));
    b->setTag(tag);
    b->addClickEventListener([this](engine::Ref* s) { btnClick(s); });
    return b;
}

void DDZChatController::refreshListView() {
    if (!list_) return;
    list_->removeAllItems();
    float w = width_;
    bool expressions = tab_ == 1;
    // Expressions fill three rows of two square cells, each half the list's width; every chat
    // message gets a row 80 high.
    size_t rows = expressions ? 3 : CCEManager::getInstance()->chatMessages.size();
    float rowH = expressions ? w / 2 : 80;
    for (size_t i = 0; i < rows; ++i) {
        engine::ui::Layout* row = engine::ui::Layout::create();
        row->setContentSize(engine::Size(w, rowH));
        if (!expressions) {
            engine::Label* text = engine::Label::createWithSystemFont(
                CCEManager::getInstance()->chatMessages[i], "Arial", 25, engine::Size(w - 5, 76),
                engine::TextHAlignment::LEFT, engine::TextVAlignment::CENTER);
            text->setAnchorPoint(Vec2(0, 0.5f));
            text->setPosition(5, 40);
            row->addChild(text, 0, 123);
            engine::Sprite* line = ddz::frameSprite("block_chat_line.png");
            line->setAnchorPoint(Vec2(0, 0));
            line->setPosition(0, 4);
            if (line->getContentSize().width > 0) line->setScaleX(w / line->getContentSize().width);
            row->addChild(line);
            row->addChild(cellButton(static_cast<int>(i) + 1, Vec2(w / 2, rowH / 2), engine::Size(w, rowH)));
        } else {
            for (int j = 0; j < 2; ++j) {
                // Numbers the expressions 1 to 6 row by row: row 1, column 0 gives 2 * 1 + 0 + 1 =
                // 3.
                int n = 2 * static_cast<int>(i) + j + 1;
                CacheGif* gif = ddz::expressionGif(n);
                // A picture that cannot be made leaves its cell empty and without a button; the
                // other numbers come from their position and do not shift.
                if (!gif) {
                    engine::log("%s", "create gif failed");
                    continue;
                }
                gif->setAnchorPoint(Vec2(0.5f, 0));
                gif->setPosition(w / 4 + static_cast<float>(j) * w / 2, 0);
                engine::Size gs = gif->getContentSize();
                // Stretched to a square of 0.4 times the list's width, 128 for a width of 320; the
                // check avoids dividing by an empty size.
                if (gs.width > 0 && gs.height > 0) gif->setScale(0.4f * w / gs.width, 0.4f * w / gs.height);
                row->addChild(gif, 1000);
                // The cell centres lie at one and three quarters of the width, 80 and 240 for a
                // width of 320.
                row->addChild(cellButton(n, Vec2(w / 4 * static_cast<float>(2 * j + 1), rowH / 2),
                                         engine::Size(w / 2, rowH)));
            }
        }
        list_->pushBackCustomItem(row);
    }
    list_->setInnerContainerSize(engine::Size(320, static_cast<float>(rows) * rowH));
}

// Hides the panel, sends the choice with the user's id, gender and name, then removes the panel.
void DDZChatController::btnClick(engine::Ref* sender) {
    auto* button = dynamic_cast<engine::Node*>(sender);
    engine::Node* owner = getOwner();
    if (!button || !owner) return;
    owner->setVisible(false);
    User* user = CCEManager::getInstance()->getUser();
    // The sign tells the two kinds apart: message 3 is sent as 3, expression 3 as -3.
    int index = tab_ == 0 ? button->getTag() : -button->getTag();
    auto* m = new protocol::RMessageWrapper();
    m->set_messagetype(protocol::RMessageWrapper::RGameMessage);
    // The inner message belongs to the wrapper and must not be deleted separately.
    protocol::RGameMessage* g = m->mutable_gamemessage();
    g->set_userid(static_cast<int64_t>(user->id));
    g->set_content("");
    g->set_gender(user->gender);
    g->set_sender(user->realName);
    g->set_contentidx(index);
    NetworkManager::sharedNetworkManager()->sendRoom(m);
    engine::log("content index %d", index);
    // Keeps a second choice from being sent while the panel waits to be removed.
    if (list_) list_->setTouchEnabled(false);
    // The pressed button lies inside the owner, so the short delay keeps it alive until its own
    // click handler has returned.
    owner->runAction(
        engine::Sequence::create(engine::DelayTime::create(0.1f), engine::RemoveSelf::create(), nullptr));
}
