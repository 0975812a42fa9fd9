// The table layer of the wild-card rules (zones of any type but 1).
#pragma once

#include "modules/ddz_classes/BaseGameLayer.h"

// Adds a wild rank and a choice between readings of a play to the base table. The overrides hand
// wild_ to the shared rules, while the select methods show a panel, wait for a press or a timeout
// and send the result.
class LaiziGameLayer : public BaseGameLayer {
  public:
    static LaiziGameLayer* create(Zone* zone, int roomId, int matchId);
    void onRobEndResult(const protocol::RRobEndResult& result) override;
    void doCardAction(int seat, bool leads) override;
    void onCardActionResult(const protocol::RCardActionResult& result) override;
    void onReconnectResult(const protocol::RReconnectResult& result) override;
    void chuCallback(engine::Ref* sender) override;
    void tishiCallback(engine::Ref* sender) override;
    void sortAllCards(int mode) override;

    void onSelectCardType(const protocol::RCardTypeSelect& select);
    void selectTypeTimeout(float dt);
    void selectTypeCallback(engine::Ref* sender);
    void closeTypeSelect(float dt);
    int getWild() const { return wild_; }

  private:
    void setWild(int wild);
    void sendReading(int r);
    // 0 means no wild card; setWild keeps it from 0 to 54.
    int wild_ = 0;
    protocol::RCardTypeSelect select_;
};
