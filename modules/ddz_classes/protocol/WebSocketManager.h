// The room connection's "ws" transport: one engine WebSocket at a time, each outgoing frame one
// binary message, incoming messages (binary or text) joined into one byte stream.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/WebSocket.h"
#include "modules/ddz_classes/protocol/RoomFrameReader.h"

namespace protocol {
class RMessageWrapper;
}

class WebSocketManager : public engine::WebSocket::Delegate {
  public:
    static WebSocketManager* sharedWebSocketManager();
    static void purgeWebSocketManager();

    // Main thread only, like the notifications.
    void connectRoom(std::string address);
    void quitRoom();
    void sendRoom(protocol::RMessageWrapper* message);
    void recvRoom(const void* bytes, unsigned length);
    int computeRawVarint32Size(int value);

    void onOpen(engine::WebSocket* ws) override;
    void onMessage(engine::WebSocket* ws, const engine::WebSocket::Data& data) override;
    void onClose(engine::WebSocket* ws) override;
    void onError(engine::WebSocket* ws, const engine::WebSocket::ErrorCode& error) override;

    size_t getCarryLength() const { return carry_.carryLength(); }

  private:
    WebSocketManager() = default;
    void recvRoomOf(uint64_t generation, const void* bytes, size_t length);
    // The connection generation of a socket whose close has not been delivered; 0 if unknown.
    uint64_t generationOf(engine::WebSocket* ws) const;

    RoomFrameReader carry_;
    uint64_t carryGeneration_ = 0;
    engine::WebSocket* webSocket_ = nullptr;  // the current one, owned
    std::map<engine::WebSocket*, uint64_t> generations_;
};
