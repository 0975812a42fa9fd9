/*
 * Keeps a bar's percentage and works out which part of it is filled. The size comes from the image
 * until nine-slice is turned on, after which the image is stretched to the bar.
 */
#include "engine/ui/LoadingBar.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace ui {

LoadingBar::LoadingBar() = default;

LoadingBar* LoadingBar::create() {
    auto* l = new LoadingBar();
    l->init();
    l->autorelease();
    return l;
}

LoadingBar* LoadingBar::create(const std::string& texture, float percent, TextureResType type) {
    LoadingBar* l = create();
    l->loadTexture(texture, type);
    l->setPercent(percent);
    return l;
}

bool LoadingBar::init() {
    ignoreSize_ = true;
    return true;
}

void LoadingBar::loadTexture(const std::string& name, TextureResType type) {
    image_.load(name, type);
    updateSizeFromContent(getVirtualRendererSize());
    onSizeChanged();
}

void LoadingBar::setPercent(float percent) {
    // Not a number needs its own test, because the min and max calls would turn it into 100, a
    // full bar.
    percent_ = std::isnan(percent) ? 0 : std::max(0.0f, std::min(100.0f, percent));
}

Rect LoadingBar::getFilledRect() const {
    const Size& s = getContentSize();
    float w = s.width * percent_ / 100;
    // A bar 200 wide at 25 percent fills 50: from x 0 when filling from the left, from x 150 when
    // filling from the right.
    return direction_ == Direction::LEFT ? Rect(0, 0, w, s.height) : Rect(s.width - w, 0, w, s.height);
}

void LoadingBar::setScale9Enabled(bool enabled) {
    image_.setScale9Enabled(enabled);
    // Turning nine-slice off again does not restore content sizing.
    if (enabled) ignoreContentAdaptWithSize(false);
    onSizeChanged();
}

void LoadingBar::onSizeChanged() {
    if (image_.isScale9Enabled()) image_.setPreferredSize(getContentSize());
}

}  // namespace ui
}  // namespace engine
