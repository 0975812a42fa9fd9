/*
 * Fills the options dialog from the saved state and then writes the player's changes back. Sliders
 * exchange their percentage with the director's volumes, while check boxes use UserDefault with
 * the box's name as the key. onEnter loads each control's value before attaching its listener, so
 * the loading itself is not handled as a change by the player.
 */
#include "app/OptionController.h"

#include <string>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/UserDefault.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Slider.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"

CCE_IMPLEMENT_CLASS(OptionController)

namespace {

// One handler serves both sliders and tells them apart by node name. Any name other than
// "effect_value" sets the music volume, so another slider needs its own branch here.
void onSlider(engine::Ref* sender, engine::ui::Slider::EventType type) {
    auto* slider = dynamic_cast<engine::ui::Slider*>(sender);
    if (!slider || type != engine::ui::Slider::EventType::ON_PERCENTAGE_CHANGED) return;
    cce::CCEDirector* director = cce::CCEDirector::getInstance();
    if (slider->getName() == "effect_value")
        director->setEffectsVolume(slider->getPercent());
    else
        director->setMusicVolume(slider->getPercent());
}

}  // namespace

void OptionController::onEnter() {
    cce::CCEController::onEnter();
    engine::log("OptionController onenter ");
    if (!m_reader) return;
    cce::CCEDirector* director = cce::CCEDirector::getInstance();
    auto* effect = m_reader->get<engine::ui::Slider>("effect_value");
    auto* music = m_reader->get<engine::ui::Slider>("music_value");
    effect_value = effect;
    music_value = music;
    // Each slider is optional; a layout without one still sets up the other and the check boxes.
    if (effect) {
        effect->setPercent(director->getEffectsVolume());
        effect->addEventListener(onSlider);
    }
    if (music) {
        music->setPercent(director->getMusicVolume());
        music->addEventListener(onSlider);
    }

    engine::Node* boxes = m_reader->getNode("checkboxes");
    if (!boxes) return;
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    for (engine::Node* child : boxes->getChildren()) {
        auto* box = dynamic_cast<engine::ui::CheckBox*>(child);
        // Children of other types, such as captions, are skipped.
        if (!box) continue;
        // the layout's state stands until the player changes it; nothing is written before
        box->setSelected(settings->getBoolForKey(box->getName().c_str(), box->isSelected()));
        // The lambda captures nothing and takes the box from the sender, so it holds no pointer
        // that could outlive the dialog. Renaming a box in the layout changes its key.
        box->addEventListener([](engine::Ref* sender, engine::ui::CheckBox::EventType type) {
            auto* b = dynamic_cast<engine::ui::CheckBox*>(sender);
            if (!b) return;
            engine::UserDefault::getInstance()->setBoolForKey(
                b->getName().c_str(), type == engine::ui::CheckBox::EventType::SELECTED);
        });
    }
}
