#include "lobby/LoginController.h"

#include "app/CCEManager.h"
#include "app/FunctionFactory.h"
#include "app/GameService.h"
#include "app/JsonUtil.h"
#include "app/ProtectedStorage.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/UserDefault.h"
#include "engine/ui/Widget.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "lobby/LobbyText.h"

CCE_IMPLEMENT_CLASS(LoginController)

namespace lobby {

bool acceptLogin(int status, const rapidjson::Value& user) {
    if (status != gameservice::kStatusOk) return false;
    // The user data is filled before the hall's scene is requested; loginGuest also reads the
    // user's name from it right after this call returns.
    CCEManager::getInstance()->readUser(user);
    cce::CCEDirector::getInstance()->replaceScene("layout/main.cce", "TransitionMoveInL", 0.5f);
    return true;
}

}  // namespace lobby

void LoginController::onEnter() {
    cce::CCEController::onEnter();
    auto* bus = fn::FunctionFactory::getInstance();
    m_weixin = bus->invoke("weixin", "checkInstalled") == "true";
    m_baidu = bus->invoke("baidugame", "checkInstalled") == "true";
    // Both callbacks capture this controller, so they are registered under it as owner and onExit
    // has to remove them. They are set up ahead of the reader check and so are registered without
    // a layout too.
    bus->addFunction("weixin_callback", this, [this](std::string a) { return weixinCallback(a); });
    bus->addFunction("login_callback", this, [this](std::string a) { return loginCallback(a); });
    if (!m_reader) return;

    m_waiting = m_reader->getNode("waiting");
    hideWaiting();
    if (engine::ui::Widget* guest = m_reader->getWidget("guestBtn")) {
        if (m_baidu) guest->setVisible(false);
        guest->addClickEventListener([this](engine::Ref*) {
            lobby::setVisible(m_waiting, true);
            // Further taps send nothing until the reply to the first one has come.
            if (m_guestReady) {
                m_guestReady = false;
                loginGuest("");
            }
        });
    }
    engine::ui::Widget* weixin = m_reader->getWidget("weixinBtn");
    if (weixin) {
        weixin->setVisible(m_weixin);
        weixin->addClickEventListener(
            [](engine::Ref*) { fn::FunctionFactory::getInstance()->invoke("weixin", "login ddz"); });
    }
    if (engine::ui::Widget* phone = m_reader->getWidget("phoneBtn")) {
        phone->setVisible(!m_baidu);
        phone->addClickEventListener([this](engine::Ref*) {
            if (getOwner()) cce::CCEDirector::addNode(getOwner(), "layout/login_phone.cce", nullptr);
        });
    }
    if (engine::ui::Widget* name = m_reader->getWidget("nameBtn")) {
        name->addClickEventListener([this](engine::Ref*) { onNameButton(); });
        // Without WeChat a visible "nameBtn" gives way to "nameBtn1", which is shown below
        // whenever WeChat is missing. With WeChat the first keeps the visibility the layout gave
        // it.
        if (!m_weixin && name->isVisible()) {
            name->setVisible(false);
            lobby::setVisible(weixin, false);
        }
    }
    if (engine::ui::Widget* name1 = m_reader->getWidget("nameBtn1")) {
        name1->setVisible(!m_weixin);
        name1->addClickEventListener([this](engine::Ref*) { onNameButton(); });
    }
}

void LoginController::onExit() {
    auto* bus = fn::FunctionFactory::getInstance();
    bus->removeFunction("weixin_callback", this);
    bus->removeFunction("login_callback", this);
    cce::CCEDirector::getInstance()->cancelHttpRequest(this);
    cce::CCEController::onExit();
}

void LoginController::onNameButton() {
    if (m_baidu)
        fn::FunctionFactory::getInstance()->invoke("baidugame", "login ddz");
    else if (getOwner())
        cce::CCEDirector::addNode(getOwner(), "layout/login_account.cce", nullptr);
}

void LoginController::hideWaiting() {
    if (m_reader) lobby::setVisible(m_reader->getNode("waiting"), false);
}

std::string LoginController::weixinCallback(const std::string& argument) {
    engine::log("weixin_callback");
    hideWaiting();
    // For example, "weixinLoginSuccess abc" logs in with token "abc" and usertype "8". A success
    // without a second piece goes on with an empty token, and another first word only hides the
    // waiting node.
    std::vector<std::string> pieces = fn::Function::splitString(argument, " ");
    if (pieces.size() >= 1 && pieces[0] == "weixinLoginSuccess")
        loginThird(pieces.size() >= 2 ? pieces[1] : "", "8");
    return "";
}

std::string LoginController::loginCallback(const std::string& argument) {
    engine::log("login_callback");
    hideWaiting();
    std::vector<std::string> pieces = fn::Function::splitString(argument, " ");
    // The second piece picks the usertype: "loginSuccess baidugame abc" gives token "abc" with
    // "12", while "weixin" gives "8". Another name is ignored, and a missing third piece means an
    // empty token.
    if (pieces.size() >= 2 && pieces[0] == "loginSuccess") {
        std::string token = pieces.size() >= 3 ? pieces[2] : "";
        if (pieces[1] == "weixin")
            loginThird(token, "8");
        else if (pieces[1] == "baidugame")
            loginThird(token, "12");
    }
    return "";
}

void LoginController::loginGuest(std::string) {
    auto* settings = engine::UserDefault::getInstance();
    std::string name = settings->getStringForKey(kGuestUserKey);
    std::string password = ProtectedStorage::get(kGuestPasswordKey);
    if (name.empty()) {
        name = settings->getStringForKey(kOldUserKey);
        password = ProtectedStorage::get(kOldPasswordKey);
    }
    cce::HttpFields fields{{"username", name}, {"password", password}};
    gameservice::addLoginFields(fields);
    cce::CCEDirector::getInstance()->httpPostGetJson(
        gameservice::kLoginGuest, fields,
        [this](int status, rapidjson::Document& doc) {
            m_guestReady = true;
            engine::log("result %d", status);
            if (lobby::acceptLogin(status, doc)) {
                const std::string& userName = CCEManager::getInstance()->getUser()->name;
                engine::UserDefault::getInstance()->setStringForKey(kGuestUserKey, userName);
                // the guest's password when the service gives one, else the name as before
                std::string password = JsonUtil::getString(doc, "password");
                ProtectedStorage::set(kGuestPasswordKey, password.empty() ? userName : password);
                return;
            }
            hideWaiting();
            lobby::showMessage(getOwner(), "msg3");
        },
        this);
}

void LoginController::loginThird(std::string token, std::string usertype) {
    cce::HttpFields fields{{"usertype", usertype}, {"usertoken", token}, {"appid", "3"}};
    gameservice::addLoginFields(fields);
    cce::CCEDirector::getInstance()->httpPostGetJson(
        gameservice::kLoginThird, fields,
        [this](int status, rapidjson::Document& doc) {
            engine::log("result %d", status);
            if (lobby::acceptLogin(status, doc)) return;
            hideWaiting();
            lobby::showMessage(getOwner(), "msg3");
        },
        this);
}
