// A real JVM for the JNI tests, started once per program with -Xcheck:jni. The program itself is
// the library "gamehall", linked in statically: the JVM calls JNI_OnLoad_gamehall (defined with
// this file) when a class loads it, and finds the native methods among the program's exported
// symbols.
#pragma once

#include <jni.h>

#include <string>

namespace jvmtest {

// Starts the JVM on the class path and has org/fun/FunctionFactory load the library, which runs
// the load hook. Null when either fails. Later calls give the same environment.
JNIEnv* startJvm(const std::string& classPath);
JavaVM* javaVM();
// Everything the JVM printed so far (-Xcheck:jni warnings included).
std::string jvmOutput();

}  // namespace jvmtest
