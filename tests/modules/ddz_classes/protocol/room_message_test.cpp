// The room message schema: its registration, its wire form and what parsing refuses.
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include <functional>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "modules/ddz_classes/protocol/NetworkManager.h"
#include "modules/ddz_classes/protocol/RoomFrameReader.h"
#include "modules/ddz_classes/protocol/RoomMessage.pb.h"
#include "tests/modules/ddz_classes/protocol/RoomTestSupport.h"
#include "tools/room_peer/RoomPeer.h"

using Bytes = std::vector<int>;

namespace {

// Goes through unsigned char so that bytes above 127 come out as 128 to 255 on platforms where
// char is signed.
Bytes bytesOf(const std::string& s) {
    Bytes out;
    for (unsigned char c : s) out.push_back(c);
    return out;
}

std::string stringOf(const Bytes& b) {
    std::string out;
    // The cast keeps the low eight bits, so 255 becomes the byte 0xFF and bytesOf gives 255 back.
    for (int v : b) out.push_back(static_cast<char>(v));
    return out;
}

// Decodes the bytes as a stream of frames of a fresh connection.
std::vector<roomtest::EventPtr> decodeStream(const std::string& bytes) {
    roomtest::drain();
    RoomFrameReader reader;
    // The result is not checked. Callers judge by the events, and a body that does not parse must
    // not end the stream.
    decodeRoomFrames(reader, EventManager::sharedEventManager()->currentGeneration(), bytes.data(),
                     bytes.size());
    return roomtest::drain();
}

}  // namespace

TEST(RoomMessageSchema, RegistersTheFileWithEveryTypeInOrder) {
    // Looks the schema up among those compiled into the program. The name is the one given to the
    // protobuf compiler, here without a directory.
    const auto* file =
        google::protobuf::DescriptorPool::generated_pool()->FindFileByName("RoomMessage.proto");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->package(), "protocol");
    EXPECT_EQ(file->syntax(), google::protobuf::FileDescriptor::SYNTAX_PROTO2);
    EXPECT_EQ(file->options().optimize_for(), google::protobuf::FileOptions::SPEED);
    // Order of declaration. Generated code and descriptors refer to messages by index, so the loop
    // below compares position by position.
    const std::vector<std::string> order = {"RMessageWrapper", "RGameMessage",
                                            "REnterRequest",   "REnterResult",
                                            "ROtherPlayer",    "RRobotNotify",
                                            "RCards",          "RReconnectResult",
                                            "RPlayerJoin",     "RBeginCardResult",
                                            "RPlayerAuto",     "RPlayerLeaveAuto",
                                            "RPlayerLeave",    "RRobActionResult",
                                            "RRobEndResult",   "RRobRequest",
                                            "RCardRequest",    "RCardActionResult",
                                            "RCardTypeSelect", "RCardEndResult",
                                            "RRobotRequest",   "RDubo",
                                            "RDuboResult",     "RDouble",
                                            "RDoubleResult",   "RDizhuChupai",
                                            "RChangeTable"};
    // Stops here on a mismatch, since order[i] would otherwise run past the end.
    ASSERT_EQ(file->message_type_count(), static_cast<int>(order.size()));
    int messages = 0, enums = 0;
    // A std::function, because the lambda calls itself by name for nested types.
    std::function<void(const google::protobuf::Descriptor*)> count =
        [&](const google::protobuf::Descriptor* d) {
            ++messages;
            enums += d->enum_type_count();
            for (int i = 0; i < d->nested_type_count(); ++i) count(d->nested_type(i));
        };
    for (int i = 0; i < file->message_type_count(); ++i) {
        EXPECT_EQ(file->message_type(i)->name(), order[i]);
        count(file->message_type(i));
    }
    // The 27 types listed above and 5 nested ones.
    EXPECT_EQ(messages, 32);
    EXPECT_EQ(enums + file->enum_type_count(), 7);
}

