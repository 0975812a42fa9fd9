/*
 * Fills text templates, creates sprites and finds things inside loaded layouts. The layout lookups
 * rely on the CCEReader kept as the root node's user object; without it, setChildText searches the
 * children by name and controllerOf returns null.
 */
#include "modules/holdem/DZPKHelpers.h"

#include "app/MessageController.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "framework/cce/CCEAnimation.h"
#include "framework/cce/CCEReader.h"
#include "modules/holdem/DZPKGameNormalController.h"

namespace dzpk {

std::string formatText(const std::string& format, const std::vector<std::string>& args) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        // A '%' at the very end has no specifier after it and is copied as text, which also keeps
        // format[i + 1] in range.
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        char c = format[i + 1];
        if (c == '%') {
            out += '%';
            ++i;
        } else if (c == 's' || c == 'd') {
            // With the single argument "5", "%s/%d" gives "5/": the second specifier is still
            // skipped.
            if (next < args.size()) out += args[next++];
            ++i;
        } else {
            // The next pass copies the following character, so "%x" stays "%x".
            out += '%';
        }
    }
    return out;
}

}  // namespace dzpk

engine::Sprite* spriteOf(const std::string& name) {
    engine::Sprite* s = nullptr;
    // Checking the cache first means createWithSpriteFrameName runs only for a known frame.
    if (engine::SpriteFrameCache::getInstance()->findSpriteFrame(name))
        s = engine::Sprite::createWithSpriteFrameName(name);
    if (!s) s = engine::Sprite::create(name);
    return s ? s : engine::Sprite::create();
}

void setChildText(engine::Node* root, const std::string& name, const std::string& text) {
    if (!root) return;
    auto* reader = dynamic_cast<cce::CCEReader*>(root->getUserObject());
    engine::Node* child = reader ? reader->getNode(name) : nullptr;
    if (!child) child = root->getChildByName(name);
    setNodeText(child, text);
}

void playLayoutAnimation(cce::CCEReader* reader, const std::string& name) {
    if (!reader) return;
    if (auto* m = dynamic_cast<cce::CCEAnimationManager*>(reader->getAnimationManager()))
        m->playAnimation(name);
}

DZPKGameNormalController* controllerOf(engine::Node* root) {
    if (!root) return nullptr;
    auto* reader = dynamic_cast<cce::CCEReader*>(root->getUserObject());
    engine::Node* layer = reader ? reader->getNode("visibleLayer") : nullptr;
    if (!layer) return nullptr;
    // dynamic_cast passes null through, so a missing component also gives null.
    return dynamic_cast<DZPKGameNormalController*>(layer->getComponent("DZPKGameNormalController"));
}
