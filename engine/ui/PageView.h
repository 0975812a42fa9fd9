// Page view: pages (layouts the size of the view) side by side in a horizontal scroll view; a drag
// turns to the next or previous page once it passes a quarter of the width, otherwise the page
// settles back.
#pragma once

#include <sys/types.h>

#include <functional>
#include <vector>

#include "engine/ui/ScrollView.h"

namespace engine {
namespace ui {

class PageView : public ScrollView {
  public:
    enum class EventType { TURNING };
    using ccPageViewCallback = std::function<void(Ref*, EventType)>;
    // Seconds a page turn takes.
    static constexpr float kTurnTime = 0.3f;

    static PageView* create();
    const char* kindName() const override { return "PageView"; }

    void addPage(Layout* page);
    void insertPage(Layout* page, int index);
    void removePage(Layout* page);
    void removePageAtIndex(ssize_t index);
    void removeAllPages();
    const std::vector<Layout*>& getPages() const;
    Layout* getPage(ssize_t index) const;
    size_t getPageCount() const { return getPages().size(); }

    // Turns with an animation; the index is clamped to the pages.
    void scrollToPage(ssize_t index);
    // At once.
    void setCurrentPageIndex(ssize_t index);
    ssize_t getCurrentPageIndex() const { return current_; }
    void addEventListener(ccPageViewCallback callback) { pageCallback_ = std::move(callback); }
    using ScrollView::addEventListener;

    void doLayout() override;

  protected:
    PageView();
    bool init() override;
    void onSizeChanged() override;
    void onDragReleased() override;
    void refreshPages();
    void turnTo(ssize_t index, bool animated);

    mutable std::vector<RefPtr<Layout>> held_;
    mutable std::vector<Layout*> pages_;
    ssize_t current_ = 0;
    ccPageViewCallback pageCallback_;
};

}  // namespace ui
}  // namespace engine
