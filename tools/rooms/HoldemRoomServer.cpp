#include "tools/rooms/HoldemRoomServer.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <random>

#include "tools/rooms/HandRank.h"
#include "tools/rooms/RoomNet.h"

namespace tools {

using ms = std::chrono::milliseconds;

namespace {

// Seats are numbered 1 to kSeats; the arrays have one more entry because index 0 is not a place at
// the table.
constexpr int kSeats = 6;

// Message types of the room.
enum Type : int {
    // These numbers travel under key 7 in both directions, so they belong to the protocol and
    // cannot be renumbered freely.
    kBetting = 1,
    kBet = 2,
    kBeted = 3,
    kBegin = 4,
    kBuy = 6,
    kMsg = 7,
    kReward = 8,
    kPlayer = 10,
    kStandup = 11,
    kSitdown = 12,
    kDealPrivate = 14,
    kDealPublic = 15,
    kEnd = 16,
    kOver = 17,
    kInfo = 19,
    kAlert = 23,
    kPing = 21,
    kRecv = 22,
};

// Bet types of the bet message and of "18".
enum Action : int {
    // Sent and received under key 18. The two blinds are only announced by post; act refuses them
    // when a client sends them as a bet.
    kRaise = 0,
    kCall = 1,
    kAllIn = 2,
    kCheck = 3,
    kFold = 4,
    kSmallBlind = 5,
    kBigBlind = 6
};

// round is what the seat has put in on the current street and goes back to 0 when the street ends;
// total runs through the whole hand and is what the pots are built from. A seat takes part only
// while inHand is set, so folded being false says nothing about an idle seat.
struct HSeat {
    bool used = false;
    bool robot = true;
    long long id = 0;
    std::string name;
    std::string avatar;
    int gender = 0;
    long long chips = 0;
    long long robotStack = 0;  // a computer player's chips at each top-up
    // The hand.
    bool inHand = false;
    bool folded = false;
    bool allIn = false;
    std::array<int, 2> cards{{-1, -1}};
    long long round = 0;
    long long total = 0;
};

struct HTable {
    int conn = -1;
    long long userId = 0;
    std::string session;
    int humanSeat = 0;       // 0 while the player stands
    long long recorded = 0;  // the seat's chips as the service holds them (moveChips)
    std::array<HSeat, kSeats + 1> seats;
    // The hand.
    bool running = false;
    bool pausing = false;  // between the results and the next hand
    unsigned token = 0;
    int dealer = 0;
    int street = 0;
    std::vector<int> deck;
    std::vector<int> board;
    long long level = 0;
    long long minRaise = 0;
    std::array<bool, kSeats + 1> toAct{};
    int turn = 0;
    std::vector<long long> pots;  // collected at the ends of the betting rounds
};

// Builds one message with numbers as keys. The overloads of set choose the JSON type, and a bare
// string literal would convert to bool ahead of std::string, so text has to be passed as a
// std::string.
class Json {
  public:
    explicit Json(int type) {
        d_.SetObject();
        set(7, type);
    }
    Json& set(int key, long long v) {
        put(key, rapidjson::Value(static_cast<int64_t>(v)));
        return *this;
    }
    Json& set(int key, int v) { return set(key, static_cast<long long>(v)); }
    Json& set(int key, bool v) {
        put(key, rapidjson::Value(v));
        return *this;
    }
    Json& set(int key, const std::string& v) {
        // The text is copied into the document's allocator, so the argument may go away
        // afterwards.
        put(key, rapidjson::Value(v.c_str(), d_.GetAllocator()));
        return *this;
    }
    Json& set(int key, const std::vector<long long>& v) {
        rapidjson::Value a(rapidjson::kArrayType);
        for (long long x : v) a.PushBack(rapidjson::Value(static_cast<int64_t>(x)), d_.GetAllocator());
        put(key, std::move(a));
        return *this;
    }
    // A nested value has to be built with this object's alloc(), since its memory must live as
    // long as the document.
    Json& set(int key, rapidjson::Value v) {
        put(key, std::move(v));
        return *this;
    }
    rapidjson::Document::AllocatorType& alloc() { return d_.GetAllocator(); }
    rapidjson::Value& value() { return d_; }
    // Adds the message id under key 1 at the last moment, then writes the object out.
    std::string text(long long id) {
        set(1, id);
        rapidjson::StringBuffer b;
        rapidjson::Writer<rapidjson::StringBuffer> w(b);
        d_.Accept(w);
        return b.GetString();
    }

