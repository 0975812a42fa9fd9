// Base of the UI widgets (buttons, lists, text fields, ...); the widget set builds on it.
#pragma once

#include "engine/Node.h"

namespace engine {
namespace ui {

class Widget : public Node {
  public:
    static Widget* create();
    const char* kindName() const override { return "Widget"; }

  protected:
    Widget();
};

}  // namespace ui
}  // namespace engine
