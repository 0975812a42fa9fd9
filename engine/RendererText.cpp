// Text: TrueType labels through FreeType font faces, bitmap fonts and character maps from their
// atlas images, character-atlas labels.
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Font.h"
#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/RenderContext.h"

namespace engine {

namespace {
// Draws label text line by line from the top of the content box. drawTextKind recognises the node,
// drawLabel chooses between outline fonts and image fonts, and placeLines gives both the same
// wrapping and alignment. Outline text is collected as Cairo glyphs and shown in one go, while
// image text is drawn character by character through drawTexturePart. The pen moves by the label's
// own font metrics, so the drawing agrees with the measured layout. Opened font faces are cached
// by path.
constexpr int kMaxPixels = 1024;

// A face of a font file of its own for drawing (measuring keeps its face at its own sizes).
struct DrawFace {
    // FreeType reads from this buffer for as long as the face is open and makes no copy, so the
    // bytes must outlive the face and stay unchanged.
    std::vector<unsigned char> bytes;
    FT_Face face = nullptr;
    // Refers to the FreeType face without owning it, so that face must stay open while this one is
    // in use.
    cairo_font_face_t* cairoFace = nullptr;
};

FT_Library drawLibrary() {
    return static_cast<FT_Library>(freeTypeLibrary());
}

// Opens a font once per path and returns null when that fails. The failure is cached as an empty
// entry, so a missing or broken file is not read again for each label.
const DrawFace* drawFace(const std::string& fullPath) {
    static std::map<std::string, std::unique_ptr<DrawFace>> faces;  // live for the process
    auto it = faces.find(fullPath);
    if (it != faces.end()) return it->second.get();
    auto f = std::make_unique<DrawFace>();
    f->bytes = FileUtils::getInstance()->getDataFromFile(fullPath);
    if (!drawLibrary() || f->bytes.empty() ||
        FT_New_Memory_Face(drawLibrary(), f->bytes.data(), static_cast<FT_Long>(f->bytes.size()), 0,
                           &f->face) != 0) {
        f->face = nullptr;
    } else {
        f->cairoFace = cairo_ft_font_face_create_for_ft_face(f->face, 0);
    }
    // The pointer is taken before the move into the map; the object itself does not move, so it
    // stays valid.
    const DrawFace* out = f->cairoFace ? f.get() : nullptr;
    if (!out) f.reset();
    faces[fullPath] = std::move(f);
    return out;
}

// Distance from a line's top to its baseline at a size.
float ascenderAt(const DrawFace& f, float size) {
    // FreeType is asked for a whole pixel size, rounded up and capped, and the result is scaled
    // back. Size 24.5 is measured at 25 and multiplied by 24.5 / 25; size 2000 is measured at 1024
    // and enlarged.
    int px = static_cast<int>(std::min(std::ceil(size), static_cast<float>(kMaxPixels)));
    if (px <= 0 || FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(px)) != 0) return 0;
    // FreeType gives the ascender in 64ths of a pixel, so 1472 stands for 23.
    return static_cast<float>(f.face->size->metrics.ascender) / 64.0f * size / static_cast<float>(px);
}

struct PlacedLine {
    TextLine line;
    // The line's left end and upper edge in the label's space, with y up from the bottom of the
    // content.
    float x = 0, top = 0;
};

// The lines of the label in its content rect, with the alignments.
std::vector<PlacedLine> placeLines(const Label* l, const Label::Typeface& f) {
    std::vector<PlacedLine> out;
    if (!f.metrics || f.text.empty()) return out;
    Size dims = l->getDimensions();
    // A fixed width takes precedence over the maximum line width as the wrapping limit.
    float wrap = dims.width > 0 ? dims.width : l->getMaxLineWidth();
    std::vector<TextLine> lines = layoutTextLines(*f.metrics, f.text, wrap);
    float lineH = f.metrics->lineHeight();
    const Size& size = l->getContentSize();
    float block = lineH * static_cast<float>(lines.size());
    float top = size.height;
    // Three lines of 20 in a height of 100 make a block of 60: centred, it starts at 80 and ends
    // at 20; at the bottom it starts at 60. Text taller than the box sticks out.
    if (l->getVerticalAlignment() == TextVAlignment::CENTER) top = (size.height + block) / 2;
    if (l->getVerticalAlignment() == TextVAlignment::BOTTOM) top = block;
    for (const TextLine& line : lines) {
        PlacedLine p;
        p.line = line;
        p.top = top;
        if (l->getHorizontalAlignment() == TextHAlignment::CENTER) p.x = (size.width - line.width) / 2;
        if (l->getHorizontalAlignment() == TextHAlignment::RIGHT) p.x = size.width - line.width;
        out.push_back(p);
        top -= lineH;
    }
    return out;
}

void drawTrueType(Canvas::Impl& c, const Label* l, const Label::Typeface& f, const Paint& p) {
    const DrawFace* face = drawFace(f.trueType->getPath());
    if (!face || !(f.size > 0) || !std::isfinite(f.size)) return;
    std::vector<cairo_glyph_t> glyphs;
    float ascender = ascenderAt(*face, f.size);
    for (const PlacedLine& pl : placeLines(l, f)) {
        double x = pl.x, baseline = pl.top - ascender;
        char32_t prev = 0;
        for (size_t i = pl.line.begin; i < pl.line.end; ++i) {
            char32_t ch = f.text[i];
            // The advance of a pair includes its kerning, so taking away the plain advance leaves
            // the kerning alone: 11.5 − 12 moves the glyph 0.5 to the left.
            if (prev) x += f.metrics->advance(prev, ch) - f.metrics->advance(0, ch);  // kerning
            unsigned long index = FT_Get_Char_Index(face->face, ch);
            // Index 0 means that the font lacks the character. It is not drawn, but the pen still
            // moves on, as the measured width expects.
            if (index) glyphs.push_back({index, x, baseline});
            x += f.metrics->advance(0, ch);
            prev = ch;
        }
    }
    if (glyphs.empty()) return;
    cairo_t* cr = c.cr;
    cairo_save(cr);
    cairo_set_font_face(cr, face->cairoFace);
    cairo_matrix_t fm;
    // Cairo's glyphs expect y down, whereas node space has y up; without the negative scale the
    // letters would stand on their heads.
    cairo_matrix_init_scale(&fm, f.size, -f.size);
    cairo_set_font_matrix(cr, &fm);
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, opts);
    cairo_font_options_destroy(opts);
    auto source = [&](const Paint& q) {
        cairo_set_source_rgba(cr, q.color.r / 255.0, q.color.g / 255.0, q.color.b / 255.0,
                              c.shapes ? 1 : q.alpha);
    };
    int n = static_cast<int>(glyphs.size());
    // Shadow, outline and text are painted in this order, each over the one before. Shapes take
    // the bare letters.
    if (l->isShadowEnabled() && !c.shapes) {
        const Size& off = l->getShadowOffset();
        std::vector<cairo_glyph_t> shadow = glyphs;
        for (cairo_glyph_t& g : shadow) {
            g.x += off.width;
            g.y += off.height;
        }
        // Starting from white keeps the label's colour out of the shadow, while its opacity still
        // applies; the outline does the same.
        source(Paint{Color3B::WHITE, p.alpha}.times(l->getShadowColor()));
        cairo_show_glyphs(cr, shadow.data(), n);
    }
    if (l->getOutlineSize() > 0 && !c.shapes) {
        cairo_glyph_path(cr, glyphs.data(), n);
        source(Paint{Color3B::WHITE, p.alpha}.times(l->getOutlineColor()));
        // A stroke is centred on the letter's edge, so twice the size leaves the wanted width
        // outside; the text is then painted over the inner half.
        cairo_set_line_width(cr, 2.0 * l->getOutlineSize());
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    source(p.times(l->getTextColor()));
    cairo_show_glyphs(cr, glyphs.data(), n);
    cairo_restore(cr);
}

// One cell of a character map: cells in rows across the image from its top-left.
void drawCell(Canvas::Impl& c, const Texture2D* tex, int itemW, int itemH, int startChar, unsigned code,
              const Rect& dst, const Paint& p) {
    if (!tex || itemW <= 0 || itemH <= 0) return;
    // The signed result lets a code below the first character come out negative and be skipped.
    // With start 32 and ten columns, code 65 is cell 33, in row 3 and column 3.
    long cell = static_cast<long>(code) - startChar;
    int columns = tex->getPixelsWide() / itemW;
    if (cell < 0 || columns <= 0) return;
    long row = cell / columns, col = cell % columns;
    // A cell whose row does not fit wholly in the image is not drawn.
    if ((row + 1) * itemH > tex->getPixelsHigh()) return;
    Rect frame(static_cast<float>(col * itemW), static_cast<float>(row * itemH), static_cast<float>(itemW),
               static_cast<float>(itemH));
    drawTexturePart(c, tex, frame, false, Rect(0, 0, frame.size.width, frame.size.height), dst, false, false,
                    p);
}

void drawBitmapText(Canvas::Impl& c, const Label* l, const Label::Typeface& f, const Paint& p) {
    const BMFont* font = l->getBMFont().get();
    for (const PlacedLine& pl : placeLines(l, f)) {
        float x = pl.x;
        char32_t prev = 0;
        for (size_t i = pl.line.begin; i < pl.line.end; ++i) {
            char32_t ch = f.text[i];
            // Character maps have cells of one size, hung from the line's top; the other branch
            // places each glyph by its own offsets.
            if (l->getLabelType() == Label::LabelType::CHARMAP) {
                float w = static_cast<float>(l->getItemWidth()), h = static_cast<float>(l->getItemHeight());
                drawCell(c, l->getCharMapTexture(), l->getItemWidth(), l->getItemHeight(), l->getStartChar(),
                         ch, Rect(x, pl.top - h, w, h), p);
                x += f.metrics->advance(prev, ch);
            } else {
                float kern = prev ? font->advance(prev, ch) - font->advance(0, ch) : 0;
                x += kern;
                const BMFont::Glyph* g = font->glyph(ch);
                if (g && g->page >= 0 && static_cast<size_t>(g->page) < font->getPages().size()) {
                    Texture2D* page = TextureCache::getInstance()->addImage(font->getPages()[g->page]);
                    // The offset counts down from the line's top, and the rectangle starts at its
                    // lower edge. With top 50, offset 4 and height 20, it starts at 26.
                    Rect dst(x + g->xOffset, pl.top - g->yOffset - g->rect.size.height, g->rect.size.width,
                             g->rect.size.height);
                    drawTexturePart(c, page, g->rect, false,
                                    Rect(0, 0, g->rect.size.width, g->rect.size.height), dst, false, false,
                                    p);
                }
                // The pen moves on even when there is no picture for the character, so the rest of
                // the line keeps its place.
                x += font->advance(0, ch);
            }
            prev = ch;
        }
    }
}
}  // namespace

