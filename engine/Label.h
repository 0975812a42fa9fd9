// Text labels: system fonts, TrueType files, bitmap fonts and character maps. The content size
// follows the text, measured with the font (see Font.h).
#pragma once

#include <memory>
#include <string>

#include "engine/Font.h"
#include "engine/Node.h"
#include "engine/Texture2D.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12;
};

class Label : public Node {
  public:
    enum class LabelType { TTF, BMFONT, CHARMAP, STRING_TEXTURE };

    // An empty system-font label.
    static Label* create();
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    // Null when the font file is missing or not a font.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    // Null when the ".fnt" file is missing or unreadable.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::ZERO);
    // Cells of itemWidth × itemHeight from startChar on; null when the image cannot be loaded.
    static Label* createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                    int startCharMap);
    static Label* createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    const char* kindName() const override { return "Label"; }

    // The TrueType file that stands in for system fonts that are not font files themselves.
    static void setSystemFontFallback(const std::string& path);
    static const std::string& getSystemFontFallback();

    LabelType getLabelType() const { return type_; }
    virtual void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    int getStringLength() const;
    int getStringNumLines() const { return numLines_; }

    void setSystemFontName(const std::string& font);
    const std::string& getSystemFontName() const { return systemFont_; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return systemFontSize_; }
    void setTTFConfig(const TTFConfig& config);
    const TTFConfig& getTTFConfig() const { return ttf_; }
    const std::string& getBMFontFilePath() const { return bmFontPath_; }
    Texture2D* getCharMapTexture() const { return charMap_.get(); }
    int getItemWidth() const { return itemWidth_; }
    int getItemHeight() const { return itemHeight_; }
    int getStartChar() const { return startChar_; }

    void setDimensions(float width, float height);
    Size getDimensions() const { return Size(width_, height_); }
    void setWidth(float w) { setDimensions(w, height_); }
    void setHeight(float h) { setDimensions(width_, h); }
    void setMaxLineWidth(float w);
    float getMaxLineWidth() const { return maxLineWidth_; }
    void setAlignment(TextHAlignment h) { setHorizontalAlignment(h); }
    void setAlignment(TextHAlignment h, TextVAlignment v) {
        hAlign_ = h;
        vAlign_ = v;
    }
    void setHorizontalAlignment(TextHAlignment h) { hAlign_ = h; }
    void setVerticalAlignment(TextVAlignment v) { vAlign_ = v; }
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }

    void setTextColor(const Color4B& c) { textColor_ = c; }
    const Color4B& getTextColor() const { return textColor_; }
    void enableShadow(const Color4B& color = Color4B(0, 0, 0, 255), const Size& offset = Size(2, -2)) {
        shadow_ = true;
        shadowColor_ = color;
        shadowOffset_ = offset;
    }
    void enableOutline(const Color4B& color, int size = -1) {
        outlineColor_ = color;
        outlineSize_ = size;
    }
    void disableEffects() {
        shadow_ = false;
        outlineSize_ = 0;
    }
    bool isShadowEnabled() const { return shadow_; }
    int getOutlineSize() const { return outlineSize_; }
    float getLineHeight() const { return lineHeight_; }
    // True when a real font measured the text (false: the approximation of Font.h).
    bool isMeasuredWithFont() const { return measured_; }

    // What the text is measured (and drawn) with: the metrics, the TrueType face and its size for
    // TrueType and system fonts (null for the others and the approximation), the characters.
    struct Typeface {
        std::unique_ptr<FontMetrics> own;
        const FontMetrics* metrics = nullptr;
        std::shared_ptr<TrueTypeFont> trueType;
        float size = 0;
        std::u32string text;
    };
    Typeface getTypeface() const;
    const std::shared_ptr<BMFont>& getBMFont() const { return bmFont_; }
    const Color4B& getShadowColor() const { return shadowColor_; }
    const Size& getShadowOffset() const { return shadowOffset_; }
    const Color4B& getOutlineColor() const { return outlineColor_; }

  protected:
    Label();
    void updateContent();

    LabelType type_ = LabelType::STRING_TEXTURE;
    std::string text_;
    std::string systemFont_ = "arial";
    float systemFontSize_ = 12;
    TTFConfig ttf_;
    std::shared_ptr<TrueTypeFont> ttfFont_;
    std::string bmFontPath_;
    std::shared_ptr<BMFont> bmFont_;
    RefPtr<Texture2D> charMap_;
    int itemWidth_ = 0, itemHeight_ = 0, startChar_ = 0;
    float width_ = 0, height_ = 0, maxLineWidth_ = 0;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    Color4B textColor_;
    bool shadow_ = false;
    Color4B shadowColor_, outlineColor_;
    Size shadowOffset_;
    int outlineSize_ = 0;
    int numLines_ = 0;
    float lineHeight_ = 0;
    bool measured_ = false;
};

}  // namespace engine
