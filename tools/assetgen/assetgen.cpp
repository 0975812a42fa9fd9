// Makes the desktop demo's pictures, sprite sheets, bitmap fonts, GIFs, particles and silent
// sounds from a manifest: plain shapes, colours and text (DejaVu Sans through FreeType).
//
//   dir DIR                           later paths are under DIR (of the output folder)
//   sheet PATH                        later frames go into PATH.png and PATH.plist
//   frame NAMES WxH STYLE COLOUR TEXT a frame of the current sheet
//   image PATHS WxH STYLE COLOUR TEXT a picture file (.png or .jpg)
//   gif PATHS WxH COLOUR TEXT         a two-frame animated GIF
//   font PATH SIZE COLOUR             a bitmap font (.fnt and .png) of the printable ASCII
//   charmap PATH WxH FIRST LAST COLOUR a character map: cells of WxH for the characters FIRST..LAST
//   particle PATHS TEXTURE            a particle system that uses the picture TEXTURE
//   sound PATHS                       a silent MP3 frame
// NAMES and PATHS expand "{a..b}" (zero-padded when a is) and "{x,y,z}"; STYLE is rect, round,
// circle, card, text or bg; COLOUR is #rrggbb or "auto" (from the name); TEXT "-" is the name
// without its extension and "$" the expanded part; "_" is a blank in TEXT.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gif_lib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

// Colours hold straight alpha, not premultiplied. A bare Rgba is opaque black, so Canvas has to
// pass an explicit alpha of 0 to start out transparent.
struct Rgba {
    unsigned char r = 0, g = 0, b = 0, a = 255;
};

struct Canvas {
    int w = 0, h = 0;
    std::vector<Rgba> px;
    Canvas(int width, int height)
        : w(width), h(height), px(static_cast<size_t>(width) * height, Rgba{0, 0, 0, 0}) {}
    // Source-over compositing on straight alpha. Points outside the canvas are dropped, so callers
    // may draw glyphs or shapes that hang over an edge. White at alpha 0.5 over opaque black gives
    // a = 0.5, oa = 1 and a channel of lround(127.5) = 128.
    void blend(int x, int y, Rgba c, float alpha) {
        if (x < 0 || y < 0 || x >= w || y >= h || alpha <= 0) return;
        Rgba& d = px[static_cast<size_t>(y) * w + x];
        float a = std::min(1.0f, alpha) * (c.a / 255.0f);
        float da = d.a / 255.0f;
        float oa = a + da * (1 - a);
        // A fully transparent colour on a transparent pixel would otherwise divide by zero in mix.
        if (oa <= 0) return;
        auto mix = [&](unsigned char s, unsigned char t) {
            return static_cast<unsigned char>(std::lround((s * a + t * da * (1 - a)) / oa));
        };
        d = {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), static_cast<unsigned char>(std::lround(oa * 255))};
    }
};

std::string g_fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
FT_Library g_ft = nullptr;
FT_Face g_face = nullptr;

// Must succeed before text is measured or drawn, because textWidth, drawText and writeFont use
// g_face without checking it.
bool loadFont() {
    if (FT_Init_FreeType(&g_ft) != 0) return false;
    return FT_New_Face(g_ft, g_fontPath.c_str(), 0, &g_face) == 0;
}

// Width of the text at a pixel size.
int textWidth(const std::string& text, int size) {
    FT_Set_Pixel_Sizes(g_face, 0, static_cast<FT_UInt>(size));
    int w = 0;
    // Reading bytes as unsigned char keeps values above 127 from turning into negative character
    // codes.
    for (unsigned char c : text) {
        if (FT_Load_Char(g_face, c, FT_LOAD_DEFAULT) != 0) continue;
        // FreeType gives advances in 1/64 pixel; the shift leaves whole pixels. drawText moves its
        // pen by the same rounding, so the measured and drawn widths agree.
        w += static_cast<int>(g_face->glyph->advance.x >> 6);
    }
    return w;
}

