/*
 * Implements menu items and the menu that turns touches into activations. The menu finds the item
 * under a touch, highlights it while the finger is over it, and activates it on release; each item
 * kind overrides the selected, unselected, enabled or activate steps to change its look before the
 * base class runs the callback. Items built around a label or image take their content size from
 * it, and that size is what the hit test uses. The menu follows one touch at a time, through
 * tracking_ and selected_.
 */
#include "engine/Menu.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/LabelAtlas.h"

namespace engine {

// ---------------------------------------------------------------- MenuItem

MenuItem::MenuItem() {
    // Centred, so that a position names the item's middle, which the align methods of Menu rely
    // on.
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

MenuItem* MenuItem::create(Callback callback) {
    auto* m = new MenuItem();
    m->init();
    m->callback_ = std::move(callback);
    m->autorelease();
    return m;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // Holds the item through the call, since the callback may remove it from its menu and drop the
    // last other reference.
    RefPtr<MenuItem> keep(this);
    Callback cb = callback_;  // the callback may replace itself
    cb(this);
}

// In the parent's coordinates and without scale: a 100 × 40 item with a centred anchor at (200,
// 100) gives origin (150, 80).
Rect MenuItem::rect() const {
    Vec2 ap = getAnchorPointInPoints();
    return Rect(position_.x - ap.x, position_.y - ap.y, contentSize_.width, contentSize_.height);
}

// ---------------------------------------------------------------- MenuItemLabel

MenuItemLabel* MenuItemLabel::create(Node* label, Callback callback) {
    auto* m = new MenuItemLabel();
    m->init();
    m->callback_ = std::move(callback);
    m->setLabel(label);
    m->autorelease();
    return m;
}

void MenuItemLabel::setLabel(Node* label) {
    if (label_) removeChild(label_, true);
    label_ = nullptr;
    if (!label) return;
    addChild(label);
    // If the label did not end up as a child here, label_ stays null, so it is not left pointing
    // at a node the item does not hold.
    if (label->getParent() != this) return;
    label_ = label;
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(Vec2::ZERO);
    setContentSize(label->getContentSize());
}

void MenuItemLabel::setString(const std::string& text) {
    if (auto* l = dynamic_cast<Label*>(label_)) {
        l->setString(text);
    } else if (auto* a = dynamic_cast<LabelAtlas*>(label_)) {
        a->setString(text);
    }
    // The new text may be wider or narrower, and the touch area has to follow it.
    if (label_) setContentSize(label_->getContentSize());
}

void MenuItemLabel::setEnabled(bool e) {
    // Acts only on a real change of state; disabling twice would otherwise save the disabled
    // colour as the backup and lose the original.
    if (e != enabled_ && label_) {
        if (!e) {
            colorBackup_ = label_->getColor();
            label_->setColor(disabledColor_);
        } else {
            label_->setColor(colorBackup_);
        }
    }
    MenuItem::setEnabled(e);
}

// ---------------------------------------------------------------- MenuItemFont

namespace {
// Defaults for items created later. Each item copies them at creation, so changing them leaves
// existing items alone.
std::string g_menuFontName = "arial";
int g_menuFontSize = 32;
}  // namespace

void MenuItemFont::setFontName(const std::string& name) {
    g_menuFontName = name;
}
const std::string& MenuItemFont::getFontName() {
    return g_menuFontName;
}
void MenuItemFont::setFontSize(int size) {
    g_menuFontSize = size;
}
int MenuItemFont::getFontSize() {
    return g_menuFontSize;
}

MenuItemFont* MenuItemFont::create(const std::string& text, Callback callback) {
    auto* m = new MenuItemFont();
    m->init();
    m->callback_ = std::move(callback);
    m->fontName_ = g_menuFontName;
    m->fontSize_ = g_menuFontSize;
    m->setLabel(Label::createWithSystemFont(text, m->fontName_, static_cast<float>(m->fontSize_)));
    m->autorelease();
    return m;
}

// Changes this item only, then takes over the label's new size so that the touch area still fits.
void MenuItemFont::setFontNameObj(const std::string& name) {
    fontName_ = name;
    if (auto* l = dynamic_cast<Label*>(label_)) {
        l->setSystemFontName(name);
        setContentSize(l->getContentSize());
    }
}

void MenuItemFont::setFontSizeObj(int size) {
    fontSize_ = size;
    if (auto* l = dynamic_cast<Label*>(label_)) {
        l->setSystemFontSize(static_cast<float>(size));
        setContentSize(l->getContentSize());
    }
}

// ---------------------------------------------------------------- MenuItemAtlasFont

MenuItemAtlasFont* MenuItemAtlasFont::create(const std::string& text, const std::string& charMapFile,
                                             int itemWidth, int itemHeight, char startCharMap,
                                             Callback callback) {
    // Created first, so that a failed load returns before an item is allocated. The cast keeps
    // start characters above 127 from turning negative where char is signed.
    LabelAtlas* atlas = LabelAtlas::create(text, charMapFile, itemWidth, itemHeight,
                                           static_cast<unsigned char>(startCharMap));
    if (!atlas) return nullptr;
    auto* m = new MenuItemAtlasFont();
    m->init();
    m->callback_ = std::move(callback);
    m->setLabel(atlas);
    m->autorelease();
    return m;
}

// ---------------------------------------------------------------- MenuItemSprite

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback callback) {
    auto* m = new MenuItemSprite();
    m->init();
    m->callback_ = std::move(callback);
    m->setNormalImage(normal);
    m->setSelectedImage(selected);
    m->setDisabledImage(disabled);
    m->autorelease();
    return m;
}

// Works on any of the three image slots through the reference. A node that already has a parent is
// refused and the old image stays; null empties the slot.
void MenuItemSprite::replaceImage(Node*& slot, Node* n) {
    if (n == slot) return;
    if (n && n->getParent()) return;
    if (slot) removeChild(slot, true);
    slot = nullptr;
    if (!n) return;
    addChild(n);
    n->setAnchorPoint(Vec2::ZERO);
    slot = n;
}

void MenuItemSprite::setNormalImage(Node* n) {
    replaceImage(normal_, n);
    // Only the normal image sets the size, so the touch area does not change when another image is
    // shown.
    if (normal_) setContentSize(normal_->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* n) {
    replaceImage(selectedImage_, n);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* n) {
    replaceImage(disabled_, n);
    updateImagesVisibility();
}

// Shows one image at most, with the normal one as fallback. A disabled item without a disabled
// image shows the normal image even while selected, because the selected image also requires
// enabled_.
void MenuItemSprite::updateImagesVisibility() {
    Node* shown = normal_;
    if (!enabled_ && disabled_) shown = disabled_;
    if (enabled_ && selected_ && selectedImage_) shown = selectedImage_;
    for (Node* n : {normal_, selectedImage_, disabled_})
        if (n) n->setVisible(n == shown);
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}
void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}
void MenuItemSprite::setEnabled(bool e) {
    MenuItem::setEnabled(e);
    // Runs after the base call, as the choice of image reads the enabled_ value just set.
    updateImagesVisibility();
}

MenuItemImage* MenuItemImage::create() {
    auto* m = new MenuItemImage();
    m->init();
    m->autorelease();
    return m;
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, Callback callback) {
    // The normal image is required. If one of the others fails to load, its slot stays empty and
    // the normal image is shown instead.
    Sprite* normal = Sprite::create(normalImage);
    if (!normal) return nullptr;
    MenuItemImage* m = create();
    m->callback_ = std::move(callback);
    m->setNormalImage(normal);
    if (!selectedImage.empty()) m->setSelectedImage(Sprite::create(selectedImage));
    if (!disabledImage.empty()) m->setDisabledImage(Sprite::create(disabledImage));
    return m;
}

// ---------------------------------------------------------------- MenuItemToggle

MenuItemToggle* MenuItemToggle::createWithCallback(Callback callback, const std::vector<MenuItem*>& items) {
    auto* m = new MenuItemToggle();
    m->init();
    m->callback_ = std::move(callback);
    for (MenuItem* i : items) m->addSubItem(i);
    m->autorelease();
    return m;
}

MenuItemToggle::~MenuItemToggle() {
    // Balances the retain in addSubItem.
    for (MenuItem* i : items_) i->release();
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item || std::find(items_.begin(), items_.end(), item) != items_.end()) return;
    // Only the selected item is a child of the toggle, so the others need this reference to stay
    // alive while they are not shown.
    item->retain();
    items_.push_back(item);
    // The first item becomes visible at once and gives the toggle its size.
    if (items_.size() == 1) setSelectedIndex(0);
}

