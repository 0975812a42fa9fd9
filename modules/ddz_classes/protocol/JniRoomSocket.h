// The room socket of the Java side: static methods of com/tovrel/game/ddz/PlatformImpl, and the
// native methods through which it reports back.
#pragma once

#include <jni.h>

#include "modules/ddz_classes/protocol/RoomSocket.h"

class JniRoomSocket : public RoomSocket {
  public:
    // Looks the class and its methods up once (on Android only the loading thread sees the app's
    // classes); a missing method makes that operation return false.
    explicit JniRoomSocket(JNIEnv* env, const char* className = "com/tovrel/game/ddz/PlatformImpl");
    ~JniRoomSocket() override;

    bool connectRoom(const std::string& host, int port) override;
    bool disconnectRoom() override;
    bool sendRoom(const uint8_t* frame, size_t length) override;

    bool hasClass() const { return class_ != nullptr; }

  private:
    jclass class_ = nullptr;  // global reference
    jmethodID connectRoom_ = nullptr;
    jmethodID disconnectRoom_ = nullptr;
    jmethodID sendRoom_ = nullptr;
};

// Makes a JniRoomSocket, living for the process, the room socket; for the load hook's thread.
void installJniRoomSocket(JNIEnv* env);

extern "C" {
JNIEXPORT void JNICALL Java_com_tovrel_game_ddz_PlatformImpl_callRoomConnected(JNIEnv* env, jobject);
JNIEXPORT void JNICALL Java_com_tovrel_game_ddz_PlatformImpl_callRoomConnectFailed(JNIEnv* env, jobject);
JNIEXPORT void JNICALL Java_com_tovrel_game_ddz_PlatformImpl_callRoomDisconnected(JNIEnv* env, jobject,
                                                                                  jboolean flag);
JNIEXPORT void JNICALL Java_com_tovrel_game_ddz_PlatformImpl_callRoomRecv(JNIEnv* env, jobject,
                                                                          jbyteArray data);
}
