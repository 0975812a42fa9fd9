// Scenes by layout path with named transitions, and modal dialogs.
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Transition.h"
#include "framework/cce/CCEDirector.h"

namespace cce {

namespace {
// The loaded layout as a scene: a scene root as it is, any other node root inside a new scene.
engine::Scene* loadScene(const std::string& layout) {
    // The loaded root decides the result. A root that is neither a scene nor a node gives null,
    // and so does a failed load, because both casts then fail.
    engine::Ref* root = CCEDirector::load(nullptr, layout, nullptr);
    if (auto* scene = dynamic_cast<engine::Scene*>(root)) return scene;
    auto* node = dynamic_cast<engine::Node*>(root);
    if (!node) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(node);
    return scene;
}
}  // namespace

// Returns null without touching the engine director when the layout gives no scene, so whatever is
// running stays.
engine::Scene* CCEDirector::runScene(const std::string& layout) {
    engine::Scene* scene = loadScene(layout);
    if (scene) engine::Director::getInstance()->runWithScene(scene);
    return scene;
}

engine::Scene* CCEDirector::replaceScene(const std::string& layout, const std::string& transition,
                                         float duration) {
    engine::log("replaceScene %s %s %f", layout.c_str(), transition.c_str(), duration);
    engine::Scene* scene = loadScene(layout);
    if (!scene) return nullptr;
    // The returned pointer is what the engine director shows. With a transition that is the
    // transition object and not the layout's scene, so callers must not look for layout nodes
    // directly in it.
    engine::Scene* shown = getTransitionScene(transition, duration, scene);
    engine::Director::getInstance()->replaceScene(shown);
    return shown;
}

engine::Scene* CCEDirector::pushScene(const std::string& layout, const std::string& transition,
                                      float duration) {
    engine::Scene* scene = loadScene(layout);
    if (!scene) return nullptr;
    engine::Scene* shown = getTransitionScene(transition, duration, scene);
    engine::Director::getInstance()->pushScene(shown);
    return shown;
}

// When no transition can be made, the scene itself comes back, so the change still happens, just
// without the effect.
engine::Scene* CCEDirector::getTransitionScene(const std::string& transition, float duration,
                                               engine::Scene* scene) {
    if (!scene) return nullptr;
    engine::Scene* t = engine::createTransition(transition, duration, scene);
    return t ? t : scene;
}

void CCEDirector::enableDialogMode(engine::Node* node, engine::Rect rect, bool closeOnOutsideTouch) {
    if (!node) return;
    // an empty rectangle: the node's own bounds, in its own space like the touch below
    if (rect.getMaxX() == 0 && rect.getMaxY() == 0) {
        // The size is read once, here. A node resized later keeps the old rectangle for its
        // outside test.
        const engine::Size& s = node->getContentSize();
        rect = engine::Rect(0, 0, s.width, s.height);
    }
    // A weak reference, so the listener's callback does not keep the dialog's node alive.
    engine::WeakRef<engine::Node> weakNode(node);
    auto* l = engine::EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [weakNode, rect, closeOnOutsideTouch](engine::Touch* touch, engine::Event*) {
        engine::Node* n = weakNode.get();
        // With the node gone the touch is still claimed.
        if (!n) return true;
        engine::Vec2 p = n->convertTouchToNodeSpace(touch);
        if (closeOnOutsideTouch && !rect.containsPoint(p)) {
            engine::log("enableDialogMode node name == %s", n->getName().c_str());
            // A node named "chatBg" is closed through its parent, so the whole parent goes. Other
            // nodes remove just themselves.
            engine::Node* closing = n->getName() == "chatBg" ? n->getParent() : n;
            // Removal runs as an action 0.1 seconds later, outside this touch callback.
            if (closing)
                closing->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f),
                                                            engine::RemoveSelf::create(true)));
        }
        return true;  // claimed: nothing below the dialog gets it
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
}

}  // namespace cce
