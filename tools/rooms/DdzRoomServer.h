// A Doudizhu room server: seats each player who enters with two computer players and plays whole
// hands of the classic or the wild-card rules over the room protocol, on plain TCP and on a
// WebSocket (binary messages), both carrying the same varint length-prefixed frames. A zone the
// hooks know sets the table's stake, ticket, cap and coin range.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "tools/rooms/RoomHooks.h"

namespace tools {

struct DdzRoomOptions {
    unsigned seed = 0;             // 0: a seed from the clock
    int thinkMs = 700;             // computer players' pause before each decision
    int dealMs = 4000;             // pause after the deal while the client lays the cards out
    int turnTimeoutMs = 30000;     // a player who lets a turn pass is put into auto-play; 0: never
    std::set<int> wildZones;       // zones (the enter request's peerid) played with wild cards
    long long startCoins = 10000;  // a player the hooks do not know
    int baseScore = 1;             // coins per point of the multiple where the hooks know no zone
};

class DdzRoomServer {
  public:
    using Options = DdzRoomOptions;

    DdzRoomServer();
    explicit DdzRoomServer(RoomHooks hooks, Options options = Options());
    ~DdzRoomServer();
    DdzRoomServer(const DdzRoomServer&) = delete;
    DdzRoomServer& operator=(const DdzRoomServer&) = delete;

    // Listens on 127.0.0.1 (0 picks a free port) and starts the server's thread; false when a
    // port cannot be bound.
    bool start(uint16_t tcpPort = 0, uint16_t wsPort = 0);
    void stop();
    uint16_t tcpPort() const;
    uint16_t wsPort() const;
    // The zone addresses: "socket://127.0.0.1:PORT" and "ws://127.0.0.1:PORT/room".
    std::string tcpAddress() const;
    std::string wsAddress() const;

    // Any thread. Hands settled since start; the coins the server holds for a user (what the
    // hooks do not keep), -1 for a user it has not seen.
    int handsSettled() const;
    long long coinsOf(long long userId) const;

    class Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace tools
