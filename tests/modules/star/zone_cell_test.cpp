/*
 * Checks that the zone cell's settings hook stores its three numbers, in order, as the zone
 * number, ratio and bottom note of the shared STARDataInformation.
 */
#include <gtest/gtest.h>

#include "lobby/ZoneItemControllers.h"
#include "modules/star/STARDataInformation.h"

TEST(StarZoneCellTest, TheCellWritesTheGamesSettings) {
    ASSERT_TRUE(static_cast<bool>(STARZoneItemController::s_writeSettings));
    STARZoneItemController::s_writeSettings(1200, 3, 500);
    auto* info = STARDataInformation::getInstance();
    EXPECT_EQ(info->getZoneNumber(), 1200);
    EXPECT_EQ(info->getratio(), 3);
    EXPECT_EQ(info->getbottomNote(), 500);
    info->initData();
}
