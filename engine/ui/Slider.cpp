/*
 * Turns the x of a touch into a whole percent of the bar and reports it to the listener. Widget
 * decides whether a touch is taken; the overrides here call it first, then send the ball events
 * and update the percent. A percent from a touch is reported only when it changed, while
 * setPercent stores it silently. The content size, which follows the bar image by default, scales
 * both the touch position and the ball position.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/EventDispatcher.h"

namespace engine {
namespace ui {

Slider::Slider() = default;

Slider* Slider::create() {
    auto* s = new Slider();
    s->init();
    s->autorelease();
    return s;
}

bool Slider::init() {
    ignoreSize_ = true;
    setTouchEnabled(true);
    return true;
}

void Slider::loadBarTexture(const std::string& name, TextureResType type) {
    bar_.load(name, type);
    updateSizeFromContent(getVirtualRendererSize());
}

void Slider::loadProgressBarTexture(const std::string& name, TextureResType type) {
    progress_.load(name, type);
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed,
                                  const std::string& disabled, TextureResType type) {
    loadSlidBallTextureNormal(normal, type);
    loadSlidBallTexturePressed(pressed, type);
    loadSlidBallTextureDisabled(disabled, type);
}

void Slider::loadSlidBallTextureNormal(const std::string& name, TextureResType type) {
    ballNormal_.load(name, type);
}

void Slider::loadSlidBallTexturePressed(const std::string& name, TextureResType type) {
    ballPressed_.load(name, type);
}

void Slider::loadSlidBallTextureDisabled(const std::string& name, TextureResType type) {
    ballDisabled_.load(name, type);
}

void Slider::setScale9Enabled(bool enabled) {
    scale9_ = enabled;
    bar_.setScale9Enabled(enabled);
    progress_.setScale9Enabled(enabled);
    // Only switching on fixes the size; switching off leaves it fixed.
    if (enabled) ignoreContentAdaptWithSize(false);
}

void Slider::setMaxPercent(int max) {
    // At least 1, because getBallPosition divides by it. The percent is clamped again: 80 becomes
    // 50 when the maximum drops from 100 to 50.
    maxPercent_ = std::max(1, max);
    setPercent(percent_);
}

void Slider::setPercent(int percent) {
    percent_ = std::max(0, std::min(percent, maxPercent_));
}

Vec2 Slider::getBallPosition() const {
    const Size& s = getContentSize();
    return Vec2(s.width * static_cast<float>(percent_) / static_cast<float>(maxPercent_), s.height / 2);
}

int Slider::percentAt(const Vec2& worldPoint) const {
    float w = getContentSize().width;
    // Without a width there is nothing to divide by, so the percent stays.
    if (w <= 0) return percent_;
    float x = convertToNodeSpace(worldPoint).x;
    // Width 200 and maximum 100 turn x = 50 into 25; a drag past either end stops at 0 or the
    // maximum.
    float p = std::max(0.0f, std::min(1.0f, x / w)) * static_cast<float>(maxPercent_);
    return static_cast<int>(std::lround(p));
}

void Slider::emit(EventType t) {
    if (callback_) callback_(this, t);
}

void Slider::setPercentFromTouch(Touch* touch) {
    int p = percentAt(touch->getLocation());
    if (p == percent_) return;
    percent_ = p;
    emit(EventType::ON_PERCENTAGE_CHANGED);
}

bool Slider::onTouchBegan(Touch* touch, Event* event) {
    if (!Widget::onTouchBegan(touch, event)) return false;
    RefPtr<Slider> keep(this);
    // The press is reported before the percent change it may cause.
    emit(EventType::ON_SLIDEBALL_DOWN);
    setPercentFromTouch(touch);
    return true;
}

void Slider::onTouchMoved(Touch* touch, Event* event) {
    RefPtr<Slider> keep(this);
    Widget::onTouchMoved(touch, event);
    setPercentFromTouch(touch);
}

void Slider::onTouchEnded(Touch* touch, Event* event) {
    RefPtr<Slider> keep(this);
    Widget::onTouchEnded(touch, event);
    // Sent for a lift inside or outside the slider; the percent stays as the last move left it.
    emit(EventType::ON_SLIDEBALL_UP);
}

void Slider::onTouchCancelled(Touch* touch, Event* event) {
    RefPtr<Slider> keep(this);
    Widget::onTouchCancelled(touch, event);
    emit(EventType::ON_SLIDEBALL_CANCEL);
}

}  // namespace ui
}  // namespace engine
