// Button: normal, pressed and disabled images (the pressed and disabled looks fall back to the
// normal image), an optional title, and a zoom while pressed. Its size follows the normal image
// unless nine-slice stretching or a fixed size is on.
#pragma once

#include <string>

#include "engine/Label.h"
#include "engine/ui/WidgetImage.h"

namespace engine {
namespace ui {

class Button : public Widget {
  public:
    enum class State { NORMAL, PRESSED, DISABLED };

    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "", TextureResType type = TextureResType::LOCAL);
    const char* kindName() const override { return "Button"; }

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);
    const WidgetImage& getNormalImage() const { return normal_; }
    const WidgetImage& getPressedImage() const { return pressed_; }
    const WidgetImage& getDisabledImage() const { return disabled_; }
    Node* getRendererNormal() const { return normal_.getRenderer(); }
    Node* getRendererClicked() const { return pressed_.getRenderer(); }
    Node* getRendererDisabled() const { return disabled_.getRenderer(); }
    // The look shown now, and the image that shows it.
    State getState() const { return state_; }
    const WidgetImage& getShownImage() const;

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9_; }
    void setCapInsets(const Rect& insets);

    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleColor(const Color3B& c);
    Color3B getTitleColor() const;
    void setTitleFontSize(float size);
    float getTitleFontSize() const;
    void setTitleFontName(const std::string& name);
    std::string getTitleFontName() const;
    // Null until a title is set.
    Label* getTitleRenderer() const { return title_.get(); }

    void setPressedActionEnabled(bool enabled) { zoomOnPress_ = enabled; }
    bool isPressedActionEnabled() const { return zoomOnPress_; }
    void setZoomScale(float scale) { zoomScale_ = scale; }
    float getZoomScale() const { return zoomScale_; }
    // The scale the pressed look is drawn at (1 unless zooming while pressed).
    float getRendererScale() const { return rendererScale_; }

    Size getVirtualRendererSize() const override;
    void ignoreContentAdaptWithSize(bool ignore) override;

  protected:
    Button();
    bool init() override;
    void onSizeChanged() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void ensureTitle();
    void fitImages();

    WidgetImage normal_, pressed_, disabled_;
    State state_ = State::NORMAL;
    bool scale9_ = false;
    RefPtr<Label> title_;
    std::string titleFont_ = "arial";
    float titleSize_ = 14;
    Color3B titleColor_;
    bool zoomOnPress_ = false;
    float zoomScale_ = 0.1f;
    float rendererScale_ = 1;
};

}  // namespace ui
}  // namespace engine
