/*
 * Runs the hall screen from the moment it is entered until it is left. Entering looks up the
 * layout's nodes, registers two bus names and asks CCEManager for the game data; when that
 * arrives, onDataOK picks, by the "show_rank" setting, either the score ranking with a moving
 * notice line or a plain list of notices. It then starts a one-shot timer whose onStart opens at
 * most one pop-up. Both views fill the same list widget and empty it first. Bus functions, timers
 * and requests hold callbacks into this controller, so onExit withdraws them before the base class
 * leaves.
 */
#include "lobby/MainController.h"

#include "app/BrowserController.h"
#include "app/ConfirmController.h"
#include "app/DialogText.h"
#include "app/FunctionFactory.h"
#include "app/GameService.h"
#include "app/MessageController.h"
#include "engine/ActionInstant.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "lobby/LobbyText.h"

CCE_IMPLEMENT_CLASS(MainController)

namespace {

const char* const kNoticeTimer = "notice";
const char* const kStartTimer = "onStart";
const char* const kRankTypes[3] = {"day", "week", "total"};
constexpr int kMarquee = 1, kImportant = 2, kTip = 3;

// One holder shared by the whole program, built on first use, so the joiner can be installed
// before a hall exists and is kept from one hall to the next. It stays empty until setRoomJoiner
// is called.
MainController::RoomJoiner& roomJoiner() {
    static MainController::RoomJoiner joiner;
    return joiner;
}

// The reader of a layout root loaded on its own.
cce::CCEReader* readerOf(engine::Node* root) {
    // A null root and a root whose user object is not a reader both give nullptr, which callers
    // take as "skip this item".
    return root ? dynamic_cast<cce::CCEReader*>(root->getUserObject()) : nullptr;
}

// A loaded item as a list entry: a widget root as it is, another node inside a layout of its size.
engine::ui::Widget* asListItem(engine::Node* root) {
    if (auto* widget = dynamic_cast<engine::ui::Widget*>(root)) return widget;
    auto* box = engine::ui::Layout::create();
    // The size is taken here once, so a caller that resizes the root must do it before this call,
    // as fillNoticeList does.
    box->setContentSize(root->getContentSize());
    box->addChild(root);
    return box;
}

// A missing type and an empty list both come back as nullptr, so a caller with a non-null result
// may use front() at once. The pointer leads into the manager's own map: use it straight away and
// don't keep it across a reload of the notices.
const std::vector<Message*>* noticesOf(int type) {
    auto& notices = CCEManager::getInstance()->notices;
    auto it = notices.find(type);
    return it == notices.end() || it->second.empty() ? nullptr : &it->second;
}

}  // namespace

void MainController::setRoomJoiner(RoomJoiner joiner) {
    roomJoiner() = std::move(joiner);
}

void MainController::onEnter() {
    cce::CCEController::onEnter();
    auto* bus = fn::FunctionFactory::getInstance();
    // The entry is registered under the name and this together; onExit needs the same pair to
    // remove it.
    bus->addFunction("innerbrowser", this, [this](std::string address) { return openBrowser(address); });

    // Without a reader the pointers keep their initial null, which is why later code tests
    // m_rankList and casts the tabs before using them.
    if (m_reader) {
        m_rankList = m_reader->get<engine::ui::ListView>("rankList");
        m_noticeBoard = m_reader->getNode("noticeBoard");
        m_noticeLabel = m_reader->getNode("noticeLabel");
        m_waitLayer = m_reader->getNode("waitLayer");
        m_rankNode = m_reader->getNode("rankNode");
        m_noticeNode = m_reader->getNode("noticeNode");
        // Layout names count from 1 and the array from 0: "rank1" lands in m_rankTabs[0] and goes
        // with kRankTypes[0], "day".
        for (int i = 0; i < 3; ++i) m_rankTabs[i] = m_reader->getNode("rank" + std::to_string(i + 1));
    }
    lobby::setVisible(m_waitLayer, false);
    if (m_rankList) {
        m_rankList->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
        m_rankList->setBounceEnabled(true);
        m_rankList->setBackGroundImageScale9Enabled(true);
        m_rankList->setGravity(engine::ui::ListView::Gravity::CENTER_VERTICAL);
    }
    if (engine::ui::Widget* exit = m_reader ? m_reader->getWidget("exitButton") : nullptr) {
        exit->addClickEventListener([this](engine::Ref*) {
            if (!getOwner()) return;
            engine::Node* root =
                ConfirmController::confirm(getOwner(), lobby::text("msg37"), [this](engine::Ref*) {
                    // Both answers resume the director, here before the logout request and below
                    // on cancel, so neither leaves it paused.
                    engine::Director::getInstance()->resume();
                    logout();
                });
            if (auto* c = root ? dynamic_cast<ConfirmController*>(root->getComponent("ConfirmController"))
                               : nullptr)
                c->cancelCallback = [](engine::Ref*) { engine::Director::getInstance()->resume(); };
        });
    }

    auto* manager = CCEManager::getInstance();
    // The setting decides between the two full loads, but data that is already loaded overrides
    // it: with "show_rank" true and gameDataLoaded true the request goes to kDailyData. The wait
    // layer appears just for a full load.
    bool withRank = engine::UserDefault::getInstance()->getBoolForKey("show_rank", false);
    std::string path = withRank ? gameservice::kDataWithRank : gameservice::kData;
    if (manager->gameDataLoaded)
        path = gameservice::kDailyData;
    else
        lobby::setVisible(m_waitLayer, true);
    // Both outcomes hide the wait layer, onDataOK near its end and the error callback at once;
    // without that the hall would stay covered after a full load.
    manager->onGameData(
        path, this, [this]() { onDataOK(); },
        [this](int) {
            lobby::setVisible(m_waitLayer, false);
            lobby::showMessage(getOwner(), "msg3");
        });

    bus->addDelayFunction("joinRoom", this, [this](std::string roomId) {
        // The joiner is looked up when the call comes, not at registration, so one installed after
        // the hall was entered is used too.
        if (roomJoiner())
            roomJoiner()(this, roomId);
        else
            engine::log("joinRoom %s: no friend rooms", roomId.c_str());
        return std::string();
    });
}

