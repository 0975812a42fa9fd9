// The room connection over the platform's socket: the desktop TCP stand-in against the scripted
// room peer on 127.0.0.1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "host/InProcessJavaSide.h"
#include "host/TcpRoomSocket.h"
#include "modules/ddz_classes/protocol/NetworkManager.h"
#include "tests/modules/ddz_classes/protocol/RoomTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/room_peer/RoomPeer.h"

namespace {

// Runs the room connection over a real TCP socket in the test process. NetworkManager takes an
// address apart and passes host and port to the installed RoomSocket, here one that also records
// these calls, and the answers of the RoomPeer come back through the shared event queue.
// waitEvents and settle step frames and gather the events in events_, so expected lists are totals
// since the last clear. The in-process Java side records the tracking calls. The fixture owns the
// socket, while RoomSocket::install holds a plain pointer to it.
class RecordingTcpRoomSocket : public TcpRoomSocket {
  public:
    RecordingTcpRoomSocket() : TcpRoomSocket(300) {}
    bool connectRoom(const std::string& host, int port) override {
        // Recorded before the attempt, so a connect that fails is listed as well. An empty list
        // means that NetworkManager turned the address down itself.
        connects.push_back(host + ":" + std::to_string(port));
        return TcpRoomSocket::connectRoom(host, port);
    }
    std::vector<std::string> connects;
};

// Kind, number of the message type and body. An empty body leaves the space at the end. "game 4
// true" is an end that this side asked for, "game 4 " one that it did not.
const std::string kConnected = "game 3 ";
const std::string kDisconnected = "game 4 ";
const std::string kDisconnectedByUs = "game 4 true";
const std::string kFailed = "game 5 ";

class RoomSocketTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        socket_ = std::make_unique<RecordingTcpRoomSocket>();
        RoomSocket::install(socket_.get());
        java_.install();
        // Last, so that the test starts with an empty queue whatever the steps before it left
        // there.
        roomtest::drain();
    }
    void TearDown() override {
        socket_.reset();  // closes and delivers the last reports
        RoomSocket::install(nullptr);
        java_.uninstall();
        // After the socket is gone, because its last reports would otherwise turn up in the next
        // test.
        roomtest::drain();
        EngineTest::TearDown();
    }

    NetworkManager* net() { return NetworkManager::sharedNetworkManager(); }

    // Steps frames until count events have arrived in all; returns those that arrived.
    std::vector<std::string> waitEvents(size_t count) {
        testsupport::stepUntil([&] {
            for (auto& e : roomtest::drain()) events_.push_back(roomtest::describe(*e));
            return events_.size() >= count;
        });
        return events_;
    }
    // Everything that arrives within a few frames more.
    std::vector<std::string> settle() {
        // The condition is never met, so the whole limit of 40 is used before the queue is taken
        // once more.
        testsupport::stepUntil([] { return false; }, 40);
        return waitEvents(0);
    }

    // Holds the same values as kEnterRequestText, which the peer's script compares with what
    // arrives; the two must be changed together. The message is allocated for sendRoom and is not
    // deleted by the tests.
    static protocol::RMessageWrapper* enterRequest() {
        auto* m = new protocol::RMessageWrapper();
        m->set_messagetype(protocol::RMessageWrapper::REnterRequest);
        auto* r = m->mutable_enterrequest();
        r->set_userid(4242);
        r->set_dubo(2);
        r->set_peerid(11);
        r->set_roomid(-1);
        r->set_matchid(0);
        return m;
    }

    // Narrowed to the tracking service, so other calls to the Java side do not disturb the
    // comparison.
    std::vector<std::string> tracked() {
        std::vector<std::string> out;
        for (const auto& c : java_.callsOf("track")) out.push_back(c.argument);
        return out;
    }

    host::InProcessJavaSide java_{host::JavaSideConfig(), host::JavaRecord::Arguments};
    std::unique_ptr<RecordingTcpRoomSocket> socket_;
    std::vector<std::string> events_;
};

const char* kEnterRequestText =
    "messagetype: REnterRequest enterrequest { userid: 4242 dubo: 2 peerid: 11 roomId: -1 matchId: 0 }";
const char* kEnterResultText =
    "messagetype: REnterResult enterresult { enterresulttype: ROOMOK tableid: 3 positionid: 1 dubo: 2 }";
const char* kJoinText =
    "messagetype: RPlayerJoin playjoin { positionid: 2 userid: 8 nickname: \"west\" score: 500 sex: 1 "
    "wincount: 1 runcount: 0 totalcount: 2 }";

