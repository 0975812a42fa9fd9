// Image view: one image (file or sheet frame), optionally nine-slice stretched to the view's size.
#pragma once

#include <string>

#include "engine/ui/WidgetImage.h"

namespace engine {
namespace ui {

class ImageView : public Widget {
  public:
    static ImageView* create();
    static ImageView* create(const std::string& name, TextureResType type = TextureResType::LOCAL);
    const char* kindName() const override { return "ImageView"; }

    void loadTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    const WidgetImage& getImage() const { return image_; }
    Node* getVirtualRenderer() const { return image_.getRenderer(); }
    // A part of the image (not for nine-slice images).
    void setTextureRect(const Rect& rect);
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return image_.isScale9Enabled(); }
    void setCapInsets(const Rect& insets) { image_.setCapInsets(insets); }
    Size getVirtualRendererSize() const override;

  protected:
    ImageView();
    bool init() override;
    void onSizeChanged() override;

    WidgetImage image_;
    Rect textureRect_;
};

}  // namespace ui
}  // namespace engine
