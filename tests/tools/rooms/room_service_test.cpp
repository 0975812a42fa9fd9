// The room servers with a game-service stand-in over HTTP on 127.0.0.1, as `gh_rooms --service`
// runs them: players looked up and results settled through the service, hold'em chips kept with
// the coins across a stop, and the program itself started against a service.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/tools/rooms/DdzSeat.h"
#include "tests/tools/rooms/WirePeers.h"
#include "tools/room_peer/RoomPeer.h"
#include "tools/rooms/DdzRoomServer.h"
#include "tools/rooms/HoldemRoomServer.h"
#include "tools/rooms/ServiceLink.h"
#include "tools/service/ServiceStandIn.h"

extern char** environ;

namespace {

using protocol::RMessageWrapper;
using roomtest::DdzPeer;
using roomtest::HoldemPeer;

constexpr const char* kKey = "room-key-for-tests";

// What another thread or process does shows within five seconds.
template <class Pred>
bool eventually(Pred pred) {
    for (int i = 0; i < 5000 && !pred(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return pred();
}

struct Guest {
    long long id = 0;
    std::string session;
};

Guest loginGuest(const tools::ServiceLink& link) {
    tools::ServiceLink::Answer a = link.post("/rest/UserService/login_guest", "username=&password=");
    rapidjson::Document d;
    d.Parse(a.body.c_str());
    Guest g;
    if (a.status == 200 && d.IsObject()) {
        g.id = d["id"].GetInt64();
        g.session = d["token"].GetString();
    }
    return g;
}

class RoomServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = testsupport::makeTempDir("gh-room-service-");
        options_.stateFile = dir_ + "/state.json";
        options_.roomKey = kKey;
        startService();
    }
    void TearDown() override {
        service_.reset();
        testsupport::removeTree(dir_);
    }
    void startService() {
        service_ = std::make_unique<tools::ServiceStandIn>(options_);
        service_->start();
        ASSERT_TRUE(link_.open(service_->baseUrl(), kKey));
    }
    long long coins(long long id) const { return service_->userById(id)->score; }

    std::string dir_;
    tools::ServiceOptions options_;
    std::unique_ptr<tools::ServiceStandIn> service_;
    tools::ServiceLink link_;
};

TEST_F(RoomServiceTest, TheLinkFindsPlayersAndChangesCoinsThroughTheService) {
    Guest g = loginGuest(link_);
    ASSERT_GT(g.id, 0);
    tools::RoomHooks hooks = link_.hooks("Doudizhu");
    auto byId = hooks.userById(g.id);
    auto bySession = hooks.userBySession(g.session);
    ASSERT_TRUE(byId && bySession);
    EXPECT_EQ(byId->id, g.id);
    EXPECT_EQ(bySession->id, g.id);
    EXPECT_EQ(byId->nickname, service_->userById(g.id)->realName);
    EXPECT_EQ(byId->coins, 10000);
    EXPECT_FALSE(hooks.userById(999999));
    // a token that is no plain token is not sent at all
    for (const char* token : {"nobody", "", "a b", "x\r\nX-Room-Key: k"})
        EXPECT_FALSE(hooks.userBySession(token));
    EXPECT_TRUE(hooks.addCoins(g.id, -300));
    EXPECT_EQ(coins(g.id), 9700);
    EXPECT_FALSE(hooks.addCoins(999999, 5));
    EXPECT_FALSE(hooks.addCoins(g.id, INT64_MAX));  // past the limit: refused, nothing changes
    EXPECT_EQ(coins(g.id), 9700);
    EXPECT_TRUE(hooks.moveChips(g.id, 2000, 0));
    EXPECT_FALSE(hooks.moveChips(g.id, 20000, 0));
    EXPECT_TRUE(hooks.moveChips(g.id, -2150, 150));  // up with 150 won
    EXPECT_EQ(coins(g.id), 9850);
    // a link with another key reaches nothing
    tools::ServiceLink wrong;
    ASSERT_TRUE(wrong.open(service_->baseUrl(), "other"));
    EXPECT_FALSE(wrong.hooks("Doudizhu").userById(g.id));
    EXPECT_FALSE(wrong.hooks("Doudizhu").addCoins(g.id, 5));
    EXPECT_EQ(coins(g.id), 9850);
}

// A zone's figures as the service's catalogue holds them; none for a zone it does not know, for
// a link without the room key, or when the service is gone.
TEST_F(RoomServiceTest, TheLinkFindsZonesThroughTheService) {
    tools::RoomHooks hooks = link_.hooks("Doudizhu");
    for (int id : {101, 102, 103, 104}) {  // each figure differs between two of them
        SCOPED_TRACE(id);
        const std::optional<tools::RoomZone> z = hooks.zoneById(id);
        const std::optional<tools::ServiceZone> want = service_->zoneById(id);
        ASSERT_TRUE(z && want);
        EXPECT_EQ(z->id, id);
        EXPECT_EQ(z->betScore, want->betScore);
        EXPECT_EQ(z->ticketScore, want->ticketScore);
        EXPECT_EQ(z->maxLoseScore, want->maxLoseScore);
        EXPECT_EQ(z->minScore, want->minScore);
        EXPECT_EQ(z->maxScore, want->maxScore);
    }
    EXPECT_EQ(hooks.zoneById(102)->minScore, 5000);
    EXPECT_EQ(hooks.zoneById(104)->maxScore, 9000000);
    EXPECT_FALSE(hooks.zoneById(999));
    EXPECT_FALSE(hooks.zoneById(-1));

    tools::ServiceLink wrong;
    ASSERT_TRUE(wrong.open(service_->baseUrl(), "other"));
    EXPECT_FALSE(wrong.hooks("Doudizhu").zoneById(101));
    struct Case {
        const tools::ServiceLink* link;
        bool post;
        const char* target;
        int status;
    } const cases[] = {
        {&link_, false, "/internal/rooms/zone?id=101", 200},
        {&wrong, false, "/internal/rooms/zone?id=101", 403},
        {&link_, false, "/internal/rooms/zone?id=999", 404},
        {&link_, false, "/internal/rooms/zone?id=1e2", 400},
        {&link_, false, "/internal/rooms/zone", 400},
        {&link_, true, "/internal/rooms/zone", 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(c.status, (c.post ? c.link->post(c.target, "id=101") : c.link->get(c.target)).status);
    }

    service_.reset();
    EXPECT_FALSE(hooks.zoneById(101));
}

// A whole Doudizhu hand, played for the player by the server's auto-play, settles in the
// service's coins and history.
TEST_F(RoomServiceTest, ADoudizhuHandSettlesInTheService) {
    Guest g = loginGuest(link_);
    tools::DdzRoomServer::Options o;
    o.seed = 3;
    o.thinkMs = 0;
    o.dealMs = 0;
    o.turnTimeoutMs = 0;
    tools::DdzRoomServer server(link_.hooks("Doudizhu"), o);
    ASSERT_TRUE(server.start());
    DdzPeer peer(server.tcpPort());
    peer.write(roompeer::encodeFrame("messagetype: REnterRequest enterrequest { userid: " +
                                     std::to_string(g.id) + " dubo: 1 peerid: 5 roomId: -1 matchId: 0 }"));
    ASSERT_EQ(peer.nextOf(RMessageWrapper::REnterResult).enterresult().enterresulttype(),
              protocol::REnterResult::ROOMOK);
    peer.write(roompeer::encodeFrame("messagetype: RRobotRequest robotrequest { enter: true }"));
    for (int i = 0;; ++i) {
        RMessageWrapper m = peer.next();
        ASSERT_TRUE(m.has_messagetype() && i < 2000) << "no end of the hand";
        if (m.messagetype() == RMessageWrapper::RCardEndResult) break;
    }
    ASSERT_TRUE(eventually([&] { return server.handsSettled() >= 1; }));
    tools::ServiceLink::Answer page =
        link_.get("/rest/GameService/scores?pageOffset=0&pageSize=10", "JSESSIONID=" + g.session);
    rapidjson::Document d;
    d.Parse(page.body.c_str());
    ASSERT_TRUE(d.IsObject() && d["results"].IsArray());
    long long sum = 0;
    for (const auto& e : d["results"].GetArray()) {
        EXPECT_STREQ("Doudizhu", e["name"].GetString());
        sum += e["value"].GetInt64();
    }
    EXPECT_GE(d["total"].GetInt(), 1);
    EXPECT_EQ(coins(g.id), 10000 + sum);
}

// The service dies in the middle of a hand: the chips at the table are not lost; they come back
// to the coins as they stood after the last finished hand.
TEST_F(RoomServiceTest, HoldemChipsComeBackWhenTheServiceStartsAgain) {
    Guest g = loginGuest(link_);
    tools::HoldemRoomServer::Options o;
    o.seed = 2;
    o.thinkMs = 0;
    o.streetMs = 0;
    o.handPauseMs = 0;
    o.turnTimeoutMs = 0;  // the table waits for the player
    o.robotsAlwaysCall = true;
    tools::HoldemRoomServer server(link_.hooks("Hold'em"), o);
    ASSERT_TRUE(server.start());
    HoldemPeer peer(server.port(), "/holdem;jsessionid=" + g.session + "?v=1");
    rapidjson::Document info = peer.nextOf(19);
    ASSERT_TRUE(info.HasMember("4"));
    ASSERT_EQ(info["4"].GetInt(), 1);
    EXPECT_EQ(coins(g.id), 8000);

    // the first hand: the player calls to the end
    long long after = -1;
    while (after < 0) {
        rapidjson::Document d = peer.nextOf(-1);
        ASSERT_TRUE(d.HasMember("7"));
        const int type = d["7"].GetInt();
        if (type == 1 && d["2"].GetInt64() == g.id) peer.write("{\"19\":0,\"7\":2,\"18\":1}");
        if (type == 17)
            for (const auto& pot : d["37"].GetArray())
                for (const auto& e : pot.GetArray())
                    if (e["2"].GetInt64() == g.id) after = e["10"].GetInt64();
    }
    ASSERT_NE(after, 2000);  // the hand changed the chips
    // the second hand waits on the player's turn, with the blinds in
    for (;;) {
        rapidjson::Document d = peer.nextOf(-1);
        ASSERT_TRUE(d.HasMember("7"));
        if (d["7"].GetInt() == 1 && d["2"].GetInt64() == g.id) break;
    }
    EXPECT_EQ(coins(g.id), 8000);  // the chips are still at the table

    service_.reset();  // the service stops: nothing gives the chips back now
    startService();
    EXPECT_EQ(coins(g.id), 8000 + after);
    server.stop();
}

// gh_rooms --service: a program of its own that reaches the service over HTTP.
class RoomsProgram {
  public:
    RoomsProgram(const std::vector<std::string>& args, const std::string& key) {
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("GH_ROOM_KEY=", 0) != 0) env.push_back(*e);
        if (!key.empty()) env.push_back("GH_ROOM_KEY=" + key);
        std::vector<char*> argv{const_cast<char*>(GH_ROOMS_PROGRAM)}, envp;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, GH_ROOMS_PROGRAM, &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        out_ = out[0];
    }
    ~RoomsProgram() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            wait();
        }
        if (out_ >= 0) ::close(out_);
    }
    // The next line it prints; "" when it ends or is silent for ten seconds.
    std::string line() {
        std::string s;
        for (;;) {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0) return "";
            char c;
            if (::read(out_, &c, 1) != 1) return "";
            if (c == '\n') return s;
            s += c;
        }
    }
    int wait() {
        int status = 0;
        if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_) pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
};

