/*
 * Stacks widgets inside the scroll view's inner container and reports which item was touched. The
 * list's order lives in held_, which owns references, with items_ as a raw-pointer mirror of it;
 * both are pruned against the container whenever the items are asked for. Adding an item records
 * it first, then parents it, then lays everything out again. Touches on nested widgets are traced
 * up to the item that holds them.
 */
#include "engine/ui/ListView.h"

#include <algorithm>

#include "engine/EventDispatcher.h"

namespace engine {
namespace ui {

ListView::ListView() = default;

ListView* ListView::create() {
    auto* l = new ListView();
    l->init();
    l->autorelease();
    return l;
}

bool ListView::init() {
    ScrollView::init();
    setDirection(Direction::VERTICAL);
    return true;
}

void ListView::setDirection(Direction d) {
    ScrollView::setDirection(d);
    // The direction can be set before the inner container exists; there is nothing to lay out
    // then.
    if (inner_) refreshView();
}

void ListView::setGravity(Gravity g) {
    gravity_ = g;
    refreshView();
}

void ListView::setItemsMargin(float margin) {
    margin_ = margin;
    refreshView();
}

// ------------------------------------------------------------------ items

void ListView::syncItems() const {
    // An item being added is recorded but has no parent yet, so a sync at that moment would drop
    // it.
    if (refreshing_) return;
    std::vector<RefPtr<Widget>> kept;
    items_.clear();
    // The references in held_ keep removed items alive, which makes it valid to ask them for their
    // parent here.
    for (auto& w : held_)
        if (w->getParent() == inner_) {
            kept.push_back(w);
            items_.push_back(w.get());
        }
    held_.swap(kept);
}

const std::vector<Widget*>& ListView::getItems() const {
    syncItems();
    return items_;
}

void ListView::remember(Node* child, ssize_t index) {
    auto* w = dynamic_cast<Widget*>(child);
    if (!w) return;
    // Pruned first so that the index counts only items still in the list.
    syncItems();
    // A negative or too large index appends: with 3 items, both -1 and 7 become 3.
    if (index < 0 || static_cast<size_t>(index) > held_.size()) index = static_cast<ssize_t>(held_.size());
    held_.insert(held_.begin() + index, w);
    items_.insert(items_.begin() + index, w);
}

void ListView::pushBackCustomItem(Widget* item) {
    addChild(item);
}

void ListView::insertCustomItem(Widget* item, ssize_t index) {
    // An item that already has a parent is refused, not moved.
    if (!item || item->getParent()) return;
    remember(item, index);
    refreshing_ = true;
    inner_->addChild(item, item->getLocalZOrder());
    refreshing_ = false;
    refreshView();
}

void ListView::addChild(Node* child, int localZOrder) {
    if (!child || child->getParent()) return;
    // Nodes that are not widgets are not recorded. They still go into the container but get no
    // place in the stack.
    remember(child, -1);
    refreshing_ = true;
    inner_->addChild(child, localZOrder);
    refreshing_ = false;
    refreshView();
}

void ListView::addChild(Node* child, int localZOrder, int tag) {
    if (!child || child->getParent()) return;
    // Set only after the check, so a refused child keeps its old tag.
    child->setTag(tag);
    addChild(child, localZOrder);
}

void ListView::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child || child->getParent()) return;
    child->setName(name);
    addChild(child, localZOrder);
}

void ListView::removeChild(Node* child, bool cleanup) {
    ScrollView::removeChild(child, cleanup);
    syncItems();
    refreshView();
}

void ListView::removeAllChildrenWithCleanup(bool cleanup) {
    ScrollView::removeAllChildrenWithCleanup(cleanup);
    syncItems();
    refreshView();
}

void ListView::removeItem(ssize_t index) {
    if (Widget* w = getItem(index)) removeChild(w, true);
}

void ListView::removeLastItem() {
    // On an empty list this asks for index -1, which getItem answers with null, so nothing is
    // removed.
    removeItem(static_cast<ssize_t>(getItems().size()) - 1);
}

