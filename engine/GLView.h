// The GL view: frame size, design resolution and its policies, the visible rectangle.
#pragma once

#include <string>

#include "engine/Types.h"

namespace engine {

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL, FIXED_HEIGHT, FIXED_WIDTH, UNKNOWN };

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

class GLView {
  public:
    GLView();
    void setFrameSize(float w, float h);
    const Size& getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float w, float h, ResolutionPolicy policy);
    // The design size after the policy adjusted it (the director's win size).
    const Size& getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    const Rect& getViewPortRect() const { return viewport_; }
    // Screen point (frame pixels, origin top-left) to design space (origin bottom-left).
    Vec2 screenToGL(const Vec2& screen) const;
    Vec2 glToScreen(const Vec2& gl) const;

    static void setGLContextAttrs(const GLContextAttrs& a);
    static GLContextAttrs getGLContextAttrs();

  private:
    void update();
    Size frameSize_{1334, 750};
    Size requestedDesign_{1334, 750};
    Size designSize_{1334, 750};
    ResolutionPolicy policy_ = ResolutionPolicy::UNKNOWN;
    float scaleX_ = 1, scaleY_ = 1;
    Rect viewport_{0, 0, 1334, 750};
};

}  // namespace engine