TEST_F(RoomServiceTest, GhRoomsWithAServiceSettlesThroughIt) {
    Guest g = loginGuest(link_);
    // chips an earlier run left at a table
    ASSERT_TRUE(service_->moveChips(g.id, 500, 0, "Hold'em"));
    ASSERT_EQ(coins(g.id), 9500);

    RoomsProgram rooms({"--service", service_->baseUrl()}, kKey);
    const std::string ddzTcp = rooms.line(), ddzWs = rooms.line(), holdem = rooms.line();
    ASSERT_EQ(0u, holdem.rfind("ws://127.0.0.1:", 0)) << holdem;
    EXPECT_EQ(coins(g.id), 10000);  // given back when the program started

    // the hold'em table knows the player by the session and buys in from the service's coins
    const auto port = static_cast<uint16_t>(std::stoi(holdem.substr(std::string("ws://127.0.0.1:").size())));
    {
        HoldemPeer peer(port, "/holdem;jsessionid=" + g.session + "?v=1");
        rapidjson::Document buy = peer.nextOf(6);
        ASSERT_TRUE(buy.HasMember("10"));
        EXPECT_EQ(buy["2"].GetInt64(), g.id);
        EXPECT_EQ(buy["10"].GetInt64(), 2000);
        EXPECT_EQ(coins(g.id), 8000);
    }
    // leaving gives the chips back (less what a hand under way took)
    ASSERT_TRUE(eventually([&] { return coins(g.id) > 8000; }));
    EXPECT_GE(coins(g.id), 10000 - 20);
    EXPECT_LE(coins(g.id), 10000);
}

