#include "app/CCEManager.h"

#include <cstdlib>
#include <ctime>

#include "app/FunctionFactory.h"
#include "app/JsonUtil.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/StringUtil.h"

CCEManager* CCEManager::dataManagerInstance = nullptr;

// tm_yday runs from 0 to 365, so no real day can equal kNoDay (-1), and a fresh manager has to
// fetch.
std::function<int()> CCEManager::s_dayOfYear = []() {
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    return local.tm_yday;
};

// Created on first use without a lock, so the first call must not race with another thread.
CCEManager* CCEManager::getInstance() {
    if (!dataManagerInstance) dataManagerInstance = new CCEManager();
    return dataManagerInstance;
}

// This one Player object is kept for the manager's whole life; later code changes its contents,
// not the pointer.
CCEManager::CCEManager() {
    player = keep(new Player());
}

// Returns the first zone with this id, or null when none has it, so callers must check. The result
// stays valid after a later readZones but then describes the older list.
Zone* CCEManager::getZone(int id) {
    for (Zone* z : zones)
        if (z->id == id) return z;
    return nullptr;
}

bool CCEManager::isBind(int type) const {
    for (int t : bindTypes)
        if (t == type) return true;
    return false;
}

bool CCEManager::readScore(const rapidjson::Value& reply) {
    if (!JsonUtil::getValue(reply, "score").IsInt64()) return false;
    user.score = JsonUtil::getInt64(reply, "score");
    return true;
}

void CCEManager::readUser(const rapidjson::Value& v) {
    userDirty = false;
    user.id = JsonUtil::getInt(v, "id", 0);
    readScore(v);
    user.name = JsonUtil::getString(v, "name");
    user.realName = JsonUtil::getString(v, "realName");
    user.token = JsonUtil::getString(v, "token");
    user.levelName = JsonUtil::getString(v, "levelName");
    user.levelValue = JsonUtil::getInt(v, "levelValue");
    user.gender = JsonUtil::getInt(v, "gender");
    user.count1 = JsonUtil::getInt64(v, "count1");
    user.count2 = JsonUtil::getInt64(v, "count2");
    user.count3 = JsonUtil::getInt64(v, "count3");
    user.type = JsonUtil::getInt(v, "type");
    user.avatar = JsonUtil::getString(v, "avatar");

    player->score = user.score;
    player->nickname = user.realName;
    player->sex = user.gender;
    player->wincount = user.count1;
    player->runcount = user.count2;
    player->totalcount = user.count3;
    player->type = user.type;
    player->avatar = user.avatar;
    player->id = user.id;
    engine::log("user total Count %d", static_cast<int>(user.count3));

    const rapidjson::Value& prefs = JsonUtil::getValue(v, "preferes");
    if (!prefs.IsObject()) return;
    auto* store = engine::UserDefault::getInstance();
    for (auto it = prefs.MemberBegin(); it != prefs.MemberEnd(); ++it) {
        std::string key(it->name.GetString(), it->name.GetStringLength());
        const rapidjson::Value& m = it->value;
        if (m.IsString()) {
            std::string text(m.GetString(), m.GetStringLength());
            store->setStringForKey(key.c_str(), text);
            engine::log("read prefer %s %s", key.c_str(), text.c_str());
        } else if (m.IsInt()) {
            store->setIntegerForKey(key.c_str(), m.GetInt());
            engine::log("read prefer %s %d", key.c_str(), m.GetInt());
        } else if (m.IsBool()) {
            store->setBoolForKey(key.c_str(), m.GetBool());
            engine::log("read prefer %s %d", key.c_str(), m.GetBool() ? 1 : 0);
        }
    }
}

void CCEManager::readZones(const rapidjson::Value& v) {
    // Anything but an array keeps the current zones, while an empty array clears them.
    if (!v.IsArray()) return;
    zones.clear();
    int index = 0;
    for (auto& e : v.GetArray()) {
        Zone* z = keep(new Zone());
        z->id = JsonUtil::getInt(e, "id");
        z->minScore = JsonUtil::getInt(e, "minScore");
        z->maxScore = JsonUtil::getInt(e, "maxScore");
        z->players = JsonUtil::getInt(e, "players");
        z->betScore = JsonUtil::getInt(e, "betScore");
        z->maxLoseDesc = JsonUtil::getString(e, "maxLoseDesc");
        z->description = JsonUtil::getString(e, "description");
        z->type = JsonUtil::getInt(e, "type");
        z->mode = JsonUtil::getInt(e, "mode");
        z->maxLoseScore = JsonUtil::getInt(e, "maxLoseScore");
        z->name = JsonUtil::getString(e, "name");
        z->address = JsonUtil::getString(e, "address");
        z->ticketScore = JsonUtil::getInt(e, "ticketScore");
        // Numbers the zones from 1 in reply order, so three zones get 1, 2 and 3 whatever their
        // ids are.
        z->index = ++index;
        std::string options = JsonUtil::getString(e, "options");
        // The options come as one text with its entries on separate lines; without any, the map
        // stays empty.
        if (!options.empty()) z->options = cce::StringUtil::stringToMap(options, "\n");
        zones.push_back(z);
    }
}

