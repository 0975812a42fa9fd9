/*
 * Checks that the random function behind the fish zone cell is set and stays within its inclusive
 * bounds.
 */
#include <gtest/gtest.h>

#include "lobby/ZoneItemControllers.h"

TEST(FishingZoneCellTest, TheCellMovesWithTheModulesRandomNumbers) {
    ASSERT_TRUE(static_cast<bool>(FISHZoneItemController::s_random));
    for (int i = 0; i < 50; ++i) {
        int v = FISHZoneItemController::s_random(3, 6);
        EXPECT_GE(v, 3);
        EXPECT_LE(v, 6);
    }
}
