// The login screen: guest, WeChat, the Baidu game login, and the phone and account dialogs.
#pragma once
#include <rapidjson/document.h>

#include <string>

#include "framework/cce/CCEComponent.h"

namespace engine {
class Node;
}

class LoginController : public cce::CCEController {
    CCE_DECLARE_CLASS(LoginController)
  public:
    // Settings key of the guest's name; the password keys are kept in protected storage.
    static constexpr const char* kGuestUserKey = "login_guest_username";
    static constexpr const char* kGuestPasswordKey = "login_guest_password";
    static constexpr const char* kOldUserKey = "username";
    static constexpr const char* kOldPasswordKey = "password";

    void onEnter() override;
    void onExit() override;
    void loginGuest(std::string unused);
    void loginThird(std::string token, std::string usertype);

  private:
    void onNameButton();
    std::string weixinCallback(const std::string& argument);
    std::string loginCallback(const std::string& argument);
    void hideWaiting();
    engine::Node* m_waiting = nullptr;
    bool m_guestReady = true;
    bool m_weixin = false;
    bool m_baidu = false;
};

namespace lobby {
// The reply to a login: reads the user and opens the hall; false (nothing done) for a status
// other than 200.
bool acceptLogin(int status, const rapidjson::Value& user);
}  // namespace lobby
