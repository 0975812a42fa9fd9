/*
 * Turns a layout into live objects: a reader builds the tree, each component name it reports
 * becomes a controller attached to its nodes, and automatic animations start last. addNode builds
 * on load and hangs the result under a parent.
 */
#include <vector>

#include "engine/Log.h"
#include "engine/Node.h"
#include "framework/cce/CCEComponent.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"

namespace cce {

namespace {
// Controllers are never destroyed by the framework: it keeps every creation reference.
std::vector<CCEComponent*>& controllers() {
    static auto* list = new std::vector<CCEComponent*>();
    return *list;
}
}  // namespace

engine::Ref* CCEDirector::load(engine::Ref* parent, const std::string& layout, void* userData) {
    CCEReader* reader = CCEReader::create();
    engine::Ref* root = reader->read(parent, layout);
    if (!root) {
        engine::log("can't find cce file %s ", layout.c_str());
        return nullptr;
    }
    if (auto* node = dynamic_cast<engine::Node*>(root)) node->setUserData(userData);
    for (const std::string& name : reader->getComponentNames()) {
        CCEComponent* c = CCEComponent::createObject(name);
        if (!c) {
            // An unregistered name is skipped, so the rest of the layout still loads.
            engine::log("can't find component %s ", name.c_str());
            continue;
        }
        controllers().push_back(c);
        c->setName(name);
        // Set before addComponent, so the controller can reach its layout as soon as it is
        // attached.
        c->m_reader = reader;
        for (engine::Node* n : reader->getComponentNodes(name)) n->addComponent(c);
    }
    if (CCEAnimationManagerBase* m = reader->getAnimationManager()) m->playAutoAnimations();
    return root;
}

engine::Node* CCEDirector::addNode(engine::Node* parent, const std::string& layout, void* userData) {
    // Loads without a parent; a root that is not a node gives null.
    auto* root = dynamic_cast<engine::Node*>(load(nullptr, layout, userData));
    if (root && parent) parent->addChild(root);
    return root;
}

size_t CCEDirector::getControllerCount() {
    return controllers().size();
}

}  // namespace cce
