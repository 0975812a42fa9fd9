// The visible screen rectangle, read once from the engine, and its reference points.
#pragma once

#include "engine/Types.h"

namespace cce {

class CCEVisibleRect {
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

    static engine::Rect s_visibleRect;

  private:
    static void lazyInit();
};

}  // namespace cce