// Centres the text on (cx, cy). The size starts at maxH, capped at 48, and shrinks until the text
// fits maxW. It stops at 6, and text that is still too wide at that size is drawn anyway.
void drawText(Canvas& cv, const std::string& text, int cx, int cy, int maxW, int maxH, Rgba colour) {
    if (text.empty()) return;
    int size = std::max(6, std::min(maxH, 48));
    while (size > 6 && textWidth(text, size) > maxW) --size;
    FT_Set_Pixel_Sizes(g_face, 0, static_cast<FT_UInt>(size));
    int x = cx - textWidth(text, size) / 2;
    // The baseline sits 35% of the size below the centre, so capitals look vertically centred: at
    // size 40 it is cy + 14.
    int baseline = cy + size * 35 / 100;
    for (unsigned char c : text) {
        if (FT_Load_Char(g_face, c, FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot g = g_face->glyph;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                // Rows are pitch bytes apart, which can be more than the bitmap's width. The byte
                // is the coverage from 0 to 255 and becomes the blend alpha.
                unsigned char v = g->bitmap.buffer[row * g->bitmap.pitch + col];
                // bitmap_top counts upwards from the baseline while canvas rows count downwards,
                // hence the subtraction.
                cv.blend(x + g->bitmap_left + static_cast<int>(col),
                         baseline - g->bitmap_top + static_cast<int>(row), colour, v / 255.0f);
            }
        x += static_cast<int>(g->advance.x >> 6);
    }
}

// Only a seven-character "#rrggbb" is read as a colour. Other words, "auto" included, get a colour
// hashed from the name, so the same name has the same colour on each run.
Rgba parseColour(const std::string& s, const std::string& name) {
    if (s.size() == 7 && s[0] == '#') {
        unsigned v = static_cast<unsigned>(std::stoul(s.substr(1), nullptr, 16));
        // The casts keep the low byte of each shift: #ff8000 gives 255, then 0xff80 cut to 128,
        // then 0.
        return {static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 8),
                static_cast<unsigned char>(v), 255};
    }
    // a hue from the name, mid saturation and value
    unsigned hsh = 2166136261u;
    // 32-bit FNV-1a; the multiplication relies on unsigned arithmetic wrapping round.
    for (unsigned char c : name) hsh = (hsh ^ c) * 16777619u;
    float hue = static_cast<float>(hsh % 360), sat = 0.55f, val = 0.75f;
    // HSV to RGB: c is the spread between the strongest and weakest channel, xx the middle channel
    // and m the base added to each. Here c = 0.4125 and m = 0.3375, so channels run from 86 to
    // 191. Hue 120 gives (86, 191, 86).
    float c = val * sat, xx = c * (1 - std::fabs(std::fmod(hue / 60, 2) - 1)), m = val - c;
    float r = 0, g = 0, b = 0;
    // hue is at most 359, so the sector stays within 0..5 and indexes the table directly.
    int sector = static_cast<int>(hue / 60);
    const float table[6][3] = {{c, xx, 0}, {xx, c, 0}, {0, c, xx}, {0, xx, c}, {xx, 0, c}, {c, 0, xx}};
    r = table[sector][0];
    g = table[sector][1];
    b = table[sector][2];
    return {static_cast<unsigned char>((r + m) * 255), static_cast<unsigned char>((g + m) * 255),
            static_cast<unsigned char>((b + m) * 255), 255};
}

// Factors below 1 darken and factors above 1 lighten; alpha is kept. The clamp is needed because
// converting a float beyond 255 to unsigned char is undefined.
Rgba shade(Rgba c, float f) {
    auto s = [f](unsigned char v) { return static_cast<unsigned char>(std::clamp(v * f, 0.0f, 255.0f)); };
    return {s(c.r), s(c.g), s(c.b), c.a};
}

