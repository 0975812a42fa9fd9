// The hall's bottom bar: the player's display name, coins and avatar, the coin button (charge or
// activities) and the optional service, recommendation and activity buttons.
#pragma once
#include "framework/cce/CCEComponent.h"

namespace engine {
class Node;
class Ref;
}  // namespace engine

class BottomController : public cce::CCEController {
    CCE_DECLARE_CLASS(BottomController)
  public:
    void onEnter() override;
    void onExit() override;
    // Observer of "refreshData"; the notification's object is not used.
    void refreshData(engine::Ref* unused);
    void refreshScore();
    void onUserAvatar(bool onlyDefault);

  private:
    void reloadUser(bool thenPost);
    engine::Node* m_nicknameLabel = nullptr;
    engine::Node* m_scoreLabel = nullptr;
};
