// The first screen: checks whether the session of an earlier run is still valid and goes on to
// the hall or to the login screen.
#pragma once
#include "framework/cce/CCEComponent.h"

class LoadingController : public cce::CCEController {
    CCE_DECLARE_CLASS(LoadingController)
  public:
    void onEnter() override;
    void onExit() override;
    // The session check: GET of the user, not cached.
    void startLoading();
};
