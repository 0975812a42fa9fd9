/*
 * Arranges a panel's children in a column or a row, or leaves them alone in absolute mode. Changes
 * to the children, size or type lead to requestDoLayout, which runs the layout at once behind a
 * guard against re-entry. The linear layouts walk the children in order with a running edge,
 * taking gravity and margins from each child's layout parameter.
 */
#include "engine/ui/Layout.h"

namespace engine {
namespace ui {

namespace {

// Layout works with the size after scaling: a child 100 wide at scale 0.5 takes up 50.
Size scaledSize(const Node* n) {
    const Size& s = n->getContentSize();
    return Size(s.width * n->getScaleX(), s.height * n->getScaleY());
}

struct Placement {
    LinearLayoutParameter::LinearGravity gravity = LinearLayoutParameter::LinearGravity::NONE;
    Margin margin;
};

// Plain nodes, and widgets without a linear parameter, keep the defaults: no gravity and a default
// margin.
Placement placementOf(const Node* child) {
    Placement p;
    if (auto* w = dynamic_cast<const Widget*>(child))
        if (LinearLayoutParameter* lp = w->getLayoutParameter()) {
            p.gravity = lp->getGravity();
            p.margin = lp->getMargin();
        }
    return p;
}

}  // namespace

Layout::Layout() {
    // panels are placed by their lower-left corner, like plain nodes
    setAnchorPoint(Vec2::ZERO);
}

Layout* Layout::create() {
    auto* l = new Layout();
    l->init();
    l->autorelease();
    return l;
}

void Layout::setLayoutType(Type type) {
    type_ = type;
    requestDoLayout();
}

void Layout::setBackGroundImage(const std::string& file, TextureResType type) {
    // Only the name and type are recorded; no texture is loaded here.
    bgImage_ = file;
    bgImageType_ = type;
}

void Layout::addChild(Node* child, int localZOrder) {
    Widget::addChild(child, localZOrder);
    requestDoLayout();
}

void Layout::addChild(Node* child, int localZOrder, int tag) {
    Widget::addChild(child, localZOrder, tag);
    requestDoLayout();
}

void Layout::addChild(Node* child, int localZOrder, const std::string& name) {
    Widget::addChild(child, localZOrder, name);
    requestDoLayout();
}

void Layout::removeChild(Node* child, bool cleanup) {
    Widget::removeChild(child, cleanup);
    requestDoLayout();
}

void Layout::removeAllChildrenWithCleanup(bool cleanup) {
    Widget::removeAllChildrenWithCleanup(cleanup);
    requestDoLayout();
}

void Layout::onSizeChanged() {
    requestDoLayout();
}

void Layout::onEnter() {
    Widget::onEnter();
    requestDoLayout();
}

void Layout::requestDoLayout() {
    // Requests made while a layout is running are dropped, so a change caused by placing children
    // cannot recurse.
    if (inLayout_) return;
    inLayout_ = true;
    doLayout();
    inLayout_ = false;
}

void Layout::doLayout() {
    switch (type_) {
        case Type::VERTICAL:
            layoutVertical();
            break;
        case Type::HORIZONTAL:
            layoutHorizontal();
            break;
        case Type::ABSOLUTE:
            break;
    }
}

void Layout::layoutVertical() {
    using G = LinearLayoutParameter::LinearGravity;
    const Size& layoutSize = getContentSize();
    float top = layoutSize.height;
    for (Node* child : getChildren()) {
        Placement p = placementOf(child);
        Size s = scaledSize(child);
        Vec2 ap = child->getAnchorPoint();
        // With height 200, a child 40 high anchored at 0.5 and margins of 10 above and 5 below, y
        // is 200 - 20 - 10 = 170, and the next top edge is 170 - 20 - 5 = 145.
        float y = top - (1 - ap.y) * s.height - p.margin.top;
        float x = ap.x * s.width + p.margin.left;
        // Any gravity other than these two leaves the child at the left edge. When centred,
        // margins shift the child by left minus right.
        if (p.gravity == G::RIGHT)
            x = layoutSize.width - (1 - ap.x) * s.width - p.margin.right;
        else if (p.gravity == G::CENTER_HORIZONTAL)
            x = layoutSize.width / 2 - s.width * (0.5f - ap.x) + p.margin.left - p.margin.right;
        child->setPosition(x, y);
        top = y - ap.y * s.height - p.margin.bottom;
    }
}

void Layout::layoutHorizontal() {
    using G = LinearLayoutParameter::LinearGravity;
    const Size& layoutSize = getContentSize();
    float left = 0;
    for (Node* child : getChildren()) {
        Placement p = placementOf(child);
        Size s = scaledSize(child);
        Vec2 ap = child->getAnchorPoint();
        // With left at 0, a child 60 wide anchored at 0.5 and side margins of 10 and 5, x is 30 +
        // 10 = 40, and the next left edge is 40 + 30 + 5 = 75.
        float x = left + ap.x * s.width + p.margin.left;
        float y = layoutSize.height - (1 - ap.y) * s.height - p.margin.top;
        // Gravities that belong to a column fall through to the top edge.
        if (p.gravity == G::BOTTOM)
            y = ap.y * s.height + p.margin.bottom;
        else if (p.gravity == G::CENTER_VERTICAL)
            y = layoutSize.height / 2 - s.height * (0.5f - ap.y) + p.margin.bottom - p.margin.top;
        child->setPosition(x, y);
        left = x + (1 - ap.x) * s.width + p.margin.right;
    }
}

}  // namespace ui
}  // namespace engine
