#include "tools/rooms/DdzRoomServer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <vector>

#include "modules/ddz_classes/CardRules.h"
#include "modules/ddz_classes/protocol/RoomFrameReader.h"
#include "modules/ddz_classes/protocol/RoomFrameWriter.h"
#include "modules/ddz_classes/protocol/RoomMessage.pb.h"
#include "tools/rooms/DdzRules.h"
#include "tools/rooms/RoomNet.h"

namespace tools {

using protocol::RMessageWrapper;
using ms = std::chrono::milliseconds;

namespace {

// One place at a table. It outlives a single hand, so wins, total and coins add up for as long as
// the table exists.
struct Seat {
    long long userId = 0;
    std::string nickname;
    int sex = 0;
    // A working copy of the player's coins: seatAndDeal refreshes the human's before each hand and
    // applyCoins updates it after.
    long long coins = 0;
    long long wins = 0;
    long long total = 0;
    bool robot = true;
    int conn = -1;  // the human's connection; -1 while away
    // Set by the client's request or by a missed turn, and cleared when the player reconnects
    // during a hand.
    bool autoPlay = false;
};

// An entry of the play log, which sendReconnect reads to show the last two actions.
struct CardAction {
    int seat = -1;
    std::vector<int> cards;  // empty: a pass
};

// A hand moves through these in order and settle returns it to Waiting. When nobody calls, the
// phase stays Calling and deal starts over.
enum class Phase { Waiting, Calling, Doubling, Playing };

struct Table {
    int id = 0;
    bool wild = false;
    int stake = 1;                 // the enter request's multiple
    int showStake = 1;             // the show-cards multiple chosen during the deal
    std::optional<RoomZone> zone;  // the zone's stake, ticket, cap and coin range
    std::array<Seat, 3> seats;
    int human = 0;
    Phase phase = Phase::Waiting;
    unsigned token = 0;     // changes with every turn; timers of an older turn do nothing
    bool stepping = false;  // a step of the table's own (the end of calling, the settlement) is due
    unsigned deals = 0;     // counts the deals
    std::array<std::vector<int>, 3> hands;
    std::vector<int> bottom;
    int wildCode = 0;
    // Calling.
    int turn = 0;
    int firstCaller = -1;
    int landlord = -1;
    int robs = 0;
    int decisions = 0;
    std::vector<std::pair<int, bool>> robLog;
    int bottomBet = 1;
    // Doubling.
    std::array<int, 3> doubled{{-1, -1, -1}};
    // Play.
    int lastSeat = -1;
    SPaiType lastType;
    std::vector<int> lastCards;
    std::vector<CardAction> cardLog;
    std::array<int, 3> plays{{0, 0, 0}};
    int bombs = 0;
    std::vector<DdzReading> pending;  // readings offered to the human

    // Whose decision the table waits for; during doubling the human's until it is made (the
    // computer players decide on their own timer); -1 between hands and while a step of the
    // table's own is due.
    int turnSeat() const {
        if (phase == Phase::Waiting || stepping) return -1;
        if (phase == Phase::Doubling && doubled[turn] >= 0) return -1;
        return turn;
    }
};

// State of one connection. The reader keeps its place between reads, so a frame may arrive in
// several pieces.
struct Link {
    RoomFrameReader reader;
    long long userId = 0;
    bool entered = false;
};

// The most a farmer's result can reach, so that the landlord's (twice that) stays within the
// settlement's 32-bit score.
constexpr long long kMaxPair = 1LL << 29;

const char* const kRobotNames[] = {"Ann", "Bob", "Cai", "Dan", "Eve", "Fay", "Gus", "Hal"};

}  // namespace

class DdzRoomServer::Impl {
  public:
    Impl(RoomHooks hooks, Options options)
        : hooks_(std::move(hooks)),
          options_(std::move(options)),
          rng_(seedOrClock(options_.seed)),
          net_(RoomNet::Handler{[this](int c, const std::string& t) { onOpen(c, t); },
                                [this](int c, const std::string& d) { onData(c, d); },
                                [this](int c) { onClose(c); }},
                 hooks_.clock) {}

    bool start(uint16_t tcp, uint16_t ws) {
        // Both listeners are opened before the net starts, and a port of 0 from either one counts
        // as failure.
        tcpPort_ = net_.listenTcp(tcp);
        wsPort_ = net_.listenWs(ws, false);
        if (tcpPort_ == 0 || wsPort_ == 0) return false;
        net_.start();
        return true;
    }
    void stop() { net_.stop(); }

    uint16_t tcpPort_ = 0;
    uint16_t wsPort_ = 0;
    std::atomic<int> settled_{0};
    // Guards coins_, which the public coinsOf reads while hands may be settling.
    mutable std::mutex coinsLock_;
    std::map<long long, long long> coins_;  // users the hooks do not keep

  private:
    // ---- connections ----

    void onOpen(int conn, const std::string&) { links_[conn] = Link(); }

    void onData(int conn, const std::string& bytes) {
        auto it = links_.find(conn);
        if (it == links_.end()) return;
        std::vector<std::string> bodies;
        // Bodies are copied out first and handled after feed returns, so no message is handled
        // while the reader inside the link is still at work.
        bool ok = it->second.reader.feed(bytes.data(), bytes.size(), [&](const uint8_t* b, size_t n) {
            bodies.emplace_back(reinterpret_cast<const char*>(b), n);
        });
        for (const std::string& body : bodies) {
            RMessageWrapper m;
            if (!m.ParseFromString(body)) {
                std::fprintf(stderr, "ddz room: a frame that does not parse, skipped\n");
                continue;
            }
            // Handling an earlier message may have removed this connection, and onMessage would
            // create a fresh link for it through links_[conn].
            if (!links_.count(conn)) return;
            onMessage(conn, m);
        }
        // A stream the reader rejects cannot be followed further, so the connection is closed, but
        // only after the frames completed before that point were handled.
        if (!ok) net_.close(conn);
    }

