/*
 * Shows one image and keeps the view's size in step with it. By default the size comes from the
 * image, or from the part chosen with a texture rectangle; with nine-slice on, the image is
 * stretched to the view's size instead.
 */
#include "engine/ui/ImageView.h"

namespace engine {
namespace ui {

ImageView::ImageView() = default;

ImageView* ImageView::create() {
    auto* i = new ImageView();
    i->init();
    i->autorelease();
    return i;
}

ImageView* ImageView::create(const std::string& name, TextureResType type) {
    ImageView* i = create();
    i->loadTexture(name, type);
    return i;
}

bool ImageView::init() {
    ignoreSize_ = true;
    return true;
}

void ImageView::loadTexture(const std::string& name, TextureResType type) {
    image_.load(name, type);
    // Drops the part chosen for the previous image, which would otherwise still decide the size.
    textureRect_ = Rect::ZERO;
    updateSizeFromContent(getVirtualRendererSize());
    onSizeChanged();
}

void ImageView::setTextureRect(const Rect& rect) {
    // Needs a plain sprite, so the call does nothing for nine-slice or before an image is loaded.
    if (image_.isScale9Enabled() || !image_.getSprite()) return;
    textureRect_ = rect;
    image_.getSprite()->setTextureRect(rect);
    updateSizeFromContent(getVirtualRendererSize());
}

Size ImageView::getVirtualRendererSize() const {
    if (textureRect_.size != Size::ZERO) return textureRect_.size;
    return image_.getOriginalSize();
}

void ImageView::setScale9Enabled(bool enabled) {
    image_.setScale9Enabled(enabled);
    // Content sizing must end here, or the image would dictate the size it should stretch to.
    if (enabled) ignoreContentAdaptWithSize(false);
    onSizeChanged();
}

void ImageView::onSizeChanged() {
    if (image_.isScale9Enabled()) image_.setPreferredSize(getContentSize());
}

}  // namespace ui
}  // namespace engine
