// A real JVM for the JNI tests, started once per program with -Xcheck:jni. Java loads the system
// as the app does: org/fun/FunctionFactory calls System.loadLibrary("gamehall"). Programs that
// link the system's archives have the library built in (BuiltInLibrary.cpp) and nothing on
// java.library.path; the program that links none of it gives the build directory, where
// System.loadLibrary finds libgamehall.so and runs its JNI_OnLoad.
#pragma once

#include <jni.h>

#include <string>

namespace jvmtest {

// Starts the JVM on the class path with libraryDir as java.library.path and has
// org/fun/FunctionFactory load the library. Null when either fails. Later calls give the same
// environment.
JNIEnv* startJvm(const std::string& classPath, const std::string& libraryDir = GH_LIBRARY_DIR);
JavaVM* javaVM();
// Everything the JVM printed so far (-Xcheck:jni warnings included).
std::string jvmOutput();

}  // namespace jvmtest