  private:
    void put(int key, rapidjson::Value v) {
        std::string k = std::to_string(key);
        // AddMember does not look for an existing key, so without this check setting a key twice
        // would write it twice.
        if (d_.HasMember(k.c_str())) {
            d_[k.c_str()] = std::move(v);
        } else {
            d_.AddMember(rapidjson::Value(k.c_str(), d_.GetAllocator()), std::move(v), d_.GetAllocator());
        }
    }
    rapidjson::Document d_;
};

// A number under a key, given as a JSON integer or as decimal text; fallback otherwise.
long long numberAt(const rapidjson::Value& doc, const char* key, long long fallback = 0) {
    auto it = doc.FindMember(key);
    if (it == doc.MemberEnd()) return fallback;
    // A fraction, a number too large for 64 bits or a value of another kind ends in the fallback.
    if (it->value.IsInt64()) return it->value.GetInt64();
    if (it->value.IsString()) {
        const char* s = it->value.GetString();
        char* end = nullptr;
        long long v = std::strtoll(s, &end, 10);
        // The whole text must be a number: "12" gives 12, while "12x" and an empty text give the
        // fallback.
        if (end != s && *end == '\0') return v;
    }
    return fallback;
}

// Cuts the token out of the request target: "/room;jsessionid=42?x=1" gives "42". Without the mark
// the session is empty.
std::string sessionOf(const std::string& target) {
    const std::string mark = ";jsessionid=";
    size_t at = target.find(mark);
    if (at == std::string::npos) return "";
    size_t from = at + mark.size();
    size_t end = target.find_first_of("?/;#", from);
    return target.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// onOpen picks a name by remainder of 6, so the length of this list and that number must change
// together.
const char* const kRobotNames[] = {"Ray", "Sue", "Tom", "Uma", "Vic", "Wes"};

}  // namespace

class HoldemRoomServer::Impl {
  public:
    Impl(RoomHooks hooks, Options options)
        : hooks_(std::move(hooks)),
          options_(std::move(options)),
          rng_(seedOrClock(options_.seed)),
          net_(RoomNet::Handler{[this](int c, const std::string& t) { onOpen(c, t); },
                                [this](int c, const std::string& d) { onData(c, d); },
                                [this](int c) { onClose(c); }},
                 hooks_.clock) {}

    bool start(uint16_t port) {
        // The port is bound before the network starts, and 0 from listenWs means that binding
        // failed.
        port_ = net_.listenWs(port, true);
        if (port_ == 0) return false;
        net_.start();
        return true;
    }
    void stop() { net_.stop(); }

    uint16_t port_ = 0;
    // Atomic because handsPlayed reads it while the room may be finishing a hand.
    std::atomic<int> hands_{0};
    mutable std::mutex coinsLock_;
    // Balances by user id, used when the hooks do not answer; coinsLock_ guards each access.
    std::map<long long, long long> coins_;

    long long coinsOf(long long user) const {
        std::lock_guard<std::mutex> lock(coinsLock_);
        auto it = coins_.find(user);
        return it == coins_.end() ? -1 : it->second;
    }

  private:
    // ---- the player and the coins ----

    std::optional<RoomUser> lookup(const std::string& session) {
        // With the hook set its answer is final, and an empty result makes onOpen refuse the
        // connection.
        if (hooks_.userBySession) return hooks_.userBySession(session);
        // Without the service: a numeric token is the user id.
        RoomUser u;
        char* end = nullptr;
        long long id = std::strtoll(session.c_str(), &end, 10);
        // "42" becomes user 42, while an empty, non-numeric or non-positive token becomes user 1.
        u.id = (!session.empty() && *end == '\0' && id > 0) ? id : 1;
        u.nickname = "player" + std::to_string(u.id);
        std::lock_guard<std::mutex> lock(coinsLock_);
        auto it = coins_.find(u.id);
        // The starting coins are given only on first sight, so a user who connects again finds the
        // old balance.
        if (it == coins_.end()) it = coins_.emplace(u.id, options_.startCoins).first;
        u.coins = it->second;
        return u;
    }

    long long currentCoins(HTable& t) {
        // Asks the hook each time, because the balance may have changed elsewhere since the player
        // entered. If it knows nothing, the server's own record counts, or 0 without one.
        if (hooks_.userBySession)
            if (auto u = hooks_.userBySession(t.session)) return u->coins;
        std::lock_guard<std::mutex> lock(coinsLock_);
        auto it = coins_.find(t.userId);
        return it == coins_.end() ? 0 : it->second;
    }

    void changeCoins(HTable& t, long long delta) {
        if (delta == 0) return;
        if (hooks_.addCoins && hooks_.addCoins(t.userId, delta)) return;
        std::lock_guard<std::mutex> lock(coinsLock_);
        long long& c = coins_[t.userId];
        long long after = 0;
        if (__builtin_add_overflow(c, delta, &after)) return;  // coins past the limit are refused
        c = std::max(0LL, after);
    }

    // Chips from the coins to the seat; false when the service refuses them.
    bool buyIn(HTable& t, long long chips) {
        if (!hooks_.moveChips) {
            changeCoins(t, -chips);
            return true;
        }
        if (!hooks_.moveChips(t.userId, chips, 0)) return false;
        t.recorded += chips;
        return true;
    }

    // The service learns the seat's chips after each hand (a hand cut short by a stop is void).
    void recordChips(HTable& t) {
        if (!hooks_.moveChips || t.humanSeat <= 0) return;
        const long long chips = t.seats[t.humanSeat].chips;
        if (chips != t.recorded && hooks_.moveChips(t.userId, 0, chips - t.recorded)) t.recorded = chips;
    }

    // The seat's chips back to the coins.
    void cashOut(HTable& t, long long chips) {
        if (!hooks_.moveChips) return changeCoins(t, chips);
        if (hooks_.moveChips(t.userId, -chips, chips - t.recorded)) t.recorded = 0;
    }

