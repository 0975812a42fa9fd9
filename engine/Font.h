// Text measurement: TrueType fonts through FreeType, bitmap fonts (".fnt" text files), and the
// approximation used when no font file can be found.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine {

// The process's FreeType library (an FT_Library), null when FreeType cannot start.
void* freeTypeLibrary();

// Code points of a UTF-8 text; an invalid byte counts as one U+FFFD.
std::u32string utf8ToUtf32(const std::string& text);

// Something that knows the advance of each character and the height of a line.
class FontMetrics {
  public:
    virtual ~FontMetrics() = default;
    virtual float advance(char32_t previous, char32_t c) const = 0;
    virtual float lineHeight() const = 0;
};

// One line of a laid-out text: the characters [begin, end) and their width.
struct TextLine {
    size_t begin = 0, end = 0;
    float width = 0;
};

// Lines of the text: broken at "\n", and at word boundaries (or anywhere inside a word longer than a
// line) when maxWidth > 0.
std::vector<TextLine> layoutTextLines(const FontMetrics& metrics, const std::u32string& text, float maxWidth);
// The width of each line of layoutTextLines.
std::vector<float> layoutLines(const FontMetrics& metrics, const std::u32string& text, float maxWidth);

class TrueTypeFont {
  public:
    // The face of a font file (search paths apply), loaded once; null when it is not a font.
    static std::shared_ptr<TrueTypeFont> get(const std::string& path);
    ~TrueTypeFont();
    const std::string& getPath() const { return path_; }
    // Metrics at a pixel size.
    std::unique_ptr<FontMetrics> metrics(float size);

  private:
    TrueTypeFont() = default;
    friend class TrueTypeMetrics;
    float advanceAt(int px, char32_t previous, char32_t c);
    float lineHeightAt(int px);
    bool selectSize(int px);
    std::string path_;
    std::vector<unsigned char> bytes_;
    void* face_ = nullptr;  // FT_Face
    int selected_ = 0;
    std::map<std::pair<int, char32_t>, float> advances_;
};

// The approximation without a font: 0.55 × size for ASCII, 1 × size for other characters, lines
// of 1.2 × size.
class ApproximateMetrics : public FontMetrics {
  public:
    explicit ApproximateMetrics(float size) : size_(size) {}
    float advance(char32_t previous, char32_t c) const override { return (c < 0x80 ? 0.55f : 1.0f) * size_; }
    float lineHeight() const override { return 1.2f * size_; }

  private:
    float size_;
};

class BMFont : public FontMetrics {
  public:
    struct Glyph {
        Rect rect;
        float xOffset = 0, yOffset = 0, xAdvance = 0;
        int page = 0;
    };
    // The parsed ".fnt" file (search paths apply), loaded once; null when unreadable or without
    // characters.
    static std::shared_ptr<BMFont> get(const std::string& path);
    float advance(char32_t previous, char32_t c) const override;
    float lineHeight() const override { return lineHeight_; }
    float getBase() const { return base_; }
    float getFontSize() const { return size_; }
    // The page images, full paths.
    const std::vector<std::string>& getPages() const { return pages_; }
    const Glyph* glyph(char32_t c) const;

  private:
    std::string path_;
    float lineHeight_ = 0, base_ = 0, size_ = 0;
    std::vector<std::string> pages_;
    std::map<char32_t, Glyph> glyphs_;
    std::map<std::pair<char32_t, char32_t>, float> kerning_;
};

}  // namespace engine