    void onClose(int conn) {
        auto it = links_.find(conn);
        if (it == links_.end()) return;
        // A link that never entered, or that lost its seat to a newer connection, counts as user 0
        // and leaves every table alone.
        long long user = it->second.entered ? it->second.userId : 0;
        links_.erase(it);
        auto t = userTable_.find(user);
        if (user == 0 || t == userTable_.end()) return;
        Table* table = tableOf(t->second);
        if (!table) return;
        Seat& s = table->seats[table->human];
        // The seat may already belong to a newer connection of the same user; the close of the old
        // one must not mark the player as away.
        if (s.conn != conn) return;
        s.conn = -1;
        // Away during a hand: the seat waits for the player's return, each of its turns up to
        // the turn's time-out.
        if (table->phase == Phase::Waiting) dropTable(table->id);
    }

    void send(int conn, const RMessageWrapper& m) {
        if (conn < 0) return;
        std::string missing;
        std::string frame = encodeRoomFrame(m, &missing);
        if (frame.empty()) {
            std::fprintf(stderr, "ddz room: error: message %d incomplete, not sent: %s\n",
                         static_cast<int>(m.messagetype()), missing.c_str());
            return;
        }
        net_.send(conn, frame);
    }
    void toHuman(Table& t, const RMessageWrapper& m) { send(t.seats[t.human].conn, m); }

    // ---- messages from the client ----

    void onMessage(int conn, const RMessageWrapper& m) {
        Link& link = links_[conn];
        switch (m.messagetype()) {
            case RMessageWrapper::REnterRequest:
                onEnter(conn, m.enterrequest());
                return;
            case RMessageWrapper::RChangeTable:
                if (link.entered && m.changetable().userid() == link.userId) onChangeTable(conn);
                return;
            default:
                break;
        }
        if (!link.entered) return;
        auto ut = userTable_.find(link.userId);
        Table* t = ut == userTable_.end() ? nullptr : tableOf(ut->second);
        if (!t || t->seats[t->human].conn != conn) return;
        const int me = t->human;
        switch (m.messagetype()) {
            case RMessageWrapper::RRobRequest:
                if (m.robrequest().positionid() == me && m.robrequest().tableid() == t->id &&
                    t->phase == Phase::Calling && t->turnSeat() == me)
                    decideRob(*t, me, m.robrequest().rob());
                break;
            case RMessageWrapper::RDouble:
                if (m.doublerequest().positionid() == me && m.doublerequest().tableid() == t->id &&
                    t->phase == Phase::Doubling && t->doubled[me] < 0)
                    decideDouble(*t, me, m.doublerequest().doubled());
                break;
            case RMessageWrapper::RDubo:
                onShowStake(*t, m.duborequest());
                break;
            case RMessageWrapper::RCardRequest:
                if (m.cardrequest().positionid() == me && m.cardrequest().tableid() == t->id &&
                    t->phase == Phase::Playing && t->turnSeat() == me)
                    onCardRequest(*t, m.cardrequest());
                break;
            case RMessageWrapper::RRobotRequest: {
                Seat& s = t->seats[me];
                if (s.autoPlay == m.robotrequest().enter()) break;
                s.autoPlay = m.robotrequest().enter();
                // The turn's timer follows: in auto-play the turn is played after the computer
                // players' pause; taken back, the turn's whole time-out runs again.
                if (t->turnSeat() == me) nextTurn(*t, -1);
                break;
            }
            case RMessageWrapper::RGameMessage:
                onChat(*t, m.gamemessage());
                break;
            default:
                break;
        }
    }

    // Three outcomes for a known user: during a hand the seat is taken over, between hands the
    // same connection gets the next deal at its table, and any other connection gets a new table
    // in place of the waiting one.
    void onEnter(int conn, const protocol::REnterRequest& req) {
        Link& link = links_[conn];
        // A connection stays with the user it first entered as.
        if (link.entered && link.userId != req.userid()) return;
        const long long user = req.userid();
        if (user <= 0) {
            RMessageWrapper m;
            m.set_messagetype(RMessageWrapper::REnterResult);
            m.mutable_enterresult()->set_enterresulttype(protocol::REnterResult::ROOMERROR);
            send(conn, m);
            return;
        }
        // Brought into 1 to 5: a request of 0 plays at 1, a request of 9 at 5.
        int stake = std::max(1, std::min(5, req.dubo()));
        auto ut = userTable_.find(user);
        if (ut != userTable_.end()) {
            Table* t = tableOf(ut->second);
            if (t && t->phase != Phase::Waiting) {
                // Back during a hand: the old connection (if any) gives way to this one.
                int old = t->seats[t->human].conn;
                if (old >= 0 && old != conn) {
                    // Cleared before the close, so that onClose treats the old link as nobody's.
                    // The seat still names the old connection at this point and would otherwise be
                    // marked away.
                    links_[old].entered = false;
                    net_.close(old);
                }
                link.entered = true;
                link.userId = user;
                t->seats[t->human].conn = conn;
                // The table comes back without auto-play: the player plays again.
                t->seats[t->human].autoPlay = false;
                // The snapshot goes out before the steps below, whose own messages build on the
                // state it describes.
                sendReconnect(*t);
                // The table asks no double of a returning player: it is taken as declined.
                if (t->phase == Phase::Doubling && t->doubled[t->human] < 0) {
                    decideDouble(*t, t->human, false);
                } else if (t->turnSeat() == t->human) {
                    nextTurn(*t, -1);  // the turn's time-out starts again
                }
                return;
            }
            if (t && t->seats[t->human].conn == conn) {
                // The next hand at the same table.
                t->stake = stake;
                seatAndDeal(*t, conn);
                return;
            }
            if (t) dropTable(t->id);
        }
        link.entered = true;
        link.userId = user;
        // The request's peerid serves as the zone, which decides whether the table plays with a
        // wild card.
        Table& t = newTable(conn, user, req.peerid());
        t.stake = stake;
        seatAndDeal(t, conn);
    }