// A Doudizhu hand at gh_rooms --service on a zone with a ticket: the table takes the zone from
// the service, every seat's change has the ticket charged in it, and the player's lands in the
// service's coins.
TEST_F(RoomServiceTest, GhRoomsPlaysTheZoneTheServiceHolds) {
    Guest g = loginGuest(link_);
    const tools::ServiceZone zone = *service_->zoneById(101);
    ASSERT_GT(zone.ticketScore, 0);
    RoomsProgram rooms(
        {"--service", service_->baseUrl(), "--seed", "3", "--ddz-think-ms", "0", "--ddz-deal-ms", "0"}, kKey);
    const std::string tcp = rooms.line();
    ASSERT_EQ(0u, tcp.rfind("socket://127.0.0.1:", 0)) << tcp;
    DdzPeer peer(static_cast<uint16_t>(std::stoi(tcp.substr(std::string("socket://127.0.0.1:").size()))));
    peer.write(encodeRoomFrame(roomtest::enterRequest(g.id, zone.id)) +
               encodeRoomFrame(roomtest::robotRequest(true)));
    roomtest::DdzSeat seat;
    RMessageWrapper end;
    for (int i = 0; i < 2000 && !end.has_messagetype(); ++i) {
        RMessageWrapper m = peer.next();
        ASSERT_TRUE(m.has_messagetype()) << "no end of the hand";
        seat.see(m);
        if (m.messagetype() == RMessageWrapper::RCardEndResult) end = m;
    }
    ASSERT_TRUE(end.has_messagetype());
    ASSERT_GE(seat.me, 0);
    ASSERT_EQ(end.cardendresult().scoreend_size(), 3);
    long long results = 0;
    for (const auto& s : end.cardendresult().scoreend()) {
        const long long result = s.score() + zone.ticketScore;
        results += result;
        EXPECT_NE(result, 0);
        EXPECT_EQ(result % zone.betScore, 0) << "seat " << s.positionid();
        if (s.positionid() != seat.me) continue;
        EXPECT_EQ(s.totalscore(), coins(g.id));
        EXPECT_EQ(coins(g.id), 10000 + s.score());
    }
    EXPECT_EQ(results, 0);  // the hand's results add up to 0, the tickets on top
}

TEST_F(RoomServiceTest, GhRoomsRefusesAServiceItCannotUse) {
    struct Case {
        std::vector<std::string> args;
        std::string key;
        int exit;
    } const cases[] = {
        {{"--service", "http://127.0.0.1:1"}, kKey, 1},  // nothing listens
        {{"--service", "placeholder"}, "wrong-key", 1},  // the service refuses the key
        {{"--service", "placeholder"}, "", 2},           // no key
        {{"--service", "ftp://127.0.0.1:80"}, kKey, 2},  // not an address of the service
    };
    for (const auto& k : cases) {
        std::vector<std::string> args = k.args;
        if (args[1] == "placeholder") args[1] = service_->baseUrl();
        SCOPED_TRACE(args[1] + " " + k.key);
        RoomsProgram rooms(args, k.key);
        EXPECT_EQ("", rooms.line());
        EXPECT_EQ(k.exit, rooms.wait());
    }
}

}  // namespace
