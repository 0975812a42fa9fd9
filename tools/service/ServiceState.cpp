#include "tools/service/ServiceState.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <rapidjson/document.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tools {

// The first number ties a module to its zones: 101 to 106 in kZones carry 1, 201 and 202 carry 2,
// and so on. Renumbering a module means changing its zones too.
const ModuleInfo kModules[5] = {{1, "ddz", "Doudizhu"},
                                {2, "dzpk", "Hold'em"},
                                {3, "mj", "Mahjong"},
                                {4, "fishing", "Fishing"},
                                {5, "glowdrop", "Stars"}};

// In reply order per module: a zone's position in its module's list is its art level.
const ZoneInfo kZones[13] = {
    {101, 1, 1, 0, 0, 10, 50, 2000, 0, "Beginners", "No minimum", "Loses at most 2000", "ddz", false},
    {102, 1, 1, 5000, 0, 20, 100, 4000, 0, "Middle", "5000 coins and more", "Loses at most 4000", "ddz",
     true},
    {103, 1, 1, 20000, 0, 50, 200, 10000, 0, "Masters", "20000 coins and more", "Loses at most 10000", "ddz",
     false},
    {104, 1, 1, 0, 9000000, 10, 50, 2000, 0, "Quick", "Up to 9000000 coins", "Loses at most 2000", "ddz",
     false},
    {105, 1, 1, 0, 0, 10, 50, 2000, 0, "Friends", "A room of your own", "Loses at most 2000", "ddz", false},
    {106, 1, 2, 0, 0, 10, 50, 2000, 0, "Wild cards", "No minimum", "Loses at most 2000", "ddzWild", false},
    {201, 2, 1, 0, 0, 10, 20, 0, 0, "Small blinds", "No minimum", "", "holdem", false},
    {202, 2, 1, 2000, 0, 50, 100, 0, 0, "Big blinds", "2000 coins and more", "", "holdem", true},
    {301, 3, 1, 0, 0, 2, 50, 0, 0, "Blood battle", "No minimum", "", "", false},
    {302, 3, 1, 5000, 0, 5, 200, 0, 0, "Blood battle high", "5000 coins and more", "", "", false},
    {401, 4, 1, 0, 0, 1, 100, 0, 0, "Shallow sea", "No minimum", "", "", false},
    {501, 5, 1, 0, 0, 1, 100, 1000, 0, "Stars", "Target 1000", "", "", false},
    {502, 5, 1, 1000, 0, 2, 300, 3000, 0, "Star masters", "Target 3000", "", "", false},
};

// Coins and price stand here both as numbers and as text, so a change to one has to be made in the
// other as well.
const ProductInfo kProducts[3] = {{1, 10000, 6, "10000 coins", "6 yuan"},
                                  {2, 60000, 30, "60000 coins", "30 yuan"},
                                  {3, 150000, 68, "150000 coins", "68 yuan"}};

// The last number is the coins of a "score" reward and agrees with its text; the other kinds carry
// 0.
const RewardInfo kRewards[6] = {{1, "score", "100 coins", 100},   {2, "coupon", "A coupon", 0},
                                {3, "score", "500 coins", 500},   {4, "redpack", "A red packet", 0},
                                {5, "score", "2000 coins", 2000}, {6, "redgrouppack", "A group packet", 0}};

const ActivityInfo kActivities[2] = {
    {kTurntableId, "Turntable", "Three spins a day", "zhuanpan", "50", "client", 0},
    {51, "Read the rules", "200 coins once", "innerbrowser", "", "server", 200}};

const int kDailyGifts[7] = {500, 800, 1000, 1500, 2000, 3000, 5000};

// Number of the local calendar day, for comparing days by subtraction. The local date is read as
// if it were UTC, so the number changes at local midnight and consecutive dates differ by exactly
// 1, even over a daylight-saving change. For example, 23:30 local time on 2 January 1970 becomes
// 12:00 of that date, 129600 seconds, and 129600 / 86400 gives 1.
int64_t today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // days since the epoch of the local date
    std::tm midday = local;
    midday.tm_hour = 12;
    midday.tm_min = midday.tm_sec = 0;
    return static_cast<int64_t>(timegm(&midday) / 86400);
}

