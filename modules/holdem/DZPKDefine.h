// Constant tables of the hold'em module: protocol key and message-type names, card ranks and
// suits, seat-status icons, hand-category titles, room titles, layouts and transitions.
#pragma once

#include <string>

namespace dzpk {

constexpr int kKeyNameCount = 100;
constexpr int kMessageTypeCount = 26;

// Names of keys 0 to 37; slots 38 to 99 are empty.
extern const char* const kKeyNames[kKeyNameCount];
// Names of message types 0 to 25 (key "7").
extern const char* const kMessageTypeNames[kMessageTypeCount];

// The name of a message type, "unknown" outside the table.
const char* messageTypeName(int type);
// The name of a key, "" outside 0 to 99.
const char* keyName(int key);

// Message types (key "7").
enum MessageType {
    MSG_TYPE = 0,
    MSG_BETTING = 1,
    MSG_BET = 2,
    MSG_BETED = 3,
    MSG_BEGIN = 4,
    MSG_LEAVE = 5,
    MSG_BUY = 6,
    MSG_MSG = 7,
    MSG_REWARD = 8,
    MSG_ECHO = 9,
    MSG_PLAYER = 10,
    MSG_STANDUP = 11,
    MSG_SITDOWN = 12,
    MSG_PRE_SITDOWN = 13,
    MSG_DEAL_PRIVATE_CARD = 14,
    MSG_DEAL_PUBLIC_CARD = 15,
    MSG_END = 16,
    MSG_OVER = 17,
    MSG_JOIN = 18,
    MSG_INFO = 19,
    MSG_NEW_POT = 20,
    MSG_PING = 21,
    MSG_RECV = 22,
    MSG_ALERT = 23,
    MSG_ERROR = 24,
    MSG_NOTICE = 25,
};

// Bet types of the bet message.
enum BetType { BET_RAISE = 0, BET_CALL = 1, BET_ALLIN = 2, BET_CHECK = 3, BET_FOLD = 4 };

// Seat status; indexes the status icons.
enum PlayerChipsAction {
    ACTION_FOLD = 0,
    ACTION_CALL = 1,
    ACTION_CHECK = 2,
    ACTION_RAISE = 3,
    ACTION_ALLIN = 4,
    ACTION_THINKING = 5,
    ACTION_SHOWN_CALL = 6,
    ACTION_POSTED = 7,
    ACTION_WAITING = 8,
};
constexpr int kStatusCount = 9;

constexpr int kCardCount = 52;
constexpr int kCategoryCount = 10;
constexpr int kMaxPots = 10;
constexpr int kMaxPublicCards = 5;

extern const char* const kRankNames[13];
extern const char* const kSuitNames[4];
extern const char* const kStatusIcons[kStatusCount];
// Title frames of hand categories 1 to 10 (index category - 1).
extern const char* const kCategoryTitles[kCategoryCount];

// Room title frame of a zone id; "" for ids without a title.
std::string roomTitle(int zoneId);

extern const char* const kLayoutGame;
extern const char* const kLayoutPlayer;
extern const char* const kLayoutCard;
extern const char* const kLayoutChip;
extern const char* const kLayoutRaiseItem;
extern const char* const kLayoutChat;
extern const char* const kLayoutChatTip;
extern const char* const kLayoutPlayerInfo;
extern const char* const kLayoutGirlInfo;
extern const char* const kLayoutZone;
extern const char* const kTransitionLeave;  // "TransitionMoveInL"
extern const char* const kTransitions[4];

// Tags of nodes added to the table.
enum NodeTag {
    TAG_SEAT = 4003,
    TAG_FLYING = 4004,
    TAG_DEALT_CARD = 4007,
    TAG_PUBLIC_CARD = 4008,
    TAG_CHIP = 4009,
};

}  // namespace dzpk
