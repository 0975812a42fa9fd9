#include "engine/RenderTexture.h"

#include <cmath>
#include <vector>

#include "engine/FileUtils.h"

namespace engine {

namespace {
constexpr int kMaxSide = 8192;
unsigned char byteOf(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<unsigned char>(std::lround(v * 255));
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

void RenderTexture::begin() {
    drawing_ = true;
}
void RenderTexture::end() {
    drawing_ = false;
}
void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    clear(r, g, b, a);
}
void RenderTexture::clear(float r, float g, float b, float a) {
    clearColor_ = Color4F(r, g, b, a);
}
void RenderTexture::recordVisit(Node* node) {
    if (drawing_ && node) ++visits_;
}

std::unique_ptr<Image> RenderTexture::newImage() const {
    std::vector<unsigned char> px(static_cast<size_t>(width_) * height_ * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = byteOf(clearColor_.r);
        px[i + 1] = byteOf(clearColor_.g);
        px[i + 2] = byteOf(clearColor_.b);
        px[i + 3] = byteOf(clearColor_.a);
    }
    auto img = std::make_unique<Image>();
    img->initWithRawData(px.data(), width_, height_);
    return img;
}

bool RenderTexture::saveToFile(const std::string& fileName) const {
    if (fileName.empty()) return false;
    std::string path = FileUtils::isAbsolutePath(fileName)
                           ? fileName
                           : FileUtils::getInstance()->getWritablePath() + fileName;
    return newImage()->saveToFile(path);
}

}  // namespace engine
