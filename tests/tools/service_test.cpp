// The game-service stand-in over real HTTP on 127.0.0.1: sessions, logins, the hall's data,
// purchases, gifts, the turntable, friend rooms, score uploads and the state file.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/stat.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tools/service/ServiceStandIn.h"

namespace {

namespace http = boost::beast::http;

struct Answer {
    int status = 0;
    std::string body;
    rapidjson::Document json() const {
        rapidjson::Document d;
        d.Parse(body.c_str());
        return d;
    }
};

// A client with one cookie jar, as the app's HTTP client keeps the session.
class Client {
  public:
    explicit Client(unsigned short port) : port_(port) {}

    Answer get(const std::string& target) { return send(http::verb::get, target, ""); }
    Answer post(const std::string& target, const std::string& form = "") {
        return send(http::verb::post, target, form);
    }
    void port(unsigned short p) { port_ = p; }  // the same cookie jar at a restarted service
    std::string session;                        // the JSESSIONID value

  private:
    Answer send(http::verb verb, const std::string& target, const std::string& form) {
        boost::asio::io_context ioc;
        boost::asio::ip::tcp::socket socket(ioc);
        socket.connect({boost::asio::ip::make_address("127.0.0.1"), port_});
        http::request<http::string_body> req(verb, target, 11);
        req.set(http::field::host, "127.0.0.1");
        if (!session.empty()) req.set(http::field::cookie, "JSESSIONID=" + session);
        if (verb == http::verb::post) {
            req.set(http::field::content_type, "application/x-www-form-urlencoded");
            req.body() = form;
            req.prepare_payload();
        }
        http::write(socket, req);
        boost::beast::flat_buffer buffer;
        http::response<http::string_body> res;
        http::read(socket, buffer, res);
        for (const auto& f : res) {
            if (f.name() != http::field::set_cookie) continue;
            std::string v(f.value());
            if (v.rfind("JSESSIONID=", 0) == 0) session = v.substr(11, v.find(';') - 11);
        }
        return {static_cast<int>(res.result_int()), res.body()};
    }
    unsigned short port_;
};

int64_t scoreOf(const Answer& a) {
    auto d = a.json();
    return d.IsObject() && d.HasMember("score") && d["score"].IsInt64() ? d["score"].GetInt64() : -1;
}

class ServiceTest : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = testsupport::makeTempDir("gh-service-"); }
    void TearDown() override {
        service_.reset();
        testsupport::removeTree(dir_);
    }
    Client start(tools::ServiceOptions o = tools::ServiceOptions()) {
        service_ = std::make_unique<tools::ServiceStandIn>(o);
        service_->start();
        return Client(service_->port());
    }
    Client guest() {
        Client c = start();
        Answer a = c.post("/rest/UserService/login_guest", "username=&password=");
        EXPECT_EQ(200, a.status);
        auto d = a.json();
        if (d.IsObject() && d.HasMember("password") && d["password"].IsString())
            guestPassword_ = d["password"].GetString();
        return c;
    }
    std::string dir_;
    std::string guestPassword_;  // the password of the last guest()
    std::unique_ptr<tools::ServiceStandIn> service_;
};

TEST_F(ServiceTest, EveryEndpointWantsASession) {
    Client c = start();
    const char* const paths[][2] = {
        {"GET", "/rest/UserService/user"},       {"GET", "/rest/GameService/data"},
        {"GET", "/rest/GameService/modules"},    {"POST", "/rest/GameService/pay"},
        {"POST", "/rest/GameService/score"},     {"GET", "/rest/GameService/activity/50/rewards"},
        {"POST", "/rest/GameService/room/1001"}, {"GET", "/rest/GameMJService/matchPlayer?type=xuezhan"},
        {"POST", "/rest/UserService/binder"},    {"POST", "/rest/UserService/logout"},
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(std::string(p[0]) + " " + p[1]);
        Answer a = std::string(p[0]) == "GET" ? c.get(p[1]) : c.post(p[1], "score=1");
        EXPECT_EQ(401, a.status);
    }
    c.session = "made-up";
    EXPECT_EQ(401, c.get("/rest/UserService/user").status);
}