void MainController::onExit() {
    auto* bus = fn::FunctionFactory::getInstance();
    bus->removeFunction("innerbrowser", this);
    bus->removeFunction("joinRoom", this);
    engine::log("MainController onExit %p", static_cast<void*>(this));
    auto* director = cce::CCEDirector::getInstance();
    director->clearDownloadTasks();
    if (getOwner()) {
        // The timers sit on the owner node under these keys, not on the controller, so they are
        // stopped there, and just when there is an owner.
        getOwner()->unschedule(kNoticeTimer);
        getOwner()->unschedule(kStartTimer);
    }
    // Drops the requests sent with this as their last argument, such as loadRank's, whose reply
    // would call showRank on a controller that has left.
    director->cancelHttpRequest(this);
    cce::CCEController::onExit();
}

// Returns an empty string whether the page was opened or refused, so a caller on the bus can't
// tell the two apart; the log can.
std::string MainController::openBrowser(const std::string& address) {
    engine::log("show browser %s %p", address.c_str(), static_cast<void*>(this));
    // only web pages: the address comes from outside
    if (!BrowserController::isWebAddress(address)) {
        engine::log("browser refused %s", address.c_str());
        return "";
    }
    if (getOwner()) DialogText::addNode(getOwner(), "layout/browser.cce", address);
    return "";
}

// The reset and the scene change wait for the reply but not for a good status: a refused logout
// also ends at the login screen. The reset comes first, so the login scene is requested with the
// old session's state already cleared.
void MainController::logout() {
    cce::CCEDirector::getInstance()->httpPostGetJson(
        gameservice::kLogout,
        [](int status, rapidjson::Document&) {
            engine::log("result %d", status);
            CCEManager::getInstance()->resetForLogout();
            cce::CCEDirector::getInstance()->replaceScene("layout/login.cce", "TransitionMoveInR", 0.5f);
        },
        this);
}

// The chosen tab is the disabled one, so it can't be tapped again while its list is shown.
// selectRankTab(1) disables "rank2" and enables the other two.
void MainController::selectRankTab(int index) {
    for (int i = 0; i < 3; ++i)
        if (auto* tab = dynamic_cast<engine::ui::Widget*>(m_rankTabs[i])) tab->setEnabled(i != index);
}

