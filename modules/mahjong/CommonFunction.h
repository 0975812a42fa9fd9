// Helpers shared by the mahjong table and its computer players.
#pragma once

#include "modules/mahjong/MJDefine.h"

class CommonFunction {
  public:
    // Kong candidates after an own draw: up to four tile codes, 255 after the last.
    static void GetAGEnableCards(const PLAYER_DATA& hand, const STAND_CARD& stand, bool addedKong,
                                 BYTE out[4]);
    // True when some pong of the melds has that tile.
    static bool IsWangGangCard(BYTE card, const STAND_CARD& stand);
};