// Coverage of a rounded rectangle at a pixel centre (radius r), for smooth edges.
float roundedCover(float x, float y, float w, float h, float r) {
    // dx and dy tell how far the point lies inside a corner zone, measured from the centre of that
    // corner's arc. Both are above zero only in the corners.
    float dx = std::max({r - x, 0.0f, x - (w - r)});
    float dy = std::max({r - y, 0.0f, y - (h - r)});
    // Along the straight sides the nearest edge decides; in the corners the distance to the arc
    // does. The 0.5 spreads the edge over one pixel. For a 40x40 shape with r = 10, the point
    // (3.5, 2.5) has d of about 9.92 and a cover of about 0.58.
    if (dx == 0 || dy == 0) {
        float edge = std::min({x, y, w - x, h - y});
        return std::clamp(edge + 0.5f, 0.0f, 1.0f);
    }
    float d = std::sqrt(dx * dx + dy * dy);
    return std::clamp(r - d + 0.5f, 0.0f, 1.0f);
}

// Paints the shape pixel by pixel at (ox, oy), then the text over it. The style "text" matches no
// branch of the loop, so the background stays untouched and just the text is drawn.
void drawShape(Canvas& cv, int ox, int oy, int w, int h, const std::string& style, Rgba colour,
               const std::string& text) {
    Rgba white{255, 255, 255, 255};
    // Picks dark or white text from a weighted brightness. Yellow (255, 220, 0) scores 208 and
    // gets dark ink; blue (0, 0, 255) scores 25 and gets white.
    Rgba ink = (colour.r * 3 + colour.g * 6 + colour.b) / 10 > 150 ? Rgba{30, 30, 30, 255} : white;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            if (style == "rect") {
                bool border = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
                cv.blend(ox + x, oy + y, border ? shade(colour, 0.6f) : colour, 1);
            } else if (style == "bg") {
                // A vertical gradient: the factor falls from 1.15 in the top row to just above
                // 0.65 in the bottom one.
                cv.blend(ox + x, oy + y, shade(colour, 1.15f - 0.5f * y / std::max(1, h)), 1);
            } else if (style == "circle") {
                float r = std::min(w, h) / 2.0f;
                float d = std::hypot(px - w / 2.0f, py - h / 2.0f);
                float cover = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
                // The rim is a tenth of the radius but at least 2 pixels, so small circles still
                // show an outline. A radius of 50 gives a rim of 5.
                bool rim = d > r - std::max(2.0f, r / 10);
                cv.blend(ox + x, oy + y, rim ? shade(colour, 0.6f) : colour, cover);
            } else if (style == "round" || style == "card") {
                // The corner radius is an eighth of the shorter side for a card and a quarter for
                // "round": 10 and 20 pixels for an 80x100 shape.
                float r = std::min({w, h}) / (style == "card" ? 8.0f : 4.0f);
                float outer = roundedCover(px, py, static_cast<float>(w), static_cast<float>(h), r);
                float inner = roundedCover(px - 2, py - 2, static_cast<float>(w - 4),
                                           static_cast<float>(h - 4), std::max(1.0f, r - 2));
                Rgba fill = style == "card" ? white : shade(colour, 1.1f - 0.3f * y / std::max(1, h));
                // The outer shape goes down first in the border colour, then the inner one, inset
                // by 2 pixels, covers its middle. Swapping the two calls would hide the fill.
                cv.blend(ox + x, oy + y, style == "card" ? colour : shade(colour, 0.6f), outer);
                if (px > 2 && py > 2) cv.blend(ox + x, oy + y, fill, inner);
            }
        }
    // A card is filled with white and "text" has no fill, so both write in the colour itself. The
    // other styles write on the colour and need the contrasting ink.
    Rgba textColour = style == "card" ? colour : style == "text" ? colour : ink;
    // For a 100x40 shape, pad is 4, the text may be 92 wide, and its height limit is min(32, 22) =
    // 22.
    int pad = std::max(2, std::min(w, h) / 10);
    drawText(cv, text, ox + w / 2, oy + h / 2, w - 2 * pad,
             std::max(6, std::min(h - 2 * pad, h * 45 / 100 + 4)), textColour);
}

