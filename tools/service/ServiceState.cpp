#include "tools/service/ServiceState.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <rapidjson/document.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tools {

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

const ProductInfo kProducts[3] = {{1, 10000, 6, "10000 coins", "6 yuan"},
                                  {2, 60000, 30, "60000 coins", "30 yuan"},
                                  {3, 150000, 68, "150000 coins", "68 yuan"}};

const RewardInfo kRewards[6] = {{1, "score", "100 coins", 100},   {2, "coupon", "A coupon", 0},
                                {3, "score", "500 coins", 500},   {4, "redpack", "A red packet", 0},
                                {5, "score", "2000 coins", 2000}, {6, "redgrouppack", "A group packet", 0}};

const ActivityInfo kActivities[2] = {
    {kTurntableId, "Turntable", "Three spins a day", "zhuanpan", "50", "client", 0},
    {51, "Read the rules", "200 coins once", "innerbrowser", "", "server", 200}};

const int kDailyGifts[7] = {500, 800, 1000, 1500, 2000, 3000, 5000};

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

std::string randomToken(size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1)
        throw std::runtime_error("no random bytes");
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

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
    if (text.empty() || text.size() > 19) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    out = text[0] == '-' ? -v : v;
    return true;
}

void writeUser(JsonWriter& w, const UserRecord& u, const std::string& token) {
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
    w.EndObject();
}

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

ServiceStandIn::State::State(const ServiceOptions& o)
    : options(o), server([&] {
          testservers::HttpServer::Options h;
          h.address = o.address;
          h.port = o.port;
          h.record = false;
          return h;
      }()) {}

UserRecord* ServiceStandIn::State::sessionUser(const testservers::Request& r) {
    auto c = r.cookies.find(kSessionCookie);
    if (c == r.cookies.end()) return nullptr;
    auto s = sessions.find(c->second);
    if (s == sessions.end()) return nullptr;
    auto u = users.find(s->second);
    return u == users.end() ? nullptr : &u->second;
}

UserRecord& ServiceStandIn::State::newUser(int type, const std::string& name) {
    UserRecord u;
    u.id = nextUser++;
    u.type = type;
    u.name = name.empty() ? "guest" + std::to_string(u.id) : name;
    u.realName = (type == kTypeGuest ? "Guest" : "Player") + std::to_string(u.id);
    u.score = options.startCoins;
    return users[u.id] = u;
}

std::string ServiceStandIn::State::newSession(int64_t user) {
    std::string token = randomToken(16);
    sessions[token] = user;
    return token;
}

void ServiceStandIn::State::addScore(UserRecord& u, int64_t delta, const std::string& name) {
    int64_t before = u.score;
    u.score = delta < 0 && u.score < -delta ? 0 : u.score + delta;
    u.history.push_back({static_cast<int64_t>(std::time(nullptr)), name, u.score - before});
    // the user centre pages through the latest entries
    if (u.history.size() > 200) u.history.erase(u.history.begin(), u.history.begin() + 100);
}

const ZoneInfo* ServiceStandIn::State::zone(int id) const {
    for (const auto& z : kZones)
        if (z.id == id) return &z;
    return nullptr;
}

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
    w.Int(nextOrder);
    w.Key("nextRoom");
    w.Int(nextRoom);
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

