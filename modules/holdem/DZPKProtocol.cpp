/*
 * Translates between JSON documents keyed by numbers in text form and plain C++ values, and holds
 * the small calculations behind the table view. The typed readers go through member(), so an
 * absent key, a wrong type or a document that is no object ends in a fallback and not in a
 * failure. Outgoing messages are put together with format(). Apart from Heartbeat, which keeps the
 * time of the last message, its time-outs and a ping counter, the functions keep no state between
 * calls.
 */
#include "modules/holdem/DZPKProtocol.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "modules/holdem/DZPKDefine.h"

namespace dzpk {

namespace {

const rapidjson::Value* member(const rapidjson::Value& doc, const char* key) {
    // FindMember may be called only on an object; RapidJSON asserts otherwise.
    if (!doc.IsObject()) return nullptr;
    auto it = doc.FindMember(key);
    return it == doc.MemberEnd() ? nullptr : &it->value;
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    // Longer output is cut to 255 characters. That suits numbers and short names; text of unknown
    // length has to be appended to a string instead, as readableKeys does.
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// A key of decimal digits only, 0 to 99; -1 otherwise.
int keyNumber(const rapidjson::Value& name) {
    size_t len = name.GetStringLength();
    if (len == 0 || len > 2) return -1;
    int k = 0;
    for (size_t i = 0; i < len; ++i) {
        char c = name.GetString()[i];
        if (c < '0' || c > '9') return -1;
        // Builds the number digit by digit. Leading zeros are accepted, so "7" and "07" both give
        // 7.
        k = k * 10 + (c - '0');
    }
    return k;
}

}  // namespace

int readInt(const rapidjson::Value& doc, const char* key, int def) {
    const rapidjson::Value* m = member(doc, key);
    // IsInt holds only for an integer that fits an int, so the text "5", the number 5.0 and
    // 3000000000 all give def.
    return m && m->IsInt() ? m->GetInt() : def;
}

int64_t readInt64(const rapidjson::Value& doc, const char* key, int64_t def) {
    const rapidjson::Value* m = member(doc, key);
    return m && m->IsInt64() ? m->GetInt64() : def;
}

std::string readString(const rapidjson::Value& doc, const char* key) {
    const rapidjson::Value* m = member(doc, key);
    return m && m->IsString() ? std::string(m->GetString(), m->GetStringLength()) : std::string();
}

bool readTrue(const rapidjson::Value& doc, const char* key) {
    const rapidjson::Value* m = member(doc, key);
    return m && m->IsTrue();
}

const rapidjson::Value* readArray(const rapidjson::Value& doc, const char* key) {
    const rapidjson::Value* m = member(doc, key);
    return m && m->IsArray() ? m : nullptr;
}

std::vector<int> readIntArray(const rapidjson::Value& doc, const char* key, size_t max) {
    std::vector<int> out;
    const rapidjson::Value* a = readArray(doc, key);
    if (!a) return out;
    for (const rapidjson::Value& v : a->GetArray()) {
        // The limit counts accepted integers, not elements looked at: [1, "x", 2] with max 2 gives
        // 1 and 2.
        if (out.size() >= max) break;
        if (v.IsInt()) out.push_back(v.GetInt());
    }
    return out;
}

int messageType(const rapidjson::Value& doc) {
    // Type 0 stands for a document whose "7" is absent or not an integer.
    return readInt(doc, "7");
}

std::string betMessage(int chips, int betType) {
    return format("{\"19\":%d,\"7\":2,\"18\":%d}", chips, betType);
}
std::string standUpMessage() {
    return "{\"7\":11}";
}
std::string sitDownMessage() {
    return "{\"7\":12}";
}
std::string playerInfoMessage(int playerId) {
    return format("{\"7\":10,\"2\":%d}", playerId);
}
std::string tipMessage() {
    return "{\"14\":20,\"7\":\"8\"}";
}
std::string deviceMessage() {
    return "{\"43\":2,\"42\":1,\"7\":\"19\"}";
}
std::string pingMessage(int count) {
    return format("{\"7\":21,\"1\":\"%d\"}", count);
}
std::string receiptMessage(int64_t id) {
    // PRId64 supplies the length modifier that fits int64_t on the platform at hand.
    return format("{\"7\":22,\"1\":%" PRId64 "}", id);
}
std::string chatMessage(const ChatMessage& m) {
    return format("{\"7\":7,\"100\":%d,\"103\":%d,\"101\":%d,\"102\":%d}", m.mode, m.content, m.user,
                  m.spare);
}

std::string compactJson(const rapidjson::Value& doc) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string readableKeys(const rapidjson::Value& doc) {
    if (!doc.IsObject()) return "";
    // Collecting the values by key first gives output in key order, whatever the order in the
    // document. keyNumber returns up to 99 and indexes this array directly, so kKeyNameCount has
    // to be at least 100.
    const rapidjson::Value* byKey[kKeyNameCount] = {};
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        int k = keyNumber(it->name);
        // The first member wins when two names give the same number, such as "7" and "07".
        if (k >= 0 && !byKey[k]) byKey[k] = &it->value;
    }
    std::string out;
    for (int k = 0; k < kKeyNameCount; ++k) {
        const rapidjson::Value* v = byKey[k];
        if (!v) continue;
        if (v->IsNumber() && !v->IsInt64()) {
            // A fraction, or a number no integer holds: shown as such and read by no one.
            out += format("%s:out of range, ", keyName(k));
        } else if (v->IsNumber()) {
            out += format("%s:%lld, ", keyName(k), static_cast<long long>(v->GetInt64()));
            // Key 7 appears twice, first as the number and then as the type's name. A value too
            // large for int is looked up as -1.
            if (k == 7) out += format("%s:%s, ", keyName(k), messageTypeName(v->IsInt() ? v->GetInt() : -1));
        } else if (v->IsString()) {
            out += keyName(k);
            out += ":";
            out.append(v->GetString(), v->GetStringLength());
            out += ", ";
        }
    }
    return out;
}

std::string launchAddress(const std::string& zoneAddress, int mode, int roomId) {
    if (mode == 1 && roomId > 0) return zoneAddress + "@" + std::to_string(roomId);
    return zoneAddress;
}

namespace {
std::string replaceBean(std::string s) {
    static const std::string from = "GameDZPokerSocketBean";
    static const std::string to = "DZPokerSocketBean";
    // The search goes on behind each replacement, so text that a replacement creates is not
    // examined again: "GameGameDZPokerSocketBean" becomes "GameDZPokerSocketBean" and stays so.
    for (size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
        s.replace(pos, from.size(), to);
    return s;
}
}  // namespace

std::string socketAddress(const std::string& address, const std::string& token) {
    return replaceBean(address + ";jsessionid=" + token + "?v=" + "1");
}

std::string socketAddressForLog(const std::string& address) {
    return replaceBean(address + ";jsessionid=" + "?v=" + "1");
}

// Also throws away time-outs taken from the server, so setTimeouts has to come after it.
void Heartbeat::reset(int64_t now) {
    sendTimeout_ = 5;
    recvTimeout_ = 20;
    pingCount_ = 0;
    last_ = now;
}

void Heartbeat::setTimeouts(const rapidjson::Value& info) {
    // -1 marks an absent value here. Zero is accepted and makes a ping due as soon as one second
    // has passed.
    int send = readInt(info, "33", -1);
    int recv = readInt(info, "34", -1);
    if (send >= 0) sendTimeout_ = send;
    if (recv >= 0) recvTimeout_ = recv;
}

Heartbeat::Tick Heartbeat::tick(int64_t now) {
    Tick t;
    // A ping does not move last_, so once the limit is passed each tick asks for another until
    // received() is called. With the defaults and one tick a second, pings start at 6 seconds of
    // silence and timedOut is set at 21, because both comparisons are strict.
    if (now - last_ > sendTimeout_) {
        t.ping = true;
        t.pingCount = ++pingCount_;
    }
    t.timedOut = now - last_ > recvTimeout_;
    return t;
}

std::string chipNumFormat(int n) {
    if (n > 100000) return std::to_string(n / 100000) + "w";
    return std::to_string(n);
}

int statusFromAction(int action) {
    switch (action) {
        case 0:
            return ACTION_RAISE;
        case 1:
            return ACTION_CALL;
        case 2:
            return ACTION_ALLIN;
        case 3:
            return ACTION_CHECK;
        case 4:
            return ACTION_FOLD;
        case 5:
        case 6:
            return ACTION_POSTED;
        default:
            // An unknown action is treated as a call.
            return ACTION_CALL;
    }
}

const char* actionWord(int status) {
    // Indexed by status, so the order of the words must follow the status values 0 to 4.
    static const char* const words[] = {"fold", "call", "check", "raise", "allin"};
    return status >= 0 && status < 5 ? words[status] : "";
}

int displaySeat(int seat, int offset, int ownSeat, int seatCount) {
    if (seatCount <= 0 || seat < 1 || seat > seatCount) return -1;
    // The remainder takes the sign of the dividend, hence the correction below. With offset 0, own
    // seat 5 and 9 seats, seat 2 gives -3 and so place 6, while the own seat gives 0.
    int d = (seat + offset - ownSeat) % seatCount;
    return d < 0 ? d + seatCount : d;
}

bool validCard(int card) {
    return card >= 0 && card < kCardCount;
}

bool validCategory(int category) {
    return category >= 1 && category <= kCategoryCount;
}

bool cardFace(int card, CardFace* face) {
    if (!validCard(card)) return false;
    // Cards are numbered suit by suit, 13 to a suit. Card 24 is suit 1, rank 11: black, with a
    // large picture of its own. Card 25 has rank 12 and reuses the small suit picture.
    int suit = card / 13, rank = card % 13;
    const char* colour = (suit == 0 || suit == 2) ? "red" : "black";
    face->rank = std::string("card_rank_") + kRankNames[rank] + "_" + colour + ".png";
    face->suitSmall = std::string("card_suit_") + kSuitNames[suit] + "_shape.png";
    if (rank >= 9 && rank <= 11)
        face->suitLarge = std::string("card_suit_") + kSuitNames[suit] + "_" + kRankNames[rank] + ".png";
    else
        face->suitLarge = face->suitSmall;
    return true;
}

int ownTurnActionCode(int callLevel, int roundChips, int chips, bool canPass) {
    int code = 1;
    // The sum is made in 64 bits so that large stacks cannot overflow. At call level 500 with 100
    // already bet, 400 chips give 4 and 401 leave 1.
    if (static_cast<int64_t>(callLevel) >= static_cast<int64_t>(roundChips) + chips || chips <= 0) code = 4;
    // Checked last so that it overrides the all-in code: a player who may pass gets 2 even with no
    // chips left.
    if (canPass || callLevel == 0) code = 2;
    return code;
}

std::vector<RaiseItem> raiseItems(const std::vector<int>& amounts, int callLevel, int ownRoundChips,
                                  int ownChips) {
    std::vector<RaiseItem> items;
    int64_t toCall = static_cast<int64_t>(callLevel) - ownRoundChips;
    for (int m : amounts) {
        if (m <= toCall) continue;
        RaiseItem item;
        item.amount = m;
        // The amounts should come in rising order, since the first to reach the own chips ends the
        // list. With 50, 100, 200, 500, a call level of 120, 20 already bet and 200 chips, 100 is
        // to call, so the result is a single all-in of 200.
        if (m >= ownChips) {
            item.amount = ownChips;
            item.allin = true;
        }
        items.push_back(item);
        if (item.allin) break;
    }
    return items;
}

void chipBarPosition(float x, float y, float* outX, float* outY) {
    // Both limits are exclusive, so x of 200 or 1050 belongs to the middle band. There the bar
    // moves only vertically: (600, 500) gives (600, 390), and (600, 384) gives (600, 484).
    if (x > 1050) {
        *outX = x - 130;
        *outY = y + 50;
    } else if (x < 200) {
        *outX = x + 130;
        *outY = y - 80;
    } else {
        *outX = x;
        *outY = y > 384 ? y - 110 : y + 100;
    }
}

int potOffset(int i, int n) {
    // Centres a row of pots spaced 180 apart: one pot gives 0, two give -90 and 90, three give
    // -180, 0 and 180.
    int spread = ((n * 180 - 60) >> 1) - 60;
    return -spread + i * 180;
}

std::string percentText(int64_t count, int64_t total) {
    double v = 0;
    if (!(total < 1 || total < count || count < 1))
        v = static_cast<double>(count) * 100.0 / static_cast<double>(total);
    // The escaped bytes are the UTF-8 form of the full-width percent sign, which printf does not
    // take for a conversion.
    return format("%.2f\xEF\xBC\x85", v);
}

}  // namespace dzpk
