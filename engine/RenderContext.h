// Inside the renderer: the Cairo state of a canvas and the drawing of each node kind. Only the
// renderer's own files include this.
#pragma once

#include <cairo.h>

#include "engine/Renderer.h"
#include "engine/Texture2D.h"
#include "engine/Types.h"

namespace engine {

class Label;
class LabelAtlas;
class Node;
class SpriteFrame;

// A texture's pixels as a premultiplied Cairo surface; rows from the top unless bottomUp (render
// textures keep their rows as the GL framebuffer does).
struct TextureSurface : Texture2D::DrawCache {
    cairo_surface_t* surface = nullptr;
    bool bottomUp = false;
    ~TextureSurface() override;
};

// The surface of a texture, made when first asked for; null when the texture has no pixels.
const TextureSurface* textureSurface(const Texture2D* texture);

// How a node's pixels are coloured: its displayed colour multiplies them, alpha is its opacity.
struct Paint {
    Color3B color;
    float alpha = 1;
    bool additive = false;
    static Paint of(const Node* node);
    Paint times(const Color4B& c) const;
};

struct Canvas::Impl {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    int width = 0, height = 0;
    cairo_matrix_t view{};
    // Drawing a stencil that takes whole shapes: everything is drawn opaque, images as their quads.
    bool shapes = false;

    // Node space (through the node-to-design transform) to the canvas's pixels; false (nothing
    // set) for a transform that flattens everything or is not finite, as Cairo refuses those.
    bool setTransform(const AffineTransform& t) const;
    // A transparent surface the size of the canvas.
    cairo_surface_t* newLayer() const;
};

// Draws the node and its subtree; parent maps the node's parent space to design space.
void drawTree(Canvas::Impl& c, Node* node, const AffineTransform& parent);
// The same for a scene a transition effect pictures, shown or not.
void drawPicturedScene(Canvas::Impl& c, Node* scene, const AffineTransform& parent);

// Part src (in the frame's own orientation, y down from its top-left) of the frame rect of a
// texture (rotated: stored turned in the sheet), drawn onto dst (node space, y up).
void drawTexturePart(Canvas::Impl& c, const Texture2D* texture, const Rect& frameRect, bool rotated,
                     const Rect& src, const Rect& dst, bool flipX, bool flipY, const Paint& p);
// A sprite frame's picture (its rectangle placed in its original size by its offset) stretched to dst.
void drawFrameStretched(Canvas::Impl& c, const Texture2D* texture, const Rect& rect, bool rotated,
                        const Vec2& offset, const Size& originalSize, const Rect& dst, bool flipX, bool flipY,
                        const Paint& p);
void drawFrameStretched(Canvas::Impl& c, const SpriteFrame* frame, const Rect& dst, const Paint& p);
// Nine slices of the frame around its centre rect: corners keep their size, the rest stretches.
void drawNineSlice(Canvas::Impl& c, const SpriteFrame* frame, const Rect& centre, const Rect& dst,
                   const Paint& p);
// Fills a rectangle of node space.
void fillRect(Canvas::Impl& c, const Rect& r, const Color3B& color, float alpha);

// Each node kind's own picture, in its space (the transform is already set); false when the node
// is of none of the kinds of that group.
bool drawNodeKind(Canvas::Impl& c, Node* node, const AffineTransform& t);
bool drawTextKind(Canvas::Impl& c, Node* node, const AffineTransform& t);
bool drawWidgetKind(Canvas::Impl& c, Node* node, const AffineTransform& t);
// A label's text in its content rect; an atlas label's characters.
void drawLabel(Canvas::Impl& c, Label* label, const Paint& p);
void drawAtlasText(Canvas::Impl& c, LabelAtlas* atlas, const Paint& p);

}  // namespace engine
