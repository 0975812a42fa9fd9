#include "modules/ddz_classes/protocol/WebSocketManager.h"

#include "engine/Log.h"
#include "modules/ddz_classes/protocol/EventManager.h"
#include "modules/ddz_classes/protocol/NetworkManager.h"
#include "modules/ddz_classes/protocol/PlatformService.h"
#include "modules/ddz_classes/protocol/RoomMessage.pb.h"

namespace {

void postRoomNotice(EGameMessageType type, uint64_t generation) {
    auto* event = new GameEvent(new GameMessage(type));
    event->setGeneration(generation);
    EventManager::sharedEventManager()->in(event);
}

}  // namespace

WebSocketManager* WebSocketManager::sharedWebSocketManager() {
    static WebSocketManager* instance = new WebSocketManager();
    return instance;
}

void WebSocketManager::purgeWebSocketManager() {
    engine::log("Network Manager Destroy");
}

int WebSocketManager::computeRawVarint32Size(int value) {
    return rawVarint32Size(static_cast<uint32_t>(value));
}

uint64_t WebSocketManager::generationOf(engine::WebSocket* ws) const {
    auto it = generations_.find(ws);
    return it == generations_.end() ? 0 : it->second;
}

void WebSocketManager::connectRoom(std::string address) {
    invokePlatformService("track", "trackCustomBeginKVEvent connectRoom");
    engine::log("connectRoom %s ", address.c_str());
    // Drawn before the old socket is closed, so bytes that socket may still deliver compare as
    // older in recvRoomOf and are dropped.
    const uint64_t generation = EventManager::sharedEventManager()->newGeneration();
    // The socket this connect replaces is closed; its close notification is of the old generation.
    if (webSocket_) {
        webSocket_->close();
        // Gives up this class's reference only. The map entry stays until onClose, which then
        // finds that the socket is not webSocket_ and does not release it again.
        webSocket_->release();
        webSocket_ = nullptr;
    }
    auto* ws = new engine::WebSocket();
    webSocket_ = ws;
    // Filed before init, so a callback that arrives during init already finds its generation.
    generations_[ws] = generation;
    if (!ws->init(*this, address)) {
        engine::log("init websocket error");
        // Once erased, the socket has generation 0, and its callbacks post nothing. The notice
        // below is then the one failure report of this connect.
        generations_.erase(ws);
        webSocket_ = nullptr;
        ws->release();
        postRoomNotice(ROOM_CONNECT_FAILED, generation);
        return;
    }
    engine::log("webSocket  %p", static_cast<void*>(ws));
}

void WebSocketManager::quitRoom() {
    if (webSocket_) webSocket_->close();
}

void WebSocketManager::sendRoom(protocol::RMessageWrapper* message) {
    if (!message) return;
    if (webSocket_) {
        const std::string frame = encodeOutgoingFrame(*message);
        if (!frame.empty())
            webSocket_->send(reinterpret_cast<const unsigned char*>(frame.data()), frame.size());
    }
    delete message;
}

void WebSocketManager::recvRoom(const void* bytes, unsigned length) {
    recvRoomOf(
        webSocket_ ? generationOf(webSocket_) : EventManager::sharedEventManager()->currentGeneration(),
        bytes, length);
}

void WebSocketManager::recvRoomOf(uint64_t generation, const void* bytes, size_t length) {
    if (generation < EventManager::sharedEventManager()->currentGeneration()) return;
    // The first bytes of a newer connection clear the carry, so half a frame left by the previous
    // one is not joined to them. This also lifts the broken state.
    if (generation != carryGeneration_) {
        carry_.reset();
        carryGeneration_ = generation;
    }
    if (carry_.isBroken()) return;
    if (!decodeRoomFrames(carry_, generation, bytes, length)) {
        engine::log("Room stream broken");
        if (webSocket_ && generationOf(webSocket_) == generation) webSocket_->close();
    }
}

void WebSocketManager::onOpen(engine::WebSocket* ws) {
    engine::log("onOpen");
    const uint64_t generation = generationOf(ws);
    if (generation) postRoomNotice(ROOM_CONNECTED, generation);
}

void WebSocketManager::onMessage(engine::WebSocket* ws, const engine::WebSocket::Data& data) {
    engine::log("onMessage");
    const uint64_t generation = generationOf(ws);
    if (generation) recvRoomOf(generation, data.bytes, data.len);
}

void WebSocketManager::onClose(engine::WebSocket* ws) {
    engine::log("onClose");
    // Read before the erase, after which the lookup would give 0 and the notice below would be
    // lost.
    const uint64_t generation = generationOf(ws);
    generations_.erase(ws);
    if (ws == webSocket_) {
        webSocket_ = nullptr;
        ws->release();
    }
    if (generation) postRoomNotice(ROOM_CONNECT_FAILED, generation);
}

void WebSocketManager::onError(engine::WebSocket*, const engine::WebSocket::ErrorCode&) {
    engine::log("onError");
}
