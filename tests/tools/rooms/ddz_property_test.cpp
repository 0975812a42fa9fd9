// Many seeded Doudizhu hands against the room server over 127.0.0.1, on a classic and on a
// wild-card zone with a ticket, with the player coming back, switching auto-play and dropping
// the connection at random moments. After every step: each message is complete, each hand
// settles, the results add up to 0 once the tickets are set aside, and the coins the service
// holds follow the reported changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>

#include "tests/tools/rooms/DdzSeat.h"
#include "tests/tools/rooms/RoomTestSupport.h"
#include "tools/rooms/DdzRoomServer.h"

namespace {

using protocol::RMessageWrapper;
using roomtest::DdzPeer;
using roomtest::DdzSeat;

constexpr long long kUser = 5150;
constexpr long long kStartCoins = 1000000;
constexpr int kClassicZone = 101;
constexpr int kWildZone = 106;
constexpr long long kTicket = 50;
constexpr long long kCap = 2000;

class Player {
  public:
    Player(tools::DdzRoomServer& server, roomtest::FakeService& service, int zone, unsigned seed)
        : server_(server), service_(service), zone_(zone), rng_(seed) {
        seat_.wildTable = zone == kWildZone;
    }

    // Plays until the server has settled that many hands; a failure on a stuck table or a
    // broken invariant.
    void playHands(int hands) {
        reconnect();
        for (int step = 0; step < 20000 && server_.handsSettled() < hands; ++step) {
            RMessageWrapper m = peer_->next();
            ASSERT_TRUE(m.has_messagetype()) << "the table went quiet (step " << step << ")";
            seat_.see(m);
            check(m);
            if (::testing::Test::HasFatalFailure()) return;
            if (m.messagetype() == RMessageWrapper::RCardEndResult) {
                nextHand();
                continue;
            }
            if (chance(3)) {
                peer_->send(roomtest::robotRequest(chance(50)));
            } else if (chance(2)) {
                reconnect();
                continue;
            } else if (chance(1)) {
                peer_->send(roomtest::enterRequest(kUser, zone_));
            }
            if (seat_.due != DdzSeat::None && !chance(15)) decide();
        }
        ASSERT_GE(server_.handsSettled(), hands) << "the hands did not settle";
        badFrames_ += peer_->badFrames();
    }

    int badFrames() const { return badFrames_; }
    int settlementsSeen() const { return settlementsSeen_; }
    int outAndBack() const { return outAndBack_; }

  private:
    bool chance(int percent) { return static_cast<int>(rng_() % 100) < percent; }

    void reconnect() {
        if (peer_) {
            badFrames_ += peer_->badFrames();
            peer_->close();
        }
        peer_ = std::make_unique<DdzPeer>(server_.tcpPort());
        seat_.due = DdzSeat::None;
        peer_->send(roomtest::enterRequest(kUser, zone_));
    }

    void nextHand() {
        const int pick = static_cast<int>(rng_() % 10);
        if (pick < 6) {
            peer_->send(roomtest::enterRequest(kUser, zone_));  // the same table
        } else if (pick < 8) {
            peer_->send(roomtest::changeTableRequest(kUser));
        } else {
            reconnect();
        }
    }

    void decide() {
        switch (seat_.due) {
            case DdzSeat::Rob:
                peer_->send(seat_.robAnswer(chance(50)));
                break;
            case DdzSeat::Double:
                peer_->send(seat_.doubleAnswer(chance(30)));
                break;
            case DdzSeat::Play: {
                std::vector<int> cards = seat_.choice();
                if (!seat_.goesOut(cards) && chance(10)) cards.clear();  // a pass, where the lead cannot pass
                peer_->send(seat_.playAnswer(cards));
                if (seat_.goesOut(cards)) {
                    // back before the settlement: on the same connection or on a new one
                    ++outAndBack_;
                    if (chance(40)) {
                        peer_->send(roomtest::enterRequest(kUser, zone_));
                    } else if (chance(40)) {
                        reconnect();
                    }
                }
                break;
            }
            case DdzSeat::Select:
                peer_->send(seat_.playAnswer(seat_.readings[rng_() % seat_.readings.size()]));
                break;
            case DdzSeat::None:
                break;
        }
        seat_.due = DdzSeat::None;
    }

