/*
 * Runs the user's profile screen: account details, gender and name changes, WeChat and phone
 * binding, logout and a paged coin history. Entering fills the widgets from the User held by
 * CCEManager and wires the handlers; these send requests, and the replies update that shared data
 * and then the widgets. The history keeps its place in m_pageOffset, which the page buttons move
 * before asking for a page, and takes m_total from the reply. Callbacks hold this, so onExit
 * removes the observer and the bus function and cancels the requests before the base class leaves.
 */
#include "lobby/UserController.h"

#include <algorithm>
#include <cstdio>

#include "app/CCEManager.h"
#include "app/ConfirmController.h"
#include "app/DialogText.h"
#include "app/FunctionFactory.h"
#include "app/GameService.h"
#include "app/JsonUtil.h"
#include "app/MessageController.h"
#include "app/ProtectedStorage.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "lobby/HallScreen.h"
#include "lobby/LoginController.h"

CCE_IMPLEMENT_CLASS(UserController)

namespace {

cce::CCEDirector* director() {
    return cce::CCEDirector::getInstance();
}

// The first two are binding types passed to isBind, the third is compared with the user's own
// type. The value 8 must stay equal to the "8" that postUserBindWeChat sends.
constexpr int kTypeWeChat = 8;
constexpr int kTypePhone = 9;
constexpr int kTypeAccount = 10;

// Tells an image to download from the name of a sprite frame: "/a/b.png" is an address,
// "icon_user_boy.png" is not. A string shorter than seven characters, even an empty one, simply
// compares unequal.
bool isAvatarAddress(const std::string& avatar) {
    return avatar.compare(0, 7, "http://") == 0 || (!avatar.empty() && avatar[0] == '/');
}

// Each axis is scaled on its own, so the proportions can change: 50 by 200 fitted to 100 by 100
// gets scales 2 and 0.5. A sprite with no size is left alone, as the division would fail.
void scaleTo(engine::Sprite* sprite, float w, float h) {
    const engine::Size& s = sprite->getContentSize();
    if (s.width <= 0 || s.height <= 0) return;
    sprite->setScaleX(w / s.width);
    sprite->setScaleY(h / s.height);
}

// The page label's format with its two integers (each part of the format holds one).
std::string formatPage(const std::string& format, long long a, long long b) {
    // Finds the first placeholder, stepping over "%%", which stands for a plain percent sign. For
    // "%d/%d" the placeholders are at 0 and 3, so the format is cut into "%d/" and "%d", and 2 and
    // 5 give "2/5".
    size_t first = format.find('%');
    while (first != std::string::npos && first + 1 < format.size() && format[first + 1] == '%')
        first = format.find('%', first + 2);
    // With fewer than two placeholders the format is not cut, and b is not shown.
    if (first == std::string::npos) return hallscreen::formatOne(format, a);
    size_t second = format.find('%', first + 1);
    while (second != std::string::npos && second + 1 < format.size() && format[second + 1] == '%')
        second = format.find('%', second + 2);
    if (second == std::string::npos) return hallscreen::formatOne(format, a);
    return hallscreen::formatOne(format.substr(0, second), a) +
           hallscreen::formatOne(format.substr(second), b);
}

}  // namespace

// Gives a percentage from 0 to 100: 3 of 8 is 37.5. A total below 1, a count below 1 or a count
// above the total gives 0, which also rules out dividing by zero.
double UserController::rate(int64_t count, int64_t total) {
    if (total < 1 || count < 1 || count > total) return 0;
    return static_cast<double>(count) / static_cast<double>(total) * 100.0;
}

// Keeps two decimals, so 37.5 becomes "37.50％". The full-width sign is ordinary text to snprintf
// and needs no doubling.
std::string UserController::rateText(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f％", value);
    return buf;
}

// The button of the open tab is the disabled one, so tapping it again can't repeat its action; the
// other button stays enabled as the way across.
void UserController::showTab(bool info) {
    if (m_userInfoTab) m_userInfoTab->setEnabled(!info);
    if (m_userFortuneTab) m_userFortuneTab->setEnabled(info);
    hallscreen::setVisible(m_userInfoNode, info);
    hallscreen::setVisible(m_userFortuneNode, !info);
}

