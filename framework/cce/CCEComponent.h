// Controller registry: a record per registrable class, creation by class name, and the two base
// classes every screen controller derives from.
#pragma once

#include <map>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/Component.h"

namespace cce {
class CCEReader;
}

class CCEComponent;

class ClassInfo {
  public:
    using CreateFunc = CCEComponent* (*)();
    ClassInfo(const std::string& className, CreateFunc createObject)
        : m_className(className), m_createObject(createObject) {}
    virtual ~ClassInfo() = default;

    std::string m_className;
    CreateFunc m_createObject;
};

// Adds a record to the process-wide registry (the first registration of a name wins).
bool Register(ClassInfo* info);

class CCEComponent : public engine::Component {
  public:
    ~CCEComponent() override = default;

    virtual const ClassInfo* GetClassInfo() const;

    static bool Register(ClassInfo* info);
    // New object of the class registered under the exact name, or null; the caller owns it.
    static CCEComponent* createObject(const std::string& className);
    static CCEComponent* createObject();
    // The registry, by class name.
    static const std::map<std::string, ClassInfo*>& registry();

    static ClassInfo ms_classinfo;

    // The layout that declared this component; set by the loader before the component is attached.
    cce::CCEReader* m_reader = nullptr;

  protected:
    CCEComponent() = default;
};

namespace cce {

class CCEController : public CCEComponent {
  public:
    void onEnter() override;
    void onExit() override;
};

}  // namespace cce

// Declares the registration members of a controller class X.
#define CCE_DECLARE_CLASS(X)                                                                   \
  public:                                                                                      \
    static ClassInfo ms_classinfo;                                                             \
    static CCEComponent* createObject() {                                                      \
        return new X();                                                                        \
    }                                                                                          \
    const ClassInfo* GetClassInfo() const override {                                           \
        return &ms_classinfo;                                                                  \
    }                                                                                          \
    /* X keeps the component's empty update when &X::update names it */                        \
    bool updatesEachFrame() const override {                                                   \
        return typeid(*this) != typeid(X) ||                                                   \
               !std::is_same<decltype(&X::update), void (engine::Component::*)(float)>::value; \
    }

// Defines them, and registers the class at static initialisation.
#define CCE_IMPLEMENT_CLASS(X)                      \
    ClassInfo X::ms_classinfo(#X, X::createObject); \
    static const bool s_registered_##X = Register(&X::ms_classinfo);
