/*
 * Loads the check box's five images and flips its selection in the release handler. The background
 * to show is not stored: it is worked out on request from the enabled, bright and highlighted
 * flags. A click changes the selection first and reports it afterwards.
 */
#include "engine/ui/CheckBox.h"

namespace engine {
namespace ui {

CheckBox::CheckBox() = default;

CheckBox* CheckBox::create() {
    auto* c = new CheckBox();
    // Init runs after the constructor because a virtual call made inside a constructor would not
    // reach an override in a derived class.
    c->init();
    c->autorelease();
    return c;
}

CheckBox* CheckBox::create(const std::string& backGround, const std::string& backGroundSelected,
                           const std::string& cross, const std::string& backGroundDisabled,
                           const std::string& frontCrossDisabled, TextureResType type) {
    CheckBox* c = create();
    c->loadTextures(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, type);
    return c;
}

bool CheckBox::init() {
    ignoreSize_ = true;
    setTouchEnabled(true);
    return true;
}

void CheckBox::loadTextures(const std::string& backGround, const std::string& backGroundSelected,
                            const std::string& cross, const std::string& backGroundDisabled,
                            const std::string& frontCrossDisabled, TextureResType type) {
    loadTextureBackGround(backGround, type);
    loadTextureBackGroundSelected(backGroundSelected, type);
    loadTextureFrontCross(cross, type);
    loadTextureBackGroundDisabled(backGroundDisabled, type);
    loadTextureFrontCrossDisabled(frontCrossDisabled, type);
}

void CheckBox::loadTextureBackGround(const std::string& name, TextureResType type) {
    backGround_.load(name, type);
    // Only the normal background is measured, so loading the other four images never resizes the
    // box.
    updateSizeFromContent(getVirtualRendererSize());
}

void CheckBox::loadTextureBackGroundSelected(const std::string& name, TextureResType type) {
    backGroundSelected_.load(name, type);
}

void CheckBox::loadTextureFrontCross(const std::string& name, TextureResType type) {
    cross_.load(name, type);
}

void CheckBox::loadTextureBackGroundDisabled(const std::string& name, TextureResType type) {
    backGroundDisabled_.load(name, type);
}

void CheckBox::loadTextureFrontCrossDisabled(const std::string& name, TextureResType type) {
    crossDisabled_.load(name, type);
}

const WidgetImage& CheckBox::getShownBackGround() const {
    // The disabled look wins over the pressed one. Each look needs its image loaded, so a disabled
    // box without a disabled image falls through, at last to the normal background.
    if ((!enabled_ || !bright_) && backGroundDisabled_.isLoaded()) return backGroundDisabled_;
    if (highlighted_ && backGroundSelected_.isLoaded()) return backGroundSelected_;
    return backGround_;
}

void CheckBox::releaseUpEvent() {
    // Holds a reference to the box so that it outlives a listener that drops the last other one.
    RefPtr<CheckBox> keep(this);
    Widget::releaseUpEvent();
    // Flipped before the callback, so a listener that asks isSelected() gets the value that
    // matches its event.
    selected_ = !selected_;
    if (callback_) callback_(this, selected_ ? EventType::SELECTED : EventType::UNSELECTED);
}

}  // namespace ui
}  // namespace engine