void MainController::onDataOK() {
    auto* manager = CCEManager::getInstance();
    if (engine::UserDefault::getInstance()->getBoolForKey("show_rank", false)) {
        lobby::setVisible(m_rankNode, true);
        lobby::setVisible(m_noticeNode, false);
        // Asks for fresh "day" rows, while the rows the manager already holds are drawn further
        // down. A good reply replaces them; with another status they stay.
        loadRank(kRankTypes[0]);
        selectRankTab(0);
        for (int i = 0; i < 3; ++i) {
            if (auto* tab = dynamic_cast<engine::ui::Widget*>(m_rankTabs[i]))
                tab->addClickEventListener([this, i](engine::Ref*) {
                    selectRankTab(i);
                    loadRank(kRankTypes[i]);
                });
        }
        // showRank takes a non-const reference, so it is given a copy and can't alter the
        // manager's list.
        std::vector<ScoreRank> rows = manager->scoreRanks;
        showRank(rows, kRankTypes[0]);
        scrollNotice();
    } else {
        lobby::setVisible(m_rankNode, false);
        lobby::setVisible(m_noticeNode, true);
        fillNoticeList();
        // This view has no moving line, so a marquee timer left from an earlier ranking view is
        // stopped.
        if (getOwner()) getOwner()->unschedule(kNoticeTimer);
    }
    lobby::setVisible(m_waitLayer, false);
    // Runs once, 1.5 seconds after the data is in; the key lets onExit cancel it if the player
    // leaves sooner.
    if (getOwner()) getOwner()->scheduleOnce([this](float) { onStart(); }, 1.5f, kStartTimer);
}

// Builds one entry for each marquee notice whose layout loads, and adds up the heights as it goes.
// A skipped notice adds no height, so the scroll area matches what is really in the list.
void MainController::fillNoticeList() {
    if (!m_rankList) return;
    m_rankList->removeAllItems();
    float height = 0;
    if (const std::vector<Message*>* marquee = noticesOf(kMarquee)) {
        for (const Message* notice : *marquee) {
            auto* root =
                dynamic_cast<engine::Node*>(cce::CCEDirector::load(nullptr, "layout/msgitem.cce", nullptr));
            cce::CCEReader* reader = readerOf(root);
            if (!reader) continue;
            engine::Node* content = reader->getNode("content");
            auto* btn = reader->get<engine::ui::Widget>("btn");
            bool hasAction = !notice->action.empty();
            setNodeText(content, notice->content + (hasAction ? lobby::text("msg43") : ""));
            engine::Size size = content ? content->getContentSize() : root->getContentSize();
            // The text has to be set before its size is read, since the entry grows with it:
            // content 60 high gives an entry of 80. The root keeps its own width.
            float itemHeight = size.height + 20;
            root->setContentSize(engine::Size(root->getContentSize().width, itemHeight));
            if (btn) {
                btn->setUserData(const_cast<Message*>(notice));
                const engine::Size& b = btn->getContentSize();
                // Stretches the button over the whole entry and avoids dividing by zero. A 100 by
                // 40 button over text 300 wide in an entry 80 high gets scales 3 and 2.
                if (b.width > 0 && b.height > 0) {
                    btn->setScaleX(size.width / b.width);
                    btn->setScaleY(itemHeight / b.height);
                }
                if (!hasAction) {
                    // A notice without an action is just text: the button is disabled and the
                    // content slightly faded.
                    btn->setEnabled(false);
                    if (content) content->setOpacity(220);
                } else {
                    // a name the service supplies only reaches the Java side
                    std::string action = notice->action, argument = notice->actionArg;
                    // The two strings are captured as copies, so a tap doesn't depend on the
                    // notice still being in the manager.
                    btn->addClickEventListener([action, argument](engine::Ref*) {
                        fn::FunctionFactory::getInstance()->invokeJava(action, argument);
                    });
                }
            }
            m_rankList->pushBackCustomItem(asListItem(root));
            height += itemHeight;
        }
    }
    m_rankList->setInnerContainerSize(engine::Size(m_rankList->getContentSize().width, height));
}

// Tries an important notice, then a tip, then the daily gift, and returns after the first notice
// it handles. The setting key holds the notice's id: important notice 7 sets "notice1_7_isviewed",
// so the next visit passes over it and the tip gets its turn. The "lastScore" setting and the gift
// are reached just when neither notice is new.
void MainController::onStart() {
    auto* manager = CCEManager::getInstance();
    auto* settings = engine::UserDefault::getInstance();
    if (const std::vector<Message*>* important = noticesOf(kImportant)) {
        // Looks at the first notice of the list alone; the ones behind it wait until they come
        // first.
        const Message* notice = important->front();
        std::string key = "notice1_" + std::to_string(notice->id) + "_isviewed";
        engine::log("MainController importantNotices == %s", notice->content.c_str());
        if (!settings->getBoolForKey(key.c_str(), false)) {
            settings->setBoolForKey(key.c_str(), true);
            if (getOwner()) DialogText::addNode(getOwner(), "layout/notice.cce", notice->content);
            return;
        }
    }
    if (const std::vector<Message*>* tips = noticesOf(kTip)) {
        const Message* tip = tips->front();
        // The different prefix keeps a tip and an important notice with the same id from sharing
        // one viewed flag.
        std::string key = "notice2_" + std::to_string(tip->id) + "_isviewed";
        engine::log("MainController tipNotices == %s", tip->content.c_str());
        if (!settings->getBoolForKey(key.c_str(), false)) {
            settings->setBoolForKey(key.c_str(), true);
            if (getOwner()) DialogText::addNode(getOwner(), "layout/message.cce", tip->content);
            return;
        }
    }
    engine::log("dailyDays %d day %d", static_cast<int>(manager->dailyGifts.size()), manager->giftDay);
    settings->setInt64ForKey("lastScore", manager->getUser()->score);
    engine::log("giftday == %d", manager->giftDay);
    if (manager->giftDay >= 1 && getOwner())
        cce::CCEDirector::addNode(getOwner(), "layout/dailygift.cce", nullptr);
}