void ListView::removeAllItems() {
    // A copy is needed because any sync rebuilds the vector that getItems refers to.
    std::vector<Widget*> items = getItems();
    for (Widget* w : items) inner_->removeChild(w, true);
    syncItems();
    refreshView();
}

Widget* ListView::getItem(ssize_t index) const {
    const auto& items = getItems();
    if (index < 0 || static_cast<size_t>(index) >= items.size()) return nullptr;
    return items[static_cast<size_t>(index)];
}

ssize_t ListView::getIndex(Widget* item) const {
    const auto& items = getItems();
    auto it = std::find(items.begin(), items.end(), item);
    return it == items.end() ? -1 : static_cast<ssize_t>(it - items.begin());
}

// ------------------------------------------------------------------ layout

void ListView::onSizeChanged() {
    ScrollView::onSizeChanged();
    if (inner_) refreshView();
}

void ListView::doLayout() {
    refreshView();
}

void ListView::refreshView() {
    if (!inner_) return;
    const std::vector<Widget*> items = getItems();
    const Size view = getContentSize();
    bool horizontal = direction_ == Direction::HORIZONTAL;
    float total = 0;
    for (Widget* w : items) {
        const Size& s = w->getContentSize();
        total += horizontal ? s.width * w->getScaleX() : s.height * w->getScaleY();
    }
    // Margins go between items only: heights 50 and 30 with margin 10 give 90.
    if (items.size() > 1) total += margin_ * static_cast<float>(items.size() - 1);
    setInnerContainerSize(horizontal ? Size(total, view.height) : Size(view.width, total));
    const Size inner = inner_->getContentSize();
    // A column is filled from the top down, since y grows upwards. With an inner height of 90,
    // items 50 and 30 high anchored at 0.5 and margin 10, the first sits at y 65, the cursor moves
    // to 30, and the second sits at 15.
    float cursor = horizontal ? 0 : inner.height;
    for (Widget* w : items) {
        Size s(w->getContentSize().width * w->getScaleX(), w->getContentSize().height * w->getScaleY());
        Vec2 ap = w->getAnchorPoint();
        float x, y;
        if (horizontal) {
            x = cursor + ap.x * s.width;
            cursor += s.width + margin_;
            // A gravity meant for the other direction falls through to the top here, and to the
            // left in a column.
            if (gravity_ == Gravity::BOTTOM)
                y = ap.y * s.height;
            else if (gravity_ == Gravity::CENTER_VERTICAL)
                y = inner.height / 2 - s.height * (0.5f - ap.y);
            else
                y = inner.height - (1 - ap.y) * s.height;
        } else {
            y = cursor - (1 - ap.y) * s.height;
            cursor -= s.height + margin_;
            if (gravity_ == Gravity::RIGHT)
                x = inner.width - (1 - ap.x) * s.width;
            else if (gravity_ == Gravity::CENTER_HORIZONTAL)
                x = inner.width / 2 - s.width * (0.5f - ap.x);
            else
                x = ap.x * s.width;
        }
        w->setPosition(x, y);
    }
}

void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    ScrollView::interceptTouchEvent(event, sender, touch);
    // Other touch events reach the scroll view but neither change the selected index nor call the
    // list's listener.
    if (event != TouchEventType::BEGAN && event != TouchEventType::ENDED) return;
    // the item is the sender or the item that holds it
    Node* n = sender;
    while (n && n->getParent() != inner_) n = n->getParent();
    // If the walk ran out of parents, or ended at a node that is not a widget, the lookup gives -1
    // and the touch is ignored.
    ssize_t index = getIndex(dynamic_cast<Widget*>(n));
    if (index < 0) return;
    selected_ = index;
    // Keeps the list alive if the listener removes it.
    RefPtr<ListView> keep(this);
    if (listCallback_)
        listCallback_(this, event == TouchEventType::BEGAN ? EventType::ON_SELECTED_ITEM_START
                                                           : EventType::ON_SELECTED_ITEM_END);
}

}  // namespace ui
}  // namespace engine
