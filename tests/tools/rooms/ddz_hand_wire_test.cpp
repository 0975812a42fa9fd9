// Whole Doudizhu hands against the room server on 127.0.0.1 from a raw peer: coming back after
// the last card, auto-play switched during the own turn, the zone's ticket, stake, cap and coin
// range, and a peer that does not read its output.
#include <gtest/gtest.h>

#include <boost/beast/websocket.hpp>

#include <cstdlib>
#include <functional>
#include <memory>

#include "tests/tools/rooms/DdzSeat.h"
#include "tests/tools/rooms/RoomTestSupport.h"
#include "tools/rooms/DdzRoomServer.h"
#include "tools/rooms/RoomNet.h"

namespace {

using protocol::RMessageWrapper;
using roomtest::DdzPeer;
using roomtest::DdzSeat;

constexpr long long kUser = 77;

tools::DdzRoomServer::Options quick(unsigned seed) {
    tools::DdzRoomServer::Options o;
    o.seed = seed;
    o.thinkMs = 0;
    o.dealMs = 0;
    o.turnTimeoutMs = 0;
    return o;
}

// Answers the decision due: calls and robs, does not double, plays the seat's choice, takes
// the first reading.
void answer(DdzPeer& peer, DdzSeat& seat) {
    switch (seat.due) {
        case DdzSeat::Rob:
            peer.send(seat.robAnswer(true));
            break;
        case DdzSeat::Double:
            peer.send(seat.doubleAnswer(false));
            break;
        case DdzSeat::Play:
            peer.send(seat.playAnswer(seat.choice()));
            break;
        case DdzSeat::Select:
            peer.send(seat.playAnswer(seat.readings[0]));
            break;
        case DdzSeat::None:
            break;
    }
    seat.due = DdzSeat::None;
}

// Plays the player's side until stop says so at a decision (true), or the hand settles or the
// connection ends (false).
bool playUntil(DdzPeer& peer, DdzSeat& seat, const std::function<bool()>& stop) {
    for (int i = 0; i < 2000; ++i) {
        RMessageWrapper m = peer.next();
        if (!m.has_messagetype()) return false;
        seat.see(m);
        if (m.messagetype() == RMessageWrapper::RCardEndResult) return false;
        if (seat.due == DdzSeat::None) continue;
        if (stop()) return true;
        answer(peer, seat);
    }
    return false;
}

// The player plays the last card and, in the same write, more requests: the server takes them
// while its settlement is still due, answers the re-entry with the table as it stands (the hand
// present and empty) and settles the hand.
TEST(DdzHandWireTest, ComingBackAfterTheLastCardRebuildsAnEmptyHandAndTheHandSettles) {
    struct Case {
        const char* name;
        std::vector<RMessageWrapper> after;
    };
    const std::vector<Case> cases = {
        {"re-entry", {roomtest::enterRequest(kUser, 5)}},
        {"auto-play on, then re-entry", {roomtest::robotRequest(true), roomtest::enterRequest(kUser, 5)}},
        {"auto-play on and off, then re-entry",
         {roomtest::robotRequest(true), roomtest::robotRequest(false), roomtest::enterRequest(kUser, 5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool found = false;
        // The first seed whose deal lets the player go out first (each hand plays the same way
        // every run: the table waits for the player's turns).
        for (unsigned seed = 1; seed <= 60 && !found; ++seed) {
            tools::DdzRoomServer server(tools::RoomHooks(), quick(seed));
            ASSERT_TRUE(server.start());
            DdzPeer peer(server.tcpPort());
            DdzSeat seat;
            peer.send(roomtest::enterRequest(kUser, 5));
            std::vector<int> last;
            if (!playUntil(peer, seat, [&] {
                    if (seat.due != DdzSeat::Play) return false;
                    last = seat.choice();
                    return seat.goesOut(last);
                }))
                continue;
            found = true;
            std::string bytes = encodeRoomFrame(seat.playAnswer(last));
            for (const RMessageWrapper& m : c.after) bytes += encodeRoomFrame(m);
            ASSERT_TRUE(peer.write(bytes));
            RMessageWrapper played = peer.nextOf(RMessageWrapper::RCardActionResult);
            ASSERT_TRUE(played.has_messagetype());
            EXPECT_EQ(played.cardactionresult().positionid(), seat.me);
            EXPECT_TRUE(played.cardactionresult().end());
            RMessageWrapper back = peer.next();
            while (back.has_messagetype() && back.messagetype() != RMessageWrapper::RReconnectResult) {
                EXPECT_NE(back.messagetype(), RMessageWrapper::RCardActionResult)
                    << "a play after the last card";
                EXPECT_NE(back.messagetype(), RMessageWrapper::RCardEndResult)
                    << "settled before the re-entry";
                back = peer.next();
            }
            ASSERT_TRUE(back.has_messagetype());
            const protocol::RReconnectResult& r = back.reconnectresult();
            EXPECT_TRUE(r.has_mycards());
            EXPECT_EQ(r.mycards().card_size(), 0);
            EXPECT_EQ(r.positionid(), seat.me);
            EXPECT_FALSE(r.has_waitactionpositionid());  // nobody's turn: the settlement is due
            RMessageWrapper end = peer.nextOf(RMessageWrapper::RCardEndResult);
            ASSERT_TRUE(end.has_messagetype());
            EXPECT_EQ(server.handsSettled(), 1);
            for (const auto& l : end.cardendresult().leavecard())
                if (l.positionid() == seat.me) {
                    EXPECT_EQ(l.cards_size(), 0);
                }
            EXPECT_EQ(peer.badFrames(), 0);
            // the table goes on: the next hand is dealt
            peer.send(roomtest::enterRequest(kUser, 5));
            EXPECT_TRUE(peer.nextOf(RMessageWrapper::RBeginCardResult).has_messagetype());
        }
        EXPECT_TRUE(found) << "no seed lets the player go out first";
    }
}

// Auto-play switched during the own turn: on, the server decides the turn at once; on and off
// again, the turn is the player's with its whole time-out, no missed turn is counted, and the
// computer players' own decisions of that moment (their doubles) still come.
TEST(DdzHandWireTest, AutoPlaySwitchedDuringTheOwnTurnKeepsTheTurnTimerRight) {
    struct Case {
        const char* name;
        DdzSeat::Due turn;  // the first own turn of that kind
        bool offAgain;
        int thinkMs;
    };
    const std::vector<Case> cases = {
        {"calling, on", DdzSeat::Rob, false, 0},
        {"calling, on and off", DdzSeat::Rob, true, 0},
        // the computer players' doubles are still due when the switches arrive
        {"doubling, on", DdzSeat::Double, false, 50},
        {"doubling, on and off", DdzSeat::Double, true, 50},
        {"play, on", DdzSeat::Play, false, 0},
        {"play, on and off", DdzSeat::Play, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tools::DdzRoomServer::Options o = quick(4);
        o.thinkMs = c.thinkMs;
        o.turnTimeoutMs = 60000;
        tools::DdzRoomServer server(tools::RoomHooks(), o);
        ASSERT_TRUE(server.start());
        DdzPeer peer(server.tcpPort());
        DdzSeat seat;
        peer.send(roomtest::enterRequest(kUser, 5));
        ASSERT_TRUE(playUntil(peer, seat, [&] { return seat.due == c.turn; }));
        const auto isMine = [&](const RMessageWrapper& m) {
            switch (m.messagetype()) {
                case RMessageWrapper::RRobActionResult:
                    return m.robactionresult().positionid() == seat.me;
                case RMessageWrapper::RDoubleResult:
                    return m.doubleresult().positionid() == seat.me;
                case RMessageWrapper::RCardActionResult:
                    return m.cardactionresult().positionid() == seat.me;
                default:
                    return false;
            }
        };
        std::string toggles = encodeRoomFrame(roomtest::robotRequest(true));
        if (c.offAgain) toggles += encodeRoomFrame(roomtest::robotRequest(false));
        // the chat comes back once the server has taken the switches
        toggles += encodeRoomFrame(roomtest::chatRequest(kUser, 3));
        ASSERT_TRUE(peer.write(toggles));
        int notices = 0;
        RMessageWrapper m = peer.next();
        for (; m.has_messagetype() && m.messagetype() != RMessageWrapper::RGameMessage; m = peer.next()) {
            notices += m.messagetype() == RMessageWrapper::RRobotNotify;
            EXPECT_FALSE(isMine(m)) << "decided before the switches were taken";
        }
        ASSERT_TRUE(m.has_messagetype());
        // on and off: the player's own decision is the one taken; on: the server decides
        // without being asked again
        const std::vector<int> cards = c.turn == DdzSeat::Play ? seat.choice() : std::vector<int>();
        if (c.offAgain) {
            peer.send(c.turn == DdzSeat::Rob      ? seat.robAnswer(true)
                      : c.turn == DdzSeat::Double ? seat.doubleAnswer(true)
                                                  : seat.playAnswer(cards));
        }
        for (m = peer.next(); m.has_messagetype() && !isMine(m); m = peer.next())
            notices += m.messagetype() == RMessageWrapper::RRobotNotify;
        ASSERT_TRUE(m.has_messagetype());
        if (c.offAgain && c.turn == DdzSeat::Rob) {
            EXPECT_TRUE(m.robactionresult().rob());
        }
        if (c.offAgain && c.turn == DdzSeat::Double) {
            EXPECT_TRUE(m.doubleresult().doubled());
        }
        if (c.offAgain && c.turn == DdzSeat::Play && !cards.empty()) {
            EXPECT_TRUE(tools::ddzSameCards(std::vector<int>(m.cardactionresult().cardchu().card().begin(),
                                                             m.cardactionresult().cardchu().card().end()),
                                            cards));
        }
        if (c.turn == DdzSeat::Double) {
            EXPECT_TRUE(peer.nextOf(RMessageWrapper::RDizhuChupai).has_messagetype())
                << "the computer players' doubles were lost";
        }
        EXPECT_EQ(notices, 0) << "a turn counted as missed";
        EXPECT_EQ(peer.badFrames(), 0);
    }
}

// One hand played by the server for the player (auto-play from the start); the settlement.
RMessageWrapper autoHand(DdzPeer& peer, DdzSeat& seat, int zone, bool sit = true) {
    std::string bytes;
    if (sit) bytes += encodeRoomFrame(roomtest::enterRequest(kUser, zone));
    bytes += encodeRoomFrame(roomtest::robotRequest(true));
    peer.write(bytes);
    for (int i = 0; i < 2000; ++i) {
        RMessageWrapper m = peer.next();
        if (!m.has_messagetype()) break;
        seat.see(m);
        if (m.messagetype() == RMessageWrapper::RCardEndResult) return m;
    }
    return RMessageWrapper();
}

// The zone's stake per point and cap on a farmer's result, the ticket charged to every seat
// and reported inside the net change; the hand's results add up to 0.
TEST(DdzHandWireTest, ZonesChargeTheirTicketAndApplyTheirStakeAndCap) {
    struct Case {
        const char* name;
        bool hook;
        tools::RoomZone zone;
    };
    const std::vector<Case> cases = {
        {"ticket, stake 10, cap 2000", true, roomtest::roomZone(101, 10, 50, 2000)},
        {"a cap every hand reaches", true, roomtest::roomZone(101, 1000, 10, 500)},
        {"no zone hook: the server's own stake", false, tools::RoomZone()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        roomtest::FakeService service(kUser, "", 100000);
        tools::RoomHooks hooks = service.hooks();
        if (c.hook) hooks.zoneById = roomtest::zoneCatalogue({{101, c.zone}});
        tools::DdzRoomServer server(hooks, quick(9));
        ASSERT_TRUE(server.start());
        DdzPeer peer(server.tcpPort());
        const long long ticket = c.hook ? c.zone.ticketScore : 0;
        const long long perPoint = c.hook ? c.zone.betScore : 1;
        const long long cap = c.hook ? c.zone.maxLoseScore : 1LL << 40;
        for (int hand = 0; hand < 4; ++hand) {
            SCOPED_TRACE(hand);
            DdzSeat seat;
            RMessageWrapper end = autoHand(peer, seat, 101);
            ASSERT_TRUE(end.has_messagetype());
            const protocol::RCardEndResult& e = end.cardendresult();
            ASSERT_EQ(e.scoreend_size(), 3);
            const int lord = e.dzpos();
            long long sum = 0;
            for (const auto& s : e.scoreend()) {
                const long long result = s.score() + ticket;
                sum += result;
                if (s.positionid() == seat.me) {
                    ASSERT_FALSE(service.changes().empty());
                    EXPECT_EQ(service.changes().back(), s.score());  // the net change
                    EXPECT_EQ(s.totalscore(), service.coins());
                }
                if (s.positionid() == lord) continue;
                const long long full = static_cast<long long>(e.bet()) * perPoint *
                                       (seat.doubled[static_cast<size_t>(s.positionid())] ? 2 : 1) *
                                       (seat.doubled[static_cast<size_t>(lord)] ? 2 : 1);
                EXPECT_EQ(std::llabs(result), std::min(full, cap)) << "seat " << s.positionid();
            }
            EXPECT_EQ(sum, 0);
            EXPECT_EQ(peer.badFrames(), 0);
        }
        long long changed = 0;
        for (long long d : service.changes()) changed += d;
        EXPECT_EQ(service.coins(), 100000 + changed);
    }
}

// A player whose coins are outside the zone's range is refused with the range's own answer,
// at the first hand and at any later one; the connection stays and may sit down again.
TEST(DdzHandWireTest, TheZonesCoinRangeRefusesPlayersOutsideIt) {
    using R = protocol::REnterResult;
    struct Case {
        const char* name;
        long long coins;
        tools::RoomZone zone;
        R::REnterResultType expected;
    };
    const std::vector<Case> cases = {
        {"below the minimum", 4999, roomtest::roomZone(102, 20, 100, 4000, 5000, 0), R::ROOMLOWSCORE},
        {"at the minimum", 5000, roomtest::roomZone(102, 20, 100, 4000, 5000, 0), R::ROOMOK},
        {"above the maximum", 9001, roomtest::roomZone(104, 10, 50, 2000, 0, 9000), R::ROOMHIGHTSCORE},
        {"at the maximum", 9000, roomtest::roomZone(104, 10, 50, 2000, 0, 9000), R::ROOMOK},
        {"no maximum", 1LL << 40, roomtest::roomZone(101, 10, 50, 2000, 0, 0), R::ROOMOK},
        {"not the ticket", 49, roomtest::roomZone(101, 10, 50, 2000, 0, 0), R::ROOMLOWSCORE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        roomtest::FakeService service(kUser, "", c.coins);
        tools::RoomHooks hooks = service.hooks();
        hooks.zoneById = roomtest::zoneCatalogue({{c.zone.id, c.zone}});
        tools::DdzRoomServer server(hooks, quick(5));
        ASSERT_TRUE(server.start());
        DdzPeer peer(server.tcpPort());
        peer.send(roomtest::enterRequest(kUser, c.zone.id));
        RMessageWrapper m = peer.nextOf(RMessageWrapper::REnterResult);
        ASSERT_TRUE(m.has_messagetype());
        EXPECT_EQ(m.enterresult().enterresulttype(), c.expected);
        if (c.expected != R::ROOMOK) {
            // nothing is dealt; with coins in range the same connection sits down
            service.setCoins(c.zone.minScore + c.zone.ticketScore);
            peer.send(roomtest::enterRequest(kUser, c.zone.id));
            m = peer.next();
            ASSERT_TRUE(m.has_messagetype());
            EXPECT_EQ(m.messagetype(), RMessageWrapper::REnterResult);
            EXPECT_EQ(m.enterresult().enterresulttype(), R::ROOMOK);
        }
    }

    // coins that leave the range between hands: the next hand is refused
    roomtest::FakeService service(kUser, "", 50000);
    tools::RoomHooks hooks = service.hooks();
    hooks.zoneById = roomtest::zoneCatalogue({{102, roomtest::roomZone(102, 20, 100, 4000, 5000, 0)}});
    tools::DdzRoomServer server(hooks, quick(5));
    ASSERT_TRUE(server.start());
    DdzPeer peer(server.tcpPort());
    DdzSeat seat;
    ASSERT_TRUE(autoHand(peer, seat, 102).has_messagetype());
    service.setCoins(3000);
    peer.send(roomtest::enterRequest(kUser, 102));
    RMessageWrapper m = peer.nextOf(RMessageWrapper::REnterResult);
    EXPECT_EQ(m.enterresult().enterresulttype(), R::ROOMLOWSCORE);
    EXPECT_EQ(server.handsSettled(), 1);
}

// A peer that floods the table with chat and never reads is dropped once its output piles up;
// another player's hand goes on.
// Floods the server's WebSocket with chat frames, one binary message each batch, without
// reading; the bytes written before the server ended the connection.
size_t floodWebSocket(uint16_t port, const std::string& enter, const std::string& batch, size_t limit) {
    namespace ws = boost::beast::websocket;
    boost::asio::io_context io;
    ws::stream<boost::asio::ip::tcp::socket> socket(io);
    socket.next_layer().connect({boost::asio::ip::make_address("127.0.0.1"), port});
    socket.handshake("127.0.0.1", "/room");
    socket.binary(true);
    boost::system::error_code ec;
    socket.write(boost::asio::buffer(enter), ec);
    size_t written = 0;
    while (!ec && written < limit) {
        socket.write(boost::asio::buffer(batch), ec);
        if (!ec) written += batch.size();
    }
    return written;
}

TEST(DdzHandWireTest, APeerThatDoesNotReadIsDroppedAndTheOthersPlayOn) {
    for (const bool webSocket : {false, true}) {
        SCOPED_TRACE(webSocket ? "WebSocket" : "TCP");
        tools::DdzRoomServer server(tools::RoomHooks(), quick(6));
        ASSERT_TRUE(server.start());
        DdzPeer other(server.tcpPort());
        other.send(roomtest::enterRequest(78, 5));
        ASSERT_TRUE(other.nextOf(RMessageWrapper::RBeginCardResult).has_messagetype());

        std::string batch;
        const std::string chat = encodeRoomFrame(roomtest::chatRequest(kUser, 2));
        while (batch.size() < 64 * 1024) batch += chat;
        const std::string enter = encodeRoomFrame(roomtest::enterRequest(kUser, 5));
        const size_t limit = 32u << 20;
        if (webSocket) {
            EXPECT_LT(floodWebSocket(server.wsPort(), enter, batch, limit), limit)
                << "the flood was taken whole";
        } else {
            DdzPeer flood(server.tcpPort());
            ASSERT_TRUE(flood.write(enter));
            size_t written = 0;
            while (written < limit && flood.write(batch)) written += batch.size();
            EXPECT_LT(written, limit) << "the flood was taken whole";
            EXPECT_TRUE(flood.closedByServer());
        }

        DdzSeat seat;
        RMessageWrapper end = autoHand(other, seat, 5, false);
        EXPECT_TRUE(end.has_messagetype());
        EXPECT_EQ(other.badFrames(), 0);
    }
}

}  // namespace