void drawLabel(Canvas::Impl& c, Label* l, const Paint& p) {
    Label::Typeface f = l->getTypeface();
    if (f.text.empty()) return;
    switch (l->getLabelType()) {
        case Label::LabelType::TTF:
        case Label::LabelType::STRING_TEXTURE:
            // without a font file the text is only measured
            if (f.trueType) drawTrueType(c, l, f, p);
            break;
        case Label::LabelType::BMFONT:
        case Label::LabelType::CHARMAP:
            drawBitmapText(c, l, f, p);
            break;
    }
}

// Puts one cell per byte in a single row from the left. A byte without a cell in the image leaves
// a gap, and the cast keeps bytes above 127 from turning negative.
void drawAtlasText(Canvas::Impl& c, LabelAtlas* a, const Paint& p) {
    const std::string& text = a->getString();
    float w = static_cast<float>(a->getItemWidth()), h = static_cast<float>(a->getItemHeight());
    for (size_t i = 0; i < text.size(); ++i)
        drawCell(c, a->getTexture(), a->getItemWidth(), a->getItemHeight(), a->getStartChar(),
                 static_cast<unsigned char>(text[i]), Rect(w * static_cast<float>(i), 0, w, h), p);
}

// Follows the same contract as drawNodeKind: false means that the node holds no text known here
// and nothing was drawn.
bool drawTextKind(Canvas::Impl& c, Node* n, const AffineTransform&) {
    if (auto* l = dynamic_cast<Label*>(n)) {
        drawLabel(c, l, Paint::of(l));
    } else if (auto* a = dynamic_cast<LabelAtlas*>(n)) {
        drawAtlasText(c, a, Paint::of(a));
    } else {
        return false;
    }
    return true;
}

}  // namespace engine
