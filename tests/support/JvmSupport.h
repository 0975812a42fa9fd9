// A real JVM for the JNI tests, started once per program with -Xcheck:jni. Java loads the system
// as the app does: org/fun/FunctionFactory calls System.loadLibrary("gamehall"), which finds
// libgamehall.so on java.library.path (the library this program is linked with, so both share
// one copy of the system's code) and runs its JNI_OnLoad.
#pragma once

#include <jni.h>

#include <string>

namespace jvmtest {

// Starts the JVM on the class path and has org/fun/FunctionFactory load the library from
// libraryDir. Null when either fails. Later calls give the same environment.
JNIEnv* startJvm(const std::string& classPath, const std::string& libraryDir = GH_LIBRARY_DIR);
JavaVM* javaVM();
// Everything the JVM printed so far (-Xcheck:jni warnings included).
std::string jvmOutput();

}  // namespace jvmtest
