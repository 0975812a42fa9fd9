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
    std::string session;  // the JSESSIONID value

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
        EXPECT_EQ(200, c.post("/rest/UserService/login_guest", "username=&password=").status);
        return c;
    }
    std::string dir_;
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

    // the stored guest name logs in as the same user; logout ends the session
    Client again(service_->port());
    Answer back = again.post("/rest/UserService/login_guest", "username=" + name + "&password=" + name);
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
    EXPECT_EQ(409, c.post("/rest/GameService/activity/50").status);  // nothing drawn yet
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
    Client login(service_->port());
    EXPECT_EQ(200, login.post("/rest/UserService/login", "username=ann&password=secret").status);
    // new users do not take the id of a stored one
    Client g(service_->port());
    EXPECT_NE(again.get("/rest/UserService/user").json()["id"].GetInt64(),
              g.post("/rest/UserService/login_guest", "username=&password=").json()["id"].GetInt64());
}

TEST_F(ServiceTest, ABrokenStateFileIsRefused) {
    tools::ServiceOptions o;
    o.stateFile = dir_ + "/state.json";
    std::ofstream(o.stateFile) << "not json";
    tools::ServiceStandIn s(o);
    EXPECT_THROW(s.start(), std::runtime_error);
}

}  // namespace