TEST(RoomMessageSchema, EnvelopeFieldOfEachTypeIsTheTypePlusOne) {
    const auto* wrapper = protocol::RMessageWrapper::descriptor();
    const auto* types = protocol::RMessageWrapper_RMessageType_descriptor();
    // 24 types against 25 fields: one sub-message for each type, plus messagetype itself.
    ASSERT_EQ(types->value_count(), 24);
    EXPECT_EQ(wrapper->field_count(), 25);
    for (int i = 0; i < types->value_count(); ++i) {
        const auto* value = types->value(i);
        // RRobRequest has the value 12 and its sub-message is field 13. A new type has to keep
        // this step of one, as field 1 is taken by messagetype.
        const auto* field = wrapper->FindFieldByNumber(value->number() + 1);
        ASSERT_NE(field, nullptr) << value->name();
        EXPECT_EQ(field->message_type()->name(), value->name());
        EXPECT_EQ(field->label(), google::protobuf::FieldDescriptor::LABEL_OPTIONAL);
    }
    const auto* type = wrapper->FindFieldByNumber(1);
    EXPECT_EQ(type->name(), "messagetype");
    EXPECT_EQ(type->label(), google::protobuf::FieldDescriptor::LABEL_REQUIRED);
    // These gaps match the type values 1, 5, 7 and 19, which the enum does not have.
    for (int missing : {2, 6, 8, 20}) EXPECT_EQ(wrapper->FindFieldByNumber(missing), nullptr);
}

