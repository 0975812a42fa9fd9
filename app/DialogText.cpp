/*
 * Ties a text to the root node of a loaded layout, so that controllers inside the layout can find
 * it. The loader gets the text object as user data, and the same object is then added to the root
 * as a component. Controllers go the other way: layoutRoot climbs to the root, and of() reads the
 * text there.
 */
#include "app/DialogText.h"

#include "engine/Node.h"
#include "framework/cce/CCEComponent.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"

DialogText::DialogText(std::string text) : text_(std::move(text)) {
    setName(kComponentName);
    autorelease();
}

engine::Node* DialogText::load(const std::string& layout, const std::string& text) {
    // Keeps the copy alive during the load, until the root holds it as a component.
    engine::RefPtr<DialogText> copy(new DialogText(text));
    auto* root = dynamic_cast<engine::Node*>(cce::CCEDirector::load(nullptr, layout, copy.get()));
    // attached before the root enters the scene, where the controllers read it
    if (root) root->addComponent(copy.get());
    return root;
}

engine::Node* DialogText::addNode(engine::Node* parent, const std::string& layout, const std::string& text) {
    engine::Node* root = load(layout, text);
    if (root && parent) parent->addChild(root);
    return root;
}

const std::string* DialogText::of(const engine::Node* root) {
    if (!root) return nullptr;
    auto* text = dynamic_cast<DialogText*>(root->getComponent(kComponentName));
    // only the root's own copy counts: the user data may point at anything else
    if (!text || root->getUserData() != static_cast<void*>(text)) return nullptr;
    return &text->text_;
}

engine::Node* layoutRoot(const CCEComponent* controller) {
    if (!controller) return nullptr;
    engine::Node* owner = controller->getOwner();
    if (!owner || !controller->m_reader) return owner;
    // The search starts at the owner and stops at the nearest match, so a layout nested in another
    // finds its own root and not the outer one.
    for (engine::Node* n = owner; n; n = n->getParent()) {
        if (n->getUserObject() == controller->m_reader) return n;
    }
    return owner;
}
