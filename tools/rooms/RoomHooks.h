// What the room servers ask of the game service they stand beside: who a player is and how to
// change the player's coins. Both servers call the hooks on their own network thread, so the
// functions must be safe to call from there. Any hook may be empty: the servers then use a player
// of their own making and keep the coins among themselves.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tools {

class SimClock;

struct RoomUser {
    long long id = 0;
    std::string nickname;
    int gender = 0;  // 1 female
    long long coins = 0;
    std::string avatar;  // hold'em seat picture; "" for the default one
};

// A zone as the game service lists it: what a hand there costs and who may sit down.
struct RoomZone {
    int id = 0;
    long long betScore = 1;      // coins per point of the hand's multiple
    long long ticketScore = 0;   // charged to every player for each hand
    long long maxLoseScore = 0;  // the most a farmer wins or loses in a hand (twice that for the
                                 // landlord); 0: no cap
    long long minScore = 0;      // least coins to sit down
    long long maxScore = 0;      // most coins to sit down; 0: no limit
};

struct RoomHooks {
    // Doudizhu: the key is the user id the client puts in its enter and change-table requests.
    std::function<std::optional<RoomUser>(long long userId)> userById;
    // Hold'em: the key is the session token of the WebSocket address (the text after
    // ";jsessionid=" up to "?", "/" or ";"). Without this hook a token of digits is taken as the
    // user id (any other token as user 1).
    std::function<std::optional<RoomUser>(const std::string& session)> userBySession;
    // Applies a settled coin change to the user (ids as returned above). False when the user is
    // unknown; the server then keeps the change in its own count.
    std::function<bool(long long userId, long long delta)> addCoins;
    // Hold'em: chips at a table, kept by the service with the coins so that chips at a table when
    // the server stops come back to the coins. `won` (a hand's result at the table, may be
    // negative) changes the chips the user holds at tables; then `toTable` moves that many coins
    // to the table (a buy-in) or, when negative, gives that many held chips back to the coins.
    // False when refused (coins short) or the user is unknown. Without it, addCoins moves coins.
    std::function<bool(long long userId, long long toTable, long long won)> moveChips;
    // Doudizhu: the zone of the enter request's peerid. Without it (or for a zone it does not
    // know) a table plays at the server's own stake, with no ticket, cap or coin range.
    std::function<std::optional<RoomZone>(int zoneId)> zoneById;
    // The clock of the world the servers run in: their timers (think times, time-outs) follow it
    // instead of real time. Null: real time.
    std::shared_ptr<SimClock> clock;
};

}  // namespace tools
