/*
 * Keeps string settings in a map and answers space-separated commands, where the first piece picks
 * "set" or "get" and the second is the key.
 */
#include "app/ConfigFunction.h"

#include <cstdio>
#include <vector>

std::string ConfigFunction::invoke(std::string argument) {
    std::vector<std::string> pieces = fn::Function::splitString(argument, " ");
    // An empty argument splits into no pieces at all, so pieces[0] below needs this check.
    if (pieces.empty()) {
        std::printf("not support %s \n", "");
        std::fflush(stdout);
        return "";
    }
    if (pieces[0] == "set") {
        // "set KEY" without a value stores "".
        if (pieces.size() >= 2) m_values[pieces[1]] = pieces.size() >= 3 ? pieces[2] : std::string();
        return "";
    }
    if (pieces[0] == "get") {
        if (pieces.size() < 2) return "";
        auto it = m_values.find(pieces[1]);
        return it == m_values.end() ? std::string() : it->second;
    }
    std::printf("not support %s \n", pieces[0].c_str());
    std::fflush(stdout);
    return "";
}
