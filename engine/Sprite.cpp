/*
 * Shows a texture, or a rectangle of one, as a node, and groups such nodes under a batch node. The
 * creators look images and frames up in the shared caches and return null when the lookup fails. A
 * sprite's state is its texture, rectangle, rotation, offset and content size; the frame object
 * only mirrors these, so a new texture or rectangle drops it. Created objects are autoreleased: a
 * caller that keeps one must hold a reference.
 */
#include "engine/Sprite.h"

#include "engine/Log.h"

namespace engine {

Sprite::Sprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Sprite* Sprite::create() {
    auto* s = new Sprite();
    s->init();
    s->autorelease();
    return s;
}

Sprite* Sprite::create(const std::string& filename) {
    Texture2D* t = TextureCache::getInstance()->addImage(filename);
    return t ? createWithTexture(t) : nullptr;
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    Texture2D* t = TextureCache::getInstance()->addImage(filename);
    return t ? createWithTexture(t, rect) : nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    return createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

// Sets texture_ directly, since setTextureRect then fills in the rest. Nothing is trimmed here, so
// the content size is the rectangle's own.
Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture) return nullptr;
    Sprite* s = create();
    s->texture_ = texture;
    s->setTextureRect(rect, rotated, rect.size);
    return s;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    Sprite* s = create();
    s->setSpriteFrame(frame);
    return s;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!f) log("Sprite: no sprite frame %s", name.c_str());
    return createWithSpriteFrame(f);
}

bool Sprite::setTexture(const std::string& filename) {
    Texture2D* t = TextureCache::getInstance()->addImage(filename);
    if (!t) return false;
    texture_ = t;
    frame_.reset();
    setTextureRect(Rect(Vec2::ZERO, t->getContentSize()));
    return true;
}

// A 64 by 64 rectangle stays as it is under a new 128 by 128 texture. Null clears the texture and
// keeps the rectangle.
void Sprite::setTexture(Texture2D* texture) {
    if (texture == texture_.get()) return;
    texture_ = texture;
    frame_.reset();
    if (texture && rect_.size == Size::ZERO) setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rect_ = rect;
    rectRotated_ = rotated;
    // The frame last set no longer describes the sprite; getSpriteFrame makes a new one on demand.
    frame_.reset();
    setContentSize(untrimmedSize);
}

void Sprite::setFrameState(SpriteFrame* frame) {
    texture_ = frame->getTexture();
    rect_ = frame->getRect();
    rectRotated_ = frame->isRotated();
    offset_ = frame->getOffset();
    // A 50 by 50 image trimmed to 30 by 40 still gives a 50 by 50 node.
    setContentSize(frame->getOriginalSize());
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Holds the frame until frame_ does, in case the state change lets go of its last other
    // reference.
    RefPtr<SpriteFrame> keep(frame);
    setFrameState(frame);
    frame_ = frame;
}

bool Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!f) {
        log("Sprite: no sprite frame %s", name.c_str());
        return false;
    }
    setSpriteFrame(f);
    return true;
}

SpriteFrame* Sprite::getSpriteFrame() const {
    if (!frame_ && texture_)
        frame_ = SpriteFrame::createWithTexture(texture_.get(), rect_, rectRotated_, offset_, contentSize_);
    return frame_.get();
}

// Rotation, offset and original size play no part, and another frame object with the same texture
// and rectangle counts as displayed.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame) return false;
    return frame->getTexture() == texture_.get() && frame->getRect() == rect_;
}

// ---------------------------------------------------------------- batch node

SpriteBatchNode* SpriteBatchNode::create(const std::string& filename, int capacity) {
    Texture2D* t = TextureCache::getInstance()->addImage(filename);
    return t ? createWithTexture(t, capacity) : nullptr;
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, int capacity) {
    if (!texture) return nullptr;
    auto* b = new SpriteBatchNode();
    b->texture_ = texture;
    b->capacity_ = capacity > 0 ? capacity : kDefaultCapacity;
    b->init();
    b->autorelease();
    return b;
}

// Anything but a sprite is dropped silently. The batch link is set only once the base class has
// really made this node the parent.
void SpriteBatchNode::addChild(Node* child, int localZOrder) {
    auto* s = dynamic_cast<Sprite*>(child);
    if (!s) return;
    Node::addChild(child, localZOrder);
    if (child->getParent() == this) s->setBatchNode(this);
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag) {
    auto* s = dynamic_cast<Sprite*>(child);
    if (!s) return;
    Node::addChild(child, localZOrder, tag);
    if (child->getParent() == this) s->setBatchNode(this);
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name) {
    auto* s = dynamic_cast<Sprite*>(child);
    if (!s) return;
    Node::addChild(child, localZOrder, name);
    if (child->getParent() == this) s->setBatchNode(this);
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
    // Unlinked first, because removing the child may release its last reference. A sprite of
    // another parent keeps its link.
    if (auto* s = dynamic_cast<Sprite*>(child))
        if (s->getParent() == this) s->setBatchNode(nullptr);
    Node::removeChild(child, cleanup);
}

}  // namespace engine
