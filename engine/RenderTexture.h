// An off-screen canvas of a pixel size. Between begin and end, a node's visit() draws the node and
// its subtree into it (the node's parent space is the canvas, one unit per pixel); its sprite shows
// the canvas, and saving writes it as an image.
#pragma once

#include <memory>
#include <string>

#include "engine/Image.h"
#include "engine/Sprite.h"

namespace engine {

class Canvas;

class RenderTexture : public Node {
  public:
    // Null for a non-positive or absurd size.
    static RenderTexture* create(int width, int height);
    ~RenderTexture() override;
    const char* kindName() const override { return "RenderTexture"; }

    void begin();
    void end();
    void beginWithClear(float r, float g, float b, float a);
    void clear(float r, float g, float b, float a);
    bool isDrawing() const { return drawing_; }
    // The render texture between whose begin and end the drawing is now (the last begun), or null.
    static RenderTexture* getDrawingTarget();
    // Draws the node and its subtree into the canvas.
    void drawNode(Node* node);
    // The canvas as a sprite (a child of this node).
    Sprite* getSprite() const { return sprite_; }
    const Color4F& getClearColor() const { return clearColor_; }
    std::unique_ptr<Image> newImage() const;
    // A file in the writable directory (or an absolute path); PNG or JPEG by extension.
    bool saveToFile(const std::string& fileName) const;

  private:
    RenderTexture() = default;
    Canvas& canvas() const;
    int width_ = 0, height_ = 0;
    bool drawing_ = false;
    Color4F clearColor_{0, 0, 0, 0};
    Sprite* sprite_ = nullptr;
    mutable std::unique_ptr<Canvas> canvas_;  // made when first drawn or read
};

}  // namespace engine
