// What the room connection needs of the platform side: its room socket and its named services.
// Installed by the JNI bridge on the device and by the desktop host (or a test) elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class RoomPlatform {
  public:
    virtual ~RoomPlatform() = default;

    // The room socket. Each returns false when the platform lacks the operation (nothing was
    // done then). The socket answers every connect with one connected or connect-failed report,
    // delivers received bytes in order, and reports the end of an open connection, also after
    // disconnectRoom (see NetworkManager's report operations).
    virtual bool connectRoom(const std::string& host, int port) = 0;
    virtual bool disconnectRoom() = 0;
    virtual bool sendRoom(const uint8_t* frame, size_t length) = 0;

    // A named platform service ("track", "pay"); its result text is not used.
    virtual void invoke(const std::string& name, const std::string& argument) {}

    // Null until one is installed; the caller keeps ownership.
    static RoomPlatform* current();
    static void install(RoomPlatform* platform);
};

// Invokes a named service through the installed platform, if any.
void invokePlatformService(const std::string& name, const std::string& argument);
