/*
 * Keeps a sprite frame, a plain sprite made from it and the centre rectangle that drawing code
 * needs to stretch the image in nine slices. Textures are first wrapped in a frame, so each image
 * passes through setSpriteFrame. Until a size is set explicitly, the node follows the size of its
 * image; afterwards a new image leaves the size alone.
 */
#include "engine/Scale9Sprite.h"

#include "engine/Log.h"

namespace engine {

Scale9Sprite::Scale9Sprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

Scale9Sprite* Scale9Sprite::create() {
    auto* s = new Scale9Sprite();
    s->init();
    s->autorelease();
    return s;
}

Scale9Sprite* Scale9Sprite::create(const std::string& filename, const Rect& capInsets) {
    Texture2D* t = TextureCache::getInstance()->addImage(filename);
    if (!t) return nullptr;
    Scale9Sprite* s = create();
    s->setTexture(t, capInsets);
    return s;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return nullptr;
    Scale9Sprite* s = create();
    s->setSpriteFrame(frame, capInsets);
    return s;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    // Only the miss is logged here; the null frame then makes the next call return null.
    if (!f) log("Scale9Sprite: no sprite frame %s", name.c_str());
    return createWithSpriteFrame(f, capInsets);
}

bool Scale9Sprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return false;
    frame_ = frame;
    sprite_ = Sprite::createWithSpriteFrame(frame);
    originalSize_ = frame->getOriginalSize();
    capInsets_ = capInsets;
    if (!preferredSet_) {
        preferredSize_ = originalSize_;
        // Calls the base version on purpose: the override would set preferredSet_, and later
        // frames could no longer change the size.
        Node::setContentSize(originalSize_);
    }
    return true;
}

bool Scale9Sprite::setTexture(Texture2D* texture, const Rect& capInsets) {
    if (!texture) return false;
    return setSpriteFrame(
        SpriteFrame::createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize())), capInsets);
}

void Scale9Sprite::setPreferredSize(const Size& s) {
    preferredSet_ = true;
    preferredSize_ = s;
    Node::setContentSize(s);
}

// An ordinary resize counts as a preferred size too, so the next frame does not undo it.
void Scale9Sprite::setContentSize(const Size& s) {
    preferredSet_ = true;
    preferredSize_ = s;
    Node::setContentSize(s);
}

Rect Scale9Sprite::getCenterRect() const {
    // Only an all-zero rectangle selects the thirds: a 90 x 60 image then gives (30, 20, 30, 20).
    if (capInsets_.size == Size::ZERO && capInsets_.origin == Vec2::ZERO)
        return Rect(originalSize_.width / 3, originalSize_.height / 3, originalSize_.width / 3,
                    originalSize_.height / 3);
    return capInsets_;
}

}  // namespace engine
