/*
 * Runs the table without wild cards. The overrides call the inherited rule helpers with a wild
 * code of 0, so the rules themselves live in the base layer. The two result handlers with more
 * work, for the end of the bidding and for a reconnect, let the base handler run first and then
 * restore cards, roles and turn in that order.
 */
#include "modules/ddz_classes/NormalGameLayer.h"

#include "engine/Log.h"
#include "modules/ddz_classes/CardSprites.h"
#include "modules/ddz_classes/GameBarLayer.h"
#include "modules/ddz_classes/VisibleRect.h"

using engine::Vec2;

// The layer is deleted by hand if initTable fails, as it is autoreleased only after success;
// callers must expect null.
NormalGameLayer* NormalGameLayer::create(Zone* zone, int roomId, int matchId) {
    NormalGameLayer* l = new NormalGameLayer();
    if (!l->initTable(zone, roomId, matchId)) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

// The mode is passed on unchanged; only the wild code, scale and flag are fixed.
void NormalGameLayer::sortAllCards(int mode) {
    ruleSortAllCards(mode, 0, 2.0f, false);
}
void NormalGameLayer::doCardAction(int seat, bool leads) {
    ruleDoCardAction(seat, leads, 0);
}
void NormalGameLayer::chuCallback(engine::Ref*) {
    ruleChu(0);
}
void NormalGameLayer::tishiCallback(engine::Ref*) {
    ruleTishi(0);
}
void NormalGameLayer::onCardActionResult(const protocol::RCardActionResult& result) {
    ruleCardActionResult(result, 0);
}

void NormalGameLayer::onRobEndResult(const protocol::RRobEndResult& result) {
    BaseGameLayer::onRobEndResult(result);
    // A failed bidding round has no landlord, so bottom cards and sorting are skipped.
    if (result.robendtype() == protocol::RRobEndResult::ROB_FAIL || !validSeat(landlord_)) return;
    ruleBottomCards(result);
    sortAllCards(0);
}

// An invalid own seat is refused before the base handler can use it. After the hand and players
// are restored, the path splits into bidding and card play.
void NormalGameLayer::onReconnectResult(const protocol::RReconnectResult& result) {
    if (!validSeat(result.positionid())) {
        engine::log("reconnect seat %d ignored", result.positionid());
        return;
    }
    BaseGameLayer::onReconnectResult(result);
    ruleReconnectHand(result);
    infoNode_->removeAllChildren();
    updateSelfBeforeRob();
    updateOtherPlayerBeforeRob(caclPrevPosition(ownSeat_));
    updateOtherPlayerBeforeRob(caclNextPosition(ownSeat_));
    bool hasWait = result.has_waitactionpositionid() && validSeat(result.waitactionpositionid());
    if (result.reconnectresulttype() == protocol::RReconnectResult::TABLENOROB) {
        if (!hasWait) return;
        if (!result.has_lastrobaction()) {
            doRobAction(0);
            return;
        }
        // counted by its value
        called_ = result.hasjiaodizhu();
        // Reads called_ when it runs, so called_ has to be assigned first.
        auto show = [this](const protocol::RReconnectResult::RRobAction& a) {
            if (!validSeat(a.positionid())) return;
            const char* text = a.rob() ? (called_ ? "a_qiangdizhu.png" : "a_jiaodizhu.png")
                                       : (called_ ? "a_buqiang.png" : "a_bujiao.png");
            addActionText(text, caclPosition(a.positionid()));
        };
        show(result.lastrobaction());
        if (result.has_lastprevrobaction()) show(result.lastprevrobaction());
        doRobAction(result.waitactionpositionid());
        return;
    }
    if (!validSeat(result.dzpositionid())) return;
    takeLandlord(result.dzpositionid());
    showRolePictures(false);
    showBottomCards(result.dipai(), -133);
    showBottomMultiplier(result.dipaibet());
    if (!hasWait) return;
    if (result.has_lastcardaction()) {
        ruleShowLastAction(result.lastcardaction(), true, 0);
        // The earlier action gets a true flag only if the last one had no cards.
        if (result.has_lastprevcardaction())
            ruleShowLastAction(result.lastprevcardaction(), !result.lastcardaction().has_cards(), 0);
        doCardAction(result.waitactionpositionid(), false);
        return;
    }
    // No card action exists yet, so the landlord leads.
    doCardAction(landlord_, true);
}
