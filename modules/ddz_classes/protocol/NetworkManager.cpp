#include "modules/ddz_classes/protocol/NetworkManager.h"

#include <algorithm>
#include <atomic>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "framework/cce/StringUtil.h"
#include "framework/cce/URL.h"
#include "modules/ddz_classes/protocol/Callback.h"
#include "modules/ddz_classes/protocol/EventManager.h"
#include "modules/ddz_classes/protocol/RoomMessage.pb.h"
#include "modules/ddz_classes/protocol/PlatformService.h"
#include "modules/ddz_classes/protocol/RoomSocket.h"
#include "modules/ddz_classes/protocol/WebSocketManager.h"

namespace {

// Atomic because the socket is installed on the load thread and read from others; the pointer is
// not owned.
std::atomic<RoomSocket*> g_socket{nullptr};

void postRoomNotice(EGameMessageType type, uint64_t generation, std::string body = std::string()) {
    auto* event = new GameEvent(new GameMessage(type, std::move(body)));
    event->setGeneration(generation);
    EventManager::sharedEventManager()->in(event);
}

}  // namespace

RoomSocket* RoomSocket::current() {
    return g_socket.load();
}

void RoomSocket::install(RoomSocket* socket) {
    g_socket.store(socket);
}

bool decodeRoomFrames(RoomFrameReader& reader, uint64_t generation, const void* bytes, size_t length) {
    return reader.feed(bytes, length, [generation](const uint8_t* body, size_t n) {
        auto* message = new protocol::RMessageWrapper();
        if (message->ParseFromArray(body, static_cast<int>(n))) {
            auto* event = new GameEvent(message);
            event->setGeneration(generation);
            EventManager::sharedEventManager()->in(event);
        } else {
            // An envelope that does not parse is dropped without breaking the stream, since the
            // length prefix already tells where the next frame starts.
            engine::log("Room message phrase fail");
            delete message;
        }
    });
}

std::string encodeOutgoingFrame(const protocol::RMessageWrapper& message) {
    std::string missing;
    std::string frame = encodeRoomFrame(message, &missing);
    if (frame.empty())
        engine::logTag("error", "Room message %d incomplete, not sent: %s",
                       static_cast<int>(message.messagetype()), missing.c_str());
    return frame;
}

NetworkManager* NetworkManager::sharedNetworkManager() {
    static NetworkManager* instance = new NetworkManager();
    return instance;
}

void NetworkManager::purgeNetworkManager() {
    engine::log("Network Manager Destroy");
}

NetworkManager::NetworkManager() {
    engine::log("Network Manager Init");
}

int NetworkManager::computeRawVarint32Size(int value) {
    // A negative value is sized as its unsigned 32-bit pattern, so -1 needs 5 bytes.
    return rawVarint32Size(static_cast<uint32_t>(value));
}

void NetworkManager::connectRoom(std::string address) {
    invokePlatformService("track", "trackCustomBeginKVEvent connectRoom");
    engine::log("connectRoom %s", address.c_str());
    if (cce::StringUtil::startWidth(address.c_str(), "socket")) {
        mode_ = "socket";
        URL url(address.c_str());
        const int port = cce::StringUtil::stringToInt(url.port);
        // Taken before the port check, so even a refused address supersedes the previous
        // connection and its failure notice carries the new generation.
        const uint64_t generation = EventManager::sharedEventManager()->newGeneration();
        if (port < 1 || port > 65535) {
            Callback::callRoomConnectFailed(url.host, port);
            return;
        }
        {
            // Recorded before the socket is asked to connect, because the answer may arrive on
            // another thread before that call returns. The lock is released first, as the answer
            // handlers take it too.
            std::lock_guard<std::mutex> guard(socketLock_);
            lastSocketGeneration_ = generation;
            connecting_.push_back(generation);
        }
        RoomSocket* socket = RoomSocket::current();
        if (!socket || !socket->connectRoom(url.host, port)) {
            {
                std::lock_guard<std::mutex> guard(socketLock_);
                // Searched by value because older connects may still be waiting in front, or an
                // answer may already have removed this one.
                auto it = std::find(connecting_.begin(), connecting_.end(), generation);
                if (it != connecting_.end()) connecting_.erase(it);
            }
            Callback::callRoomConnectFailed(url.host, port);
        }
    } else if (cce::StringUtil::startWidth(address.c_str(), "ws")) {
        mode_ = "ws";
        WebSocketManager::sharedWebSocketManager()->connectRoom(address);
    }
}

