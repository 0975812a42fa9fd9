// The room connection's "ws" transport: the engine's WebSocket client against the scripted room
// peer's WebSocket endpoint on 127.0.0.1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "host/InProcessJavaSide.h"
#include "modules/ddz_classes/protocol/NetworkManager.h"
#include "modules/ddz_classes/protocol/WebSocketManager.h"
#include "tests/modules/ddz_classes/protocol/RoomTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/room_peer/RoomPeer.h"

namespace {

// Exercises NetworkManager's WebSocket road end to end: a RoomPeer plays queued scripts, the
// engine client connects to it, and the resulting events are compared as text, in order. The event
// queue and the managers are shared by the whole process, so the fixture drains the queue before
// and after each test. A test queues its script first, connects, then steps the engine through
// waitEvents or settle, which gather what arrives in events_. That list keeps growing until a test
// clears it.
const std::string kConnected = "game 3 ";
// Every close of the WebSocket, whatever its cause, is reported as a failed connection.
const std::string kClosed = "game 5 ";

const char* kEnterResultText =
    "messagetype: REnterResult enterresult { enterresulttype: ROOMOK tableid: 3 positionid: 1 dubo: 2 }";
const char* kJoinText =
    "messagetype: RPlayerJoin playjoin { positionid: 2 userid: 8 nickname: \"west\" score: 500 sex: 1 "
    "wincount: 1 runcount: 0 totalcount: 2 }";

// Parses the text and prints it again, so expected strings take the printed form of a received
// envelope and the spacing of the literals above does not matter.
std::string room(const std::string& text) {
    return "room " + roompeer::parseText(text).ShortDebugString();
}

class RoomWebSocketTest : public testsupport::EngineTest {
  protected:
    // The drain comes last, so that events left by an earlier test or raised during set-up are not
    // counted as the test's own.
    void SetUp() override {
        EngineTest::SetUp();
        java_.install();
        roomtest::drain();
    }
    void TearDown() override {
        // Closes what is left open; its close is delivered within a few frames.
        NetworkManager::sharedNetworkManager()->quitRoom();
        // The condition never holds, so the whole allowance of 20 is used up; the drain below then
        // removes the close that came in meanwhile.
        testsupport::stepUntil([] { return false; }, 20);
        java_.uninstall();
        roomtest::drain();
        EngineTest::TearDown();
    }

    NetworkManager* net() { return NetworkManager::sharedNetworkManager(); }

    // The count is the total since events_ was last cleared, not the number of new events: after
    // waitEvents(1), waitEvents(6) waits for five more. One drain may bring in more than asked
    // for, and a wait that runs out returns fewer, so callers compare the whole list.
    std::vector<std::string> waitEvents(size_t count) {
        testsupport::stepUntil([&] {
            for (auto& e : roomtest::drain()) events_.push_back(roomtest::describe(*e));
            return events_.size() >= count;
        });
        return events_;
    }
    // Lets time pass first, so that surplus events get their chance to arrive. The count of 0 is
    // then met at the first check, which has already drained the queue. Use it to show that
    // nothing more comes.
    std::vector<std::string> settle() {
        testsupport::stepUntil([] { return false; }, 40);
        return waitEvents(0);
    }

    // Makes a new message on each call. Table 7 and rob true match robRequestFrameText(seat, 7,
    // true), which the peer's script expects.
    static protocol::RMessageWrapper* robRequest(int seat) {
        auto* m = new protocol::RMessageWrapper();
        m->set_messagetype(protocol::RMessageWrapper::RRobRequest);
        m->mutable_robrequest()->set_positionid(seat);
        m->mutable_robrequest()->set_tableid(7);
        m->mutable_robrequest()->set_rob(true);
        return m;
    }

    // Records calls with their arguments, which lets a test count the "track" reports.
    host::InProcessJavaSide java_{host::JavaSideConfig(), host::JavaRecord::Arguments};
    std::vector<std::string> events_;
};

}  // namespace

