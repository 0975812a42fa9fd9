// The game service's side of the room servers' hooks in tests: one user, known by id and by
// session token, and the coin changes applied to it.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tools/rooms/RoomHooks.h"

namespace roomtest {

struct FakeService {
    FakeService(long long id, std::string session, long long coins)
        : id_(id), session_(std::move(session)), coins_(coins) {}

    tools::RoomHooks hooks() {
        tools::RoomHooks h;
        h.userById = [this](long long id) { return id == id_ ? user() : std::nullopt; };
        h.userBySession = [this](const std::string& s) { return s == session_ ? user() : std::nullopt; };
        h.addCoins = [this](long long id, long long delta) {
            if (id != id_) return false;
            std::lock_guard<std::mutex> l(lock_);
            coins_ += delta;
            changes_.push_back(delta);
            after_.push_back(coins_);
            return true;
        };
        return h;
    }
    long long coins() {
        std::lock_guard<std::mutex> l(lock_);
        return coins_;
    }
    // Whether some change of that size left the coins at that count.
    bool changedTo(long long delta, long long coins) {
        std::lock_guard<std::mutex> l(lock_);
        for (size_t i = 0; i < changes_.size(); ++i)
            if (changes_[i] == delta && after_[i] == coins) return true;
        return false;
    }
    void setCoins(long long coins) {
        std::lock_guard<std::mutex> l(lock_);
        coins_ = coins;
    }
    std::vector<long long> changes() {
        std::lock_guard<std::mutex> l(lock_);
        return changes_;
    }

  private:
    std::optional<tools::RoomUser> user() {
        std::lock_guard<std::mutex> l(lock_);
        tools::RoomUser u;
        u.id = id_;
        u.nickname = "Me";
        u.coins = coins_;
        return u;
    }

    const long long id_;
    const std::string session_;
    std::mutex lock_;
    long long coins_;
    std::vector<long long> changes_;
    std::vector<long long> after_;
};

// The zone hook of a fixed catalogue.
inline std::function<std::optional<tools::RoomZone>(int)> zoneCatalogue(
    std::map<int, tools::RoomZone> zones) {
    return [zones](int id) -> std::optional<tools::RoomZone> {
        auto it = zones.find(id);
        if (it == zones.end()) return std::nullopt;
        return it->second;
    };
}

inline tools::RoomZone roomZone(int id, long long bet, long long ticket, long long maxLose,
                                long long minScore = 0, long long maxScore = 0) {
    tools::RoomZone z;
    z.id = id;
    z.betScore = bet;
    z.ticketScore = ticket;
    z.maxLoseScore = maxLose;
    z.minScore = minScore;
    z.maxScore = maxScore;
    return z;
}

}  // namespace roomtest
