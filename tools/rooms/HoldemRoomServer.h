// A hold'em room server: a table of six for each player who connects, with computer players in
// the other seats, speaking the numeric-key JSON of the hold'em room over a WebSocket (text
// messages). The player is known by the session token of the WebSocket address.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/rooms/RoomHooks.h"

namespace tools {

struct HoldemRoomOptions {
    unsigned seed = 0;          // 0: a seed from the clock
    int thinkMs = 800;          // computer players' pause before each bet
    int streetMs = 1500;        // pause before each new card (the client animates the deal)
    int handPauseMs = 5000;     // results on show before the next hand
    int turnTimeoutMs = 30000;  // a player who does not bet checks or folds; 0: never
    int thinkSeconds = 30;      // the think time the table shows
    long long smallBlind = 10;
    long long bigBlind = 20;
    long long buyIn = 2000;  // chips taken from the player's coins on sitting down
    // The computer players' chips, one seat each (at most five).
    std::vector<long long> robotChips = {3000, 1000, 5000, 2500};
    bool robotsAlwaysCall = false;  // computer players call or check every turn (reproducible pots)
    long long startCoins = 10000;   // a player the hooks do not know
};

class HoldemRoomServer {
  public:
    using Options = HoldemRoomOptions;

    HoldemRoomServer();
    explicit HoldemRoomServer(RoomHooks hooks, Options options = Options());
    ~HoldemRoomServer();
    HoldemRoomServer(const HoldemRoomServer&) = delete;
    HoldemRoomServer& operator=(const HoldemRoomServer&) = delete;

    // Listens on 127.0.0.1 (0 picks a free port) and starts the server's thread.
    bool start(uint16_t port = 0);
    void stop();
    uint16_t port() const;
    // "ws://127.0.0.1:PORT"; a zone's address may add any path.
    std::string url() const;

    // Any thread. Hands finished since start; the coins the server holds for a user (what the
    // hooks do not keep), -1 for one it has not seen.
    int handsPlayed() const;
    long long coinsOf(long long userId) const;

    class Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace tools