    // ---- connections ----

    void onOpen(int conn, const std::string& target) {
        HTable& t = tables_[conn];
        t.conn = conn;
        t.session = sessionOf(target);
        std::optional<RoomUser> user = lookup(t.session);
        if (!user) {
            send(t, Json(kAlert).set(35, std::string("unknown session")));
            net_.close(conn);
            return;
        }
        t.userId = user->id;
        HSeat& me = t.seats[0];  // the player's record while standing
        me.id = user->id;
        me.name = user->nickname;
        me.avatar = user->avatar;
        me.gender = user->gender;
        me.robot = false;
        int next = 0;
        for (size_t i = 0; i < options_.robotChips.size() && i < kSeats - 1; ++i) {
            HSeat& s = t.seats[i + 2];
            s.used = true;
            s.robot = true;
            s.id = 800000 + nextRobot_;
            s.name = kRobotNames[nextRobot_ % 6];
            s.gender = nextRobot_ % 2;
            s.robotStack = options_.robotChips[i];
            s.chips = s.robotStack;
            ++nextRobot_;
            ++next;
        }
        // The player sits at seat 1 with the buy-in when the coins allow.
        const long long buy = std::min(options_.buyIn, currentCoins(t));
        if (buy > 0 && buyIn(t, buy)) takeSeat(t, 1, buy);
        sendInfo(t);
        if (t.humanSeat > 0) send(t, Json(kBuy).set(2, t.userId).set(10, buy));
        later(t, options_.thinkMs, [this](HTable& tt) { startHand(tt); });
    }

    void onClose(int conn) {
        auto it = tables_.find(conn);
        if (it == tables_.end()) return;
        HTable& t = it->second;
        // Leaving gives the chips back; a hand under way is lost.
        if (t.humanSeat > 0) cashOut(t, t.seats[t.humanSeat].chips);
        tables_.erase(it);
    }

    void onData(int conn, const std::string& text) {
        auto it = tables_.find(conn);
        if (it == tables_.end()) return;
        HTable& t = it->second;
        rapidjson::Document d;
        d.Parse(text.c_str(), text.size());
        // Broken JSON and anything but an object is dropped without a reply; numberAt needs an
        // object.
        if (d.HasParseError() || !d.IsObject()) return;
        switch (numberAt(d, "7")) {
            case kBet:
                // A missing bet type becomes -1, which act refuses, so the player is offered the
                // turn again.
                onBet(t, static_cast<int>(numberAt(d, "18", -1)), numberAt(d, "19"));
                break;
            case kStandup:
                standUp(t);
                break;
            case kSitdown:
                sitDown(t);
                break;
            case kPlayer:
                showPlayer(t, numberAt(d, "2"));
                break;
            case kReward:
                tip(t, numberAt(d, "14"));
                break;
            case kMsg:
                // The message comes back with the player's own id as sender, whatever id the
                // client wrote. Its fields are passed on as numbers only.
                send(t, Json(kMsg)
                            .set(100, numberAt(d, "100"))
                            .set(101, t.userId)
                            .set(102, numberAt(d, "102", -1))
                            .set(103, numberAt(d, "103")));
                break;
            case kPing:
                send(t, Json(kPing));
                break;
            default:  // receipts, the device message and anything else
                break;
        }
    }

    // Two overloads are needed because set returns an lvalue reference: a chained message binds to
    // the second, a bare Json(kPing) to this one. The message ids rise across all tables together.
    void send(HTable& t, Json&& j) { net_.send(t.conn, j.text(nextId_++)); }
    void send(HTable& t, Json& j) { net_.send(t.conn, j.text(nextId_++)); }

    // Captures the connection number and the token, not the table, which may be gone when the
    // timer fires. If the token has been raised meanwhile, fn is not run; a step that must outlive
    // such a change has to be scheduled after it.
    void later(HTable& t, int delay, std::function<void(HTable&)> fn) {
        const int conn = t.conn;
        const unsigned token = t.token;
        net_.after(ms(std::max(0, delay)), [this, conn, token, fn] {
            auto it = tables_.find(conn);
            if (it != tables_.end() && it->second.token == token) fn(it->second);
        });
    }

    // ---- the room ----

    rapidjson::Value playerValue(HTable& t, int seat, Json& j) {
        // The value takes its memory from j's allocator, so it may be added only to that message.
        const HSeat& s = t.seats[seat];
        rapidjson::Value v(rapidjson::kObjectType);
        auto add = [&](const char* k, rapidjson::Value x) {
            v.AddMember(rapidjson::Value(k, j.alloc()), std::move(x), j.alloc());
        };
        add("2", rapidjson::Value(static_cast<int64_t>(s.id)));
        add("15", rapidjson::Value(s.name.c_str(), j.alloc()));
        add("16", rapidjson::Value(s.name.c_str(), j.alloc()));
        add("3", rapidjson::Value(s.avatar.c_str(), j.alloc()));
        add("4", rapidjson::Value(seat));
        add("10", rapidjson::Value(static_cast<int64_t>(s.chips)));
        add("22", rapidjson::Value(static_cast<int64_t>(s.round)));
        add("17", rapidjson::Value(s.gender));
        // 7 marks the seat whose turn it is, the same number that nextTurn sends in the betting
        // message.
        add("18", rapidjson::Value(t.running && t.turn == seat ? 7 : 1));
        add("6", rapidjson::Value(t.running && !s.inHand ? 3 : 0));
        return v;
    }