// A guest logs in, reads the hall's data, buys coins and reports the store's receipt.
TEST_F(ServiceTest, GuestLoginToAPurchase) {
    Client c = guest();
    ASSERT_FALSE(c.session.empty());
    Answer me = c.get("/rest/UserService/user");
    ASSERT_EQ(200, me.status);
    auto user = me.json();
    EXPECT_EQ(10000, user["score"].GetInt64());
    EXPECT_EQ(std::string(c.session), user["token"].GetString());
    std::string name = user["name"].GetString();

    auto data = c.get("/rest/GameService/data").json();
    ASSERT_TRUE(data.IsObject());
    for (const char* member : {"zones", "products", "payments", "notices", "dailyGifts", "adTypes"}) {
        SCOPED_TRACE(member);
        EXPECT_TRUE(data[member].IsArray());
    }
    EXPECT_FALSE(data.HasMember("scoreRank"));
    EXPECT_TRUE(c.get("/rest/GameService/data?scoreRank=1").json()["scoreRank"].IsArray());
    auto modules = c.get("/rest/GameService/modules").json();
    ASSERT_EQ(5u, modules.Size());
    std::string payType = data["payments"][0]["name"].GetString();

    Answer pay = c.post("/rest/GameService/pay", "itemId=2&itemType=product&payType=" + payType);
    ASSERT_EQ(200, pay.status);
    auto order = pay.json();
    EXPECT_EQ(payType, order["action"].GetString());
    std::string number = order["actionArg"].GetString();
    EXPECT_EQ(422, c.post("/rest/GameService/pay_result", "orderNum=" + number + "&receipt=forged").status);
    Answer paid = c.post("/rest/GameService/pay_result", "orderNum=" + number + "&receipt=desktop:" + number);
    ASSERT_EQ(200, paid.status);
    EXPECT_EQ(70000, scoreOf(paid));
    EXPECT_EQ(
        409,
        c.post("/rest/GameService/pay_result", "orderNum=" + number + "&receipt=desktop:" + number).status);
    EXPECT_EQ(70000, scoreOf(c.get("/rest/UserService/user")));

    // another guest cannot report this order
    Client other(service_->port());
    ASSERT_EQ(200, other.post("/rest/UserService/login_guest", "username=&password=").status);
    EXPECT_EQ(404,
              other.post("/rest/GameService/pay_result", "orderNum=" + number + "&receipt=desktop:" + number)
                  .status);

    // the stored guest name and password log in as the same user; logout ends the session
    Client again(service_->port());
    Answer back =
        again.post("/rest/UserService/login_guest", "username=" + name + "&password=" + guestPassword_);
    EXPECT_EQ(user["id"].GetInt64(), back.json()["id"].GetInt64());
    EXPECT_EQ(200, again.post("/rest/UserService/logout").status);
    EXPECT_EQ(401, again.get("/rest/UserService/user").status);
    EXPECT_EQ(200, c.get("/rest/UserService/user").status);
}

TEST_F(ServiceTest, MissingAndMalformedFields) {
    Client c = guest();
    struct Case {
        const char* method;
        const char* target;
        const char* form;
        int status;
    } const cases[] = {
        {"GET", "/rest/GameService/zones", "", 400},
        {"GET", "/rest/GameService/zones?appId=x", "", 400},
        {"GET", "/rest/GameService/zones?appId=9", "", 404},
        {"GET", "/rest/GameService/zone_address", "", 400},
        {"GET", "/rest/GameService/zone_address?id=999", "", 404},
        {"POST", "/rest/GameService/pay", "itemId=1&itemType=product", 400},
        {"POST", "/rest/GameService/pay", "itemId=9&itemType=product&payType=desktoppay", 404},
        {"POST", "/rest/GameService/pay", "itemId=1&itemType=coupon&payType=desktoppay", 400},
        {"POST", "/rest/GameService/pay_result", "orderNum=D1", 400},
        {"POST", "/rest/GameService/score", "", 400},
        {"POST", "/rest/GameService/score", "score=12x", 400},
        {"POST", "/rest/GameService/score", "score=99999999999999999999", 400},
        {"GET", "/rest/GameService/score_rank?type=month", "", 400},
        {"GET", "/rest/GameService/scores?pageOffset=0", "", 400},
        {"GET", "/rest/GameService/scores?pageOffset=-1&pageSize=10", "", 400},
        {"POST", "/rest/GameService/room", "", 400},
        {"POST", "/rest/GameService/room", "zoneId=999", 404},
        {"POST", "/rest/GameService/room/abc", "", 400},
        {"POST", "/rest/GameService/room/77", "", 404},
        {"GET", "/rest/GameService/activity/99", "", 404},
        {"GET", "/rest/GameService/activity/51/rewards", "", 404},
        {"GET", "/rest/GameMJService/matchPlayer", "", 400},
        {"POST", "/rest/UserService/user/gender", "gender=5", 400},
        {"POST", "/rest/UserService/user/realName", "realName=", 400},
        {"POST", "/rest/UserService/binder", "type=7&token=x", 400},
        {"POST", "/rest/UserService/send_vsms", "mobile=12ab", 400},
        {"POST", "/rest/UserService/user", "username=a&password=%%%%&typeId=6", 400},
        {"POST", "/rest/UserService/user", "username=a&password=YQ==&typeId=3", 400},
        {"POST", "/rest/UserService/login", "username=a", 400},
        {"POST", "/rest/UserService/login_third", "usertype=3&usertoken=t", 400},
        {"GET", "/rest/GameService/nothing", "", 404},
        {"POST", "/rest/GameService/data", "", 405},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.method) + " " + k.target + " " + k.form);
        std::string m = k.method;
        Answer a = m == "GET" ? c.get(k.target) : c.post(k.target, k.form);
        EXPECT_EQ(k.status, a.status);
    }
}

