/*
 * Draws a node tree into a Cairo image surface and reads it back as an image. Canvas::draw enters
 * drawTree, then drawSubtree combines the node's transform with its parent's, takes the clipping
 * or transition route where one applies and reaches drawBody, which recurses into the children.
 * They all share the Cairo context in Canvas::Impl, whose matrix is whatever was set last, so a
 * transform must be set before drawing in node space. Screen capture runs the same path on a
 * temporary canvas of the frame's size.
 */
#include "engine/Renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ClippingNode.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/RenderContext.h"
#include "engine/Scene.h"
#include "engine/Transition.h"
#include "engine/ui/Layout.h"

namespace engine {

namespace {
constexpr int kMaxSide = 8192;

// False for a transform that collapses an axis, such as scale (0,1) with determinant 0. Setting
// such a matrix would put the Cairo context in an error state, and its later drawing would be
// lost.
bool drawable(const AffineTransform& t) {
    float det = t.a * t.d - t.b * t.c;
    return det != 0 && std::isfinite(det) && std::isfinite(t.tx) && std::isfinite(t.ty);
}

uint8_t byteOf(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<uint8_t>(std::lround(v * 255));
}

void drawSubtree(Canvas::Impl& c, Node* n, const AffineTransform& parent, bool evenIfHidden);

// The node's picture between its children of negative z and the others.
void drawBody(Canvas::Impl& c, Node* n, const AffineTransform& t) {
    const std::vector<Node*>& kids = n->Node::getChildren();
    size_t i = 0;
    // Relies on the children being sorted by z: with -2, -1, 0, 3 the first two are drawn behind
    // the node and the loop stops at 0.
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) drawTree(c, kids[i], t);
    // Must follow those children, as drawing them can leave their own matrix on the context.
    c.setTransform(t);
    if (!drawNodeKind(c, n, t) && !drawTextKind(c, n, t)) drawWidgetKind(c, n, t);
    for (; i < kids.size(); ++i) drawTree(c, kids[i], t);
}

void drawTransition(Canvas::Impl& c, TransitionScene* tr, const AffineTransform& t) {
    Scene* first = tr->isInSceneOnTop() ? tr->getOutScene() : tr->getInScene();
    Scene* second = tr->isInSceneOnTop() ? tr->getInScene() : tr->getOutScene();
    if (first) drawTree(c, first, t);
    if (second) drawTree(c, second, t);
    drawBody(c, tr, t);
}

// Pixels of the stencil become the mask: alpha above the threshold (any alpha for whole shapes)
// is kept, the rest cut; inverted swaps the two.
void makeMask(cairo_surface_t* s, float threshold, bool inverted) {
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    // A threshold of 0.5 gives 127, so alpha 128 is the lowest that counts as inside. At 1 or more
    // the limit is 0, and alpha 1 is enough.
    uint32_t limit = threshold >= 1 ? 0 : static_cast<uint32_t>(std::max(0.0f, threshold) * 255);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            bool in = (row[x] >> 24) > limit;
            row[x] = in != inverted ? 0xFFFFFFFFu : 0u;
        }
    }
    cairo_surface_mark_dirty(s);
}

// Renders the stencil to a layer, turns it into a mask, draws the body into a group and paints
// that group through the mask, so that overlapping children are cut as one picture.
void drawClipping(Canvas::Impl& c, ClippingNode* clip, const AffineTransform& t) {
    Node* stencil = clip->getStencil();
    if (!stencil) {
        drawBody(c, clip, t);
        return;
    }
    cairo_surface_t* mask = c.newLayer();
    cairo_t* saved = c.cr;
    bool savedShapes = c.shapes;
    // drawTree draws to c.cr, so it is pointed at the layer for the stencil and must be put back
    // before the body is drawn.
    c.cr = cairo_create(mask);
    c.shapes = clip->getAlphaThreshold() >= 1;
    drawTree(c, stencil, t);
    cairo_destroy(c.cr);
    c.cr = saved;
    c.shapes = savedShapes;
    makeMask(mask, clip->getAlphaThreshold(), clip->isInverted());

    cairo_push_group(c.cr);
    drawBody(c, clip, t);
    cairo_pop_group_to_source(c.cr);
    cairo_save(c.cr);
    // The mask has one pixel per canvas pixel, so it is placed without any node or view matrix.
    // The group stays where it was, as a Cairo source keeps the matrix it was set under.
    cairo_identity_matrix(c.cr);
    cairo_mask_surface(c.cr, mask, 0, 0);
    cairo_restore(c.cr);
    cairo_set_source_rgb(c.cr, 0, 0, 0);
    cairo_surface_destroy(mask);
}