    // The zone's coin range: a player outside it is told so and leaves the table.
    bool admits(Table& t, int conn) {
        if (!t.zone) return true;
        const long long coins = t.seats[t.human].coins;
        // The ticket is part of what a hand needs.
        const long long least = std::max(t.zone->minScore, t.zone->ticketScore);
        protocol::REnterResult::REnterResultType refusal;
        if (coins < least) {
            refusal = protocol::REnterResult::ROOMLOWSCORE;
        } else if (t.zone->maxScore > 0 && coins > t.zone->maxScore) {
            refusal = protocol::REnterResult::ROOMHIGHTSCORE;
        } else {
            return true;
        }
        RMessageWrapper m;
        m.set_messagetype(RMessageWrapper::REnterResult);
        m.mutable_enterresult()->set_enterresulttype(refusal);
        m.mutable_enterresult()->set_userid(t.seats[t.human].userId);
        send(conn, m);
        links_[conn].entered = false;
        dropTable(t.id);
        return false;
    }

    void onChangeTable(int conn) {
        Link& link = links_[conn];
        auto ut = userTable_.find(link.userId);
        int zone = 0;
        if (ut != userTable_.end()) {
            Table* t = tableOf(ut->second);
            if (t && t->phase != Phase::Waiting) return;  // not during a hand
            if (t) {
                // The zone has to be read before dropTable erases it; the new table is opened in
                // the same zone.
                zone = zoneOf_[t->id];
                dropTable(t->id);
            }
        }
        Table& t = newTable(conn, link.userId, zone);
        // A changed table starts at the lowest stake, whatever the old one was played for.
        t.stake = 1;
        seatAndDeal(t, conn);
    }

    void onShowStake(Table& t, const protocol::RDubo& d) {
        // One choice per hand: deal sets showStake to 1 and an accepted value is at least 2, so a
        // second request is turned away here.
        if (d.positionid() != t.human || d.tableid() != t.id || t.showStake != 1) return;
        // Offered while the cards are dealt; taken until the landlord is known.
        if (t.phase != Phase::Calling || d.dubo() < 2 || d.dubo() > 4) return;
        t.showStake = d.dubo();
        RMessageWrapper m;
        m.set_messagetype(RMessageWrapper::RDuboResult);
        m.mutable_duboresult()->set_dubo(d.dubo());
        toHuman(t, m);
    }

    void onChat(Table& t, const protocol::RGameMessage& g) {
        const int idx = g.contentidx();
        // Lets through 1 to 100 and -6 to -1. Only the index is sent back, to the sender alone,
        // with the text left empty.
        if (idx == 0 || idx > 100 || idx < -6) return;
        RMessageWrapper m;
        m.set_messagetype(RMessageWrapper::RGameMessage);
        protocol::RGameMessage* out = m.mutable_gamemessage();
        out->set_userid(t.seats[t.human].userId);
        out->set_content("");
        out->set_contentidx(idx);
        out->set_gender(t.seats[t.human].sex);
        out->set_sender(t.seats[t.human].nickname);
        toHuman(t, m);
    }

    // ---- tables ----

    Table* tableOf(int id) {
        auto it = tables_.find(id);
        return it == tables_.end() ? nullptr : &it->second;
    }

    // Removes the table from all three maps together. References to it are dead afterwards, so
    // callers do this last or copy what they need first.
    void dropTable(int id) {
        Table* t = tableOf(id);
        if (!t) return;
        // Must come before the table is erased, since the user id is read from its seat.
        userTable_.erase(t->seats[t->human].userId);
        zoneOf_.erase(id);
        tables_.erase(id);
    }

    Seat humanSeat(long long user) {
        Seat s;
        s.userId = user;
        s.robot = false;
        std::optional<RoomUser> u;
        // Without a hook, or when the hook does not know the user, the player gets a made-up
        // nickname and a balance in coins_, opened with startCoins on the first visit.
        if (hooks_.userById) u = hooks_.userById(user);
        if (u) {
            s.nickname = u->nickname;
            s.sex = u->gender;
            s.coins = u->coins;
        } else {
            s.nickname = "player" + std::to_string(user);
            std::lock_guard<std::mutex> lock(coinsLock_);
            auto it = coins_.find(user);
            if (it == coins_.end()) it = coins_.emplace(user, options_.startCoins).first;
            s.coins = it->second;
        }
        return s;
    }