    void sendInfo(HTable& t) {
        Json j(kInfo);
        j.set(5, t.running ? 1 : 0).set(36, t.street).set(44, kSeats).set(40, options_.thinkSeconds);
        j.set(11, t.pots);
        // The board is copied into the element type that Json::set accepts for lists.
        std::vector<long long> board(t.board.begin(), t.board.end());
        j.set(28, board);
        j.set(4, t.humanSeat).set(6, 0).set(32, t.dealer).set(33, 5).set(34, 20);
        rapidjson::Value players(rapidjson::kArrayType);
        for (int s = 1; s <= kSeats; ++s)
            if (t.seats[s].used && s != t.humanSeat) players.PushBack(playerValue(t, s, j), j.alloc());
        j.set(9, std::move(players));
        send(t, j);
    }

    // The player sits down with chips. The seat keeps what was put in from it during the hand
    // under way (the chips of a player who stood up stay in the pot); the player joins the next.
    void takeSeat(HTable& t, int seat, long long chips) {
        HSeat& s = t.seats[seat];
        const HSeat& me = t.seats[0];
        s.used = true;
        s.robot = false;
        s.id = me.id;
        s.name = me.name;
        s.avatar = me.avatar;
        s.gender = me.gender;
        // round and total are deliberately left alone; clearing them here would take chips out of
        // the pot of the running hand. startHand resets them.
        s.chips = chips;
        s.inHand = false;
        t.humanSeat = seat;
    }

    void standUp(HTable& t) {
        if (t.humanSeat <= 0) return;
        const int seat = t.humanSeat;
        HSeat& s = t.seats[seat];
        if (t.running && s.inHand && !s.folded) {
            if (t.turn == seat) {
                act(t, seat, kFold, 0);
            } else {
                s.folded = true;
                t.toAct[seat] = false;
                send(t, Json(kBeted)
                            .set(2, s.id)
                            .set(10, s.chips)
                            .set(18, kFold)
                            .set(22, s.round)
                            .set(23, t.level)
                            .set(11, t.pots));
            }
        }
        // Chips still in the pot stay there; the rest goes back to the coins.
        cashOut(t, s.chips);
        t.seats[0].chips = 0;
        s.chips = 0;
        s.used = false;
        s.inHand = false;
        t.humanSeat = 0;
        send(t, Json(kStandup).set(2, t.userId));
        if (t.running) checkUncontested(t);
    }

    void sitDown(HTable& t) {
        if (t.humanSeat > 0) return;
        int free = 0;
        for (int s = 1; s <= kSeats && free == 0; ++s)
            if (!t.seats[s].used) free = s;
        const long long buy = std::min(options_.buyIn, currentCoins(t));
        if (free == 0 || buy <= 0 || !buyIn(t, buy)) {
            send(t, Json(kSitdown).set(2, t.userId).set(4, 0));
            return;
        }
        takeSeat(t, free, buy);
        send(t, Json(kSitdown).set(2, t.userId).set(4, free));
        send(t, Json(kBuy).set(2, t.userId).set(10, buy));
        if (!t.running && !t.pausing) later(t, options_.thinkMs, [this](HTable& tt) { startHand(tt); });
    }

    void showPlayer(HTable& t, long long id) {
        for (int s = 0; s <= kSeats; ++s) {
            const HSeat& p = t.seats[s];
            // Unset ids are 0, so a request without an id must not match them. An id that is not
            // at the table gets no answer.
            if ((p.used || s == 0) && p.id == id && id > 0) {
                send(t, Json(kPlayer)
                            .set(2, p.id)
                            .set(16, p.name)
                            .set(3, p.avatar)
                            .set(17, p.gender)
                            .set(38, p.chips));
                return;
            }
        }
    }

    void tip(HTable& t, long long amount) {
        if (t.humanSeat <= 0) return;
        HSeat& s = t.seats[t.humanSeat];
        if (amount <= 0 || amount >= s.chips) return;
        s.chips -= amount;
        send(t, Json(kReward).set(2, s.id).set(10, s.chips).set(14, amount));
        if (!t.running) recordChips(t);
    }

    // ---- a hand ----

    int nextSeat(const HTable& t, int from, bool (*pred)(const HSeat&)) const {
        // Goes round the table from the seat after from and tries from itself last: from 5 it
        // looks at 6, 1, 2, 3, 4, 5. The result is 0 when no seat fits.
        for (int k = 1; k <= kSeats; ++k) {
            int s = (from - 1 + k) % kSeats + 1;
            if (pred(t.seats[s])) return s;
        }
        return 0;
    }
    static bool seatedWithChips(const HSeat& s) { return s.used && s.chips > 0; }
    // Differs from live in the all-in seat, which can still win but has no more decisions to make.
    static bool canAct(const HSeat& s) { return s.used && s.inHand && !s.folded && !s.allIn; }
    static bool live(const HSeat& s) { return s.used && s.inHand && !s.folded; }

