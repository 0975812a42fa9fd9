// Makes "gamehall" a library built into the test program: System.loadLibrary("gamehall") finds
// this hook in the program instead of loading libgamehall.so, runs it in place of JNI_OnLoad, and
// looks the native methods up among the program's own symbols. The program links the system's
// archives, so the hook and the natives are the ones the library is made of.
#include <jni.h>

#include "app/JniBridge.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad_gamehall(JavaVM* vm, void* reserved) {
    // A built-in library must ask for 1.8 at least; the hook itself asks for less.
    return JNI_OnLoad(vm, reserved) == JNI_ERR ? JNI_ERR : JNI_VERSION_1_8;
}
