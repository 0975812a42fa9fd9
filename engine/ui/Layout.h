// Layout panel: a widget that places its children absolutely, in a column (top to bottom) or in a
// row (left to right), optionally clips them, and has a background colour or image.
#pragma once

#include <string>

#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

class Layout : public Widget {
  public:
    enum class Type { ABSOLUTE, VERTICAL, HORIZONTAL };
    enum class ClippingType { STENCIL, SCISSOR };
    enum class BackGroundColorType { NONE, SOLID, GRADIENT };

    static Layout* create();
    const char* kindName() const override { return "Layout"; }

    void setLayoutType(Type type);
    Type getLayoutType() const { return type_; }
    void setClippingEnabled(bool enabled) { clippingEnabled_ = enabled; }
    bool isClippingEnabled() const { return clippingEnabled_; }
    void setClippingType(ClippingType type) { clippingType_ = type; }
    ClippingType getClippingType() const { return clippingType_; }

    void setBackGroundColorType(BackGroundColorType type) { colorType_ = type; }
    BackGroundColorType getBackGroundColorType() const { return colorType_; }
    void setBackGroundColor(const Color3B& color) { bgColor_ = color; }
    void setBackGroundColor(const Color3B& start, const Color3B& end) {
        bgStart_ = start;
        bgEnd_ = end;
    }
    const Color3B& getBackGroundColor() const { return bgColor_; }
    const Color3B& getBackGroundStartColor() const { return bgStart_; }
    const Color3B& getBackGroundEndColor() const { return bgEnd_; }
    void setBackGroundColorOpacity(uint8_t o) { bgOpacity_ = o; }
    uint8_t getBackGroundColorOpacity() const { return bgOpacity_; }
    // The image is kept by name (a file, or a frame for PLIST).
    void setBackGroundImage(const std::string& file, TextureResType type = TextureResType::LOCAL);
    const std::string& getBackGroundImageFile() const { return bgImage_; }
    TextureResType getBackGroundImageResType() const { return bgImageType_; }
    void removeBackGroundImage() { bgImage_.clear(); }
    void setBackGroundImageScale9Enabled(bool enabled) { bgScale9_ = enabled; }
    bool isBackGroundImageScale9Enabled() const { return bgScale9_; }

    using Node::addChild;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // Places the children now by the layout type (absolute layouts leave them where they are).
    virtual void doLayout();
    // Children, size or type changed: lays out again.
    void requestDoLayout();
    void onEnter() override;

  protected:
    Layout();
    void onSizeChanged() override;
    void layoutVertical();
    void layoutHorizontal();

    Type type_ = Type::ABSOLUTE;
    bool clippingEnabled_ = false;
    ClippingType clippingType_ = ClippingType::STENCIL;
    BackGroundColorType colorType_ = BackGroundColorType::NONE;
    Color3B bgColor_, bgStart_, bgEnd_;
    uint8_t bgOpacity_ = 255;
    std::string bgImage_;
    TextureResType bgImageType_ = TextureResType::LOCAL;
    bool bgScale9_ = false;
    bool inLayout_ = false;
};

}  // namespace ui
}  // namespace engine
