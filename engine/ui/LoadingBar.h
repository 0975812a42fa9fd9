// Loading bar: an image filled to a percent from the left or from the right.
#pragma once

#include <string>

#include "engine/ui/WidgetImage.h"

namespace engine {
namespace ui {

class LoadingBar : public Widget {
  public:
    enum class Direction { LEFT, RIGHT };

    static LoadingBar* create();
    static LoadingBar* create(const std::string& texture, float percent = 0,
                              TextureResType type = TextureResType::LOCAL);
    const char* kindName() const override { return "LoadingBar"; }

    void loadTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    const WidgetImage& getImage() const { return image_; }
    Node* getVirtualRenderer() const { return image_.getRenderer(); }
    // Clamped to 0..100 (not a number reads as 0).
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    // The filled part in the bar's space.
    Rect getFilledRect() const;

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return image_.isScale9Enabled(); }
    void setCapInsets(const Rect& insets) { image_.setCapInsets(insets); }
    Size getVirtualRendererSize() const override { return image_.getOriginalSize(); }

  protected:
    LoadingBar();
    bool init() override;
    void onSizeChanged() override;

    WidgetImage image_;
    float percent_ = 100;
    Direction direction_ = Direction::LEFT;
};

}  // namespace ui
}  // namespace engine
