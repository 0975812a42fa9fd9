/*
 * Pins down the pure functions of the hold'em module without a scene or a socket: message texts,
 * JSON reading, addresses, the heartbeat clock and the table rules. Outgoing messages are compared
 * as whole strings, so key order and quoting count as part of the protocol. Incoming texts go
 * through parse() and then the tolerant readers, whose fallbacks are checked with missing,
 * mistyped and oversized values. The heartbeat takes its time as an argument, so its tests need no
 * waiting.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "modules/holdem/DZPKDefine.h"
#include "modules/holdem/DZPKProtocol.h"

namespace {

// Parse() copies the strings into the document, so a temporary text may be passed. A syntax error
// is not reported here.
rapidjson::Document parse(const std::string& text) {
    rapidjson::Document d;
    d.Parse(text.c_str());
    return d;
}

TEST(HoldemTables, KeyAndTypeNames) {
    EXPECT_STREQ(dzpk::keyName(0), "key");
    EXPECT_STREQ(dzpk::keyName(23), "round_bet_chps");
    EXPECT_STREQ(dzpk::keyName(37), "results");
    // A key without a name gives an empty string, not null. That includes 100, although chat
    // messages use it as a key.
    EXPECT_STREQ(dzpk::keyName(38), "");
    EXPECT_STREQ(dzpk::keyName(99), "");
    EXPECT_STREQ(dzpk::keyName(100), "");
    EXPECT_STREQ(dzpk::messageTypeName(0), "type");
    EXPECT_STREQ(dzpk::messageTypeName(14), "deal_private_card");
    EXPECT_STREQ(dzpk::messageTypeName(25), "notice");
    EXPECT_STREQ(dzpk::messageTypeName(26), "unknown");
    EXPECT_STREQ(dzpk::messageTypeName(-1), "unknown");
    EXPECT_EQ(dzpk::roomTitle(1), "title_xinshou.png");
    EXPECT_EQ(dzpk::roomTitle(4), "title_gaoji.png");
    EXPECT_EQ(dzpk::roomTitle(9), "title_haoyou.png");
    EXPECT_EQ(dzpk::roomTitle(6), "");
}

TEST(HoldemMessages, ClientTextsInKeyOrder) {
    // Keys 19, 7 and 18 carry the amount, the message type and the action.
    EXPECT_EQ(dzpk::betMessage(0, dzpk::BET_FOLD), "{\"19\":0,\"7\":2,\"18\":4}");
    EXPECT_EQ(dzpk::betMessage(250, dzpk::BET_ALLIN), "{\"19\":250,\"7\":2,\"18\":2}");
    EXPECT_EQ(dzpk::standUpMessage(), "{\"7\":11}");
    EXPECT_EQ(dzpk::sitDownMessage(), "{\"7\":12}");
    EXPECT_EQ(dzpk::playerInfoMessage(42), "{\"7\":10,\"2\":42}");
    // The tip and device messages send their type as a string, the others as a number. In the same
    // way a ping quotes its count while a receipt does not quote its key.
    EXPECT_EQ(dzpk::tipMessage(), "{\"14\":20,\"7\":\"8\"}");
    EXPECT_EQ(dzpk::deviceMessage(), "{\"43\":2,\"42\":1,\"7\":\"19\"}");
    EXPECT_EQ(dzpk::pingMessage(1), "{\"7\":21,\"1\":\"1\"}");
    EXPECT_EQ(dzpk::receiptMessage(77), "{\"7\":22,\"1\":77}");
    dzpk::ChatMessage chat;
    chat.mode = 1;
    chat.user = 9;
    chat.content = -5;
    // Key 102 was not set above, so the -1 is the default of ChatMessage.
    EXPECT_EQ(dzpk::chatMessage(chat), "{\"7\":7,\"100\":1,\"103\":-5,\"101\":9,\"102\":-1}");
}

TEST(HoldemMessages, ReadableFormNamesKeysAndType) {
    auto d = parse("{\"7\":19,\"44\":6,\"15\":\"ann\",\"2\":5,\"9\":[1],\"20\":true,\"x\":1,\"100\":3}");
    // The output follows the key table, not the text: 2 comes before 7. A type adds a second entry
    // with its name, key 44 has no name and leaves a bare colon, and the array, the boolean, "x"
    // and 100 are left out.
    EXPECT_EQ(dzpk::readableKeys(d), "player_id:5, type:19, type:info, name:ann, :6, ");
    auto u = parse("{\"7\":40}");
    EXPECT_EQ(dzpk::readableKeys(u), "type:40, type:unknown, ");
    EXPECT_EQ(dzpk::compactJson(parse("{ \"7\" : 1 }")), "{\"7\":1}");
}

TEST(HoldemMessages, NumbersNoIntegerHoldsAreOutOfRange) {
    struct Case {
        const char* number;
        const char* shown;
        // The -1 in this column and the next is the fallback passed to the reader, so it means
        // that the number did not fit that type. 9223372036854775807 fits 64 bits but not an int.
        int asInt;
        int64_t asInt64;
    } cases[] = {
        {"1e300", "out of range", -1, -1},
        {"-1e300", "out of range", -1, -1},
        {"2.5", "out of range", -1, -1},
        {"18446744073709551615", "out of range", -1, -1},
        {"9223372036854775807", "9223372036854775807", -1, INT64_MAX},
        {"-2147483649", "-2147483649", -1, -2147483649LL},
        {"-2147483648", "-2147483648", INT32_MIN, INT32_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // The same number stands once as a plain value and once inside an array, so both ways of
        // reading meet it.
        auto d = parse(std::string("{\"7\":19,\"1\":5,\"44\":6,\"4\":0,\"5\":") + c.number + ",\"26\":[" +
                       c.number + ",3]}");
        EXPECT_EQ(dzpk::readableKeys(d), std::string("id:5, position:0, game_status:") + c.shown + ", type:19, type:info, :6, ");
        EXPECT_EQ(dzpk::readInt(d, "5", -1), c.asInt);
        EXPECT_EQ(dzpk::readInt64(d, "5", -1), c.asInt64);
        std::vector<int> cards = dzpk::readIntArray(d, "26");
        // An unusable number does not end the reading of the array: the 3 behind it still arrives.
        EXPECT_EQ(cards.back(), 3);
    }
}

TEST(HoldemMessages, ReadingToleratesMissingAndMistypedKeys) {
    auto d = parse("{\"7\":\"8\",\"10\":\"12\",\"15\":3,\"26\":[3,\"x\",60,-1],\"11\":7}");
    // A type sent as a string reads as 0, even when its text is a number.
    EXPECT_EQ(dzpk::messageType(d), 0);
    EXPECT_EQ(dzpk::readInt(d, "10"), 0);
    EXPECT_EQ(dzpk::readInt(d, "40", 30), 30);
    EXPECT_EQ(dzpk::readString(d, "15"), "");
    // The string is skipped while 60 and -1 stay: the reader checks the kind of value, not whether
    // it is a card.
    EXPECT_EQ(dzpk::readIntArray(d, "26"), (std::vector<int>{3, 60, -1}));
    EXPECT_TRUE(dzpk::readIntArray(d, "11").empty());
    // The limit counts kept numbers, not places in the array. Counting places would stop at "x"
    // and return 3 alone.
    EXPECT_EQ(dzpk::readIntArray(d, "26", 2), (std::vector<int>{3, 60}));
}

TEST(HoldemAddress, LaunchAndSocketAddresses) {
    // The room number is appended only where the second argument is 1 and the room is above zero.
    EXPECT_EQ(dzpk::launchAddress("ws://h/x", 1, 7), "ws://h/x@7");
    EXPECT_EQ(dzpk::launchAddress("ws://h/x", 1, 0), "ws://h/x");
    EXPECT_EQ(dzpk::launchAddress("ws://h/x", 1, -1), "ws://h/x");
    EXPECT_EQ(dzpk::launchAddress("ws://h/x", 2, 7), "ws://h/x");
    EXPECT_EQ(dzpk::socketAddress("ws://h/dz", "TOK"), "ws://h/dz;jsessionid=TOK?v=1");
    // "Game" is dropped from both places where the bean's name stands in the path.
    EXPECT_EQ(dzpk::socketAddress("ws://h/GameDZPokerSocketBean/GameDZPokerSocketBean", "T"),
              "ws://h/DZPokerSocketBean/DZPokerSocketBean;jsessionid=T?v=1");
    EXPECT_EQ(dzpk::socketAddressForLog("ws://h/GameDZPokerSocketBean"),
              "ws://h/DZPokerSocketBean;jsessionid=?v=1");
}

TEST(HoldemHeartbeat, DefaultTimeoutsPingAtSixAndFailAtTwentyOne) {
    dzpk::Heartbeat hb;
    hb.reset(100);
    int firstPing = -1, failure = -1;
    for (int s = 1; s <= 25 && failure < 0; ++s) {
        auto t = hb.tick(100 + s);
        if (t.ping && firstPing < 0) {
            firstPing = s;
            EXPECT_EQ(t.pingCount, 1);
        }
        if (t.timedOut) failure = s;
    }
    // Both limits must be exceeded, not just reached: with 5 and 20 seconds, second 5 sends
    // nothing and second 6 pings, second 20 still holds and second 21 fails. The failing tick
    // counts a ping as well, which makes 16.
    EXPECT_EQ(firstPing, 6);
    EXPECT_EQ(failure, 21);
    EXPECT_EQ(hb.pingCount(), 16);  // pings 6..21; sending a ping does not move the last message
    hb.received(130);
    EXPECT_FALSE(hb.tick(131).ping);
}

TEST(HoldemHeartbeat, InfoTimeoutsReplacePresentValuesOnly) {
    dzpk::Heartbeat hb;
    hb.reset(0);
    hb.setTimeouts(parse("{\"7\":19}"));
    EXPECT_EQ(hb.sendTimeout(), 5);
    EXPECT_EQ(hb.recvTimeout(), 20);
    hb.setTimeouts(parse("{\"33\":2,\"34\":9}"));
    EXPECT_EQ(hb.sendTimeout(), 2);
    EXPECT_EQ(hb.recvTimeout(), 9);
    // With "34" alone, the 2 set before stays instead of falling back to 5.
    hb.setTimeouts(parse("{\"34\":11}"));
    EXPECT_EQ(hb.sendTimeout(), 2);
    EXPECT_EQ(hb.recvTimeout(), 11);
}

TEST(HoldemRules, ChipTexts) {
    EXPECT_EQ(dzpk::chipNumFormat(123456), "1w");
    // The short form starts above 100000. Its digits are cut off, not rounded: 1999999 gives 19w,
    // not 20w.
    EXPECT_EQ(dzpk::chipNumFormat(100000), "100000");
    EXPECT_EQ(dzpk::chipNumFormat(250), "250");
    EXPECT_EQ(dzpk::chipNumFormat(1999999), "19w");
}

TEST(HoldemRules, DisplaySeats) {
    struct Case {
        int seat, offset, own, count, want;
    } cases[] = {
        {2, 0, 4, 6, 4},                                       // seated at 4: 2 + 0 - 4 + 6
        {4, 0, 4, 6, 0},                                       // own seat at position 0
        {2, 0, 0, 6, 2},                                       // not seated: position = seat number
        {6, 0, 0, 6, 0},                                       // the highest seat wraps
        {6, -1, -1, 6, 0}, {7, 0, 0, 6, -1},                   // outside 1..n
        {0, 0, 0, 6, -1},  {3, 0, 2, 0, -1}, {1, 0, 9, 6, 4},  // own seat beyond the count still lands inside
    };
    // The last case gives 1 + 0 - 9 + 6 = -2, which has to wrap up to 4 because a plain remainder
    // would stay negative. A seat outside 1 to count, or a count of 0, gives -1.
    for (const Case& c : cases)
        EXPECT_EQ(dzpk::displaySeat(c.seat, c.offset, c.own, c.count), c.want) << c.seat << " " << c.own;
}

TEST(HoldemRules, CardFaces) {
    dzpk::CardFace f;
    ASSERT_TRUE(dzpk::cardFace(0, &f));
    EXPECT_EQ(f.rank, "card_rank_2_red.png");
    EXPECT_EQ(f.suitSmall, "card_suit_diamond_shape.png");
    EXPECT_EQ(f.suitLarge, f.suitSmall);
    ASSERT_TRUE(dzpk::cardFace(51, &f));
    EXPECT_EQ(f.rank, "card_rank_a_black.png");
    EXPECT_EQ(f.suitLarge, "card_suit_spade_shape.png");
    // A card is suit times 13 plus rank, with the two as rank 0: 37 = 2 * 13 + 11 is the king of
    // hearts. Kings and jacks have their own large picture, the two and the ace repeat the suit
    // shape.
    ASSERT_TRUE(dzpk::cardFace(37, &f));
    EXPECT_EQ(f.rank, "card_rank_k_red.png");
    EXPECT_EQ(f.suitLarge, "card_suit_heart_k.png");
    ASSERT_TRUE(dzpk::cardFace(22, &f));  // jack of clubs
    EXPECT_EQ(f.suitLarge, "card_suit_club_j.png");
    EXPECT_FALSE(dzpk::cardFace(52, &f));
    EXPECT_FALSE(dzpk::cardFace(-1, &f));
    EXPECT_FALSE(dzpk::validCategory(0));
    EXPECT_TRUE(dzpk::validCategory(10));
    EXPECT_FALSE(dzpk::validCategory(11));
}

TEST(HoldemRules, StatusesAndVoices) {
    // Indexed by the action of a bet message, whose numbers differ from the statuses: action 0
    // becomes status 3, "raise". Both blinds, 5 and 6, share status 7, and 7 falls back to the
    // status of a call.
    int want[] = {3, 1, 4, 2, 0, 7, 7, 1};
    for (int a = 0; a < 8; ++a) EXPECT_EQ(dzpk::statusFromAction(a), want[a]) << a;
    EXPECT_STREQ(dzpk::actionWord(3), "raise");
    EXPECT_STREQ(dzpk::actionWord(5), "");
}

TEST(HoldemRules, OwnTurnActionCode) {
    EXPECT_EQ(dzpk::ownTurnActionCode(100, 0, 500, false), 1);
    EXPECT_EQ(dzpk::ownTurnActionCode(600, 100, 500, false), 4);
    EXPECT_EQ(dzpk::ownTurnActionCode(100, 0, 0, false), 4);
    EXPECT_EQ(dzpk::ownTurnActionCode(0, 0, 0, false), 2);  // call level 0 checks even with no chips
    // The flag wins over the amounts: 900 against 100 chips still gives 2.
    EXPECT_EQ(dzpk::ownTurnActionCode(900, 0, 100, true), 2);
}

TEST(HoldemRules, RaiseItems) {
    auto items = dzpk::raiseItems({100, 200, 400}, 0, 0, 250);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].amount, 100);
    EXPECT_EQ(items[1].amount, 200);
    // 400 is more than the 250 chips, so it is cut down to them and becomes the all-in item.
    EXPECT_EQ(items[2].amount, 250);
    EXPECT_TRUE(items[2].allin);
    EXPECT_FALSE(items[1].allin);
    // nothing after the all-in item, whatever follows it
    auto stop = dzpk::raiseItems({100, 300, 500, 200}, 0, 0, 250);
    ASSERT_EQ(stop.size(), 2u);
    EXPECT_EQ(stop[1].amount, 250);
    EXPECT_TRUE(stop[1].allin);
    auto above = dzpk::raiseItems({100, 200, 400}, 150, 50, 1000);
    ASSERT_EQ(above.size(), 2u);  // 100 is not above what is to call
    EXPECT_EQ(above[0].amount, 200);
}

TEST(HoldemRules, ChipBarsPotsAndPercentages) {
    float x, y;
    dzpk::chipBarPosition(1100, 300, &x, &y);
    // The bar moves from the seat toward the middle: 1100 - 130 here, 100 + 130 for the seat on
    // the left.
    EXPECT_EQ(x, 970);
    EXPECT_EQ(y, 350);
    dzpk::chipBarPosition(100, 300, &x, &y);
    EXPECT_EQ(x, 230);
    EXPECT_EQ(y, 220);
    dzpk::chipBarPosition(600, 500, &x, &y);
    EXPECT_EQ(y, 390);
    dzpk::chipBarPosition(600, 384, &x, &y);
    EXPECT_EQ(y, 484);
    // Pots are centred as a group, 180 apart: one stands at 0, two at -90 and 90.
    EXPECT_EQ(dzpk::potOffset(0, 1), 0);
    EXPECT_EQ(dzpk::potOffset(0, 2), -90);
    EXPECT_EQ(dzpk::potOffset(1, 2), 90);
    EXPECT_EQ(dzpk::percentText(1, 4), "25.00\xEF\xBC\x85");
    // A part larger than the whole gives zero, not 125 percent.
    EXPECT_EQ(dzpk::percentText(5, 4), "0.00\xEF\xBC\x85");
    EXPECT_EQ(dzpk::percentText(0, 4), "0.00\xEF\xBC\x85");
}

}  // namespace
