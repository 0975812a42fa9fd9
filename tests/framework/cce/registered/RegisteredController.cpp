// Controllers that live in their own library: nothing refers to them but the registry.
#include "framework/cce/CCEComponent.h"

class RegisteredController : public cce::CCEController {
    CCE_DECLARE_CLASS(RegisteredController)
};
CCE_IMPLEMENT_CLASS(RegisteredController)

// Registers under an existing name: the first registration keeps it.
class ShadowController : public cce::CCEController {
    CCE_DECLARE_CLASS(ShadowController)
};
ClassInfo ShadowController::ms_classinfo("RegisteredController", ShadowController::createObject);
static const bool s_shadow = Register(&ShadowController::ms_classinfo);

static ClassInfo s_noFactory("NoFactoryController", nullptr);
static const bool s_noFactoryRegistered = Register(&s_noFactory);