void MenuItemToggle::setSelectedIndex(unsigned index) {
    if (index >= items_.size()) return;
    // Detached without cleanup, because the item remains in items_ and may be selected again.
    if (MenuItem* old = getSelectedItem())
        if (old->getParent() == this) removeChild(old, false);
    index_ = index;
    MenuItem* item = items_[index_];
    if (item->getParent()) return;
    addChild(item);
    Size s = item->getContentSize();
    setContentSize(s);
    // Items are anchored at their centre, so half the size makes the item fill the toggle exactly.
    item->setPosition(Vec2(s.width / 2, s.height / 2));
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return index_ < items_.size() ? items_[index_] : nullptr;
}

void MenuItemToggle::activate() {
    if (!enabled_) return;
    // Advances before the callback runs, so the callback sees the new choice. The modulo wraps
    // around: with two items, index 1 goes to (1 + 1) % 2 = 0.
    if (!items_.empty()) setSelectedIndex((index_ + 1) % static_cast<unsigned>(items_.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* i = getSelectedItem()) i->selected();
}
void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* i = getSelectedItem()) i->unselected();
}
void MenuItemToggle::setEnabled(bool e) {
    MenuItem::setEnabled(e);
    // Reaches the hidden items too, so that one shown later has the same state as the toggle.
    for (MenuItem* i : items_) i->setEnabled(e);
}