// "{1..3}", "{01..12}" and "{a,b}": every expansion with the part that was chosen.
std::vector<std::pair<std::string, std::string>> expand(const std::string& pattern) {
    size_t open = pattern.find('{');
    size_t close = pattern.find('}', open);
    // A pattern without braces stands for itself with an empty chosen part. This also ends the
    // recursion below.
    if (open == std::string::npos || close == std::string::npos) return {{pattern, ""}};
    std::string inside = pattern.substr(open + 1, close - open - 1);
    std::vector<std::string> parts;
    // A ".." anywhere between the braces makes it a number range, even if there are commas too.
    size_t dots = inside.find("..");
    if (dots != std::string::npos) {
        std::string a = inside.substr(0, dots), b = inside.substr(dots + 2);
        int from = std::stoi(a), to = std::stoi(b);
        // A leading zero on the first number sets the padding: "01..12" gives 01, 02 up to 12,
        // while "1..12" is not padded.
        int width = a.size() > 1 && a[0] == '0' ? static_cast<int>(a.size()) : 0;
        // A range whose start is above its end yields no parts, so the whole pattern expands to
        // nothing.
        for (int i = from; i <= to; ++i) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%0*d", width, i);
            parts.push_back(buf);
        }
    } else {
        std::stringstream ss(inside);
        std::string p;
        while (std::getline(ss, p, ',')) parts.push_back(p);
    }
    // The tail after the first brace is expanded recursively, so the first brace varies slowest
    // and the chosen parts are joined by commas. "a{1..2}{x,y}" gives a1x, a1y, a2x, a2y, with
    // "1,x" as the part of the first.
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& p : parts)
        for (auto& [rest, chosen] : expand(pattern.substr(close + 1)))
            out.push_back({pattern.substr(0, open) + p + rest, chosen.empty() ? p : p + "," + chosen});
    return out;
}

// The spec "-" turns "ui/ok.png" into "ok", and "~" gives no text at all. Otherwise "No_$" with
// the part "3" becomes "No 3".
std::string textFor(const std::string& spec, const std::string& name, const std::string& part) {
    if (spec == "-") {
        // When there is no slash, rfind returns npos, and npos + 1 wraps to 0, so the whole name
        // is kept.
        std::string base = name.substr(name.rfind('/') + 1);
        return base.substr(0, base.rfind('.'));
    }
    if (spec == "~") return "";
    std::string out;
    for (char c : spec) {
        if (c == '$')
            out += part;
        else
            out += c == '_' ? ' ' : c;
    }
    return out;
}

// Creates the parents from the outermost inwards, as mkdir makes one level at a time. The piece
// after the last slash is taken as the file name and not created. Results are ignored because the
// folders may already exist.
void makeDirs(const std::string& path) {
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1))
        ::mkdir(path.substr(0, pos).c_str(), 0755);
}

// The extension picks the format: jpg and jpeg are written as JPEG, and whatever else as PNG.
bool writeImage(const std::string& path, const Canvas& cv) {
    makeDirs(path);
    std::string ext = path.substr(path.rfind('.') + 1);
    if (ext == "jpg" || ext == "jpeg") {
        std::vector<unsigned char> rgb;
        for (const Rgba& p : cv.px) {
            // JPEG has no alpha channel, so scaling by alpha puts the picture on black: 200 at
            // alpha 128 becomes 100.
            float a = p.a / 255.0f;
            rgb.push_back(static_cast<unsigned char>(p.r * a));
            rgb.push_back(static_cast<unsigned char>(p.g * a));
            rgb.push_back(static_cast<unsigned char>(p.b * a));
        }
        return stbi_write_jpg(path.c_str(), cv.w, cv.h, 3, rgb.data(), 85) != 0;
    }
    // Rgba is four consecutive bytes in r, g, b, a order, which lets the pixel vector go to the
    // encoder unconverted. Adding or reordering fields would break this call.
    return stbi_write_png(path.c_str(), cv.w, cv.h, 4, cv.px.data(), cv.w * 4) != 0;
}