    Table& newTable(int conn, long long user, int zone) {
        const int id = nextTable_++;
        Table& t = tables_[id];
        t.id = id;
        t.wild = options_.wildZones.count(zone) > 0;
        if (hooks_.zoneById) t.zone = hooks_.zoneById(zone);
        zoneOf_[id] = zone;
        t.human = static_cast<int>(rng_() % 3);
        for (int i = 0; i < 3; ++i) {
            if (i == t.human) continue;
            Seat& s = t.seats[i];
            const int n = nextRobot_++;
            s.userId = 900000 + n;
            s.nickname = kRobotNames[n % 8];
            s.sex = n % 2 == 0 ? 1 : 0;
            s.coins = 20000 + static_cast<long long>(rng_() % 20000);
            s.robot = true;
        }
        t.seats[t.human] = humanSeat(user);
        t.seats[t.human].conn = conn;
        userTable_[user] = id;
        return t;
    }

    static void fillJoin(protocol::RPlayerJoin* p, const Seat& s, int seat) {
        p->set_positionid(seat);
        p->set_userid(s.userId);
        p->set_nickname(s.nickname);
        p->set_score(s.coins);
        p->set_sex(s.sex);
        p->set_wincount(s.wins);
        // The losses: 10 hands with 4 wins give 6.
        p->set_runcount(s.total - s.wins);
        p->set_totalcount(s.total);
    }

    void seatAndDeal(Table& t, int conn) {
        Seat& me = t.seats[t.human];
        if (!hooks_.userById) {
            me.coins = coinsOf(me.userId);
        } else if (auto u = hooks_.userById(me.userId)) {
            me.coins = u->coins;
        }
        if (!admits(t, conn)) return;
        RMessageWrapper m;
        m.set_messagetype(RMessageWrapper::REnterResult);
        protocol::REnterResult* r = m.mutable_enterresult();
        r->set_enterresulttype(protocol::REnterResult::ROOMOK);
        r->set_tableid(t.id);
        r->set_positionid(t.human);
        r->set_userid(me.userId);
        r->set_dubo(t.stake);
        for (int i = 0; i < 3; ++i)
            if (i != t.human) fillJoin(r->mutable_otherplayer()->add_player(), t.seats[i], i);
        send(conn, m);
        stepLater(t, options_.thinkMs, &Impl::deal);
    }

    void deal(Table& t) {
        std::vector<int> deck(54);
        for (int i = 0; i < 54; ++i) deck[i] = i + 1;
        std::shuffle(deck.begin(), deck.end(), rng_);
        for (int s = 0; s < 3; ++s) t.hands[s].assign(deck.begin() + s * 17, deck.begin() + (s + 1) * 17);
        t.bottom.assign(deck.begin() + 51, deck.end());
        t.phase = Phase::Calling;
        ++t.deals;
        t.showStake = 1;
        t.turn = 0;
        t.firstCaller = -1;
        t.landlord = -1;
        t.robs = 0;
        t.decisions = 0;
        t.robLog.clear();
        t.bottomBet = 1;
        t.wildCode = 0;
        t.doubled = {{-1, -1, -1}};
        t.lastSeat = -1;
        t.lastType = SPaiType();
        t.lastCards.clear();
        t.cardLog.clear();
        t.plays = {{0, 0, 0}};
        t.bombs = 0;
        t.pending.clear();
        RMessageWrapper m;
        m.set_messagetype(RMessageWrapper::RBeginCardResult);
        protocol::RBeginCardResult* b = m.mutable_begincardresult();
        b->set_userid(t.seats[t.human].userId);
        b->set_tableid(t.id);
        b->set_positionid(t.human);
        for (int c : t.hands[t.human]) b->add_cards(c);
        toHuman(t, m);
        ++t.token;
        // Calling starts once the client has laid the cards out.
        const int wait = timeoutFor(t);
        schedule(t, wait < 0 ? -1 : wait + options_.dealMs);
    }

    // ---- turns ----

    // The table's next step after the delay, unless something else has moved it on by then.
    void stepLater(Table& t, int delay, void (Impl::*step)(Table&)) {
        ++t.token;
        t.stepping = true;
        const int id = t.id;
        const unsigned token = t.token;
        net_.after(ms(delay), [this, id, token, step] {
            Table* tt = tableOf(id);
            if (!tt || tt->token != token) return;
            tt->stepping = false;
            (this->*step)(*tt);
        });
    }

    // Not to be called in Waiting, where turnSeat() is -1 and would index outside the seats. The
    // result -1 means that the human may think without limit.
    int timeoutFor(const Table& t) const {
        const Seat& s = t.seats[t.turnSeat()];
        if (s.robot || s.autoPlay) return options_.thinkMs;
        return options_.turnTimeoutMs > 0 ? options_.turnTimeoutMs : -1;
    }

    // Arms the current turn's timer: a computer player (or a player in auto-play) acts, a
    // human's time-out puts the human into auto-play.
    void schedule(Table& t, int delay) {
        // No timer: the turn then waits for the player's message.
        if (delay < 0) return;
        const int id = t.id;
        const unsigned token = t.token;
        net_.after(ms(delay), [this, id, token] {
            Table* tt = tableOf(id);
            if (!tt || tt->token != token) return;
            const int seat = tt->turnSeat();
            if (seat < 0) return;
            Seat& s = tt->seats[seat];
            if (!s.robot && !s.autoPlay) {
                s.autoPlay = true;
                RMessageWrapper m;
                m.set_messagetype(RMessageWrapper::RRobotNotify);
                m.mutable_robotnotify()->set_userid(s.userId);
                toHuman(*tt, m);
            }
            actFor(*tt, seat);
        });
    }

    // Ends the validity of older timers, then arms the new turn. A negative delay asks for the
    // seat's usual time-out, so t.turn and the phase must be set before the call.
    void nextTurn(Table& t, int delay) {
        ++t.token;
        schedule(t, delay >= 0 ? delay : timeoutFor(t));
    }

