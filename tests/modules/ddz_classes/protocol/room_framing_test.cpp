// Cutting the incoming byte stream back into envelopes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/ddz_classes/protocol/NetworkManager.h"
#include "modules/ddz_classes/protocol/RoomFrameReader.h"
#include "tests/modules/ddz_classes/protocol/RoomTestSupport.h"
#include "tools/room_peer/RoomPeer.h"

namespace {

// Feeds the chunks to a fresh reader and describes the events they gave.
std::vector<std::string> decodeChunks(const std::vector<std::string>& chunks, size_t* carry = nullptr) {
    // Events left by an earlier test would be counted as results of these chunks.
    roomtest::drain();
    RoomFrameReader reader;
    // Events with an older number could be dropped as belonging to a superseded connection.
    const uint64_t generation = EventManager::sharedEventManager()->currentGeneration();
    // One reader takes all the chunks in turn, so a frame cut by a chunk's end is finished by the
    // next one. True means that the stream is still readable, not that a frame was completed.
    for (const auto& c : chunks) EXPECT_TRUE(decodeRoomFrames(reader, generation, c.data(), c.size()));
    // The bytes still held for an unfinished frame; 0 means the chunks ended on a frame boundary.
    if (carry) *carry = reader.carryLength();
    return roomtest::describeAll(roomtest::drain());
}

// Three frames: a small one, one with a 200-byte body (two-byte prefix) and a chat message.
std::string threeFrames() {
    // The other 23 bytes of the body are 2 for messagetype, 3 for the key and two-byte length of
    // playjoin, 3 for the key and two-byte length of the nickname, and 15 for the remaining
    // fields.
    std::string nickname(200 - 23, 'x');
    std::string join =
        roompeer::encodeFrame("messagetype: RPlayerJoin playjoin { positionid: 2 userid: 77 nickname: \"" +
                              nickname + "\" score: 1000 sex: 1 wincount: 3 runcount: 1 totalcount: 9 }");
    EXPECT_EQ(join.size(), 202u);
    // 200 is written with seven bits to a byte, lowest first: 72 with the continuation bit gives
    // 72 + 128 = 200, and then 200 >> 7 = 1.
    EXPECT_EQ(static_cast<unsigned char>(join[0]), 200);
    EXPECT_EQ(static_cast<unsigned char>(join[1]), 1);
    return roompeer::encodeFrame(roomtest::robRequestFrameText(1, 7, true)) + join +
           roompeer::encodeFrame(
               "messagetype: RGameMessage gameMessage { userid: 5 content: \"\" contentIdx: -4 "
               "gender: 1 sender: \"B\" }");
}

}  // namespace

