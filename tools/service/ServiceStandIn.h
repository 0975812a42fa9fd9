// The desktop stand-in of the game service: the REST interface the lobby and the games call,
// answered from a small in-memory state (users, sessions, orders, friend rooms), kept in a file
// when one is named. Thread-safe: room servers change coins from their own threads.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tools {

struct ServiceOptions {
    std::string address = "127.0.0.1";
    unsigned short port = 0;  // 0: an ephemeral port
    std::string stateFile;    // empty: the state lives in memory only
    // The verification code every SMS "sends" on the desktop.
    std::string smsCode = "123456";
    // Coins of a new user.
    int64_t startCoins = 10000;
    // Room-server addresses the zones point at (empty: the zone has none and its lookup fails).
    std::string ddzAddress;     // "socket://HOST:PORT" or "ws://HOST:PORT"
    std::string ddzWsAddress;   // the wild-card tables' address
    std::string holdemAddress;  // "ws://HOST:PORT/..."
    // The key room servers in other processes give to the internal routes under "/internal/rooms/"
    // (header "X-Room-Key"); empty: those routes do not exist.
    std::string roomKey;
};

// What a room server needs to know of a player.
struct ServiceUser {
    int64_t id = 0;
    std::string name;
    std::string realName;
    int64_t score = 0;
    int gender = 0;
    std::string avatar;
    int64_t wins = 0, runs = 0, games = 0;
};

// A zone of the catalogue: what a game there costs and who may play.
struct ServiceZone {
    int id = 0;
    int module = 0;
    int type = 0;
    int64_t minScore = 0, maxScore = 0, betScore = 0, ticketScore = 0, maxLoseScore = 0;
};

class ServiceStandIn {
  public:
    explicit ServiceStandIn(ServiceOptions options = ServiceOptions());
    ~ServiceStandIn();
    ServiceStandIn(const ServiceStandIn&) = delete;
    ServiceStandIn& operator=(const ServiceStandIn&) = delete;

    // Loads the state file (when named) and starts listening. Throws when the port cannot be
    // bound or the state file cannot be read.
    void start();
    void stop();
    std::string baseUrl() const;
    unsigned short port() const;

    // Room-server addresses, also after start.
    void setRoomAddresses(const std::string& ddz, const std::string& ddzWild, const std::string& holdem);

    // The player of a session token (the session cookie's value), or of an id.
    std::optional<ServiceUser> userBySession(const std::string& token) const;
    std::optional<ServiceUser> userById(int64_t id) const;
    // Adds delta to the player's coins (never below 0) and records it in the score history under
    // the name; the new coins in *after. False for an unknown player, and when the coins would
    // pass the int64 limit (nothing changes then).
    bool changeCoins(int64_t userId, int64_t delta, const std::string& name, int64_t* after = nullptr);
    // Chips at a hold'em table, kept with the coins: won (a hand's result, may be negative) changes
    // the chips held at tables, then toTable moves coins to them (a buy-in; refused when the coins
    // are short) or, when negative, gives up to that many held chips back to the coins. The coins'
    // changes go into the score history under the name. False, with nothing changed, for an
    // unknown player or a refused move.
    bool moveChips(int64_t userId, int64_t toTable, int64_t won, const std::string& name);
    // Gives all chips held at tables back to the coins (the start does it too, for chips left
    // there when the service stopped); the number of players they came back to.
    int returnTableChips();
    // The zone of that id in the catalogue.
    std::optional<ServiceZone> zoneById(int id) const;
    // A played game for the counts of the user centre.
    bool countGame(int64_t userId, bool won);

    struct State;

  private:
    std::unique_ptr<State> state_;
};

}  // namespace tools
