// The stand-in's state and its fixed catalogue (private to tools/service).
#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tools/service/ServiceStandIn.h"
#include "tools/testservers/HttpServer.h"

namespace tools {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Account types.
constexpr int kTypeAccount = 6;
constexpr int kTypeWeixin = 8;
constexpr int kTypePhone = 9;
constexpr int kTypeGuest = 10;
constexpr int kTypeBaidu = 12;

constexpr const char* kSessionCookie = "JSESSIONID";
constexpr int kTurntableId = 50;
constexpr int kSpinsPerDay = 3;
// The app reads user and room ids as int.
constexpr int64_t kMaxId = INT32_MAX;

struct ScoreEntry {
    int64_t at = 0;  // seconds since the epoch
    std::string name;
    int64_t value = 0;
};

struct UserRecord {
    int64_t id = 0;
    int type = kTypeGuest;
    std::string name;
    std::string realName;
    std::string salt, passwordHash;  // account logins; a guest's secret
    std::string phone;               // bound phone number
    std::string weixin;              // bound WeChat token
    std::string third;               // "type:token" of a third-party login
    int gender = 0;
    int64_t score = 0;
    // Chips held at hold'em tables: bought in from the coins and not yet given back. They come
    // back to the coins when the service starts again.
    int64_t tableChips = 0;
    int64_t count1 = 0, count2 = 0, count3 = 0;
    std::string avatar;
    // Daily gift: the day (days since the epoch, local) of the last claim and the run of days.
    int64_t giftClaimDay = -2;
    int giftRun = 0;
    // Turntable: spins used on spinDay, and the reward the next spin pays (0: none drawn).
    int64_t spinDay = -1;
    int spinsUsed = 0;
    int pendingReward = 0;
    std::vector<int> doneActivities;
    std::vector<ScoreEntry> history;
};

struct Order {
    int64_t user = 0;
    int product = 0;
    bool paid = false;
};

struct FriendRoom {
    int id = 0;
    int64_t owner = 0;
    int members = 0;              // counts each user once
    std::set<int64_t> memberIds;  // who joined (rooms of older state files: the owner only)
    int zoneId = 0;
    int zoneType = 0;
};

struct ZoneInfo {
    int id, module, type, minScore, maxScore, betScore, ticketScore, maxLoseScore, mode;
    const char* name;
    const char* description;
    const char* maxLoseDesc;
    const char* room;  // "ddz", "ddzWild", "holdem" or "" (no server)
    bool lookup;       // the address is left out of the zone and only given by zone_address
};

struct ModuleInfo {
    int id;
    const char* code;
    const char* title;
};

struct ProductInfo {
    int id, quantity, amount;
    const char* title;
    const char* description;
};

struct RewardInfo {
    int id;
    const char* type;
    const char* title;
    int coins;
};

struct ActivityInfo {
    int id;
    const char* title;
    const char* description;
    const char* action;
    const char* actionArg;
    const char* actionType;
    int coins;  // paid once when reported done
};

extern const ModuleInfo kModules[5];
extern const ZoneInfo kZones[13];
extern const ProductInfo kProducts[3];
extern const RewardInfo kRewards[6];
extern const ActivityInfo kActivities[2];
extern const int kDailyGifts[7];
constexpr const char* kPayment = "desktoppay";

struct ServiceStandIn::State {
    ServiceOptions options;
    testservers::HttpServer server;
    mutable std::mutex mutex;
    int64_t nextUser = 1001;
    int64_t nextOrder = 1;
    int64_t nextRoom = 1001;
    std::map<int64_t, UserRecord> users;
    std::map<std::string, int64_t> sessions;  // token -> user
    std::map<std::string, Order> orders;      // order number -> order
    std::map<int, FriendRoom> rooms;
    struct SmsCode {
        std::string code;
        int wrong = 0;  // wrong tries; the third spends the code
    };
    std::map<std::string, SmsCode> smsSent;  // phone -> code

    explicit State(const ServiceOptions& o);

    // With mutex held.
    void save() const;
    void load();
    UserRecord* sessionUser(const testservers::Request& r);
    // Null when no user id is left.
    UserRecord* newUser(int type, const std::string& name);
    std::string newSession(int64_t user);
    // Adds delta to the coins (never below 0) and records it; false, with nothing changed, when
    // the coins would pass the int64 limit.
    bool addScore(UserRecord& u, int64_t delta, const std::string& name);
    // See ServiceStandIn::moveChips.
    bool moveChips(UserRecord& u, int64_t toTable, int64_t won, const std::string& name);
    // Gives every user's table chips back to the coins; the number of users they came back to.
    int returnTableChips();
    std::string zoneAddress(const ZoneInfo& z) const;
    const ZoneInfo* zone(int64_t id) const;

    void routes();
};

// Small helpers shared by the routes.
int64_t today();  // local days since the epoch
std::string randomToken(size_t bytes);
std::string hashPassword(const std::string& salt, const std::string& password);
// A decimal integer that fits int64 ("-" allowed, nothing else around it).
bool parseInt(const std::string& text, int64_t& out);
bool validUtf8(const std::string& text);
// The user object of the replies; a guest login adds the guest's password.
void writeUser(JsonWriter& w, const UserRecord& u, const std::string& token,
               const std::string& password = "");
ServiceUser viewOf(const UserRecord& u);

}  // namespace tools
