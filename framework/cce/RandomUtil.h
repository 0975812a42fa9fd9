// Seeded pseudo-random numbers.
#pragma once

#include <string>
#include <vector>

class RandomUtil {
  public:
    // Sets the seed (the current time in seconds when 0) and returns it.
    static int doRandomSeed(int seed);
    static int getRandomInt(int a, int b);
    static float getRandomFloat(float a, float b);
    static float rangerandom(float a, float b);
    static std::vector<std::string> split(const std::string& text, const std::string& separator);

    static unsigned int m_iSeed;
};
