/*
 * Builds the messages of a card room as text: a messagetype followed by one block of "name: value"
 * fields, with nested blocks in braces. The functions hold no state and do no input or output, so
 * they can be called in any order. cardList and player return bare fields that other messages wrap
 * in a block, which is why their results are not messages by themselves. The functions from
 * enterRequest onwards build what a player asks for, and those before it build the answers and
 * notices.
 */
#include "tools/room_peer/RoomMessages.h"

namespace roompeer {
namespace ddz {

namespace {
std::string str(int64_t v) {
    return std::to_string(v);
}
// std::to_string would print a bool as 1 or 0, whereas these fields carry the words.
std::string flag(bool b) {
    return b ? "true" : "false";
}
}  // namespace

// Repeats the field once per card, each with a leading blank: 3 and 4 under "cards" give " cards:
// 3 cards: 4". No cards give an empty string, so callers add no separator.
std::string cardList(const Cards& cards, const char* field) {
    std::string out;
    for (int c : cards) out += std::string(" ") + field + ": " + str(c);
    return out;
}

// Returns no braces because enterOk's caller and playerJoin need the same fields in different
// blocks. The nickname goes between the quotes as it stands, so it must not need escaping.
std::string player(int seat, int64_t user, const std::string& nickname, int64_t score, int sex) {
    return "positionid: " + str(seat) + " userid: " + str(user) + " nickname: \"" + nickname +
           "\" score: " + str(score) + " sex: " + str(sex) + " wincount: 1 runcount: 0 totalcount: 2";
}

// Each entry of others holds the fields of one seated player, as player returns them. With nobody
// else at the table the otherplayer block is left out entirely, not sent empty.
std::string enterOk(int table, int seat, int dubo, const std::vector<std::string>& others) {
    std::string players;
    for (const std::string& p : others) players += " player { " + p + " }";
    return "messagetype: REnterResult enterresult { enterresulttype: ROOMOK tableid: " + str(table) +
           " positionid: " + str(seat) + " dubo: " + str(dubo) +
           (players.empty() ? "" : " otherplayer {" + players + " }") + " }";
}

// The type is written without quotes in the place where enterOk puts ROOMOK.
std::string enterRefused(const std::string& type) {
    return "messagetype: REnterResult enterresult { enterresulttype: " + type + " }";
}

std::string playerJoin(const std::string& playerFields) {
    return "messagetype: RPlayerJoin playjoin { " + playerFields + " }";
}

std::string playerLeave(int seat, int64_t user, int table) {
    return "messagetype: RPlayerLeave playleave { positionid: " + str(seat) + " userid: " + str(user) +
           " tableid: " + str(table) + " }";
}

std::string deal(int64_t user, int table, int seat, const Cards& cards) {
    return "messagetype: RBeginCardResult begincardresult { userid: " + str(user) +
           " tableid: " + str(table) + " positionid: " + str(seat) + cardList(cards, "cards") + " }";
}

std::string duboResult(int dubo) {
    return "messagetype: RDuboResult duboresult { dubo: " + str(dubo) + " }";
}

std::string robAction(int seat, int table, bool rob, bool isEnd) {
    return "messagetype: RRobActionResult robactionresult { positionid: " + str(seat) +
           " tableid: " + str(table) + " rob: " + flag(rob) + " isend: " + flag(isEnd) + " }";
}

// The wild card and dipaibet are optional: zero or less leaves the field out of the message.
std::string robEnd(int table, int seat, const Cards& bottom, int wild, int dipaibet) {
    return "messagetype: RRobEndResult robendresult { tableid: " + str(table) +
           " robendtype: ROB_OK robpositionid: " + str(seat) + " dipai {" + cardList(bottom) + " }" +
           (wild > 0 ? " laizi: " + str(wild) : "") + (dipaibet > 0 ? " dipaibet: " + str(dipaibet) : "") +
           " }";
}

// Has the same messagetype as robEnd, so robendtype is what tells the two apart; no seat or cards
// are given.
std::string robFail(int table) {
    return "messagetype: RRobEndResult robendresult { tableid: " + str(table) + " robendtype: ROB_FAIL }";
}

std::string doubleResult(int seat, bool doubled) {
    return "messagetype: RDoubleResult doubleresult { positionid: " + str(seat) +
           " doubled: " + flag(doubled) + " }";
}

std::string landlordLeads(int seat) {
    return "messagetype: RDizhuChupai dizhuchupai { positionid: " + str(seat) + " }";
}

// The tableid field carries cardsLeft here, while pass puts the table number in the same field of
// the same message.
std::string play(int seat, int cardsLeft, const Cards& cards, int cardType, bool leads, bool end) {
    return "messagetype: RCardActionResult cardactionresult { positionid: " + str(seat) +
           " tableid: " + str(cardsLeft) + " cardactiontype: CARD_CHU end: " + flag(end) +
           " isfirstcard: " + flag(leads) + " cardchu {" + cardList(cards) + " } cardtype: " + str(cardType) +
           " }";
}

std::string pass(int seat, int table) {
    return "messagetype: RCardActionResult cardactionresult { positionid: " + str(seat) +
           " tableid: " + str(table) + " cardactiontype: CARD_PASS end: false isfirstcard: false }";
}

// Adds one cardchu block per reading, in the order given. The block name cardTypeSelect is in
// mixed case, unlike the other block names.
std::string typeSelect(int seat, int table, const std::vector<Cards>& readings) {
    std::string out =
        "messagetype: RCardTypeSelect cardTypeSelect { positionid: " + str(seat) + " tableid: " + str(table);
    for (const Cards& r : readings) out += " cardchu {" + cardList(r) + " }";
    return out + " }";
}

std::string robotNotify(int64_t user) {
    return "messagetype: RRobotNotify robotnotify { userid: " + str(user) + " }";
}

std::string cardEnd(int table, int landlord, int bet, int bombs, const std::vector<Score>& scores,
                    const std::vector<std::pair<int, Cards>>& leftCards) {
    std::string out = "messagetype: RCardEndResult cardendresult { tableid: " + str(table) +
                      " spring: false bomb: " + str(bombs) + " bet: " + str(bet) + " dzpos: " + str(landlord);
    for (const Score& s : scores)
        out += " scoreend { positionid: " + str(s.seat) + " score: " + str(s.score) +
               " wintype: " + s.winType + " }";
    // A seat listed without cards still gets its block, holding just the positionid.
    for (const auto& [seat, cards] : leftCards)
        out += " leavecard { positionid: " + str(seat) + cardList(cards, "cards") + " }";
    return out + " }";
}

std::string enterRequest(int64_t user, int dubo) {
    return "messagetype: REnterRequest enterrequest { userid: " + str(user) + " dubo: " + str(dubo) + " }";
}

std::string robRequest(int seat, int table, bool rob) {
    return "messagetype: RRobRequest robrequest { positionid: " + str(seat) + " tableid: " + str(table) +
           " rob: " + flag(rob) + " }";
}

// Takes the table before the seat, the reverse of robRequest. Both are plain ints, so the compiler
// will not notice a swap.
std::string doubleRequest(int table, int seat, bool doubled) {
    return "messagetype: RDouble doublerequest { tableid: " + str(table) + " positionid: " + str(seat) +
           " doubled: " + flag(doubled) + " }";
}

std::string duboRequest(int table, int seat, int dubo) {
    return "messagetype: RDubo duborequest { tableid: " + str(table) + " positionid: " + str(seat) +
           " dubo: " + str(dubo) + " }";
}

std::string playRequest(int seat, int table, const Cards& cards) {
    return "messagetype: RCardRequest cardrequest { positionid: " + str(seat) + " tableid: " + str(table) +
           " cardrequesttype: CARD_CHU cardchu {" + cardList(cards) + " } }";
}

// Shares its messagetype with playRequest; cardrequesttype marks the pass, and there is no cardchu
// block.
std::string passRequest(int seat, int table) {
    return "messagetype: RCardRequest cardrequest { positionid: " + str(seat) + " tableid: " + str(table) +
           " cardrequesttype: CARD_PASS }";
}

std::string robotRequest(bool enter) {
    return "messagetype: RRobotRequest robotrequest { enter: " + flag(enter) + " }";
}

std::string changeTable(int64_t user, int dubo) {
    return "messagetype: RChangeTable changetable { userid: " + str(user) + " dubo: " + str(dubo) + " }";
}

}  // namespace ddz
}  // namespace roompeer
