// Calls a platform service through the named-function bus, whose result is not used. The bus
// runs on the main thread: a call made on another thread is handed over to it.
#pragma once

#include <string>

void invokePlatformService(const std::string& name, const std::string& argument);
