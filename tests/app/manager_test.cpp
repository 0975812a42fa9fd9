/*
 * Feeds JSON text to the read methods of CCEManager and checks the player, zones, notices,
 * bindings and preferences that come out, then checks how an ad provider is picked. The manager is
 * a singleton, so a second read within a test works on the state left by the first, and several
 * tests use that to show which fields are kept, replaced or reset. Ads go through a fake Java side
 * that is installed only while it is needed.
 */
#include <gtest/gtest.h>

#include "app/CCEManager.h"
#include "app/FunctionFactory.h"
#include "app/JavaBridge.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "tests/support/TestSupport.h"

namespace {
// Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function that
// returns one. On bad JSON the test is marked failed and goes on with the document as it is.
rapidjson::Document parse(const char* text) {
    rapidjson::Document d;
    d.Parse(text);
    EXPECT_FALSE(d.HasParseError()) << text;
    return d;
}

class ManagerTest : public testsupport::EngineTest {};
}  // namespace

TEST_F(ManagerTest, ReadUserCopiesIntoPlayerAndPreferences) {
    auto* m = CCEManager::getInstance();
    auto d = parse(R"({"id":7,"score":9000000000,"name":"n","realName":"Real","token":"t","gender":1,
        "count1":3,"count2":4,"count3":10,"type":2,"avatar":"a.png",
        "preferes":{"show_rank":true,"show_charge":0,"label":"x","ratio":1.5,"list":[1]}})");
    m->readUser(d);
    EXPECT_FALSE(m->userDirty);
    // Nine billion does not fit in 32 bits, so a narrowing anywhere on the way would show here.
    EXPECT_EQ(m->getUser()->score, 9000000000LL);
    EXPECT_EQ(m->player->nickname, "Real");
    EXPECT_EQ(m->player->sex, 1);
    EXPECT_EQ(m->player->totalcount, 10);
    EXPECT_EQ(m->player->userid, 0);
    EXPECT_EQ(m->player->id, 7);
    auto* store = engine::UserDefault::getInstance();
    EXPECT_TRUE(store->getBoolForKey("show_rank"));
    EXPECT_TRUE(store->hasKey("show_charge"));
    // The default of 5 would come back if the zero had been skipped instead of stored.
    EXPECT_EQ(store->getIntegerForKey("show_charge", 5), 0);
    EXPECT_EQ(store->getStringForKey("label"), "x");
    // Booleans, integers and strings are stored; a fraction or a list has no entry made for it.
    EXPECT_FALSE(store->hasKey("ratio"));
    EXPECT_FALSE(store->hasKey("list"));
    // a later reply without a score keeps the coins
    auto d2 = parse(R"({"id":7,"realName":"Real"})");
    m->readUser(d2);
    EXPECT_EQ(m->getUser()->score, 9000000000LL);
}

TEST_F(ManagerTest, ZonesGetPositionsAndOptions) {
    auto* m = CCEManager::getInstance();
    auto d = parse(R"([{"id":11,"name":"a","options":"k=1\nk=2\nx=y"},{"id":12},{"id":13,"maxScore":100}])");
    m->readZones(d);
    ASSERT_EQ(m->zones.size(), 3u);
    EXPECT_EQ(m->zones[0]->index, 1);
    EXPECT_EQ(m->zones[2]->index, 3);
    // The JSON escape \n becomes a line break, one pair per line. With k given twice the later
    // value wins.
    EXPECT_EQ(m->zones[0]->options.at("k"), "2");
    EXPECT_EQ(m->zones[0]->options.at("x"), "y");
    Zone* kept = m->getZone(12);
    ASSERT_NE(kept, nullptr);
    auto obj = parse(R"({"id":1})");
    m->readZones(obj);  // not an array: unchanged
    EXPECT_EQ(m->zones.size(), 3u);
    auto other = parse(R"([{"id":20}])");
    m->readZones(other);
    EXPECT_EQ(m->getZone(12), nullptr);
    EXPECT_EQ(kept->id, 12);  // a dropped record stays valid
}

