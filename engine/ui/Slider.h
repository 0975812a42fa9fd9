// Slider: a bar, a progress bar over it and a ball; touching or dragging along the bar sets the
// percent from the touch's x and reports ON_PERCENTAGE_CHANGED.
#pragma once

#include <functional>
#include <string>

#include "engine/ui/WidgetImage.h"

namespace engine {
namespace ui {

// Keeps 0 <= percent_ <= maxPercent_ and maxPercent_ >= 1, so the ball stays within the bar's
// width and the division by the maximum is defined. Code that writes either field directly has to
// keep both rules.
class Slider : public Widget {
  public:
    enum class EventType { ON_PERCENTAGE_CHANGED, ON_SLIDEBALL_DOWN, ON_SLIDEBALL_UP, ON_SLIDEBALL_CANCEL };
    using ccSliderCallback = std::function<void(Ref*, EventType)>;

    // The result is autoreleased, so a caller who wants to keep it must retain it or add it to a
    // parent.
    static Slider* create();
    const char* kindName() const override { return "Slider"; }

    void loadBarTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadProgressBarTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed,
                              const std::string& disabled, TextureResType type = TextureResType::LOCAL);
    void loadSlidBallTextureNormal(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadSlidBallTexturePressed(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadSlidBallTextureDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);
    const WidgetImage& getBarImage() const { return bar_; }
    const WidgetImage& getProgressBarImage() const { return progress_; }
    const WidgetImage& getBallNormalImage() const { return ballNormal_; }
    const WidgetImage& getBallPressedImage() const { return ballPressed_; }
    const WidgetImage& getBallDisabledImage() const { return ballDisabled_; }

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9_; }

    // Clamped to 0..max percent; no event.
    void setPercent(int percent);
    int getPercent() const { return percent_; }
    void setMaxPercent(int max);
    int getMaxPercent() const { return maxPercent_; }
    // The ball's centre in the slider's space.
    Vec2 getBallPosition() const;
    // Holds a single listener: a second call replaces the first, and an empty function turns the
    // reports off.
    void addEventListener(ccSliderCallback callback) { callback_ = std::move(callback); }

    // Only the bar image counts for the size; the progress bar and the ball images have no
    // influence on it.
    Size getVirtualRendererSize() const override { return bar_.getOriginalSize(); }
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

  protected:
    Slider();
    bool init() override;
    // Takes a point in world space and returns the nearest whole percent without storing it.
    int percentAt(const Vec2& worldPoint) const;
    // Writes percent_ directly, which is within range because percentAt has already limited it,
    // and emits only on a change.
    void setPercentFromTouch(Touch* touch);
    void emit(EventType t);

    WidgetImage bar_, progress_, ballNormal_, ballPressed_, ballDisabled_;
    bool scale9_ = false;
    // Counted in steps of the maximum: with a maximum of 10, the value 5 is the middle of the bar.
    int percent_ = 0;
    int maxPercent_ = 100;
    ccSliderCallback callback_;
};

}  // namespace ui
}  // namespace engine
