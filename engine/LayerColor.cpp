/*
 * Creates solid and gradient layers through chains of overloads that fill in defaults and end in
 * one allocating factory per class. Both factories run init, apply colour and size through
 * initWithColor, and hand back an autoreleased layer. Sizes taken from the window are read once,
 * at creation.
 */
#include "engine/LayerColor.h"

#include "engine/Director.h"

namespace engine {

LayerColor::LayerColor() = default;

// Splits the colour: red, green and blue become the node's colour, while alpha becomes its
// opacity.
void LayerColor::initWithColor(const Color4B& color, float width, float height) {
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(width, height));
}

LayerColor* LayerColor::create() {
    return create(Color4B(0, 0, 0, 0));
}

LayerColor* LayerColor::create(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* l = new LayerColor();
    l->init();
    l->initWithColor(color, width, height);
    l->autorelease();
    return l;
}

LayerGradient* LayerGradient::create() {
    return create(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
    return create(start, end, Vec2(0, -1));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& vector) {
    auto* l = new LayerGradient();
    l->init();
    Size win = Director::getInstance()->getWinSize();
    // The node itself stays fully opaque, because the alphas of the two ends are kept separately
    // in startOpacity_ and endOpacity_.
    l->initWithColor(Color4B(start.r, start.g, start.b, 255), win.width, win.height);
    l->endColor_ = Color3B(end.r, end.g, end.b);
    l->startOpacity_ = start.a;
    l->endOpacity_ = end.a;
    l->vector_ = vector;
    l->autorelease();
    return l;
}

}  // namespace engine
