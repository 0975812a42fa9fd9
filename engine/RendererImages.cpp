// Images and shapes: textures, sprites, nine-slices, layers, draw nodes, progress timers,
// particles and transition effects.
#include <algorithm>
#include <cmath>

#include "engine/DrawNode.h"
#include "engine/Image.h"
#include "engine/LayerColor.h"
#include "engine/ParticleSystem.h"
#include "engine/ProgressTimer.h"
#include "engine/RenderContext.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Transition.h"

namespace engine {

namespace {
// Turns image-like nodes into Cairo calls on a canvas context. drawNodeKind picks a drawing
// function by the node's type, and that function draws in the node's own space, where y runs
// upward. Sprites, progress timers and nine-slices all end in drawTexturePart, which maps a part
// of a texture onto a rectangle; gradients, primitives and particles talk to Cairo directly.
// Texture pixels are converted once by textureSurface and kept on the texture. When the canvas's
// shapes flag is set, colour fills become opaque, so that coverage counts and not transparency.
constexpr double kPi = 3.14159265358979323846;

bool isWhite(const Color3B& c) {
    return c.r == 255 && c.g == 255 && c.b == 255;
}

// Converts straight RGBA bytes, packed without row padding, to Cairo's premultiplied 32-bit
// pixels. The caller owns the result, which is null when Cairo cannot create a surface of that
// size.
cairo_surface_t* surfaceFromImage(const Image& img) {
    int w = img.getWidth(), h = img.getHeight();
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* in = img.getData().data();
    for (int y = 0; y < h; ++y) {
        // Cairo may pad its rows, so each one is found through the stride, while the input pointer
        // just runs on.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x, in += 4) {
            uint32_t a = in[3];
            // Adding 127 before the division rounds to the nearest value: red 200 at alpha 128
            // gives (25600 + 127) / 255 = 100.
            uint32_t r = (in[0] * a + 127) / 255, g = (in[1] * a + 127) / 255, b = (in[2] * a + 127) / 255;
            row[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    // Cairo has to be told that the pixels were written behind its back, or it may go on using
    // stale contents.
    cairo_surface_mark_dirty(s);
    return s;
}

// A copy of a part of a surface with its colour channels multiplied by c.
cairo_surface_t* tintedCopy(cairo_surface_t* src, int x0, int y0, int w, int h, const Color3B& c) {
    // The copy starts at (0, 0), like a sub-surface cut at the same place, so drawTexturePart can
    // use one matrix for either. The caller must destroy it.
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    const unsigned char* in = cairo_image_surface_get_data(src);
    int inStride = cairo_image_surface_get_stride(src);
    unsigned char* data = cairo_image_surface_get_data(out);
    int stride = cairo_image_surface_get_stride(out);
    for (int y = 0; y < h; ++y) {
        // Pixels are read straight from memory, so the rectangle must lie inside the source;
        // drawTexturePart clips it to the texture beforehand.
        const auto* srow =
            reinterpret_cast<const uint32_t*>(in + static_cast<size_t>(y0 + y) * inStride) + x0;
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t px = srow[x];
            // The channels are already premultiplied and a tint can only lower them, so none rises
            // above its alpha and the pixel stays valid. A red of 100 under a tint of 128 becomes
            // 50.
            uint32_t r = ((px >> 16) & 0xFF) * c.r / 255, g = ((px >> 8) & 0xFF) * c.g / 255,
                     b = (px & 0xFF) * c.b / 255;
            row[x] = (px & 0xFF000000u) | r << 16 | g << 8 | b;
        }
    }
    cairo_surface_mark_dirty(out);
    return out;
}

// Sets the source for the next fill or stroke. The colour's own alpha and the node's are
// multiplied here, except for shapes, where the result is opaque.
void setColor(Canvas::Impl& c, const Color4F& col, float alpha) {
    double a = c.shapes ? 1.0 : std::clamp(col.a, 0.0f, 1.0f) * alpha;
    cairo_set_source_rgba(c.cr, std::clamp(col.r, 0.0f, 1.0f), std::clamp(col.g, 0.0f, 1.0f),
                          std::clamp(col.b, 0.0f, 1.0f), a);
}

// Leaves alpha alone on purpose: the paint's alpha goes to setColor separately and would otherwise
// count twice.
Color4F tintOf(const Color4F& col, const Paint& p) {
    return Color4F(col.r * p.color.r / 255.0f, col.g * p.color.g / 255.0f, col.b * p.color.b / 255.0f, col.a);
}
}  // namespace

TextureSurface::~TextureSurface() {
    // The surface stays null when the image could not be loaded or converted.
    if (surface) cairo_surface_destroy(surface);
}

// Converts a texture on its first use and stores the result on the texture itself. The returned
// pointer belongs to that cache entry, so callers must not free it; null means there is nothing to
// draw.
const TextureSurface* textureSurface(const Texture2D* texture) {
    if (!texture) return nullptr;
    auto* cached = static_cast<TextureSurface*>(texture->getDrawCache());
    if (!cached) {
        auto made = std::make_shared<TextureSurface>();
        // An image held in memory comes before the file, which is read only when the texture has
        // no such image.
        if (const auto& img = texture->getImage()) {
            made->surface = surfaceFromImage(*img);
        } else if (!texture->getPath().empty()) {
            Image img;
            if (img.initWithImageFile(texture->getPath())) made->surface = surfaceFromImage(img);
        }
        // The raw pointer is taken before the move leaves the shared pointer empty. The entry is
        // stored even when its surface is null, so a file that fails to load is not read again at
        // the next draw.
        cached = made.get();
        texture->setDrawCache(std::move(made));
    }
    return cached->surface ? cached : nullptr;
}

// Fills in the current user space; an empty or negative size draws nothing.
void fillRect(Canvas::Impl& c, const Rect& r, const Color3B& color, float alpha) {
    if (r.size.width <= 0 || r.size.height <= 0) return;
    setColor(c, Color4F(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 1), alpha);
    cairo_rectangle(c.cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_fill(c.cr);
}

// Maps src, measured from the top-left of the upright frame, onto dst in node space. It works out
// where the part lies in the stored texture, builds the matrix from node space to those pixels,
// then chooses how to sample and cut out. The context's state is the same afterwards, except in
// shapes mode, where the source stays white.
void drawTexturePart(Canvas::Impl& c, const Texture2D* texture, const Rect& frameRect, bool rotated,
                     const Rect& src, const Rect& dst, bool flipX, bool flipY, const Paint& p) {
    const double dw = dst.size.width, dh = dst.size.height;
    const double sw = src.size.width, sh = src.size.height;
    // The negated comparison also turns away NaN sizes. One NaN or infinity in any term makes the
    // whole sum non-finite, so a single test covers them all.
    if (!(dw > 0 && dh > 0 && sw > 0 && sh > 0) || p.alpha <= 0 ||
        !std::isfinite(dw * dh * sw * sh + dst.origin.x + dst.origin.y + src.origin.x + src.origin.y))
        return;
    const TextureSurface* ts = textureSurface(texture);
    // a render texture's picture is not drawn into itself
    if (!ts || ts->surface == cairo_get_target(c.cr)) return;
    // For shapes the whole destination rectangle counts, whatever the picture's own transparency.
    if (c.shapes) {
        cairo_set_source_rgba(c.cr, 1, 1, 1, 1);
        cairo_rectangle(c.cr, dst.origin.x, dst.origin.y, dw, dh);
        cairo_fill(c.cr);
        return;
    }
    const int texW = cairo_image_surface_get_width(ts->surface);
    const int texH = cairo_image_surface_get_height(ts->surface);
    // the part as stored: rotated frames lie turned in the sheet
    double ux, uy, uw, uh;
    if (rotated) {
        // A 30×40 frame stored turned at (10, 20) takes up 40×30 pixels of the sheet. Its part at
        // (5, 0) of size 10×8 is found at ux = 10 + 40 − 0 − 8 = 42 and uy = 20 + 5 = 25, and is 8
        // wide and 10 high there.
        ux = frameRect.origin.x + frameRect.size.height - src.origin.y - sh;
        uy = frameRect.origin.y + src.origin.x;
        uw = sh;
        uh = sw;
    } else {
        ux = frameRect.origin.x + src.origin.x;
        uy = frameRect.origin.y + src.origin.y;
        uw = sw;
        uh = sh;
    }
    // A surface whose rows run from the bottom needs the row range mirrored: in a height of 100,
    // rows 10 to 30 become 70 to 90.
    if (ts->bottomUp) uy = texH - uy - uh;
    // The edges are rounded outward to take in partly covered pixels, then clipped to the texture:
    // a span from 2.3 to 6.3 takes pixels 2 up to 7. A part wholly outside leaves an empty range
    // and is dropped.
    int x0 = std::max(0, static_cast<int>(std::floor(ux))),
        y0 = std::max(0, static_cast<int>(std::floor(uy)));
    int x1 = std::min(texW, static_cast<int>(std::ceil(ux + uw))),
        y1 = std::min(texH, static_cast<int>(std::ceil(uy + uh)));
    if (x1 <= x0 || y1 <= y0) return;

    // node space to the part, in its own orientation (s right, t down)
    const double kx = sw / dw, ky = sh / dh;
    // With dst starting at x = 10, 20 wide, and a source 40 wide, kx is 2 and s = 2x − 20, which
    // runs from 0 to 40. Flipped, s = 60 − 2x runs from 40 to 0.
    const double A = flipX ? -kx : kx, B = flipX ? (dst.origin.x + dw) * kx : -dst.origin.x * kx;
    // Node space has y up and the picture has t down, so it is the unflipped case that takes the
    // negative factor: the top edge of dst gives t = 0.
    const double C = flipY ? ky : -ky, D = flipY ? -dst.origin.y * ky : (dst.origin.y + dh) * ky;
    cairo_matrix_t m;
    if (rotated) {
        // stored u = sh - t, v = s
        cairo_matrix_init(&m, 0, A, -C, 0, sh - D, B);
    } else {
        cairo_matrix_init(&m, A, 0, 0, C, B, D);
    }
    // Mirrors the row coordinate inside the part, to match the row range mirrored above.
    if (ts->bottomUp) {
        m.yx = -m.yx;
        m.yy = -m.yy;
        m.y0 = uh - m.y0;
    }
    // The matrix so far counts from the exact corner of the part, but the surface starts at the
    // rounded one. With ux = 2.3 and x0 = 2, the 0.3 between them is added back.
    m.x0 += ux - x0;
    m.y0 += uy - y0;

    // a part drawn one pixel per pixel, unturned, is copied as it is (Cairo then takes its fast paths)
    cairo_matrix_t toPart = m, ctm;
    cairo_get_matrix(c.cr, &ctm);
    // A transform that cannot be inverted, such as a scale of zero, shows nothing. Leaving here
    // also comes before any surface or pattern is made that would need releasing.
    if (cairo_matrix_invert(&ctm) != CAIRO_STATUS_SUCCESS) return;
    // Cairo applies the first matrix first: device pixel to node space, then node space to part.
    cairo_matrix_multiply(&toPart, &ctm, &m);
    auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-3; };
    // Exact means a scale of +1 on both axes, no turn and a whole-pixel shift. A mirrored picture
    // has −1 on one axis and is therefore sampled in the usual way.
    bool exact = std::fabs(toPart.xx - 1) < 1e-4 && std::fabs(toPart.yy - 1) < 1e-4 &&
                 std::fabs(toPart.xy) < 1e-4 && std::fabs(toPart.yx) < 1e-4 && whole(toPart.x0) &&
                 whole(toPart.y0);
    bool tinted = !isWhite(p.color);
    bool wholeTexture = x0 == 0 && y0 == 0 && x1 == texW && y1 == texH;
    // Each of the three choices yields one reference that the destroy at the end releases. The
    // sub-surface shares the sheet's pixels without copying them, and limits padding to the part,
    // so that neighbours in the sheet do not bleed in. Only a tint costs a copy.
    cairo_surface_t* part = tinted ? tintedCopy(ts->surface, x0, y0, x1 - x0, y1 - y0, p.color)
                            : wholeTexture
                                ? cairo_surface_reference(ts->surface)
                                : cairo_surface_create_for_rectangle(ts->surface, x0, y0, x1 - x0, y1 - y0);
    // a turned picture of its own is painted whole, its edges soft as sampled (cutting it out along
    // slanted edges costs a mask); anything else is cut out along its rectangle, the picture padded so
    // that its edges stay sharp and neighbouring parts join without seams
    bool turned = std::fabs(toPart.xy) > 1e-6 || std::fabs(toPart.yx) > 1e-6;
    // Painting whole has no rectangle to cut with, so the surface must hold nothing but the part.
    // That needs edges on whole pixels: outward rounding would otherwise let strips of
    // neighbouring pixels show.
    bool own =
        turned && (tinted || wholeTexture) && whole(ux) && whole(uy) && whole(ux + uw) && whole(uy + uh);
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(part);
    cairo_pattern_set_matrix(pat, &m);
    // Without extension the outside is transparent, which is what ends the picture when it is
    // painted whole.
    cairo_pattern_set_extend(pat, exact || own ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pat,
                             exact || !texture->isAntiAlias() ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    cairo_save(c.cr);
    if (p.additive) cairo_set_operator(c.cr, CAIRO_OPERATOR_ADD);
    cairo_set_source(c.cr, pat);
    if (own) {
        cairo_paint_with_alpha(c.cr, p.alpha);
    } else if (p.alpha >= 1) {
        cairo_rectangle(c.cr, dst.origin.x, dst.origin.y, dw, dh);
        cairo_fill(c.cr);
    } else {
        // A fill takes no separate alpha, so a translucent part is clipped to its rectangle and
        // painted instead. The restore below lifts that clip, along with the operator and the
        // source.
        cairo_rectangle(c.cr, dst.origin.x, dst.origin.y, dw, dh);
        cairo_clip(c.cr);
        cairo_paint_with_alpha(c.cr, p.alpha);
    }
    cairo_restore(c.cr);
    cairo_pattern_destroy(pat);
    cairo_surface_destroy(part);
}

// Places a trimmed frame as if its transparent margins were still there, then stretches the whole
// to dst. The offset runs from the centre of the original size to the centre of the trimmed
// rectangle.
void drawFrameStretched(Canvas::Impl& c, const Texture2D* texture, const Rect& rect, bool rotated,
                        const Vec2& offset, const Size& originalSize, const Rect& dst, bool flipX, bool flipY,
                        const Paint& p) {
    if (!texture || originalSize.width <= 0 || originalSize.height <= 0) return;
    const Size& r = rect.size;
    // the trimmed rectangle inside the original size, mirrored with the picture
    float x = offset.x + (originalSize.width - r.width) / 2;
    float y = offset.y + (originalSize.height - r.height) / 2;
    if (flipX) x = originalSize.width - x - r.width;
    if (flipY) y = originalSize.height - y - r.height;
    float sx = dst.size.width / originalSize.width, sy = dst.size.height / originalSize.height;
    Rect quad(dst.origin.x + x * sx, dst.origin.y + y * sy, r.width * sx, r.height * sy);
    // The flips above moved only the rectangle; the pixels inside it are mirrored by
    // drawTexturePart.
    drawTexturePart(c, texture, rect, rotated, Rect(0, 0, r.width, r.height), quad, flipX, flipY, p);
}

void drawFrameStretched(Canvas::Impl& c, const SpriteFrame* frame, const Rect& dst, const Paint& p) {
    if (!frame) return;
    drawFrameStretched(c, frame->getTexture(), frame->getRect(), frame->isRotated(), frame->getOffset(),
                       frame->getOriginalSize(), dst, false, false, p);
}

// Cuts the frame's rectangle into three columns and three rows and draws up to nine parts. The
// corners keep their size, the edges stretch one way and the middle both ways.
void drawNineSlice(Canvas::Impl& c, const SpriteFrame* frame, const Rect& centre, const Rect& dst,
                   const Paint& p) {
    if (!frame) return;
    const Size& img = frame->getRect().size;
    // source cuts, x from the left and y from the top of the image
    float cx0 = std::clamp(centre.origin.x, 0.0f, img.width);
    float cx1 = std::clamp(centre.origin.x + centre.size.width, cx0, img.width);
    float cy0 = std::clamp(centre.origin.y, 0.0f, img.height);
    float cy1 = std::clamp(centre.origin.y + centre.size.height, cy0, img.height);
    float sx[4] = {0, cx0, cx1, img.width}, sy[4] = {0, cy0, cy1, img.height};
    // destination widths of the columns and heights of the rows (top first); corners keep their size
    // unless the whole is smaller than the two together
    auto spans = [](float a, float b, float total, float out[3]) {
        float ends = a + b;
        // Ends of 20 and 30 in a total of 200 give 20, 150 and 30. In a total of 25 they are
        // scaled by 0.5 to 10 and 15, and the middle is empty.
        float k = ends > total && ends > 0 ? total / ends : 1;
        out[0] = a * k;
        out[2] = b * k;
        out[1] = std::max(0.0f, total - out[0] - out[2]);
    };
    float cw[3], rh[3];
    spans(cx0, img.width - cx1, dst.size.width, cw);
    spans(cy0, img.height - cy1, dst.size.height, rh);
    float top = dst.origin.y + dst.size.height;
    for (int row = 0; row < 3; ++row) {
        float x = dst.origin.x;
        // Rows go from the top down, but a rectangle starts at its lower edge, so the height comes
        // off before the row is drawn.
        top -= rh[row];
        for (int col = 0; col < 3; ++col) {
            Rect src(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
            // Columns or rows without any extent need no test here, since drawTexturePart ignores
            // empty rectangles.
            drawTexturePart(c, frame->getTexture(), frame->getRect(), frame->isRotated(), src,
                            Rect(x, top, cw[col], rh[row]), false, false, p);
            x += cw[col];
        }
    }
}

namespace {

void drawSprite(Canvas::Impl& c, Sprite* s) {
    Texture2D* tex = s->getTexture();
    // A sprite without a texture of its own takes the one of its batch node.
    if (!tex && s->getBatchNode()) tex = s->getBatchNode()->getTexture();
    const Size& size = s->getContentSize();
    // The content size serves as both the original size and the destination, so the frame is
    // placed without stretching; the node's scale comes from the context's transform.
    drawFrameStretched(c, tex, s->getTextureRect(), s->isTextureRectRotated(), s->getOffsetPosition(), size,
                       Rect(0, 0, size.width, size.height), s->isFlippedX(), s->isFlippedY(), Paint::of(s));
}

void drawGradient(Canvas::Impl& c, LayerGradient* l) {
    const Size& s = l->getContentSize();
    if (s.width <= 0 || s.height <= 0) return;
    Vec2 v = l->getVector();
    float len = v.length();
    // A vector without length gives no direction, so the gradient runs straight down; this also
    // avoids dividing by zero.
    if (!(len > 0)) v = Vec2(0, -1), len = 1;
    Vec2 u = v / len;
    // Half the extent of the rectangle along the direction, so the end colours fall exactly on the
    // outermost corners or edges. For 100×50 and straight down, e = 25 and the line runs from (50,
    // 50) to (50, 0).
    float e = (std::fabs(u.x) * s.width + std::fabs(u.y) * s.height) / 2;
    Vec2 mid(s.width / 2, s.height / 2);
    Vec2 a = mid - u * e, b = mid + u * e;
    float alpha = c.shapes ? 1 : l->getDisplayedOpacity() / 255.0f;
    // The start colour is the displayed one, which includes what is inherited, while the end
    // colour is used as set. The displayed opacity scales both ends.
    const Color3B& from = l->getDisplayedColor();
    const Color3B& to = l->getEndColor();
    cairo_pattern_t* pat = cairo_pattern_create_linear(a.x, a.y, b.x, b.y);
    cairo_pattern_add_color_stop_rgba(pat, 0, from.r / 255.0, from.g / 255.0, from.b / 255.0,
                                      c.shapes ? 1 : alpha * l->getStartOpacity() / 255.0);
    cairo_pattern_add_color_stop_rgba(pat, 1, to.r / 255.0, to.g / 255.0, to.b / 255.0,
                                      c.shapes ? 1 : alpha * l->getEndOpacity() / 255.0);
    cairo_set_source(c.cr, pat);
    cairo_rectangle(c.cr, 0, 0, s.width, s.height);
    cairo_fill(c.cr);
    cairo_pattern_destroy(pat);
}

// Only adds to the current path; stroking or filling is left to the caller. Without points the
// path is unchanged.
void polyline(cairo_t* cr, const std::vector<Vec2>& pts, bool close) {
    if (pts.empty()) return;
    cairo_move_to(cr, pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].x, pts[i].y);
    if (close) cairo_close_path(cr);
}

void drawPrimitives(Canvas::Impl& c, DrawNode* d) {
    Paint p = Paint::of(d);
    cairo_t* cr = c.cr;
    for (const DrawNode::Primitive& pr : d->getPrimitives()) {
        Color4F col = tintOf(pr.color, p), fill = tintOf(pr.fillColor, p);
        // A line width of zero or less counts as 1, except for a polygon's border, which is then
        // left out.
        double width = pr.lineWidth > 0 ? pr.lineWidth : 1;
        // Path and line cap persist in the context between primitives, so both are reset; a round
        // cap set for a segment would otherwise carry over to later lines.
        cairo_new_path(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        switch (pr.kind) {
            case DrawNode::Kind::LINE:
            case DrawNode::Kind::RECT:
                polyline(cr, pr.points, pr.kind == DrawNode::Kind::RECT);
                setColor(c, col, p.alpha);
                cairo_set_line_width(cr, width);
                cairo_stroke(cr);
                break;
            case DrawNode::Kind::CIRCLE: {
                size_t n = static_cast<size_t>(std::max(pr.segments, 0));
                // Takes at most as many points as there are segments and never more than exist;
                // closing the path draws the last edge. With 32 segments and 33 points, the first
                // 32 are used.
                std::vector<Vec2> ring(pr.points.begin(), pr.points.begin() + std::min(n, pr.points.size()));
                polyline(cr, ring, true);
                if (pr.lineToCenter && !ring.empty()) {
                    cairo_move_to(cr, ring[0].x, ring[0].y);
                    cairo_line_to(cr, pr.center.x, pr.center.y);
                }
                setColor(c, col, p.alpha);
                cairo_set_line_width(cr, width);
                cairo_stroke(cr);
                break;
            }
            case DrawNode::Kind::SOLID_CIRCLE:
            case DrawNode::Kind::SOLID_RECT:
                polyline(cr, pr.points, true);
                setColor(c, fill, p.alpha);
                cairo_fill(cr);
                break;
            case DrawNode::Kind::SEGMENT:
                polyline(cr, pr.points, false);
                setColor(c, col, p.alpha);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                // Twice the radius as width, together with round caps, makes a capsule that
                // reaches one radius beyond both end points.
                cairo_set_line_width(cr, std::max(2.0f * pr.radius, 0.0f));
                cairo_stroke(cr);
                break;
            case DrawNode::Kind::DOT:
                cairo_arc(cr, pr.center.x, pr.center.y, std::max(pr.radius, 0.0f), 0, 2 * kPi);
                setColor(c, col, p.alpha);
                cairo_fill(cr);
                break;
            case DrawNode::Kind::POINT: {
                if (pr.points.empty()) break;
                // Half the side of a square centred on the point, whose side is at least one unit.
                float h = std::max(pr.pointSize, 1.0f) / 2;
                cairo_rectangle(cr, pr.points[0].x - h, pr.points[0].y - h, 2 * h, 2 * h);
                setColor(c, col, p.alpha);
                cairo_fill(cr);
                break;
            }
            case DrawNode::Kind::POLYGON:
                polyline(cr, pr.points, true);
                setColor(c, fill, p.alpha);
                // The path is kept so that the border can be stroked along the same outline, on
                // top of the fill.
                cairo_fill_preserve(cr);
                if (pr.lineWidth > 0) {
                    setColor(c, col, p.alpha);
                    cairo_set_line_width(cr, pr.lineWidth);
                    cairo_stroke(cr);
                }
                // Without a border the kept path would still be in the context, so it is dropped
                // here.
                cairo_new_path(cr);
                break;
        }
    }
}

// Draws the timer's sprite through a clip that grows with the percentage. At zero or below nothing
// is drawn, and from 100 up no clip is needed.
void drawProgress(Canvas::Impl& c, ProgressTimer* pt) {
    Sprite* s = pt->getSprite();
    float pct = pt->getPercentage();
    if (!s || !s->getTexture() || pct <= 0) return;
    const Size& size = pt->getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    const Vec2& mid = pt->getMidpoint();
    cairo_save(c.cr);
    if (pct < 100) {
        float a = pct / 100;
        if (pt->getType() == ProgressTimer::Type::BAR) {
            const Vec2& rate = pt->getBarChangeRate();
            // A rate of 1 makes the side follow the percentage and a rate of 0 keeps it full. At
            // 25 percent with rate (1, 0), fx = 0.25 and fy = 1; in a width of 200 the bar covers
            // 0 to 50 for a midpoint x of 0, and 75 to 125 for 0.5.
            float fx = std::clamp(rate.x, 0.0f, 1.0f) * a + 1 - std::clamp(rate.x, 0.0f, 1.0f);
            float fy = std::clamp(rate.y, 0.0f, 1.0f) * a + 1 - std::clamp(rate.y, 0.0f, 1.0f);
            cairo_rectangle(c.cr, mid.x * (1 - fx) * size.width, mid.y * (1 - fy) * size.height,
                            fx * size.width, fy * size.height);
        } else {
            // a sweep from twelve o'clock, clockwise (anticlockwise reversed), about the midpoint
            double cx = mid.x * size.width, cy = mid.y * size.height;
            // The radius is larger than the content's diagonal, so with a midpoint inside the
            // content the wedge reaches past every corner and its arc never shows.
            double r = 2 * (size.width + size.height);
            double sweep = 2 * kPi * a;
            cairo_move_to(c.cr, cx, cy);
            // With y up, angles grow anticlockwise and π/2 points to twelve o'clock. A quarter
            // swept clockwise therefore ends at angle 0, three o'clock.
            if (pt->isReverseDirection())
                cairo_arc(c.cr, cx, cy, r, kPi / 2, kPi / 2 + sweep);
            else
                cairo_arc_negative(c.cr, cx, cy, r, kPi / 2, kPi / 2 - sweep);
            cairo_close_path(c.cr);
        }
        cairo_clip(c.cr);
    }
    // The sprite's displayed colour and opacity are multiplied into the timer's, so both tint the
    // picture.
    Paint p = Paint::of(pt).times(Color4B(s->getDisplayedColor().r, s->getDisplayedColor().g,
                                          s->getDisplayedColor().b, s->getDisplayedOpacity()));
    drawFrameStretched(c, s->getTexture(), s->getTextureRect(), s->isTextureRectRotated(),
                       s->getOffsetPosition(), s->getContentSize(), Rect(0, 0, size.width, size.height),
                       s->isFlippedX(), s->isFlippedY(), p);
    cairo_restore(c.cr);
}

void drawParticles(Canvas::Impl& c, ParticleSystem* ps) {
    Paint node = Paint::of(ps);
    const TextureSurface* ts = textureSurface(ps->getTexture());
    Vec2 drift;
    // Particles that are not grouped keep their birth place: subtracting the node's position
    // cancels the node's own movement. Born at 100, moved by 5, with the system now at 130, a
    // particle is drawn at 5 + 100 − 130 = −25 in node space.
    if (ps->getPositionType() != ParticleSystem::PositionType::GROUPED)
        drift = Vec2::ZERO - ps->getPosition();
    cairo_t* cr = c.cr;
    cairo_save(cr);
    if (ps->isBlendAdditive() && !c.shapes) cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    cairo_matrix_t base;
    cairo_get_matrix(cr, &base);
    for (const ParticleSystem::Particle& pa : ps->getParticles()) {
        double size = pa.size;
        Vec2 at = pa.pos;
        if (ps->getPositionType() != ParticleSystem::PositionType::GROUPED) at += pa.startPos + drift;
        // Values that are not finite would make an invalid matrix, and Cairo's error state is
        // lasting: everything drawn afterwards on this context would be lost.
        if (!(size > 0) || !std::isfinite(size + at.x + at.y + pa.rotation)) continue;
        cairo_save(cr);
        cairo_set_matrix(cr, &base);
        cairo_translate(cr, at.x, at.y);
        // Particle rotation is in degrees, clockwise; with y up, Cairo's positive angles turn the
        // other way, hence the sign.
        cairo_rotate(cr, -pa.rotation * kPi / 180);
        Color4F col = tintOf(pa.color, node);
        double h = size / 2;
        if (ts) {
            // the texture's coverage in the particle's colour
            int tw = cairo_image_surface_get_width(ts->surface),
                th = cairo_image_surface_get_height(ts->surface);
            cairo_matrix_t m;
            // Maps the square from −h to h onto the full texture, stretching one that is not
            // square. For rows stored from the top the y factor is negative, so y = h meets row 0.
            cairo_matrix_init(&m, tw / size, 0, 0, (ts->bottomUp ? 1 : -1) * th / size, tw / 2.0, th / 2.0);
            cairo_pattern_t* pat = cairo_pattern_create_for_surface(ts->surface);
            cairo_pattern_set_matrix(pat, &m);
            setColor(c, col, node.alpha);
            cairo_rectangle(cr, -h, -h, size, size);
            cairo_clip(cr);
            // Masking uses just the alpha of the texture; its colours are ignored and the source
            // set above shows through. The clip keeps the paint inside the particle's square.
            cairo_mask(cr, pat);
            cairo_pattern_destroy(pat);
        } else {
            // no texture: a soft dot
            cairo_pattern_t* pat = cairo_pattern_create_radial(0, 0, 0, 0, 0, h);
            double a = c.shapes ? 1 : std::clamp(col.a, 0.0f, 1.0f) * node.alpha;
            cairo_pattern_add_color_stop_rgba(pat, 0, col.r, col.g, col.b, a);
            // The rim has the same colour with no alpha, so the dot fades out without changing
            // hue.
            cairo_pattern_add_color_stop_rgba(pat, 1, col.r, col.g, col.b, 0);
            cairo_set_source(cr, pat);
            cairo_arc(cr, 0, 0, h, 0, 2 * kPi);
            cairo_fill(cr);
            cairo_pattern_destroy(pat);
        }
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

void drawEffect(Canvas::Impl& c, TransitionEffect* e, const AffineTransform& t) {
    const Size& s = e->getContentSize();
    float alpha = e->getDisplayedOpacity() / 255.0f;
    if (e->getKind() == "colour") {
        fillRect(c, Rect(0, 0, s.width, s.height), e->getDisplayedColor(), alpha);
        return;
    }
    Scene* pictured = e->getPicturedScene();
    if (!pictured) return;
    // the pictured scene fades with the effect's opacity (a picture) or as the grid goes (a grid)
    if (e->getKind() == "grid") alpha = std::clamp(1 - e->getPercentage() / 100, 0.0f, 1.0f);
    if (alpha <= 0) return;
    // The scene is gathered in a group and blended once. Fading its nodes one by one would let
    // those underneath show through the ones in front.
    cairo_push_group(c.cr);
    drawPicturedScene(c, pictured, AffineTransform::IDENTITY);
    cairo_pop_group_to_source(c.cr);
    cairo_save(c.cr);
    cairo_identity_matrix(c.cr);
    cairo_paint_with_alpha(c.cr, alpha);
    cairo_restore(c.cr);
    // Puts the effect's own transform back in force after the scene was drawn under the identity.
    c.setTransform(t);
}

}  // namespace

// Draws the node if it is of a kind known here and reports whether it was, so a caller can try
// elsewhere on false. The transform is needed just by effects, which set it again after drawing
// another scene.
bool drawNodeKind(Canvas::Impl& c, Node* n, const AffineTransform& t) {
    if (auto* s = dynamic_cast<Sprite*>(n)) {
        drawSprite(c, s);
    } else if (auto* s9 = dynamic_cast<Scale9Sprite*>(n)) {
        const Size& size = s9->getContentSize();
        drawNineSlice(c, s9->getSpriteFrame(), s9->getCenterRect(), Rect(0, 0, size.width, size.height),
                      Paint::of(s9));
    } else if (auto* g = dynamic_cast<LayerGradient*>(n)) {
        drawGradient(c, g);
    } else if (auto* l = dynamic_cast<LayerColor*>(n)) {
        const Size& size = l->getContentSize();
        fillRect(c, Rect(0, 0, size.width, size.height), l->getDisplayedColor(),
                 l->getDisplayedOpacity() / 255.0f);
    } else if (auto* d = dynamic_cast<DrawNode*>(n)) {
        drawPrimitives(c, d);
    } else if (auto* pt = dynamic_cast<ProgressTimer*>(n)) {
        drawProgress(c, pt);
    } else if (auto* ps = dynamic_cast<ParticleSystem*>(n)) {
        drawParticles(c, ps);
    } else if (auto* e = dynamic_cast<TransitionEffect*>(n)) {
        drawEffect(c, e, t);
    } else {
        return false;
    }
    return true;
}

}  // namespace engine
