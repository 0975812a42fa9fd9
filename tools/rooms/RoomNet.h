// The network side of the room servers: plain TCP and WebSocket listeners on one thread of their
// own, with numbered connections. Every callback and every timer runs on that thread, so a server
// built on it keeps its game state on that thread alone.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "tools/rooms/SimClock.h"

namespace boost {
namespace asio {
class io_context;
}
}  // namespace boost

namespace tools {

class RoomNet {
  public:
    struct Handler {
        // A connection is ready: target is the WebSocket upgrade target, "" for TCP.
        std::function<void(int conn, const std::string& target)> onOpen;
        // Bytes of the TCP stream, or one whole WebSocket message.
        std::function<void(int conn, const std::string& data)> onData;
        // The connection has ended (either side); no callback names it afterwards.
        std::function<void(int conn)> onClose;
    };

    // With a clock, timers wait for that clock's time instead of real time.
    explicit RoomNet(Handler handler, std::shared_ptr<SimClock> clock = nullptr);
    ~RoomNet();
    RoomNet(const RoomNet&) = delete;
    RoomNet& operator=(const RoomNet&) = delete;

    // Before start: listeners on 127.0.0.1 (port 0 picks one); the bound port, 0 on failure.
    // textFrames: WebSocket messages are sent as text, else as binary.
    uint16_t listenTcp(uint16_t port, const std::string& address = "127.0.0.1");
    uint16_t listenWs(uint16_t port, bool textFrames, const std::string& address = "127.0.0.1");
    void start();
    // Closes every connection and listener and joins the thread (no callbacks afterwards).
    void stop();

    // Output a connection may hold back (each message counted with kQueuedMessageCost on top of
    // its bytes); a peer that lets more pile up, not reading, is dropped.
    static constexpr size_t kMaxQueuedBytes = 4u << 20;
    static constexpr size_t kQueuedMessageCost = 64;

    // Network thread only.
    void send(int conn, const std::string& data);
    void close(int conn);
    // Runs fn on the network thread after the delay (0: as soon as possible), of real time or of
    // the clock's time; timers due at one time run in the order they were set. Timers still
    // pending at stop are dropped.
    void after(std::chrono::milliseconds delay, std::function<void()> fn);

    struct Impl;

  private:
    uint16_t listen(uint16_t port, const std::string& address, bool ws, bool text);

    std::shared_ptr<Impl> impl_;
};

// The seed of a server's random numbers: the one given, or one from the clock for 0.
unsigned seedOrClock(unsigned seed);

}  // namespace tools
