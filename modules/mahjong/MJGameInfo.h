// Module statics of the mahjong screens: the matched opponents, the notice, the table players.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

#include "modules/mahjong/MJDefine.h"

namespace mj {

// One matched opponent. (Hold'em has a seat record of the same name: each lives in its module's
// scope, so one program can link both.)
struct PlayerInfo {
    std::string username;
    int64_t score = 0;
    std::string realname;
    std::string avatar;
    int gender = 0;  // 2 female
};

}  // namespace mj

class MJGameInfo {
  public:
    // Owned by the list.
    static std::vector<mj::PlayerInfo*> players;
    static std::string notice;
    static bool single;

    static std::string username;
    static std::string realname;
    static std::string avatar;
    static int64_t score;
    static int gender;
    static int type;
    static std::string token;

    // Replaces the players by the array's elements; false (list emptied) when it is no array.
    static bool readPlayerInfo(const rapidjson::Value& document);
    static void clearPlayers();
};

// A table player as the table keeps it.
struct PLAYER {
    BYTE id;
    char avatar[500];
    char show[20];
    char nickname[100];
    char extra[100];
    BYTE flag;
    int64_t score;  // coins, whole
    int32_t female;

    void clear();
};

// The module's random numbers: its own 32-bit linear congruential seed, starting at 0.
class MJGameUtils {
  public:
    static int getRandomInt(int a, int b);
    static uint32_t s_seed;
};
