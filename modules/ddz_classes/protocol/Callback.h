// Static entry points for platform code: each posts one notice to the room event queue, reports
// to the "track" service, or passes bytes on.
#pragma once

#include <string>

class Callback {
  public:
    static void callRoomConnected(const std::string& host, int port);
    static void callRoomConnectFailed(const std::string& host, int port);
    static void callRoomDisconnected(bool flag);
    static void callRoomDataRecv(const void* bytes, unsigned length);
    static void callMasterConnected();
    static void callMasterConnectFailed(const std::string& host, int port);
    static void callMasterDisconnected();
    static void callMasterDataRecv(const void* bytes, unsigned length);
    static void callRemoveChargeLoading();
    static void callAvatarChange(const void* bytes, unsigned length);
    static void callWeixinLoginSuccess(const std::string& result, const std::string& type);
    static void callWeixinLoginRetrun();
    static void callWeixinShareSuccess(const std::string& text);
    static void callWeixinShareFault(const std::string& text);
    static void callWeixinPaySuccess(const std::string& text);
};

class Platform {
  public:
    static void buyAppleScore(int, const std::string& order, const std::string& text, int);
};
