// Nine-slice sprite: an image or sprite frame stretched to a preferred size around cap insets.
#pragma once

#include <string>

#include "engine/Sprite.h"

namespace engine {

class Scale9Sprite : public Node {
  public:
    static Scale9Sprite* create();
    // Null when the image cannot be loaded.
    static Scale9Sprite* create(const std::string& filename, const Rect& capInsets = Rect::ZERO);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name,
                                                   const Rect& capInsets = Rect::ZERO);
    const char* kindName() const override { return "Scale9Sprite"; }

    // Shows the frame; the content size becomes the frame's size unless a preferred size was set.
    bool setSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    bool setTexture(Texture2D* texture, const Rect& capInsets = Rect::ZERO);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    Sprite* getSprite() const { return sprite_.get(); }

    // The size the slices are stretched to; it is also the content size.
    void setPreferredSize(const Size& s);
    const Size& getPreferredSize() const { return preferredSize_; }
    void setContentSize(const Size& s) override;
    const Size& getOriginalSize() const { return originalSize_; }
    // Zero insets mean three equal slices each way.
    void setCapInsets(const Rect& r) { capInsets_ = r; }
    const Rect& getCapInsets() const { return capInsets_; }
    // The middle slice in the image's points.
    Rect getCenterRect() const;

  protected:
    Scale9Sprite();
    RefPtr<Sprite> sprite_;
    RefPtr<SpriteFrame> frame_;
    Size preferredSize_;
    Size originalSize_;
    Rect capInsets_;
    bool preferredSet_ = false;
};

}  // namespace engine
