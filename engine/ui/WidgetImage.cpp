/*
 * Resolves an image name to a sprite frame and turns that frame into a single renderer. load(),
 * clear() and a change of the nine-slice setting end in rebuild(), which drops both renderers and
 * makes one again from the frame. Fetch the renderer again after such a change.
 */
#include "engine/ui/WidgetImage.h"

#include "engine/Log.h"
#include "engine/Texture2D.h"

namespace engine {
namespace ui {

bool WidgetImage::load(const std::string& name, TextureResType type) {
    file_ = name;
    type_ = type;
    frame_.reset();
    if (name.empty()) {
        rebuild();
        return false;
    }
    if (type == TextureResType::PLIST) {
        frame_ = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        if (!frame_) log("widget: no sprite frame %s", name.c_str());
    } else if (Texture2D* t = TextureCache::getInstance()->addImage(name)) {
        frame_ = SpriteFrame::createWithTexture(t, Rect(Vec2::ZERO, t->getContentSize()));
    } else {
        log("widget: no image %s", name.c_str());
    }
    // Runs after a failed lookup too: with no frame, rebuild() only drops the old renderer, so the
    // previous image does not stay.
    rebuild();
    return isLoaded();
}

void WidgetImage::clear() {
    file_.clear();
    frame_.reset();
    rebuild();
}

Size WidgetImage::getOriginalSize() const {
    return frame_ ? frame_->getOriginalSize() : Size::ZERO;
}

void WidgetImage::setScale9Enabled(bool enabled) {
    if (enabled == scale9Enabled_) return;
    scale9Enabled_ = enabled;
    rebuild();
}

void WidgetImage::setCapInsets(const Rect& insets) {
    capInsets_ = insets;
    // Insets set before a nine-slice sprite exists are kept and handed over by rebuild().
    if (scale9_) scale9_->setCapInsets(insets);
}

void WidgetImage::setPreferredSize(const Size& size) {
    preferred_ = size;
    if (scale9_) scale9_->setPreferredSize(size);
}

Size WidgetImage::getDrawnSize() const {
    // Size::ZERO means no preferred size. A 20x20 frame with 100x40 preferred gives 100x40, or
    // 20x20 without nine-slice.
    if (scale9_ && preferred_ != Size::ZERO) return preferred_;
    return getOriginalSize();
}

Node* WidgetImage::getRenderer() const {
    if (scale9_) return scale9_.get();
    return sprite_.get();
}

void WidgetImage::rebuild() {
    sprite_.reset();
    scale9_.reset();
    if (!frame_) return;
    if (scale9Enabled_) {
        scale9_ = Scale9Sprite::createWithSpriteFrame(frame_.get(), capInsets_);
        if (scale9_ && preferred_ != Size::ZERO) scale9_->setPreferredSize(preferred_);
    } else {
        sprite_ = Sprite::createWithSpriteFrame(frame_.get());
    }
}

}  // namespace ui
}  // namespace engine
