// The desktop world's room hooks: the room servers see the service's own zones.
#include <gtest/gtest.h>

#include "host/DesktopWorld.h"

namespace {

TEST(DesktopWorldHooks, TheRoomServersSeeTheZonesOfTheServicesCatalogue) {
    tools::ServiceStandIn service;
    tools::RoomHooks hooks = host::roomHooks(&service, "Doudizhu");
    ASSERT_TRUE(hooks.zoneById);
    struct Case {
        int id;
        long long bet, ticket, maxLose, minScore, maxScore;
    };
    const Case cases[] = {
        {101, 10, 50, 2000, 0, 0},
        {103, 50, 200, 10000, 20000, 0},
        {104, 10, 50, 2000, 0, 9000000},
        {106, 10, 50, 2000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::optional<tools::RoomZone> z = hooks.zoneById(c.id);
        ASSERT_TRUE(z.has_value());
        EXPECT_EQ(z->id, c.id);
        EXPECT_EQ(z->betScore, c.bet);
        EXPECT_EQ(z->ticketScore, c.ticket);
        EXPECT_EQ(z->maxLoseScore, c.maxLose);
        EXPECT_EQ(z->minScore, c.minScore);
        EXPECT_EQ(z->maxScore, c.maxScore);
    }
    EXPECT_FALSE(hooks.zoneById(999).has_value());
}

}  // namespace
