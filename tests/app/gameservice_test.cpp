// What every caller of the game service shares: paths built from ids, refusal messages, the
// login fields and the known game codes.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/FunctionFactory.h"
#include "app/GameService.h"
#include "engine/Application.h"
#include "host/InProcessJavaSide.h"
#include "tests/support/TestSupport.h"

namespace {

// A minimal application whose launch does nothing but succeed. The login test creates one so that
// a language code can be set on it.
class TestApp : public engine::Application {
  public:
    bool applicationDidFinishLaunching() override { return true; }
};

TEST(GameService, PathsWithIds) {
    EXPECT_EQ(gameservice::zonesPath("3"), "/rest/GameService/zones?appId=3");
    EXPECT_EQ(gameservice::activityPath(17), "/rest/GameService/activity/17");
    EXPECT_EQ(gameservice::activityRewardsPath(17), "/rest/GameService/activity/17/rewards");
    // 2147483647 is the largest 32-bit signed int, so an id at the top of the range must come out
    // digit for digit.
    EXPECT_EQ(gameservice::roomPath(2147483647), "/rest/GameService/room/2147483647");
    // Ties the prefix constant to the builder: if one changes without the other, this fails.
    EXPECT_EQ(gameservice::roomPath(5), std::string(gameservice::kRoomOf) + "5");
}

TEST(GameService, LoginRefusalMessages) {
    // 422, 431 and 433 have messages of their own. The other three codes stand for those that must
    // yield an empty string.
    const std::map<int, std::string> cases = {{422, "msg15"}, {431, "msg16"}, {433, "msg17"},
                                              {200, ""},      {403, ""},      {426, ""}};
    for (const auto& c : cases) EXPECT_EQ(gameservice::loginRefusalMessage(c.first), c.second) << c.first;
}

TEST(GameService, GameCodesAreTheFiveLaunchers) {
    for (const char* code : {"ddz", "dzpk", "fishing", "glowdrop", "mj"})
        EXPECT_TRUE(gameservice::isGameCode(code));
    // Matching is exact: a change of case, a trailing space or a path suffix turns a known code
    // into an unknown one.
    for (const char* code : {"", "config", "app", "DDZ", "ddz ", "mj/.."})
        EXPECT_FALSE(gameservice::isGameCode(code));
}

class GameServiceBus : public testsupport::EngineTest {};

TEST_F(GameServiceBus, HostIsTheConfigValue) {
    fn::FunctionFactory::getInstance()->invoke("config", "set HOST http://service.test:86");
    EXPECT_EQ(gameservice::host(), "http://service.test:86");
}

TEST_F(GameServiceBus, LoginFieldsComeFromThePlatformAndTheApp) {
    host::JavaSideConfig config;
    config.channel = "store7";
    host::InProcessJavaSide java(config, host::JavaRecord::Arguments);
    // Must come before addLoginFields, which asks the installed Java side for the channel.
    java.install();
    TestApp app;
    app.setLanguageCode("en");
    // A field already in the map must survive, because addLoginFields adds to the caller's map.
    std::map<std::string, std::string> fields = {{"name", "n"}};
    gameservice::addLoginFields(fields);
    const std::map<std::string, std::string> expected = {{"name", "n"},
                                                         {"channel", "store7"},
                                                         {"platform", "2"},
                                                         {"version", gameservice::appVersion()},
                                                         {"language", "en"}};
    EXPECT_EQ(fields, expected);
    EXPECT_FALSE(gameservice::appVersion().empty());
    // Exactly one platform call is allowed, with the argument "channel"; a repeated lookup would
    // fail here.
    EXPECT_EQ(java.callsOf("platform"), (std::vector<host::JavaCall>{{"platform", "channel"}}));
}

}  // namespace
