/*
 * Stores a ratio and offset for children added with them, and places those children again when the
 * node moves. Entries hold plain pointers. Both removal methods therefore drop the entry before
 * the base class lets go of the child.
 */
#include "engine/ParallaxNode.h"

#include <algorithm>

namespace engine {

ParallaxNode* ParallaxNode::create() {
    auto* p = new ParallaxNode();
    p->init();
    p->autorelease();
    return p;
}

void ParallaxNode::place(Node* child, const Vec2& ratio, const Vec2& offset) const {
    // The node's movement already carries the child, hence ratio - 1: at x 100, ratio 0.5 and
    // offset 10 it gets -40, and 100 - 40 equals 10 + 100 × 0.5.
    child->setPosition(Vec2(offset.x + position_.x * (ratio.x - 1), offset.y + position_.y * (ratio.y - 1)));
}

void ParallaxNode::addChild(Node* child, int z, const Vec2& ratio, const Vec2& offset) {
    if (!child || child->getParent()) return;
    Node::addChild(child, z);
    if (child->getParent() != this) return;
    entries_.push_back({child, ratio, offset});
    place(child, ratio, offset);
}

void ParallaxNode::removeChild(Node* child, bool cleanup) {
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.child == child; }),
        entries_.end());
    Node::removeChild(child, cleanup);
}

void ParallaxNode::removeAllChildrenWithCleanup(bool cleanup) {
    entries_.clear();
    Node::removeAllChildrenWithCleanup(cleanup);
}

void ParallaxNode::setPosition(const Vec2& p) {
    Node::setPosition(p);
    for (const Entry& e : entries_)
        if (e.child->getParent() == this) place(e.child, e.ratio, e.offset);
}

bool ParallaxNode::getParallax(const Node* child, Vec2* ratio, Vec2* offset) const {
    for (const Entry& e : entries_) {
        if (e.child != child) continue;
        if (ratio) *ratio = e.ratio;
        if (offset) *offset = e.offset;
        return true;
    }
    return false;
}

}  // namespace engine