// Returns two hex digits for each random byte, so 16 bytes give 32 characters. Throws when the
// generator fails, so that a predictable token is never handed out.
std::string randomToken(size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1)
        throw std::runtime_error("no random bytes");
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        // High half first: the byte 0xa7 becomes "a7".
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

// PBKDF2 with HMAC-SHA256 and 10000 rounds, giving 32 bytes as 64 hex digits. The salt's
// characters go in as they stand, not decoded from hex. Changing the rounds, the digest or the
// length makes the hashes already in a state file stop matching their passwords.
std::string hashPassword(const std::string& salt, const std::string& password) {
    unsigned char out[32];
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                      reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                      10000, EVP_sha256(), sizeof out, out);
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (unsigned char c : out) {
        s += hex[c >> 4];
        s += hex[c & 15];
    }
    return s;
}

bool parseInt(const std::string& text, int64_t& out) {
    const bool negative = !text.empty() && text[0] == '-';
    size_t i = negative ? 1 : 0;
    if (i == text.size()) return false;
    // accumulated as a negative number, which reaches INT64_MIN
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        if (__builtin_mul_overflow(v, 10, &v) || __builtin_sub_overflow(v, text[i] - '0', &v)) return false;
    }
    if (!negative && v == INT64_MIN) return false;
    out = negative ? v : -v;
    return true;
}