    // Starts at seat 1, so the player's record at index 0 is not counted.
    int count(const HTable& t, bool (*pred)(const HSeat&)) const {
        int n = 0;
        for (int s = 1; s <= kSeats; ++s) n += pred(t.seats[s]) ? 1 : 0;
        return n;
    }

    void startHand(HTable& t) {
        // Several paths schedule a start, so a second one must not deal over a running hand or cut
        // the results short.
        if (t.running || t.pausing) return;
        // The table plays while its player sits with chips and someone else can play.
        if (t.humanSeat == 0 || t.seats[t.humanSeat].chips <= 0 || count(t, seatedWithChips) < 2) return;
        ++t.token;
        t.running = true;
        t.street = 0;
        t.board.clear();
        t.pots.clear();
        // Empty seats are reset too, which clears the chips that a departed player left in the
        // previous pot.
        for (int s = 1; s <= kSeats; ++s) {
            HSeat& p = t.seats[s];
            p.inHand = seatedWithChips(p);
            p.folded = false;
            p.allIn = false;
            p.cards = {{-1, -1}};
            p.round = 0;
            p.total = 0;
        }
        // Must follow the loop above, because live looks at the fresh inHand and folded flags.
        t.dealer = nextSeat(t, t.dealer, live);
        t.deck.resize(52);
        for (int i = 0; i < 52; ++i) t.deck[static_cast<size_t>(i)] = i;
        std::shuffle(t.deck.begin(), t.deck.end(), rng_);
        send(t, Json(kBegin).set(5, 1).set(32, t.dealer));
        // Heads-up the dealer posts the small blind.
        const bool headsUp = count(t, live) == 2;
        const int sb = headsUp ? t.dealer : nextSeat(t, t.dealer, live);
        // With seats 1, 2 and 3 and dealer 1, the blinds are 2 and 3 and seat 1 acts first. With
        // two seats the dealer posts the small blind and also acts first before the board.
        const int bb = nextSeat(t, sb, live);
        t.level = 0;
        t.minRaise = options_.bigBlind;
        post(t, sb, options_.smallBlind, kSmallBlind);
        post(t, bb, options_.bigBlind, kBigBlind);
        // A short stack may post less than its blind: with 5 from the small blind and 3 from an
        // all-in big blind, the level is 5.
        t.level = std::max(t.seats[sb].round, t.seats[bb].round);
        // One card per seat in two rounds, taken from the back of the shuffled deck; endStreet
        // goes on from the same end.
        for (int k = 0; k < 2; ++k)
            for (int s = 1; s <= kSeats; ++s)
                if (t.seats[s].inHand) {
                    t.seats[s].cards[k] = t.deck.back();
                    t.deck.pop_back();
                }
        if (t.seats[t.humanSeat].inHand) {
            const HSeat& me = t.seats[t.humanSeat];
            // The player is sent only their own cards here. The computer players' cards go out at
            // a showdown.
            send(t, Json(kDealPrivate)
                        .set(26, std::vector<long long>{me.cards[0], me.cards[1]})
                        .set(32, t.dealer)
                        .set(10, me.chips));
        }
        // The blinds still owe a decision although they have put chips in, so the big blind may
        // raise after everyone has called.
        for (int s = 1; s <= kSeats; ++s) t.toAct[s] = canAct(t.seats[s]);
        // nextTurn starts with the seat after this one.
        t.turn = bb;
        later(t, options_.streetMs, [this](HTable& tt) { nextTurn(tt); });
    }

    void post(HTable& t, int seat, long long amount, int action) {
        HSeat& s = t.seats[seat];
        // A blind larger than the stack takes what there is and puts the seat all in.
        const long long add = std::min(amount, s.chips);
        s.chips -= add;
        s.round += add;
        s.total += add;
        if (s.chips == 0) s.allIn = true;
        send(t, Json(kBeted)
                    .set(2, s.id)
                    .set(10, s.chips)
                    .set(18, action)
                    .set(22, s.round)
                    .set(23, std::max(t.level, s.round))
                    .set(11, t.pots));
    }

    // The amounts to offer for a raise, each counted as chips to add including the call, the same
    // measure act expects. With 10 to call, a minimum raise of 20 and 100 chips the list is 30,
    // 50, 70, 100.
    std::vector<long long> raiseAmounts(const HTable& t, int seat) const {
        const HSeat& s = t.seats[seat];
        std::vector<long long> out;
        const long long toCall = t.level - s.round;
        // A seat that cannot put in more than the call is offered no raise.
        if (s.chips <= toCall) return out;
        for (long long k : {1LL, 2LL, 3LL, 5LL, 10LL}) {
            const long long add = toCall + k * t.minRaise;
            if (add < s.chips) out.push_back(add);
        }
        out.push_back(s.chips);  // all in
        return out;
    }

