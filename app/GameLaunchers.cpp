/*
 * Collects load hooks and launcher factories in two process-wide lists, then runs the hooks or
 * fills the bus from the factories on request.
 */
#include "app/GameLaunchers.h"

#include <map>

#include "app/FunctionFactory.h"

namespace {
std::map<std::string, LauncherFactory>& factories() {
    // Created at first use and never destroyed, so static initialisers of other source files can
    // register in whatever order they run.
    static auto* m = new std::map<std::string, LauncherFactory>();
    return *m;
}
std::vector<LoadHook>& hooks() {
    static auto* v = new std::vector<LoadHook>();
    return *v;
}
}  // namespace

bool registerLoadHook(LoadHook hook) {
    if (hook) hooks().push_back(hook);
    return true;
}

void runLoadHooks(JNIEnv_* env) {
    for (LoadHook h : hooks()) h(env);
}

bool registerLauncherFactory(const char* busName, LauncherFactory factory) {
    // emplace keeps the first factory when a name is registered twice.
    if (busName && factory) factories().emplace(busName, factory);
    return true;
}

std::vector<std::string> registerGameLaunchers(fn::FunctionFactory* bus) {
    std::vector<std::string> entered;
    for (const char* name : {"appddz", "appdzpk", "appfishing", "appglowdrop", "appmj"}) {
        auto it = factories().find(name);
        if (it == factories().end()) continue;
        auto old = bus->m_functions.find(name);
        // The bus owns its functions, so the launcher being replaced is freed here.
        if (old != bus->m_functions.end()) delete old->second;
        bus->m_functions[name] = it->second();
        entered.push_back(name);
    }
    return entered;
}