// Changes the picture at once, without waiting for the service; the stored gender follows in
// postUserGender. It uses m_reader unchecked, so call it just from handlers wired after onEnter's
// reader test.
void UserController::setGender(int gender) {
    hallscreen::setVisible(m_reader->getNode("genderGirl"), gender == 1);
    hallscreen::setVisible(m_reader->getNode("genderBoy"), gender != 1);
    // The stock picture follows the gender just for a user with no avatar; a chosen avatar is left
    // in place.
    if (m_avatar && CCEManager::getInstance()->getUser()->avatar.empty()) {
        m_avatar->setSpriteFrame(std::string(gender == 1 ? "icon_user_girl.png" : "icon_user_boy.png"));
        scaleTo(m_avatar, 100, 100);
    }
}

void UserController::onEnter() {
    cce::CCEController::onEnter();
    // Nothing below is wired without a reader, which is why the handlers may rely on it.
    if (!m_reader) return;
    User* user = CCEManager::getInstance()->getUser();
    m_userInfoTab = m_reader->getWidget("userInfoTab");
    m_userFortuneTab = m_reader->getWidget("userFortuneTab");
    m_userInfoNode = m_reader->getNode("userInfoNode");
    m_userFortuneNode = m_reader->getNode("userFortuneNode");
    m_weixin = m_reader->getWidget("weixin");
    m_phone = m_reader->getWidget("phone");
    m_submit = m_reader->getWidget("submit");
    m_lastBtn = m_reader->getWidget("lastBtn");
    m_nextBtn = m_reader->getWidget("nextBtn");
    m_page = m_reader->getNode("page");
    m_loading = m_reader->getNode("loading");
    m_listView = m_reader->get<engine::ui::ListView>("listView");
    // The label's layout text is the page format. It must be saved now, because the first loaded
    // page overwrites it.
    if (auto* page = dynamic_cast<engine::Label*>(m_page)) m_pageFormat = page->getString();

    // 1. tabs
    showTab(true);
    if (m_userInfoTab) m_userInfoTab->addClickEventListener([this](engine::Ref*) { showTab(true); });
    // Each visit to this tab loads the history again at the current m_pageOffset, so the user
    // comes back to the page they left.
    if (m_userFortuneTab)
        m_userFortuneTab->addClickEventListener([this](engine::Ref*) {
            showTab(false);
            loadUserScores();
        });

    // 2. avatar
    m_avatar = m_reader->getSprite("avatar");
    engine::log("avatarPath == %s", user->avatar.c_str());
    if (m_avatar) {
        // Three cases: an address is downloaded at the wanted size, other text names a sprite
        // frame, and an empty avatar gets a stock frame by gender. Frames come in their own size,
        // so they are scaled to 100 by 100 afterwards.
        if (isAvatarAddress(user->avatar)) {
            director()->downloadSprite(user->avatar, m_avatar, engine::Size(100, 100));
        } else if (!user->avatar.empty()) {
            m_avatar->setSpriteFrame(user->avatar);
            scaleTo(m_avatar, 100, 100);
        } else {
            m_avatar->setSpriteFrame(
                std::string(user->gender == 0 ? "icon_user_boy.png" : "icon_user_girl.png"));
            scaleTo(m_avatar, 100, 100);
        }
    }

    // 3. gender
    hallscreen::setVisible(m_reader->getNode("genderGirl"), user->gender == 1);
    hallscreen::setVisible(m_reader->getNode("genderBoy"), user->gender != 1);
    if (engine::ui::Widget* girl = m_reader->getWidget("girl"))
        girl->addClickEventListener([this](engine::Ref*) {
            setGender(1);
            postUserGender(1);
        });
    if (engine::ui::Widget* boy = m_reader->getWidget("boy"))
        boy->addClickEventListener([this](engine::Ref*) {
            setGender(0);
            postUserGender(0);
        });

    // 4. display name
    auto* edit = m_reader->get<engine::ui::TextField>("editname");
    if (edit) {
        edit->setPlaceHolder(hallscreen::text("msg45"));
        edit->setFontName("Courier");
        edit->setFontSize(22);
        edit->setString(user->realName);
        // A touch empties the field, so typing starts afresh instead of adding to the old name.
        // The field is found through the sender, so nothing has to be captured.
        edit->addTouchEventListener([](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
            if (type == engine::ui::Widget::TouchEventType::BEGAN)
                if (auto* field = dynamic_cast<engine::ui::TextField*>(sender)) field->setString("");
        });
    }
    if (m_submit) {
        // The button's handler doesn't keep the text field alive. If the field is missing or
        // already gone, get() gives null and the submitted text is empty.
        engine::WeakRef<engine::ui::TextField> field(edit);
        m_submit->addClickEventListener([this, field](engine::Ref*) {
            std::string text = field.get() ? field.get()->getString() : "";
            engine::log("submit %s", text.c_str());
            postUserRealName(text);
        });
    }

    // 5. figures
    if (engine::Label* score = m_reader->getLabel("scoreLabel"))
        score->setString(std::to_string(user->score));
    if (engine::Label* level = m_reader->getLabel("levelLabel")) level->setString(user->levelName);
    if (engine::Label* id = m_reader->getLabel("userIDLabel")) id->setString(std::to_string(user->id));
    showRates();

    // 6. logout
    if (engine::ui::Widget* exit = m_reader->getWidget("exit"))
        exit->addClickEventListener([this](engine::Ref*) {
            // Asks for confirmation from kTypeAccount users; other types are logged out at once.
            // The type is read at the tap, not when the screen opens.
            if (CCEManager::getInstance()->getUser()->type != kTypeAccount) {
                postLogout();
                return;
            }
            engine::Node* root =
                ConfirmController::confirm(getOwner(), hallscreen::text("msg1"), [this](engine::Ref*) {
                    engine::Director::getInstance()->resume();
                    postLogout();
                });
            if (auto* confirm =
                    root ? dynamic_cast<ConfirmController*>(root->getComponent("ConfirmController"))
                         : nullptr)
                confirm->cancelCallback = [](engine::Ref*) { engine::Director::getInstance()->resume(); };
        });

    // 7. WeChat
    auto* bus = fn::FunctionFactory::getInstance();
    // The bus answers in text, so the result is compared with "true". It is asked once on entering
    // and decides whether the WeChat button shows.
    bool weixin = bus->invoke("weixin", "checkInstalled") == "true";
    bus->addFunction("weixin_callback", this, [this](std::string argument) {
        engine::log("UserController weixin_callback");
        std::vector<std::string> pieces = hallscreen::split(argument);
        // The first piece names the event and the second is the token to bind. Other events are
        // ignored, and the size test guards pieces[1] when a success comes without a token.
        if (pieces[0] == "weixinLoginSuccess" && pieces.size() > 1) postUserBindWeChat(pieces[1]);
        return std::string();
    });
    if (m_weixin) {
        m_weixin->setVisible(weixin);
        // This just starts the login. The token comes back through "weixin_callback", which posts
        // the binding. A user who is already bound gets no login.
        m_weixin->addClickEventListener([](engine::Ref*) {
            if (!CCEManager::getInstance()->isBind(kTypeWeChat))
                fn::FunctionFactory::getInstance()->invoke("weixin", "login ddz");
        });
    }

    // 8. phone
    if (m_phone) {
        m_phone->setVisible(true);
        m_phone->addClickEventListener([this](engine::Ref*) {
            if (!CCEManager::getInstance()->isBind(kTypePhone))
                DialogText::addNode(getOwner(), "layout/login_phone.cce", "BIND");
        });
    }

    // 9. bindings
    engine::NotificationCenter::getInstance()->addObserver(this, "refreshUserBinds",
                                                           [this](engine::Ref*) { refreshUserBindBtns(); });
    // The binding buttons keep their present state until this reply, or a "refreshUserBinds"
    // notification, sets them from the manager's list.
    loadUserBinds();

    // 10. coin history
    hallscreen::setUpVerticalList(m_listView);
    // The page controls stay hidden until a page with entries has arrived, since the page number
    // and the buttons are worked out from its figures.
    hallscreen::setVisible(m_page, false);
    hallscreen::setVisible(m_lastBtn, false);
    hallscreen::setVisible(m_nextBtn, false);
    if (m_lastBtn)
        m_lastBtn->addClickEventListener([this](engine::Ref*) {
            // The offset counts entries and moves by a whole page, but not below 0: with a page
            // size of 10, 20 becomes 10 and 0 stays 0. It has to change before loadUserScores,
            // which sends it.
            m_pageOffset = std::max(0, m_pageOffset - m_pageSize);
            engine::log("last pageOffset %d", m_pageOffset);
            loadUserScores();
        });
    if (m_nextBtn)
        m_nextBtn->addClickEventListener([this](engine::Ref*) {
            m_pageOffset = std::min(m_total, m_pageOffset + m_pageSize);
            engine::log("next pageOffset %d", m_pageOffset);
            loadUserScores();
        });
}