    void actFor(Table& t, int seat) {
        switch (t.phase) {
            case Phase::Calling:
                decideRob(t, seat, computerRob(t, seat));
                break;
            case Phase::Doubling:
                // Doubling has no order of seats, so one timer settles the computer players, a
                // player in auto-play and the seat that ran out of time. Only computer players
                // ever double here, from strength 5.
                for (int s = 0; s < 3; ++s)
                    if (t.doubled[s] < 0 && (t.seats[s].robot || t.seats[s].autoPlay || s == seat))
                        decideDouble(t, s, t.seats[s].robot && ddzHandStrength(t.hands[s], t.wildCode) >= 5);
                break;
            case Phase::Playing:
                computerPlay(t, seat);
                break;
            case Phase::Waiting:
                break;
        }
    }

    // A computer player of strength 4 calls when nobody has yet, but does not rob a caller. A
    // human in auto-play declines.
    bool computerRob(const Table& t, int seat) {
        if (!t.seats[seat].robot) return false;
        // The wild card is chosen only after calling, hence the 0.
        const int strength = ddzHandStrength(t.hands[seat], 0);
        return strength >= (t.firstCaller < 0 ? 3 : 5);
    }

    void decideRob(Table& t, int seat, bool rob) {
        t.robLog.emplace_back(seat, rob);
        ++t.decisions;
        if (rob) {
            if (t.firstCaller < 0) {
                t.firstCaller = seat;
            } else {
                ++t.robs;
            }
            // The latest claim wins, so an earlier caller loses the role unless the last word
            // takes it back.
            t.landlord = seat;
        }
        // Seats 0, 1 and 2 once each; the first caller, when that was seat 0 and someone robbed,
        // has the last word.
        bool end = false;
        if (t.decisions == 3) {
            // Seat 0 calls, seat 1 robs and seat 2 declines: three decisions and one rob, so seat
            // 0 is asked again. A yes makes it landlord with two robs, a no leaves seat 1. If seat
            // 0 had declined at first, the third answer would end it.
            end = !(t.firstCaller == 0 && t.robs > 0);
        } else if (t.decisions > 3) {
            end = true;
        }
        const int next = (seat + 1) % 3;
        RMessageWrapper m;
        m.set_messagetype(RMessageWrapper::RRobActionResult);
        protocol::RRobActionResult* r = m.mutable_robactionresult();
        r->set_positionid(seat);
        r->set_tableid(t.id);
        r->set_rob(rob);
        r->set_isend(end);
        if (!end) r->set_nextpositionid(next);
        toHuman(t, m);
        if (!end) {
            t.turn = next;
            nextTurn(t, -1);
            return;
        }
        stepLater(t, options_.thinkMs, &Impl::endCalling);
    }

    void endCalling(Table& t) {
        RMessageWrapper m;
        m.set_messagetype(RMessageWrapper::RRobEndResult);
        protocol::RRobEndResult* r = m.mutable_robendresult();
        r->set_tableid(t.id);
        if (t.landlord < 0) {
            r->set_robendtype(protocol::RRobEndResult::ROB_FAIL);
            toHuman(t, m);
            stepLater(t, options_.thinkMs, &Impl::deal);
            return;
        }
        t.bottomBet = ddzBottomMultiplier(t.bottom);
        if (t.wild) t.wildCode = ddzChooseWild(rng_());
        auto& hand = t.hands[t.landlord];
        hand.insert(hand.end(), t.bottom.begin(), t.bottom.end());
        r->set_robendtype(protocol::RRobEndResult::ROB_OK);
        r->set_robpositionid(t.landlord);
        for (int c : t.bottom) r->mutable_dipai()->add_card(c);
        if (t.wild) r->set_laizi(t.wildCode);
        r->set_bet(commonMultiple(t));
        r->set_dipaibet(t.bottomBet);
        toHuman(t, m);
        t.phase = Phase::Doubling;
        t.turn = t.human;
        nextTurn(t, -1);
        // The computer players decide at once (after their pause), whatever the human's turn
        // timer does meanwhile.
        const int id = t.id;
        const unsigned deal = t.deals;
        net_.after(ms(options_.thinkMs), [this, id, deal] {
            Table* tt = tableOf(id);
            if (!tt || tt->deals != deal || tt->phase != Phase::Doubling) return;
            for (int s = 0; s < 3; ++s)
                if (tt->doubled[s] < 0 && (tt->seats[s].robot || tt->seats[s].autoPlay))
                    decideDouble(*tt, s,
                                 tt->seats[s].robot && ddzHandStrength(tt->hands[s], tt->wildCode) >= 5);
        });
    }

    void decideDouble(Table& t, int seat, bool doubled) {
        // An answer is final. The check also covers two timers reaching the same seat.
        if (t.phase != Phase::Doubling || t.doubled[seat] >= 0) return;
        t.doubled[seat] = doubled ? 1 : 0;
        RMessageWrapper m;
        m.set_messagetype(RMessageWrapper::RDoubleResult);
        m.mutable_doubleresult()->set_positionid(seat);
        m.mutable_doubleresult()->set_doubled(doubled);
        toHuman(t, m);
        // The third answer starts play, whichever seat gives it. Until then the token is left
        // alone so that the pending timers remain good.
        for (int s = 0; s < 3; ++s)
            if (t.doubled[s] < 0) return;
        t.phase = Phase::Playing;
        t.turn = t.landlord;
        t.lastSeat = -1;
        RMessageWrapper lead;
        lead.set_messagetype(RMessageWrapper::RDizhuChupai);
        lead.mutable_dizhuchupai()->set_positionid(t.landlord);
        toHuman(t, lead);
        nextTurn(t, -1);
    }

