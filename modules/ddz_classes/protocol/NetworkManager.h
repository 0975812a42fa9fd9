// The room connection: picks the transport from the address, frames outgoing envelopes and cuts
// the incoming stream back into envelopes for the event queue.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "modules/ddz_classes/protocol/RoomFrameReader.h"
#include "modules/ddz_classes/protocol/RoomFrameWriter.h"

namespace protocol {
class RMessageWrapper;
}

class NetworkManager {
  public:
    static NetworkManager* sharedNetworkManager();
    static void purgeNetworkManager();

    // Main thread only.
    void connectRoom(std::string address);
    void quitRoom();
    // Sends one frame; always takes ownership of the message.
    void sendRoom(protocol::RMessageWrapper* message);

    // Bytes from the platform's room socket; any thread, one call at a time per connection.
    void recvRoom(const void* bytes, unsigned length);
    int computeRawVarint32Size(int value);

    // Reports of the platform's room socket (any thread). Each answer or end is matched to the
    // connect it belongs to, in the order the connects were made.
    void onRoomSocketConnected();
    void onRoomSocketConnectFailed();
    void onRoomSocketDisconnected(bool flag);

    const std::string& getMode() const { return mode_; }
    size_t getCarryLength();

  private:
    NetworkManager();
    void recvRoomLocked(uint64_t generation, const void* bytes, unsigned length);
    void closeBrokenSocket(uint64_t generation);

    std::mutex socketLock_;              // the carry and the connection record below
    RoomFrameReader carry_;              // the start of a frame that has not arrived whole
    uint64_t carryGeneration_ = 0;       // the connection the carry belongs to
    std::string mode_;                   // "", "socket" or "ws"
    uint64_t lastSocketGeneration_ = 0;  // the latest socket connect
    std::deque<uint64_t> connecting_;    // socket connects not answered yet, oldest first
    std::deque<uint64_t> open_;          // socket connections open, oldest first
};

// Decodes every complete envelope of the bytes through the reader and queues it tagged with the
// generation; false when the stream broke.
bool decodeRoomFrames(RoomFrameReader& reader, uint64_t generation, const void* bytes, size_t length);
// The frame of an envelope to send; "" (and an error in the log) when it is incomplete.
std::string encodeOutgoingFrame(const protocol::RMessageWrapper& message);
