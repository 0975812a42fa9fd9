// Small helpers of the Doudizhu table: its own random generator and the level titles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class GameUtils {
  public:
    static int getRandomInt(int low, int high);
    static float getRandomFloat(float low, float high);
    // 0 seeds from the clock; returns the seed used.
    static int doRandomSeed(int seed);
    static float rangerandom(int a, int b);
    // The "ddz" string-table title for a number of coins.
    static std::string caclLevel(long long score);
    // Key of that title ("msg50" .. "msg71").
    static std::string levelKey(long long score);
    static bool getScreenData(std::string& fileName);
    static std::vector<std::string> split(std::string text, std::string separator);

    static uint32_t m_iSeed;
};
