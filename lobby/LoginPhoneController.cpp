/*
 * Runs the phone dialog in two steps: sendCode asks the service to send a code to the number, then
 * onLogin sends number and code either as a login or as a binding. The text the dialog was opened
 * with picks the mode in onEnter. After a code has been sent, a clock replaces the send button for
 * about a minute. A login ends in acceptLogin, while a binding adds its type to the shared list
 * and removes the dialog.
 */
#include "lobby/LoginPhoneController.h"

#include <algorithm>

#include "app/CCEManager.h"
#include "app/DialogText.h"
#include "app/GameService.h"
#include "app/MessageController.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/NotificationCenter.h"
#include "engine/UserDefault.h"
#include "engine/ui/Text.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "lobby/LobbyText.h"
#include "lobby/LoginAccountController.h"
#include "lobby/LoginController.h"

CCE_IMPLEMENT_CLASS(LoginPhoneController)

void LoginPhoneController::onEnter() {
    cce::CCEController::onEnter();
    const std::string* intent = DialogText::of(layoutRoot(this));
    // Only the exact text "BIND" selects binding; a dialog opened without a text logs in.
    m_bindMode = intent && *intent == "BIND";
    if (intent) engine::log("intent %s", intent->c_str());
    // The remembered number is offered for a login only; a binding starts with an empty field.
    m_phone = m_bindMode ? "" : engine::UserDefault::getInstance()->getStringForKey(kPhoneKey);
    if (!m_reader) return;
    m_waiting = m_reader->getNode("waiting");
    m_send = m_reader->getNode("send");
    m_clockBg = m_reader->getNode("clockBg");
    m_clockLabel = m_reader->getNode("clockLabel");
    lobby::setVisible(m_waiting, false);
    lobby::setupLoginField(field("username"), "msg41", m_phone, false);
    lobby::setupLoginField(field("password"), "msg42", "", false);
    lobby::setVisible(m_clockBg, false);
    if (engine::ui::Widget* send = m_reader->getWidget("send"))
        send->addClickEventListener([this](engine::Ref*) { onSend(); });
    if (engine::ui::Widget* login = m_reader->getWidget("login"))
        login->addClickEventListener([this](engine::Ref*) { onLogin(); });
}

void LoginPhoneController::onExit() {
    // Posted on each exit, whether or not a number was bound.
    engine::NotificationCenter::getInstance()->postNotification("refreshUserBinds", nullptr);
    cce::CCEDirector::getInstance()->cancelHttpRequest(this);
    // The clock callback captures this controller and has to stop with it.
    if (getOwner()) getOwner()->unschedule("clock");
    cce::CCEController::onExit();
}

engine::ui::TextField* LoginPhoneController::field(const std::string& name) const {
    return m_reader ? m_reader->get<engine::ui::TextField>(name) : nullptr;
}

void LoginPhoneController::onSend() {
    std::string phone = field("username") ? field("username")->getString() : "";
    if (phone.empty()) return lobby::showMessage(getOwner(), "msg18");
    m_phone = phone;
    sendCode();
}

void LoginPhoneController::sendCode() {
    cce::CCEDirector::getInstance()->httpPostGetJson(
        gameservice::kSendVsms, cce::HttpFields{{"mobile", m_phone}},
        [this](int status, rapidjson::Document&) {
            engine::log("result %d", status);
            if (status != gameservice::kStatusOk) return lobby::showMessage(getOwner(), "msg21");
            // The number is remembered once the service has accepted the request for a code, not
            // when it is typed.
            engine::UserDefault::getInstance()->setStringForKey(kPhoneKey, m_phone);
            if (getOwner()) MessageController::tip(getOwner(), lobby::text("msg20"));
            sendCodeClock();
        },
        this);
}

void LoginPhoneController::sendCodeClock() {
    lobby::setVisible(m_clockBg, true);
    lobby::setVisible(m_send, false);
    m_countdown = kClockSeconds;
    // The key "clock" is the one onClockTick and onExit pass to unschedule.
    if (getOwner()) getOwner()->schedule([this](float) { onClockTick(); }, 1.0f, "clock");
}

// The count starts at 60 and is lowered before it is shown, so the first tick writes "59s" and the
// 60th "0s". The 61st reaches -1, which the label clamps to "0s", and then stops the clock and
// brings the send button back.
void LoginPhoneController::onClockTick() {
    --m_countdown;
    if (m_reader)
        setNodeText(m_reader->getNode("clockLabel"), std::to_string(std::max(m_countdown, 0)) + "s");
    if (m_countdown < 0) {
        m_countdown = 0;
        if (getOwner()) getOwner()->unschedule("clock");
        lobby::setVisible(m_clockBg, false);
        lobby::setVisible(m_send, true);
    }
}

void LoginPhoneController::onLogin() {
    // The layout's "username" and "password" fields hold the phone number and the code here.
    std::string phone = field("username") ? field("username")->getString() : "";
    std::string code = field("password") ? field("password")->getString() : "";
    if (phone.empty()) return lobby::showMessage(getOwner(), "msg18");
    if (code.empty()) return lobby::showMessage(getOwner(), "msg19");
    lobby::setVisible(m_waiting, true);
    m_phone = phone;
    m_code = code;
    if (m_bindMode)
        bindPhoneAccount();
    else
        loginAccount();
}

void LoginPhoneController::failed(int status, const std::string& otherKey) {
    lobby::setVisible(m_waiting, false);
    // A refusal message tied to the status wins over the caller's key.
    std::string key = gameservice::loginRefusalMessage(status);
    lobby::showMessage(getOwner(), key.empty() ? otherKey : key);
}

void LoginPhoneController::loginAccount() {
    if (!m_ready) return;
    m_ready = false;
    cce::HttpFields fields{{"mobile", m_phone}, {"vcode", m_code}};
    gameservice::addLoginFields(fields);
    cce::CCEDirector::getInstance()->httpPostGetJson(
        gameservice::kLoginMobile, fields,
        [this](int status, rapidjson::Document& doc) {
            m_ready = true;
            engine::log("result %d", status);
            if (!lobby::acceptLogin(status, doc)) failed(status, "msg14");
        },
        this);
}

void LoginPhoneController::bindPhoneAccount() {
    if (!m_ready) return;
    m_ready = false;
    cce::HttpFields fields{{"openId", m_phone}, {"token", m_code}, {"type", std::to_string(kPhoneBindType)}};
    cce::CCEDirector::getInstance()->httpPostGetJson(
        gameservice::kBinder, fields,
        [this](int status, rapidjson::Document&) {
            m_ready = true;
            engine::log("result %d", status);
            if (status != gameservice::kStatusOk) {
                failed(status, status == gameservice::kStatusBindingRefused ? "msg24" : "msg23");
                return;
            }
            std::vector<int>& binds = CCEManager::getInstance()->bindTypes;
            // The list is shared through CCEManager, so the type is added only when it is not
            // there yet.
            if (std::find(binds.begin(), binds.end(), kPhoneBindType) == binds.end())
                binds.push_back(kPhoneBindType);
            engine::Node* node = getOwner();
            if (!node) return;
            // The message hangs on the parent because the dialog itself is about to go.
            if (engine::Node* parent = node->getParent())
                MessageController::show(parent, lobby::text("msg22"));
            // Comes last: the list is already updated when onExit posts "refreshUserBinds".
            node->removeFromParentAndCleanup(true);
        },
        this);
}
