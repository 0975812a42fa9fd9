#include "engine/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/FileUtils.h"
#include "engine/Font.h"

namespace engine {

namespace {
// Latin and CJK in one face, as a phone's system fonts cover both (Debian's fonts-wqy-microhei).
std::string& fallbackFont() {
    static std::string path = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    return path;
}

bool looksLikeFontFile(const std::string& name) {
    auto ends = [&](const char* ext) {
        size_t n = std::char_traits<char>::length(ext);
        // Needs at least one character before the extension, so ".ttf" alone is not a font file.
        // Case matters.
        return name.size() > n && name.compare(name.size() - n, n, ext) == 0;
    };
    return ends(".ttf") || ends(".TTF") || ends(".otf") || ends(".ttc");
}

// Character-map cells: one per byte, fixed width.
class CellMetrics : public FontMetrics {
  public:
    CellMetrics(float w, float h) : w_(w), h_(h) {}
    // Both characters are ignored: each cell is equally wide and there is no kerning.
    float advance(char32_t, char32_t) const override { return w_; }
    float lineHeight() const override { return h_; }

  private:
    float w_, h_;
};
}  // namespace

void Label::setSystemFontFallback(const std::string& path) {
    // Labels already measured keep their size until their next update.
    fallbackFont() = path;
}
const std::string& Label::getSystemFontFallback() {
    return fallbackFont();
}

Label::Label() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

Label* Label::create() {
    auto* l = new Label();
    l->init();
    l->updateContent();
    l->autorelease();
    return l;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    auto* l = new Label();
    l->init();
    // The fields are set directly rather than through setters, so the text is measured once, at
    // the end.
    l->type_ = LabelType::STRING_TEXTURE;
    l->text_ = text;
    l->systemFont_ = font;
    l->systemFontSize_ = fontSize;
    l->width_ = dimensions.width;
    l->height_ = dimensions.height;
    l->hAlign_ = h;
    l->vAlign_ = v;
    l->updateContent();
    l->autorelease();
    return l;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    std::shared_ptr<TrueTypeFont> font = TrueTypeFont::get(fontFile);
    // The font is looked up before the label is made, so a failure leaves nothing to release.
    // Callers must handle null.
    if (!font) return nullptr;
    auto* l = new Label();
    l->init();
    l->type_ = LabelType::TTF;
    l->text_ = text;
    l->ttf_.fontFilePath = fontFile;
    l->ttf_.fontSize = fontSize;
    l->ttfFont_ = font;
    l->width_ = dimensions.width;
    l->height_ = dimensions.height;
    l->hAlign_ = h;
    l->vAlign_ = v;
    l->updateContent();
    l->autorelease();
    return l;
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment h,
                               int maxLineWidth, const Vec2& imageOffset) {
    // As with TrueType, a font that can't be loaded gives null.
    std::shared_ptr<BMFont> font = BMFont::get(fntFile);
    if (!font) return nullptr;
    auto* l = new Label();
    l->init();
    l->type_ = LabelType::BMFONT;
    l->text_ = text;
    l->bmFontPath_ = fntFile;
    l->bmFont_ = font;
    l->hAlign_ = h;
    l->maxLineWidth_ = static_cast<float>(std::max(maxLineWidth, 0));
    l->updateContent();
    l->autorelease();
    return l;
}

Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                int startCharMap) {
    // If the image can't be loaded as a texture, the overload's null check returns null.
    return createWithCharMap(TextureCache::getInstance()->addImage(charMapFile), itemWidth, itemHeight,
                             startCharMap);
}

Label* Label::createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    if (!texture) return nullptr;
    auto* l = new Label();
    l->init();
    l->type_ = LabelType::CHARMAP;
    l->charMap_ = texture;
    l->itemWidth_ = itemWidth;
    l->itemHeight_ = itemHeight;
    l->startChar_ = startCharMap;
    l->updateContent();
    l->autorelease();
    return l;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    updateContent();
}

int Label::getStringLength() const {
    // Character maps count bytes and the other types count code points: a two-byte UTF-8 letter is
    // 2 in the first case and 1 in the second.
    return static_cast<int>(type_ == LabelType::CHARMAP ? text_.size() : utf8ToUtf32(text_).size());
}