TEST_F(ManagerTest, GameDataAndDailyData) {
    auto* m = CCEManager::getInstance();
    auto d = parse(R"({"zones":[{"id":1}],"products":[{"id":2,"title":"p"}],"payments":[{"name":"alipay"}],
        "notices":[{"id":1,"type":2},{"id":2}],"dailyGifts":[{"value":100}],"giftDay":3,
        "adTypes":[{"name":"ads","type":1}],"scoreRank":[["t","bob",12345678901],["u","amy",5,"av.png"],["bad"]]})");
    m->readGameData(d);
    EXPECT_TRUE(m->gameDataLoaded);
    EXPECT_EQ(m->giftDay, 3);
    // Three rows go in and two come out: the row holding just "bad" has no name or score and is
    // dropped.
    ASSERT_EQ(m->scoreRanks.size(), 2u);
    EXPECT_EQ(m->scoreRanks[0].score, 12345678901LL);
    EXPECT_EQ(m->scoreRanks[1].avatar, "av.png");
    EXPECT_EQ(m->notices[2].size(), 1u);
    // A notice without a type is filed under 1.
    EXPECT_EQ(m->notices[1].size(), 1u);
    EXPECT_EQ(m->adTypes[0]->priority, 1);
    auto daily = parse(R"({"notices":[{"id":9,"type":3}]})");
    m->readGameData(daily);
    EXPECT_EQ(m->zones.size(), 1u);  // kept
    EXPECT_EQ(m->products.size(), 1u);
    // Unlike the zones, giftDay does not survive a reply that leaves it out: it falls from 3 to 0.
    EXPECT_EQ(m->giftDay, 0);
    EXPECT_EQ(m->notices.count(2), 0u);  // notices replaced
    EXPECT_EQ(m->notices[3].size(), 1u);
    m->readNotices(daily["notices"]);
    EXPECT_EQ(m->notices[3].size(), 1u);  // the same notices twice are not doubled
}

TEST_F(ManagerTest, BindingsAreReplacedAndLogoutForgetsTheUser) {
    auto* m = CCEManager::getInstance();
    auto b = parse(R"([{"type":8},{"type":9}])");
    m->readUserBind(b);
    m->readUserBind(b);
    EXPECT_EQ(m->bindTypes.size(), 2u);
    EXPECT_TRUE(m->isBind(9));
    EXPECT_FALSE(m->isBind(1));
    m->gameDataDay = 100;
    m->resetForLogout();
    EXPECT_TRUE(m->bindTypes.empty());
    EXPECT_EQ(m->gameDataDay, CCEManager::kNoDay);
    EXPECT_EQ(m->getUser()->score, 0);
}

namespace {
// Stands in for the Java side: counts the ads shown per provider, records which names were asked
// about, and claims to have all of them except "missing".
class AdJavaSide : public fn::JavaSide {
  public:
    std::map<std::string, int> shown;
    std::vector<std::string> asked;
    std::string callLocalString(const std::string& name, const std::string& arg) override {
        EXPECT_EQ(arg, "show interstitial");
        ++shown[name];
        return "";
    }
    bool containsFunction(const std::string& name) override {
        asked.push_back(name);
        return name != "missing";
    }
};
}  // namespace

TEST_F(ManagerTest, ShowAdWeighsProvidersTheJavaSideHas) {
    auto* m = CCEManager::getInstance();
    auto d = parse(R"([{"name":"a","type":1,"priority":3},{"name":"b","type":1,"priority":1},
        {"name":"missing","type":1,"priority":50},{"name":"zero","type":1,"priority":0},
        {"name":"video","type":3,"priority":5}])");
    m->readAdTypes(d);
    AdJavaSide java;
    fn::setJavaSide(&java);
    // A fixed seed makes draws from the rand48 family repeat from run to run.
    srand48(42);
    for (int i = 0; i < 4000; ++i) m->showInterstitialAd();
    // The registered object is a local of this test, so it is taken out before it goes out of
    // scope.
    fn::setJavaSide(nullptr);
    EXPECT_EQ(java.shown.count("missing"), 0u);
    EXPECT_EQ(java.shown.count("zero"), 0u);
    EXPECT_EQ(java.shown.count("video"), 0u);
    EXPECT_EQ(java.shown["a"] + java.shown["b"], 4000);
    // Priorities 3 and 1 should give about 3000 and 1000 of the 4000 ads, a ratio of 3; the margin
    // allows 2.6 to 3.4.
    EXPECT_NEAR(java.shown["a"] / double(java.shown["b"]), 3.0, 0.4);
    // one question per provider and call
    EXPECT_EQ(java.asked.size(), 4000u * 3);
}

TEST_F(ManagerTest, ShowAdWithNoProviderShowsNothing) {
    auto* m = CCEManager::getInstance();
    auto d = parse(R"([{"name":"missing","type":1}])");
    m->readAdTypes(d);
    AdJavaSide java;
    fn::setJavaSide(&java);
    engine::LogCapture log;
    m->showAd(1, "show interstitial");
    fn::setJavaSide(nullptr);
    EXPECT_TRUE(java.shown.empty());
    // One line names the refused provider, the next reports that the whole request found nobody.
    EXPECT_TRUE(log.hasLine("not support ad type missing "));
    EXPECT_TRUE(log.hasLine("not support ad types "));
}
