/*
 * A push button that picks one of three images by its state and can carry a text title. Loading an
 * image, resizing or switching nine-slice mode leads to fitImages, which stretches the images to
 * the button's size in nine-slice mode. Without that mode the size can come from the normal image
 * or, if there is none, from the title. The title label is made on first use from the stored font,
 * size and colour.
 */
#include "engine/ui/Button.h"

namespace engine {
namespace ui {

Button::Button() = default;

Button* Button::create() {
    auto* b = new Button();
    b->init();
    b->autorelease();
    return b;
}

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       TextureResType type) {
    Button* b = create();
    b->loadTextures(normal, pressed, disabled, type);
    return b;
}

bool Button::init() {
    // A new button takes its size from its content until a caller or nine-slice mode decides
    // otherwise.
    ignoreSize_ = true;
    setTouchEnabled(true);
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type) {
    loadTextureNormal(normal, type);
    loadTexturePressed(pressed, type);
    loadTextureDisabled(disabled, type);
}

void Button::loadTextureNormal(const std::string& name, TextureResType type) {
    normal_.load(name, type);
    fitImages();
    // Only the normal image sets the button's size; the pressed and disabled loaders leave it
    // alone.
    updateSizeFromContent(getVirtualRendererSize());
}

void Button::loadTexturePressed(const std::string& name, TextureResType type) {
    pressed_.load(name, type);
    fitImages();
}

void Button::loadTextureDisabled(const std::string& name, TextureResType type) {
    disabled_.load(name, type);
    fitImages();
}

// Falls back to the normal image when the state has no image of its own, so a button with one
// picture works in all states. The result may still be unloaded, as on a button with only a title.
const WidgetImage& Button::getShownImage() const {
    if (state_ == State::PRESSED && pressed_.isLoaded()) return pressed_;
    if (state_ == State::DISABLED && disabled_.isLoaded()) return disabled_;
    return normal_;
}

// Applies the mode to all three images, so a state change doesn't switch between stretched and
// plain drawing. Turning it off leaves ignoreSize_ false, so the button stays at customSize_ until
// ignoreContentAdaptWithSize(true) is called.
void Button::setScale9Enabled(bool enabled) {
    scale9_ = enabled;
    for (WidgetImage* i : {&normal_, &pressed_, &disabled_}) i->setScale9Enabled(enabled);
    // a stretched button keeps the size it is given
    if (enabled) ignoreSize_ = false;
    // The qualified call goes straight to Node's version, past overrides in derived classes.
    // fitImages has to follow, as it reads the new content size.
    Node::setContentSize(ignoreSize_ ? getVirtualRendererSize() : customSize_);
    fitImages();
}

void Button::setCapInsets(const Rect& insets) {
    for (WidgetImage* i : {&normal_, &pressed_, &disabled_}) i->setCapInsets(insets);
}

// Does nothing for plain images, which aren't stretched.
void Button::fitImages() {
    if (!scale9_) return;
    for (WidgetImage* i : {&normal_, &pressed_, &disabled_}) i->setPreferredSize(getContentSize());
}

void Button::onSizeChanged() {
    fitImages();
}

void Button::ignoreContentAdaptWithSize(bool ignore) {
    // nine-slice buttons always keep their size
    Widget::ignoreContentAdaptWithSize(scale9_ ? false : ignore);
}

// The natural size: the normal image's, else the title's, else zero.
Size Button::getVirtualRendererSize() const {
    if (normal_.isLoaded()) return normal_.getOriginalSize();
    if (title_) return title_->getContentSize();
    return Size::ZERO;
}

void Button::onPressStateChangedToNormal() {
    state_ = State::NORMAL;
    rendererScale_ = 1;
}

void Button::onPressStateChangedToPressed() {
    state_ = State::PRESSED;
    // Set as an absolute value, so repeated presses don't add up: a zoomScale_ of 0.1 gives 1.1
    // each time. The other two states put it back to 1.
    rendererScale_ = zoomOnPress_ ? 1 + zoomScale_ : 1;
}

void Button::onPressStateChangedToDisabled() {
    state_ = State::DISABLED;
    rendererScale_ = 1;
}

// ------------------------------------------------------------------ title

void Button::ensureTitle() {
    if (title_) return;
    // Starts with the stored font, size and colour, so title setters called before any text exists
    // still take effect.
    title_ = Label::createWithSystemFont("", titleFont_, titleSize_);
    title_->setColor(titleColor_);
}

void Button::setTitleText(const std::string& text) {
    ensureTitle();
    title_->setString(text);
    // With a normal image loaded the title has no influence on the size; without one, the button
    // follows its text.
    if (!normal_.isLoaded()) updateSizeFromContent(getVirtualRendererSize());
}

std::string Button::getTitleText() const {
    return title_ ? title_->getString() : std::string();
}

void Button::setTitleColor(const Color3B& c) {
    titleColor_ = c;
    if (title_) title_->setColor(c);
}

Color3B Button::getTitleColor() const {
    return titleColor_;
}

void Button::setTitleFontSize(float size) {
    titleSize_ = size;
    if (title_) title_->setSystemFontSize(size);
}

float Button::getTitleFontSize() const {
    return titleSize_;
}

void Button::setTitleFontName(const std::string& name) {
    titleFont_ = name;
    if (title_) title_->setSystemFontName(name);
}

std::string Button::getTitleFontName() const {
    return titleFont_;
}

}  // namespace ui
}  // namespace engine
