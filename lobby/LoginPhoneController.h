// The phone dialog: a phone number and an SMS code log in, or, opened with the text "BIND", bind
// the number to the logged-in account.
#pragma once
#include <string>

#include "framework/cce/CCEComponent.h"

namespace engine {
class Node;
namespace ui {
class TextField;
}
}  // namespace engine

class LoginPhoneController : public cce::CCEController {
    CCE_DECLARE_CLASS(LoginPhoneController)
  public:
    static constexpr const char* kPhoneKey = "login_phone_username";
    static constexpr int kPhoneBindType = 9;
    static constexpr int kClockSeconds = 60;

    void onEnter() override;
    void onExit() override;
    void sendCode();
    void sendCodeClock();
    // Each runs only while no login or binding of the dialog is on its way.
    void loginAccount();
    void bindPhoneAccount();

    std::string m_phone;
    std::string m_code;
    int m_countdown = 0;
    bool m_bindMode = false;

  private:
    void onSend();
    void onLogin();
    void onClockTick();
    void failed(int status, const std::string& otherKey);
    engine::ui::TextField* field(const std::string& name) const;
    engine::Node* m_waiting = nullptr;
    engine::Node* m_send = nullptr;
    engine::Node* m_clockBg = nullptr;
    engine::Node* m_clockLabel = nullptr;
    bool m_ready = true;
};