// Also decides whether onProducts fetches again: an empty array leaves the list empty, and the
// next call then goes to the service.
void CCEManager::readProducts(const rapidjson::Value& v) {
    if (!v.IsArray()) return;
    products.clear();
    for (auto& e : v.GetArray()) {
        Product* p = keep(new Product());
        p->id = JsonUtil::getInt(e, "id");
        p->quantity = JsonUtil::getInt(e, "quantity");
        p->amount = JsonUtil::getInt(e, "amount");
        p->orderNum = JsonUtil::getInt(e, "orderNum");
        p->type = JsonUtil::getString(e, "type");
        p->title = JsonUtil::getString(e, "title");
        p->description = JsonUtil::getString(e, "description");
        products.push_back(p);
    }
}

void CCEManager::readActivities(const rapidjson::Value& v) {
    if (!v.IsArray()) return;
    // Only the pointers are dropped here; the records themselves stay alive in retired_.
    activities.clear();
    for (auto& e : v.GetArray()) {
        Activity* a = keep(new Activity());
        a->id = JsonUtil::getInt(e, "id");
        a->title = JsonUtil::getString(e, "title");
        a->description = JsonUtil::getString(e, "description");
        a->action = JsonUtil::getString(e, "action");
        a->actionArg = JsonUtil::getString(e, "actionArg");
        a->actionType = JsonUtil::getString(e, "actionType");
        activities.push_back(a);
    }
}

void CCEManager::readPayments(const rapidjson::Value& v) {
    if (!v.IsArray()) return;
    payments.clear();
    for (auto& e : v.GetArray()) {
        Payment* p = keep(new Payment());
        p->name = JsonUtil::getString(e, "name");
        p->title = JsonUtil::getString(e, "title");
        payments.push_back(p);
    }
}

void CCEManager::readAdTypes(const rapidjson::Value& v) {
    if (!v.IsArray()) return;
    adTypes.clear();
    for (auto& e : v.GetArray()) {
        AdType* a = keep(new AdType());
        a->name = JsonUtil::getString(e, "name");
        a->type = JsonUtil::getInt(e, "type");
        // A provider without a priority counts once in showAd's draw; one with 0 or less is left
        // out there.
        a->priority = JsonUtil::getInt(e, "priority", 1);
        engine::log("adtype %s type %d priority %d ", a->name.c_str(), a->type, a->priority);
        adTypes.push_back(a);
    }
}

void CCEManager::readNotices(const rapidjson::Value& v) {
    if (!v.IsArray()) return;
    // A reply carries the whole set of notices: it replaces the earlier one.
    notices.clear();
    for (auto& e : v.GetArray()) {
        Message* m = keep(new Message());
        m->id = JsonUtil::getInt(e, "id");
        m->subject = JsonUtil::getString(e, "subject");
        m->content = JsonUtil::getString(e, "content");
        m->action = JsonUtil::getString(e, "action");
        m->actionArg = JsonUtil::getString(e, "actionArg");
        // Groups the notices by type, with 1 for a notice that names none: types 2, none and 2
        // give two entries under 2 and one under 1. Reply order is kept within a group.
        notices[JsonUtil::getInt(e, "type", 1)].push_back(m);
    }
}

void CCEManager::readDailyGifts(const rapidjson::Value& v) {
    if (!v.IsArray()) return;
    dailyGifts.clear();
    for (auto& e : v.GetArray()) {
        Reward* r = keep(new Reward());
        r->value = JsonUtil::getInt(e, "value");
        r->cond = JsonUtil::getInt(e, "cond");
        r->title = JsonUtil::getString(e, "title");
        r->type = JsonUtil::getString(e, "type");
        dailyGifts.push_back(r);
    }
}

void CCEManager::readUserBind(const rapidjson::Value& v) {
    if (!v.IsArray()) return;
    // A reply carries every binding of the user: it replaces the earlier list.
    bindTypes.clear();
    // isBind looks these numbers up; duplicates do no harm to it.
    for (auto& e : v.GetArray()) bindTypes.push_back(JsonUtil::getInt(e, "type"));
}

// Fills a list chosen by the caller from rows laid out as text, name, score and an optional
// avatar. A bad row is left out without dropping the others, so the list can be shorter than the
// reply.
void CCEManager::readScoreRank(const rapidjson::Value& v, std::vector<ScoreRank>& list) {
    if (!v.IsArray()) return;
    list.clear();
    for (auto& row : v.GetArray()) {
        // Rows must be arrays of at least three elements with an integer score.
        if (!row.IsArray() || row.Size() < 3 || !row[2].IsInt64()) continue;
        ScoreRank r;
        r.text = JsonUtil::getString(row[0]);
        r.name = JsonUtil::getString(row[1]);
        r.score = row[2].GetInt64();
        if (row.Size() > 3) r.avatar = JsonUtil::getString(row[3]);
        list.push_back(r);
    }
}

