// The desktop stand-in for the Java side's room socket: one TCP connection at a time, each with
// its own reader thread that reports to the room connection like the Java callbacks do.
#pragma once

#include <memory>
#include <string>

#include "modules/ddz_classes/protocol/RoomSocket.h"

class TcpRoomSocket : public RoomSocket {
  public:
    // Connect attempts that take longer fail.
    static constexpr int kConnectTimeoutMs = 10000;
    // A send that cannot go on for this long ends the connection.
    static constexpr int kSendTimeoutMs = 5000;

    explicit TcpRoomSocket(int sendTimeoutMs = kSendTimeoutMs);
    ~TcpRoomSocket() override;  // closes the connection and waits for its reports

    // A connect first closes the connection before it; that one's reports come first.
    bool connectRoom(const std::string& host, int port) override;
    // Ends the connection (or the attempt); the end is reported with the flag set.
    bool disconnectRoom() override;
    bool sendRoom(const uint8_t* frame, size_t length) override;

  private:
    struct Connection;
    void closeCurrent();
    int sendTimeoutMs_;
    std::unique_ptr<Connection> current_;
};
