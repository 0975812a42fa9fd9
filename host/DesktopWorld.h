// The outside world of the desktop run: the game-service stand-in on 127.0.0.1 and the room
// servers its zones point at (Doudizhu over TCP and WebSocket, hold'em over WebSocket), and the
// desktop store that the service's payment action reaches through the Java side.
#pragma once

#include <memory>
#include <string>

#include "tools/rooms/RoomHooks.h"
#include "tools/service/ServiceStandIn.h"

namespace tools {
class DdzRoomServer;
class HoldemRoomServer;
class SimClock;
}  // namespace tools

namespace host {

class InProcessJavaSide;

// What the room servers ask of the service: players, coin changes (recorded under the game's
// name) and the zones of its catalogue; their timers follow the clock when one is given.
tools::RoomHooks roomHooks(tools::ServiceStandIn* service, const std::string& game,
                           std::shared_ptr<tools::SimClock> clock = nullptr);

struct DesktopWorldOptions {
    std::string stateFile;  // the service's state file ("" keeps it in memory)
    std::string smsCode = "123456";
    // The room servers' clock (null: real time).
    std::shared_ptr<tools::SimClock> clock;
};

class DesktopWorld {
  public:
    explicit DesktopWorld(DesktopWorldOptions options = DesktopWorldOptions());
    ~DesktopWorld();
    DesktopWorld(const DesktopWorld&) = delete;
    DesktopWorld& operator=(const DesktopWorld&) = delete;

    // Starts the servers; throws when one cannot start.
    void start();
    void stop();
    std::string serviceUrl() const;
    tools::ServiceStandIn& service() { return *service_; }

    // The desktop store: the service's payment action "desktoppay" with an order number is
    // answered on the next frame with a store receipt through "iap_callback".
    static void installStore(InProcessJavaSide& javaSide);

  private:
    std::unique_ptr<tools::ServiceStandIn> service_;
    std::unique_ptr<tools::DdzRoomServer> ddz_;
    std::unique_ptr<tools::HoldemRoomServer> holdem_;
};

}  // namespace host