    // True on the first play of a hand and when both others have passed. Seat 1 plays, seats 2 and
    // 0 pass, the turn is back at lastSeat 1, and any valid play may follow.
    bool leads(const Table& t) const { return t.lastSeat < 0 || t.lastSeat == t.turn; }

    void onCardRequest(Table& t, const protocol::RCardRequest& req) {
        const int me = t.human;
        if (req.cardrequesttype() == protocol::RCardRequest::CARD_PASS) {
            // A lead cannot pass (a table rebuilt on reconnection may offer it): the server
            // leads for the player, as for a refused play.
            if (leads(t)) {
                computerPlay(t, me);
            } else {
                pass(t, me);
            }
            return;
        }
        std::vector<int> cards(req.cardchu().card().begin(), req.cardchu().card().end());
        // The answer to a choice of readings: the cards as read.
        if (!t.pending.empty()) {
            std::vector<DdzReading> offered;
            // Emptied before the comparison, so an offer is good for one answer. Cards that match
            // no offered reading go through the normal check below.
            offered.swap(t.pending);
            for (const DdzReading& r : offered)
                if (ddzSameCards(r.asPlayed, cards)) return play(t, me, r);
        }
        // A null type means there is nothing to beat.
        std::vector<DdzReading> readings =
            ddzPlayableReadings(t.hands[me], cards, t.wildCode, t.wild, leads(t) ? nullptr : &t.lastType);
        if (readings.empty()) {
            // A play that does not stand, or does not beat: refused as the server's own
            // decision for the turn (a pass when following).
            std::fprintf(stderr, "ddz room: table %d refuses a play of %zu cards\n", t.id, cards.size());
            if (leads(t)) {
                computerPlay(t, me);
            } else {
                pass(t, me);
            }
            return;
        }
        if (readings.size() > 1) {
            // The turn does not move: its time-out keeps running while the player chooses, and
            // pass or play clears the offer.
            t.pending = readings;
            RMessageWrapper m;
            m.set_messagetype(RMessageWrapper::RCardTypeSelect);
            protocol::RCardTypeSelect* s = m.mutable_cardtypeselect();
            s->set_positionid(me);
            s->set_tableid(t.id);
            for (const DdzReading& r : readings) {
                protocol::RCards* c = s->add_cardchu();
                // Cards go out in pairs, the card it counts as and then the card in hand. If card
                // 7 stands for card 20, the client receives 20, 7.
                for (size_t i = 0; i < r.cards.size(); ++i) {
                    c->add_card(r.asPlayed[i]);
                    c->add_card(r.cards[i]);
                }
            }
            toHuman(t, m);
            return;
        }
        play(t, me, readings[0]);
    }

    // Chooses for computer players, for a human in auto-play, and for a human whose lead was
    // refused.
    void computerPlay(Table& t, int seat) {
        const bool lead = leads(t);
        // Farmers let each other's plays stand.
        if (!lead && t.landlord != seat && t.lastSeat != t.landlord && t.seats[seat].robot)
            return pass(t, seat);
        std::vector<int> choice =
            lead ? ddzLeadChoice(t.hands[seat], t.wildCode)
                 : ddzAnswerChoice(t.hands[seat], t.lastCards, t.lastType, t.wildCode, t.wild);
        if (!choice.empty()) {
            // The choice is checked by the same rules as a human's play, and its first reading is
            // taken.
            std::vector<DdzReading> readings =
                ddzPlayableReadings(t.hands[seat], choice, t.wildCode, t.wild, lead ? nullptr : &t.lastType);
            if (!readings.empty()) return play(t, seat, readings[0]);
        }
        if (!lead) return pass(t, seat);
        // A lead always stands: the lowest card alone.
        std::vector<int> one = {ddzLowestCard(t.hands[seat])};
        std::vector<DdzReading> readings =
            ddzPlayableReadings(t.hands[seat], one, t.wildCode, t.wild, nullptr);
        if (!readings.empty()) play(t, seat, readings[0]);
    }

    void pass(Table& t, int seat) {
        t.pending.clear();
        // lastSeat and lastType stay untouched, so the next seat still has to beat the same play.
        t.cardLog.push_back(CardAction{seat, {}});
        RMessageWrapper m;
        m.set_messagetype(RMessageWrapper::RCardActionResult);
        protocol::RCardActionResult* r = m.mutable_cardactionresult();
        r->set_positionid(seat);
        // The number of cards left, as in play.
        r->set_tableid(static_cast<int>(t.hands[seat].size()));
        r->set_cardactiontype(protocol::RCardActionResult::CARD_PASS);
        r->set_end(false);
        r->set_isfirstcard(false);
        toHuman(t, m);
        t.turn = (seat + 1) % 3;
        nextTurn(t, -1);
    }

