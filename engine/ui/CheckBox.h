// Check box: a background (normal, selected-while-pressed, disabled) and a cross shown while
// selected; a click toggles it and reports SELECTED or UNSELECTED.
#pragma once

#include <functional>
#include <string>

#include "engine/ui/WidgetImage.h"

namespace engine {
namespace ui {

// Keeps five image slots and one selection flag. The flag is independent of the images: a box with
// no cross image loaded can still be selected and still reports its events.
class CheckBox : public Widget {
  public:
    enum class EventType { SELECTED, UNSELECTED };
    using ccCheckBoxCallback = std::function<void(Ref*, EventType)>;

    static CheckBox* create();
    // One resource type applies to all five names, so a box that mixes files and sheet frames has
    // to use the single loaders below.
    static CheckBox* create(const std::string& backGround, const std::string& backGroundSelected,
                            const std::string& cross, const std::string& backGroundDisabled,
                            const std::string& frontCrossDisabled,
                            TextureResType type = TextureResType::LOCAL);
    const char* kindName() const override { return "CheckBox"; }

    void loadTextures(const std::string& backGround, const std::string& backGroundSelected,
                      const std::string& cross, const std::string& backGroundDisabled,
                      const std::string& frontCrossDisabled, TextureResType type = TextureResType::LOCAL);
    void loadTextureBackGround(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTextureBackGroundSelected(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTextureFrontCross(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTextureBackGroundDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTextureFrontCrossDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);
    // These getters return references to the box's own members, so they must not be used after the
    // box is gone. A later load on the same slot shows through them.
    const WidgetImage& getBackGroundImage() const { return backGround_; }
    const WidgetImage& getBackGroundSelectedImage() const { return backGroundSelected_; }
    const WidgetImage& getFrontCrossImage() const { return cross_; }
    const WidgetImage& getBackGroundDisabledImage() const { return backGroundDisabled_; }
    const WidgetImage& getFrontCrossDisabledImage() const { return crossDisabled_; }
    // The background and cross shown now (the cross only while selected).
    const WidgetImage& getShownBackGround() const;
    // Follows the selection alone: a disabled or pressed box still counts its cross as shown.
    bool isCrossShown() const { return selected_; }

    // Sets the state without an event.
    void setSelected(bool selected) { selected_ = selected; }
    bool isSelected() const { return selected_; }
    // There is one listener slot. A second call replaces the first listener, and an empty function
    // turns reporting off.
    void addEventListener(ccCheckBoxCallback callback) { callback_ = std::move(callback); }

    // The natural size comes from the normal background, whichever background is shown, so
    // pressing or disabling the box does not change it.
    Size getVirtualRendererSize() const override { return backGround_.getOriginalSize(); }

  protected:
    CheckBox();
    bool init() override;
    // The only place where the box reports an event; setSelected changes the same flag silently.
    void releaseUpEvent() override;

    WidgetImage backGround_, backGroundSelected_, cross_, backGroundDisabled_, crossDisabled_;
    bool selected_ = false;
    // May be empty, so it is tested before each call.
    ccCheckBoxCallback callback_;
};

}  // namespace ui
}  // namespace engine