// Parsed and printed again, so the literals need not match the printed form of a received message.
std::string room(const std::string& text) {
    return "room " + roompeer::parseText(text).ShortDebugString();
}

}  // namespace

TEST_F(RoomSocketTest, ConnectSendAndReceive) {
    roompeer::RoomPeer peer;
    // The steps run in order: nothing is sent until the enter request has arrived. The last step
    // names only rob: true, so it accepts the request below, which also has a position and a
    // table.
    peer.queue(roompeer::RoomScript()
                   .expect(kEnterRequestText)
                   .send(kEnterResultText)
                   .sendSplit(kJoinText, {1, 2, 9})
                   .sendBatch({roomtest::robRequestFrameText(0, 3, true),
                               roomtest::robRequestFrameText(1, 3, false)})
                   .expectLike("messagetype: RRobRequest robrequest { rob: true }"));
    net()->connectRoom(peer.address());
    EXPECT_EQ(net()->getMode(), "socket");
    // The connected report is awaited before the first send.
    EXPECT_EQ(waitEvents(1), std::vector<std::string>{kConnected});
    net()->sendRoom(enterRequest());
    // Connected, the enter result, the join put together from its pieces, and the two batched
    // frames. The assertion guards the indexes that follow.
    ASSERT_EQ(waitEvents(5).size(), 5u);
    EXPECT_EQ(events_[1], room(kEnterResultText));
    EXPECT_EQ(events_[2], room(kJoinText));
    EXPECT_EQ(events_[3], room(roomtest::robRequestFrameText(0, 3, true)));
    EXPECT_EQ(events_[4], room(roomtest::robRequestFrameText(1, 3, false)));

    auto* rob = new protocol::RMessageWrapper();
    rob->set_messagetype(protocol::RMessageWrapper::RRobRequest);
    rob->mutable_robrequest()->set_positionid(1);
    rob->mutable_robrequest()->set_tableid(3);
    rob->mutable_robrequest()->set_rob(true);
    net()->sendRoom(rob);
    // The peer works alongside the test. Its failures mean something only after its script has run
    // to the end.
    ASSERT_TRUE(peer.waitForScripts());
    EXPECT_EQ(peer.failures(), std::vector<std::string>{});
    EXPECT_EQ(socket_->connects, std::vector<std::string>{"127.0.0.1:" + std::to_string(peer.port())});
    // Only the begin of the connect has been tracked so far; no end event goes with this socket's
    // connected report.
    EXPECT_EQ(tracked(), std::vector<std::string>{"trackCustomBeginKVEvent connectRoom"});

    net()->quitRoom();
    // The body "true" marks the end as asked for by quitRoom.
    EXPECT_EQ(waitEvents(6).back(), kDisconnectedByUs);
    EXPECT_TRUE(peer.waitForClosed(1));
}

// Envelopes a sender left incomplete: no type, a sub-message without a required field.
std::vector<protocol::RMessageWrapper*> incompleteEnvelopes() {
    auto* untyped = new protocol::RMessageWrapper();
    auto* noTable = new protocol::RMessageWrapper();
    noTable->set_messagetype(protocol::RMessageWrapper::RCardRequest);
    noTable->mutable_cardrequest()->set_positionid(1);
    noTable->mutable_cardrequest()->set_cardrequesttype(protocol::RCardRequest::CARD_PASS);
    auto* noChoice = new protocol::RMessageWrapper();
    noChoice->set_messagetype(protocol::RMessageWrapper::RRobotRequest);
    noChoice->mutable_robotrequest();
    return {untyped, noTable, noChoice};
}

TEST_F(RoomSocketTest, AnIncompleteMessageIsLoggedAndNotSent) {
    roompeer::RoomPeer peer;
    peer.queue(roompeer::RoomScript().expect(kEnterRequestText));
    net()->connectRoom(peer.address());
    ASSERT_EQ(waitEvents(1), std::vector<std::string>{kConnected});
    engine::LogCapture log;
    for (protocol::RMessageWrapper* m : incompleteEnvelopes()) net()->sendRoom(m);
    EXPECT_TRUE(log.contains("Room message 13 incomplete, not sent: cardrequest.tableid"));
    EXPECT_TRUE(log.contains("Room message 16 incomplete, not sent: robotrequest.enter"));
    // the connection goes on: the next complete message is the first to arrive
    net()->sendRoom(enterRequest());
    ASSERT_TRUE(peer.waitForScripts());
    EXPECT_EQ(peer.failures(), std::vector<std::string>{});
    ASSERT_TRUE(peer.waitForFrames(1));
    EXPECT_EQ(peer.receivedBodies().size(), 1u);
}