TEST_F(ServiceTest, AccountAndPhoneLogins) {
    Client c = start();
    // "c2VjcmV0" is "secret" in Base64, as the registration sends it
    ASSERT_EQ(200, c.post("/rest/UserService/user", "username=ann&password=c2VjcmV0&typeId=6").status);
    EXPECT_EQ(409, c.post("/rest/UserService/user", "username=ann&password=c2VjcmV0&typeId=6").status);
    Client d(service_->port());
    EXPECT_EQ(422, d.post("/rest/UserService/login", "username=ann&password=c2VjcmV0").status);
    EXPECT_EQ(422, d.post("/rest/UserService/login", "username=bob&password=secret").status);
    Answer ann = d.post("/rest/UserService/login", "username=ann&password=secret");
    ASSERT_EQ(200, ann.status);
    EXPECT_EQ(6, ann.json()["type"].GetInt());

    Client p(service_->port());
    EXPECT_EQ(433, p.post("/rest/UserService/login_mobile", "mobile=13800000000&vcode=123456").status);
    ASSERT_EQ(200, p.post("/rest/UserService/send_vsms", "mobile=13800000000").status);
    EXPECT_EQ(431, p.post("/rest/UserService/login_mobile", "mobile=13800000000&vcode=000000").status);
    ASSERT_EQ(200, p.post("/rest/UserService/login_mobile", "mobile=13800000000&vcode=123456").status);
    // the code is spent
    EXPECT_EQ(433, p.post("/rest/UserService/login_mobile", "mobile=13800000000&vcode=123456").status);

    // ann binds a phone that is another player's: refused; a free one: bound
    ASSERT_EQ(200, d.post("/rest/UserService/send_vsms", "mobile=13800000000").status);
    EXPECT_EQ(426, d.post("/rest/UserService/binder", "openId=13800000000&token=123456&type=9").status);
    ASSERT_EQ(200, d.post("/rest/UserService/send_vsms", "mobile=13900000000").status);
    EXPECT_EQ(200, d.post("/rest/UserService/binder", "openId=13900000000&token=123456&type=9").status);
    EXPECT_EQ(200, d.post("/rest/UserService/binder", "type=8&token=wx-1").status);
    EXPECT_EQ(R"([{"type":8},{"type":9}])", d.get("/rest/UserService/binders").body);
    // WeChat login with ann's token is ann
    Client w(service_->port());
    Answer wx = w.post("/rest/UserService/login_third", "usertype=8&usertoken=wx-1&appid=3");
    EXPECT_EQ(ann.json()["id"].GetInt64(), wx.json()["id"].GetInt64());
}

TEST_F(ServiceTest, SettingsForTheSmsCode) {
    tools::ServiceOptions o;
    o.smsCode = "4321";
    Client c = start(o);
    ASSERT_EQ(200, c.post("/rest/UserService/send_vsms", "mobile=13800000000").status);
    EXPECT_EQ(431, c.post("/rest/UserService/login_mobile", "mobile=13800000000&vcode=123456").status);
    EXPECT_EQ(200, c.post("/rest/UserService/login_mobile", "mobile=13800000000&vcode=4321").status);
}

TEST_F(ServiceTest, DailyGiftOncePerDay) {
    Client c = guest();
    auto daily = c.get("/rest/GameService/dailydata").json();
    ASSERT_EQ(1, daily["giftDay"].GetInt());
    int64_t first = daily["dailyGifts"][0]["value"].GetInt64();
    Answer claim = c.post("/rest/GameService/daygift");
    ASSERT_EQ(200, claim.status);
    EXPECT_EQ(10000 + first, scoreOf(claim));
    EXPECT_EQ(409, c.post("/rest/GameService/daygift").status);
    EXPECT_EQ(0, c.get("/rest/GameService/dailydata").json()["giftDay"].GetInt());
}

TEST_F(ServiceTest, TurntablePaysTheDrawnRewardThreeTimesADay) {
    Client c = guest();
    int64_t coins = 10000;
    for (int spin = 0; spin < 3; ++spin) {
        SCOPED_TRACE(spin);
        auto wheel = c.get("/rest/GameService/activity/50/rewards").json();
        ASSERT_EQ(3 - spin, wheel["count"].GetInt());
        ASSERT_EQ(6u, wheel["rewards"].Size());
        int won = wheel["reward"].GetInt();
        // the same reward until it is spun
        EXPECT_EQ(won, c.get("/rest/GameService/activity/50/rewards").json()["reward"].GetInt());
        const char* values[] = {"100 coins", "", "500 coins", "", "2000 coins", ""};
        int64_t add = 0;
        for (int i = 0; i < 6; ++i)
            if (wheel["rewards"][i]["id"].GetInt() == won)
                add = std::string(values[i]).empty() ? 0 : std::stoll(values[i]);
        Answer spun = c.post("/rest/GameService/activity/50");
        ASSERT_EQ(200, spun.status);
        coins += add;
        EXPECT_EQ(coins, scoreOf(spun));
    }
    auto wheel = c.get("/rest/GameService/activity/50/rewards").json();
    EXPECT_EQ(0, wheel["count"].GetInt());
    EXPECT_EQ(409, c.post("/rest/GameService/activity/50").status);
}