void NetworkManager::quitRoom() {
    if (mode_ == "socket") {
        // open_ is left alone here; the entry goes when the socket reports the end.
        if (RoomSocket* socket = RoomSocket::current()) socket->disconnectRoom();
    } else if (mode_ == "ws") {
        WebSocketManager::sharedWebSocketManager()->quitRoom();
    }
}

void NetworkManager::sendRoom(protocol::RMessageWrapper* message) {
    if (!message) return;
    if (mode_ == "socket") {
        const std::string frame = encodeOutgoingFrame(*message);
        RoomSocket* socket = frame.empty() ? nullptr : RoomSocket::current();
        if (socket) socket->sendRoom(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
    } else if (mode_ == "ws") {
        WebSocketManager::sharedWebSocketManager()->sendRoom(message);
        return;
    }
    delete message;
}

void NetworkManager::recvRoom(const void* bytes, unsigned length) {
    std::lock_guard<std::mutex> guard(socketLock_);
    // The bytes do not name their connection, so they count as the newest open one's or, with none
    // open, as the latest connect's.
    recvRoomLocked(open_.empty() ? lastSocketGeneration_ : open_.back(), bytes, length);
}

void NetworkManager::recvRoomLocked(uint64_t generation, const void* bytes, unsigned length) {
    // Late bytes of a superseded connection must not reach carry_, which may already hold part of
    // a newer frame.
    if (generation < EventManager::sharedEventManager()->currentGeneration()) return;
    // Half a frame from one connection must not be joined to bytes of another; the reset also
    // lifts the broken state.
    if (generation != carryGeneration_) {
        carry_.reset();
        carryGeneration_ = generation;
    }
    // Once broken, the rest of the stream is ignored, so only the first failure schedules a close.
    if (carry_.isBroken()) return;
    if (!decodeRoomFrames(carry_, generation, bytes, length)) {
        engine::log("Room stream broken");
        // The close is deferred because mode_ belongs to the main thread and socketLock_ is held
        // here; a disconnect report arriving during the close needs that lock.
        engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
            [generation] { NetworkManager::sharedNetworkManager()->closeBrokenSocket(generation); });
    }
}

void NetworkManager::closeBrokenSocket(uint64_t generation) {
    // A newer connect may have happened before this runs, and disconnectRoom names no connection,
    // so without this check it could close the new one.
    if (mode_ != "socket" || generation != EventManager::sharedEventManager()->currentGeneration()) return;
    if (RoomSocket* socket = RoomSocket::current()) socket->disconnectRoom();
}

size_t NetworkManager::getCarryLength() {
    std::lock_guard<std::mutex> guard(socketLock_);
    return carry_.carryLength();
}

void NetworkManager::onRoomSocketConnected() {
    uint64_t generation;
    {
        std::lock_guard<std::mutex> guard(socketLock_);
        if (connecting_.empty()) {
            generation = lastSocketGeneration_;
        } else {
            // Answers are matched oldest first: with 4 and 5 waiting, the first answer belongs to
            // 4, and its notice is dropped as stale if 5 is current.
            generation = connecting_.front();
            connecting_.pop_front();
            open_.push_back(generation);
        }
    }
    postRoomNotice(ROOM_CONNECTED, generation);
}

void NetworkManager::onRoomSocketConnectFailed() {
    uint64_t generation;
    {
        std::lock_guard<std::mutex> guard(socketLock_);
        if (connecting_.empty()) {
            generation = lastSocketGeneration_;
        } else {
            // A failed connect is taken off the waiting list without ever entering open_.
            generation = connecting_.front();
            connecting_.pop_front();
        }
    }
    postRoomNotice(ROOM_CONNECT_FAILED, generation);
}

void NetworkManager::onRoomSocketDisconnected(bool flag) {
    uint64_t generation;
    {
        std::lock_guard<std::mutex> guard(socketLock_);
        if (open_.empty()) {
            generation = lastSocketGeneration_;
        } else {
            // Ends are matched oldest first too, so when 4 is replaced by 5 while both are open,
            // the first end reported is charged to 4 and 5 stays open.
            generation = open_.front();
            open_.pop_front();
        }
    }
    postRoomNotice(ROOM_DISCONNECTED, generation, flag ? "true" : "");
}