    // Carries out a reading that has already been checked. Every card in it must be in the seat's
    // hand, because erasing the end iterator that std::find returns otherwise is undefined.
    void play(Table& t, int seat, const DdzReading& reading) {
        t.pending.clear();
        // Must be asked before lastSeat changes, or each play would look like a lead.
        const bool first = leads(t);
        auto& hand = t.hands[seat];
        for (int c : reading.cards) hand.erase(std::find(hand.begin(), hand.end(), c));
        t.lastSeat = seat;
        t.lastType = reading.type;
        t.lastCards = reading.cards;
        t.cardLog.push_back(CardAction{seat, reading.cards});
        ++t.plays[seat];
        if (ddzIsBomb(reading.type)) ++t.bombs;
        const bool end = hand.empty();
        RMessageWrapper m;
        m.set_messagetype(RMessageWrapper::RCardActionResult);
        protocol::RCardActionResult* r = m.mutable_cardactionresult();
        r->set_positionid(seat);
        // The seat's cards left (what the table shows as that player's count).
        r->set_tableid(static_cast<int>(hand.size()));
        r->set_cardactiontype(protocol::RCardActionResult::CARD_CHU);
        r->set_end(end);
        r->set_isfirstcard(first);
        for (int c : reading.cards) r->mutable_cardchu()->add_card(c);
        r->set_cardtype(ddzServerCardType(reading.type));
        toHuman(t, m);
        // The turn stays where it is after the last card; settle takes over after the pause.
        if (end) {
            stepLater(t, options_.thinkMs, &Impl::settle);
            return;
        }
        t.turn = (seat + 1) % 3;
        nextTurn(t, -1);
    }

    // ---- settlement ----

    long long commonMultiple(const Table& t) const {
        // Stake 2, show stake 3 and bottom bet 1 with one rob and one bomb give 15 * 2 * 3 * 1 =
        // 90, doubled twice to 360. The LL suffix keeps the product in 64 bits.
        long long m = 15LL * t.stake * t.showStake * t.bottomBet;
        for (int i = 0; i < t.robs + t.bombs; ++i) m *= 2;
        return m;
    }

    void settle(Table& t) {
        const int lord = t.landlord;
        const bool lordWins = t.hands[lord].empty();
        const bool spring =
            lordWins ? t.plays[(lord + 1) % 3] + t.plays[(lord + 2) % 3] == 0 : t.plays[lord] == 1;
        // The zone's stake per point, its cap on what a farmer wins or loses (the landlord,
        // playing both farmers, up to twice that) and its ticket, charged to every seat.
        const long long perPoint = t.zone ? std::max(1LL, t.zone->betScore) : options_.baseScore;
        long long cap = t.zone && t.zone->maxLoseScore > 0 ? t.zone->maxLoseScore : kMaxPair;
        cap = std::min(cap, kMaxPair);
        const long long common = commonMultiple(t) * perPoint * (spring ? 2 : 1);
        std::array<long long, 3> raw{{0, 0, 0}};
        for (int f = 0; f < 3; ++f) {
            if (f == lord) continue;
            long long pair = common * (t.doubled[f] == 1 ? 2 : 1) * (t.doubled[lord] == 1 ? 2 : 1);
            pair = std::min(pair, cap);
            raw[f] = lordWins ? -pair : pair;
            raw[lord] -= raw[f];
        }
        std::array<long long, 3> ticket{{0, 0, 0}};
        std::array<long long, 3> left{{0, 0, 0}};
        for (int s = 0; s < 3; ++s) {
            const long long coins = std::max(0LL, t.seats[s].coins);
            ticket[s] = t.zone ? std::min(coins, std::max(0LL, t.zone->ticketScore)) : 0;
            left[s] = coins - ticket[s];
        }
        // The hand's results add up to 0; the tickets come on top.
        std::array<long long, 3> delta = ddzCapLosses(raw, left);
        RMessageWrapper m;
        m.set_messagetype(RMessageWrapper::RCardEndResult);
        protocol::RCardEndResult* e = m.mutable_cardendresult();
        e->set_tableid(t.id);
        e->set_spring(spring);
        e->set_bomb(t.bombs);
        e->set_bet(static_cast<int>(std::min<long long>(commonMultiple(t) * (spring ? 2 : 1), 1 << 30)));
        e->set_dzpos(lord);
        for (int s = 0; s < 3; ++s) {
            protocol::RCardEndResult_RLeaveCard* l = e->add_leavecard();
            l->set_positionid(s);
            for (int c : t.hands[s]) l->add_cards(c);
        }
        for (int s = 0; s < 3; ++s) {
            Seat& seat = t.seats[s];
            const bool won = s == lord ? lordWins : !lordWins;
            seat.total += 1;
            seat.wins += won ? 1 : 0;
            // The change reported is the net one: the hand's result less the ticket.
            const long long change = delta[s] - ticket[s];
            applyCoins(seat, change);
            protocol::RCardEndResult_RScoreEnd* r = e->add_scoreend();
            r->set_positionid(s);
            r->set_score(static_cast<int>(change));
            using W = protocol::RCardEndResult_RScoreEnd;
            r->set_wintype(s == lord ? (won ? W::DIZHU_WIN : W::DIZHU_LOSE)
                                     : (won ? W::NONGMIN_WIN : W::NONGMIN_LOSE));
            r->set_totalscore(seat.coins);
        }
        t.phase = Phase::Waiting;
        ++t.token;
        toHuman(t, m);
        ++settled_;
        if (t.seats[t.human].conn < 0) dropTable(t.id);
    }

    void applyCoins(Seat& s, long long delta) {
        if (s.robot) {
            s.coins = std::max(0LL, s.coins + delta);
            // With 1500 coins and a loss of 900, 600 are left and become 20600.
            if (s.coins < 1000) s.coins += 20000;  // a computer player never runs dry
            return;
        }
        bool kept = false;
        if (hooks_.addCoins) kept = hooks_.addCoins(s.userId, delta);
        // When the hook has booked the change, its balance is read back and shown. If that read
        // finds nobody, the sum is worked out here for the seat only and coins_ is not touched.
        if (kept && hooks_.userById) {
            if (auto u = hooks_.userById(s.userId)) {
                s.coins = u->coins;
                return;
            }
        }
        s.coins = std::max(0LL, s.coins + delta);
        if (!kept) {
            std::lock_guard<std::mutex> lock(coinsLock_);
            coins_[s.userId] = s.coins;
        }
    }

