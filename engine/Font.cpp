/*
 * Decodes UTF-8 text, breaks it into lines and supplies character advances from FreeType faces or
 * parsed ".fnt" files. The layout code sees only FontMetrics, so both font kinds wrap by the same
 * rules. Each kind is loaded once per resolved path into a static map, where a file that fails to
 * load is remembered as null. A TrueTypeFont serves many sizes through small TrueTypeMetrics
 * objects, but its face has one selected size at a time, so selectSize must precede any
 * size-dependent FreeType call.
 */
#include "engine/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/FileUtils.h"
#include "engine/MissingResource.h"

namespace engine {

namespace {
// Sizes beyond this are measured at it and scaled.
constexpr int kMaxMeasuredPixels = 1024;

FT_Library library() {
    return static_cast<FT_Library>(freeTypeLibrary());
}
}  // namespace

void* freeTypeLibrary() {
    // Runs once, and a failure is kept as null without a retry. The library is never shut down, so
    // fonts destroyed at process exit can still release their faces.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

std::u32string utf8ToUtf32(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size(), i = 0;
    while (i < n) {
        unsigned char c = s[i];
        // The lead byte's high bits give the sequence length: 0xE4 >> 4 is 14, so three bytes. A
        // stray continuation byte matches no case and gets 0.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > n) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte. For C3 A9, C3 & 1F is 3, and (3 << 6)
        // | 29 gives E9 (all hex except the shift).
        char32_t cp = len == 1 ? c : c & (0x7F >> len);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips one byte rather than the whole sequence, so a valid character after a broken
            // lead survives: C3 41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

// begin and end index into the text and leave out the newline. There is always at least one line:
// empty text gives one empty line, and "a\n" gives "a" and an empty line.
std::vector<TextLine> layoutTextLines(const FontMetrics& m, const std::u32string& text, float maxWidth) {
    std::vector<TextLine> lines;
    size_t i = 0, n = text.size();
    while (true) {
        // one hard line
        size_t end = text.find(U'\n', i);
        if (end == std::u32string::npos) end = n;
        if (maxWidth <= 0) {
            float w = 0;
            char32_t prev = 0;
            for (size_t k = i; k < end; ++k) {
                w += m.advance(prev, text[k]);
                prev = text[k];
            }
            lines.push_back({i, end, w});
        } else {
            // greedy word wrap
            size_t k = i;
            bool wrappedLine = false;
            // The body runs at least once, so an empty hard line still produces a line.
            do {
                // a wrapped line does not start with the blanks it was broken at
                if (wrappedLine) {
                    while (k < end && text[k] == U' ') ++k;
                    // Only blanks were left after the break, so no extra empty line is added.
                    if (k >= end) break;
                }
                wrappedLine = true;
                float w = 0, wAtBreak = 0;
                size_t lineStart = k, breakAt = std::u32string::npos;
                // Reset for each line, so its first character is not kerned against the last one
                // of the line before.
                char32_t prev = 0;
                while (k < end) {
                    float a = m.advance(prev, text[k]);
                    // The first character is accepted even if it is wider than maxWidth; otherwise
                    // k would never advance and the loop would not end.
                    if (w + a > maxWidth && k > lineStart) break;
                    if (text[k] == U' ') {
                        breakAt = k;
                        // Taken before the blank's own advance is added, so a line broken here
                        // does not count it.
                        wAtBreak = w;
                    }
                    w += a;
                    prev = text[k];
                    ++k;
                }
                size_t lineEnd = k;
                // With advances of 10 and maxWidth 35, "ab cd" overflows at "c". The line goes
                // back to the blank at 2 with width 20, and the next starts at 3. Without a usable
                // blank the word is cut at k.
                if (k < end && breakAt != std::u32string::npos && breakAt > lineStart) {
                    w = wAtBreak;
                    lineEnd = breakAt;
                    k = breakAt + 1;
                }
                lines.push_back({lineStart, lineEnd, w});
            } while (k < end);
        }
        if (end >= n) break;
        i = end + 1;
    }
    return lines;
}

std::vector<float> layoutLines(const FontMetrics& m, const std::u32string& text, float maxWidth) {
    std::vector<float> widths;
    for (const TextLine& l : layoutTextLines(m, text, maxWidth)) widths.push_back(l.width);
    return widths;
}

// ---------------------------------------------------------------- TrueType

class TrueTypeMetrics : public FontMetrics {
  public:
    TrueTypeMetrics(TrueTypeFont* f, float size) : font_(f) {
        float s = std::isfinite(size) && size > 0 ? size : 0;
        // Glyphs are measured at a whole pixel size and scaled: 20.5 uses 21 pixels and a factor
        // of about 0.976, 2048 uses 1024 and a factor of 2. Limiting the float before the cast
        // keeps huge sizes within int range. A zero, negative or non-finite size makes every
        // measurement 0.
        px_ = static_cast<int>(std::min(std::ceil(s), static_cast<float>(kMaxMeasuredPixels)));
        scale_ = px_ > 0 ? s / px_ : 0;
    }
    float advance(char32_t previous, char32_t c) const override {
        return px_ > 0 ? font_->advanceAt(px_, previous, c) * scale_ : 0;
    }
    float lineHeight() const override { return px_ > 0 ? font_->lineHeightAt(px_) * scale_ : 0; }

  private:
    // Not owning; the static map in TrueTypeFont::get keeps the font alive.
    TrueTypeFont* font_;
    int px_ = 0;
    float scale_ = 1;
};

std::shared_ptr<TrueTypeFont> TrueTypeFont::get(const std::string& path) {
    static std::map<std::string, std::shared_ptr<TrueTypeFont>> fonts;  // faces live for the process
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty() || !library()) return nullptr;
    auto it = fonts.find(full);
    if (it != fonts.end()) return it->second;
    std::shared_ptr<TrueTypeFont> f(new TrueTypeFont());
    f->path_ = full;
    // FreeType reads from this buffer without copying it, so the bytes must live as long as the
    // face.
    f->bytes_ = FileUtils::getInstance()->getDataFromFile(full);
    FT_Face face = nullptr;
    if (f->bytes_.empty() ||
        FT_New_Memory_Face(library(), f->bytes_.data(), static_cast<FT_Long>(f->bytes_.size()), 0, &face) !=
            0 ||
        !FT_IS_SCALABLE(face)) {
        // A face that opened but is not scalable still has to be released.
        if (face) FT_Done_Face(face);
        fonts[full] = nullptr;
        return nullptr;
    }
    f->face_ = face;
    fonts[full] = f;
    return f;
}

TrueTypeFont::~TrueTypeFont() {
    // Members are destroyed after this body, so bytes_ is still there when the face is released.
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

std::unique_ptr<FontMetrics> TrueTypeFont::metrics(float size) {
    return std::make_unique<TrueTypeMetrics>(this, size);
}

bool TrueTypeFont::selectSize(int px) {
    // Skips the FreeType call when the size is already set. A failed change leaves selected_ as it
    // was.
    if (selected_ == px) return true;
    if (FT_Set_Pixel_Sizes(static_cast<FT_Face>(face_), 0, static_cast<FT_UInt>(px)) != 0) return false;
    selected_ = px;
    return true;
}

float TrueTypeFont::advanceAt(int px, char32_t previous, char32_t c) {
    auto face = static_cast<FT_Face>(face_);
    float a = 0;
    auto it = advances_.find({px, c});
    if (it != advances_.end()) {
        a = it->second;
    } else {
        if (selectSize(px) && FT_Load_Char(face, c, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0)
            a = static_cast<float>(face->glyph->advance.x) / 64.0f;
        // Stored without kerning, which depends on the previous character too. A glyph that fails
        // to load is stored as 0 and not tried again.
        advances_[{px, c}] = a;
    }
    // The size is selected again because a cache hit above skips it, and kerning is scaled to the
    // selected size. A previous of 0 means there is no left neighbour.
    if (previous && FT_HAS_KERNING(face) && selectSize(px)) {
        FT_Vector k;
        FT_UInt l = FT_Get_Char_Index(face, previous), r = FT_Get_Char_Index(face, c);
        // Index 0 means the font lacks the character. Kerning, like the advance, comes in 1/64
        // pixel: 640 is 10 pixels.
        if (l && r && FT_Get_Kerning(face, l, r, FT_KERNING_DEFAULT, &k) == 0)
            a += static_cast<float>(k.x) / 64.0f;
    }
    return a;
}

float TrueTypeFont::lineHeightAt(int px) {
    if (!selectSize(px)) return 0;
    return static_cast<float>(static_cast<FT_Face>(face_)->size->metrics.height) / 64.0f;
}

// ---------------------------------------------------------------- bitmap fonts

namespace {
// key=value pairs of one ".fnt" line; values may be quoted.
std::map<std::string, std::string> fntFields(const std::string& line) {
    std::map<std::string, std::string> out;
    size_t i = 0, n = line.size();
    while (i < n) {
        while (i < n && line[i] == ' ') ++i;
        size_t eq = line.find('=', i);
        if (eq == std::string::npos) break;
        std::string key = line.substr(i, eq - i);
        // The line's kind precedes the first key: "char id=65" first yields "char id", which is
        // cut to "id".
        size_t sp = key.rfind(' ');
        if (sp != std::string::npos) key = key.substr(sp + 1);
        i = eq + 1;
        std::string value;
        if (i < n && line[i] == '"') {
            // Quoted values may contain spaces; without a closing quote the rest of the line is
            // taken.
            size_t close = line.find('"', i + 1);
            if (close == std::string::npos) close = n;
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            size_t end = line.find(' ', i);
            if (end == std::string::npos) end = n;
            value = line.substr(i, end - i);
            i = end;
        }
        out[key] = value;
    }
    return out;
}

float num(const std::map<std::string, std::string>& f, const char* key) {
    auto it = f.find(key);
    if (it == f.end()) return 0;
    // Text that is not a number gives 0, the same as a missing key.
    double d = std::strtod(it->second.c_str(), nullptr);
    return std::isfinite(d) ? static_cast<float>(d) : 0;
}
}  // namespace

std::shared_ptr<BMFont> BMFont::get(const std::string& path) {
    static std::map<std::string, std::shared_ptr<BMFont>> fonts;
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) {
        reportMissingResource("font", path);
        return nullptr;
    }
    auto it = fonts.find(full);
    if (it != fonts.end()) return it->second;
    auto font = std::make_shared<BMFont>();
    font->path_ = full;
    // Page images named by relative paths are looked up beside the ".fnt" file.
    std::string dir = full.substr(0, full.rfind('/') + 1);
    std::istringstream in(FileUtils::getInstance()->getStringFromFile(full));
    std::string line;
    while (std::getline(in, line)) {
        // Removes the carriage return of CRLF files, which would otherwise end up in the last
        // value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string kind = line.substr(0, line.find(' '));
        auto f = fntFields(line);
        if (kind == "info") {
            font->size_ = std::fabs(num(f, "size"));
        } else if (kind == "common") {
            font->lineHeight_ = num(f, "lineHeight");
            font->base_ = num(f, "base");
        } else if (kind == "page") {
            std::string file = f["file"];
            if (!file.empty()) font->pages_.push_back(FileUtils::isAbsolutePath(file) ? file : dir + file);
        } else if (kind == "char") {
            Glyph g;
            g.rect = Rect(num(f, "x"), num(f, "y"), num(f, "width"), num(f, "height"));
            g.xOffset = num(f, "xoffset");
            g.yOffset = num(f, "yoffset");
            g.xAdvance = num(f, "xadvance");
            // Clamped before the cast, since converting an out-of-range float to int is undefined.
            g.page = static_cast<int>(std::clamp(num(f, "page"), 0.0f, 255.0f));
            float id = num(f, "id");
            // Drops ids outside the Unicode range, such as -1. If an id repeats, the last line
            // wins.
            if (id >= 0 && id <= 0x10FFFF) font->glyphs_[static_cast<char32_t>(id)] = g;
        } else if (kind == "kerning") {
            float a = num(f, "first"), b = num(f, "second");
            if (a >= 0 && b >= 0 && a <= 0x10FFFF && b <= 0x10FFFF)
                font->kerning_[{static_cast<char32_t>(a), static_cast<char32_t>(b)}] = num(f, "amount");
        }
    }
    // A file without characters counts as unusable, and the null is cached as well.
    if (font->glyphs_.empty()) font = nullptr;
    fonts[full] = font;
    return font;
}

const BMFont::Glyph* BMFont::glyph(char32_t c) const {
    auto it = glyphs_.find(c);
    return it == glyphs_.end() ? nullptr : &it->second;
}

// A character without a glyph adds 0, though a kerning entry for the pair still applies.
float BMFont::advance(char32_t previous, char32_t c) const {
    const Glyph* g = glyph(c);
    float a = g ? g->xAdvance : 0;
    if (previous) {
        auto k = kerning_.find({previous, c});
        if (k != kerning_.end()) a += k->second;
    }
    return a;
}

}  // namespace engine
