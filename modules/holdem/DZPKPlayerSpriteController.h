// One seat of the hold'em table ("layout/player.cce"): portrait, status, name, chips, hand
// category, hole cards and the win effect.
#pragma once

#include <string>

#include "framework/cce/CCEComponent.h"

namespace engine {
class Node;
class Texture2D;
}  // namespace engine

enum RaiseChipsPos { RAISE_CHIPS_ABOVE = 0, RAISE_CHIPS_BELOW = 1 };

class DZPKPlayerSpriteController : private cce::CCEController {
    CCE_DECLARE_CLASS(DZPKPlayerSpriteController)
  public:
    // The seat controller on a node, or null.
    static DZPKPlayerSpriteController* of(engine::Node* node);
    engine::Node* node() const { return getOwner(); }
    // A named node of the seat's layout, or null.
    engine::Node* child(const std::string& name) const;

    void setPortrait(std::string avatar, int gender);
    void setStatue(int status);
    void setNickname(std::string name);
    void setNicknamePos(int pos);
    void setRemainChipLabel(int n);
    void setAddChipLabel(int n);
    void setCardType(std::string name);
    void setOverCardType(int category);
    void setOpacityDark(bool dark);
    void setPlayerWin();
    void showHoleCardsAtRight(bool own, const int cards[2]);
    void showHoleCardAtCenter(bool own, const int cards[2]);
    void setHolecardDark(bool dark, int tag);
    void actionEnterRoom() {}
    void actionThinking() {}
    void actionLeaveRoom() {}
    void setRaiseChipsBGPos(RaiseChipsPos pos);
    void setRaiseChipsIcon(engine::Texture2D* texture);
    void setRaiseChipsLabel(int n);
    void showChatMsg(const std::string& text);

    int m_status = 8;
    bool m_dark = false;
};
