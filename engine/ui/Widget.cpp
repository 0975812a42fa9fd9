#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

Widget::Widget() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Widget* Widget::create() {
    auto* w = new Widget();
    w->init();
    w->autorelease();
    return w;
}

}  // namespace ui
}  // namespace engine
