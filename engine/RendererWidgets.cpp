// The visible parts of the UI widgets: their images fill their size (nine-slice images stretch
// around their insets), texts sit in their middle.
#include <algorithm>

#include "engine/RenderContext.h"
#include "engine/Scale9Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// The rectangle is in the node's own space with its corner at (0, 0), so the node's transform must
// already be set on the canvas before anything here draws.
Rect boundsOf(const Node* n) {
    return Rect(0, 0, n->getContentSize().width, n->getContentSize().height);
}

// A nine-slice sprite takes precedence over a plain one. When the widget image holds neither,
// nothing is drawn, so callers need no check for a missing image.
void drawImage(Canvas::Impl& c, const ui::WidgetImage& img, const Rect& dst, const Paint& p) {
    if (Scale9Sprite* s9 = img.getScale9Sprite()) {
        drawNineSlice(c, s9->getSpriteFrame(), s9->getCenterRect(), dst, p);
    } else if (Sprite* s = img.getSprite()) {
        drawFrameStretched(c, s->getTexture(), s->getTextureRect(), s->isTextureRectRotated(),
                           s->getOffsetPosition(), s->getContentSize(), dst, false, false, p);
    }
}

// A text renderer that is not a child: drawn in the middle of the widget.
template <class Draw>
void inMiddle(Canvas::Impl& c, const Node* widget, const Node* text, Draw draw) {
    // The offset is half the size difference: a text 60 wide in a widget 100 wide moves by 20. A
    // text wider than the widget gets a negative offset and overhangs both sides equally.
    const Size& w = widget->getContentSize();
    const Size& t = text->getContentSize();
    // Save and restore keep the shift from reaching whatever is drawn next.
    cairo_save(c.cr);
    cairo_translate(c.cr, (w.width - t.width) / 2, (w.height - t.height) / 2);
    draw();
    cairo_restore(c.cr);
}

void drawLabelInMiddle(Canvas::Impl& c, const Node* widget, Label* label, const Paint& p) {
    if (label) inMiddle(c, widget, label, [&] { drawLabel(c, label, p); });
}

void drawButton(Canvas::Impl& c, ui::Button* b) {
    Paint p = Paint::of(b);
    Rect r = boundsOf(b);
    float k = b->getRendererScale();
    // Scales the image around the widget's middle: a 100 x 40 button with k = 1.1 gives the corner
    // (-5, -2) and the size 110 x 44. The title below is not scaled by k.
    Rect zoomed(r.getMidX() - r.size.width * k / 2, r.getMidY() - r.size.height * k / 2, r.size.width * k,
                r.size.height * k);
    drawImage(c, b->getShownImage(), zoomed, p);
    if (Label* title = b->getTitleRenderer()) {
        const Color3B& tc = title->getDisplayedColor();
        // The title's own displayed colour and opacity are combined with the button's paint, while
        // the text widgets further down pass only the widget's paint.
        drawLabelInMiddle(c, b, title, p.times(Color4B(tc.r, tc.g, tc.b, title->getDisplayedOpacity())));
    }
}

void drawSlider(Canvas::Impl& c, ui::Slider* s) {
    Paint p = Paint::of(s);
    Rect r = boundsOf(s);
    drawImage(c, s->getBarImage(), r, p);
    // A maximum of 0 would divide by zero, so it counts as an empty bar. Otherwise 30 of 120 gives
    // 0.25, and values outside the range are clamped to 0 or 1.
    float part = s->getMaxPercent() > 0
                     ? std::clamp(static_cast<float>(s->getPercent()) / s->getMaxPercent(), 0.0f, 1.0f)
                     : 0.0f;
    if (part > 0) {
        cairo_save(c.cr);
        // The progress image is laid out at full size and cut off, not squeezed: at 0.25 a bar 200
        // wide shows the first 50 units of it.
        cairo_rectangle(c.cr, 0, 0, r.size.width * part, r.size.height);
        cairo_clip(c.cr);
        drawImage(c, s->getProgressBarImage(), r, p);
        cairo_restore(c.cr);
    }
    // The normal image is the fallback. The disabled and pressed images replace it only when
    // loaded, and the two tests exclude each other through isEnabled().
    const ui::WidgetImage* ball = &s->getBallNormalImage();
    if (!s->isEnabled() && s->getBallDisabledImage().isLoaded()) ball = &s->getBallDisabledImage();
    if (s->isEnabled() && s->isHighlighted() && s->getBallPressedImage().isLoaded())
        ball = &s->getBallPressedImage();
    // The ball keeps its own drawn size and is centred on its position, so at x = 0 a ball 20 wide
    // reaches from -10 to 10. It is drawn after the restore, or the progress clip would cut it.
    Size bs = ball->getDrawnSize();
    Vec2 at = s->getBallPosition();
    drawImage(c, *ball, Rect(at.x - bs.width / 2, at.y - bs.height / 2, bs.width, bs.height), p);
}

void drawCheckBox(Canvas::Impl& c, ui::CheckBox* cb) {
    Paint p = Paint::of(cb);
    Rect r = boundsOf(cb);
    drawImage(c, cb->getShownBackGround(), r, p);
    if (!cb->isCrossShown()) return;
    // Without a loaded disabled cross, a disabled box shows the normal one.
    bool disabled = !cb->isEnabled() && cb->getFrontCrossDisabledImage().isLoaded();
    drawImage(c, disabled ? cb->getFrontCrossDisabledImage() : cb->getFrontCrossImage(), r, p);
}

