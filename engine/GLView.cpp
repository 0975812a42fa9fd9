/*
 * Fits a design space of fixed coordinates into a frame of real pixels. The setters store their
 * input and call update(), which rebuilds scale, adjusted design size and viewport together; the
 * visible rectangle and the two point conversions are then computed from those results. The
 * context attributes are separate: one process-wide copy that no view reads here.
 */
#include "engine/GLView.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
GLContextAttrs g_attrs;
}

void GLView::setGLContextAttrs(const GLContextAttrs& a) {
    g_attrs = a;
}
GLContextAttrs GLView::getGLContextAttrs() {
    return g_attrs;
}

GLView::GLView() {
    update();
}

void GLView::setFrameSize(float w, float h) {
    frameSize_ = Size(w, h);
    update();
}

void GLView::setDesignResolutionSize(float w, float h, ResolutionPolicy policy) {
    if (w <= 0 || h <= 0) return;
    requestedDesign_ = Size(w, h);
    policy_ = policy;
    update();
}

void GLView::update() {
    // Restart from the requested size, since the fixed policies overwrite designSize_; otherwise a
    // second resize would build on the first one's result.
    designSize_ = requestedDesign_;
    if (policy_ == ResolutionPolicy::UNKNOWN) {
        designSize_ = frameSize_;
        scaleX_ = scaleY_ = 1;
        viewport_ = Rect(0, 0, frameSize_.width, frameSize_.height);
        return;
    }
    scaleX_ = frameSize_.width / designSize_.width;
    scaleY_ = frameSize_.height / designSize_.height;
    switch (policy_) {
        case ResolutionPolicy::NO_BORDER:
            // The larger scale fills the frame and lets the design spill over. Frame 1000x500 with
            // design 500x500 gives scales 2 and 1, so both become 2 and the viewport is 1000x1000
            // at y -250.
            scaleX_ = scaleY_ = std::max(scaleX_, scaleY_);
            break;
        case ResolutionPolicy::SHOW_ALL:
            scaleX_ = scaleY_ = std::min(scaleX_, scaleY_);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            scaleX_ = scaleY_;
            // The height keeps its requested value and the width follows the frame: frame 1000x500
            // with design 400x250 gives scale 2 and width 500.
            designSize_.width = std::ceil(frameSize_.width / scaleX_);
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            scaleY_ = scaleX_;
            designSize_.height = std::ceil(frameSize_.height / scaleY_);
            break;
        default:
            break;
    }
    float vw = designSize_.width * scaleX_, vh = designSize_.height * scaleY_;
    viewport_ = Rect((frameSize_.width - vw) / 2, (frameSize_.height - vh) / 2, vw, vh);
}

Size GLView::getVisibleSize() const {
    if (policy_ == ResolutionPolicy::NO_BORDER)
        return Size(frameSize_.width / scaleX_, frameSize_.height / scaleY_);
    return designSize_;
}

Vec2 GLView::getVisibleOrigin() const {
    if (policy_ == ResolutionPolicy::NO_BORDER) {
        Size v = getVisibleSize();
        // Centres the visible part in the design: 250 visible units of a 500 unit height start at
        // 125.
        return Vec2((designSize_.width - v.width) / 2, (designSize_.height - v.height) / 2);
    }
    return Vec2::ZERO;
}

Vec2 GLView::screenToGL(const Vec2& s) const {
    float x = (s.x - viewport_.origin.x) / scaleX_;
    float y = (s.y - viewport_.origin.y) / scaleY_;
    // Screen y grows downwards and design y upwards, hence the flip; glToScreen() undoes it.
    return Vec2(x, designSize_.height - y);
}

Vec2 GLView::glToScreen(const Vec2& g) const {
    return Vec2(g.x * scaleX_ + viewport_.origin.x,
                (designSize_.height - g.y) * scaleY_ + viewport_.origin.y);
}

}  // namespace engine
