/*
 * Lays out pages side by side, each as large as the view, and shows one by shifting the inner
 * container left by whole page widths. Adding, removing or resizing goes through refreshPages,
 * which places all pages again and snaps to the current one. Page turns, from calls or from a
 * released drag, go through turnTo, which clamps the index and reports real changes.
 */
#include "engine/ui/PageView.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace ui {

PageView::PageView() = default;

PageView* PageView::create() {
    auto* p = new PageView();
    p->init();
    p->autorelease();
    return p;
}

bool PageView::init() {
    ScrollView::init();
    setDirection(Direction::HORIZONTAL);
    return true;
}

const std::vector<Layout*>& PageView::getPages() const {
    std::vector<RefPtr<Layout>> kept;
    pages_.clear();
    for (auto& p : held_)
        if (p->getParent() == inner_) {
            kept.push_back(p);
            pages_.push_back(p.get());
        }
    held_.swap(kept);
    return pages_;
}

Layout* PageView::getPage(ssize_t index) const {
    const auto& pages = getPages();
    if (index < 0 || static_cast<size_t>(index) >= pages.size()) return nullptr;
    return pages[static_cast<size_t>(index)];
}

void PageView::addPage(Layout* page) {
    insertPage(page, static_cast<int>(getPages().size()));
}

void PageView::insertPage(Layout* page, int index) {
    if (!page || page->getParent()) return;
    // Called for its pruning, so that the index is measured against pages still present.
    getPages();
    size_t at =
        index < 0 || static_cast<size_t>(index) > held_.size() ? held_.size() : static_cast<size_t>(index);
    held_.insert(held_.begin() + static_cast<ssize_t>(at), page);
    inner_->addChild(page);
    refreshPages();
}

void PageView::removePage(Layout* page) {
    if (!page || page->getParent() != inner_) return;
    inner_->removeChild(page, true);
    refreshPages();
}

void PageView::removePageAtIndex(ssize_t index) {
    removePage(getPage(index));
}

void PageView::removeAllPages() {
    // Copied because getPages rebuilds its vector; held_ keeps the pages alive while they are
    // detached.
    std::vector<Layout*> pages = getPages();
    for (Layout* p : pages) inner_->removeChild(p, true);
    refreshPages();
}

void PageView::onSizeChanged() {
    ScrollView::onSizeChanged();
    // refreshPages uses the inner container without a check, so it must exist by then.
    if (inner_) refreshPages();
}

void PageView::doLayout() {
    refreshPages();
}

void PageView::refreshPages() {
    const std::vector<Layout*> pages = getPages();
    const Size view = getContentSize();
    setInnerContainerSize(Size(view.width * static_cast<float>(pages.size()), view.height));
    for (size_t i = 0; i < pages.size(); ++i) {
        pages[i]->setContentSize(view);
        pages[i]->setPosition(view.width * static_cast<float>(i), 0);
    }
    ssize_t count = static_cast<ssize_t>(pages.size());
    // Keeps the current index in range after removals: index 2 with 2 pages left becomes 1. With
    // no pages it is 0.
    current_ = count == 0 ? 0 : std::max<ssize_t>(0, std::min(current_, count - 1));
    // A scroll still under way would pull the container off the position set next.
    stopAutoScroll();
    inner_->setPosition(-view.width * static_cast<float>(current_), inner_->getPositionY());
}

void PageView::turnTo(ssize_t index, bool animated) {
    ssize_t count = static_cast<ssize_t>(getPages().size());
    if (count == 0) return;
    // Out-of-range indexes go to the nearest end, so turning past the last page stays there.
    index = std::max<ssize_t>(0, std::min(index, count - 1));
    bool turned = index != current_;
    current_ = index;
    Vec2 target(-getContentSize().width * static_cast<float>(index), inner_->getPositionY());
    if (animated)
        startAutoScroll(target, kTurnTime, false);
    else {
        stopAutoScroll();
        inner_->setPosition(target);
    }
    RefPtr<PageView> keep(this);
    // Sent when the turn starts, not when the animation ends, and not at all if the index stays
    // the same.
    if (turned && pageCallback_) pageCallback_(this, EventType::TURNING);
}

void PageView::scrollToPage(ssize_t index) {
    turnTo(index, true);
}

void PageView::setCurrentPageIndex(ssize_t index) {
    turnTo(index, false);
}

void PageView::onDragReleased() {
    float width = getContentSize().width;
    if (width <= 0) return;
    // how far the current page was dragged away from its place
    float offset = -inner_->getPositionX() - width * static_cast<float>(current_);
    ssize_t target = current_;
    // The page turns once dragged more than a quarter of the width. At width 400 on page 1, a
    // container at x -520 gives an offset of 120, over 100, so page 2 is next; an offset of 80
    // scrolls back to page 1 without an event.
    if (offset > width / 4)
        target = current_ + 1;
    else if (offset < -width / 4)
        target = current_ - 1;
    turnTo(target, true);
}

}  // namespace ui
}  // namespace engine