bool validUtf8(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned c = *p++;
        if (c < 0x80) continue;
        int more = 0;
        unsigned cp = 0, least = 0;
        if ((c & 0xE0) == 0xC0) {
            more = 1, cp = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, cp = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, cp = c & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (end - p < more) return false;
        for (int k = 0; k < more; ++k, ++p) {
            if ((*p & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (*p & 0x3F);
        }
        // no overlong forms, surrogates or code points past U+10FFFF
        if (cp < least || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
    }
    return true;
}

void writeUser(JsonWriter& w, const UserRecord& u, const std::string& token, const std::string& password) {
    w.StartObject();
    w.Key("id");
    w.Int64(u.id);
    w.Key("score");
    w.Int64(u.score);
    w.Key("name");
    w.String(u.name.c_str());
    w.Key("realName");
    w.String(u.realName.c_str());
    w.Key("token");
    w.String(token.c_str());
    w.Key("levelName");
    w.String(u.score >= 100000 ? "Landlord" : u.score >= 10000 ? "Farmer" : "Hand");
    w.Key("levelValue");
    w.Int(u.score >= 100000 ? 3 : u.score >= 10000 ? 2 : 1);
    w.Key("gender");
    w.Int(u.gender);
    w.Key("count1");
    w.Int64(u.count1);
    w.Key("count2");
    w.Int64(u.count2);
    w.Key("count3");
    w.Int64(u.count3);
    w.Key("type");
    w.Int(u.type);
    w.Key("avatar");
    w.String(u.avatar.c_str());
    if (!password.empty()) {
        w.Key("password");
        w.String(password.c_str());
    }
    w.EndObject();
}

// Makes a copy that stays valid after the mutex is released. It also gives the counters their
// meaning for room servers: count1 is wins, count2 runs, count3 games.
ServiceUser viewOf(const UserRecord& u) {
    ServiceUser v;
    v.id = u.id;
    v.name = u.name;
    v.realName = u.realName;
    v.score = u.score;
    v.gender = u.gender;
    v.avatar = u.avatar;
    v.wins = u.count1;
    v.runs = u.count2;
    v.games = u.count3;
    return v;
}

// The lambda reads the parameter o and not the member options, so the server's settings do not
// depend on the order in which the members are initialised.
ServiceStandIn::State::State(const ServiceOptions& o)
    : options(o), server([&] {
          testservers::HttpServer::Options h;
          h.address = o.address;
          h.port = o.port;
          h.record = false;
          return h;
      }()) {}

// Goes from the cookie to the token to the user id to the record. Null means no cookie, an unknown
// token or a user that is gone. The pointer leads into users, so a change through it changes the
// stored record, and the mutex must be held for as long as it is used.
UserRecord* ServiceStandIn::State::sessionUser(const testservers::Request& r) {
    auto c = r.cookies.find(kSessionCookie);
    if (c == r.cookies.end()) return nullptr;
    auto s = sessions.find(c->second);
    if (s == sessions.end()) return nullptr;
    auto u = users.find(s->second);
    return u == users.end() ? nullptr : &u->second;
}

UserRecord* ServiceStandIn::State::newUser(int type, const std::string& name) {
    if (nextUser > kMaxId) return nullptr;
    UserRecord u;
    u.id = nextUser++;
    u.type = type;
    u.name = name.empty() ? "guest" + std::to_string(u.id) : name;
    u.realName = (type == kTypeGuest ? "Guest" : "Player") + std::to_string(u.id);
    u.score = options.startCoins;
    return &(users[u.id] = u);
}

// Adds a session without ending the user's earlier ones, so one user can be logged in several
// times. The caller answers for the id being a real user and for saving.
std::string ServiceStandIn::State::newSession(int64_t user) {
    std::string token = randomToken(16);
    sessions[token] = user;
    return token;
}

namespace {

void recordChange(UserRecord& u, int64_t change, const std::string& name) {
    u.history.push_back({static_cast<int64_t>(std::time(nullptr)), name, change});
    // the user centre pages through the latest entries
    if (u.history.size() > 200) u.history.erase(u.history.begin(), u.history.begin() + 100);
}

}  // namespace

bool ServiceStandIn::State::addScore(UserRecord& u, int64_t delta, const std::string& name) {
    int64_t after = 0;
    if (__builtin_add_overflow(u.score, delta, &after)) return false;
    if (after < 0) after = 0;
    const int64_t change = after - u.score;  // both lie in 0..INT64_MAX
    u.score = after;
    recordChange(u, change, name);
    return true;
}

bool ServiceStandIn::State::moveChips(UserRecord& u, int64_t toTable, int64_t won, const std::string& name) {
    int64_t held = 0;
    if (__builtin_add_overflow(u.tableChips, won, &held)) return false;
    held = std::max<int64_t>(held, 0);  // a loss beyond what is recorded
    int64_t coins = u.score;
    if (toTable > 0) {
        if (coins < toTable || __builtin_add_overflow(held, toTable, &held)) return false;
        coins -= toTable;
    } else if (toTable < 0) {
        const int64_t back = toTable == INT64_MIN ? held : std::min(-toTable, held);
        if (__builtin_add_overflow(coins, back, &coins)) return false;
        held -= back;
    }
    u.tableChips = held;
    if (coins != u.score) {
        const int64_t change = coins - u.score;
        u.score = coins;
        recordChange(u, change, name);
    }
    return true;
}

int ServiceStandIn::State::returnTableChips() {
    int n = 0;
    for (auto& [id, u] : users) {
        if (u.tableChips <= 0) continue;
        if (!addScore(u, u.tableChips, "Chips back from a table")) {
            std::fprintf(stderr, "service: the table chips of user %lld do not fit the coins\n",
                         static_cast<long long>(id));
            continue;
        }
        u.tableChips = 0;
        ++n;
    }
    return n;
}

const ZoneInfo* ServiceStandIn::State::zone(int64_t id) const {
    for (const auto& z : kZones)
        if (z.id == id) return &z;
    return nullptr;
}

// Wild-card zones use the plain ddz address when they have none of their own. Zones with an empty
// room, such as 301, get an empty address.
std::string ServiceStandIn::State::zoneAddress(const ZoneInfo& z) const {
    std::string room = z.room;
    if (room == "ddz") return options.ddzAddress;
    if (room == "ddzWild") return options.ddzWsAddress.empty() ? options.ddzAddress : options.ddzWsAddress;
    if (room == "holdem") return options.holdemAddress;
    return "";
}

// The state file: users, sessions, orders and rooms as one JSON document, readable by the user
// only (it holds session tokens and password hashes).
void ServiceStandIn::State::save() const {
    if (options.stateFile.empty()) return;
    rapidjson::StringBuffer buf;
    JsonWriter w(buf);
    w.StartObject();
    w.Key("nextUser");
    w.Int64(nextUser);
    w.Key("nextOrder");
    w.Int64(nextOrder);
    w.Key("nextRoom");
    w.Int64(nextRoom);
    w.Key("users");
    w.StartArray();
    for (const auto& [id, u] : users) {
        w.StartObject();
        auto str = [&](const char* k, const std::string& v) {
            w.Key(k);
            w.String(v.c_str(), static_cast<rapidjson::SizeType>(v.size()));
        };
        auto num = [&](const char* k, int64_t v) {
            w.Key(k);
            w.Int64(v);
        };
        num("id", u.id);
        num("type", u.type);
        str("name", u.name);
        str("realName", u.realName);
        str("salt", u.salt);
        str("passwordHash", u.passwordHash);
        str("phone", u.phone);
        str("weixin", u.weixin);
        str("third", u.third);
        num("gender", u.gender);
        num("score", u.score);
        num("tableChips", u.tableChips);
        num("count1", u.count1);
        num("count2", u.count2);
        num("count3", u.count3);
        str("avatar", u.avatar);
        num("giftClaimDay", u.giftClaimDay);
        num("giftRun", u.giftRun);
        num("spinDay", u.spinDay);
        num("spinsUsed", u.spinsUsed);
        num("pendingReward", u.pendingReward);
        w.Key("doneActivities");
        w.StartArray();
        for (int a : u.doneActivities) w.Int(a);
        w.EndArray();
        w.Key("history");
        w.StartArray();
        for (const auto& h : u.history) {
            w.StartArray();
            w.Int64(h.at);
            w.String(h.name.c_str());
            w.Int64(h.value);
            w.EndArray();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.Key("sessions");
    w.StartObject();
    for (const auto& [token, user] : sessions) {
        w.Key(token.c_str());
        w.Int64(user);
    }
    w.EndObject();
    w.Key("orders");
    w.StartObject();
    for (const auto& [num, o] : orders) {
        w.Key(num.c_str());
        w.StartArray();
        w.Int64(o.user);
        w.Int(o.product);
        w.Bool(o.paid);
        w.EndArray();
    }
    w.EndObject();
    w.Key("rooms");
    w.StartArray();
    for (const auto& [id, r] : rooms) {
        w.StartArray();
        w.Int(r.id);
        w.Int64(r.owner);
        w.Int(r.members);
        w.Int(r.zoneId);
        w.Int(r.zoneType);
        w.StartArray();
        for (int64_t m : r.memberIds) w.Int64(m);
        w.EndArray();
        w.EndArray();
    }
    w.EndArray();
    w.EndObject();

    std::string tmp = options.stateFile + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "service: cannot write %s: %s\n", tmp.c_str(), std::strerror(errno));
        return;
    }
    ::fchmod(fd, 0600);
    const char* p = buf.GetString();
    size_t left = buf.GetSize();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    if (!ok || ::rename(tmp.c_str(), options.stateFile.c_str()) != 0) {
        std::fprintf(stderr, "service: cannot write %s\n", options.stateFile.c_str());
        ::unlink(tmp.c_str());
    }
}

namespace {

// Reads the state file's members; a value that is there but not what it must be refuses the
// whole file, naming the member.
class StateReader {
  public:
    explicit StateReader(const std::string& file) : file_(file) {}

    [[noreturn]] void refuse(const std::string& field, const std::string& what) const {
        throw std::runtime_error("service: the state file " + file_ + ": " + field + " " + what);
    }
    int64_t number(const rapidjson::Value& v, const std::string& field, int64_t lo, int64_t hi) const {
        if (!v.IsInt64() || v.GetInt64() < lo || v.GetInt64() > hi)
            refuse(field, "is not an integer from " + std::to_string(lo) + " to " + std::to_string(hi));
        return v.GetInt64();
    }
    // A missing member gives the fallback.
    int64_t number(const rapidjson::Value& o, const char* key, const std::string& where, int64_t lo,
                   int64_t hi, int64_t fallback) const {
        auto it = o.FindMember(key);
        return it == o.MemberEnd() ? fallback : number(it->value, where + key, lo, hi);
    }
    std::string text(const rapidjson::Value& o, const char* key, const std::string& where) const {
        auto it = o.FindMember(key);
        if (it == o.MemberEnd()) return "";
        if (!it->value.IsString()) refuse(where + key, "is not a text");
        std::string v(it->value.GetString(), it->value.GetStringLength());
        if (!validUtf8(v)) refuse(where + key, "is not UTF-8");
        return v;
    }
    const rapidjson::Value* member(const rapidjson::Value& o, const char* key, const std::string& where,
                                   bool array) const {
        auto it = o.FindMember(key);
        if (it == o.MemberEnd()) return nullptr;
        if (array ? !it->value.IsArray() : !it->value.IsObject())
            refuse(where + key, array ? "is not an array" : "is not an object");
        return &it->value;
    }

  private:
    const std::string& file_;
};

std::string at(const std::string& list, size_t i) {
    return list + "[" + std::to_string(i) + "]";
}

}  // namespace

void ServiceStandIn::State::load() {
    if (options.stateFile.empty()) return;
    std::ifstream in(options.stateFile, std::ios::binary);
    if (!in) return;  // a first start
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string content = ss.str();
    rapidjson::Document d;
    d.Parse(content.c_str(), content.size());
    if (d.HasParseError() || !d.IsObject())
        throw std::runtime_error("service: the state file " + options.stateFile + " is not a state file");
    const StateReader r(options.stateFile);
    constexpr int64_t kMax = INT64_MAX;
    nextUser = r.number(d, "nextUser", "", 1, kMaxId + 1, 1001);
    nextOrder = r.number(d, "nextOrder", "", 1, kMax, 1);
    nextRoom = r.number(d, "nextRoom", "", 1, kMaxId + 1, 1001);
    if (const rapidjson::Value* list = r.member(d, "users", "", true)) {
        size_t i = 0;
        for (const auto& v : list->GetArray()) {
            const std::string where = at("users", i++) + ".";
            if (!v.IsObject()) r.refuse(where.substr(0, where.size() - 1), "is not an object");
            UserRecord u;
            if (!v.HasMember("id")) r.refuse(where + "id", "is missing");
            u.id = r.number(v, "id", where, 1, kMaxId, 0);
            const int64_t type = r.number(v, "type", where, 0, INT32_MAX, kTypeGuest);
            if (type != kTypeAccount && type != kTypeWeixin && type != kTypePhone && type != kTypeGuest &&
                type != kTypeBaidu)
                r.refuse(where + "type", "is not an account type");
            u.type = static_cast<int>(type);
            u.name = r.text(v, "name", where);
            u.realName = r.text(v, "realName", where);
            u.salt = r.text(v, "salt", where);
            u.passwordHash = r.text(v, "passwordHash", where);
            u.phone = r.text(v, "phone", where);
            u.weixin = r.text(v, "weixin", where);
            u.third = r.text(v, "third", where);
            u.gender = static_cast<int>(r.number(v, "gender", where, 0, 1, 0));
            u.score = r.number(v, "score", where, 0, kMax, 0);
            u.tableChips = r.number(v, "tableChips", where, 0, kMax, 0);
            u.count1 = r.number(v, "count1", where, 0, kMax, 0);
            u.count2 = r.number(v, "count2", where, 0, kMax, 0);
            u.count3 = r.number(v, "count3", where, 0, kMax, 0);
            u.avatar = r.text(v, "avatar", where);
            u.giftClaimDay = r.number(v, "giftClaimDay", where, INT64_MIN, kMax, -2);
            u.giftRun = static_cast<int>(r.number(v, "giftRun", where, 0, 7, 0));
            u.spinDay = r.number(v, "spinDay", where, INT64_MIN, kMax, -1);
            u.spinsUsed = static_cast<int>(r.number(v, "spinsUsed", where, 0, kSpinsPerDay, 0));
            u.pendingReward = static_cast<int>(r.number(v, "pendingReward", where, 0, 6, 0));
            if (const rapidjson::Value* done = r.member(v, "doneActivities", where, true)) {
                size_t k = 0;
                for (const auto& a : done->GetArray())
                    u.doneActivities.push_back(
                        static_cast<int>(r.number(a, at(where + "doneActivities", k++), 1, INT32_MAX)));
            }
            if (const rapidjson::Value* history = r.member(v, "history", where, true)) {
                size_t k = 0;
                for (const auto& h : history->GetArray()) {
                    const std::string entry = at(where + "history", k++);
                    if (!h.IsArray() || h.Size() != 3 || !h[1].IsString() || !validUtf8(h[1].GetString()))
                        r.refuse(entry, "is not [time, name, value]");
                    u.history.push_back({r.number(h[0], entry + "[0]", INT64_MIN, kMax), h[1].GetString(),
                                         r.number(h[2], entry + "[2]", INT64_MIN, kMax)});
                }
            }
            users[u.id] = u;
        }
    }
    if (const rapidjson::Value* map = r.member(d, "sessions", "", false))
        for (const auto& m : map->GetObject()) {
            const int64_t user = r.number(m.value, std::string("sessions.") + m.name.GetString(), 1, kMaxId);
            if (users.count(user)) sessions[m.name.GetString()] = user;
        }
    if (const rapidjson::Value* map = r.member(d, "orders", "", false))
        for (const auto& m : map->GetObject()) {
            const std::string number = m.name.GetString();
            const std::string where = "orders." + number;
            const auto& o = m.value;
            if (!o.IsArray() || o.Size() != 3 || !o[2].IsBool())
                r.refuse(where, "is not [user, product, paid]");
            orders[number] = {r.number(o[0], where + "[0]", 1, kMaxId),
                              static_cast<int>(r.number(o[1], where + "[1]", 1, INT32_MAX)), o[2].GetBool()};
            // new orders are numbered past every stored one
            int64_t n = 0;
            if (number.size() > 1 && number[0] == 'D' && parseInt(number.substr(1), n) && n >= nextOrder) {
                if (n == kMax) r.refuse(where, "leaves no order number");
                nextOrder = n + 1;
            }
        }
    if (const rapidjson::Value* list = r.member(d, "rooms", "", true)) {
        size_t i = 0;
        for (const auto& v : list->GetArray()) {
            const std::string where = at("rooms", i++);
            if (!v.IsArray() || (v.Size() != 5 && v.Size() != 6))
                r.refuse(where, "is not [id, owner, members, zone, zone type, member ids]");
            FriendRoom room;
            room.id = static_cast<int>(r.number(v[0], where + "[0]", 1, kMaxId));
            room.owner = r.number(v[1], where + "[1]", 1, kMaxId);
            room.members = static_cast<int>(r.number(v[2], where + "[2]", 0, INT32_MAX));
            room.zoneId = static_cast<int>(r.number(v[3], where + "[3]", INT32_MIN, INT32_MAX));
            room.zoneType = static_cast<int>(r.number(v[4], where + "[4]", INT32_MIN, INT32_MAX));
            if (v.Size() == 6) {
                if (!v[5].IsArray()) r.refuse(where + "[5]", "is not an array");
                size_t k = 0;
                for (const auto& m : v[5].GetArray())
                    room.memberIds.insert(r.number(m, at(where + "[5]", k++), 1, kMaxId));
            } else {
                room.memberIds.insert(room.owner);
            }
            rooms[room.id] = room;
            if (room.id >= nextRoom) nextRoom = room.id + 1;
        }
    }
    for (const auto& [id, u] : users)
        if (id >= nextUser) nextUser = id + 1;
    // chips left at tables when the service stopped go back to the coins
    if (returnTableChips() > 0) save();
}

// The routes are set up once, here, before start() can let a request in.
ServiceStandIn::ServiceStandIn(ServiceOptions options) : state_(std::make_unique<State>(options)) {
    state_->routes();
}

ServiceStandIn::~ServiceStandIn() {
    stop();
}

// The state is loaded before the server listens, so no request meets a half-filled state. If
// load() throws, the server is not started. The lock ends with the inner block and is not held
// while the server starts.
void ServiceStandIn::start() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->load();
    }
    state_->server.start();
}

// Saves nothing itself; changeCoins() and countGame() have already written their changes when they
// return.
void ServiceStandIn::stop() {
    state_->server.stop();
}

std::string ServiceStandIn::baseUrl() const {
    return state_->server.baseUrl();
}

unsigned short ServiceStandIn::port() const {
    return state_->server.port();
}

// Takes the lock because zoneAddress() reads these same options. An empty ddzWild sends wild-card
// zones to ddz. The addresses are not part of the state file, so they have to be given again after
// a restart.
void ServiceStandIn::setRoomAddresses(const std::string& ddz, const std::string& ddzWild,
                                      const std::string& holdem) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->options.ddzAddress = ddz;
    state_->options.ddzWsAddress = ddzWild;
    state_->options.holdemAddress = holdem;
}

