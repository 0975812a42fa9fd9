/*
 * Links the room socket to its Java class in both directions. Outgoing calls run through one
 * JniRoomSocket, created by the load hook and installed as the current RoomSocket, using a class
 * reference and method ids looked up once. Incoming reports arrive in the exported functions,
 * which forward them to NetworkManager. An exception thrown by a called Java method is cleared and
 * becomes a false result, while C++ exceptions from the reports stop in fromJava.
 */
#include "modules/ddz_classes/protocol/JniRoomSocket.h"

#include <climits>

#include "app/GameLaunchers.h"
#include "app/JniBridge.h"
#include "engine/Log.h"
#include "modules/ddz_classes/protocol/NetworkManager.h"

namespace {

// JNI permits hardly any calls while an exception is pending, so it has to be cleared before the
// next one.
bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

jmethodID staticMethod(JNIEnv* env, jclass cls, const char* name, const char* signature) {
    jmethodID id = env->GetStaticMethodID(cls, name, signature);
    // A failed lookup leaves a Java exception pending; clearing it lets the next lookup run, and
    // the null id later disables just that operation.
    if (clearException(env) || !id) {
        engine::log("java method %s not found", name);
        return nullptr;
    }
    return id;
}

}  // namespace

JniRoomSocket::JniRoomSocket(JNIEnv* env, const char* className) {
    if (!env) return;
    jclass local = env->FindClass(className);
    if (clearException(env) || !local) {
        engine::log("java class %s not found", className);
        return;
    }
    // The local reference from FindClass is valid only on this thread and until control returns to
    // Java. The global one lets other threads use the class and keeps the method ids valid.
    class_ = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    if (!class_) return;
    connectRoom_ = staticMethod(env, class_, "connectRoom", "(Ljava/lang/String;I)V");
    disconnectRoom_ = staticMethod(env, class_, "disconnectRoom", "()V");
    sendRoom_ = staticMethod(env, class_, "sendRoom", "([B)V");
}

JniRoomSocket::~JniRoomSocket() {
    if (!class_) return;
    if (JNIEnv* env = fn::getJniEnv()) env->DeleteGlobalRef(class_);
}

bool JniRoomSocket::connectRoom(const std::string& host, int port) {
    // A missing method also leaves env null, so the next check covers both cases.
    JNIEnv* env = connectRoom_ ? fn::getJniEnv() : nullptr;
    if (!env) return false;
    jstring jhost = string2jstring(env, host);
    if (!jhost) return false;
    env->CallStaticVoidMethod(class_, connectRoom_, jhost, static_cast<jint>(port));
    const bool thrown = clearException(env);
    // Local references are otherwise freed only on return to Java, so they would pile up on a
    // thread that stays in native code.
    env->DeleteLocalRef(jhost);
    if (thrown) engine::log("java exception in connectRoom");
    // True means only that the Java call did not throw; whether the connection opened is reported
    // through callRoomConnected or callRoomConnectFailed.
    return !thrown;
}

bool JniRoomSocket::disconnectRoom() {
    JNIEnv* env = disconnectRoom_ ? fn::getJniEnv() : nullptr;
    if (!env) return false;
    env->CallStaticVoidMethod(class_, disconnectRoom_);
    if (clearException(env)) {
        engine::log("java exception in disconnectRoom");
        return false;
    }
    return true;
}

bool JniRoomSocket::sendRoom(const uint8_t* frame, size_t length) {
    JNIEnv* env = sendRoom_ ? fn::getJniEnv() : nullptr;
    // Java array lengths are signed 32-bit values, so a longer frame would not survive the cast to
    // jsize.
    if (!env || length > static_cast<size_t>(INT_MAX)) return false;
    jbyteArray array = env->NewByteArray(static_cast<jsize>(length));
    if (clearException(env) || !array) return false;
    env->SetByteArrayRegion(array, 0, static_cast<jsize>(length), reinterpret_cast<const jbyte*>(frame));
    bool ok = !clearException(env);
    if (ok) {
        env->CallStaticVoidMethod(class_, sendRoom_, array);
        ok = !clearException(env);
        if (!ok) engine::log("java exception in sendRoom");
    }
    env->DeleteLocalRef(array);
    return ok;
}

// The room socket's Java class is looked up on the load thread, when the library is loaded.
static const bool s_loadHook = registerLoadHook([](JNIEnv_* env) {
    // Without an env nothing is installed here, and NetworkManager::connectRoom reports a failed
    // connect as long as there is no socket.
    if (env) installJniRoomSocket(env);
});

void installJniRoomSocket(JNIEnv* env) {
    static JniRoomSocket* socket = nullptr;
    // Later calls reinstall the first object, so a class lookup that failed the first time is not
    // tried again.
    if (!socket) socket = new JniRoomSocket(env);
    RoomSocket::install(socket);
}

namespace {
template <class Fn>
void fromJava(Fn fn) {
    try {
        fn();
    } catch (...) {
        // Nothing may unwind into the Java frames.
        engine::log("room callback failed");
    }
}
}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_tovrel_game_ddz_PlatformImpl_callRoomConnected(JNIEnv*, jobject) {
    fromJava([] { NetworkManager::sharedNetworkManager()->onRoomSocketConnected(); });
}

JNIEXPORT void JNICALL Java_com_tovrel_game_ddz_PlatformImpl_callRoomConnectFailed(JNIEnv*, jobject) {
    fromJava([] { NetworkManager::sharedNetworkManager()->onRoomSocketConnectFailed(); });
}

JNIEXPORT void JNICALL Java_com_tovrel_game_ddz_PlatformImpl_callRoomDisconnected(JNIEnv*, jobject,
                                                                                  jboolean flag) {
    fromJava([flag] { NetworkManager::sharedNetworkManager()->onRoomSocketDisconnected(flag != JNI_FALSE); });
}

JNIEXPORT void JNICALL Java_com_tovrel_game_ddz_PlatformImpl_callRoomRecv(JNIEnv* env, jobject,
                                                                          jbyteArray data) {
    if (!env || !data) return;
    const jsize length = env->GetArrayLength(data);
    jbyte* bytes = env->GetByteArrayElements(data, nullptr);
    if (!bytes) {
        // A pending exception would otherwise be thrown in the Java caller when this function
        // returns.
        clearException(env);
        return;
    }
    // recvRoom parses or copies the bytes before it returns, and fromJava lets no C++ exception
    // past, so the array is released afterwards in either case.
    fromJava([&] { NetworkManager::sharedNetworkManager()->recvRoom(bytes, static_cast<unsigned>(length)); });
    env->ReleaseByteArrayElements(data, bytes, 0);
}
}