// The app sends the spin and the reload of the rewards together: whichever is served first,
// every spin of the day is paid, each with the reward drawn for it.
TEST_F(ServiceTest, EverySpinPaysWhenTheReloadIsServedBeforeIt) {
    Client c = guest();
    auto paid = [&](int64_t before, int reward) {
        const int64_t values[] = {100, 0, 500, 0, 2000, 0};
        return before + values[reward - 1];
    };
    int64_t coins = 10000;
    int reward = c.get("/rest/GameService/activity/50/rewards").json()["reward"].GetInt();
    for (int spin = 0; spin < 3; ++spin) {
        SCOPED_TRACE(spin);
        // the reload of the last spin, served before this one
        auto early = c.get("/rest/GameService/activity/50/rewards").json();
        ASSERT_EQ(3 - spin, early["count"].GetInt());
        Answer spun = c.post("/rest/GameService/activity/50");
        ASSERT_EQ(200, spun.status);
        coins = paid(coins, reward);
        EXPECT_EQ(coins, scoreOf(spun));
        // the spin drew the next reward; the wheel shows it
        auto wheel = c.get("/rest/GameService/activity/50/rewards").json();
        EXPECT_EQ(2 - spin, wheel["count"].GetInt());
        reward = wheel["reward"].GetInt();
        EXPECT_EQ(spin < 2, reward >= 1 && reward <= 6);
    }
    EXPECT_EQ(409, c.post("/rest/GameService/activity/50").status);
    EXPECT_EQ(coins, scoreOf(c.get("/rest/UserService/user")));

    // a spin without any wheel asked for still draws
    Client d(service_->port());
    ASSERT_EQ(200, d.post("/rest/UserService/login_guest", "username=&password=").status);
    Answer first = d.post("/rest/GameService/activity/50");
    ASSERT_EQ(200, first.status);
    EXPECT_GE(scoreOf(first), 10000);
    EXPECT_EQ(2, d.get("/rest/GameService/activity/50/rewards").json()["count"].GetInt());
}

TEST_F(ServiceTest, ActivityReportPaysOnce) {
    Client c = guest();
    auto start = c.get("/rest/GameService/activity/51").json();
    EXPECT_STREQ("innerbrowser", start["action"].GetString());
    EXPECT_EQ(0, std::string(start["actionArg"].GetString()).rfind("http://127.0.0.1:", 0));
    EXPECT_EQ(10200, scoreOf(c.post("/rest/GameService/activity/51")));
    EXPECT_EQ(10200, scoreOf(c.post("/rest/GameService/activity/51")));
}