    void nextTurn(HTable& t) {
        // The next seat that still has to act, from the one after the last to act.
        int seat = 0;
        // The last seat tried is the one that acted last, so it gets another turn only if it owes
        // a decision.
        for (int k = 1; k <= kSeats && seat == 0; ++k) {
            int s = (t.turn - 1 + k) % kSeats + 1;
            if (t.toAct[s] && canAct(t.seats[s])) seat = s;
        }
        if (seat == 0) return endStreet(t);
        t.turn = seat;
        // Cancels what was scheduled before, including the time limit of an earlier offer of this
        // turn.
        ++t.token;
        const HSeat& s = t.seats[seat];
        send(t, Json(kBetting)
                    .set(2, s.id)
                    .set(10, s.chips)
                    .set(18, 7)
                    .set(21, raiseAmounts(t, seat))
                    .set(22, s.round)
                    .set(23, t.level)
                    .set(20, s.round >= t.level));
        if (s.robot) {
            later(t, options_.thinkMs, [this, seat](HTable& tt) { robotBet(tt, seat); });
        } else if (options_.turnTimeoutMs > 0) {
            // A player who lets the time run out checks when that costs nothing and folds
            // otherwise. A limit of 0 sets no timer, and the table waits.
            later(t, options_.turnTimeoutMs, [this, seat](HTable& tt) {
                act(tt, seat, tt.seats[seat].round >= tt.level ? kCheck : kFold, 0);
            });
        }
    }

    void onBet(HTable& t, int type, long long chips) {
        // A bet counts only when turn points at the player's seat and that seat still owes a
        // decision; others are dropped without a reply.
        if (!t.running || t.humanSeat == 0 || t.turn != t.humanSeat || !canAct(t.seats[t.humanSeat]) ||
            !t.toAct[t.humanSeat])
            return;
        const int seat = t.humanSeat;
        if (!act(t, seat, type, chips)) {
            // Not a bet this turn allows: the turn is offered again.
            t.turn = t.turn == 1 ? kSeats : t.turn - 1;
            nextTurn(t);
        }
    }

    // Applies a bet; false when it is not allowed (nothing changes then).
    bool act(HTable& t, int seat, int type, long long chips) {
        HSeat& s = t.seats[seat];
        const long long toCall = std::max(0LL, t.level - s.round);
        long long add = 0;
        // Works out how many chips to add and what the bet really is. All refusals happen here,
        // before the seat or the table is touched.
        switch (type) {
            case kFold:
                break;
            case kCheck:
                if (toCall > 0) return false;
                break;
            case kCall:
                // A seat with 30 chips that owes 50 calls with 30 and is reported as all in
                // further down.
                add = std::min(toCall, s.chips);
                if (add == 0) type = kCheck;
                break;
            case kAllIn:
                add = s.chips;
                if (add <= 0) return false;
                break;
            case kRaise:
                // A raise of the whole stack or more is an all-in, and the minimum does not apply
                // to it.
                if (chips >= s.chips) {
                    type = kAllIn;
                    add = s.chips;
                } else if (chips >= toCall + t.minRaise) {
                    add = chips;
                } else {
                    return false;
                }
                break;
            default:
                return false;
        }
        if (type == kFold) {
            s.folded = true;
        } else {
            s.chips -= add;
            s.round += add;
            s.total += add;
            if (s.chips == 0) {
                s.allIn = true;
                type = add > 0 ? kAllIn : type;
            }
        }
        // Comes before the raise is handled, which sets the other seats again but not this one.
        t.toAct[seat] = false;
        if (s.round > t.level) {
            const long long raise = s.round - t.level;
            // From level 20 a bet up to 60 raises by 40, and the next raise must be at least 40.
            // An all-in for less leaves the minimum as it was.
            if (raise >= t.minRaise) t.minRaise = raise;
            t.level = s.round;
            // Everyone who can still act has to answer the new level, even those who had already
            // called and even after a short all-in.
            for (int o = 1; o <= kSeats; ++o)
                if (o != seat && canAct(t.seats[o])) t.toAct[o] = true;
            if (type != kAllIn) type = kRaise;
        }
        ++t.token;
        send(t, Json(kBeted)
                    .set(2, s.id)
                    .set(10, s.chips)
                    .set(18, type)
                    .set(22, s.round)
                    .set(23, t.level)
                    .set(11, t.pots));
        // Must come before nextTurn, which would otherwise offer a turn in a hand that is over.
        if (checkUncontested(t)) return true;
        t.turn = seat;
        nextTurn(t);
        return true;
    }

    void robotBet(HTable& t, int seat) {
        const HSeat& s = t.seats[seat];
        const long long toCall = t.level - s.round;
        if (options_.robotsAlwaysCall) {
            act(t, seat, toCall > 0 ? kCall : kCheck, 0);
            return;
        }
        // Cards as 0 to 51, the hole cards first, the form bestHand expects.
        std::vector<int> cards = {s.cards[0], s.cards[1]};
        cards.insert(cards.end(), t.board.begin(), t.board.end());
        const HandValue v = bestHand(cards);
        const int r0 = s.cards[0] % 13;
        const int r1 = s.cards[1] % 13;
        int strength;  // 0 weak, 1 fair, 2 strong
        if (t.board.empty()) {
            // Rank 8 is the ten. A pair of tens or better is strong, a smaller pair is fair, as
            // are two unpaired cards both ten or higher, and the rest is weak.
            strength = r0 == r1 ? (r0 >= 8 ? 2 : 1) : (std::min(r0, r1) >= 8 ? 1 : 0);
        } else {
            // The board counts as well, so a pair lying on it makes every hand at least fair.
            strength = v.category >= HandCategory::TwoPair ? 2 : v.category == HandCategory::OnePair ? 1 : 0;
        }
        const unsigned roll = rng_() % 100;
        if (strength == 2 && roll < 50 && toCall < s.chips) {
            // The smallest raise allowed. If the stack is not larger than that, act turns it into
            // an all-in, so the bet is not refused.
            act(t, seat, kRaise, toCall + t.minRaise);
        } else if (toCall == 0) {
            // Reached also by strong hands that did not raise, so nobody folds when checking is
            // free.
            act(t, seat, kCheck, 0);
        } else if (strength >= 1 || toCall <= options_.bigBlind || roll < 20) {
            act(t, seat, kCall, 0);
        } else {
            act(t, seat, kFold, 0);
        }
    }

