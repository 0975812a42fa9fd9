// One card of the hold'em table ("layout/card.cce"): face frames, the back and the turn-over.
#pragma once

#include "framework/cce/CCEComponent.h"

namespace engine {
class Node;
}

class DZPKCardSpriteController : public cce::CCEController {
    CCE_DECLARE_CLASS(DZPKCardSpriteController)
  public:
    static DZPKCardSpriteController* of(engine::Node* node);
    // Shows the face of a card 0-51; other numbers are ignored.
    void onCreate(int n);
    void onCreateBack();
    void actionTurnOverCardAtY(float t);

    int m_card = -1;
};
