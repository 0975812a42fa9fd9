/*
 * Keeps a process-wide map from class name to ClassInfo record, and creates components by looking
 * a name up and calling the record's creation function. Classes enter the map during static
 * initialisation, and later lookups read it.
 */
#include "framework/cce/CCEComponent.h"

namespace {
// A plain pointer with a constant initialiser is ready before static initialisers in other source
// files call Register, whatever order they run in.
std::map<std::string, ClassInfo*>* g_registry = nullptr;
}

bool Register(ClassInfo* info) {
    return CCEComponent::Register(info);
}

bool CCEComponent::Register(ClassInfo* info) {
    if (!g_registry) g_registry = new std::map<std::string, ClassInfo*>();  // never destroyed
    if (info) g_registry->emplace(info->m_className, info);                 // first one wins
    return true;
}

CCEComponent* CCEComponent::createObject(const std::string& className) {
    if (!g_registry) return nullptr;
    auto it = g_registry->find(className);
    if (it == g_registry->end() || !it->second->m_createObject) return nullptr;
    return it->second->m_createObject();
}

CCEComponent* CCEComponent::createObject() {
    return new CCEComponent();
}

const std::map<std::string, ClassInfo*>& CCEComponent::registry() {
    if (!g_registry) g_registry = new std::map<std::string, ClassInfo*>();
    return *g_registry;
}

// The cast picks the overload without arguments.
ClassInfo CCEComponent::ms_classinfo("CCEComponent",
                                     static_cast<ClassInfo::CreateFunc>(&CCEComponent::createObject));
static const bool s_registered_CCEComponent = Register(&CCEComponent::ms_classinfo);

const ClassInfo* CCEComponent::GetClassInfo() const {
    return &ms_classinfo;
}

namespace cce {

void CCEController::onEnter() {
    CCEComponent::onEnter();
}
void CCEController::onExit() {
    CCEComponent::onExit();
}

}  // namespace cce
