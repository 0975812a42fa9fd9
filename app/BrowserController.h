// The in-app browser ("layout/browser.cce"): the web view "webView" loads the address of the
// root's user data; "retrunBtn", "forwardBtn" and "refreshBtn" go back, go forward and reload,
// and the first two are enabled exactly when the web view can go that way.
#pragma once

#include <string>

#include "framework/cce/CCEComponent.h"

class BrowserController : public cce::CCEController {
    CCE_DECLARE_CLASS(BrowserController)
  public:
    // Only http and https addresses are opened in the browser (the scheme in any case).
    static bool isWebAddress(const std::string& address);

    void onEnter() override;

  private:
    void updateButtons();
};
