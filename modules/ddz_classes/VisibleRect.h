// The visible part of the screen, cached on first use.
#pragma once

#include "engine/Types.h"

class VisibleRect {
  public:
    static engine::Rect getVisibleRect();
    static engine::Size getVisibleSize();
    static engine::Vec2 left();
    static engine::Vec2 right();
    static engine::Vec2 top();
    static engine::Vec2 bottom();
    static engine::Vec2 center();
    static engine::Vec2 leftTop();
    static engine::Vec2 rightTop();
    static engine::Vec2 leftBottom();
    static engine::Vec2 rightBottom();
    static void lazyInit();
    // Forgets the cached rectangle (a new design size).
    static void reset();

    static engine::Rect s_visibleRect;
};