// evenIfHidden covers this node alone: its children go through drawTree, where a hidden one is
// skipped with all it holds.
void drawSubtree(Canvas::Impl& c, Node* n, const AffineTransform& parent, bool evenIfHidden) {
    if (!n || (!evenIfHidden && !n->isVisible())) return;
    AffineTransform t = parent.concat(n->getNodeToParentTransform());
    // a node scaled to nothing shows nothing, nor does anything it holds
    if (!drawable(t)) return;
    if (auto* clip = dynamic_cast<ClippingNode*>(n)) {
        drawClipping(c, clip, t);
        return;
    }
    if (auto* tr = dynamic_cast<TransitionScene*>(n)) {
        drawTransition(c, tr, t);
        return;
    }
    auto* layout = dynamic_cast<ui::Layout*>(n);
    if (layout && layout->isClippingEnabled()) {
        const Size& s = layout->getContentSize();
        cairo_save(c.cr);
        c.setTransform(t);
        // Laid out in node space, so a rotated layout clips along its rotated edges. cairo_clip
        // intersects with the clip in force, so nested layouts can only narrow it.
        cairo_rectangle(c.cr, 0, 0, s.width, s.height);
        cairo_clip(c.cr);
        drawBody(c, n, t);
        cairo_restore(c.cr);
        return;
    }
    drawBody(c, n, t);
}
}  // namespace

void drawTree(Canvas::Impl& c, Node* node, const AffineTransform& parent) {
    drawSubtree(c, node, parent, false);
}

// Scenes pictured by transition effects are drawn whether or not they are shown.
void drawPicturedScene(Canvas::Impl& c, Node* scene, const AffineTransform& parent) {
    drawSubtree(c, scene, parent, true);
}

Paint Paint::of(const Node* node) {
    Paint p;
    p.color = node->getDisplayedColor();
    p.alpha = node->getDisplayedOpacity() / 255.0f;
    return p;
}

Paint Paint::times(const Color4B& c) const {
    Paint p = *this;
    p.color = Color3B(static_cast<uint8_t>(color.r * c.r / 255), static_cast<uint8_t>(color.g * c.g / 255),
                      static_cast<uint8_t>(color.b * c.b / 255));
    p.alpha = alpha * c.a / 255.0f;
    return p;
}

bool Canvas::Impl::setTransform(const AffineTransform& t) const {
    if (!drawable(t)) return false;
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_matrix_t out;
    // Applies m first, then the view. The result replaces the context's matrix, so t must be the
    // whole node-to-design transform.
    cairo_matrix_multiply(&out, &m, &view);
    cairo_set_matrix(cr, &out);
    return true;
}

cairo_surface_t* Canvas::Impl::newLayer() const {
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
}

// ---------------------------------------------------------------- canvas

Canvas::Canvas(int width, int height) : impl_(std::make_unique<Impl>()) {
    impl_->width = std::clamp(width, 1, kMaxSide);
    impl_->height = std::clamp(height, 1, kMaxSide);
    impl_->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, impl_->width, impl_->height);
    impl_->cr = cairo_create(impl_->surface);
    setView(1, 1, 0, 0);
}

Canvas::~Canvas() {
    cairo_destroy(impl_->cr);
    cairo_surface_destroy(impl_->surface);
}

int Canvas::getWidth() const {
    return impl_->width;
}
int Canvas::getHeight() const {
    return impl_->height;
}

