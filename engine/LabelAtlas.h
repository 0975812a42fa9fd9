// A text drawn from a character atlas: fixed cells of one image, one cell per byte.
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/Texture2D.h"

namespace engine {

class LabelAtlas : public Node {
  public:
    static LabelAtlas* create();
    // Null when the image cannot be loaded.
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth,
                              int itemHeight, int startCharMap);
    // A ".plist" configuration naming "textureFilename", "itemWidth", "itemHeight", "firstChar".
    static LabelAtlas* create(const std::string& text, const std::string& fntFile);
    const char* kindName() const override { return "LabelAtlas"; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    Texture2D* getTexture() const { return texture_.get(); }
    int getItemWidth() const { return itemWidth_; }
    int getItemHeight() const { return itemHeight_; }
    int getStartChar() const { return startChar_; }

  private:
    LabelAtlas() = default;
    void initAtlas(const std::string& text, Texture2D* t, int w, int h, int start);
    std::string text_;
    RefPtr<Texture2D> texture_;
    int itemWidth_ = 0, itemHeight_ = 0, startChar_ = 0;
};

}  // namespace engine