  public:
    long long coinsOf(long long user) const {
        std::lock_guard<std::mutex> lock(coinsLock_);
        auto it = coins_.find(user);
        // Looks only in coins_. With a userById hook, a user missing there gives -1; without one,
        // the answer is startCoins and no entry is made.
        return it == coins_.end() ? (hooks_.userById ? -1 : options_.startCoins) : it->second;
    }

  private:
    // ---- reconnection ----

    void sendReconnect(Table& t) {
        RMessageWrapper m;
        m.set_messagetype(RMessageWrapper::RReconnectResult);
        protocol::RReconnectResult* r = m.mutable_reconnectresult();
        const bool calling = t.phase == Phase::Calling;
        r->set_reconnectresulttype(calling ? protocol::RReconnectResult::TABLENOROB
                                           : protocol::RReconnectResult::TABLEROBBED);
        r->set_tableid(t.id);
        r->set_positionid(t.human);
        r->set_userid(t.seats[t.human].userId);
        for (int i = 0; i < 3; ++i)
            if (i != t.human) fillJoin(r->mutable_otherplayer()->add_player(), t.seats[i], i);
        // The hand is always there, empty after the last card.
        protocol::RCards* mine = r->mutable_mycards();
        for (int c : t.hands[t.human]) mine->add_card(c);
        for (int i = 0; i < 3; ++i) {
            if (i == t.human) continue;
            protocol::RReconnectResult_RCardLeave* l = r->add_othercardleave();
            l->set_positionid(i);
            l->set_cardleave(static_cast<int>(t.hands[i].size()));
        }
        r->set_dubo(t.stake * t.showStake);
        r->set_jiabei(t.doubled[t.human] == 1);
        const int waiting = t.turnSeat();
        if (calling) {
            if (waiting >= 0) r->set_waitactionpositionid(waiting);
            r->set_robcount(static_cast<int>(t.robLog.size()));
            if (t.firstCaller >= 0) r->set_hasjiaodizhu(true);
            const size_t n = t.robLog.size();
            if (n >= 1) {
                r->mutable_lastrobaction()->set_positionid(t.robLog[n - 1].first);
                r->mutable_lastrobaction()->set_rob(t.robLog[n - 1].second);
            }
            if (n >= 2) {
                r->mutable_lastprevrobaction()->set_positionid(t.robLog[n - 2].first);
                r->mutable_lastprevrobaction()->set_rob(t.robLog[n - 2].second);
            }
        } else {
            for (int c : t.bottom) r->mutable_dipai()->add_card(c);
            r->set_dzpositionid(t.landlord);
            r->set_bet(static_cast<int>(commonMultiple(t)));
            if (t.wild) r->set_laizi(t.wildCode);
            r->set_robcount(static_cast<int>(t.robLog.size()));
            r->set_hasjiaodizhu(true);
            r->set_dipaibet(t.bottomBet);
            if (t.phase == Phase::Playing) {
                if (waiting >= 0) r->set_waitactionpositionid(waiting);
                const size_t n = t.cardLog.size();
                auto fill = [](protocol::RReconnectResult_RCardAction* a, const CardAction& c) {
                    a->set_positionid(c.seat);
                    if (!c.cards.empty())
                        for (int code : c.cards) a->mutable_cards()->add_card(code);
                };
                if (n >= 1) fill(r->mutable_lastcardaction(), t.cardLog[n - 1]);
                if (n >= 2) fill(r->mutable_lastprevcardaction(), t.cardLog[n - 2]);
            }
        }
        toHuman(t, m);
    }

    RoomHooks hooks_;
    Options options_;
    std::mt19937 rng_;
    std::map<int, Link> links_;
    std::map<int, Table> tables_;
    std::map<int, int> zoneOf_;
    std::map<long long, int> userTable_;
    int nextTable_ = 1;
    int nextRobot_ = 0;
    // Declared last so that it is destroyed first, while the maps and hooks its handlers use still
    // exist.
    RoomNet net_;
};

DdzRoomServer::DdzRoomServer() : DdzRoomServer(RoomHooks()) {}

DdzRoomServer::DdzRoomServer(RoomHooks hooks, Options options)
    : impl_(std::make_unique<Impl>(std::move(hooks), std::move(options))) {}

DdzRoomServer::~DdzRoomServer() {
    // Also runs after an explicit stop, so stopping a second time has to be harmless.
    stop();
}

bool DdzRoomServer::start(uint16_t tcpPort, uint16_t wsPort) {
    return impl_->start(tcpPort, wsPort);
}
void DdzRoomServer::stop() {
    impl_->stop();
}
uint16_t DdzRoomServer::tcpPort() const {
    return impl_->tcpPort_;
}
uint16_t DdzRoomServer::wsPort() const {
    return impl_->wsPort_;
}
std::string DdzRoomServer::tcpAddress() const {
    return "socket://127.0.0.1:" + std::to_string(impl_->tcpPort_);
}
std::string DdzRoomServer::wsAddress() const {
    return "ws://127.0.0.1:" + std::to_string(impl_->wsPort_) + "/room";
}
int DdzRoomServer::handsSettled() const {
    return impl_->settled_;
}
long long DdzRoomServer::coinsOf(long long userId) const {
    return impl_->coinsOf(userId);
}

}  // namespace tools