void Canvas::setView(float scaleX, float scaleY, float originX, float originY) {
    // Cairo's y runs down and the node's up, hence the negative scale. With height 100, scaleY 2
    // and originY 10, y = 20 lands at 90 - 40 = 50 pixels from the top.
    cairo_matrix_init(&impl_->view, scaleX, 0, 0, -scaleY, originX, impl_->height - originY);
}

void Canvas::clear(const Color4F& color) {
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    // Replaces pixels where the default operator would blend, so clearing with alpha 0 erases.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, byteOf(color.r) / 255.0, byteOf(color.g) / 255.0, byteOf(color.b) / 255.0,
                          byteOf(color.a) / 255.0);
    cairo_paint(cr);
    cairo_restore(cr);
}

void Canvas::draw(Node* node) {
    cairo_save(impl_->cr);
    drawTree(*impl_, node, AffineTransform::IDENTITY);
    cairo_restore(impl_->cr);
}

std::unique_ptr<Image> Canvas::newImage() const {
    cairo_surface_flush(impl_->surface);
    const unsigned char* data = cairo_image_surface_get_data(impl_->surface);
    int stride = cairo_image_surface_get_stride(impl_->surface);
    int w = impl_->width, h = impl_->height;
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        unsigned char* out = rgba.data() + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x, out += 4) {
            uint32_t px = row[x];
            uint32_t a = px >> 24;
            uint32_t r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
            if (a != 0 && a != 255) {
                // Undoes Cairo's premultiplied alpha, with a / 2 added to round: alpha 128 and red
                // 64 give (16320 + 64) / 128 = 128.
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            out[0] = static_cast<unsigned char>(r);
            out[1] = static_cast<unsigned char>(g);
            out[2] = static_cast<unsigned char>(b);
            out[3] = static_cast<unsigned char>(a);
        }
    }
    auto img = std::make_unique<Image>();
    img->initWithRawData(rgba.data(), w, h);
    return img;
}

// ---------------------------------------------------------------- screen capture

namespace utils {

std::unique_ptr<Image> captureScreenImage() {
    Director* d = Director::getInstance();
    Scene* scene = d->getRunningScene();
    GLView* view = d->getOpenGLView();
    if (!scene || !view) return nullptr;
    const Size& frame = view->getFrameSize();
    long w = std::lround(frame.width), h = std::lround(frame.height);
    // Checked here because Canvas would clamp a bad size instead of refusing it.
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return nullptr;
    Canvas canvas(static_cast<int>(w), static_cast<int>(h));
    canvas.clear(Color4F(0, 0, 0, 1));
    const Rect& vp = view->getViewPortRect();
    canvas.setView(view->getScaleX(), view->getScaleY(), vp.origin.x, vp.origin.y);
    // the view shows the viewport only
    cairo_t* cr = canvas.impl()->cr;
    cairo_save(cr);
    // The viewport is measured from the bottom, Cairo from the top: in a frame 720 high, a
    // viewport at y 40 and 600 high starts at 80.
    cairo_rectangle(cr, vp.origin.x, static_cast<double>(h) - vp.origin.y - vp.size.height, vp.size.width,
                    vp.size.height);
    cairo_clip(cr);
    canvas.draw(scene);
    cairo_restore(cr);
    return canvas.newImage();
}

bool captureScreen(const std::function<void(bool, const std::string&)>& afterCaptured,
                   const std::string& filename) {
    std::string path = filename.empty() || FileUtils::isAbsolutePath(filename)
                           ? filename
                           : FileUtils::getInstance()->getWritablePath() + filename;
    bool ok = false;
    if (!path.empty()) {
        std::unique_ptr<Image> img = captureScreenImage();
        ok = img && img->saveToFile(path);
    }
    // Called before the function returns, on failure as well; an empty filename reports false with
    // an empty path.
    if (afterCaptured) afterCaptured(ok, path);
    return ok;
}

}  // namespace utils

}  // namespace engine
