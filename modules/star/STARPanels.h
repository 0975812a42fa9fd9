// The star game's pause panel ("layout/pause.cce") and result panel ("layout/gameover.cce").
#pragma once

#include "engine/Types.h"
#include "framework/cce/CCEComponent.h"

struct Zone;

class STARPauseController : public cce::CCEController {
    CCE_DECLARE_CLASS(STARPauseController)
  public:
    void onEnter() override;
};

class STARGameOverController : public cce::CCEController {
    CCE_DECLARE_CLASS(STARGameOverController)
  public:
    void onEnter() override;
    void onExit() override;

  private:
    void countUp();
    // Kept from onEnter so that onExit can stop the timer running on it.
    engine::Node* root_ = nullptr;
    // Borrowed from the root's user data, not owned; while null, the play-again button does
    // nothing.
    Zone* zone_ = nullptr;
    int runs_ = 0;
};
