/*
 * Defines the constant tables of the hold'em module and the lookups that turn protocol and zone
 * numbers into text. The tables are addressed by position, so an entry's place is its meaning and
 * must agree with the enums in the header. The lookups answer numbers outside their range with a
 * fallback, while code that indexes a table directly has to check the range itself. Including the
 * header gives the const tables external linkage; without its extern declarations they would be
 * local to this file.
 */
#include "modules/holdem/DZPKDefine.h"

namespace dzpk {

// The index is the key number used in messages: "10" is player_chips and "26" is cards. Slots
// without an initialiser are null pointers.
const char* const kKeyNames[kKeyNameCount] = {
    "key",
    "id",
    "player_id",
    "avatar",
    "position",
    "game_status",
    "player_status",
    "type",
    "to",
    "players",
    "player_chips",
    "pot_chips",
    "pot",
    "pot_list",
    "chips",
    "name",
    "nickname",
    "gender",
    "bet_type",
    "bet_chips",
    "can_pass",
    "bet_valus",
    "round_player_chips",
    "round_bet_chps",
    "round_allin",
    "private_cards",
    "cards",
    "total_cards",
    "public_cards",
    "cards_type",
    "win_chips",
    "lose_chips",
    "dealer_position",
    "send_timeout",
    "recv_timeout",
    "alert_msg",
    "round",
    "results",
    // 38 to 99 are left empty
};

// Parallel to MessageType, so MSG_BETED, 3, must stay at "beted".
const char* const kMessageTypeNames[kMessageTypeCount] = {
    "type",
    "betting",
    "bet",
    "beted",
    "begin",
    "leave",
    "buy",
    "msg",
    "reward",
    "echo",
    "player",
    "standup",
    "sitdown",
    "pre_sitdown",
    "deal_private_card",
    "deal_public_card",
    "end",
    "over",
    "join",
    "info",
    "new_pot",
    "ping",
    "recv",
    "alert",
    "error",
    "notice",
};

const char* messageTypeName(int type) {
    if (type < 0 || type >= kMessageTypeCount) return "unknown";
    return kMessageTypeNames[type];
}

const char* keyName(int key) {
    // The null test covers the unfilled slots: key 38 is in range, yet gives "" instead of a null
    // pointer.
    if (key < 0 || key >= kKeyNameCount || !kKeyNames[key]) return "";
    return kKeyNames[key];
}

const char* const kRankNames[13] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "j", "q", "k", "a"};
const char* const kSuitNames[4] = {"diamond", "club", "heart", "spade"};
// Indexed by PlayerChipsAction. Entries 1 and 6 share the call icon, entries 5 and 7 the thinking
// icon.
const char* const kStatusIcons[kStatusCount] = {
    "icon_status_fold.png",  "icon_status_call.png",     "icon_status_check.png",
    "icon_status_raise.png", "icon_status_allin.png",    "icon_status_thinking.png",
    "icon_status_call.png",  "icon_status_thinking.png", "icon_status_waiting.png",
};
// Ordered from strongest to weakest, so category 1 is the royal flush and 10 the high card.
const char* const kCategoryTitles[kCategoryCount] = {
    "title_0_royalflush.png", "title_0_straightflush.png", "title_0_fourkind.png",  "title_0_fullhouse.png",
    "title_0_flush.png",      "title_0_straight.png",      "title_0_threekind.png", "title_0_twopair.png",
    "title_0_onepair.png",    "title_0_highcard.png",
};

std::string roomTitle(int zoneId) {
    switch (zoneId) {
        case 1:
            return "title_xinshou.png";
        case 2:
            return "title_chuji.png";
        case 3:
            return "title_zhongji.png";
        case 4:
            return "title_gaoji.png";
        default:
            // Zones 5 to 8, like 0 and negative ids, have no title; 9 and above share one.
            return zoneId > 8 ? "title_haoyou.png" : "";
    }
}

const char* const kLayoutGame = "layout/game.cce";
const char* const kLayoutPlayer = "layout/player.cce";
const char* const kLayoutCard = "layout/card.cce";
const char* const kLayoutChip = "layout/chip.cce";
const char* const kLayoutRaiseItem = "layout/raise_item.cce";
const char* const kLayoutChat = "layout/chat.cce";
const char* const kLayoutChatTip = "layout/chattip.cce";
const char* const kLayoutPlayerInfo = "layout/playerinfo.cce";
const char* const kLayoutGirlInfo = "layout/girlinfo.cce";
const char* const kLayoutZone = "layout/zone.cce";
const char* const kTransitionLeave = "TransitionMoveInL";
const char* const kTransitions[4] = {"TransitionMoveInL", "TransitionMoveInR", "TransitionMoveInT",
                                     "TransitionMoveInB"};

}  // namespace dzpk
