// List view: a scroll view whose items (widgets) are stacked along its direction in its inner
// container, with a margin between them and a gravity across. An item's parent is the inner
// container, whose parent is the list.
#pragma once

#include <sys/types.h>

#include <functional>
#include <vector>

#include "engine/ui/ScrollView.h"

namespace engine {
namespace ui {

class ListView : public ScrollView {
  public:
    enum class Gravity { LEFT, RIGHT, CENTER_HORIZONTAL, TOP, BOTTOM, CENTER_VERTICAL };
    enum class EventType { ON_SELECTED_ITEM_START, ON_SELECTED_ITEM_END };
    using ccListViewCallback = std::function<void(Ref*, EventType)>;

    static ListView* create();
    const char* kindName() const override { return "ListView"; }

    void pushBackCustomItem(Widget* item);
    // Inserted before the item at index (appended past the end).
    void insertCustomItem(Widget* item, ssize_t index);
    void removeItem(ssize_t index);
    void removeLastItem();
    void removeAllItems();
    // Null outside 0..count-1.
    Widget* getItem(ssize_t index) const;
    const std::vector<Widget*>& getItems() const;
    ssize_t getIndex(Widget* item) const;
    size_t getItemCount() const { return getItems().size(); }

    void setGravity(Gravity g);
    Gravity getGravity() const { return gravity_; }
    void setItemsMargin(float margin);
    float getItemsMargin() const { return margin_; }
    void setDirection(Direction d) override;

    // The item last touched (-1 before any).
    ssize_t getCurSelectedIndex() const { return selected_; }
    void addEventListener(ccListViewCallback callback) { listCallback_ = std::move(callback); }
    using ScrollView::addEventListener;

    // Stacks the items and sizes the inner container to them.
    void refreshView();
    void doLayout() override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

    // Items added as children join the list at its end.
    using ScrollView::addChild;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

  protected:
    ListView();
    bool init() override;
    void onSizeChanged() override;
    // Forgets items that left the container some other way.
    void syncItems() const;
    void remember(Node* child, ssize_t index);

    Gravity gravity_ = Gravity::CENTER_VERTICAL;
    float margin_ = 0;
    ssize_t selected_ = -1;
    ccListViewCallback listCallback_;
    mutable std::vector<RefPtr<Widget>> held_;
    mutable std::vector<Widget*> items_;
    bool refreshing_ = false;
};

}  // namespace ui
}  // namespace engine