void drawLoadingBar(Canvas::Impl& c, ui::LoadingBar* l) {
    Rect f = l->getFilledRect();
    if (f.size.width <= 0) return;
    cairo_save(c.cr);
    // Only the clip follows the filled part. The image still spans the whole widget, so its
    // pattern stays in place as the bar fills.
    cairo_rectangle(c.cr, f.origin.x, f.origin.y, f.size.width, f.size.height);
    cairo_clip(c.cr);
    drawImage(c, l->getImage(), boundsOf(l), Paint::of(l));
    cairo_restore(c.cr);
}

void drawLayoutBackground(Canvas::Impl& c, ui::Layout* l) {
    Rect r = boundsOf(l);
    // Both opacities multiply: 128 and 128 give about 0.25. This applies to the colour only, as
    // the image further down uses the layout's paint.
    float alpha = l->getDisplayedOpacity() / 255.0f * l->getBackGroundColorOpacity() / 255.0f;
    if (l->getBackGroundColorType() == ui::Layout::BackGroundColorType::SOLID) {
        fillRect(c, r, l->getBackGroundColor(), alpha);
    } else if (l->getBackGroundColorType() == ui::Layout::BackGroundColorType::GRADIENT &&
               r.size.height > 0) {
        // the start colour at the top
        const Color3B &a = l->getBackGroundStartColor(), &b = l->getBackGroundEndColor();
        // Offset 0 is at y = height and offset 1 at y = 0. Since y grows upwards, swapping the two
        // points would turn the gradient over.
        cairo_pattern_t* pat = cairo_pattern_create_linear(0, r.size.height, 0, 0);
        // While c.shapes is set, both stops are opaque whatever the layout's opacity is.
        double pa = c.shapes ? 1 : alpha;
        cairo_pattern_add_color_stop_rgba(pat, 0, a.r / 255.0, a.g / 255.0, a.b / 255.0, pa);
        cairo_pattern_add_color_stop_rgba(pat, 1, b.r / 255.0, b.g / 255.0, b.b / 255.0, pa);
        cairo_set_source(c.cr, pat);
        cairo_rectangle(c.cr, 0, 0, r.size.width, r.size.height);
        cairo_fill(c.cr);
        // Cairo's context holds its own reference to the source, so this gives back only the one
        // from creation.
        cairo_pattern_destroy(pat);
    }
    const std::string& file = l->getBackGroundImageFile();
    if (file.empty()) return;
    // Holds a reference until drawing is done, which also covers a frame made just for this call.
    RefPtr<SpriteFrame> frame;
    if (l->getBackGroundImageResType() == ui::TextureResType::PLIST) {
        frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(file);
    } else if (Texture2D* t = TextureCache::getInstance()->addImage(file)) {
        frame = SpriteFrame::createWithTexture(t, Rect(Vec2::ZERO, t->getContentSize()));
    }
    if (!frame) return;
    Paint p = Paint::of(l);
    if (l->isBackGroundImageScale9Enabled()) {
        const Size& o = frame->getOriginalSize();
        // The centre is a fixed middle third, so a 90 x 60 frame uses (30, 20, 30, 20).
        drawNineSlice(c, frame.get(), Rect(o.width / 3, o.height / 3, o.width / 3, o.height / 3), r, p);
    } else {
        drawFrameStretched(c, frame.get(), r, p);
    }
}

}  // namespace

// False means the node is no widget and nothing was drawn. A widget that matches no branch still
// returns true. The first matching cast wins, so a class derived from another one tested here must
// come before its base.
bool drawWidgetKind(Canvas::Impl& c, Node* n, const AffineTransform& t) {
    auto* w = dynamic_cast<ui::Widget*>(n);
    if (!w) return false;
    if (auto* b = dynamic_cast<ui::Button*>(w)) {
        drawButton(c, b);
    } else if (auto* i = dynamic_cast<ui::ImageView*>(w)) {
        drawImage(c, i->getImage(), boundsOf(i), Paint::of(i));
    } else if (auto* s = dynamic_cast<ui::Slider*>(w)) {
        drawSlider(c, s);
    } else if (auto* cb = dynamic_cast<ui::CheckBox*>(w)) {
        drawCheckBox(c, cb);
    } else if (auto* lb = dynamic_cast<ui::LoadingBar*>(w)) {
        drawLoadingBar(c, lb);
    } else if (auto* tx = dynamic_cast<ui::Text*>(w)) {
        drawLabelInMiddle(c, tx, tx->getVirtualRenderer(), Paint::of(tx));
    } else if (auto* tf = dynamic_cast<ui::TextField*>(w)) {
        drawLabelInMiddle(c, tf, tf->getVirtualRenderer(), Paint::of(tf));
    } else if (auto* bm = dynamic_cast<ui::TextBMFont*>(w)) {
        drawLabelInMiddle(c, bm, bm->getVirtualRenderer(), Paint::of(bm));
    } else if (auto* ta = dynamic_cast<ui::TextAtlas*>(w)) {
        if (LabelAtlas* atlas = ta->getVirtualRenderer())
            inMiddle(c, ta, atlas, [&] { drawAtlasText(c, atlas, Paint::of(ta)); });
    } else if (auto* rt = dynamic_cast<ui::RichText*>(w)) {
        // Pieces are drawn as whole trees, so they get the transform t instead of being centred
        // like the other texts.
        for (const ui::RichText::Piece& piece : rt->getPieces()) drawTree(c, piece.renderer.get(), t);
    } else if (auto* l = dynamic_cast<ui::Layout*>(w)) {
        drawLayoutBackground(c, l);
    }
    return true;
}

}  // namespace engine