    void check(const RMessageWrapper& m) {
        switch (m.messagetype()) {
            case RMessageWrapper::REnterResult:
                ASSERT_EQ(m.enterresult().enterresulttype(), protocol::REnterResult::ROOMOK);
                break;
            case RMessageWrapper::RReconnectResult: {
                const protocol::RReconnectResult& r = m.reconnectresult();
                EXPECT_LE(r.mycards().card_size(), 20);
                EXPECT_EQ(r.othercardleave_size(), 2);
                break;
            }
            case RMessageWrapper::RCardEndResult: {
                ++settlementsSeen_;
                const protocol::RCardEndResult& e = m.cardendresult();
                ASSERT_EQ(e.scoreend_size(), 3);
                long long results = 0;
                for (const auto& s : e.scoreend()) {
                    const long long result = s.score() + kTicket;
                    results += result;
                    EXPECT_LE(std::llabs(result), s.positionid() == e.dzpos() ? 2 * kCap : kCap);
                    // the player's coins changed by the reported change, to the reported total
                    if (s.positionid() == seat_.me) {
                        EXPECT_TRUE(service_.changedTo(s.score(), s.totalscore()));
                    }
                }
                EXPECT_EQ(results, 0) << "the results do not add up to 0";
                bool someoneOut = false;
                for (const auto& l : e.leavecard()) someoneOut = someoneOut || l.cards_size() == 0;
                EXPECT_TRUE(someoneOut);
                break;
            }
            default:
                break;
        }
    }

    tools::DdzRoomServer& server_;
    roomtest::FakeService& service_;
    const int zone_;
    std::mt19937 rng_;
    std::unique_ptr<DdzPeer> peer_;
    DdzSeat seat_;
    int badFrames_ = 0;
    int settlementsSeen_ = 0;
    int outAndBack_ = 0;
};

TEST(DdzPropertyTest, SeededHandsWithReentriesAutoPlayAndDisconnectsAllSettleAndAddUpToZero) {
    struct Variant {
        const char* name;
        int zone;
    };
    const Variant variants[] = {{"classic", kClassicZone}, {"wild cards", kWildZone}};
    const tools::RoomZone zone = roomtest::roomZone(0, 10, kTicket, kCap);
    int seen = 0;
    int outAndBack = 0;
    for (const Variant& v : variants) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(std::string(v.name) + " seed " + std::to_string(seed));
            roomtest::FakeService service(kUser, "", kStartCoins);
            tools::RoomHooks hooks = service.hooks();
            tools::RoomZone classic = zone;
            classic.id = kClassicZone;
            tools::RoomZone wild = zone;
            wild.id = kWildZone;
            hooks.zoneById = roomtest::zoneCatalogue({{kClassicZone, classic}, {kWildZone, wild}});
            tools::DdzRoomServer::Options o;
            o.seed = seed;
            o.thinkMs = 1;
            o.dealMs = 0;
            o.turnTimeoutMs = 20;
            o.wildZones = {kWildZone};
            tools::DdzRoomServer server(hooks, o);
            ASSERT_TRUE(server.start());
            Player player(server, service, v.zone, seed * 7919 + static_cast<unsigned>(v.zone));
            player.playHands(6);
            if (HasFatalFailure()) return;
            server.stop();
            EXPECT_EQ(player.badFrames(), 0) << "incomplete messages";
            // every settled hand changed the player's coins once, by the change it reported
            const std::vector<long long> changes = service.changes();
            EXPECT_EQ(static_cast<int>(changes.size()), server.handsSettled());
            long long sum = 0;
            for (long long d : changes) sum += d;
            EXPECT_EQ(service.coins(), kStartCoins + sum);
            seen += player.settlementsSeen();
            outAndBack += player.outAndBack();
        }
    }
    // the runs took the paths they are meant to
    EXPECT_GT(seen, 0);
    EXPECT_GT(outAndBack, 0);
}

}  // namespace