void Label::setSystemFontName(const std::string& font) {
    systemFont_ = font;
    // Other types keep the value without a new layout, because their metrics don't use it.
    if (type_ == LabelType::STRING_TEXTURE) updateContent();
}

void Label::setSystemFontSize(float size) {
    systemFontSize_ = size;
    if (type_ == LabelType::STRING_TEXTURE) updateContent();
}

void Label::setTTFConfig(const TTFConfig& config) {
    std::shared_ptr<TrueTypeFont> font = TrueTypeFont::get(config.fontFilePath);
    // If the font can't be loaded, the label keeps its old font, type and size.
    if (!font) return;
    ttf_ = config;
    ttfFont_ = font;
    // Whatever type the label had before, it is a TrueType label from here on.
    type_ = LabelType::TTF;
    updateContent();
}

void Label::setDimensions(float width, float height) {
    width_ = width;
    height_ = height;
    updateContent();
}

void Label::setMaxLineWidth(float w) {
    maxLineWidth_ = w;
    updateContent();
}

// Gathers the metrics and the text as characters for the current type. metrics is a borrowed
// pointer, either to the object held in own or to the label's bitmap font, so it must not be used
// after the returned value or the label's font is gone.
Label::Typeface Label::getTypeface() const {
    Typeface f;
    switch (type_) {
        case LabelType::TTF:
            f.trueType = ttfFont_;
            f.size = ttf_.fontSize;
            break;
        case LabelType::BMFONT:
            f.metrics = bmFont_.get();
            break;
        case LabelType::CHARMAP:
            f.own = std::make_unique<CellMetrics>(static_cast<float>(itemWidth_), static_cast<float>(itemHeight_));
            // One character per byte, with no UTF-8 decoding, to match the one-cell-per-byte
            // layout.
            f.text.assign(text_.begin(), text_.end());
            break;
        case LabelType::STRING_TEXTURE: {
            // Tries three sources in turn: the name itself if it looks like a font file, then the
            // fallback font, then approximate metrics that need no file.
            if (looksLikeFontFile(systemFont_)) f.trueType = TrueTypeFont::get(systemFont_);
            if (!f.trueType) f.trueType = TrueTypeFont::get(fallbackFont());
            f.size = systemFontSize_;
            if (!f.trueType) {
                // A negative, infinite or NaN size becomes 0, so it can't spread into the layout.
                float s = std::isfinite(systemFontSize_) ? std::max(systemFontSize_, 0.0f) : 0.0f;
                f.own = std::make_unique<ApproximateMetrics>(s);
            }
            break;
        }
    }
    // Shared by TrueType labels and system-font labels that found a font.
    if (f.trueType) f.own = f.trueType->metrics(f.size);
    if (f.own) f.metrics = f.own.get();
    if (type_ != LabelType::CHARMAP) f.text = utf8ToUtf32(text_);
    return f;
}

void Label::updateContent() {
    Typeface f = getTypeface();
    const FontMetrics* m = f.metrics;
    // False only for a system-font label that had to use approximate metrics.
    measured_ = type_ != LabelType::STRING_TEXTURE || f.trueType != nullptr;
    const std::u32string& text = f.text;
    // A fixed width takes precedence over the maximum line width.
    float wrap = width_ > 0 ? width_ : maxLineWidth_;
    // Empty text skips the layout and has zero lines, so its measured size is 0x0, though
    // lineHeight_ is still set.
    std::vector<float> lines = text.empty() ? std::vector<float>() : layoutLines(*m, text, wrap);
    numLines_ = static_cast<int>(lines.size());
    lineHeight_ = m->lineHeight();
    float w = 0;
    for (float lw : lines) w = std::max(w, lw);
    float h = lineHeight_ * static_cast<float>(numLines_);
    // Rounded up so that the text fits: lines of 80.4 and 120.2 with line height 24.5 measure
    // 120.2x49 and give 121x49.
    Size size(std::ceil(w), std::ceil(h));
    // A positive dimension replaces the measured one on its axis, even if the text is larger. With
    // 200 and 0 the width is 200 and the height still follows the lines.
    if (width_ > 0) size.width = width_;
    if (height_ > 0) size.height = height_;
    setContentSize(size);
}

}  // namespace engine
