// The room servers against raw peers on 127.0.0.1: what they answer, and that a bad message
// neither stops them nor reaches the game.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "modules/ddz_classes/protocol/RoomFrameReader.h"
#include "modules/ddz_classes/protocol/RoomMessage.pb.h"
#include "tools/room_peer/RoomPeer.h"
#include "tools/rooms/DdzRoomServer.h"
#include "tools/rooms/HoldemRoomServer.h"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;
using protocol::RMessageWrapper;

void readTimeout(tcp::socket& s, int seconds) {
    timeval tv{seconds, 0};
    setsockopt(s.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

// A plain TCP peer of the Doudizhu server.
class DdzPeer {
  public:
    explicit DdzPeer(uint16_t port) : socket_(io_) {
        socket_.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
        readTimeout(socket_, 5);
    }
    void write(const std::string& bytes) { net::write(socket_, net::buffer(bytes)); }
    // The next envelope; type 0 (a default envelope) when the server closed or went quiet.
    RMessageWrapper next() {
        while (frames_.empty()) {
            char buf[4096];
            beast::error_code ec;
            size_t n = socket_.read_some(net::buffer(buf), ec);
            if (ec || n == 0) return RMessageWrapper();
            reader_.feed(buf, n, [&](const uint8_t* b, size_t len) {
                RMessageWrapper m;
                m.ParseFromArray(b, static_cast<int>(len));
                frames_.push_back(m);
            });
        }
        RMessageWrapper m = frames_.front();
        frames_.erase(frames_.begin());
        return m;
    }
    RMessageWrapper nextOf(RMessageWrapper::RMessageType type) {
        for (int i = 0; i < 50; ++i) {
            RMessageWrapper m = next();
            if (!m.has_messagetype() || m.messagetype() == type) return m;
        }
        return RMessageWrapper();
    }
    bool closedByServer() {
        char c;
        beast::error_code ec;
        for (;;) {
            socket_.read_some(net::buffer(&c, 1), ec);
            if (ec) return ec == net::error::eof || ec == net::error::connection_reset;
        }
    }

  private:
    net::io_context io_;
    tcp::socket socket_;
    RoomFrameReader reader_;
    std::vector<RMessageWrapper> frames_;
};

tools::DdzRoomServer::Options quick() {
    tools::DdzRoomServer::Options o;
    o.seed = 3;
    o.thinkMs = 0;
    o.dealMs = 0;
    o.turnTimeoutMs = 0;
    return o;
}

const char* kEnter =
    "messagetype: REnterRequest enterrequest { userid: 77 dubo: 1 peerid: 5 roomId: -1 matchId: 0 }";

TEST(DdzWireTest, BadFramesAreSkippedAndTheNextFrameIsServed) {
    tools::DdzRoomServer server(tools::RoomHooks(), quick());
    ASSERT_TRUE(server.start());
    DdzPeer peer(server.tcpPort());
    // a body that does not parse, an empty frame, a play before sitting down, then the enter
    // request; split inside its prefix and body
    std::string enter = roompeer::encodeFrame(kEnter);
    peer.write(std::string("\x03\xff\xff\xff", 4) + std::string("\x00", 1) +
               roompeer::encodeFrame("messagetype: RCardRequest cardrequest { positionid: 0 tableid: 1 "
                                     "cardrequesttype: CARD_PASS }") +
               enter.substr(0, 1));
    peer.write(enter.substr(1, 5));
    peer.write(enter.substr(6));
    RMessageWrapper m = peer.nextOf(RMessageWrapper::REnterResult);
    ASSERT_EQ(m.messagetype(), RMessageWrapper::REnterResult);
    const protocol::REnterResult& r = m.enterresult();
    EXPECT_EQ(r.enterresulttype(), protocol::REnterResult::ROOMOK);
    EXPECT_EQ(r.userid(), 77);
    EXPECT_EQ(r.dubo(), 1);
    ASSERT_EQ(r.otherplayer().player_size(), 2);
    for (const auto& p : r.otherplayer().player()) EXPECT_NE(p.positionid(), r.positionid());
    RMessageWrapper deal = peer.nextOf(RMessageWrapper::RBeginCardResult);
    ASSERT_EQ(deal.messagetype(), RMessageWrapper::RBeginCardResult);
    EXPECT_EQ(deal.begincardresult().cards_size(), 17);
    EXPECT_EQ(deal.begincardresult().positionid(), r.positionid());
}

TEST(DdzWireTest, ABrokenStreamClosesThatConnectionOnly) {
    tools::DdzRoomServer server(tools::RoomHooks(), quick());
    ASSERT_TRUE(server.start());
    DdzPeer broken(server.tcpPort());
    broken.write(std::string("\xff\xff\xff\xff\x0f", 5));  // a prefix past the frame limit
    EXPECT_TRUE(broken.closedByServer());
    DdzPeer good(server.tcpPort());
    good.write(roompeer::encodeFrame(kEnter));
    EXPECT_EQ(good.nextOf(RMessageWrapper::REnterResult).enterresult().enterresulttype(),
              protocol::REnterResult::ROOMOK);
}

TEST(DdzWireTest, CallingFollowsTheSeatsAndIgnoresDecisionsOutOfTurn) {
    tools::DdzRoomServer server(tools::RoomHooks(), quick());
    ASSERT_TRUE(server.start());
    DdzPeer peer(server.tcpPort());
    peer.write(roompeer::encodeFrame(kEnter));
    RMessageWrapper entered = peer.nextOf(RMessageWrapper::REnterResult);
    const int me = entered.enterresult().positionid();
    const int table = entered.enterresult().tableid();
    ASSERT_EQ(peer.nextOf(RMessageWrapper::RBeginCardResult).messagetype(),
              RMessageWrapper::RBeginCardResult);
    auto rob = [&](int seat, int tableId) {
        peer.write(roompeer::encodeFrame(
            "messagetype: RRobRequest robrequest { positionid: " + std::to_string(seat) +
            " tableid: " + std::to_string(tableId) + " rob: true }"));
    };
    // another seat's decision and a wrong table are ignored
    rob((me + 1) % 3, table);
    rob(me, table + 50);
    int expected = 0;
    for (int decisions = 0; decisions < 4; ++decisions) {
        if (expected == me) rob(me, table);
        RMessageWrapper m = peer.next();
        while (m.has_messagetype() && m.messagetype() != RMessageWrapper::RRobActionResult &&
               m.messagetype() != RMessageWrapper::RRobEndResult)
            m = peer.next();
        ASSERT_TRUE(m.has_messagetype());
        if (m.messagetype() == RMessageWrapper::RRobEndResult) break;
        EXPECT_EQ(m.robactionresult().positionid(), expected);  // seat 0 first, then in turn
        if (m.robactionresult().positionid() == me) {
            EXPECT_TRUE(m.robactionresult().rob());
        }
        if (m.robactionresult().isend()) break;
        expected = (expected + 1) % 3;
    }
    RMessageWrapper end = peer.nextOf(RMessageWrapper::RRobEndResult);
    ASSERT_EQ(end.messagetype(), RMessageWrapper::RRobEndResult);
    EXPECT_EQ(end.robendresult().robendtype(), protocol::RRobEndResult::ROB_OK);
    EXPECT_EQ(end.robendresult().dipai().card_size(), 3);
    EXPECT_FALSE(end.robendresult().has_laizi());  // zone 5 plays the classic rules
}

// A WebSocket peer of the hold'em server.
class HoldemPeer {
  public:
    HoldemPeer(uint16_t port, const std::string& target) : ws_(io_) {
        tcp::socket& s = ws_.next_layer();
        s.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
        readTimeout(s, 5);
        ws_.handshake("127.0.0.1", target);
        ws_.text(true);
    }
    void write(const std::string& text) { ws_.write(net::buffer(text)); }
    // The next message of that type (its parsed body); an empty object when the connection ends.
    rapidjson::Document nextOf(int type) {
        for (int i = 0; i < 200; ++i) {
            beast::flat_buffer b;
            beast::error_code ec;
            ws_.read(b, ec);
            rapidjson::Document d;
            if (ec) {
                d.SetObject();
                return d;
            }
            std::string text = beast::buffers_to_string(b.data());
            d.Parse(text.c_str());
            if (d.IsObject() && d.HasMember("7") && d["7"].IsInt() && d["7"].GetInt() == type) return d;
        }
        rapidjson::Document d;
        d.SetObject();
        return d;
    }

  private:
    net::io_context io_;
    beast::websocket::stream<tcp::socket> ws_;
};

tools::HoldemRoomServer::Options quickHoldem() {
    tools::HoldemRoomServer::Options o;
    o.seed = 2;
    o.thinkMs = 0;
    o.streetMs = 0;
    o.handPauseMs = 0;
    o.turnTimeoutMs = 0;
    return o;
}

TEST(HoldemWireTest, SeatsTheSessionsPlayerAndShrugsOffBadMessages) {
    tools::HoldemRoomServer server(tools::RoomHooks(), quickHoldem());
    ASSERT_TRUE(server.start());
    HoldemPeer peer(server.port(), "/game/DZPokerSocketBean;jsessionid=42?v=1");
    rapidjson::Document info = peer.nextOf(19);
    ASSERT_TRUE(info.HasMember("4"));
    EXPECT_EQ(info["4"].GetInt(), 1);
    EXPECT_EQ(info["44"].GetInt(), 6);
    EXPECT_EQ(info["33"].GetInt(), 5);
    EXPECT_EQ(info["34"].GetInt(), 20);
    EXPECT_EQ(info["9"].Size(), 4u);  // the computer players
    rapidjson::Document buy = peer.nextOf(6);
    EXPECT_EQ(buy["2"].GetInt(), 42);
    EXPECT_EQ(buy["10"].GetInt(), 2000);
    EXPECT_EQ(server.coinsOf(42), 8000);
    for (const char* bad : {"not json", "[1,2]", "{\"7\":\"x\"}", "{\"7\":2,\"18\":9,\"19\":-5}",
                            "{\"7\":2,\"18\":0,\"19\":\"lots\"}", "{\"7\":\"8\",\"14\":999999}", "{}"})
        peer.write(bad);
    // the heartbeat is answered (the client's ping carries its count as text)
    peer.write("{\"7\":21,\"1\":\"1\"}");
    rapidjson::Document ping = peer.nextOf(21);
    EXPECT_TRUE(ping.HasMember("1"));
    // player information and chat come back
    peer.write("{\"7\":10,\"2\":42}");
    rapidjson::Document player = peer.nextOf(10);
    ASSERT_TRUE(player.HasMember("38"));
    EXPECT_EQ(player["2"].GetInt(), 42);
    peer.write("{\"7\":7,\"100\":0,\"103\":3,\"101\":999,\"102\":-1}");
    rapidjson::Document msg = peer.nextOf(7);
    ASSERT_TRUE(msg.HasMember("101"));
    EXPECT_EQ(msg["101"].GetInt(), 42);  // the sender is the session's player, whatever it claims
    EXPECT_EQ(msg["103"].GetInt(), 3);
}

TEST(HoldemWireTest, AnUnknownSessionIsToldAndClosed) {
    tools::RoomHooks hooks;
    hooks.userBySession = [](const std::string&) { return std::optional<tools::RoomUser>(); };
    tools::HoldemRoomServer server(hooks, quickHoldem());
    ASSERT_TRUE(server.start());
    HoldemPeer peer(server.port(), "/game/DZPokerSocketBean;jsessionid=nobody?v=1");
    rapidjson::Document alert = peer.nextOf(23);
    ASSERT_TRUE(alert.HasMember("35"));
    EXPECT_FALSE(peer.nextOf(19).HasMember("7"));  // closed: no room information
}

}  // namespace