void ServiceStandIn::State::load() {
    if (options.stateFile.empty()) return;
    std::ifstream in(options.stateFile, std::ios::binary);
    if (!in) return;  // a first start
    std::stringstream ss;
    ss << in.rdbuf();
    rapidjson::Document d;
    d.Parse(ss.str().c_str());
    if (d.HasParseError() || !d.IsObject())
        throw std::runtime_error("service: the state file " + options.stateFile + " is not a state file");
    auto i64 = [](const rapidjson::Value& o, const char* k, int64_t def = 0) -> int64_t {
        auto it = o.FindMember(k);
        return it != o.MemberEnd() && it->value.IsInt64() ? it->value.GetInt64() : def;
    };
    auto str = [](const rapidjson::Value& o, const char* k) -> std::string {
        auto it = o.FindMember(k);
        return it != o.MemberEnd() && it->value.IsString() ? it->value.GetString() : "";
    };
    nextUser = i64(d, "nextUser", 1001);
    nextOrder = static_cast<int>(i64(d, "nextOrder", 1));
    nextRoom = static_cast<int>(i64(d, "nextRoom", 1001));
    if (d.HasMember("users") && d["users"].IsArray()) {
        for (const auto& v : d["users"].GetArray()) {
            if (!v.IsObject()) continue;
            UserRecord u;
            u.id = i64(v, "id");
            u.type = static_cast<int>(i64(v, "type", kTypeGuest));
            u.name = str(v, "name");
            u.realName = str(v, "realName");
            u.salt = str(v, "salt");
            u.passwordHash = str(v, "passwordHash");
            u.phone = str(v, "phone");
            u.weixin = str(v, "weixin");
            u.third = str(v, "third");
            u.gender = static_cast<int>(i64(v, "gender"));
            u.score = i64(v, "score");
            u.count1 = i64(v, "count1");
            u.count2 = i64(v, "count2");
            u.count3 = i64(v, "count3");
            u.avatar = str(v, "avatar");
            u.giftClaimDay = i64(v, "giftClaimDay", -2);
            u.giftRun = static_cast<int>(i64(v, "giftRun"));
            u.spinDay = i64(v, "spinDay", -1);
            u.spinsUsed = static_cast<int>(i64(v, "spinsUsed"));
            u.pendingReward = static_cast<int>(i64(v, "pendingReward"));
            if (v.HasMember("doneActivities") && v["doneActivities"].IsArray())
                for (const auto& a : v["doneActivities"].GetArray())
                    if (a.IsInt()) u.doneActivities.push_back(a.GetInt());
            if (v.HasMember("history") && v["history"].IsArray())
                for (const auto& h : v["history"].GetArray())
                    if (h.IsArray() && h.Size() == 3 && h[0].IsInt64() && h[1].IsString() && h[2].IsInt64())
                        u.history.push_back({h[0].GetInt64(), h[1].GetString(), h[2].GetInt64()});
            if (u.id > 0) users[u.id] = u;
        }
    }
    if (d.HasMember("sessions") && d["sessions"].IsObject())
        for (const auto& m : d["sessions"].GetObject())
            if (m.value.IsInt64() && users.count(m.value.GetInt64()))
                sessions[m.name.GetString()] = m.value.GetInt64();
    if (d.HasMember("orders") && d["orders"].IsObject())
        for (const auto& m : d["orders"].GetObject()) {
            const auto& o = m.value;
            if (o.IsArray() && o.Size() == 3 && o[0].IsInt64() && o[1].IsInt() && o[2].IsBool())
                orders[m.name.GetString()] = {o[0].GetInt64(), o[1].GetInt(), o[2].GetBool()};
        }
    if (d.HasMember("rooms") && d["rooms"].IsArray())
        for (const auto& r : d["rooms"].GetArray()) {
            if (!r.IsArray() || r.Size() != 5) continue;
            bool ints = true;
            for (const auto& x : r.GetArray()) ints = ints && x.IsInt64();
            if (!ints) continue;
            FriendRoom room{r[0].GetInt(), r[1].GetInt64(), r[2].GetInt(), r[3].GetInt(), r[4].GetInt()};
            rooms[room.id] = room;
        }
    for (const auto& [id, u] : users)
        if (id >= nextUser) nextUser = id + 1;
}

ServiceStandIn::ServiceStandIn(ServiceOptions options) : state_(std::make_unique<State>(options)) {
    state_->routes();
}

ServiceStandIn::~ServiceStandIn() {
    stop();
}

void ServiceStandIn::start() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->load();
    }
    state_->server.start();
}

void ServiceStandIn::stop() {
    state_->server.stop();
}

std::string ServiceStandIn::baseUrl() const {
    return state_->server.baseUrl();
}

unsigned short ServiceStandIn::port() const {
    return state_->server.port();
}

void ServiceStandIn::setRoomAddresses(const std::string& ddz, const std::string& ddzWild,
                                      const std::string& holdem) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->options.ddzAddress = ddz;
    state_->options.ddzWsAddress = ddzWild;
    state_->options.holdemAddress = holdem;
}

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
    if (u == state_->users.end()) return false;
    state_->addScore(u->second, delta, name);
    if (after) *after = u->second.score;
    state_->save();
    return true;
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
    u->second.count3 += 1;
    if (won) u->second.count1 += 1;
    state_->save();
    return true;
}

}  // namespace tools
