/*
 * Keeps the state of a web view without loading any page. Each load, reload or history step first
 * asks begin, which may refuse it, then moves the history index if needed and calls finishLater,
 * which schedules the result. When that runs, the form of the address alone decides between the
 * finish and the fail callback.
 */
#include "engine/ui/WebView.h"

namespace engine {
namespace ui {

namespace {
const char* const kFinishKey = "ui.webview.finish";

bool startsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool loadable(const std::string& url) {
    // "about:" addresses count as loadable too, so HTML without a base address reports a finish.
    return startsWith(url, "http://") || startsWith(url, "https://") || startsWith(url, "file://") ||
           startsWith(url, "about:");
}
}  // namespace

WebView::WebView() = default;

WebView* WebView::create() {
    auto* w = new WebView();
    w->init();
    w->autorelease();
    return w;
}

bool WebView::begin(const std::string& url) {
    if (shouldStart_) {
        RefPtr<WebView> keep(this);
        if (!shouldStart_(this, url)) return false;
    }
    return true;
}

void WebView::finishLater(const std::string& url) {
    loading_ = true;
    scheduleOnce(
        [this, url](float) {
            // Cleared before the callbacks, so they see the view as idle and a load they start can
            // set it again.
            loading_ = false;
            RefPtr<WebView> keep(this);
            if (loadable(url)) {
                if (didFinish_) didFinish_(this, url);
            } else if (didFail_) {
                didFail_(this, url);
            }
        },
        0, kFinishKey);
}

void WebView::loadURL(const std::string& url) {
    if (!scheme_.empty() && startsWith(url, (scheme_ + "://").c_str())) {
        // a call from the page's script, not a page
        RefPtr<WebView> keep(this);
        if (jsCallback_) jsCallback_(this, url);
        return;
    }
    if (!begin(url)) return;
    // A new load drops the forward entries: with A, B, C and the index at A, loading D leaves A,
    // D.
    if (index_ + 1 < static_cast<int>(history_.size())) history_.resize(static_cast<size_t>(index_ + 1));
    history_.push_back(url);
    index_ = static_cast<int>(history_.size()) - 1;
    html_.clear();
    finishLater(url);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    std::string url = baseURL.empty() ? std::string("about:blank") : baseURL;
    loadURL(url);
    // Stored after loadURL, which clears html_.
    if (getURL() == url) html_ = html;
}

void WebView::loadFile(const std::string& path) {
    loadURL(startsWith(path, "file://") ? path : "file://" + path);
}

void WebView::reload() {
    if (index_ < 0) return;
    std::string url = history_[static_cast<size_t>(index_)];
    if (begin(url)) finishLater(url);
}

void WebView::stopLoading() {
    loading_ = false;
    // Neither finish nor fail is reported after this; the history entry stays.
    unschedule(kFinishKey);
}

void WebView::goBack() {
    if (!canGoBack()) return;
    std::string url = history_[static_cast<size_t>(index_ - 1)];
    if (!begin(url)) return;
    --index_;
    finishLater(url);
}

void WebView::goForward() {
    if (!canGoForward()) return;
    std::string url = history_[static_cast<size_t>(index_ + 1)];
    if (!begin(url)) return;
    ++index_;
    finishLater(url);
}

std::string WebView::getURL() const {
    return index_ < 0 ? std::string() : history_[static_cast<size_t>(index_)];
}

}  // namespace ui
}  // namespace engine
