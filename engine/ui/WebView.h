// Web view: no browser here, only its state. Loads go into a history with back and forward; each
// load (and reload) reports "should start" at once, then "did finish" (or "did fail" for an
// address that is not http, https or file) at the next frame, while the view is on the scene.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

class WebView : public Widget {
  public:
    using ccWebViewCallback = std::function<void(WebView* sender, const std::string& url)>;
    using ShouldStartLoading = std::function<bool(WebView* sender, const std::string& url)>;

    static WebView* create();
    const char* kindName() const override { return "WebView"; }

    void loadURL(const std::string& url);
    void loadHTMLString(const std::string& html, const std::string& baseURL = "");
    void loadFile(const std::string& path);
    void reload();
    void stopLoading();
    bool canGoBack() const { return index_ > 0; }
    bool canGoForward() const { return index_ + 1 < static_cast<int>(history_.size()); }
    void goBack();
    void goForward();
    // The page shown (or being loaded); "" before any load.
    std::string getURL() const;
    const std::vector<std::string>& getHistory() const { return history_; }
    bool isLoading() const { return loading_; }
    const std::string& getHTMLString() const { return html_; }

    void setScalesPageToFit(bool fit) { scalesPageToFit_ = fit; }
    bool getScalesPageToFit() const { return scalesPageToFit_; }
    void setJavascriptInterfaceScheme(const std::string& scheme) { scheme_ = scheme; }
    const std::string& getJavascriptInterfaceScheme() const { return scheme_; }
    // Recorded, never run.
    void evaluateJS(const std::string& js) { scripts_.push_back(js); }
    const std::vector<std::string>& getEvaluatedScripts() const { return scripts_; }

    void setOnShouldStartLoading(ShouldStartLoading cb) { shouldStart_ = std::move(cb); }
    void setOnDidFinishLoading(ccWebViewCallback cb) { didFinish_ = std::move(cb); }
    void setOnDidFailLoading(ccWebViewCallback cb) { didFail_ = std::move(cb); }
    void setOnJSCallback(ccWebViewCallback cb) { jsCallback_ = std::move(cb); }

  protected:
    WebView();
    // Asks "should start"; true when the load goes ahead.
    bool begin(const std::string& url);
    void finishLater(const std::string& url);

    std::vector<std::string> history_;
    int index_ = -1;
    bool loading_ = false;
    std::string html_;
    bool scalesPageToFit_ = false;
    std::string scheme_;
    std::vector<std::string> scripts_;
    ShouldStartLoading shouldStart_;
    ccWebViewCallback didFinish_, didFail_, jsCallback_;
};

}  // namespace ui
}  // namespace engine
