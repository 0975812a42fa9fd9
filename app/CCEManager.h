// The hall's data model: the logged-in user, the user's own seat record, and the lists the game
// service sends, with the flags that pace their fetching.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct User {
    int id = 0;
    int64_t score = 0;
    std::string name;
    std::string realName;
    std::string token;
    std::string levelName;
    int levelValue = 0;
    int gender = 0;
    int64_t count1 = 0;
    int64_t count2 = 0;
    int64_t count3 = 0;
    int type = 0;
    std::string avatar;
};

// The Doudizhu seat record.
struct Player {
    int64_t userid = 0;
    int64_t score = 0;
    std::string nickname;
    int sex = 0;
    int64_t wincount = 0;
    int64_t runcount = 0;
    int64_t totalcount = 0;
    int type = 0;
    std::string avatar;
    int id = 0;
};

struct Zone {
    int id = 0;
    int minScore = 0;
    int maxScore = 0;
    int players = 0;
    int betScore = 0;
    std::string maxLoseDesc;
    std::string description;
    int type = 0;
    int mode = 0;
    int maxLoseScore = 0;
    std::string name;
    std::string address;
    int ticketScore = 0;
    int index = 0;
    std::map<std::string, std::string> options;
};

struct Product {
    int id = 0;
    int quantity = 0;
    int amount = 0;
    int orderNum = 0;
    std::string type;
    std::string title;
    std::string description;
};

struct Activity {
    int id = 0;
    std::string title;
    std::string description;
    std::string action;
    std::string actionArg;
    std::string actionType;
};

struct Payment {
    std::string name;
    std::string title;
};

struct AdType {
    std::string name;
    int type = 0;
    int priority = 1;
};

struct Message {
    int id = 0;
    std::string subject;
    std::string content;
    std::string action;
    std::string actionArg;
};

struct Reward {
    int value = 0;
    int cond = 0;
    std::string title;
    std::string type;
};

struct ScoreRank {
    int64_t score = 0;
    std::string text;
    std::string name;
    std::string avatar;
};

class CCEManager {
  public:
    static CCEManager* getInstance();
    static CCEManager* dataManagerInstance;

    User* getUser() { return &user; }
    Zone* getZone(int id);
    bool isBind(int type) const;
    void setGiftDay(int day) { giftDay = day; }

    void readUser(const rapidjson::Value& value);
    // A result reply's coins: the user's score becomes its "score" when that is an integer (0
    // included); true when it did. A reply without one leaves the coins.
    bool readScore(const rapidjson::Value& reply);
    void readZones(const rapidjson::Value& value);
    void readProducts(const rapidjson::Value& value);
    void readActivities(const rapidjson::Value& value);
    void readPayments(const rapidjson::Value& value);
    void readAdTypes(const rapidjson::Value& value);
    void readNotices(const rapidjson::Value& value);
    void readDailyGifts(const rapidjson::Value& value);
    void readUserBind(const rapidjson::Value& value);
    void readScoreRank(const rapidjson::Value& value, std::vector<ScoreRank>& list);
    void readGameDailyData(const rapidjson::Value& value);
    void readGameData(const rapidjson::Value& value);

    // Loaders: owner is the request target; nothing is called back on a failed request.
    void onGameData(const std::string& url, void* owner, std::function<void()> done);
    // The same; a failed request calls `failed` with its status.
    void onGameData(const std::string& url, void* owner, std::function<void()> done,
                    std::function<void(int)> failed);
    void onProducts(const std::string& url, void* owner,
                    std::function<void(std::vector<Product*>&)> callback);
    void onActivities(const std::string& url, bool useCache, void* owner,
                      std::function<void(std::vector<Activity*>&)> callback);

    void showAd(int type, std::string command);
    void showInterstitialAd() { showAd(1, "show interstitial"); }

    // Forgets the user, the bindings and the day of the last hall-data fetch (logout).
    void resetForLogout();

    User user;
    Player* player;
    std::vector<Zone*> zones;
    std::vector<Product*> products;
    std::vector<Activity*> activities;
    std::vector<Payment*> payments;
    std::vector<AdType*> adTypes;
    std::map<int, std::vector<Message*>> notices;
    std::vector<int> bindTypes;
    std::vector<ScoreRank> scoreRanks;
    std::vector<Reward*> dailyGifts;
    std::vector<std::string> chatMessages;
    bool gameDataLoaded = false;
    static constexpr int kNoDay = -1;
    int gameDataDay = kNoDay;
    int giftDay = 0;
    bool userDirty = true;

    // Today's day of the year in local time (0 for January 1); replaceable for tests.
    static std::function<int()> s_dayOfYear;

  private:
    CCEManager();
    // Records are never freed: a screen may still hold one dropped from a list.
    template <class T>
    T* keep(T* record) {
        retired_.push_back(std::shared_ptr<void>(record, [](void* p) { delete static_cast<T*>(p); }));
        return record;
    }
    std::vector<std::shared_ptr<void>> retired_;
};