TEST_F(RoomWebSocketTest, ConnectSendAndReceive) {
    roompeer::RoomPeer peer(roompeer::RoomPeer::Transport::WebSocket);
    // A frame split over a binary and a text message (its bytes are valid UTF-8).
    const std::string tail = roompeer::encodeFrame(roomtest::robRequestFrameText(2, 9, true));
    // The peer answers only after both requests have come in. The replies cover the ways frames
    // and messages can fail to line up: one frame in several pieces, then two whole frames in one
    // batch with the first 4 bytes of a third, whose remaining bytes follow as a text message.
    peer.queue(roompeer::RoomScript()
                   .expect(roomtest::robRequestFrameText(1, 7, true))
                   .expect(roomtest::robRequestFrameText(2, 7, true))
                   .send(kEnterResultText)
                   .sendSplit(kJoinText, {1, 2, 9})
                   .sendBatch({roomtest::robRequestFrameText(0, 3, true),
                               roomtest::robRequestFrameText(1, 3, false)},
                              tail.substr(0, 4))
                   .sendText(tail.substr(4)));
    // Capturing starts before the connect, because the lines checked below are logged during it.
    engine::LogCapture log;
    net()->connectRoom(peer.address());
    EXPECT_EQ(net()->getMode(), "ws");
    EXPECT_TRUE(log.hasLine("connectRoom " + peer.address() + " "));
    EXPECT_TRUE(log.contains("webSocket  0x"));
    // The requests are sent only once the connection is reported open; an assert stops the test
    // here if it is not.
    ASSERT_EQ(waitEvents(1), std::vector<std::string>{kConnected});
    EXPECT_TRUE(log.hasLine("onOpen"));
    net()->sendRoom(robRequest(1));
    net()->sendRoom(robRequest(2));
    // Six in total: the connect, the enter result, the join, the two batched requests and the one
    // put together from the binary and the text message.
    EXPECT_EQ(waitEvents(6), (std::vector<std::string>{kConnected, room(kEnterResultText), room(kJoinText),
                                                       room(roomtest::robRequestFrameText(0, 3, true)),
                                                       room(roomtest::robRequestFrameText(1, 3, false)),
                                                       room(roomtest::robRequestFrameText(2, 9, true))}));
    // The peer's records are read only after its script has ended, when both requests have been
    // received.
    ASSERT_TRUE(peer.waitForScripts());
    EXPECT_EQ(peer.failures(), std::vector<std::string>{});
    EXPECT_EQ(peer.targets(), std::vector<std::string>{"/room"});
    // One frame per binary message.
    const auto frame = [](int seat) {
        // encodeRoomFrame works on a reference, so the message still belongs to this lambda and is
        // deleted here.
        auto* m = robRequest(seat);
        std::string f = encodeRoomFrame(*m);
        delete m;
        return f;
    };
    EXPECT_EQ(peer.receivedMessages(), (std::vector<std::string>{frame(1), frame(2)}));
    // The connect is reported to "track" once by each manager.
    EXPECT_EQ(java_.callsOf("track").size(), 2u);

    net()->quitRoom();
    // The seventh event is the close that quitRoom itself brings about.
    EXPECT_EQ(waitEvents(7).back(), kClosed);
    EXPECT_TRUE(log.hasLine("onClose"));
    EXPECT_TRUE(peer.waitForClosed(1));
}

TEST_F(RoomWebSocketTest, AnIncompleteMessageIsLoggedAndNotSent) {
    roompeer::RoomPeer peer(roompeer::RoomPeer::Transport::WebSocket);
    peer.queue(roompeer::RoomScript().expect(roomtest::robRequestFrameText(1, 7, true)));
    net()->connectRoom(peer.address());
    ASSERT_EQ(waitEvents(1), std::vector<std::string>{kConnected});
    engine::LogCapture log;
    auto* noRob = robRequest(2);
    noRob->mutable_robrequest()->clear_rob();
    net()->sendRoom(noRob);
    net()->sendRoom(new protocol::RMessageWrapper());
    EXPECT_TRUE(log.contains("Room message 12 incomplete, not sent: robrequest.rob"));
    net()->sendRoom(robRequest(1));
    ASSERT_TRUE(peer.waitForScripts());
    EXPECT_EQ(peer.failures(), std::vector<std::string>{});
    EXPECT_EQ(peer.receivedMessages().size(), 1u);
}

