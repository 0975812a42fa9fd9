// Drawing the scene into pictures (with Cairo). Nothing is drawn per frame: a picture is made only
// when one is asked for, by a screen capture or by a render texture's visit.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Types.h"

namespace engine {

class Image;
class Node;

// A 32-bit RGBA picture of a pixel size that nodes are drawn into, in the engine's draw order
// (children of negative z, the node, the rest), with their transforms, visibility, cascaded
// opacity and colour, and alpha blending.
class Canvas {
  public:
    // Transparent; one design unit per pixel, the design origin at the bottom-left corner.
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    int getWidth() const;
    int getHeight() const;

    // Where design space lands: a point p goes to (originX + p.x × scaleX, originY + p.y × scaleY)
    // counted from the bottom-left corner in pixels.
    void setView(float scaleX, float scaleY, float originX, float originY);
    void clear(const Color4F& color);
    // Draws the node and what it holds; the node's parent space is design space.
    void draw(Node* node);
    // Straight (not premultiplied) RGBA rows from the top.
    std::unique_ptr<Image> newImage() const;

    struct Impl;
    Impl* impl() const { return impl_.get(); }

  private:
    std::unique_ptr<Impl> impl_;
};

namespace utils {
// The running scene as the GL view shows it, at the frame size (black outside the viewport); null
// without a running scene.
std::unique_ptr<Image> captureScreenImage();
// Saves the picture of the running scene: PNG, or JPEG for ".jpg" and ".jpeg"; a relative name is
// a file in the writable directory. Calls afterCaptured (when given) with the outcome and the full
// path before returning, and returns the outcome.
bool captureScreen(const std::function<void(bool, const std::string&)>& afterCaptured,
                   const std::string& filename);
}  // namespace utils

}  // namespace engine