void MainController::scrollNotice() {
    lobby::setVisible(m_noticeBoard, true);
    m_noticePosition = 0;
    if (const std::vector<Message*>* marquee = noticesOf(kMarquee)) {
        std::string text;
        // Joins the notices into one line, with three spaces after each to keep them apart.
        for (const Message* notice : *marquee) text += notice->content + "   ";
        engine::log("noticeText== %s", text.c_str());
        setNodeText(m_noticeLabel, text);
    } else {
        lobby::setVisible(m_noticeBoard, false);
    }
    if (!getOwner()) return;
    // Moves the label one point to the left every 0.05 seconds, about 20 points a second. Once the
    // position passes the label's own width it starts again at the board's width: with a label of
    // 300 and a board of 500, -300 is still drawn and -301 becomes 500.
    getOwner()->schedule(
        [this](float) {
            if (!m_reader) return;
            engine::Node* label = m_reader->getNode("noticeLabel");
            engine::Node* board = m_reader->getNode("noticeBoard");
            if (!label) return;
            --m_noticePosition;
            if (m_noticePosition < -label->getContentSize().width)
                m_noticePosition = board ? static_cast<int>(board->getContentSize().width) : 0;
            label->setPosition(engine::Vec2(static_cast<float>(m_noticePosition), 40));
        },
        0.05f, kNoticeTimer);
}

// The reply arrives after this call has returned, so the lambda holds its own copy of the type. A
// status other than kStatusOk leaves the list as it was.
void MainController::loadRank(std::string type) {
    cce::CCEDirector::getInstance()->httpGetJson(
        gameservice::kScoreRank, cce::HttpFields{{"type", type}},
        [this, type](int status, rapidjson::Document& doc) {
            if (status != gameservice::kStatusOk) return;
            std::vector<ScoreRank> rows;
            CCEManager::getInstance()->readScoreRank(doc, rows);
            showRank(rows, type);
        },
        this, false);
}

void MainController::showRank(std::vector<ScoreRank>& rows, std::string type) {
    if (!m_rankList) return;
    auto* director = cce::CCEDirector::getInstance();
    // Pending avatar downloads aim at sprites of the entries removed next, so they are dropped
    // first.
    director->clearDownloadTasks();
    m_rankList->removeAllItems();
    float height = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ScoreRank& row = rows[i];
        auto* root =
            dynamic_cast<engine::Node*>(cce::CCEDirector::load(nullptr, "layout/rank_item.cce", nullptr));
        cce::CCEReader* reader = readerOf(root);
        if (!reader) continue;
        // The place comes from the row's order in the vector, not from comparing scores: row 0
        // shows "1" and may use "icon_rank1.png".
        int position = static_cast<int>(i) + 1;
        setNodeText(reader->getNode("rankNum"), std::to_string(position));
        // An empty name or avatar leaves what the layout itself shows.
        if (!row.name.empty()) setNodeText(reader->getNode("nameLabel"), row.name);
        setNodeText(reader->getNode("scoreLabel"), std::to_string(row.score));
        if (!row.avatar.empty()) {
            if (engine::Sprite* avatar = reader->getSprite("avatar"))
                director->downloadSprite(row.avatar, avatar, engine::Size(50, 50));
        }
        // A layout opts in to the badge with this property. Places 1 to 3 get their own icon and
        // later places hide the node; without the property "rankTop" is left alone.
        if (reader->getPropertyBoolean("hasCrown")) {
            engine::Node* top = reader->getNode("rankTop");
            if (top && position <= 3) {
                top->setVisible(true);
                if (auto* sprite = dynamic_cast<engine::Sprite*>(top))
                    sprite->setSpriteFrame("icon_rank" + std::to_string(position) + ".png");
            } else if (top) {
                top->setVisible(false);
            }
        }
        height += root->getContentSize().height;
        m_rankList->pushBackCustomItem(asListItem(root));
    }
    m_rankList->setInnerContainerSize(engine::Size(m_rankList->getContentSize().width, height));
}
