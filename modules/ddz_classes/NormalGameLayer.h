// The table layer of the classic rules (zones of type 1).
#pragma once

#include "modules/ddz_classes/BaseGameLayer.h"

// Plays the table with no wild rank: each override adds the fixed wild code 0 or restores the
// table after the base handler, and the class holds no state of its own.
class NormalGameLayer : public BaseGameLayer {
  public:
    static NormalGameLayer* create(Zone* zone, int roomId, int matchId);
    void onRobEndResult(const protocol::RRobEndResult& result) override;
    void doCardAction(int seat, bool leads) override;
    void onCardActionResult(const protocol::RCardActionResult& result) override;
    void onReconnectResult(const protocol::RReconnectResult& result) override;
    void chuCallback(engine::Ref* sender) override;
    void tishiCallback(engine::Ref* sender) override;
    void sortAllCards(int mode) override;
};