    // One seat left: it takes every pot without a showdown.
    bool checkUncontested(HTable& t) {
        // False when no hand is running, so a second call after finishHand has no effect.
        if (!t.running || count(t, live) > 1) return false;
        finishHand(t, false);
        return true;
    }

    // What each seat has put in this hand, and who is out of it.
    void ledger(const HTable& t, std::vector<long long>& putIn, std::vector<bool>& folded) const {
        // Index 0 is kept as an empty, folded entry, so the indexes in both vectors and in the
        // pots are seat numbers.
        putIn.assign(kSeats + 1, 0);
        folded.assign(kSeats + 1, true);
        for (int s = 1; s <= kSeats; ++s) {
            putIn[static_cast<size_t>(s)] = t.seats[s].total;
            // A seat whose player has left counts as folded, but its chips are entered above all
            // the same.
            folded[static_cast<size_t>(s)] = !live(t.seats[s]);
        }
    }

    void returnUncalled(HTable& t) {
        std::vector<long long> putIn;
        std::vector<bool> folded;
        ledger(t, putIn, folded);
        for (int s = 1; s <= kSeats; ++s) {
            // At most one seat can have put in more than all the others, so the vectors need no
            // update inside the loop. With 100 against an all-in of 60, 40 go back.
            const long long back = uncalledExcess(putIn, folded, s);
            if (back > 0) {
                HSeat& p = t.seats[s];
                p.total -= back;
                p.round = std::max(0LL, p.round - back);
                p.chips += back;
                // The seat has chips again and may act on later streets, so its all-in mark goes.
                if (p.chips > 0) p.allIn = false;
            }
        }
    }

    std::vector<Pot> potsNow(const HTable& t) const {
        std::vector<long long> putIn;
        std::vector<bool> folded;
        ledger(t, putIn, folded);
        return buildPots(putIn, folded);
    }

    // Ends a betting round: settles its chips, deals the next board cards and prepares the next
    // round, or goes to the showdown after the last one.
    void endStreet(HTable& t) {
        returnUncalled(t);
        t.pots.clear();
        // The pots are rebuilt from the totals of the whole hand rather than added to, so returned
        // chips and new side pots come out right. This has to follow returnUncalled.
        for (const Pot& p : potsNow(t)) t.pots.push_back(p.amount);
        for (int s = 1; s <= kSeats; ++s) t.seats[s].round = 0;
        if (t.street == 3) return finishHand(t, true);
        ++t.street;
        const int n = t.street == 1 ? 3 : 1;
        std::vector<long long> dealt;
        for (int i = 0; i < n; ++i) {
            t.board.push_back(t.deck.back());
            dealt.push_back(t.deck.back());
            t.deck.pop_back();
        }
        Json j(kDealPublic);
        j.set(11, t.pots).set(36, t.street).set(26, dealt);
        const HSeat& me = t.seats[t.humanSeat > 0 ? t.humanSeat : 0];
        // A player who has folded or stands gets the board without a hand value.
        if (t.humanSeat > 0 && live(me)) {
            std::vector<int> cards = {me.cards[0], me.cards[1]};
            cards.insert(cards.end(), t.board.begin(), t.board.end());
            j.set(29, bestHand(cards).protocolCategory());
        }
        send(t, j);
        // Goes with the rounds set to 0 above; a level left standing would make every seat owe
        // chips.
        t.level = 0;
        t.minRaise = options_.bigBlind;
        // Betting goes on while two can still bet.
        const bool betting = count(t, canAct) >= 2;
        // With fewer than two seats able to bet nobody is marked, so nextTurn comes straight back
        // to endStreet and the rest of the board appears one street at a time.
        for (int s = 1; s <= kSeats; ++s) t.toAct[s] = betting && canAct(t.seats[s]);
        // The first live seat after the dealer opens, and the dealer, if still in, speaks last.
        t.turn = t.dealer;
        ++t.token;
        later(t, options_.streetMs, [this](HTable& tt) { nextTurn(tt); });
    }

