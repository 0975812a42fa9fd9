// Game launchers register a factory at static initialisation; the start function enters a new
// launcher of each registered game into the bus under its name.
#pragma once

#include <string>
#include <vector>

namespace fn {
class Function;
class FunctionFactory;
}  // namespace fn

struct JNIEnv_;

using LauncherFactory = fn::Function* (*)();
// Work a module must do when the library is loaded, with the load thread's JNI environment
// (null on the desktop host).
using LoadHook = void (*)(JNIEnv_* env);

// Returns true, for use in a static initialiser.
bool registerLauncherFactory(const char* busName, LauncherFactory factory);
bool registerLoadHook(LoadHook hook);
void runLoadHooks(JNIEnv_* env);

// Enters the launchers of the games that exist, in the order "appddz", "appdzpk", "appfishing",
// "appglowdrop", "appmj"; returns their names.
std::vector<std::string> registerGameLaunchers(fn::FunctionFactory* bus);
