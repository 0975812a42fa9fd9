/*
 * Loads the address attached to the layout root when the scene is entered and ties the navigation
 * buttons to the web view. onEnter does the wiring once the layout reader exists, and
 * updateButtons recomputes the button states then and after each finished page load.
 */
#include "app/BrowserController.h"

#include <cctype>

#include "app/DialogText.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/ui/WebView.h"
#include "framework/cce/CCEReader.h"

CCE_IMPLEMENT_CLASS(BrowserController)

namespace {

bool startsWithNoCase(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size()) return false;
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool BrowserController::isWebAddress(const std::string& address) {
    return startsWithNoCase(address, "http://") || startsWithNoCase(address, "https://");
}

void BrowserController::onEnter() {
    cce::CCEController::onEnter();
    if (!m_reader) return;
    auto* web = m_reader->get<engine::ui::WebView>("webView");
    if (web) {
        // No address is found when the root carries no user data; the view then stays blank but
        // the buttons are still wired.
        const std::string* address = DialogText::of(layoutRoot(this));
        // a return to the scene keeps the pages the player has opened
        if (address && web->getURL().empty()) {
            if (isWebAddress(*address)) {
                engine::log("webview load url %s %p", address->c_str(), static_cast<void*>(this));
                web->loadURL(*address);
            } else {
                engine::log("webview refused url %s %p", address->c_str(), static_cast<void*>(this));
            }
        }
        web->setOnDidFinishLoading([this](engine::ui::WebView*, const std::string&) { updateButtons(); });
    }
    // The click handlers hold the view weakly, so a click after it is destroyed, or when the
    // layout has none, does nothing.
    engine::WeakRef<engine::ui::WebView> view(web);
    if (engine::ui::Widget* back = m_reader->getWidget("retrunBtn"))
        back->addClickEventListener([view](engine::Ref*) {
            if (engine::ui::WebView* w = view.get()) w->goBack();
        });
    if (engine::ui::Widget* forward = m_reader->getWidget("forwardBtn"))
        forward->addClickEventListener([view](engine::Ref*) {
            if (engine::ui::WebView* w = view.get()) w->goForward();
        });
    if (engine::ui::Widget* refresh = m_reader->getWidget("refreshBtn"))
        refresh->addClickEventListener([view](engine::Ref*) {
            if (engine::ui::WebView* w = view.get()) w->reload();
        });
    // Sets the first state at once, as the load callback comes only after a page has finished.
    updateButtons();
}

void BrowserController::updateButtons() {
    if (!m_reader) return;
    auto* web = m_reader->get<engine::ui::WebView>("webView");
    if (engine::ui::Widget* back = m_reader->getWidget("retrunBtn"))
        back->setEnabled(web && web->canGoBack());
    if (engine::ui::Widget* forward = m_reader->getWidget("forwardBtn"))
        forward->setEnabled(web && web->canGoForward());
}
