// Layers filled with a colour or a two-colour gradient.
#pragma once

#include "engine/Scene.h"

namespace engine {

// Keeps no fill state of its own: colour, opacity and size are the inherited node properties, so
// the ordinary node setters also change the fill.
class LayerColor : public Layer {
  public:
    // Transparent black, the size of the window.
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    const char* kindName() const override { return "LayerColor"; }
    // Passes the current height back in, so only the width changes; changeHeight does the reverse.
    void changeWidth(float w) { setContentSize(Size(w, contentSize_.height)); }
    void changeHeight(float h) { setContentSize(Size(contentSize_.width, h)); }
    void changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }

  protected:
    LayerColor();
    void initWithColor(const Color4B& color, float width, float height);
};

// Adds the far end of the gradient to LayerColor. The start colour is the node's own colour, so
// setColor and setStartColor change the same value, while the end colour has its own field.
class LayerGradient : public LayerColor {
  public:
    // Opaque black to opaque black, downwards.
    static LayerGradient* create();
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& vector);
    const char* kindName() const override { return "LayerGradient"; }

    void setStartColor(const Color3B& c) { setColor(c); }
    const Color3B& getStartColor() const { return getColor(); }
    void setEndColor(const Color3B& c) { endColor_ = c; }
    const Color3B& getEndColor() const { return endColor_; }
    // Separate from the node's opacity, which setOpacity controls; changing one leaves the other
    // as it was.
    void setStartOpacity(uint8_t o) { startOpacity_ = o; }
    uint8_t getStartOpacity() const { return startOpacity_; }
    void setEndOpacity(uint8_t o) { endOpacity_ = o; }
    uint8_t getEndOpacity() const { return endOpacity_; }
    void setVector(const Vec2& v) { vector_ = v; }
    const Vec2& getVector() const { return vector_; }
    void setCompressedInterpolation(bool c) { compressed_ = c; }
    bool isCompressedInterpolation() const { return compressed_; }

  protected:
    LayerGradient() = default;
    Color3B endColor_ = Color3B::BLACK;
    uint8_t startOpacity_ = 255, endOpacity_ = 255;
    // Direction from start colour to end colour; with y pointing up, (0, -1) runs from top to
    // bottom.
    Vec2 vector_{0, -1};
    bool compressed_ = true;
};

}  // namespace engine
