// The bus function "appfishing": "zone room address" opens the game with the zone.
#pragma once

#include <string>

#include "app/FunctionFactory.h"

class FISHGameLauncher : public fn::Function {
  public:
    std::string invoke(std::string argument) override;
};
