// Helpers of the mahjong table and screens: players, seats, tile pictures and voices.
#pragma once

#include <string>

#include "modules/mahjong/CommonFunction.h"
#include "modules/mahjong/MJDefine.h"
#include "modules/mahjong/MJGameInfo.h"

class MJRandom;

// Voice kind of a chair.
enum USERTYPE {
    USERTYPE_MAN = 0,
    USERTYPE_WOMAN = 1,
};

class MJTableCommon : public CommonFunction {
  public:
    // The three opponents of the match, in list order (false when fewer than three are known).
    static bool GetPlayersByGuan(int level, PLAYER out[3]);
    static PLAYER GetUser();
    static std::string GetIcoImageByByte(int n);
    static int GetValueByDev(int v) { return 2 * v; }
    static bool isIpad() { return false; }
    static BYTE GetCardTypeByContent(BYTE tile);
    // Seat of a chair seen from the user: 0 bottom, 1 left, 2 top, 3 right.
    static int GetChair(int userChair, int chair) { return ((chair - userChair) % 4 + 4) % 4; }
    // Picture style of a use (0-28; larger values use style 9).
    static int GetCardStyleByType(int cardType);
    static std::string GetImageByByte(int cardType, BYTE tile);
    static std::string GetSoundByByte(int userType, BYTE tile, MJRandom* random);
    static std::string GetSoundByCommand(int userType, int command, MJRandom* random);
};
