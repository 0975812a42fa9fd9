// Tile codes, command codes and the plain records of the mahjong table engine.
#pragma once

#include <cstdint>
#include <cstring>

typedef unsigned char BYTE;

// Tile codes: 0-8 wan, 9-17 tiao, 18-26 tong; 255 is no tile.
const BYTE MJ_NO_CARD = 255;
const int MJ_KIND_COUNT = 27;
const int MJ_DECK_SIZE = 108;
const int MJ_CHAIRS = 4;
const int MJ_LIST_LEN = 15;   // count byte + 14 tiles
const int MJ_LIST_COUNT = 5;  // wan, tiao, tong and two honour lists
const int MJ_TABLE_CARDS = 32;
const int MJ_TA_LEN = 13;
const int MJ_TA_FUNCS = 20;
const int MJ_HU_ITEMS = 10;
const int MJ_HU_LIST = 29;

enum PAI_TYPE {
    PAI_TYPE_WAN = 0,
    PAI_TYPE_TIAO = 1,
    PAI_TYPE_TONG = 2,
    PAI_TYPE_FENG = 3,
    PAI_TYPE_DRAGON = 4,
    PAI_TYPE_NONE = 255,
};

// Phases.
enum {
    MJ_PHASE_PLAY = 2,     // the current chair acts
    MJ_PHASE_ANSWER = 3,   // the others answer a discard (or an added kong)
    MJ_PHASE_OVER = 4,     // the hand is over
    MJ_PHASE_DINGQUE = 5,  // every chair chooses its missing suit
};

// Commands of OnGameMessage.
enum {
    MJ_CMD_REQUEST = 30,
    MJ_CMD_OUT = 31,
    MJ_CMD_PASS = 32,
    MJ_CMD_CHI = 33,
    MJ_CMD_PENG = 34,
    MJ_CMD_GANG = 35,      // kong on a discard
    MJ_CMD_ANGANG = 36,    // concealed kong
    MJ_CMD_MINGGANG = 37,  // added kong
    MJ_CMD_HU = 38,
    MJ_CMD_DINGQUE = 39,
};

// PLAYER_DATA::state
enum {
    MJ_STATE_WAIT = 0,
    MJ_STATE_OUT = 1,
    MJ_STATE_CHOOSE = 2,
    MJ_STATE_HU = 3,
    MJ_STATE_HUAZHU = 4,
    MJ_STATE_NOTING = 5,
};

// STAND_CARD kinds.
enum {
    MJ_STAND_CHI = 0,
    MJ_STAND_PENG = 1,
    MJ_STAND_GANG = 2,    // kong on a discard
    MJ_STAND_ANGANG = 3,  // concealed kong
    MJ_STAND_BUGANG = 4,  // added kong
};

// HU_CURT kinds.
enum {
    MJ_HU_NONE = 0,
    MJ_HU_ZIMO = 1,     // self-drawn or robbing a kong
    MJ_HU_DIANPAO = 2,  // on a discard
    MJ_HU_DAJIAO = 3,   // ready hand at the wall end
};

// Choice buffer bytes.
enum {
    MJ_CHOOSE_CHI = 0,
    MJ_CHOOSE_PENG = 1,  // after an own draw: concealed kong
    MJ_CHOOSE_GANG = 2,  // after an own draw: added kong
    MJ_CHOOSE_HU = 3,
};

// Fan item codes.
enum {
    MJ_FAN_PINGHU = 21,
    MJ_FAN_PENGPENG = 22,
    MJ_FAN_QINGYISE = 23,
    MJ_FAN_YAOJIU = 24,
    MJ_FAN_QIDUI = 25,
    MJ_FAN_QINGPENG = 26,
    MJ_FAN_JIANGPENG = 27,
    MJ_FAN_LONGQIDUI = 28,
    MJ_FAN_QINGQIDUI = 29,
    MJ_FAN_QINGYAOJIU = 30,
    MJ_FAN_QINGLONGQIDUI = 31,
    MJ_FAN_TIANHU = 41,
    MJ_FAN_DIHU = 42,
    MJ_FAN_DIHU2 = 43,
    MJ_FAN_ZIMOJIAFAN = 44,
    MJ_FAN_GANGKAI = 45,
    MJ_FAN_GANGPAO = 46,
    MJ_FAN_QIANGGANG = 47,
    MJ_FAN_GEN = 48,
    MJ_FAN_GANG = 49,
};

// Game end reasons.
enum {
    MJ_END_NONE = 0,
    MJ_END_THIRD_HU = 2,
    MJ_END_NO_CARD = 3,
};

// A chair's hand: the drawn tile is kept apart from the five sorted suit lists.
struct PLAYER_DATA {
    BYTE state;
    BYTE handCount;
    BYTE drawnCard;
    BYTE cards[MJ_LIST_COUNT][MJ_LIST_LEN];
    BYTE notice;
};

// Exposed and concealed melds.
struct STAND_CARD {
    BYTE count;
    BYTE kind[5];
    BYTE chair[5];    // the discarder, or the owner for a concealed kong
    BYTE claimed[5];  // the claimed tile
    BYTE card[5];     // the meld's tile
};

struct HU_CURT {
    BYTE kind;
    BYTE card;
    BYTE spare;
    BYTE itemCount;
    BYTE items[MJ_HU_ITEMS];
    BYTE payerCount;
    BYTE payers[3];

    void clear() {
        std::memset(this, 0, sizeof(*this));
        card = MJ_NO_CARD;
        spare = MJ_NO_CARD;
    }
};

struct DING_QUE {
    BYTE chosen;
    BYTE suit;
};

// Kongs open to the current chair after its draw.
struct GangMine_SUIT {
    BYTE count;
    BYTE cards[5];
    BYTE cmds[5];

    void clear() {
        count = 0;
        std::memset(cards, MJ_NO_CARD, sizeof(cards));
        std::memset(cmds, MJ_NO_CARD, sizeof(cmds));
    }
};

// Tiles that complete a chair's 13-tile hand.
struct HU_LIST {
    BYTE count;
    BYTE cards[MJ_HU_LIST];
};

struct Score_Struct {
    int32_t score;
    int32_t win;
    int32_t lose;
    int32_t draw;
    int32_t reserved[4];
    int32_t last;
};