    void finishHand(HTable& t, bool showdown) {
        returnUncalled(t);
        const std::vector<Pot> pots = potsNow(t);
        std::map<int, HandValue> values;
        if (showdown)
            for (int s = 1; s <= kSeats; ++s)
                if (live(t.seats[s])) {
                    std::vector<int> cards = {t.seats[s].cards[0], t.seats[s].cards[1]};
                    cards.insert(cards.end(), t.board.begin(), t.board.end());
                    values[s] = bestHand(cards);
                }
        // Who wins what, pot by pot, the winners from the dealer's left.
        std::vector<std::map<int, long long>> won(pots.size());
        for (size_t i = 0; i < pots.size(); ++i) {
            std::vector<int> winners;
            for (int k = 1; k <= kSeats; ++k) {
                int s = (t.dealer - 1 + k) % kSeats + 1;
                if (std::find(pots[i].seats.begin(), pots[i].seats.end(), s) == pots[i].seats.end()) continue;
                if (!showdown) {
                    winners.push_back(s);
                    continue;
                }
                if (winners.empty()) {
                    winners.push_back(s);
                } else {
                    int c = compareHands(values[s], values[winners[0]]);
                    if (c > 0) winners.assign(1, s);
                    if (c == 0) winners.push_back(s);
                }
            }
            std::vector<long long> shares = splitPot(pots[i].amount, winners.size());
            for (size_t w = 0; w < winners.size(); ++w) {
                won[i][winners[w]] += shares[w];
                t.seats[winners[w]].chips += shares[w];
            }
        }
        Json j(kOver);
        std::vector<long long> amounts;
        for (const Pot& p : pots) amounts.push_back(p.amount);
        j.set(11, amounts);
        rapidjson::Value results(rapidjson::kArrayType);
        for (size_t i = 0; i < pots.size(); ++i) {
            rapidjson::Value entries(rapidjson::kArrayType);
            for (int s : pots[i].seats) {
                const HSeat& p = t.seats[s];
                rapidjson::Value e(rapidjson::kObjectType);
                auto add = [&](const char* k, rapidjson::Value x) {
                    e.AddMember(rapidjson::Value(k, j.alloc()), std::move(x), j.alloc());
                };
                add("2", rapidjson::Value(static_cast<int64_t>(p.id)));
                add("30", rapidjson::Value(static_cast<int64_t>(won[i].count(s) ? won[i][s] : 0)));
                add("10", rapidjson::Value(static_cast<int64_t>(p.chips)));
                if (showdown) {
                    rapidjson::Value hole(rapidjson::kArrayType);
                    hole.PushBack(p.cards[0], j.alloc()).PushBack(p.cards[1], j.alloc());
                    add("25", std::move(hole));
                    rapidjson::Value best(rapidjson::kArrayType);
                    for (int c : values[s].cards) best.PushBack(c, j.alloc());
                    add("26", std::move(best));
                    add("29", rapidjson::Value(values[s].protocolCategory()));
                }
                entries.PushBack(std::move(e), j.alloc());
            }
            results.PushBack(std::move(entries), j.alloc());
        }
        j.set(37, std::move(results));
        send(t, j);
        recordChips(t);
        t.running = false;
        t.pausing = true;
        ++t.token;
        ++hands_;
        later(t, options_.handPauseMs, [this](HTable& tt) { betweenHands(tt); });
    }

    void betweenHands(HTable& t) {
        t.pausing = false;
        send(t, Json(kEnd));
        for (int s = 1; s <= kSeats; ++s) {
            HSeat& p = t.seats[s];
            p.inHand = false;
            if (!p.used || p.chips > 0) continue;
            if (p.robot) {
                p.chips = p.robotStack;
            } else {
                // Out of chips: another buy-in from the coins, or up from the table.
                const long long buy = std::min(options_.buyIn, currentCoins(t));
                if (buy <= 0 || !buyIn(t, buy)) {
                    standUp(t);
                    continue;
                }
                p.chips = buy;
            }
            send(t, Json(kBuy).set(2, p.id).set(10, p.chips));
        }
        later(t, options_.thinkMs, [this](HTable& tt) { startHand(tt); });
    }

    RoomHooks hooks_;
    Options options_;
    // One generator serves the shuffles and the computer players' rolls, so each draw shifts those
    // that follow at every table.
    std::mt19937 rng_;
    std::map<int, HTable> tables_;  // by connection
    long long nextId_ = 1;
    int nextRobot_ = 0;
    // Declared last so that it is created after, and destroyed before, the tables and hooks its
    // callbacks use.
    RoomNet net_;
};

HoldemRoomServer::HoldemRoomServer() : HoldemRoomServer(RoomHooks()) {}

HoldemRoomServer::HoldemRoomServer(RoomHooks hooks, Options options)
    : impl_(std::make_unique<Impl>(std::move(hooks), std::move(options))) {}

HoldemRoomServer::~HoldemRoomServer() {
    // Stops the network before the members go. After an explicit stop this is a second call, which
    // RoomNet::stop has to accept.
    stop();
}

bool HoldemRoomServer::start(uint16_t port) {
    return impl_->start(port);
}
void HoldemRoomServer::stop() {
    impl_->stop();
}
uint16_t HoldemRoomServer::port() const {
    return impl_->port_;
}
std::string HoldemRoomServer::url() const {
    // Holds the bound port only after start has succeeded; before that it is 0.
    return "ws://127.0.0.1:" + std::to_string(impl_->port_);
}
int HoldemRoomServer::handsPlayed() const {
    return impl_->hands_;
}
long long HoldemRoomServer::coinsOf(long long userId) const {
    return impl_->coinsOf(userId);
}

}  // namespace tools