TEST(RoomFraming, VarintSizes) {
    struct Case {
        int value;
        int size;
    };
    // Each size changes where another seven bits are needed: 127 fits in one byte, 128 takes two.
    // -1 counts as the unsigned 32-bit value and takes five bytes, not the ten of a negative int32
    // field.
    const Case cases[] = {{0, 1},       {127, 1},
                          {128, 2},     {(1 << 14) - 1, 2},
                          {1 << 14, 3}, {(1 << 21) - 1, 3},
                          {1 << 21, 4}, {(1 << 28) - 1, 4},
                          {1 << 28, 5}, {-1, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(NetworkManager::sharedNetworkManager()->computeRawVarint32Size(c.value), c.size) << c.value;
}

TEST(RoomFraming, SplitAtEveryPositionGivesTheSameEvents) {
    const std::string stream = threeFrames();
    const auto whole = decodeChunks({stream});
    ASSERT_EQ(whole.size(), 3u);
    for (size_t i = 1; i < stream.size(); ++i) {
        // Starts at 1 so that the check for 0 fails if nothing was written to it.
        size_t carry = 1;
        ASSERT_EQ(decodeChunks({stream.substr(0, i), stream.substr(i)}, &carry), whole) << "split at " << i;
        EXPECT_EQ(carry, 0u);
    }
    // Three pieces, around the prefixes and the body edges of the first two frames.
    for (size_t i = 1; i < 16; ++i)
        for (size_t j = i + 1; j < 220; ++j)
            ASSERT_EQ(decodeChunks({stream.substr(0, i), stream.substr(i, j - i), stream.substr(j)}), whole)
                << "split at " << i << " and " << j;
    // One byte per chunk, so each length prefix and each body is put together over several calls.
    std::vector<std::string> bytes;
    for (char c : stream) bytes.emplace_back(1, c);
    EXPECT_EQ(decodeChunks(bytes), whole);
}

TEST(RoomFraming, BatchedFramesAndTheStartOfAnother) {
    const std::string a = roompeer::encodeFrame(roomtest::robRequestFrameText(0, 1, true));
    const std::string b = roompeer::encodeFrame(roomtest::robRequestFrameText(1, 1, false));
    size_t carry = 0;
    // The last byte is the length of a third frame whose body has not come. It yields no event and
    // stays behind as a carry of 1.
    auto events = decodeChunks({a + b + b.substr(0, 1)}, &carry);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NE(events[0].find("positionid: 0"), std::string::npos);
    EXPECT_NE(events[1].find("positionid: 1"), std::string::npos);
    EXPECT_EQ(carry, 1u);
}

TEST(RoomFraming, OversizeLengthBreaksTheStreamWithoutBuffering) {
    struct Case {
        const char* name;
        std::string prefix;
        bool broken;
        size_t carry;
    };
    // The first prefix is 1 + (64 << 14), one more than 1 MiB; the second is 64 << 21. Four bytes
    // with the continuation bit break the stream before the length is complete, while three still
    // wait for more. The last is 64 << 14, exactly 1 MiB, which is allowed and so waits for its
    // body.
    const std::vector<Case> cases = {
        {"1 MiB + 1", std::string("\x81\x80\x40", 3), true, 0},
        {"2^27", std::string("\x80\x80\x80\x40", 4), true, 0},
        {"four continuation bytes", std::string("\x80\x80\x80\x80", 4), true, 0},
        {"three continuation bytes so far", std::string("\x80\x80\x80", 3), false, 3},
        {"exactly 1 MiB, body pending", std::string("\x80\x80\x40", 3), false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        roomtest::drain();
        RoomFrameReader reader;
        const std::string good = roompeer::encodeFrame(roomtest::robRequestFrameText(1, 7, true));
        EXPECT_EQ(decodeRoomFrames(reader, 0, c.prefix.data(), c.prefix.size()), !c.broken);
        EXPECT_EQ(reader.carryLength(), c.carry);
        if (c.broken) {
            // Everything after a break is ignored, so nothing grows.
            const std::string more(64 * 1024, '\x08');
            EXPECT_FALSE(decodeRoomFrames(reader, 0, more.data(), more.size()));
            // Even a correct frame is ignored after a break, because the reader can no longer tell
            // where frames begin. reset makes it start afresh.
            EXPECT_FALSE(decodeRoomFrames(reader, 0, good.data(), good.size()));
            EXPECT_EQ(reader.carryLength(), 0u);
            EXPECT_TRUE(roomtest::drain().empty());
            reader.reset();
            EXPECT_TRUE(decodeRoomFrames(reader, 0, good.data(), good.size()));
            EXPECT_EQ(roomtest::drain().size(), 1u);
        }
    }
}

TEST(RoomFraming, FrameOfExactlyTheCapIsRead) {
    // An RGameMessage whose body is exactly 1 MiB.
    const size_t cap = RoomFrameReader::kMaxFrameLength;
    protocol::RMessageWrapper message;
    message.set_messagetype(protocol::RMessageWrapper::RGameMessage);
    auto* chat = message.mutable_gamemessage();
    chat->set_userid(1);
    chat->set_contentidx(1);
    chat->set_gender(0);
    chat->set_sender("");
    // A first guess, 30 below the cap, that is short enough for the shortfall to be measured.
    chat->set_content(std::string(cap - 30, 'c'));
    // Envelope and fields take 19 bytes, so 11 are missing. Adding 11 characters adds exactly 11
    // bytes, since the lengths stay in the range of three-byte varints.
    const size_t extra = cap - message.ByteSizeLong();
    chat->set_content(std::string(cap - 30 + extra, 'c'));
    ASSERT_EQ(message.ByteSizeLong(), cap);
    const std::string frame = encodeRoomFrame(message);
    roomtest::drain();
    RoomFrameReader reader;
    // Half a frame is accepted and held. The frame is 3 bytes longer than the cap, because the cap
    // applies to the body and not to the prefix.
    ASSERT_TRUE(decodeRoomFrames(reader, 0, frame.data(), frame.size() / 2));
    ASSERT_TRUE(
        decodeRoomFrames(reader, 0, frame.data() + frame.size() / 2, frame.size() - frame.size() / 2));
    auto events = roomtest::drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->getRoomMessage()->gamemessage().content().size(), chat->content().size());
}