// main fills this by position, so the order of the fields matters. x and y stay 0 until writeSheet
// places the frame.
struct Frame {
    std::string name;
    int w, h;
    std::string style, text;
    Rgba colour;
    int x = 0, y = 0;
};

// Shelf-packs the frames into one picture and writes it with its sheet (format 2).
bool writeSheet(const std::string& path, std::vector<Frame>& frames) {
    const int maxW = 2048;
    int x = 0, y = 0, shelf = 0, width = 0;
    // Sorting pointers leaves the frames in manifest order for the plist. The pointers stay valid
    // because the vector does not grow in here.
    std::vector<Frame*> order;
    for (auto& f : frames) order.push_back(&f);
    // Tallest first wastes less height per shelf, and the stable sort keeps the layout repeatable
    // among equal heights.
    std::stable_sort(order.begin(), order.end(), [](Frame* a, Frame* b) { return a->h > b->h; });
    for (Frame* f : order) {
        // Three frames 1000 wide go to x = 0 and x = 1002, and the third starts a new shelf
        // because 2004 + 1000 exceeds 2048. A frame wider than maxW still gets a shelf to itself,
        // and the picture grows to hold it.
        if (x + f->w > maxW) {
            x = 0;
            y += shelf + 2;
            shelf = 0;
        }
        f->x = x;
        f->y = y;
        // The gap of 2 pixels keeps neighbours from bleeding into a frame when the texture is
        // filtered.
        x += f->w + 2;
        shelf = std::max(shelf, f->h);
        width = std::max(width, x);
    }
    // The lower limit of 1 gives a sheet without frames a valid picture.
    Canvas cv(std::max(1, width), std::max(1, y + shelf));
    for (const Frame& f : frames) drawShape(cv, f.x, f.y, f.w, f.h, f.style, f.colour, f.text);
    if (!writeImage(path + ".png", cv)) return false;
    std::ofstream out(path + ".plist");
    // Just the file name is stored, since the picture lies beside the plist.
    std::string texture = path.substr(path.rfind('/') + 1) + ".png";
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
           "version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
    for (const Frame& f : frames) {
        char rect[96];
        std::snprintf(rect, sizeof rect, "{{%d,%d},{%d,%d}}", f.x, f.y, f.w, f.h);
        out << "<key>" << f.name << "</key><dict><key>frame</key><string>" << rect
            << "</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/><key>sourceSize</"
               "key><string>{"
            << f.w << "," << f.h << "}</string></dict>\n";
    }
    out << "</dict>\n<key>metadata</key>\n<dict><key>format</key><integer>2</integer><key>textureFileName</"
           "key><string>"
        << texture << "</string><key>size</key><string>{" << cv.w << "," << cv.h
        << "}</string></dict>\n</dict>\n</plist>\n";
    return static_cast<bool>(out);
}

