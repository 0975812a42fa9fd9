// The endpoints of the stand-in: user service, game service and mahjong matching.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>

#include <openssl/crypto.h>

#include "engine/Base64.h"
#include "tools/service/ServiceState.h"

namespace tools {

using testservers::Reply;
using testservers::Request;

namespace {

constexpr const char* kInternalRooms = "/internal/rooms/";

// Builds a table from method and path to handler and installs one fallback on the server that
// looks each request up in it. Handlers registered through user first get the session's player,
// while paths with an id inside go to two separate lambdas once the exact lookup has missed. A
// handler checks its form fields, changes the shared users, sessions, orders or rooms, calls
// save() after most changes and answers with JSON. The fallback holds the state's mutex for the
// whole call, so a handler must not lock it again. A missing or malformed form field gives 400
// before the handler changes anything.
Reply fail(int status, const char* what) {
    return Reply::json(std::string("{\"error\":\"") + what + "\"}", status);
}

// Collects one JSON answer. buf stands before w because members are built in that order and the
// writer needs its buffer. The caller must close each array and object it opened before reply(),
// which sends the text as it stands.
struct Json {
    rapidjson::StringBuffer buf;
    JsonWriter w{buf};
    Reply reply(int status = 200) const { return Reply::json(buf.GetString(), status); }
    void key(const char* k) { w.Key(k); }
    // The length is passed along, so a zero byte inside v does not cut the value short.
    void str(const char* k, const std::string& v) {
        w.Key(k);
        w.String(v.c_str(), static_cast<rapidjson::SizeType>(v.size()));
    }
    void num(const char* k, int64_t v) {
        w.Key(k);
        w.Int64(v);
    }
};

// The products on sale, as the hall data and the products list carry them.
void writeProducts(Json& j) {
    j.w.StartArray();
    for (const auto& p : kProducts) {
        j.w.StartObject();
        j.num("id", p.id);
        j.num("quantity", p.quantity);
        j.num("amount", p.amount);
        // Here orderNum is the product id again. The orderNum field of pay_result is something
        // else: an order's number such as D12.
        j.num("orderNum", p.id);
        j.str("type", "coin");
        j.str("title", p.title);
        j.str("description", p.description);
        j.w.EndObject();
    }
    j.w.EndArray();
}

Reply userReply(const UserRecord& u, const std::string& token, bool startSession,
                const std::string& password = "") {
    Json j;
    writeUser(j.w, u, token, password);
    Reply r = j.reply();
    if (startSession)
        r.setCookies.push_back(std::string(kSessionCookie) + "=" + token + "; Path=/; HttpOnly");
    return r;
}

// Null means the field is absent, while an empty value gives a pointer to an empty string;
// handlers use this to tell a missing field from a malformed one. The pointer leads into the
// request and is good only as long as the request lives.
const std::string* field(const Request& r, const char* name) {
    auto it = r.form.find(name);
    return it == r.form.end() ? nullptr : &it->second;
}

// False covers both an absent field and one that does not parse, so handlers that answer the two
// differently call field() first.
bool intField(const Request& r, const char* name, int64_t& out) {
    const std::string* v = field(r, name);
    return v && parseInt(*v, out);
}

// Ids of zones, modules, products, activities, rooms and users are int for the app.
bool idText(const std::string& text, int64_t& out) {
    return parseInt(text, out) && out >= INT32_MIN && out <= INT32_MAX;
}

bool idField(const Request& r, const char* name, int64_t& out) {
    const std::string* v = field(r, name);
    return v && idText(*v, out);
}

// Takes 5 to 20 ASCII digits and nothing else: 12345 passes, +12345 and 1234 do not.
bool phoneNumber(const std::string& s) {
    return s.size() >= 5 && s.size() <= 20 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Gives local time to the minute, not UTC. With a four-digit year the text has 16 characters, well
// within the buffer. localtime_r fills the caller's struct instead of one shared between threads.
std::string timeText(int64_t at) {
    std::time_t t = static_cast<std::time_t>(at);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &local);
    return buf;
}

// The day of the seven-day gift row that the player may claim now, 1 to 7, or 0 if today's is
// already taken. A claim yesterday continues the row: run 3 gives 4, and run 7 wraps through 7 % 7
// = 0 back to 1. After a missed day it starts again at 1.
int giftDayOf(const UserRecord& u, int64_t day) {
    if (u.giftClaimDay == day) return 0;
    return (u.giftClaimDay == day - 1 ? u.giftRun % 7 : 0) + 1;
}

}  // namespace

void ServiceStandIn::State::routes() {
    using Handler = std::function<Reply(const Request&)>;
    // Handlers that need the session get the user; the mutex is held while a handler runs.
    using UserHandler = std::function<Reply(const Request&, UserRecord&, const std::string& token)>;
    auto table = std::make_shared<std::map<std::pair<std::string, std::string>, Handler>>();
    auto open = [table](const char* method, const char* path, Handler h) {
        (*table)[{method, path}] = std::move(h);
    };
    auto user = [this, open](const char* method, const char* path, UserHandler h) {
        open(method, path, [this, h](const Request& r) {
            UserRecord* u = sessionUser(r);
            if (!u) return fail(401, "no session");
            return h(r, *u, r.cookies.at(kSessionCookie));
        });
    };

    // ---- user service ----
    user("GET", "/rest/UserService/user",
         [](const Request&, UserRecord& u, const std::string& token) { return userReply(u, token, false); });

    open("POST", "/rest/UserService/user", [this](const Request& r) {
        const std::string* name = field(r, "username");
        const std::string* encoded = field(r, "password");
        const std::string* type = field(r, "typeId");
        std::string password;
        if (!name || name->empty() || !encoded || !type) return fail(400, "missing field");
        if (*type != std::to_string(kTypeAccount) || !engine::base64::decode(*encoded, &password) ||
            password.empty() || !validUtf8(*name))
            return fail(400, "malformed field");
        for (const auto& [id, u] : users)
            if (u.name == *name) return fail(409, "name taken");
        UserRecord* made = newUser(kTypeAccount, *name);
        if (!made) return fail(503, "no more users");
        UserRecord& u = *made;
        u.salt = randomToken(8);
        u.passwordHash = hashPassword(u.salt, password);
        std::string token = newSession(u.id);
        save();
        return userReply(u, token, true);
    });

    // A guest gets a random password with its first login; the reply carries it for the app to
    // keep. A guest of an older state file (its password was its name) gets one at its next login.
    open("POST", "/rest/UserService/login_guest", [this](const Request& r) {
        const std::string* name = field(r, "username");
        const std::string* password = field(r, "password");
        if (!name || !password) return fail(400, "missing field");
        UserRecord* found = nullptr;
        if (!name->empty()) {
            for (auto& [id, u] : users)
                if (u.type == kTypeGuest && u.name == *name) found = &u;
            if (found) {
                const bool older = found->passwordHash.empty();
                if (older ? *password != found->name
                          : hashPassword(found->salt, *password) != found->passwordHash)
                    return fail(422, "wrong password");
            }
        }
        if (!found && !(found = newUser(kTypeGuest, ""))) return fail(503, "no more users");
        std::string secret = *password;
        if (found->passwordHash.empty()) {
            secret = randomToken(16);
            found->salt = randomToken(8);
            found->passwordHash = hashPassword(found->salt, secret);
        }
        std::string token = newSession(found->id);
        save();
        return userReply(*found, token, true, secret);
    });

    open("POST", "/rest/UserService/login", [this](const Request& r) {
        const std::string* name = field(r, "username");
        const std::string* password = field(r, "password");
        if (!name || !password || name->empty() || password->empty()) return fail(400, "missing field");
        for (auto& [id, u] : users) {
            if (u.name != *name || u.passwordHash.empty()) continue;
            if (hashPassword(u.salt, *password) != u.passwordHash) break;
            std::string token = newSession(u.id);
            save();
            return userReply(u, token, true);
        }
        return fail(422, "wrong name or password");
    });

    open("POST", "/rest/UserService/login_third", [this](const Request& r) {
        int64_t type = 0;
        const std::string* token = field(r, "usertoken");
        if (!field(r, "usertype") || !token) return fail(400, "missing field");
        if (!intField(r, "usertype", type) || (type != kTypeWeixin && type != kTypeBaidu) || token->empty())
            return fail(400, "malformed field");
        std::string key = std::to_string(type) + ":" + *token;
        UserRecord* found = nullptr;
        for (auto& [id, u] : users)
            if (u.third == key || (type == kTypeWeixin && u.weixin == *token)) found = &u;
        if (!found) {
            found = newUser(static_cast<int>(type), "");
            if (!found) return fail(503, "no more users");
            found->name = (type == kTypeWeixin ? "weixin" : "baidu") + std::to_string(found->id);
            found->third = key;
            if (type == kTypeWeixin) found->weixin = *token;
        }
        std::string session = newSession(found->id);
        save();
        return userReply(*found, session, true);
    });

    open("POST", "/rest/UserService/send_vsms", [this](const Request& r) {
        const std::string* mobile = field(r, "mobile");
        if (!mobile) return fail(400, "missing field");
        if (!phoneNumber(*mobile)) return fail(400, "malformed field");
        smsSent[*mobile] = {options.smsCode, 0};
        return Reply::json("{}");
    });

    // 433: no code was sent to the number; 431: a wrong code. A used code is spent, and so is a
    // code after three wrong tries.
    auto checkCode = [this](const std::string& mobile, const std::string& code) -> int {
        auto it = smsSent.find(mobile);
        if (it == smsSent.end()) return 433;
        if (it->second.code != code) {
            if (++it->second.wrong >= 3) smsSent.erase(it);
            return 431;
        }
        smsSent.erase(it);
        return 200;
    };

    open("POST", "/rest/UserService/login_mobile", [this, checkCode](const Request& r) {
        const std::string* mobile = field(r, "mobile");
        const std::string* code = field(r, "vcode");
        if (!mobile || !code) return fail(400, "missing field");
        if (!phoneNumber(*mobile) || code->empty()) return fail(400, "malformed field");
        int status = checkCode(*mobile, *code);
        if (status != 200) return fail(status, status == 431 ? "wrong code" : "no code sent");
        UserRecord* found = nullptr;
        for (auto& [id, u] : users)
            if (u.phone == *mobile) found = &u;
        if (!found) {
            found = newUser(kTypePhone, *mobile);
            if (!found) return fail(503, "no more users");
            found->phone = *mobile;
        }
        std::string token = newSession(found->id);
        save();
        return userReply(*found, token, true);
    });

    user("POST", "/rest/UserService/binder",
         [this, checkCode](const Request& r, UserRecord& me, const std::string&) {
             int64_t type = 0;
             const std::string* token = field(r, "token");
             if (!field(r, "type") || !token) return fail(400, "missing field");
             if (!intField(r, "type", type) || token->empty()) return fail(400, "malformed field");
             if (type == kTypePhone) {
                 const std::string* phone = field(r, "openId");
                 if (!phone) return fail(400, "missing field");
                 if (!phoneNumber(*phone)) return fail(400, "malformed field");
                 for (const auto& [id, u] : users)
                     if (id != me.id && u.phone == *phone) return fail(426, "bound to another player");
                 int status = checkCode(*phone, *token);
                 if (status != 200) return fail(status, status == 431 ? "wrong code" : "no code sent");
                 me.phone = *phone;
             } else if (type == kTypeWeixin) {
                 for (const auto& [id, u] : users)
                     if (id != me.id && u.weixin == *token) return fail(426, "bound to another player");
                 me.weixin = *token;
             } else {
                 return fail(400, "malformed field");
             }
             save();
             return Reply::json("{}");
         });

    user("GET", "/rest/UserService/binders", [](const Request&, UserRecord& u, const std::string&) {
        Json j;
        j.w.StartArray();
        if (!u.weixin.empty() || u.type == kTypeWeixin) {
            j.w.StartObject();
            j.num("type", kTypeWeixin);
            j.w.EndObject();
        }
        if (!u.phone.empty()) {
            j.w.StartObject();
            j.num("type", kTypePhone);
            j.w.EndObject();
        }
        j.w.EndArray();
        return j.reply();
    });

    user("POST", "/rest/UserService/user/gender",
         [this](const Request& r, UserRecord& u, const std::string&) {
             int64_t g = 0;
             if (!field(r, "gender")) return fail(400, "missing field");
             if (!intField(r, "gender", g) || (g != 0 && g != 1)) return fail(400, "malformed field");
             u.gender = static_cast<int>(g);
             save();
             return Reply::json("{}");
         });

    user("POST", "/rest/UserService/user/realName",
         [this](const Request& r, UserRecord& u, const std::string&) {
             const std::string* name = field(r, "realName");
             if (!name) return fail(400, "missing field");
             if (name->empty() || name->size() > 48 || !validUtf8(*name)) return fail(400, "malformed field");
             u.realName = *name;
             save();
             return Reply::json("{}");
         });

    user("POST", "/rest/UserService/logout", [this](const Request&, UserRecord&, const std::string& token) {
        sessions.erase(token);
        save();
        Reply r = Reply::json("{}");
        r.setCookies.push_back(std::string(kSessionCookie) + "=; Path=/; Max-Age=0");
        return r;
    });

    // ---- game service ----
    auto writeZones = [this](JsonWriter& w, int module) {
        w.StartArray();
        for (const auto& z : kZones) {
            if (module && z.module != module) continue;
            w.StartObject();
            auto num = [&](const char* k, int64_t v) {
                w.Key(k);
                w.Int64(v);
            };
            auto str = [&](const char* k, const std::string& v) {
                w.Key(k);
                w.String(v.c_str());
            };
            num("id", z.id);
            num("minScore", z.minScore);
            num("maxScore", z.maxScore);
            num("players", 3 + z.id % 17);
            num("betScore", z.betScore);
            str("maxLoseDesc", z.maxLoseDesc);
            str("description", z.description);
            num("type", z.type);
            num("mode", z.mode);
            num("maxLoseScore", z.maxLoseScore);
            str("name", z.name);
            str("address", z.lookup ? "" : zoneAddress(z));
            num("ticketScore", z.ticketScore);
            w.EndObject();
        }
        w.EndArray();
    };
    auto writeDaily = [](JsonWriter& w, const UserRecord& u) {
        w.Key("notices");
        w.StartArray();
        struct {
            int id, type;
            const char* content;
            const char* action;
            const char* arg;
        } const notices[] = {{1, 1, "Welcome to the game hall on the desktop.", "", ""},
                             {2, 1, "Three spins of the turntable every day.", "", ""},
                             {3, 2, "The desktop hall plays against stand-in servers.", "", ""},
                             {4, 3, "Coins you win stay with your account.", "", ""}};
        for (const auto& n : notices) {
            w.StartObject();
            w.Key("id");
            w.Int(n.id);
            w.Key("type");
            w.Int(n.type);
            w.Key("subject");
            w.String("Notice");
            w.Key("content");
            w.String(n.content);
            w.Key("action");
            w.String(n.action);
            w.Key("actionArg");
            w.String(n.arg);
            w.EndObject();
        }
        w.EndArray();
        w.Key("dailyGifts");
        w.StartArray();
        for (int i = 0; i < 7; ++i) {
            w.StartObject();
            w.Key("value");
            w.Int(kDailyGifts[i]);
            w.Key("cond");
            w.Int(i + 1);
            w.Key("title");
            w.String(("Day " + std::to_string(i + 1)).c_str());
            w.Key("type");
            w.String("score");
            w.EndObject();
        }
        w.EndArray();
        w.Key("giftDay");
        w.Int(giftDayOf(u, today()));
    };
    auto rankRows = [this](JsonWriter& w, const std::string& period) {
        int64_t now = static_cast<int64_t>(std::time(nullptr));
        int64_t since = period == "day" ? now - 86400 : period == "week" ? now - 7 * 86400 : 0;
        std::vector<std::pair<int64_t, const UserRecord*>> rows;
        for (const auto& [id, u] : users) {
            int64_t sum = 0;
            if (since == 0) {
                sum = u.score;
            } else {
                for (const auto& h : u.history)
                    if (h.at >= since && __builtin_add_overflow(sum, h.value, &sum))
                        sum = h.value < 0 ? INT64_MIN : INT64_MAX;
            }
            rows.push_back({sum, &u});
        }
        std::stable_sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.first > b.first; });
        if (rows.size() > 10) rows.resize(10);
        w.StartArray();
        for (const auto& [sum, u] : rows) {
            w.StartArray();
            w.String(std::to_string(u->id).c_str());
            w.String(u->realName.c_str());
            w.Int64(sum);
            w.String(u->avatar.c_str());
            w.EndArray();
        }
        w.EndArray();
    };

    user("GET", "/rest/GameService/data",
         [writeZones, writeDaily, rankRows](const Request& r, UserRecord& u, const std::string&) {
             Json j;
             j.w.StartObject();
             j.key("zones");
             writeZones(j.w, 0);
             j.key("products");
             writeProducts(j);
             j.key("payments");
             j.w.StartArray();
             j.w.StartObject();
             j.str("name", kPayment);
             j.str("title", "Desktop payment");
             j.w.EndObject();
             j.w.EndArray();
             writeDaily(j.w, u);
             j.key("adTypes");
             j.w.StartArray();
             j.w.EndArray();
             if (r.query == "scoreRank=1") {
                 j.key("scoreRank");
                 rankRows(j.w, "total");
             }
             j.w.EndObject();
             return j.reply();
         });

    user("GET", "/rest/GameService/dailydata",
         [writeDaily](const Request&, UserRecord& u, const std::string&) {
             Json j;
             j.w.StartObject();
             writeDaily(j.w, u);
             j.w.EndObject();
             return j.reply();
         });

    user("GET", "/rest/GameService/products", [](const Request&, UserRecord&, const std::string&) {
        Json j;
        writeProducts(j);
        return j.reply();
    });

    user("GET", "/rest/GameService/activities", [](const Request&, UserRecord&, const std::string&) {
        Json j;
        j.w.StartArray();
        for (const auto& a : kActivities) {
            j.w.StartObject();
            j.num("id", a.id);
            j.str("title", a.title);
            j.str("description", a.description);
            j.str("action", a.action);
            j.str("actionArg", a.actionArg);
            j.str("actionType", a.actionType);
            j.w.EndObject();
        }
        j.w.EndArray();
        return j.reply();
    });

    user("GET", "/rest/GameService/modules", [](const Request&, UserRecord&, const std::string&) {
        Json j;
        j.w.StartArray();
        for (const auto& m : kModules) {
            j.w.StartObject();
            j.num("id", m.id);
            j.str("title", m.title);
            j.str("icon", "");
            j.str("code", m.code);
            j.w.EndObject();
        }
        j.w.EndArray();
        return j.reply();
    });

    user("GET", "/rest/GameService/zones", [writeZones](const Request& r, UserRecord&, const std::string&) {
        int64_t module = 0;
        if (!field(r, "appId")) return fail(400, "missing field");
        if (!idField(r, "appId", module)) return fail(400, "malformed field");
        bool known = false;
        for (const auto& m : kModules) known = known || m.id == module;
        if (!known) return fail(404, "no such module");
        Json j;
        writeZones(j.w, static_cast<int>(module));
        return j.reply();
    });

    user("GET", "/rest/GameService/zone_address", [this](const Request& r, UserRecord&, const std::string&) {
        int64_t id = 0;
        if (!field(r, "id")) return fail(400, "missing field");
        if (!idField(r, "id", id)) return fail(400, "malformed field");
        const ZoneInfo* z = zone(id);
        if (!z) return fail(404, "no such zone");
        std::string url = zoneAddress(*z);
        if (url.empty()) return fail(404, "the zone has no server");
        Json j;
        j.w.StartObject();
        j.str("url", url);
        j.w.EndObject();
        return j.reply();
    });

    user("POST", "/rest/GameService/pay", [this](const Request& r, UserRecord& u, const std::string&) {
        int64_t item = 0;
        const std::string* type = field(r, "itemType");
        const std::string* pay = field(r, "payType");
        if (!field(r, "itemId") || !type || !pay) return fail(400, "missing field");
        if (!idField(r, "itemId", item) || *type != "product") return fail(400, "malformed field");
        if (*pay != kPayment) return fail(400, "unknown payment type");
        const ProductInfo* product = nullptr;
        for (const auto& p : kProducts)
            if (p.id == item) product = &p;
        if (!product) return fail(404, "no such product");
        if (nextOrder == INT64_MAX) return fail(503, "no more order numbers");
        std::string number = "D" + std::to_string(nextOrder++);
        orders[number] = {u.id, product->id, false};
        save();
        Json j;
        j.w.StartObject();
        j.str("action", kPayment);
        j.str("actionArg", number);
        j.w.EndObject();
        return j.reply();
    });

    // The desktop store's receipt of an order is "desktop:" and the order number.
    user("POST", "/rest/GameService/pay_result", [this](const Request& r, UserRecord& u, const std::string&) {
        const std::string* number = field(r, "orderNum");
        const std::string* receipt = field(r, "receipt");
        if (!number || !receipt) return fail(400, "missing field");
        auto it = orders.find(*number);
        if (it == orders.end() || it->second.user != u.id) return fail(404, "no such order");
        if (*receipt != "desktop:" + *number) return fail(422, "receipt refused");
        if (it->second.paid) return fail(409, "already paid");
        for (const auto& p : kProducts)
            if (p.id == it->second.product && !addScore(u, p.quantity, p.title))
                return fail(409, "the coins would overflow");
        it->second.paid = true;
        save();
        Json j;
        j.w.StartObject();
        j.num("score", u.score);
        j.w.EndObject();
        return j.reply();
    });

    user("POST", "/rest/GameService/daygift", [this](const Request&, UserRecord& u, const std::string&) {
        int64_t day = today();
        int gift = giftDayOf(u, day);
        if (gift == 0) return fail(409, "already claimed today");
        if (!addScore(u, kDailyGifts[gift - 1], "Daily gift")) return fail(409, "the coins would overflow");
        u.giftClaimDay = day;
        u.giftRun = gift;
        save();
        Json j;
        j.w.StartObject();
        j.num("score", u.score);
        j.w.EndObject();
        return j.reply();
    });

    user("GET", "/rest/GameService/applications", [this](const Request& r, UserRecord&, const std::string&) {
        if (!field(r, "platform")) return fail(400, "missing field");
        Json j;
        j.w.StartArray();
        const char* apps[][2] = {{"Puzzle box", "/mobile/app/1"}, {"Word garden", "/mobile/app/2"}};
        int id = 1;
        for (const auto& a : apps) {
            j.w.StartObject();
            j.num("id", id++);
            j.str("title", a[0]);
            j.str("icon", "");
            j.str("url", server.baseUrl() + a[1]);
            j.w.EndObject();
        }
        j.w.EndArray();
        return j.reply();
    });

    user("GET", "/rest/GameService/score_rank",
         [rankRows](const Request& r, UserRecord&, const std::string&) {
             const std::string* type = field(r, "type");
             if (!type) return fail(400, "missing field");
             if (*type != "day" && *type != "week" && *type != "total") return fail(400, "malformed field");
             Json j;
             rankRows(j.w, *type);
             return j.reply();
         });

    user("GET", "/rest/GameService/scores", [](const Request& r, UserRecord& u, const std::string&) {
        int64_t offset = 0, size = 0;
        if (!field(r, "pageOffset") || !field(r, "pageSize")) return fail(400, "missing field");
        if (!intField(r, "pageOffset", offset) || !intField(r, "pageSize", size) || offset < 0 || size < 1 ||
            size > 100)
            return fail(400, "malformed field");
        Json j;
        j.w.StartObject();
        j.key("results");
        j.w.StartArray();
        int64_t total = static_cast<int64_t>(u.history.size());
        int64_t count = 0;
        // newest first
        for (int64_t i = total - 1 - offset; i >= 0 && count < size; --i, ++count) {
            const ScoreEntry& h = u.history[static_cast<size_t>(i)];
            j.w.StartObject();
            j.str("time", timeText(h.at));
            j.str("name", h.name);
            j.num("value", h.value);
            j.w.EndObject();
        }
        j.w.EndArray();
        j.num("count", count);
        j.num("total", total);
        j.w.EndObject();
        return j.reply();
    });

    user("POST", "/rest/GameService/score", [this](const Request& r, UserRecord& u, const std::string&) {
        int64_t value = 0;
        if (!field(r, "score")) return fail(400, "missing field");
        if (!intField(r, "score", value)) return fail(400, "malformed field");
        const std::string* name = field(r, "name");
        if (name && !validUtf8(*name)) return fail(400, "malformed field");
        if (!addScore(u, value, name && !name->empty() ? *name : "Game"))
            return fail(409, "the coins would overflow");
        save();
        Json j;
        j.w.StartObject();
        j.num("score", u.score);
        j.w.EndObject();
        return j.reply();
    });

    user("POST", "/rest/GameService/room", [this](const Request& r, UserRecord& u, const std::string&) {
        int64_t zoneId = 0;
        if (!field(r, "zoneId")) return fail(400, "missing field");
        if (!idField(r, "zoneId", zoneId)) return fail(400, "malformed field");
        const ZoneInfo* z = zone(zoneId);
        if (!z) return fail(404, "no such zone");
        if (nextRoom > kMaxId) return fail(503, "no more rooms");
        FriendRoom room;
        room.id = static_cast<int>(nextRoom++);
        room.owner = u.id;
        room.members = 1;
        room.memberIds = {u.id};
        room.zoneId = z->id;
        room.zoneType = z->type;
        rooms[room.id] = room;
        save();
        Json j;
        j.w.StartObject();
        j.num("id", room.id);
        j.num("owner", room.owner);
        j.num("members", room.members);
        j.num("zoneId", room.zoneId);
        j.num("zoneType", room.zoneType);
        j.w.EndObject();
        return j.reply();
    });

    user("GET", "/rest/GameService/rooms", [this](const Request& r, UserRecord&, const std::string&) {
        int64_t zoneId = 0;
        if (!field(r, "zoneId")) return fail(400, "missing field");
        if (!idField(r, "zoneId", zoneId)) return fail(400, "malformed field");
        Json j;
        j.w.StartArray();
        for (const auto& [id, room] : rooms) {
            if (room.zoneId != zoneId) continue;
            j.w.StartObject();
            j.num("id", room.id);
            j.num("owner", room.owner);
            j.num("members", room.members);
            j.num("zoneId", room.zoneId);
            j.num("zoneType", room.zoneType);
            j.w.EndObject();
        }
        j.w.EndArray();
        return j.reply();
    });

    user("GET", "/rest/GameMJService/matchPlayer", [](const Request& r, UserRecord&, const std::string&) {
        const std::string* type = field(r, "type");
        if (!type) return fail(400, "missing field");
        if (*type != "xuezhan") return fail(400, "malformed field");
        static const struct {
            const char *name, *realName;
            int gender;
            int score;
        } opponents[] = {{"robot1", "Ann", 2, 12000}, {"robot2", "Bo", 1, 8000}, {"robot3", "Cid", 1, 30500}};
        Json j;
        j.w.StartArray();
        for (const auto& o : opponents) {
            j.w.StartObject();
            j.str("username", o.name);
            j.str("realname", o.realName);
            j.str("avatar", "");
            j.num("score", o.score);
            j.num("gender", o.gender);
            j.w.EndObject();
        }
        j.w.EndArray();
        return j.reply();
    });

    // Paths with an id in them: activity/<id>, activity/<id>/rewards, room/<id>.
    auto activityRoute = [this](const Request& r, UserRecord& u) -> Reply {
        std::string rest = r.path.substr(std::string("/rest/GameService/activity/").size());
        bool rewards = false;
        size_t slash = rest.find('/');
        if (slash != std::string::npos) {
            if (rest.substr(slash) != "/rewards" || r.method != "GET") return fail(404, "not found");
            rewards = true;
            rest = rest.substr(0, slash);
        }
        int64_t id = 0;
        if (!idText(rest, id)) return fail(400, "malformed activity id");
        const ActivityInfo* activity = nullptr;
        for (const auto& a : kActivities)
            if (a.id == id) activity = &a;
        if (!activity) return fail(404, "no such activity");
        int64_t day = today();
        if (u.spinDay != day) {
            u.spinDay = day;
            u.spinsUsed = 0;
        }
        // The reward of the next spin is drawn ahead, for the wheel to show where it stops.
        auto draw = [&u] {
            std::random_device rd;
            u.pendingReward = u.spinsUsed < kSpinsPerDay ? kRewards[rd() % 6].id : 0;
        };
        Json j;
        if (id == kTurntableId && rewards) {
            int left = kSpinsPerDay - u.spinsUsed;
            if (left > 0 && u.pendingReward == 0) {
                draw();
                save();
            }
            j.w.StartObject();
            j.key("rewards");
            j.w.StartArray();
            for (const auto& rw : kRewards) {
                j.w.StartObject();
                j.num("id", rw.id);
                j.str("type", rw.type);
                j.str("title", rw.title);
                j.w.EndObject();
            }
            j.w.EndArray();
            j.num("reward", u.pendingReward);
            j.num("count", left);
            j.str("description", " spins left today");
            j.key("history");
            j.w.StartArray();
            for (auto h = u.history.rbegin(); h != u.history.rend(); ++h) {
                if (h->name.rfind("Turntable: ", 0) != 0) continue;
                j.w.StartObject();
                j.str("rewardTitle", h->name.substr(11));
                j.str("userRealName", u.realName);
                j.str("exeTime", timeText(h->at));
                j.w.EndObject();
            }
            j.w.EndArray();
            j.w.EndObject();
            return j.reply();
        }
        if (rewards) return fail(404, "no rewards");
        if (r.method == "GET") {
            // starting an activity
            j.w.StartObject();
            j.num("score", 0);
            j.str("action", activity->action);
            j.str("actionArg", std::string(activity->actionArg).empty() ? server.baseUrl() + "/mobile/rules"
                                                                        : activity->actionArg);
            j.w.EndObject();
            return j.reply();
        }
        if (id == kTurntableId) {
            // The spin pays the reward drawn for it (drawing one when the wheel was never asked)
            // and draws the next, so a reload served before it still finds one.
            if (u.spinsUsed >= kSpinsPerDay) return fail(409, "no spins left today");
            if (u.pendingReward == 0) draw();
            for (const auto& rw : kRewards)
                if (rw.id == u.pendingReward && !addScore(u, rw.coins, std::string("Turntable: ") + rw.title))
                    return fail(409, "the coins would overflow");
            u.spinsUsed += 1;
            draw();
            save();
            j.w.StartObject();
            j.num("score", u.score);
            j.w.EndObject();
            return j.reply();
        }
        // the report of a done activity pays once
        bool done = std::find(u.doneActivities.begin(), u.doneActivities.end(), id) != u.doneActivities.end();
        if (!done) {
            if (!addScore(u, activity->coins, activity->title)) return fail(409, "the coins would overflow");
            u.doneActivities.push_back(static_cast<int>(id));
            save();
        }
        j.w.StartObject();
        j.num("score", u.score);
        j.str("message", done ? "Already done" : "Well done: " + std::to_string(activity->coins) + " coins");
        j.w.Key("reload");
        j.w.Bool(false);
        j.w.EndObject();
        return j.reply();
    };
    auto roomRoute = [this](const Request& r, UserRecord& u) -> Reply {
        if (r.method != "POST") return fail(405, "method not allowed");
        int64_t id = 0;
        if (!idText(r.path.substr(std::string("/rest/GameService/room/").size()), id))
            return fail(400, "malformed room id");
        auto it = rooms.find(static_cast<int>(id));
        if (it == rooms.end()) return fail(404, "no such room");
        const ZoneInfo* z = zone(it->second.zoneId);
        if (!z) return fail(404, "no such zone");
        // a member who comes again is counted once
        if (it->second.memberIds.insert(u.id).second && it->second.members < INT32_MAX) {
            it->second.members += 1;
            save();
        }
        Json j;
        j.w.StartObject();
        j.str("address", zoneAddress(*z));
        j.num("id", it->second.id);
        j.num("zoneId", z->id);
        j.num("appId", z->module);
        for (const auto& m : kModules)
            if (m.id == z->module) j.str("appCode", m.code);
        j.w.EndObject();
        return j.reply();
    };

    // Room servers of other processes: a player by id, a zone of the catalogue, coin changes and
    // table chips, as the servers in this process reach them through ServiceStandIn. Only with the
    // room key.
    auto internalRoute = [this](const Request& r) -> Reply {
        const std::string key = r.header("x-room-key");
        if (options.roomKey.empty()) return fail(404, "not found");
        if (key.size() != options.roomKey.size() ||
            CRYPTO_memcmp(key.data(), options.roomKey.data(), key.size()) != 0)
            return fail(403, "wrong room key");
        const std::string what = r.path.substr(std::string(kInternalRooms).size());
        if (what == "release" && r.method == "POST") {
            const int n = returnTableChips();
            if (n > 0) save();
            Json j;
            j.w.StartObject();
            j.num("users", n);
            j.w.EndObject();
            return j.reply();
        }
        const bool get = r.method == "GET";
        const bool read = what == "user" || what == "zone";
        if (read != get || (!read && what != "coins" && what != "chips")) return fail(404, "not found");
        int64_t id = 0;
        if (!field(r, "id")) return fail(400, "missing field");
        if (!idField(r, "id", id)) return fail(400, "malformed field");
        if (what == "zone") {
            const ZoneInfo* z = zone(id);
            if (!z) return fail(404, "no such zone");
            Json j;
            j.w.StartObject();
            j.num("id", z->id);
            j.num("betScore", z->betScore);
            j.num("ticketScore", z->ticketScore);
            j.num("maxLoseScore", z->maxLoseScore);
            j.num("minScore", z->minScore);
            j.num("maxScore", z->maxScore);
            j.w.EndObject();
            return j.reply();
        }
        auto found = users.find(id);
        if (found == users.end()) return fail(404, "no such user");
        UserRecord& u = found->second;
        if (get) return userReply(u, "", false);
        const std::string* name = field(r, "name");
        if (!name || name->empty()) return fail(400, "missing field");
        if (!validUtf8(*name) || name->size() > 48) return fail(400, "malformed field");
        if (what == "coins") {
            int64_t delta = 0;
            if (!field(r, "delta")) return fail(400, "missing field");
            if (!intField(r, "delta", delta)) return fail(400, "malformed field");
            if (!addScore(u, delta, *name)) return fail(409, "the coins would overflow");
        } else {
            int64_t toTable = 0, won = 0;
            if (!field(r, "toTable") || !field(r, "won")) return fail(400, "missing field");
            if (!intField(r, "toTable", toTable) || !intField(r, "won", won))
                return fail(400, "malformed field");
            if (!moveChips(u, toTable, won, *name)) return fail(409, "refused");
        }
        save();
        Json j;
        j.w.StartObject();
        j.num("score", u.score);
        j.num("tableChips", u.tableChips);
        j.w.EndObject();
        return j.reply();
    };

    server.setFallback([this, table, activityRoute, roomRoute, internalRoute](const Request& r) {
        std::lock_guard<std::mutex> lock(mutex);
        if (r.path.rfind(kInternalRooms, 0) == 0) return internalRoute(r);
        auto it = table->find({r.method, r.path});
        if (it != table->end()) return it->second(r);
        bool activity = r.path.rfind("/rest/GameService/activity/", 0) == 0;
        bool room = r.path.rfind("/rest/GameService/room/", 0) == 0;
        if (activity || room) {
            UserRecord* u = sessionUser(r);
            if (!u) return fail(401, "no session");
            return activity ? activityRoute(r, *u) : roomRoute(r, *u);
        }
        for (const auto& [key, h] : *table)
            if (key.second == r.path) return fail(405, "method not allowed");
        return fail(404, "not found");
    });
}

}  // namespace tools