TEST_F(ServiceTest, FriendRoomsAndZoneAddresses) {
    tools::ServiceOptions o;
    o.ddzAddress = "socket://127.0.0.1:7001";
    o.holdemAddress = "ws://127.0.0.1:7003/holdem";
    Client c = start(o);
    ASSERT_EQ(200, c.post("/rest/UserService/login_guest", "username=&password=").status);
    auto zones = c.get("/rest/GameService/zones?appId=1").json();
    ASSERT_TRUE(zones.IsArray());
    EXPECT_STREQ("socket://127.0.0.1:7001", zones[0]["address"].GetString());
    // a zone that is looked up
    EXPECT_STREQ("", zones[1]["address"].GetString());
    EXPECT_EQ(R"({"url":"socket://127.0.0.1:7001"})", c.get("/rest/GameService/zone_address?id=102").body);
    EXPECT_EQ(R"({"url":"ws://127.0.0.1:7003/holdem"})", c.get("/rest/GameService/zone_address?id=202").body);
    EXPECT_EQ(404, c.get("/rest/GameService/zone_address?id=301").status);  // mahjong has no server

    auto room = c.post("/rest/GameService/room", "zoneId=105").json();
    int id = room["id"].GetInt();
    EXPECT_GT(id, 0);
    EXPECT_EQ(1, room["members"].GetInt());
    EXPECT_EQ("[]", c.get("/rest/GameService/rooms?zoneId=101").body);
    auto rooms = c.get("/rest/GameService/rooms?zoneId=105").json();
    ASSERT_EQ(1u, rooms.Size());
    EXPECT_EQ(id, rooms[0]["id"].GetInt());
    auto join = c.post("/rest/GameService/room/" + std::to_string(id)).json();
    EXPECT_STREQ("socket://127.0.0.1:7001", join["address"].GetString());
    EXPECT_EQ(105, join["zoneId"].GetInt());
    EXPECT_EQ(1, join["appId"].GetInt());
    EXPECT_STREQ("ddz", join["appCode"].GetString());
    // the owner joining the own room is one member; another player is a second, once
    EXPECT_EQ(1, c.get("/rest/GameService/rooms?zoneId=105").json()[0]["members"].GetInt());
    Client other(service_->port());
    ASSERT_EQ(200, other.post("/rest/UserService/login_guest", "username=&password=").status);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(200, other.post("/rest/GameService/room/" + std::to_string(id)).status);
    EXPECT_EQ(2, c.get("/rest/GameService/rooms?zoneId=105").json()[0]["members"].GetInt());
    // ids past the int range are refused, not read modulo 2^32
    EXPECT_EQ(400, c.post("/rest/GameService/room/" + std::to_string(id + 4294967296LL)).status);
    EXPECT_EQ(400, c.post("/rest/GameService/room", "zoneId=4294967401").status);
    EXPECT_EQ(400, c.get("/rest/GameService/zone_address?id=4294967398").status);
    EXPECT_EQ(400, c.get("/rest/GameService/activity/4294967346/rewards").status);
    EXPECT_EQ(2, c.get("/rest/GameService/rooms?zoneId=105").json()[0]["members"].GetInt());
}

TEST_F(ServiceTest, ScoresChangeCoinsAndHistory) {
    Client c = guest();
    auto opponents = c.get("/rest/GameMJService/matchPlayer?type=xuezhan").json();
    ASSERT_EQ(3u, opponents.Size());
    for (const auto& o : opponents.GetArray()) EXPECT_TRUE(o["realname"].IsString() && o["score"].IsInt());
    EXPECT_EQ(10350, scoreOf(c.post("/rest/GameService/score", "score=350&name=won")));
    EXPECT_EQ(9350, scoreOf(c.post("/rest/GameService/score", "score=-1000")));
    // coins never fall below nothing
    EXPECT_EQ(0, scoreOf(c.post("/rest/GameService/score", "score=-5000000000")));
    auto page = c.get("/rest/GameService/scores?pageOffset=0&pageSize=2").json();
    EXPECT_EQ(3, page["total"].GetInt());
    EXPECT_EQ(2, page["count"].GetInt());
    EXPECT_EQ(-9350, page["results"][0]["value"].GetInt64());
    EXPECT_STREQ("Game", page["results"][1]["name"].GetString());
    EXPECT_EQ(1, c.get("/rest/GameService/scores?pageOffset=2&pageSize=2").json()["count"].GetInt());
}

// Room servers change coins from their own threads while the app uploads scores.
TEST_F(ServiceTest, CoinChangesFromManyThreads) {
    Client c = guest();
    int64_t id = c.get("/rest/UserService/user").json()["id"].GetInt64();
    auto user = service_->userBySession(c.session);
    ASSERT_TRUE(user);
    EXPECT_EQ(id, user->id);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) service_->changeCoins(id, 2, "Doudizhu");
        });
    for (int i = 0; i < 20; ++i) c.post("/rest/GameService/score", "score=5");
    for (auto& t : threads) t.join();
    EXPECT_EQ(10000 + 400 + 100, service_->userById(id)->score);
    EXPECT_FALSE(service_->changeCoins(999999, 5, "x"));
    EXPECT_FALSE(service_->userBySession("nope"));
}

TEST_F(ServiceTest, StateFileKeepsUsersAndSessions) {
    tools::ServiceOptions o;
    o.stateFile = dir_ + "/state.json";
    Client c = start(o);
    ASSERT_EQ(200, c.post("/rest/UserService/user", "username=ann&password=c2VjcmV0&typeId=6").status);
    ASSERT_EQ(200, c.post("/rest/GameService/score", "score=77").status);
    const int room = c.post("/rest/GameService/room", "zoneId=105").json()["id"].GetInt();
    Client friendly(service_->port());
    ASSERT_EQ(200, friendly.post("/rest/UserService/login_guest", "username=&password=").status);
    ASSERT_EQ(200, friendly.post("/rest/GameService/room/" + std::to_string(room)).status);
    service_.reset();

    struct stat st {};
    ASSERT_EQ(0, ::stat(o.stateFile.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    std::ifstream in(o.stateFile);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(std::string::npos, text.str().find("secret"));

    Client again = start(o);
    again.session = c.session;
    EXPECT_EQ(10077, scoreOf(again.get("/rest/UserService/user")));
    // the room remembers who joined: the owner and a member coming again count once each
    for (Client* who : {&again, &friendly}) {
        who->port(service_->port());
        ASSERT_EQ(200, who->post("/rest/GameService/room/" + std::to_string(room)).status);
    }
    EXPECT_EQ(2, again.get("/rest/GameService/rooms?zoneId=105").json()[0]["members"].GetInt());
    Client login(service_->port());
    EXPECT_EQ(200, login.post("/rest/UserService/login", "username=ann&password=secret").status);
    // new users do not take the id of a stored one
    Client g(service_->port());
    EXPECT_NE(again.get("/rest/UserService/user").json()["id"].GetInt64(),
              g.post("/rest/UserService/login_guest", "username=&password=").json()["id"].GetInt64());
}

// Every number of a request is an integer in range, and a coin change past the int64 limits
// is refused and changes nothing.
TEST_F(ServiceTest, ScoreNumbersAreCheckedAndCoinsCannotOverflow) {
    Client c = guest();
    const int64_t id = c.get("/rest/UserService/user").json()["id"].GetInt64();
    struct Case {
        const char* score;
        int status;
        int64_t coins;  // after the request
    } const cases[] = {
        {"9999999999999999999", 400, 10000},  // 19 digits past the limit
        {"-9999999999999999999", 400, 10000},
        {"9223372036854775808", 400, 10000},
        {"00000000000000000000001", 200, 10001},  // long, but in range
        {"9223372036854775807", 409, 10001},
        {"-9223372036854775808", 200, 0},
        {"9223372036854775807", 200, INT64_MAX},
        {"1", 409, INT64_MAX},
        {"-", 400, INT64_MAX},
        {"+1", 400, INT64_MAX},
    };
    int entries = 1;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.score);
        Answer a = c.post("/rest/GameService/score", std::string("score=") + k.score);
        EXPECT_EQ(k.status, a.status);
        EXPECT_EQ(k.coins, scoreOf(c.get("/rest/UserService/user")));
        if (k.status == 200) ++entries;
        // a refused change leaves no entry in the history either
        EXPECT_EQ(entries - 1,
                  c.get("/rest/GameService/scores?pageOffset=0&pageSize=100").json()["total"].GetInt());
    }
    // the coin change of the room servers and the purchases are held to the same limit
    EXPECT_FALSE(service_->changeCoins(id, 1, "Doudizhu"));
    ASSERT_TRUE(service_->moveChips(id, 2000, 0, "Hold'em"));
    ASSERT_TRUE(service_->moveChips(id, 0, 10, "Hold'em"));  // won at the table
    EXPECT_FALSE(service_->moveChips(id, -2010, 0, "Hold'em"));
    EXPECT_EQ(INT64_MAX - 2000, service_->userById(id)->score);
    ASSERT_TRUE(service_->moveChips(id, -2000, -10, "Hold'em"));
    std::string number = c.post("/rest/GameService/pay", "itemId=1&itemType=product&payType=desktoppay")
                             .json()["actionArg"]
                             .GetString();
    EXPECT_EQ(
        409,
        c.post("/rest/GameService/pay_result", "orderNum=" + number + "&receipt=desktop:" + number).status);
    EXPECT_EQ(409, c.post("/rest/GameService/daygift").status);
    EXPECT_EQ(INT64_MAX, service_->userById(id)->score);
    // the order stays unpaid: it pays once the coins have room
    ASSERT_EQ(200, c.post("/rest/GameService/score", "score=-100000").status);
    EXPECT_EQ(
        200,
        c.post("/rest/GameService/pay_result", "orderNum=" + number + "&receipt=desktop:" + number).status);
}