void UserController::onExit() {
    // Posted first, while this screen's own registrations are still in place, to tell observers
    // that the user's data may have changed.
    engine::NotificationCenter::getInstance()->postNotification("refreshData");
    engine::NotificationCenter::getInstance()->removeObserver(this, "refreshUserBinds");
    fn::FunctionFactory::getInstance()->removeFunction("weixin_callback", this);
    director()->cancelHttpRequest(this);
    cce::CCEController::onExit();
}

// count3 is the total for both figures: count1 over it goes to "winLabel" and count2 over it to
// "runLabel". With 12 of 50 the label reads "24.00％"; with no total both read "0.00％".
void UserController::showRates() {
    if (!m_reader) return;
    User* user = CCEManager::getInstance()->getUser();
    engine::log("total==%d win==%d run==%d", static_cast<int>(user->count3), static_cast<int>(user->count1),
                static_cast<int>(user->count2));
    if (engine::Label* win = m_reader->getLabel("winLabel"))
        win->setString(rateText(rate(user->count1, user->count3)));
    if (engine::Label* run = m_reader->getLabel("runLabel"))
        run->setString(rateText(rate(user->count2, user->count3)));
}

// Reads the state from the manager each time, so change bindTypes first and call this after. A
// bound type has its button disabled.
void UserController::refreshUserBindBtns() {
    CCEManager* m = CCEManager::getInstance();
    if (m_weixin) m_weixin->setEnabled(!m->isBind(kTypeWeChat));
    if (m_phone) m_phone->setEnabled(!m->isBind(kTypePhone));
}

