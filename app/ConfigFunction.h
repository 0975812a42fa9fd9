// "config": the in-memory configuration ("set KEY VALUE", "get KEY").
#pragma once

#include <map>
#include <string>

#include "app/FunctionFactory.h"

class ConfigFunction : public fn::Function {
  public:
    std::string invoke(std::string argument) override;

  private:
    std::map<std::string, std::string> m_values;
};
