// Menus and their items: image, sprite, font, atlas-font, label and toggle items. A menu is a
// touch-enabled layer that selects the item under a touch and activates it when the touch ends on it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

namespace engine {

// Holds the state shared by the item kinds: a callback and two independent flags, selected and
// enabled. As a Node it is positioned and ordered like other children.
class MenuItem : public Node {
  public:
    using Callback = std::function<void(Ref*)>;
    static MenuItem* create(Callback callback = nullptr);
    const char* kindName() const override { return "MenuItem"; }

    // Replaces the stored function, moving it in; an empty one is accepted and leaves the item
    // without a callback.
    void setCallback(Callback c) { callback_ = std::move(c); }
    // Runs the callback when enabled.
    virtual void activate();
    // The base versions only record the state. isSelected() reads selected_, so an override has to
    // keep that flag current, for instance by calling this version.
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    // Virtual because subclasses also change their look here. The flag starts true.
    virtual void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    // In the parent's space.
    Rect rect() const;

  protected:
    // Protected, so outside code obtains items through the create functions.
    MenuItem();
    Callback callback_;
    bool selected_ = false, enabled_ = true;
};

// The label is held as a plain Node, so other node kinds than Label can serve; text calls need a
// Label inside.
class MenuItemLabel : public MenuItem {
  public:
    static MenuItemLabel* create(Node* label, Callback callback = nullptr);
    const char* kindName() const override { return "MenuItemLabel"; }
    Node* getLabel() const { return label_; }
    void setLabel(Node* label);
    // For a Label inside: its text.
    void setString(const std::string& text);
    // Stores the color and nothing else; the label is not recolored by this call.
    void setDisabledColor(const Color3B& c) { disabledColor_ = c; }
    const Color3B& getDisabledColor() const { return disabledColor_; }
    void setEnabled(bool e) override;

  protected:
    MenuItemLabel() = default;
    Node* label_ = nullptr;  // a child
    Color3B disabledColor_{126, 126, 126};
    Color3B colorBackup_;
};

// Font settings exist twice: the static pair holds the defaults, while fontName_ and fontSize_
// belong to one item and are changed through the Obj methods.
class MenuItemFont : public MenuItemLabel {
  public:
    static MenuItemFont* create(const std::string& text, Callback callback = nullptr);
    const char* kindName() const override { return "MenuItemFont"; }
    // Process-wide defaults for items created afterwards.
    static void setFontName(const std::string& name);
    static const std::string& getFontName();
    static void setFontSize(int size);
    static int getFontSize();
    void setFontNameObj(const std::string& name);
    void setFontSizeObj(int size);
    const std::string& getFontNameObj() const { return fontName_; }
    int getFontSizeObj() const { return fontSize_; }

  private:
    MenuItemFont() = default;
    std::string fontName_;
    int fontSize_ = 0;
};

// Adds only its own way of being created; label handling and the disabled color come from
// MenuItemLabel.
class MenuItemAtlasFont : public MenuItemLabel {
  public:
    // Null when the image cannot be loaded.
    static MenuItemAtlasFont* create(const std::string& text, const std::string& charMapFile, int itemWidth,
                                     int itemHeight, char startCharMap, Callback callback = nullptr);
    const char* kindName() const override { return "MenuItemAtlasFont"; }

  private:
    MenuItemAtlasFont() = default;
};

// Keeps up to three alternative nodes, one per state. It overrides the state methods because each
// change can alter which one shows.
class MenuItemSprite : public MenuItem {
  public:
    // Only the normal node has no default; the other two may be left out as null.
    static MenuItemSprite* create(Node* normal, Node* selected = nullptr, Node* disabled = nullptr,
                                  Callback callback = nullptr);
    const char* kindName() const override { return "MenuItemSprite"; }
    void setNormalImage(Node* n);
    void setSelectedImage(Node* n);
    void setDisabledImage(Node* n);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }
    void selected() override;
    void unselected() override;
    void setEnabled(bool e) override;

  protected:
    MenuItemSprite() = default;
    // Takes the slot by reference, so the same code can repoint normal_, selectedImage_ or
    // disabled_.
    void replaceImage(Node*& slot, Node* n);
    void updateImagesVisibility();
    Node *normal_ = nullptr, *selectedImage_ = nullptr, *disabled_ = nullptr;  // children
};

class MenuItemImage : public MenuItemSprite {
  public:
    static MenuItemImage* create();
    // From image files; a missing normal image gives null.
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage = "",
                                 const std::string& disabledImage = "", Callback callback = nullptr);
    const char* kindName() const override { return "MenuItemImage"; }

  private:
    MenuItemImage() = default;
};

// Groups several items into one, with index_ naming the current one. The sub-items sit in a
// separate list, each with a reference of its own.
class MenuItemToggle : public MenuItem {
  public:
    static MenuItemToggle* createWithCallback(Callback callback, const std::vector<MenuItem*>& items = {});
    const char* kindName() const override { return "MenuItemToggle"; }
    void addSubItem(MenuItem* item);
    // Refers to the live list, so its contents change with later addSubItem calls.
    const std::vector<MenuItem*>& getSubItems() const { return items_; }
    void setSelectedIndex(unsigned index);
    // Starts at 0 even while the list is empty, so the index alone does not prove that an item
    // exists.
    unsigned getSelectedIndex() const { return index_; }
    MenuItem* getSelectedItem() const;
    // Moves to the next sub-item, then runs the callback.
    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool e) override;
    // A vector of raw pointers releases nothing by itself, so the references held in items_ need
    // this destructor.
    ~MenuItemToggle() override;

  private:
    MenuItemToggle() = default;
    std::vector<MenuItem*> items_;  // retained
    unsigned index_ = 0;
};

// State for the touch in progress lives in tracking_ and selected_. selected_ is a plain pointer
// that holds no reference by itself, so removing an item during a touch has to take it into
// account.
class Menu : public Layer {
  public:
    static Menu* create();
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    const char* kindName() const override { return "Menu"; }
    // Changes the menu's own flag; the enabled flags of the items stay as they are.
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    void alignItemsVertically(float padding = 5);
    void alignItemsHorizontally(float padding = 5);
    MenuItem* getSelectedItem() const { return selected_; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;
    // Node's removal by tag, by name, of all children and from the parent all end in this virtual
    // call, so the override sees each of them. The default argument is repeated because C++ takes
    // it from the static type.
    void removeChild(Node* child, bool cleanup = true) override;

  private:
    Menu();
    MenuItem* itemForTouch(Touch* touch) const;
    bool enabled_ = true;
    bool tracking_ = false;
    MenuItem* selected_ = nullptr;
};

}  // namespace engine