// Chips bought in at a table are kept with the coins; when the service starts again they come
// back to the coins, as a stop in the middle of a hand would leave them.
TEST_F(ServiceTest, TableChipsComeBackAtTheNextStart) {
    tools::ServiceOptions o;
    o.stateFile = dir_ + "/state.json";
    Client c = start(o);
    ASSERT_EQ(200, c.post("/rest/UserService/login_guest", "username=&password=").status);
    const int64_t id = c.get("/rest/UserService/user").json()["id"].GetInt64();
    EXPECT_FALSE(service_->moveChips(id, 20000, 0, "Hold'em"));  // more than the coins
    EXPECT_FALSE(service_->moveChips(999999, 10, 0, "Hold'em"));
    ASSERT_TRUE(service_->moveChips(id, 2000, 0, "Hold'em"));  // a buy-in
    EXPECT_EQ(8000, service_->userById(id)->score);
    ASSERT_TRUE(service_->moveChips(id, 0, 700, "Hold'em"));   // a hand won at the table
    ASSERT_TRUE(service_->moveChips(id, 0, -200, "Hold'em"));  // one lost
    service_.reset();                                          // the program ends with the chips at the table

    Client again = start(o);
    again.session = c.session;
    EXPECT_EQ(8000 + 2500, scoreOf(again.get("/rest/UserService/user")));
    auto page = again.get("/rest/GameService/scores?pageOffset=0&pageSize=10").json();
    EXPECT_EQ(2500, page["results"][0]["value"].GetInt64());
    EXPECT_EQ(-2000, page["results"][1]["value"].GetInt64());
    // they came back once
    service_.reset();
    Client third = start(o);
    third.session = c.session;
    EXPECT_EQ(10500, scoreOf(third.get("/rest/UserService/user")));

    // leaving gives back what the table holds, never more
    ASSERT_TRUE(service_->moveChips(id, 1000, 0, "Hold'em"));
    ASSERT_TRUE(service_->moveChips(id, -5000, 0, "Hold'em"));
    EXPECT_EQ(10500, service_->userById(id)->score);
    EXPECT_EQ(0, service_->returnTableChips());
}

