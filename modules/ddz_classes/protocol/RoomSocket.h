// The platform's room socket: the static connectRoom, disconnectRoom and sendRoom of the Java
// side's com/tovrel/game/ddz/PlatformImpl (JniRoomSocket.h), or the desktop host's stand-in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class RoomSocket {
  public:
    virtual ~RoomSocket() = default;

    // Main thread only. Each returns false when the platform lacks the operation (nothing was
    // done then). The socket answers every connect with one connected or connect-failed report,
    // delivers received bytes in order, one call at a time, and reports the end of an open
    // connection, also after disconnectRoom (NetworkManager's report operations).
    virtual bool connectRoom(const std::string& host, int port) = 0;
    virtual bool disconnectRoom() = 0;
    // One whole frame.
    virtual bool sendRoom(const uint8_t* frame, size_t length) = 0;

    // Null until one is installed; not owned.
    static RoomSocket* current();
    static void install(RoomSocket* socket);
};
