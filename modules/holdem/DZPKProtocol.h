// The hold'em room protocol as plain functions: reading numeric-key documents, building the
// client's messages, the readable log form, the connection address, the heartbeat, and the
// small rules of the table view (chip texts, display seats, card faces, betting choices).
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

namespace dzpk {

// ---- reading; a missing member or one of another type gives the fallback
int readInt(const rapidjson::Value& doc, const char* key, int def = 0);
int64_t readInt64(const rapidjson::Value& doc, const char* key, int64_t def = 0);
std::string readString(const rapidjson::Value& doc, const char* key);
bool readTrue(const rapidjson::Value& doc, const char* key);
// The member when it is an array, else null.
const rapidjson::Value* readArray(const rapidjson::Value& doc, const char* key);
// The integers of an array member, at most max of them; other elements are skipped.
std::vector<int> readIntArray(const rapidjson::Value& doc, const char* key, size_t max = 64);
// Message type (key "7").
int messageType(const rapidjson::Value& doc);

// ---- messages the client sends
std::string betMessage(int chips, int betType);
std::string standUpMessage();
std::string sitDownMessage();
std::string playerInfoMessage(int playerId);
std::string tipMessage();
std::string deviceMessage();
std::string pingMessage(int count);
std::string receiptMessage(int64_t id);

// The chat panel's choice.
struct ChatMessage {
    int first = 0;
    int mode = 0;  // 0 phrase, 1 expression
    int user = 0;  // the logged-in user's id
    int spare = -1;
    int content = 0;  // phrase: 1-based index; expression: minus its number
    std::string text1, text2, text3;
};
std::string chatMessage(const ChatMessage& message);

// ---- log forms of a received document
std::string compactJson(const rapidjson::Value& doc);
// The "result2" pieces: "name:value, " for numbers and texts of keys 0 to 99 in key order,
// with the type's name after key 7.
std::string readableKeys(const rapidjson::Value& doc);

// ---- addresses
// The zone's address, with "@" and the room id for a mode-1 zone and a room id above 0.
std::string launchAddress(const std::string& zoneAddress, int mode, int roomId);
// ";jsessionid=" token, "?v=1", and "GameDZPokerSocketBean" replaced by "DZPokerSocketBean".
std::string socketAddress(const std::string& address, const std::string& token);
// The same without the token, for the log.
std::string socketAddressForLog(const std::string& address);

// ---- heartbeat and silence, on a monotonic clock of whole seconds
class Heartbeat {
  public:
    struct Tick {
        bool ping = false;
        int pingCount = 0;
        bool timedOut = false;
    };
    // Default time-outs (5 s send, 20 s receive), ping count 0, last message at now.
    void reset(int64_t now);
    // Only a server message moves the time of the last message.
    void received(int64_t now) { last_ = now; }
    // Time-outs from "info"; a missing one keeps the current value.
    void setTimeouts(const rapidjson::Value& info);
    Tick tick(int64_t now);

    int sendTimeout() const { return sendTimeout_; }
    int recvTimeout() const { return recvTimeout_; }
    int pingCount() const { return pingCount_; }
    int64_t last() const { return last_; }

  private:
    int64_t last_ = 0;
    int sendTimeout_ = 5;
    int recvTimeout_ = 20;
    int pingCount_ = 0;
};

// ---- table rules
// "%d" up to 100000, above it "%dw" of n / 100000.
std::string chipNumFormat(int n);
// Seat status from a reported action ("18" of "beted").
int statusFromAction(int action);
// Voice word of a status, "" for statuses without voice.
const char* actionWord(int status);
// Display position of a seat: seat + offset - own seat, modulo the seat count; -1 when the seat
// is outside 1..count or the count is not positive.
int displaySeat(int seat, int offset, int ownSeat, int seatCount);
bool validCard(int card);
bool validCategory(int category);

// Frames of a card face.
struct CardFace {
    std::string rank, suitSmall, suitLarge;
};
// False for a card outside 0-51.
bool cardFace(int card, CardFace* face);

// Action code of the own turn: 1 call, 2 check, 4 only all-in.
int ownTurnActionCode(int callLevel, int roundChips, int chips, bool canPass);

struct RaiseItem {
    int amount = 0;
    bool allin = false;
};
// Raise amounts above what is to call; one at or above the own chips becomes an all-in of the
// own chips and ends the list.
std::vector<RaiseItem> raiseItems(const std::vector<int>& amounts, int callLevel, int ownRoundChips,
                                  int ownChips);

// Where the chip bar of a seat at (x, y) goes.
void chipBarPosition(float x, float y, float* outX, float* outY);
// Horizontal offset of pot i of n from "potChip1".
int potOffset(int i, int n);
// "%.2f％" of count / total, 0 when total is below 1 or below count, or count below 1.
std::string percentText(int64_t count, int64_t total);

}  // namespace dzpk