// A guest's password is a random secret the reply carries, not its name.
TEST_F(ServiceTest, GuestsGetASecretPassword) {
    tools::ServiceOptions o;
    o.stateFile = dir_ + "/state.json";
    Client c = start(o);
    auto first = c.post("/rest/UserService/login_guest", "username=&password=").json();
    ASSERT_TRUE(first.IsObject() && first.HasMember("password") && first["password"].IsString());
    std::string name = first["name"].GetString();
    std::string password = first["password"].GetString();
    EXPECT_EQ(32u, password.size());
    EXPECT_NE(name, password);
    Client next(service_->port());
    EXPECT_NE(
        password,
        next.post("/rest/UserService/login_guest", "username=&password=").json()["password"].GetString());

    Client thief(service_->port());
    for (const std::string& guess : {name, std::string(""), std::string("guest")}) {
        SCOPED_TRACE(guess);
        EXPECT_EQ(
            422,
            thief.post("/rest/UserService/login_guest", "username=" + name + "&password=" + guess).status);
    }
    Client back(service_->port());
    Answer again = back.post("/rest/UserService/login_guest", "username=" + name + "&password=" + password);
    ASSERT_EQ(200, again.status);
    EXPECT_EQ(first["id"].GetInt64(), again.json()["id"].GetInt64());
    EXPECT_EQ(password, again.json()["password"].GetString());
    // other replies do not carry it, and the state file holds no copy of it
    EXPECT_FALSE(back.get("/rest/UserService/user").json().HasMember("password"));
    service_.reset();
    std::ifstream in(o.stateFile);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(std::string::npos, text.str().find(password));

    // a guest of an older state file, whose password was its name, gets a secret at its next login
    std::ofstream(o.stateFile) << R"({"nextUser":1001,"users":[{"id":1000,"type":10,"name":"guest1000"}]})";
    Client old = start(o);
    Answer moved = old.post("/rest/UserService/login_guest", "username=guest1000&password=guest1000");
    ASSERT_EQ(200, moved.status);
    EXPECT_EQ(1000, moved.json()["id"].GetInt64());
    std::string secret = moved.json()["password"].GetString();
    EXPECT_EQ(32u, secret.size());
    Client late(service_->port());
    EXPECT_EQ(422,
              late.post("/rest/UserService/login_guest", "username=guest1000&password=guest1000").status);
    EXPECT_EQ(200,
              late.post("/rest/UserService/login_guest", "username=guest1000&password=" + secret).status);
}

TEST_F(ServiceTest, ThreeWrongSmsCodesSpendTheCode) {
    Client c = start();
    ASSERT_EQ(200, c.post("/rest/UserService/send_vsms", "mobile=13800000000").status);
    for (const char* wrong : {"000000", "111111", "222222"})
        EXPECT_EQ(431,
                  c.post("/rest/UserService/login_mobile", std::string("mobile=13800000000&vcode=") + wrong)
                      .status);
    EXPECT_EQ(433, c.post("/rest/UserService/login_mobile", "mobile=13800000000&vcode=123456").status);
    // a new code: two wrong tries leave it good; the binding counts the same tries
    ASSERT_EQ(200, c.post("/rest/UserService/send_vsms", "mobile=13800000000").status);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(431, c.post("/rest/UserService/login_mobile", "mobile=13800000000&vcode=9").status);
    ASSERT_EQ(200, c.post("/rest/UserService/login_mobile", "mobile=13800000000&vcode=123456").status);
    ASSERT_EQ(200, c.post("/rest/UserService/send_vsms", "mobile=13900000000").status);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(431, c.post("/rest/UserService/binder", "openId=13900000000&token=9&type=9").status);
    EXPECT_EQ(433, c.post("/rest/UserService/binder", "openId=13900000000&token=123456&type=9").status);
}

TEST_F(ServiceTest, NamesMustBeUtf8) {
    Client c = guest();
    const char* const bad[] = {"%C3%28", "ab%FF", "%C0%AF", "%ED%A0%80", "%F4%90%80%80", "%E5%BC"};
    for (const char* name : bad) {
        SCOPED_TRACE(name);
        EXPECT_EQ(400, c.post("/rest/UserService/user/realName", std::string("realName=") + name).status);
        EXPECT_EQ(
            400, c.post("/rest/UserService/user", std::string("username=") + name + "&password=YQ==&typeId=6")
                     .status);
        EXPECT_EQ(400, c.post("/rest/GameService/score", std::string("score=1&name=") + name).status);
    }
    ASSERT_EQ(200, c.post("/rest/UserService/user/realName", "realName=%E5%BC%A0%F0%9F%98%80").status);
    Answer me = c.get("/rest/UserService/user");
    EXPECT_STREQ("\xE5\xBC\xA0\xF0\x9F\x98\x80", me.json()["realName"].GetString());
    EXPECT_EQ(10000, scoreOf(me));
}

