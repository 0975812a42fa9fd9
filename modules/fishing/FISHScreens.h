// The fishing title screen (bobbing buttons, two wandering fish) and the props shop.
#pragma once

#include "engine/Node.h"
#include "framework/cce/CCEComponent.h"

class FISHMainController : public cce::CCEController {
    CCE_DECLARE_CLASS(FISHMainController)
  public:
    void onEnter() override;
    // Moves the sprite from `from` to a random point, then again from there.
    void movefishing(engine::Node* sprite, const engine::Vec2& from);

  private:
    engine::Size win_;
};

class FISHShopController : public cce::CCEController {
    CCE_DECLARE_CLASS(FISHShopController)
  public:
    void onEnter() override;
    void onExit() override;
    // Changes quantity i (0 bomb, 1 trap, 2 rocket) by +1 or -1 within 0..100.
    void change(int i, int delta);
    void buy();
    int64_t shengyu() const;
    int quantity(int i) const { return quantity_[i]; }

  private:
    void refresh();
    int price_[3] = {0, 0, 0};
    int quantity_[3] = {0, 0, 0};
};
