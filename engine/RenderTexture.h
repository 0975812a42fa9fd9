// An off-screen canvas of a pixel size. Drawing is recorded (begin/end, clear, visits of nodes);
// saving writes an image of the canvas size filled with the last clear colour.
#pragma once

#include <memory>
#include <string>

#include "engine/Image.h"
#include "engine/Sprite.h"

namespace engine {

class RenderTexture : public Node {
  public:
    // Null for a non-positive or absurd size.
    static RenderTexture* create(int width, int height);
    const char* kindName() const override { return "RenderTexture"; }

    void begin();
    void end();
    void beginWithClear(float r, float g, float b, float a);
    void clear(float r, float g, float b, float a);
    bool isDrawing() const { return drawing_; }
    // Nodes visited between begin and end.
    int getVisitCount() const { return visits_; }
    void recordVisit(Node* node);
    // The canvas as a sprite (a child of this node).
    Sprite* getSprite() const { return sprite_; }
    const Color4F& getClearColor() const { return clearColor_; }
    std::unique_ptr<Image> newImage() const;
    // A file in the writable directory (or an absolute path); PNG or JPEG by extension.
    bool saveToFile(const std::string& fileName) const;

  private:
    RenderTexture() = default;
    int width_ = 0, height_ = 0;
    bool drawing_ = false;
    int visits_ = 0;
    Color4F clearColor_{0, 0, 0, 0};
    Sprite* sprite_ = nullptr;
};

}  // namespace engine
