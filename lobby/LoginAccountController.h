// The account dialog and the registration dialog: name and password fields, the account login
// and the registration of a new account.
#pragma once
#include <string>

#include "framework/cce/CCEComponent.h"

namespace engine {
class Node;
namespace ui {
class TextField;
}
}  // namespace engine

class LoginAccountController : public cce::CCEController {
    CCE_DECLARE_CLASS(LoginAccountController)
  public:
    // Settings key of the account name; the password is kept in protected storage.
    static constexpr const char* kUserKey = "login_account_username";
    static constexpr const char* kPasswordKey = "login_account_password";

    void onEnter() override;
    void onExit() override;
    // Each runs only while no request of the dialog is on its way.
    void loginAccount();
    void RegisterAccount();

    std::string m_username;
    std::string m_password;

  private:
    void onLogin();
    void onRegisterBegin();
    void storeCredentials();
    void swapTo(const std::string& layout);
    void failed(const std::string& key);
    engine::ui::TextField* field(const std::string& name) const;
    engine::Node* m_waiting = nullptr;
    bool m_ready = true;
};

namespace lobby {
// Sets a text field up as the login dialogs do ("Courier" 22, the placeholder from the "main"
// table, the text) and empties it when a touch on it begins.
void setupLoginField(engine::ui::TextField* field, const std::string& placeholderKey, const std::string& text,
                     bool password);
}  // namespace lobby