// The shared user changes just on status 200. The callback captures the number alone and doesn't
// touch the controller.
void UserController::postUserGender(int gender) {
    director()->httpPostGetJson(
        gameservice::kUserGender, {{"gender", std::to_string(gender)}},
        [gender](int status, rapidjson::Document&) {
            if (status != 200) return;
            engine::log("result %d", status);
            CCEManager::getInstance()->getUser()->gender = gender;
        },
        this);
}

// The submit button is off while the request runs, so a second tap can't send another name before
// the first is answered. Success and failure both turn it on again, and the stored name changes
// just on status 200.
void UserController::postUserRealName(std::string name) {
    if (m_submit) m_submit->setEnabled(false);
    director()->httpPostGetJson(
        gameservice::kUserRealName, {{"realName", name}},
        [this, name](int status, rapidjson::Document&) {
            engine::log("result %d", status);
            std::string tip;
            if (status == 200) {
                CCEManager::getInstance()->getUser()->realName = name;
                tip = hallscreen::text("msg30");
            } else {
                tip = hallscreen::text("msg46");
            }
            if (m_submit) m_submit->setEnabled(true);
            MessageController::tip(getOwner(), tip);
        },
        this);
}

void UserController::loadUserBinds() {
    director()->httpGetJson(
        gameservice::kBinders,
        [this](int status, rapidjson::Document& doc) {
            engine::log("status == %d", status);
            if (status != 200) return;
            // The manager must take in the reply first, because the buttons are set from its list.
            CCEManager::getInstance()->readUserBind(doc);
            refreshUserBindBtns();
        },
        this, false);
}

void UserController::postUserBindWeChat(std::string token) {
    director()->httpPostGetJson(
        gameservice::kBinder, {{"type", "8"}, {"token", token}},
        [this](int status, rapidjson::Document&) {
            engine::log("result %d", status);
            CCEManager* m = CCEManager::getInstance();
            std::string tip;
            if (status == 200) {
                // The test keeps a repeated success from adding the type twice. The list is
                // updated here directly, without asking the service again, and before the buttons
                // are refreshed from it.
                if (!m->isBind(kTypeWeChat)) m->bindTypes.push_back(kTypeWeChat);
                refreshUserBindBtns();
                tip = hallscreen::text("msg27");
            } else if (status == gameservice::kStatusBindingRefused) {
                // A refused binding has its own message; the remaining failures share the next
                // one.
                tip = hallscreen::text("msg28");
            } else {
                tip = hallscreen::text("msg29");
            }
            MessageController::tip(getOwner(), tip);
        },
        this);
}

// Shows the loading mark until the reply, whatever its status, and fetches the page that starts at
// m_pageOffset. Callers set the offset first.
void UserController::loadUserScores() {
    engine::log("loadUserScores");
    hallscreen::setVisible(m_loading, true);
    director()->httpGetJson(
        gameservice::kScores,
        {{"pageOffset", std::to_string(m_pageOffset)}, {"pageSize", std::to_string(m_pageSize)}},
        [this](int status, rapidjson::Document& doc) {
            engine::log("status == %d", status);
            if (status == 200) loadUserScoresResult(doc);
            hallscreen::setVisible(m_loading, false);
        },
        this, false);
}

