/*
 * Gives a node its own canvas to draw into and shows the result through a child sprite. The canvas
 * is made on first use and shares its surface with the sprite's texture, so new drawing needs no
 * copy of the pixels. begin and end keep a list common to all render textures, whose last entry is
 * the current target.
 */
#include "engine/RenderTexture.h"

#include <algorithm>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/RenderContext.h"

namespace engine {

namespace {
constexpr int kMaxSide = 8192;
std::vector<RenderTexture*>& drawingTargets() {
    static std::vector<RenderTexture*> targets;
    return targets;
}
}  // namespace

RenderTexture* RenderTexture::create(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    auto* r = new RenderTexture();
    r->init();
    r->width_ = width;
    r->height_ = height;
    r->setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    Sprite* s = Sprite::createWithTexture(Texture2D::create(width, height));
    s->setFlippedY(true);
    r->addChild(s);
    r->sprite_ = s;
    r->autorelease();
    return r;
}

RenderTexture::~RenderTexture() {
    auto& targets = drawingTargets();
    // A render texture destroyed between begin and end must not stay behind as a dangling target.
    targets.erase(std::remove(targets.begin(), targets.end(), this), targets.end());
}

Canvas& RenderTexture::canvas() const {
    // create has kept the size within 1..8192, the range Canvas clamps to, so the canvas and
    // texture sizes agree.
    if (!canvas_) {
        canvas_ = std::make_unique<Canvas>(width_, height_);
        // the sprite shows the canvas; its rows are kept bottom-up as a framebuffer's, hence its flip
        auto shown = std::make_shared<TextureSurface>();
        // Takes a second reference, so the pixels the texture shows stay valid even if the canvas
        // is destroyed first.
        shown->surface = cairo_surface_reference(canvas_->impl()->surface);
        shown->bottomUp = true;
        sprite_->getTexture()->setDrawCache(std::move(shown));
    }
    return *canvas_;
}

void RenderTexture::begin() {
    canvas();
    drawing_ = true;
    drawingTargets().push_back(this);
}

void RenderTexture::end() {
    drawing_ = false;
    auto& targets = drawingTargets();
    auto it = std::find(targets.rbegin(), targets.rend(), this);
    // Removes the last entry for this texture: next(it).base() is the forward iterator to the
    // element at it. With A, B, A in the list, ending A leaves A, B.
    if (it != targets.rend()) targets.erase(std::next(it).base());
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    clear(r, g, b, a);
}

void RenderTexture::clear(float r, float g, float b, float a) {
    clearColor_ = Color4F(r, g, b, a);
    canvas().clear(clearColor_);
}

RenderTexture* RenderTexture::getDrawingTarget() {
    auto& targets = drawingTargets();
    return targets.empty() ? nullptr : targets.back();
}

void RenderTexture::drawNode(Node* node) {
    if (node) canvas().draw(node);
}

std::unique_ptr<Image> RenderTexture::newImage() const {
    return canvas().newImage();
}

bool RenderTexture::saveToFile(const std::string& fileName) const {
    if (fileName.empty()) return false;
    std::string path = FileUtils::isAbsolutePath(fileName)
                           ? fileName
                           : FileUtils::getInstance()->getWritablePath() + fileName;
    return newImage()->saveToFile(path);
}

}  // namespace engine