// The two lists survive a reply that lacks them, but giftDay falls back to 0.
void CCEManager::readGameDailyData(const rapidjson::Value& v) {
    readNotices(JsonUtil::getValue(v, "notices"));
    readDailyGifts(JsonUtil::getValue(v, "dailyGifts"));
    giftDay = JsonUtil::getInt(v, "giftDay", 0);
}

// Spreads one hall reply over the readers. A part that is absent keeps its earlier list, so a
// partial reply does not empty the hall.
void CCEManager::readGameData(const rapidjson::Value& v) {
    readZones(JsonUtil::getValue(v, "zones"));
    readProducts(JsonUtil::getValue(v, "products"));
    readPayments(JsonUtil::getValue(v, "payments"));
    readGameDailyData(v);
    readAdTypes(JsonUtil::getValue(v, "adTypes"));
    readScoreRank(JsonUtil::getValue(v, "scoreRank"), scoreRanks);
    // Set even when the reply carried none of the lists, and left set by resetForLogout.
    gameDataLoaded = true;
}

// Zones, products and the other hall lists stay; resetting the day makes the next onGameData fetch
// them anew. The seat record is overwritten in place so that code holding the player pointer sees
// the cleared values.
void CCEManager::resetForLogout() {
    user = User();
    *player = Player();
    bindTypes.clear();
    gameDataDay = kNoDay;
    userDirty = true;
}

void CCEManager::showAd(int type, std::string command) {
    // Weighted pick over the providers the Java side has: the same choice as drawing from a list
    // holding each name `priority` times, without building that list.
    std::vector<std::pair<AdType*, int64_t>> candidates;
    int64_t total = 0;
    auto* bus = fn::FunctionFactory::getInstance();
    for (AdType* ad : adTypes) {
        if (ad->type != type || ad->priority <= 0) continue;
        // Tested before the priority is added, so a provider that cannot be shown takes no share
        // of the draw.
        if (!bus->containsJavaFunction(ad->name)) {
            engine::log("not support ad type %s ", ad->name.c_str());
            continue;
        }
        // Each candidate stores the running total up to and including itself. The sum is 64 bits
        // wide so that large priorities do not overflow it.
        total += ad->priority;
        candidates.emplace_back(ad, total);
    }
    if (candidates.empty()) {
        engine::log("not support ad types ");
        return;
    }
    // Total is at least 1 here, as each candidate added a positive priority. With priorities 3 and
    // 1 the stored totals are 3 and 4: picks 0, 1 and 2 show the first provider and pick 3 the
    // second.
    int64_t pick = static_cast<int64_t>(lrand48()) % total;
    for (auto& c : candidates) {
        if (pick < c.second) {
            engine::log("show ad %s %s", c.first->name.c_str(), command.c_str());
            bus->invokeJava(c.first->name, command);
            return;
        }
    }
}

void CCEManager::onGameData(const std::string& url, void* owner, std::function<void()> done) {
    onGameData(url, owner, std::move(done), nullptr);
}

// Fetches the hall data at most once a day after a success. When today's data is present, done
// runs before this method returns; otherwise it runs from the reply. Nothing marks a request as
// under way, so two calls before the first reply both send one.
void CCEManager::onGameData(const std::string& url, void* owner, std::function<void()> done,
                            std::function<void(int)> failed) {
    int today = s_dayOfYear();
    engine::log("onGameData %d %d", today, gameDataDay);
    if (today == gameDataDay) {
        if (done) done();
        return;
    }
    cce::CCEDirector::getInstance()->httpGetJson(
        url,
        [this, today, done, failed](int status, rapidjson::Document& doc) {
            // The day is left unchanged on failure, so the next call tries again.
            if (status != 200) {
                if (failed) failed(status);
                return;
            }
            readGameData(doc);
            // Uses the day on which the request was made: asked on day 41 and answered on day 42,
            // the data counts for 41 and the next call fetches again.
            gameDataDay = today;
            if (done) done();
        },
        owner, false);
}

void CCEManager::onProducts(const std::string& url, void* owner,
                            std::function<void(std::vector<Product*>&)> callback) {
    // Has no expiry: once filled, here or by readGameData, the list is served until something
    // replaces it. The callback gets the manager's own vector, so changes made to it affect later
    // callers too.
    if (!products.empty()) {
        if (callback) callback(products);
        return;
    }
    cce::CCEDirector::getInstance()->httpGetJson(
        url,
        [this, callback](int status, rapidjson::Document& doc) {
            if (status != 200) return;
            // The reply itself must be the array here, unlike in readGameData, where it is the
            // "products" member. If it is not, the callback still runs, with the list as it
            // stands.
            readProducts(doc);
            if (callback) callback(products);
        },
        owner, false);
}

void CCEManager::onActivities(const std::string& url, bool useCache, void* owner,
                              std::function<void(std::vector<Activity*>&)> callback) {
    // Passing false for useCache forces a fetch; an empty list is fetched in either case.
    if (useCache && !activities.empty()) {
        if (callback) callback(activities);
        return;
    }
    cce::CCEDirector::getInstance()->httpGetJson(
        url,
        [this, callback](int status, rapidjson::Document& doc) {
            if (status != 200) return;
            readActivities(doc);
            if (callback) callback(activities);
        },
        owner, false);
}
