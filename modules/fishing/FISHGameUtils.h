// The fishing module's random numbers and small utilities.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class FISHGameUtils {
  public:
    // a..b inclusive from the module's own generator; reseeds the 48-bit generator from the clock.
    static int getRandomInt(int a, int b);
    static float getRandomFloat(float a, float b);
    // min + (max - min) * a 48-bit draw / 2^31-1.
    static float rangerandom(int a, int b);
    // 0 seeds from the current time in seconds.
    static void doRandomSeed(int s);
    static uint32_t getSeed();
    // Renders the running scene to "ScreenShot%Y%m%d%H%M%S.jpg"; true with the file name.
    static bool getScreenData(std::string& out);
    static std::string caclLevel(int64_t score);
    // Pieces before each separator, the separator being appended to the text first.
    static std::vector<std::string> split(std::string text, std::string separator);
};