void UserController::loadUserScoresResult(rapidjson::Document& document) {
    engine::log("loadUserScoresResult");
    if (!m_listView || !document.IsObject()) return;
    const rapidjson::Value* results = hallscreen::member(document, "results");
    // A reply without entries changes nothing: the old list, page label, buttons and m_total all
    // stay.
    if (!results || !results->IsArray() || results->Empty()) return;
    int count = JsonUtil::getInt(document, "count");
    const rapidjson::Value* total = hallscreen::member(document, "total");
    // A total that is missing, negative or not an int counts as 0, and the next button then stays
    // hidden, as no offset is below 0.
    m_total = total && total->IsInt() && total->GetInt() >= 0 ? total->GetInt() : 0;
    if (auto* page = dynamic_cast<engine::Label*>(m_page)) {
        // Offsets count from 0 and pages from 1: offset 20 with a page size of 10 is page 3.
        std::string text = formatPage(m_pageFormat, m_pageOffset / m_pageSize + 1, m_total / m_pageSize + 1);
        engine::log("page %s", text.c_str());
        page->setString(text);
        page->setVisible(true);
    }
    hallscreen::setVisible(m_lastBtn, m_pageOffset / m_pageSize >= 1);
    // Going on needs an offset below the total and a full page. With a page size of 10 and a total
    // of 25, offset 20 brings 5 entries, so the button is hidden there.
    hallscreen::setVisible(m_nextBtn, m_pageOffset < m_total && count >= m_pageSize);
    m_listView->removeAllItems();
    for (const rapidjson::Value& entry : results->GetArray()) {
        if (!entry.IsObject()) continue;
        engine::Node* item = hallscreen::addListItem(m_listView, "layout/user_item.cce", nullptr);
        cce::CCEReader* reader = hallscreen::readerOf(item);
        if (!reader) continue;
        int64_t value = JsonUtil::getInt64(entry, "value");
        // The layout carries two nodes used as colour samples: "color1" for gains and zero,
        // "color2" for losses. The chosen colour is copied to the name and the value, so restyling
        // is done in the layout.
        engine::Node* colour = reader->getNode(value >= 0 ? "color1" : "color2");
        if (engine::Label* time = reader->getLabel("time"))
            time->setString(JsonUtil::getString(entry, "time"));
        engine::Label* name = reader->getLabel("name");
        engine::Label* valueLabel = reader->getLabel("value");
        if (name) name->setString(JsonUtil::getString(entry, "name"));
        if (valueLabel) valueLabel->setString(std::to_string(value));
        if (colour) {
            if (name) name->setColor(colour->getColor());
            if (valueLabel) valueLabel->setColor(colour->getColor());
        }
    }
    // Comes after the loop, so the scroll height takes in the entries just added.
    hallscreen::fitInnerHeight(m_listView);
}

void UserController::postLogout() {
    // the names live in the settings, the passwords in protected storage (older settings may
    // still hold one: emptied too)
    auto* settings = engine::UserDefault::getInstance();
    // Writing an empty string clears both the guest's and the earlier account's entries, so
    // neither login can be taken from the settings afterwards.
    for (const char* key : {LoginController::kGuestUserKey, LoginController::kGuestPasswordKey,
                            LoginController::kOldUserKey, LoginController::kOldPasswordKey})
        settings->setStringForKey(key, "");
    ProtectedStorage::remove(LoginController::kGuestPasswordKey);
    ProtectedStorage::remove(LoginController::kOldPasswordKey);
    // The local state is dropped before the request is sent, so the user is logged out on this
    // device whatever the service answers. Just the change to the login screen waits for the
    // reply.
    CCEManager::getInstance()->resetForLogout();
    // Needed for the path without a dialog too; after the confirm dialog it repeats the resume
    // already done there.
    engine::Director::getInstance()->resume();
    director()->httpPostGetJson(
        gameservice::kLogout,
        [](int status, rapidjson::Document&) {
            engine::log("result %d", status);
            director()->replaceScene("layout/login.cce", "TransitionMoveInR", 0.5f);
        },
        this);
}

// On status 200 the shared user is read again before the rates are drawn from it. Another status
// shows both rates as "0.00％" but leaves the stored counts as they were, so a later showRates
// brings them back.
void UserController::refreshUserData() {
    director()->httpGetJson(
        gameservice::kUser,
        [this](int status, rapidjson::Document& doc) {
            engine::log("status == %d", status);
            if (status == 200) {
                CCEManager::getInstance()->readUser(doc);
                showRates();
                return;
            }
            if (!m_reader) return;
            if (engine::Label* win = m_reader->getLabel("winLabel")) win->setString(rateText(0));
            if (engine::Label* run = m_reader->getLabel("runLabel")) run->setString(rateText(0));
        },
        this, false);
}