TEST_F(RoomWebSocketTest, RefusedClosedResetAndSilentPeers) {
    // A refuse of 0 lets the upgrade through; another value is the HTTP status it is refused with.
    // The events are the complete list expected, in order.
    struct Case {
        const char* name;
        int refuse;
        roompeer::RoomScript script;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"upgrade refused", 403, roompeer::RoomScript(), {kClosed}},
        {"closed", 0, roompeer::RoomScript().close(), {kConnected, kClosed}},
        {"reset", 0, roompeer::RoomScript().reset(), {kConnected, kClosed}},
        {"frame then close",
         0,
         roompeer::RoomScript().send(kJoinText).close(),
         {kConnected, room(kJoinText), kClosed}},
        {"silent", 0, roompeer::RoomScript(), {kConnected}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events_.clear();
        roompeer::RoomPeer peer(roompeer::RoomPeer::Transport::WebSocket);
        peer.setRefuseUpgrade(c.refuse);
        peer.queue(c.script);
        net()->connectRoom(peer.address());
        // Waits for the expected number, then settles: a close reported twice would show up as an
        // extra entry.
        waitEvents(c.events.size());
        EXPECT_EQ(settle(), c.events);
        // Only the silent case is still open here. Its list holds one event, so the close from
        // quitRoom is the second.
        if (c.events.back() == kConnected) {
            net()->quitRoom();
            EXPECT_EQ(waitEvents(2).back(), kClosed);
            EXPECT_TRUE(peer.waitForClosed(1));
        }
        events_.clear();
        // By now every case is closed, and quitting again must not report another close.
        net()->quitRoom();
        EXPECT_EQ(settle(), std::vector<std::string>{});
    }
}

TEST_F(RoomWebSocketTest, RefusedTcpConnectAndUnusableAddresses) {
    // No listener has this port, so the connection never opens; the close arrives without a
    // connect before it.
    net()->connectRoom("ws://127.0.0.1:" + std::to_string(roompeer::RoomPeer::unusedPort()) + "/room");
    EXPECT_EQ(waitEvents(1), std::vector<std::string>{kClosed});

    // An address the client cannot even start with: logged, and reported as a failed connect.
    events_.clear();
    engine::LogCapture log;
    net()->connectRoom("ws://");
    EXPECT_TRUE(log.hasLine("init websocket error"));
    // Settling instead of waiting for one event also shows that the failure is reported just once.
    EXPECT_EQ(settle(), std::vector<std::string>{kClosed});
    EXPECT_EQ(net()->getMode(), "ws");
}

TEST_F(RoomWebSocketTest, WssAddressTakesTheWebSocketRoad) {
    // Nothing listens there: the connect fails and the close is reported.
    engine::LogCapture log;
    // Checks the choice of transport, not TLS: with no listener there is no handshake, yet the
    // mode is "ws" as for a plain address.
    net()->connectRoom("wss://127.0.0.1:" + std::to_string(roompeer::RoomPeer::unusedPort()) + "/room");
    EXPECT_EQ(net()->getMode(), "ws");
    EXPECT_TRUE(log.contains("webSocket  0x"));
    EXPECT_EQ(waitEvents(1), std::vector<std::string>{kClosed});
    EXPECT_TRUE(log.hasLine("onClose"));
}

