/*
 * Searches a pointer list linearly, comparing addresses and not the objects behind them.
 */
#pragma once

#include <algorithm>
#include <vector>

class VectorUtil {
  public:
    static bool contains(const std::vector<void*>& list, void* item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    }
};
