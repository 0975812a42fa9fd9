// The bus function "appdzpk": starts the hold'em table for a zone ("zone room address").
#pragma once

#include <string>

#include "app/FunctionFactory.h"

class DZPKGameLauncher : public fn::Function {
  public:
    std::string invoke(std::string argument) override;
};