TEST_F(RoomSocketTest, PeersThatRefuseCloseResetOrStaySilent) {
    struct Case {
        const char* name;
        bool listen;
        roompeer::RoomScript script;
        std::vector<std::string> events;
    };
    // A reset is reported like an orderly close. A refused connect gives a failure without a
    // disconnect, and a silent peer leaves the connection open with nothing after the connected
    // report.
    const std::vector<Case> cases = {
        {"refused", false, roompeer::RoomScript(), {kFailed}},
        {"closed", true, roompeer::RoomScript().close(), {kConnected, kDisconnected}},
        {"reset", true, roompeer::RoomScript().reset(), {kConnected, kDisconnected}},
        {"frame then close",
         true,
         roompeer::RoomScript().send(kJoinText).close(),
         {kConnected, room(kJoinText), kDisconnected}},
        {"silent", true, roompeer::RoomScript(), {kConnected}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events_.clear();
        roompeer::RoomPeer peer;
        peer.queue(c.script);
        // Done before the connect, so that the attempt meets a port that refuses it.
        if (!c.listen) peer.refuse();
        net()->connectRoom(peer.address());
        waitEvents(c.events.size());
        // waitEvents returns as soon as the expected number is there; settling after it shows that
        // no further event follows.
        EXPECT_EQ(settle(), c.events);
        // The silent peer's connection is still open here. It is closed now so that the check
        // below meets a finished connection in this case too.
        if (c.events.size() == 1 && c.events[0] == kConnected) {
            net()->quitRoom();
            EXPECT_EQ(waitEvents(2).back(), kDisconnectedByUs);
            EXPECT_TRUE(peer.waitForClosed(1));
        }
        // Nothing more to report once the connection is over.
        events_.clear();
        net()->quitRoom();
        EXPECT_EQ(settle(), std::vector<std::string>{});
    }
}

TEST_F(RoomSocketTest, ConnectionThatEndsMidFrameDoesNotCorruptTheNext) {
    roompeer::RoomPeer peer;
    // Scripts go to connections in order. The first connection gets the one-byte length and 6 body
    // bytes, then the close.
    peer.queue(roompeer::RoomScript().closeAfterPartial(kJoinText, 7));
    peer.queue(roompeer::RoomScript().send(kEnterResultText));
    net()->connectRoom(peer.address());
    EXPECT_EQ(waitEvents(2), (std::vector<std::string>{kConnected, kDisconnected}));
    // The 7 bytes are still held after the end. The disconnect does not empty the reader; the next
    // connect has to, or the new stream would be read as the rest of the old frame.
    EXPECT_EQ(net()->getCarryLength(), 7u);
    net()->connectRoom(peer.address());
    EXPECT_EQ(waitEvents(4),
              (std::vector<std::string>{kConnected, kDisconnected, kConnected, room(kEnterResultText)}));
    EXPECT_EQ(net()->getCarryLength(), 0u);
}

TEST_F(RoomSocketTest, OversizeLengthClosesTheConnection) {
    roompeer::RoomPeer peer;
    // A 2 MiB length, then bytes that would be its body; the client may close before they are all
    // written, so the peer's writes may fail.
    const std::string junk(256 * 1024, '\x08');
    // The prefix is 1 << 21, twice the 1 MiB that a frame may have. The valid frame ahead of it
    // must still be delivered.
    peer.queue(roompeer::RoomScript()
                   .send(kJoinText)
                   .sendRaw(std::string("\x80\x80\x80\x01", 4) + junk)
                   .sendRaw(junk));
    engine::LogCapture log;
    net()->connectRoom(peer.address());
    // The end carries "true" as after quitRoom, because the client itself closed the connection.
    EXPECT_EQ(waitEvents(3), (std::vector<std::string>{kConnected, room(kJoinText), kDisconnectedByUs}));
    EXPECT_TRUE(log.hasLine("Room stream broken"));
    // None of the junk was kept as the start of a frame.
    EXPECT_EQ(net()->getCarryLength(), 0u);
    EXPECT_TRUE(peer.waitForClosed(1));
}

TEST_F(RoomSocketTest, PeerThatStopsReadingEndsTheConnectionInsteadOfHoldingTheSender) {
    roompeer::RoomPeer peer;
    // The script holds at this point and reads nothing, so what the client sends piles up in the
    // buffers between the two.
    peer.queue(roompeer::RoomScript().waitFor("read again"));
    net()->connectRoom(peer.address());
    ASSERT_EQ(waitEvents(1), std::vector<std::string>{kConnected});
    // Large chat messages until the buffers between the two are full and a send times out.
    for (int i = 0; i < 200 && waitEvents(0).size() == 1; ++i) {
        auto* m = new protocol::RMessageWrapper();
        m->set_messagetype(protocol::RMessageWrapper::RGameMessage);
        auto* chat = m->mutable_gamemessage();
        chat->set_userid(1);
        chat->set_content(std::string(256 * 1024, 'c'));
        chat->set_contentidx(1);
        chat->set_gender(0);
        chat->set_sender("s");
        net()->sendRoom(m);
    }
    // The end has an empty body although no peer closed: a send that times out counts as a lost
    // connection and not as one that was quit.
    EXPECT_EQ(waitEvents(2), (std::vector<std::string>{kConnected, kDisconnected}));
    // Lets the script go on, so the peer is not left waiting when the test ends.
    peer.release("read again");
}

TEST_F(RoomSocketTest, EventsOfASupersededConnectionAreDropped) {
    roompeer::RoomPeer first, second;
    first.queue(roompeer::RoomScript().send(kJoinText));
    second.queue(roompeer::RoomScript().send(kEnterResultText));
    net()->connectRoom(first.address());
    // Makes sure that the first peer has sent its frame. No frames are stepped and no events are
    // taken before the next connect.
    ASSERT_TRUE(first.waitForScripts());
    // Not taken before the next connect: the first connection's events go (whether they arrived
    // before it or not), and so does the end report of the connection that the new connect closes.
    net()->connectRoom(second.address());
    EXPECT_EQ(waitEvents(2), (std::vector<std::string>{kConnected, room(kEnterResultText)}));
    // Nothing of the first connection comes late either, not even its end report.
    EXPECT_EQ(settle(), (std::vector<std::string>{kConnected, room(kEnterResultText)}));
    EXPECT_TRUE(first.waitForClosed(1));
}

TEST_F(RoomSocketTest, AddressesThatStartNoConnection) {
    struct Case {
        const char* address;
        std::vector<std::string> events;
        std::vector<std::string> tracked;
    };
    const std::vector<std::string> failTrack = {"trackCustomBeginKVEvent connectRoom",
                                                "trackCustomKVEvent roomConnectFailed",
                                                "trackCustomEndKVEvent connectRoom"};
    // A missing port, 0, letters and 70000, which is above 65535, each give a failure event and
    // its tracking. An address with another scheme gives no event at all, so a caller waiting for
    // a result would get none; only the begin is tracked.
    const std::vector<Case> cases = {
        {"socket://127.0.0.1", {kFailed}, failTrack},
        {"socket://127.0.0.1:0", {kFailed}, failTrack},
        {"socket://127.0.0.1:abc", {kFailed}, failTrack},
        {"socket://127.0.0.1:70000", {kFailed}, failTrack},
        {"ftp://127.0.0.1:21", {}, {"trackCustomBeginKVEvent connectRoom"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        events_.clear();
        java_.clearRecords();
        engine::LogCapture log;
        net()->connectRoom(c.address);
        EXPECT_TRUE(log.hasLine(std::string("connectRoom ") + c.address));
        EXPECT_EQ(settle(), c.events);
        // For the ftp address this is the mode left by the cases before it: an unknown scheme does
        // not change it.
        EXPECT_EQ(net()->getMode(), "socket");
        EXPECT_EQ(tracked(), c.tracked);
    }
    // None of these addresses got as far as the socket.
    EXPECT_TRUE(socket_->connects.empty());
}

TEST_F(RoomSocketTest, SendBeforeAnyConnectDropsTheMessage) {
    // The manager is shared by the whole process and keeps its mode after a connect, so this state
    // exists only before the first one.
    if (!net()->getMode().empty()) GTEST_SKIP() << "needs a process where nothing has connected yet";
    roompeer::RoomPeer peer;
    // With no mode chosen, both calls return without an event, and the peer sees no connection.
    net()->sendRoom(enterRequest());
    net()->quitRoom();
    EXPECT_EQ(settle(), std::vector<std::string>{});
    EXPECT_EQ(peer.connections(), 0);
}

TEST_F(RoomSocketTest, ConnectWithoutAPlatformSocketFails) {
    // Takes away the socket that SetUp installed. The connect must then report a failure through
    // the queue, as a real attempt would.
    RoomSocket::install(nullptr);
    net()->connectRoom("socket://127.0.0.1:5000");
    EXPECT_EQ(settle(), std::vector<std::string>{kFailed});
    // Nothing is compared after these two calls: the point is that they return when no socket is
    // installed.
    net()->sendRoom(enterRequest());
    net()->quitRoom();
}
