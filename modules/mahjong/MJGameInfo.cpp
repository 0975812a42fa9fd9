/*
 * Holds the state the mahjong screens share and the module's random number step. The opponent list
 * owns its records through raw pointers: a new match frees the old ones before reading, and a
 * static object frees the last ones at exit.
 */
#include "modules/mahjong/MJGameInfo.h"

#include <sys/time.h>

#include <cstdlib>
#include <cstring>

#include "app/JsonUtil.h"

std::vector<mj::PlayerInfo*> MJGameInfo::players;
std::string MJGameInfo::notice;
bool MJGameInfo::single = false;
std::string MJGameInfo::username;
std::string MJGameInfo::realname;
std::string MJGameInfo::avatar;
int64_t MJGameInfo::score = 0;
int MJGameInfo::gender = 0;
int MJGameInfo::type = 0;
std::string MJGameInfo::token;

namespace {
// The matched opponents live until the next match or the end of the process (declared after the
// list, so it runs first).
struct PlayersAtExit {
    ~PlayersAtExit() { MJGameInfo::clearPlayers(); }
} s_playersAtExit;
}  // namespace

void MJGameInfo::clearPlayers() {
    for (mj::PlayerInfo* p : players) delete p;
    players.clear();
}

// Elements that are not objects are skipped, so true can come with a short or empty list and the
// caller must check the size.
bool MJGameInfo::readPlayerInfo(const rapidjson::Value& document) {
    clearPlayers();
    if (!document.IsArray()) return false;
    for (const auto& item : document.GetArray()) {
        if (!item.IsObject()) continue;
        auto* p = new mj::PlayerInfo();
        p->username = JsonUtil::getString(item, "username", "");
        p->realname = JsonUtil::getString(item, "realname", "");
        p->avatar = JsonUtil::getString(item, "avatar", "");
        p->score = JsonUtil::getInt64(item, "score");
        p->gender = JsonUtil::getInt(item, "gender", 0);
        players.push_back(p);
    }
    return true;
}

void PLAYER::clear() {
    std::memset(this, 0, sizeof(*this));
}

uint32_t MJGameUtils::s_seed = 0;

// The result comes from s_seed alone; the srand48 call reseeds the process-wide generator that
// MJSystemRandom draws from. From seed 0, a call with 1 and 6 returns 3.
int MJGameUtils::getRandomInt(int a, int b) {
    timeval tv;
    gettimeofday(&tv, nullptr);
    srand48(static_cast<long>(tv.tv_sec) * 1000 + tv.tv_usec / 1000);
    s_seed = s_seed * 214013u + 2531011u;
    uint32_t span = static_cast<uint32_t>(b - a + 1);
    if (span == 0) return a;
    return a + static_cast<int>((s_seed ^ (s_seed >> 15)) % span);
}