bool writeGif(const std::string& path, int w, int h, Rgba colour, const std::string& text) {
    makeDirs(path);
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) return false;
    // Entry 0 is the transparent one, 1 the main colour, 2 white and 3 dark. The pixel loop below
    // depends on this order, and the colour map needs a power of two as its size.
    GifColorType palette[4] = {{0, 0, 0}, {colour.r, colour.g, colour.b}, {255, 255, 255}, {40, 40, 40}};
    ColorMapObject* map = GifMakeMapObject(4, palette);
    // Selects GIF89a, the version that has the looping and transparency extensions used below.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, w, h, 2, 0, map) == GIF_OK;
    // Sub-block id 1 followed by a 16-bit repeat count of 0, which means loop forever.
    unsigned char loop[3] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
         EGifPutExtensionBlock(gif, 3, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
    for (int frame = 0; frame < 2 && ok; ++frame) {
        Canvas cv(w, h);
        drawShape(cv, 0, 0, w, h, "circle", frame ? shade(colour, 1.25f) : colour, text);
        GraphicsControlBlock gcb{};
        // The delay is in hundredths of a second, so each picture shows for 0.3 s.
        gcb.DelayTime = 30;
        gcb.TransparentColor = 0;
        // Clears the first picture before the second is drawn; otherwise it would show through the
        // transparent pixels.
        gcb.DisposalMode = DISPOSE_BACKGROUND;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
        std::vector<GifPixelType> line(static_cast<size_t>(w));
        for (int y = 0; y < h && ok; ++y) {
            for (int x = 0; x < w; ++x) {
                const Rgba& p = cv.px[static_cast<size_t>(y) * w + x];
                // GIF pixels are either opaque or transparent, so alpha is cut at one half.
                // Near-white goes to entry 2 and dark to entry 3: the ink (30, 30, 30) sums to 90,
                // below 180.
                if (p.a < 128)
                    line[x] = 0;
                else if (p.r > 200 && p.g > 200 && p.b > 200)
                    line[x] = 2;
                else if (p.r + p.g + p.b < 3 * 60)
                    line[x] = 3;
                else
                    line[x] = 1;
            }
            ok = EGifPutLine(gif, line.data(), w) == GIF_OK;
        }
    }
    GifFreeMapObject(map);
    // The close comes first in the condition so that the file is closed even when an earlier write
    // failed.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

bool writeFont(const std::string& path, int size, Rgba colour) {
    FT_Set_Pixel_Sizes(g_face, 0, static_cast<FT_UInt>(size));
    // Each cell has a 2-pixel margin around the nominal size. Sixteen columns by six rows make 96
    // cells for the 95 characters.
    int cell = size + 4;
    int cols = 16;
    Canvas cv(cols * cell, 6 * cell);
    std::string base = path.substr(0, path.rfind('.'));
    std::string png = base + ".png";
    std::ostringstream fnt;
    int ascender = static_cast<int>(g_face->size->metrics.ascender >> 6);
    fnt << "info face=\"DejaVu Sans Bold\" size=" << size << " bold=1 italic=0 charset=\"\" unicode=1\n";
    fnt << "common lineHeight=" << cell << " base=" << ascender << " scaleW=" << cv.w << " scaleH=" << cv.h
        << " pages=1 packed=0\n";
    fnt << "page id=0 file=\"" << png.substr(png.rfind('/') + 1) << "\"\n";
    fnt << "chars count=95\n";
    for (int c = 32; c < 127; ++c) {
        // For 'A' (65) at size 32, i is 33 and the cell is 36, so the glyph lies in column 1, row
        // 2 and its picture starts at (38, 74).
        int i = c - 32, gx = (i % cols) * cell, gy = (i / cols) * cell;
        if (FT_Load_Char(g_face, static_cast<FT_ULong>(c), FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot g = g_face->glyph;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col)
                cv.blend(gx + 2 + static_cast<int>(col), gy + 2 + static_cast<int>(row), colour,
                         g->bitmap.buffer[row * g->bitmap.pitch + col] / 255.0f);
        // yoffset runs from the top of the line down to the glyph: with an ascender of 30 and a
        // bitmap_top of 24 it is 6.
        fnt << "char id=" << c << " x=" << gx + 2 << " y=" << gy + 2 << " width=" << g->bitmap.width
            << " height=" << g->bitmap.rows << " xoffset=" << g->bitmap_left
            << " yoffset=" << ascender - g->bitmap_top << " xadvance=" << (g->advance.x >> 6)
            << " page=0 chnl=15\n";
    }
    // The description is held in memory and saved only after its picture has been written.
    if (!writeImage(png, cv)) return false;
    std::ofstream out(path);
    out << fnt.str();
    return static_cast<bool>(out);
}

bool writeCharmap(const std::string& path, int w, int h, char first, char last, Rgba colour) {
    // The cells form a single row in character order: '0' to '9' makes ten cells. A last character
    // below the first is refused.
    int n = last - first + 1;
    if (n < 1) return false;
    Canvas cv(w * n, h);
    for (int i = 0; i < n; ++i)
        drawText(cv, std::string(1, static_cast<char>(first + i)), i * w + w / 2, h / 2, w - 2, h * 3 / 4,
                 colour);
    return writeImage(path, cv);
}

bool writeParticle(const std::string& path, const std::string& texture) {
    makeDirs(path);
    std::ofstream out(path);
    struct {
        const char* key;
        double value;
    } const numbers[] = {
        {"maxParticles", 40},
        {"duration", 1},
        {"particleLifespan", 0.8},
        {"particleLifespanVariance", 0.2},
        {"angle", 90},
        {"angleVariance", 180},
        {"speed", 160},
        {"speedVariance", 40},
        {"gravityx", 0},
        {"gravityy", -120},
        {"startParticleSize", 24},
        {"finishParticleSize", 4},
        {"emitterType", 0},
        {"startColorRed", 1},
        {"startColorGreen", 0.85},
        {"startColorBlue", 0.3},
        {"startColorAlpha", 1},
        {"finishColorRed", 1},
        {"finishColorGreen", 0.4},
        {"finishColorBlue", 0.1},
        {"finishColorAlpha", 0},
        {"blendFuncSource", 770},
        {"blendFuncDestination", 1},
    };
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    // Whole numbers are written as real too, so the table needs no type column.
    for (const auto& n : numbers) out << "<key>" << n.key << "</key><real>" << n.value << "</real>\n";
    out << "<key>textureFileName</key><string>" << texture << "</string>\n</dict>\n</plist>\n";
    return static_cast<bool>(out);
}

bool writeSound(const std::string& path) {
    makeDirs(path);
    // one MPEG-1 layer III frame of silence (128 kbit/s, 44.1 kHz)
    std::string frame(417, '\0');
    frame[0] = '\xff';
    frame[1] = '\xfb';
    frame[2] = '\x90';
    frame[3] = '\x64';
    std::ofstream out(path, std::ios::binary);
    out << frame;
    return static_cast<bool>(out);
}

// The upper limit keeps the pixels of a single picture within 64 MiB (4096 * 4096 * 4 bytes). w
// and h may have been changed even when the result is false.
bool parseSize(const std::string& s, int& w, int& h) {
    return std::sscanf(s.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 4096 && h <= 4096;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MANIFEST OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    if (!loadFont()) {
        std::fprintf(stderr, "assetgen: cannot load %s\n", g_fontPath.c_str());
        return 1;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "assetgen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string root = std::string(argv[2]) + "/";
    std::string dir;
    std::string sheet;
    std::vector<Frame> frames;
    // Keyed by folder and frame name and kept for the whole run, so a name may not recur in
    // another sheet of the same folder either.
    std::map<std::string, int> seenFrames;
    int lineNo = 0, made = 0;
    bool ok = true;
    // Writes the pending sheet, or does nothing when none is open. It builds the path from dir, so
    // it has to run before dir changes.
    auto flush = [&]() {
        if (sheet.empty()) return;
        makeDirs(root + dir + sheet);
        if (!writeSheet(root + dir + sheet, frames)) {
            std::fprintf(stderr, "assetgen: cannot write %s\n", (dir + sheet).c_str());
            ok = false;
        }
        ++made;
        frames.clear();
        sheet.clear();
    };
    std::string line;
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind) || kind[0] == '#') continue;
        std::vector<std::string> a;
        std::string w;
        while (words >> w) a.push_back(w);
        // Reports the manifest line and makes the exit code 1 but does not stop, so one run can
        // show several mistakes.
        auto bad = [&](const char* why) {
            std::fprintf(stderr, "%s:%d: %s\n", argv[1], lineNo, why);
            ok = false;
        };
        int width = 0, height = 0;
        if (kind == "dir") {
            flush();
            // Replaces the previous folder rather than nesting in it; "dir" alone goes back to the
            // output folder.
            dir = a.empty() ? "" : a[0] + "/";
        } else if (kind == "sheet") {
            flush();
            if (a.size() != 1)
                bad("sheet PATH");
            else
                sheet = a[0];
        } else if (kind == "frame" || kind == "image") {
            if (a.size() < 4 || !parseSize(a[1], width, height)) {
                bad("frame/image NAMES WxH STYLE COLOUR [TEXT]");
                continue;
            }
            std::string text = a.size() > 4 ? a[4] : "-";
            // Further words are joined with "_", which textFor turns back into blanks, so "Buy
            // now" needs no special spelling.
            for (size_t i = 5; i < a.size(); ++i) text += "_" + a[i];
            for (const auto& [name, part] : expand(a[0])) {
                Rgba colour = parseColour(a[3], name);
                std::string t = textFor(text, name, part);
                if (kind == "frame") {
                    if (sheet.empty()) {
                        bad("frame outside a sheet");
                        // Leaves the expansion loop so that a long range gives one message, not
                        // one per name.
                        break;
                    }
                    // The map starts a new name at 0, so the first use passes and later ones are
                    // reported and skipped.
                    if (seenFrames[dir + name]++) {
                        bad(("frame " + name + " twice").c_str());
                        continue;
                    }
                    frames.push_back({name, width, height, a[2], t, colour});
                } else {
                    Canvas cv(width, height);
                    drawShape(cv, 0, 0, width, height, a[2], colour, t);
                    if (!writeImage(root + dir + name, cv)) bad(("cannot write " + name).c_str());
                    ++made;
                }
            }
        } else if (kind == "gif") {
            if (a.size() < 3 || !parseSize(a[1], width, height)) {
                bad("gif PATHS WxH COLOUR [TEXT]");
                continue;
            }
            for (const auto& [name, part] : expand(a[0])) {
                if (!writeGif(root + dir + name, width, height, parseColour(a[2], name),
                              textFor(a.size() > 3 ? a[3] : "-", name, part)))
                    bad(("cannot write " + name).c_str());
                ++made;
            }
        } else if (kind == "font") {
            if (a.size() != 3) {
                bad("font PATH SIZE COLOUR");
                continue;
            }
            makeDirs(root + dir + a[0]);
            if (!writeFont(root + dir + a[0], std::stoi(a[1]), parseColour(a[2], a[0])))
                bad("cannot write the font");
            ++made;
        } else if (kind == "charmap") {
            if (a.size() != 5 || !parseSize(a[1], width, height) || a[2].size() != 1 || a[3].size() != 1) {
                bad("charmap PATH WxH FIRST LAST COLOUR");
                continue;
            }
            if (!writeCharmap(root + dir + a[0], width, height, a[2][0], a[3][0], parseColour(a[4], a[0])))
                bad("cannot write the character map");
            ++made;
        } else if (kind == "particle") {
            if (a.size() != 2) {
                bad("particle PATHS TEXTURE");
                continue;
            }
            for (const auto& [name, part] : expand(a[0]))
                if (!writeParticle(root + dir + name, a[1])) bad("cannot write the particle");
            ++made;
        } else if (kind == "sound") {
            for (const auto& pattern : a)
                for (const auto& [name, part] : expand(pattern)) {
                    if (!writeSound(root + dir + name)) bad("cannot write the sound");
                    ++made;
                }
        } else {
            bad("unknown kind");
        }
    }
    // No later directive closes the last sheet, so it is written here.
    flush();
    std::printf("assetgen: %d files and sheets\n", made);
    return ok ? 0 : 1;
}
