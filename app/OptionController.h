// The options dialog ("layout/option.cce"): the sliders "music_value" and "effect_value" follow
// the director's volumes, and each check box under "checkboxes" is the bool setting of its name.
#pragma once

#include "engine/Ref.h"
#include "framework/cce/CCEComponent.h"

namespace engine {
namespace ui {
class Slider;
}
}  // namespace engine

class OptionController : public cce::CCEController {
    CCE_DECLARE_CLASS(OptionController)
  public:
    void onEnter() override;

    // The dialog's sliders; they read as null once the dialog is gone.
    engine::WeakRef<engine::ui::Slider> music_value;
    engine::WeakRef<engine::ui::Slider> effect_value;
};