// ---------------------------------------------------------------- Menu

Menu::Menu() {
    Size win = Director::getInstance()->getWinSize();
    // The align methods spread items around the menu's origin, so this default places an aligned
    // menu about the middle of the window.
    setPosition(Vec2(win.width / 2, win.height / 2));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

Menu* Menu::create() {
    return createWithArray({});
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* m = new Menu();
    m->init();
    m->setTouchEnabled(true);
    for (MenuItem* i : items) m->addChild(i);
    m->autorelease();
    return m;
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
    const auto& kids = getChildren();
    // Goes backwards so that, where items overlap, the later child wins.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // Testing in the item's own space takes its scale and rotation into account, which rect()
        // does not.
        Vec2 local = item->convertToNodeSpace(touch->getLocation());
        Size s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

// Claims the touch only when it hits an item. A second touch is refused while one is tracked, and
// a hidden ancestor blocks the menu even if its own visible_ is set.
bool Menu::onTouchBegan(Touch* touch, Event*) {
    if (tracking_ || !visible_ || !enabled_) return false;
    for (Node* p = parent_; p; p = p->getParent())
        if (!p->isVisible()) return false;
    selected_ = itemForTouch(touch);
    if (!selected_) return false;
    tracking_ = true;
    selected_->selected();
    return true;
}

// Sliding off clears the highlight, and sliding onto any enabled item highlights that one, so the
// item activated may differ from the one first touched.
void Menu::onTouchMoved(Touch* touch, Event*) {
    MenuItem* now = itemForTouch(touch);
    if (now == selected_) return;
    if (selected_) selected_->unselected();
    selected_ = now;
    if (selected_) selected_->selected();
}

void Menu::onTouchEnded(Touch*, Event*) {
    tracking_ = false;
    if (!selected_) return;
    // Keeps the item alive should its callback remove it or the whole menu; no member of the menu
    // is used after activate.
    RefPtr<MenuItem> item(selected_);
    // Must precede activate: a toggle forwards this to its current sub-item, and activating first
    // would switch items and leave the old one highlighted.
    item->unselected();
    item->activate();
}

// Ends the tracking and the highlight without activating anything.
void Menu::onTouchCancelled(Touch*, Event*) {
    tracking_ = false;
    if (selected_) selected_->unselected();
}

void Menu::onExit() {
    // A menu leaving the stage in mid-touch drops the highlight and the tracking, since a
    // tracking_ left set would make onTouchBegan refuse later touches.
    if (tracking_) {
        if (selected_) selected_->unselected();
        tracking_ = false;
    }
    Layer::onExit();
}

void Menu::removeChild(Node* child, bool cleanup) {
    // Forgets the item before it goes, so that the end of a running touch neither unselects nor
    // activates a removed child.
    if (child == selected_) selected_ = nullptr;
    Layer::removeChild(child, cleanup);
}

void Menu::alignItemsVertically(float padding) {
    // Starts at minus one padding because the loop adds one per child, while gaps lie only between
    // them. Heights 20 and 30 with padding 10 give 60, so the first child is centred at y = 20 and
    // the second at -15.
    float height = -padding;
    for (Node* c : getChildren()) height += c->getContentSize().height * c->getScaleY() + padding;
    float y = height / 2;
    for (Node* c : getChildren()) {
        float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(Vec2(0, y - h / 2));
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    // The same scheme from left to right: widths 40 and 60 with padding 10 total 110, which puts
    // the centres at x = -35 and 25.
    float width = -padding;
    for (Node* c : getChildren()) width += c->getContentSize().width * c->getScaleX() + padding;
    float x = -width / 2;
    for (Node* c : getChildren()) {
        float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(Vec2(x + w / 2, 0));
        x += w + padding;
    }
}

}  // namespace engine
