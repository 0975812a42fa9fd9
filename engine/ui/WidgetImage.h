// One image of a widget (a file or a frame of the sprite-frame cache), kept as a renderer that is
// not a child of the widget: a sprite, or a nine-slice sprite stretched to the widget's size.
#pragma once

#include <string>

#include "engine/Ref.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

class WidgetImage {
  public:
    // An empty name clears the image; a file or frame that cannot be found clears it too (with a
    // log line) and gives false.
    bool load(const std::string& name, TextureResType type);
    void clear();
    bool isLoaded() const { return frame_.get() != nullptr; }
    const std::string& getFile() const { return file_; }
    TextureResType getResType() const { return type_; }
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    // The image's own size (zero without one).
    Size getOriginalSize() const;

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9Enabled_; }
    void setCapInsets(const Rect& insets);
    const Rect& getCapInsets() const { return capInsets_; }
    // The size drawn: the original size, or the stretched size for nine-slice images.
    void setPreferredSize(const Size& size);
    Size getDrawnSize() const;

    // The sprite, or the nine-slice sprite when enabled; null without an image.
    Node* getRenderer() const;
    Sprite* getSprite() const { return sprite_.get(); }
    Scale9Sprite* getScale9Sprite() const { return scale9_.get(); }

  private:
    void rebuild();
    std::string file_;
    TextureResType type_ = TextureResType::LOCAL;
    RefPtr<SpriteFrame> frame_;
    RefPtr<Sprite> sprite_;
    RefPtr<Scale9Sprite> scale9_;
    bool scale9Enabled_ = false;
    Rect capInsets_;
    Size preferred_;
};

}  // namespace ui
}  // namespace engine
