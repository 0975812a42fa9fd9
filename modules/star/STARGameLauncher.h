// The bus function "appglowdrop": opens the star game for a zone ("zone room address").
#pragma once

#include <string>

#include "app/FunctionFactory.h"

class STARGameLauncher : public fn::Function {
  public:
    std::string invoke(std::string argument) override;
};