// The same two steps as sessionUser(), but for callers outside a request, and with a copy as the
// result. Empty when the token is unknown or its user is gone.
std::optional<ServiceUser> ServiceStandIn::userBySession(const std::string& token) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto s = state_->sessions.find(token);
    if (s == state_->sessions.end()) return std::nullopt;
    auto u = state_->users.find(s->second);
    if (u == state_->users.end()) return std::nullopt;
    return viewOf(u->second);
}

std::optional<ServiceUser> ServiceStandIn::userById(int64_t id) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto u = state_->users.find(id);
    if (u == state_->users.end()) return std::nullopt;
    return viewOf(u->second);
}

bool ServiceStandIn::changeCoins(int64_t userId, int64_t delta, const std::string& name, int64_t* after) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto u = state_->users.find(userId);
    if (u == state_->users.end() || !state_->addScore(u->second, delta, name)) return false;
    if (after) *after = u->second.score;
    state_->save();
    return true;
}

bool ServiceStandIn::moveChips(int64_t userId, int64_t toTable, int64_t won, const std::string& name) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto u = state_->users.find(userId);
    if (u == state_->users.end() || !state_->moveChips(u->second, toTable, won, name)) return false;
    state_->save();
    return true;
}

int ServiceStandIn::returnTableChips() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    const int n = state_->returnTableChips();
    if (n > 0) state_->save();
    return n;
}

std::optional<ServiceZone> ServiceStandIn::zoneById(int id) const {
    const ZoneInfo* z = state_->zone(id);
    if (!z) return std::nullopt;
    ServiceZone out;
    out.id = z->id;
    out.module = z->module;
    out.type = z->type;
    out.minScore = z->minScore;
    out.maxScore = z->maxScore;
    out.betScore = z->betScore;
    out.ticketScore = z->ticketScore;
    out.maxLoseScore = z->maxLoseScore;
    return out;
}

bool ServiceStandIn::countGame(int64_t userId, bool won) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto u = state_->users.find(userId);
    if (u == state_->users.end()) return false;
    // counts stop at the int64 limit
    if (u->second.count3 < INT64_MAX) u->second.count3 += 1;
    if (won && u->second.count1 < INT64_MAX) u->second.count1 += 1;
    state_->save();
    return true;
}

}  // namespace tools
