/*
 * Runs the loaders of CCEManager against a local HTTP server and checks when they go to the
 * network, when they answer from what they already hold and when a callback is withheld. The
 * fixture points the director's host at that server and empties the manager's lists, because the
 * manager is one shared instance that outlives a test. Replies come later than the call, so a test
 * waits for a request or a condition before it compares counts.
 */
#include <gtest/gtest.h>

#include "app/CCEManager.h"
#include "tests/framework/cce/network/NetFixture.h"
#include "tools/testservers/HttpServer.h"

using testservers::Reply;

class ManagerLoadersTest : public nettest::DirectorNetTest {
  protected:
    testservers::HttpServer server_;
    void SetUp() override {
        DirectorNetTest::SetUp();
        server_.start();
        d_->m_host = server_.baseUrl();
        auto* m = CCEManager::getInstance();
        // Day 0 is a real day, January 1, so "nothing loaded yet" needs a value of its own.
        m->gameDataDay = CCEManager::kNoDay;
        m->products.clear();
        m->activities.clear();
        realDay_ = CCEManager::s_dayOfYear;
        // A test moves the calendar by assigning day_. The lambda holds this fixture's address, so
        // TearDown has to put the old function back.
        CCEManager::s_dayOfYear = [this]() { return day_; };
    }
    void TearDown() override {
        CCEManager::s_dayOfYear = realDay_;
        DirectorNetTest::TearDown();
    }
    std::function<int()> realDay_;
    int day_ = 0;
    int owner_ = 0;
};

TEST_F(ManagerLoadersTest, GameDataIsFetchedOncePerDayAndAgainAfterAFailure) {
    auto* m = CCEManager::getInstance();
    server_.route("GET", "/rest/GameService/data", Reply::json("", 500));
    int done = 0;
    m->onGameData("/rest/GameService/data", &owner_, [&]() { ++done; });
    ASSERT_TRUE(server_.waitForRequests(1));
    settle();
    EXPECT_EQ(done, 0);
    EXPECT_EQ(m->gameDataDay, CCEManager::kNoDay);

    server_.route("GET", "/rest/GameService/data", Reply::json(R"({"zones":[{"id":5}],"giftDay":2})"));
    m->onGameData("/rest/GameService/data", &owner_, [&]() { ++done; });  // January 1: day 0
    ASSERT_TRUE(until([&]() { return done == 1; }));
    EXPECT_EQ(m->gameDataDay, 0);
    EXPECT_NE(m->getZone(5), nullptr);
    m->onGameData("/rest/GameService/data", &owner_, [&]() { ++done; });
    EXPECT_EQ(done, 2);  // same day: at once, nothing asked
    // The failed fetch and the good one; the third call added none.
    EXPECT_EQ(server_.requestCount(), 2u);
    day_ = 1;
    m->onGameData("/rest/GameService/dailydata", &owner_, [&]() { ++done; });
    ASSERT_TRUE(server_.waitForRequests(3));
}

TEST_F(ManagerLoadersTest, ProductsAndActivitiesUseTheirListsWhenFilled) {
    auto* m = CCEManager::getInstance();
    server_.route("GET", "/rest/GameService/products", Reply::json(R"([{"id":1},{"id":2}])"));
    server_.route("GET", "/rest/GameService/activities", Reply::json(R"([{"id":9,"title":"t"}])"));
    size_t got = 0;
    m->onProducts("/rest/GameService/products", &owner_, [&](std::vector<Product*>& l) { got = l.size(); });
    ASSERT_TRUE(until([&]() { return got == 2; }));
    got = 0;
    m->onProducts("/rest/GameService/products", &owner_, [&](std::vector<Product*>& l) { got = l.size(); });
    // Checked without waiting: with the list filled, the callback runs inside onProducts itself.
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(server_.requestCount(), 1u);
    int acts = 0;
    m->onActivities("/rest/GameService/activities", true, &owner_,
                    [&](std::vector<Activity*>& l) { acts += static_cast<int>(l.size()); });
    ASSERT_TRUE(until([&]() { return acts == 1; }));
    m->onActivities("/rest/GameService/activities", false, &owner_, [&](std::vector<Activity*>&) { ++acts; });
    ASSERT_TRUE(until([&]() { return acts == 2; }));
    // One for products and two for activities: passing false asked again although the list was
    // filled.
    EXPECT_EQ(server_.requestCount(), 3u);
}

TEST_F(ManagerLoadersTest, AWithdrawnOwnerGetsNothing) {
    auto* m = CCEManager::getInstance();
    server_.route("GET", "/rest/GameService/products", Reply::json(R"([{"id":1}])"));
    bool called = false;
    m->onProducts("/rest/GameService/products", &owner_, [&](std::vector<Product*>&) { called = true; });
    d_->cancelHttpRequest(&owner_);
    // The request still reaches the server after the cancel; what must not happen is the callback.
    ASSERT_TRUE(server_.waitForRequests(1));
    settle();
    EXPECT_FALSE(called);
}
