// A node whose children move by a ratio of its own movement, each from an offset.
#pragma once

#include <vector>

#include "engine/Node.h"

namespace engine {

class ParallaxNode : public Node {
  public:
    static ParallaxNode* create();
    const char* kindName() const override { return "ParallaxNode"; }

    // The child sits at offset + position × (ratio − 1) in this node's space.
    void addChild(Node* child, int z, const Vec2& ratio, const Vec2& offset);
    using Node::addChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void setPosition(const Vec2& p) override;
    using Node::setPosition;
    // Ratio and offset of a child; false when it was not added with them.
    bool getParallax(const Node* child, Vec2* ratio, Vec2* offset) const;

  private:
    ParallaxNode() = default;
    void place(Node* child, const Vec2& ratio, const Vec2& offset) const;
    struct Entry {
        Node* child;
        Vec2 ratio, offset;
    };
    std::vector<Entry> entries_;
};

}  // namespace engine
