/*
 * Turns platform callbacks into notices on the shared EventManager queue and reports some of them
 * to the "track" service. Room notices carry the current connection generation, so the queue drops
 * them once a newer connect supersedes it; the other notices carry 0 and never go stale. Room
 * bytes go to NetworkManager for decoding instead.
 */
#include "modules/ddz_classes/protocol/Callback.h"

#include "engine/Log.h"
#include "modules/ddz_classes/protocol/EventManager.h"
#include "modules/ddz_classes/protocol/NetworkManager.h"
#include "modules/ddz_classes/protocol/PlatformService.h"

namespace {

// The event owns the message and the queue takes the event, so nothing is freed here.
void post(EGameMessageType type, std::string body = std::string(), uint64_t generation = 0) {
    auto* event = new GameEvent(new GameMessage(type, std::move(body)));
    event->setGeneration(generation);
    EventManager::sharedEventManager()->in(event);
}

// Room notices belong to the connection of the latest connect.
void postRoom(EGameMessageType type, std::string body = std::string()) {
    // NetworkManager::connectRoom raises the generation before it reports a failure through this
    // path, so that notice belongs to the failed attempt and not to the connection before it.
    post(type, std::move(body), EventManager::sharedEventManager()->currentGeneration());
}

void track(const char* argument) {
    invokePlatformService("track", argument);
}

}  // namespace

void Callback::callRoomConnected(const std::string&, int) {
    track("trackCustomEndKVEvent connectRoom");
    postRoom(ROOM_CONNECTED);
}

void Callback::callRoomConnectFailed(const std::string&, int) {
    track("trackCustomKVEvent roomConnectFailed");
    track("trackCustomEndKVEvent connectRoom");
    postRoom(ROOM_CONNECT_FAILED);
}

void Callback::callRoomDisconnected(bool flag) {
    // The flag travels as text, "true" or an empty body, just as in
    // NetworkManager::onRoomSocketDisconnected.
    postRoom(ROOM_DISCONNECTED, flag ? "true" : "");
}

void Callback::callRoomDataRecv(const void* bytes, unsigned length) {
    NetworkManager::sharedNetworkManager()->recvRoom(bytes, length);
}

void Callback::callMasterConnected() {
    track("trackCustomEndKVEvent connectMaster");
    post(MASTER_CONNECTED);
}

void Callback::callMasterConnectFailed(const std::string&, int) {
    track("trackCustomKVEvent masterConnectFailed");
    track("trackCustomEndKVEvent login");
    track("trackCustomEndKVEvent connectMaster");
    post(MASTER_CONNECT_FAILED);
}

void Callback::callMasterDisconnected() {
    post(MASTER_DISCONNECTED);
}

void Callback::callMasterDataRecv(const void*, unsigned) {}

void Callback::callRemoveChargeLoading() {
    post(REMOVE_CHARGE_LOADING);
}

void Callback::callAvatarChange(const void* bytes, unsigned length) {
    std::string body;
    // Null or empty input still posts the notice, with an empty body. Copying by length keeps zero
    // bytes inside the data.
    if (bytes && length > 0) body.assign(static_cast<const char*>(bytes), length);
    post(AVATAR_CHANGE, std::move(body));
}

void Callback::callWeixinLoginSuccess(const std::string& result, const std::string& type) {
    // Only the exact text "login" selects the login notice; any other type, even an empty one, is
    // posted as WEIXIN_OTHER_SUCCESS.
    post(type == "login" ? WEIXIN_LOGIN_SUCCESS : WEIXIN_OTHER_SUCCESS, result);
}

void Callback::callWeixinLoginRetrun() {
    post(WEIXIN_LOGIN_RETURN);
}

void Callback::callWeixinShareSuccess(const std::string&) {
    post(WEIXIN_SHARE_SUCCESS);
}

void Callback::callWeixinShareFault(const std::string&) {}

void Callback::callWeixinPaySuccess(const std::string& text) {
    post(WEIXIN_PAY_SUCCESS, text);
}

void Platform::buyAppleScore(int first, const std::string& order, const std::string& text, int last) {
    engine::log("buyAppleScore  %d %s %d", first, text.c_str(), last);
    invokePlatformService("pay", "pay order" + order);
}
