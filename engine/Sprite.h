// Sprites: a texture or a rectangle of one (a sprite frame), with flips; and the batch node that
// groups sprites of one texture.
#pragma once

#include <string>

#include "engine/Animation.h"
#include "engine/Node.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"

namespace engine {

class SpriteBatchNode;

class Sprite : public Node, public SpriteFrameDisplay {
  public:
    // An empty sprite: no texture, zero size.
    static Sprite* create();
    // Null when the image cannot be loaded.
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // From the sprite-frame cache; null when the frame is not there.
    static Sprite* createWithSpriteFrameName(const std::string& name);
    const char* kindName() const override { return "Sprite"; }

    // Whole image of the file; false (sprite unchanged) when it cannot be loaded.
    bool setTexture(const std::string& filename);
    // Keeps the texture rectangle, except an empty one becomes the whole texture.
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_.get(); }
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }
    const Vec2& getOffsetPosition() const { return offset_; }

    virtual void setSpriteFrame(SpriteFrame* frame);
    // From the sprite-frame cache; false (sprite unchanged) when the frame is not there.
    bool setSpriteFrame(const std::string& name);
    // The frame shown: the one last set, or one made from the texture and rectangle (null without a
    // texture).
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    void setFlippedX(bool flipped) override { flippedX_ = flipped; }
    void setFlippedY(bool flipped) override { flippedY_ = flipped; }
    bool isFlippedX() const override { return flippedX_; }
    bool isFlippedY() const override { return flippedY_; }

    // Frame animations: the frames are SpriteFrame objects.
    void setDisplayFrame(Ref* frame) override { setSpriteFrame(dynamic_cast<SpriteFrame*>(frame)); }
    Ref* getDisplayFrame() const override { return getSpriteFrame(); }

    SpriteBatchNode* getBatchNode() const { return batchNode_.get(); }
    void setBatchNode(SpriteBatchNode* b) { batchNode_ = b; }

  protected:
    Sprite();
    void setFrameState(SpriteFrame* frame);
    RefPtr<Texture2D> texture_;
    mutable RefPtr<SpriteFrame> frame_;
    Rect rect_;
    bool rectRotated_ = false;
    Vec2 offset_;
    bool flippedX_ = false, flippedY_ = false;
    WeakRef<SpriteBatchNode> batchNode_;
};

class SpriteBatchNode : public Node {
  public:
    static constexpr int kDefaultCapacity = 29;
    // Null when the image cannot be loaded.
    static SpriteBatchNode* create(const std::string& filename, int capacity = kDefaultCapacity);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, int capacity = kDefaultCapacity);
    const char* kindName() const override { return "SpriteBatchNode"; }
    Texture2D* getTexture() const { return texture_.get(); }
    void setTexture(Texture2D* t) { texture_ = t; }
    int getCapacity() const { return capacity_; }

    using Node::addChild;
    // Only sprites join a batch; they then draw with its texture.
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;

  private:
    SpriteBatchNode() = default;
    RefPtr<Texture2D> texture_;
    int capacity_ = kDefaultCapacity;
};

}  // namespace engine