// Numbers of the state file must fit what they are read into; a file that holds another is
// refused with the member named.
TEST_F(ServiceTest, StateFileNumbersAreChecked) {
    struct Case {
        const char* content;
        const char* field;
    } const cases[] = {
        {R"({"rooms":[[10000000000,1001,1,105,1]]})", "rooms[0][0]"},
        {R"({"rooms":[[1001,1001,1,105,1,[0]]]})", "rooms[0][5][0]"},
        {R"({"users":[{"id":9223372036854775807}]})", "users[0].id"},
        {R"({"users":[{"id":4294968297}]})", "users[0].id"},
        {R"({"users":[{"name":"x"}]})", "users[0].id"},
        {R"({"users":[{"id":1001,"score":-5}]})", "users[0].score"},
        {R"({"users":[{"id":1001,"score":1.5}]})", "users[0].score"},
        {R"({"users":[{"id":1001,"giftRun":-3}]})", "users[0].giftRun"},
        {R"({"users":[{"id":1001,"spinsUsed":4294967297}]})", "users[0].spinsUsed"},
        {R"({"users":[{"id":1001,"gender":4294967296}]})", "users[0].gender"},
        {R"({"users":[{"id":1001,"type":4294967306}]})", "users[0].type"},
        {R"({"users":[{"id":1001,"history":[[1,"x",18446744073709551615]]}]})", "users[0].history[0][2]"},
        {R"({"users":[{"id":1001,"name":7}]})", "users[0].name"},
        {"{\"users\":[{\"id\":1001,\"realName\":\"a\xff\"}]}", "users[0].realName"},
        {R"({"nextOrder":2.5})", "nextOrder"},
        {R"({"nextUser":9223372036854775807})", "nextUser"},
        {R"({"orders":{"D1":[1001,4294967297,false]}})", "orders.D1[1]"},
        {R"({"sessions":{"abc":"1001"}})", "sessions.abc"},
    };
    tools::ServiceOptions o;
    o.stateFile = dir_ + "/state.json";
    for (const auto& k : cases) {
        SCOPED_TRACE(k.content);
        std::ofstream(o.stateFile) << k.content;
        tools::ServiceStandIn s(o);
        try {
            s.start();
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(std::string(": ") + k.field + " "))
                << e.what();
        }
    }
}

// A stored order counter past 2^31, or behind the stored orders, never gives a new order the
// number of a stored one (which would make a paid order payable again).
TEST_F(ServiceTest, OrderNumbersNeverRepeatAStoredOne) {
    tools::ServiceOptions o;
    o.stateFile = dir_ + "/state.json";
    for (const char* counter : {"4294967297", "1"}) {
        SCOPED_TRACE(counter);
        std::ofstream(o.stateFile) << R"({"nextOrder":)" << counter
                                   << R"(,"users":[{"id":1001,"score":100}],"sessions":{"s1":1001},)"
                                   << R"("orders":{"D1":[1001,1,true],"D7":[1001,1,true]}})";
        Client c = start(o);
        c.session = "s1";
        std::string number = c.post("/rest/GameService/pay", "itemId=1&itemType=product&payType=desktoppay")
                                 .json()["actionArg"]
                                 .GetString();
        EXPECT_NE("D1", number);
        EXPECT_NE("D7", number);
        EXPECT_EQ(std::string("D") + (counter[0] == '4' ? counter : "8"), number);
        for (const std::string& paid : {std::string("D1"), std::string("D7")})
            EXPECT_EQ(409,
                      c.post("/rest/GameService/pay_result", "orderNum=" + paid + "&receipt=desktop:" + paid)
                          .status);
        EXPECT_EQ(10100, scoreOf(c.post("/rest/GameService/pay_result",
                                        "orderNum=" + number + "&receipt=desktop:" + number)));
        service_.reset();
    }
}

// Room servers of other processes reach the internal routes only with the service's room key.
TEST_F(ServiceTest, InternalRoutesWantTheRoomKey) {
    struct Case {
        const char* configured;
        const char* sent;
        int status;
    } const cases[] = {
        {"", "", 404}, {"", "k", 404}, {"k-1", "", 403}, {"k-1", "k-2", 403}, {"k-1", "k-1", 200}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.configured) + "/" + k.sent);
        tools::ServiceOptions o;
        o.roomKey = k.configured;
        Client c = start(o);
        ASSERT_EQ(200, c.post("/rest/UserService/login_guest", "username=&password=").status);
        const int64_t id = c.get("/rest/UserService/user").json()["id"].GetInt64();
        namespace http = boost::beast::http;
        boost::asio::io_context ioc;
        boost::asio::ip::tcp::socket socket(ioc);
        socket.connect({boost::asio::ip::make_address("127.0.0.1"), service_->port()});
        http::request<http::string_body> req(http::verb::post, "/internal/rooms/coins", 11);
        req.set(http::field::host, "127.0.0.1");
        if (*k.sent) req.set("X-Room-Key", k.sent);
        req.set(http::field::content_type, "application/x-www-form-urlencoded");
        req.body() = "id=" + std::to_string(id) + "&delta=250&name=Doudizhu";
        req.prepare_payload();
        http::write(socket, req);
        boost::beast::flat_buffer buffer;
        http::response<http::string_body> res;
        http::read(socket, buffer, res);
        EXPECT_EQ(k.status, static_cast<int>(res.result_int()));
        EXPECT_EQ(k.status == 200 ? 10250 : 10000, service_->userById(id)->score);
    }
}

TEST_F(ServiceTest, ABrokenStateFileIsRefused) {
    tools::ServiceOptions o;
    o.stateFile = dir_ + "/state.json";
    std::ofstream(o.stateFile) << "not json";
    tools::ServiceStandIn s(o);
    EXPECT_THROW(s.start(), std::runtime_error);
}

}  // namespace