TEST(RoomMessageWire, GoldenBytes) {
    struct Case {
        const char* name;
        std::string text;
        Bytes bytes;
    };
    // In the first case 8, 12 is field 1 with type 12, then 106 is 13 * 8 + 2, the key of field 13
    // with a length, and 6 is that length. A negative int32 is extended to 64 bits and takes ten
    // bytes, as the room -1 shows. Cards repeat their key 8 before each value. Field 28 needs a
    // two-byte key: 28 * 8 + 2 = 226, written as 226, 1.
    const std::vector<Case> cases = {
        {"rob request", roomtest::robRequestFrameText(1, 7, true), {8, 12, 106, 6, 8, 1, 16, 7, 24, 1}},
        {"enter request with room -1",
         "messagetype: REnterRequest enterrequest { userid: 5 dubo: 2 peerid: 9 roomId: -1 matchId: 0 }",
         {8, 2, 26, 19, 8, 5, 16, 2, 24, 9, 32, 255, 255, 255, 255, 255, 255, 255, 255, 255, 1, 40, 0}},
        {"three cards, one key each",
         "messagetype: RCardRequest cardrequest { positionid: 0 tableid: 3 cardrequesttype: CARD_CHU "
         "cardchu { card: 1 card: 14 card: 54 } }",
         {8, 13, 114, 14, 8, 0, 16, 3, 24, 1, 34, 6, 8, 1, 8, 14, 8, 54}},
        {"chat with a negative index",
         "messagetype: RGameMessage gameMessage { userid: -2 content: \"\" contentIdx: -3 gender: 1 "
         "sender: \"A\" }",
         {8, 27, 226, 1,   29,  8,   254, 255, 255, 255, 255, 255, 255, 255, 255, 1, 18,
          0, 24, 253, 255, 255, 255, 255, 255, 255, 255, 255, 1,   32,  1,   42,  1, 65}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        protocol::RMessageWrapper message = roompeer::parseText(c.text);
        ASSERT_TRUE(message.IsInitialized());
        // Exact bytes, because the other end of the connection depends on them. The way back below
        // shows that the same bytes parse to the same message.
        EXPECT_EQ(bytesOf(message.SerializeAsString()), c.bytes);
        protocol::RMessageWrapper back;
        ASSERT_TRUE(back.ParseFromString(stringOf(c.bytes)));
        EXPECT_EQ(back.ShortDebugString(), message.ShortDebugString());
    }
}

TEST(RoomMessageWire, FrameOfTheRobRequestHasItsLengthFirst) {
    protocol::RMessageWrapper message = roompeer::parseText(roomtest::robRequestFrameText(1, 7, true));
    // The leading 10 counts the ten body bytes and not itself.
    EXPECT_EQ(bytesOf(encodeRoomFrame(message)), (Bytes{10, 8, 12, 106, 6, 8, 1, 16, 7, 24, 1}));
}

TEST(RoomMessageWire, PackedCardsReadLikeOneKeyEach) {
    // RCards with card 1, 14, 54 in the packed form: key 10, length 3, the varints.
    protocol::RCards cards;
    ASSERT_TRUE(cards.ParseFromString(stringOf({10, 3, 1, 14, 54})));
    // An assertion, since card(2) needs three entries. The parser takes the packed form although
    // this schema writes one key for each card.
    ASSERT_EQ(cards.card_size(), 3);
    EXPECT_EQ(cards.card(2), 54);
}

TEST(RoomMessageWire, FreshEnvelopeReadsEnterRequestButIsIncomplete) {
    protocol::RMessageWrapper message;
    // An unset enum field reads as its default, which looks like a real enter request. Whether a
    // type was given can be seen from has_messagetype alone.
    EXPECT_EQ(message.messagetype(), protocol::RMessageWrapper::REnterRequest);
    EXPECT_FALSE(message.has_messagetype());
    EXPECT_FALSE(message.IsInitialized());
    message.set_messagetype(protocol::RMessageWrapper::REnterResult);
    // The check covers required fields only. Sub-messages of the envelope are optional, so a type
    // without its content passes, and readers get that sub-message's defaults.
    EXPECT_TRUE(message.IsInitialized());
    // Type 3 without its sub-message reads as the default REnterResult.
    EXPECT_FALSE(message.has_enterresult());
    EXPECT_EQ(message.enterresult().enterresulttype(), protocol::REnterResult::ROOMFULL);
}

TEST(RoomMessageDecode, MissingRequiredFieldOrUnknownEnumDropsOnlyThatFrame) {
    // Sent after each bad frame. If it is read correctly, the reader skipped exactly the bad body
    // and stayed in step.
    const std::string good = roompeer::encodeFrame(roomtest::robRequestFrameText(2, 8, false));
    struct Case {
        const char* name;
        std::string body;
    };
    // An enum value that proto2 does not know is put among the unknown fields, which leaves the
    // field itself unset. A bad messagetype or result type therefore fails as a missing required
    // field. The check also reaches nested messages, as in the score line without wintype. The
    // damaged body announces 60 bytes where one follows.
    const std::vector<Case> cases = {
        {"empty body", ""},
        {"no messagetype", stringOf({106, 6, 8, 1, 16, 7, 24, 1})},
        {"messagetype 0", stringOf({8, 0})},
        {"messagetype 5", stringOf({8, 5})},
        {"messagetype 19", stringOf({8, 19})},
        {"messagetype 29", stringOf({8, 29})},
        {"negative messagetype", stringOf({8, 255, 255, 255, 255, 255, 255, 255, 255, 255, 1})},
        {"rob request without rob", stringOf({8, 12, 106, 4, 8, 1, 16, 7})},
        {"reconnect without mycards",
         roompeer::encodeBody("messagetype: RReconnectResult reconnectresult { reconnectresulttype: "
                              "TABLENOROB dubo: 1 jiabei: false }")},
        {"enter result with an unknown result type", stringOf({8, 3, 34, 2, 8, 9})},
        {"nested score line without wintype",
         roompeer::encodeBody("messagetype: RCardEndResult cardendresult { tableid: 1 spring: false bomb: 0 "
                              "bet: 1 dzpos: 0 scoreend { positionid: 0 score: 5 } }")},
        {"damaged body", stringOf({8, 12, 106, 60, 8})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        auto events = decodeStream(roompeer::frameOfBody(c.body) + good);
        // One event: the good frame. The bad one leaves a log line and nothing in the queue.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]->getRoomMessage()->robrequest().positionid(), 2);
        EXPECT_TRUE(log.hasLine("Room message phrase fail"));
    }
}

TEST(RoomMessageDecode, UnknownFieldsAreKeptAndOtherSubMessagesIgnored) {
    // Type 4 that also carries a dizhuchupai, and an unknown field 99.
    protocol::RMessageWrapper join = roompeer::parseText(
        "messagetype: RPlayerJoin playjoin { positionid: 1 userid: 2 nickname: \"n\" score: 3 sex: 1 "
        "wincount: 0 runcount: 0 totalcount: 0 } dizhuchupai { positionid: 2 }");
    // The bytes 152, 6 are 24 + 6 * 128 = 792, which is 99 * 8, the key of field 99 as a varint; 7
    // is its value.
    std::string body = join.SerializeAsString() + stringOf({152, 6, 7});
    auto events = decodeStream(roompeer::frameOfBody(body));
    ASSERT_EQ(events.size(), 1u);
    const auto* m = events[0]->getRoomMessage();
    EXPECT_EQ(m->messagetype(), protocol::RMessageWrapper::RPlayerJoin);
    EXPECT_EQ(m->playjoin().nickname(), "n");
    // Nothing is lost on the way: the second sub-message and field 99 are written again in the
    // same bytes. Unknown fields come last, which is why appending them to the body gives an equal
    // string.
    EXPECT_EQ(m->SerializeAsString(), body);
}