TEST_F(RoomWebSocketTest, ConnectionThatEndsMidFrameDoesNotCorruptTheNext) {
    roompeer::RoomPeer peer(roompeer::RoomPeer::Transport::WebSocket);
    // The scripts are used one per connection, in the order queued: the first connection breaks
    // off after 7 bytes of a frame, the second sends a whole one.
    peer.queue(roompeer::RoomScript().closeAfterPartial(kJoinText, 7));
    peer.queue(roompeer::RoomScript().send(kEnterResultText));
    net()->connectRoom(peer.address());
    EXPECT_EQ(waitEvents(2), (std::vector<std::string>{kConnected, kClosed}));
    // The 7 bytes are still held after the close. They must be gone before the next connection's
    // data is parsed, or they would stand in front of its first frame and spoil it.
    EXPECT_EQ(WebSocketManager::sharedWebSocketManager()->getCarryLength(), 7u);
    net()->connectRoom(peer.address());
    EXPECT_EQ(waitEvents(4),
              (std::vector<std::string>{kConnected, kClosed, kConnected, room(kEnterResultText)}));
    EXPECT_EQ(WebSocketManager::sharedWebSocketManager()->getCarryLength(), 0u);
}

TEST_F(RoomWebSocketTest, OversizeLengthClosesTheConnection) {
    roompeer::RoomPeer peer(roompeer::RoomPeer::Transport::WebSocket);
    // The join goes ahead of the bad length to show that frames before it are still delivered. The
    // length is far beyond the 131072 filler bytes sent after it, so the frame could never be
    // completed; the close has to come from the length itself.
    peer.queue(roompeer::RoomScript()
                   .send(kJoinText)
                   .sendRaw(std::string("\x80\x80\x80\x01", 4) + std::string(64 * 1024, '\x08'))
                   .sendRaw(std::string(64 * 1024, '\x08')));
    engine::LogCapture log;
    net()->connectRoom(peer.address());
    EXPECT_EQ(waitEvents(3), (std::vector<std::string>{kConnected, room(kJoinText), kClosed}));
    EXPECT_TRUE(log.hasLine("Room stream broken"));
    EXPECT_EQ(WebSocketManager::sharedWebSocketManager()->getCarryLength(), 0u);
    EXPECT_TRUE(peer.waitForClosed(1));
}

TEST_F(RoomWebSocketTest, ANewConnectReplacesTheWebSocketAndDropsItsEvents) {
    roompeer::RoomPeer first(roompeer::RoomPeer::Transport::WebSocket);
    roompeer::RoomPeer second(roompeer::RoomPeer::Transport::WebSocket);
    first.queue(roompeer::RoomScript().send(kJoinText));
    second.queue(roompeer::RoomScript().send(kEnterResultText));
    net()->connectRoom(first.address());
    // Makes sure the first peer has sent its join before it is replaced, so there really is
    // something to drop.
    ASSERT_TRUE(first.waitForScripts());
    net()->connectRoom(second.address());
    // The first socket is closed; neither its events nor its close reach the queue.
    EXPECT_TRUE(first.waitForClosed(1));
    EXPECT_EQ(waitEvents(2), (std::vector<std::string>{kConnected, room(kEnterResultText)}));
    // The same list again after settling, in case an event of the first socket comes late.
    EXPECT_EQ(settle(), (std::vector<std::string>{kConnected, room(kEnterResultText)}));
}

TEST_F(RoomWebSocketTest, SocketModeAfterWebSocketClosesNothingOfIt) {
    roompeer::RoomPeer peer(roompeer::RoomPeer::Transport::WebSocket);
    net()->connectRoom(peer.address());
    EXPECT_EQ(waitEvents(1), std::vector<std::string>{kConnected});
    // A socket address without a port fails at once and supersedes the WebSocket connection.
    net()->connectRoom("socket://127.0.0.1");
    EXPECT_EQ(net()->getMode(), "socket");
    EXPECT_EQ(waitEvents(2).back(), "game 5 ");
    events_.clear();
    // Called on the WebSocketManager directly, since the mode is now "socket". The peer sees the
    // connection close, but the superseded connection puts no event in the queue.
    WebSocketManager::sharedWebSocketManager()->quitRoom();
    EXPECT_TRUE(peer.waitForClosed(1));
    EXPECT_EQ(settle(), std::vector<std::string>{});
}
