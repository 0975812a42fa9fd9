// The server's side of a Doudizhu hand in text form, for scripts of the room peer: seating,
// the deal, calling and robbing, doubling and the show-cards stake, plays and passes, wild-card
// readings, the settlement and reconnection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace roompeer {
namespace ddz {

using Cards = std::vector<int>;

// " card: a card: b ..." (or with another field name).
std::string cardList(const Cards& cards, const char* field = "card");
// The fields of a player at a seat.
std::string player(int seat, int64_t user, const std::string& nickname, int64_t score, int sex);

std::string enterOk(int table, int seat, int dubo, const std::vector<std::string>& others);
std::string enterRefused(const std::string& type);
std::string playerJoin(const std::string& playerFields);
std::string playerLeave(int seat, int64_t user, int table);
std::string deal(int64_t user, int table, int seat, const Cards& cards);
std::string duboResult(int dubo);
std::string robAction(int seat, int table, bool rob, bool isEnd);
// The landlord at seat with the bottom cards; wild > 0 names the wild card, dipaibet > 1 the
// bottom cards' multiplier.
std::string robEnd(int table, int seat, const Cards& bottom, int wild = 0, int dipaibet = 0);
std::string robFail(int table);
std::string doubleResult(int seat, bool doubled);
std::string landlordLeads(int seat);
// A play: cardsLeft is the player's count after the play (sent in the result's table field).
std::string play(int seat, int cardsLeft, const Cards& cards, int cardType, bool leads, bool end = false);
std::string pass(int seat, int table);
std::string typeSelect(int seat, int table, const std::vector<Cards>& readings);
std::string robotNotify(int64_t user);
// scores: (seat, score, wintype) triples.
struct Score {
    int seat;
    int score;
    std::string winType;
};
std::string cardEnd(int table, int landlord, int bet, int bombs, const std::vector<Score>& scores,
                    const std::vector<std::pair<int, Cards>>& leftCards = {});

// The client's requests, as expected from it.
std::string enterRequest(int64_t user, int dubo);
std::string robRequest(int seat, int table, bool rob);
std::string doubleRequest(int table, int seat, bool doubled);
std::string duboRequest(int table, int seat, int dubo);
std::string playRequest(int seat, int table, const Cards& cards);
std::string passRequest(int seat, int table);
std::string robotRequest(bool enter);
std::string changeTable(int64_t user, int dubo);

}  // namespace ddz
}  // namespace roompeer
