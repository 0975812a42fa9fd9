/*
 * Serves two layouts with one controller: the account login and, where the layout has a
 * "password1" field, the registration. onEnter fills the fields from the stored name and password;
 * the buttons check the input, copy it into m_username and m_password and start a request that
 * sends those two. A 200 reply stores the pair, then leads to the hall or, after a registration,
 * back to the login dialog. Both requests share m_ready, so one excludes the other until its reply
 * arrives.
 */
#include "lobby/LoginAccountController.h"

#include "app/CCEManager.h"
#include "app/GameService.h"
#include "app/ProtectedStorage.h"
#include "engine/Base64.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/UserDefault.h"
#include "engine/ui/Text.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "lobby/LobbyText.h"
#include "lobby/LoginController.h"

CCE_IMPLEMENT_CLASS(LoginAccountController)

namespace lobby {

void setupLoginField(engine::ui::TextField* field, const std::string& placeholderKey, const std::string& text,
                     bool password) {
    if (!field) return;
    field->setPlaceHolder(lobby::text(placeholderKey));
    field->setFontName("Courier");
    field->setFontSize(22);
    field->setString(text);
    field->setPasswordEnabled(password);
    // The listener is held by the field itself, so it gets a weak reference; a strong one would
    // make the field keep itself alive.
    engine::WeakRef<engine::ui::TextField> weak(field);
    field->addTouchEventListener([weak](engine::Ref*, engine::ui::Widget::TouchEventType type) {
        if (type != engine::ui::Widget::TouchEventType::BEGAN) return;
        if (engine::ui::TextField* f = weak.get()) f->setString("");
    });
}

}  // namespace lobby

void LoginAccountController::onEnter() {
    cce::CCEController::onEnter();
    m_username = engine::UserDefault::getInstance()->getStringForKey(kUserKey);
    m_password = ProtectedStorage::get(kPasswordKey);
    if (!m_reader) return;
    m_waiting = m_reader->getNode("waiting");
    lobby::setVisible(m_waiting, false);
    lobby::setupLoginField(field("username"), "msg39", m_username, false);
    lobby::setupLoginField(field("password"), "msg40", m_password, true);

    if (engine::ui::Widget* login = m_reader->getWidget("login"))
        login->addClickEventListener([this](engine::Ref*) { onLogin(); });
    if (engine::ui::Widget* reg = m_reader->getWidget("register"))
        reg->addClickEventListener([this](engine::Ref*) { swapTo("layout/login_register.cce"); });
    // Only a layout with this field gets a listener on its "registerBegin" button. The repeat
    // field starts empty although the first password is prefilled, so it has to be typed.
    if (engine::ui::TextField* again = field("password1")) {
        lobby::setupLoginField(again, "msg40", "", true);
        if (engine::ui::Widget* begin = m_reader->getWidget("registerBegin"))
            begin->addClickEventListener([this](engine::Ref*) { onRegisterBegin(); });
    }
}

void LoginAccountController::onExit() {
    // The reply callbacks capture this controller, so pending requests are dropped before it goes.
    cce::CCEDirector::getInstance()->cancelHttpRequest(this);
    cce::CCEController::onExit();
}

engine::ui::TextField* LoginAccountController::field(const std::string& name) const {
    return m_reader ? m_reader->get<engine::ui::TextField>(name) : nullptr;
}

// A missing field counts as empty text. The checks run before the waiting node is shown, so
// refused input leaves the dialog as it was. Blanks are not trimmed: a name of one space passes.
void LoginAccountController::onLogin() {
    std::string name = field("username") ? field("username")->getString() : "";
    std::string password = field("password") ? field("password")->getString() : "";
    if (name.empty()) return lobby::showMessage(getOwner(), "msg12");
    if (password.empty()) return lobby::showMessage(getOwner(), "msg13");
    lobby::setVisible(m_waiting, true);
    m_username = name;
    m_password = password;
    loginAccount();
}

void LoginAccountController::onRegisterBegin() {
    std::string name = field("username") ? field("username")->getString() : "";
    std::string password = field("password") ? field("password")->getString() : "";
    std::string again = field("password1") ? field("password1")->getString() : "";
    if (name.empty()) return lobby::showMessage(getOwner(), "msg12");
    if (password.empty() || again.empty()) return lobby::showMessage(getOwner(), "msg13");
    if (password != again) return lobby::showMessage(getOwner(), "msg53");
    lobby::setVisible(m_waiting, true);
    m_username = name;
    m_password = password;
    RegisterAccount();
}

// Both callers wait for a 200 reply, so a refused login leaves the stored pair alone.
void LoginAccountController::storeCredentials() {
    engine::UserDefault::getInstance()->setStringForKey(kUserKey, m_username);
    ProtectedStorage::set(kPasswordKey, m_password);
}

void LoginAccountController::failed(const std::string& key) {
    lobby::setVisible(m_waiting, false);
    lobby::showMessage(getOwner(), key);
}

// Replaces this dialog by another layout under the same parent.
void LoginAccountController::swapTo(const std::string& layout) {
    engine::Node* node = getOwner();
    if (!node || !node->getParent()) return;
    // Removing the node may drop its last reference while this method still runs; keep holds it to
    // the end.
    engine::RefPtr<engine::Node> keep(node);
    cce::CCEDirector::addNode(node->getParent(), layout, nullptr);
    node->removeFromParentAndCleanup(true);
}

void LoginAccountController::loginAccount() {
    if (!m_ready) return;
    m_ready = false;
    cce::HttpFields fields{{"username", m_username}, {"password", m_password}};
    gameservice::addLoginFields(fields);
    cce::CCEDirector::getInstance()->httpPostGetJson(
        gameservice::kLogin, fields,
        [this](int status, rapidjson::Document& doc) {
            // Set before the status is looked at, so a refused login can be repeated.
            m_ready = true;
            engine::log("result %d", status);
            if (lobby::acceptLogin(status, doc)) {
                storeCredentials();
                return;
            }
            // A status with no refusal message of its own gives an empty key, and the general
            // "msg14" is shown.
            std::string key = gameservice::loginRefusalMessage(status);
            failed(key.empty() ? "msg14" : key);
        },
        this);
}

void LoginAccountController::RegisterAccount() {
    if (!m_ready) return;
    m_ready = false;
    cce::HttpFields fields{
        {"username", m_username}, {"password", engine::base64::encode(m_password)}, {"typeId", "6"}};
    cce::CCEDirector::getInstance()->httpPostGetJson(
        gameservice::kUser, fields,
        [this](int status, rapidjson::Document& doc) {
            m_ready = true;
            engine::log("result %d", status);
            if (status == gameservice::kStatusOk) {
                CCEManager::getInstance()->readUser(doc);
                // Stored before the swap, since the login dialog's onEnter fills its fields from
                // the store; the new account then appears there ready to log in.
                storeCredentials();
                swapTo("layout/login_account.cce");
                return;
            }
            failed(status == 409 ? "msg54" : "msg52");
        },
        this);
}
