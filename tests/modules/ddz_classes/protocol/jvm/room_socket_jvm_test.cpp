// The room connection over the Java side's socket in a real JVM (started here with -Xcheck:jni)
// that loaded the library built into this program, whose start function installed the socket: a
// small PlatformImpl with a real TCP socket against the scripted room peer.
#include <gtest/gtest.h>
#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "app/JniBridge.h"
#include "engine/Log.h"
#include "modules/ddz_classes/protocol/JniRoomSocket.h"
#include "modules/ddz_classes/protocol/NetworkManager.h"
#include "tests/modules/ddz_classes/protocol/RoomTestSupport.h"
#include "tests/support/JvmSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/room_peer/RoomPeer.h"

namespace {

// Runs the room connection end to end in a started JVM. Tests call connectRoom, sendRoom and
// quitRoom on the shared NetworkManager, the Java side's socket talks TCP to a RoomPeer that
// follows a script, and what comes back lands in the event queue. waitEvents and settle step
// frames, take the queued events as text and append them to events_, so the counts and lists a
// test expects run from its start or its last clear. The fixture empties the queue before and
// after a test, because the queue outlives it.
JNIEnv* startJvm() {
    return jvmtest::startJvm(GH_JAVA_CLASSPATH);
}
using jvmtest::jvmOutput;

// Event texts in the form of roomtest::describe: the kind, the number of the message type, then
// the body. The space at the end stays when the body is empty, so "game 4 " and "game 4 true" tell
// a connection ended by the peer from one ended by quitRoom.
const std::string kConnected = "game 3 ";
const std::string kDisconnected = "game 4 ";
const std::string kDisconnectedByUs = "game 4 true";
const std::string kFailed = "game 5 ";

const char* kEnterResultText =
    "messagetype: REnterResult enterresult { enterresulttype: ROOMOK tableid: 3 positionid: 1 dubo: 2 }";
const char* kJoinText =
    "messagetype: RPlayerJoin playjoin { positionid: 2 userid: 8 nickname: \"west\" score: 500 sex: 1 "
    "wincount: 1 runcount: 0 totalcount: 2 }";

// Parses the text and prints it again, so that spacing and field order in the literals do not
// matter when compared with a received message.
std::string room(const std::string& text) {
    return "room " + roompeer::parseText(text).ShortDebugString();
}

class JvmRoomSocketTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        env_ = startJvm();
        ASSERT_NE(env_, nullptr);
        // The captured output covers the whole process. Its length here lets TearDown look at the
        // part printed during this test.
        outputBefore_ = jvmOutput().size();
        roomtest::drain();
    }
    void TearDown() override {
        // env_ is null when the assertion in SetUp failed; TearDown still runs then.
        if (env_) {
            EXPECT_FALSE(env_->ExceptionCheck());
            std::string printed = jvmOutput().substr(outputBefore_);
            // The JNI checker prints its complaints as warnings and lets the program go on, so the
            // output has to be searched for them.
            EXPECT_EQ(printed.find("WARNING"), std::string::npos) << printed;
        }
        roomtest::drain();
        EngineTest::TearDown();
    }

    NetworkManager* net() { return NetworkManager::sharedNetworkManager(); }

    // count is a total that includes events taken by earlier calls, not a number of new ones. If
    // the wait gives up, the list is shorter than count, so callers compare what they get.
    std::vector<std::string> waitEvents(size_t count) {
        testsupport::stepUntil([&] {
            for (auto& e : roomtest::drain()) events_.push_back(roomtest::describe(*e));
            return events_.size() >= count;
        });
        return events_;
    }
    std::vector<std::string> settle() {
        // The condition is never true, so the full limit of 40 is used up. That gives surplus
        // events time to arrive, which waitEvents alone would miss because it stops at its count.
        testsupport::stepUntil([] { return false; }, 40);
        return waitEvents(0);
    }

    // Reads a static counter of the Java class. A test can thereby tell whether a message reached
    // the Java side without looking at the network.
    int javaSends() {
        jclass c = env_->FindClass("com/tovrel/game/ddz/PlatformImpl");
        int n = env_->CallStaticIntMethod(c, env_->GetStaticMethodID(c, "sends", "()I"));
        EXPECT_FALSE(env_->ExceptionCheck());
        // This thread is not inside a call from Java, so no returning Java frame would release the
        // local reference.
        env_->DeleteLocalRef(c);
        return n;
    }

    JNIEnv* env_ = nullptr;
    size_t outputBefore_ = 0;
    std::vector<std::string> events_;
};

}  // namespace

TEST_F(JvmRoomSocketTest, LoadingTheLibraryInstalledTheJavaSidesRoomSocket) {
    // The cast gives null both when no socket is installed and when one of another class is.
    auto* socket = dynamic_cast<JniRoomSocket*>(RoomSocket::current());
    ASSERT_NE(socket, nullptr);
    EXPECT_TRUE(socket->hasClass());
}

TEST_F(JvmRoomSocketTest, ConnectSendReceiveAndQuit) {
    roompeer::RoomPeer peer;
    // The peer waits for the rob request before it sends anything. The join then goes out in
    // pieces and two frames go out as a batch, so the reader must both join partial data and cut
    // joined data.
    peer.queue(roompeer::RoomScript()
                   .expect(roomtest::robRequestFrameText(1, 7, true))
                   .send(kEnterResultText)
                   .sendSplit(kJoinText, {1, 2, 10})
                   .sendBatch({roomtest::robRequestFrameText(0, 3, true),
                               roomtest::robRequestFrameText(2, 3, false)}));
    net()->connectRoom(peer.address());
    ASSERT_EQ(waitEvents(1), std::vector<std::string>{kConnected});

    auto* rob = new protocol::RMessageWrapper();
    rob->set_messagetype(protocol::RMessageWrapper::RRobRequest);
    rob->mutable_robrequest()->set_positionid(1);
    rob->mutable_robrequest()->set_tableid(7);
    rob->mutable_robrequest()->set_rob(true);
    net()->sendRoom(rob);
    // Five in all: the connected report, the enter result, the join and the two batched rob
    // requests.
    ASSERT_EQ(waitEvents(5).size(), 5u);
    EXPECT_EQ(events_, (std::vector<std::string>{kConnected, room(kEnterResultText), room(kJoinText),
                                                 room(roomtest::robRequestFrameText(0, 3, true)),
                                                 room(roomtest::robRequestFrameText(2, 3, false))}));
    ASSERT_TRUE(peer.waitForScripts());
    EXPECT_EQ(peer.failures(), std::vector<std::string>{});
    EXPECT_EQ(peer.receivedBodies().size(), 1u);

    net()->quitRoom();
    // The sixth event is the end report. Its body is "true" because this side closed the
    // connection.
    EXPECT_EQ(waitEvents(6).back(), kDisconnectedByUs);
    EXPECT_TRUE(peer.waitForClosed(1));
}

TEST_F(JvmRoomSocketTest, RefusedAndClosedPeers) {
    {
        net()->connectRoom("socket://127.0.0.1:" + std::to_string(roompeer::RoomPeer::unusedPort()));
        waitEvents(1);  // the refusal arrives on the Java side's thread
        // Still one event after settling: a refused connect reports the failure and no disconnect
        // besides.
        EXPECT_EQ(settle(), std::vector<std::string>{kFailed});
    }
    events_.clear();
    {
        roompeer::RoomPeer peer;
        peer.queue(roompeer::RoomScript().send(kJoinText).close());
        net()->connectRoom(peer.address());
        waitEvents(3);
        // The frame sent just before the close must come out ahead of the end report.
        EXPECT_EQ(settle(), (std::vector<std::string>{kConnected, room(kJoinText), kDisconnected}));
    }
}

TEST_F(JvmRoomSocketTest, ConnectionThatEndsMidFrameDoesNotCorruptTheNext) {
    roompeer::RoomPeer peer;
    // Each connection takes the next script. The first one gets 9 bytes, the one-byte length and 8
    // of the 25 body bytes, and then the close.
    peer.queue(roompeer::RoomScript().closeAfterPartial(kJoinText, 9));
    peer.queue(roompeer::RoomScript().send(kEnterResultText));
    net()->connectRoom(peer.address());
    EXPECT_EQ(waitEvents(2), (std::vector<std::string>{kConnected, kDisconnected}));
    net()->connectRoom(peer.address());
    // Were those 9 bytes still held, the new connection's bytes would be taken for the rest of the
    // join and the enter result would not come out.
    EXPECT_EQ(waitEvents(4),
              (std::vector<std::string>{kConnected, kDisconnected, kConnected, room(kEnterResultText)}));
    net()->quitRoom();
    EXPECT_EQ(waitEvents(5).back(), kDisconnectedByUs);
}

TEST_F(JvmRoomSocketTest, JavaExceptionOrMissingMethodsFailTheConnect) {
    engine::LogCapture log;
    // For this host the Java method throws. The exception has to be turned into a log line and a
    // failure event, and TearDown checks that none is left pending.
    net()->connectRoom("socket://throw:5000");
    EXPECT_EQ(settle(), std::vector<std::string>{kFailed});
    EXPECT_TRUE(log.hasLine("java exception in connectRoom"));

    events_.clear();
    // Kept so that it can be put back: each partial below lives for one pass of the loop, while
    // this socket serves the whole process.
    RoomSocket* installed = RoomSocket::current();
    for (const char* className : {"org/fun/Partial", "com/tovrel/game/ddz/Missing"}) {
        SCOPED_TRACE(className);
        JniRoomSocket partial(env_, className);
        // Failed lookups in the constructor raise Java exceptions. They must be cleared there,
        // since most JNI calls are not allowed while one is pending.
        EXPECT_FALSE(env_->ExceptionCheck());
        RoomSocket::install(&partial);
        const int sendsBefore = javaSends();
        net()->connectRoom("socket://127.0.0.1:5000");
        EXPECT_EQ(settle(), std::vector<std::string>{kFailed});
        auto* m = new protocol::RMessageWrapper();
        m->set_messagetype(protocol::RMessageWrapper::RDizhuChupai);
        m->mutable_dizhuchupai()->set_positionid(1);
        net()->sendRoom(m);
        net()->quitRoom();
        // Compared with the count before and not with zero, because earlier tests in the same JVM
        // may have sent. Neither sendRoom nor quitRoom may raise it after the failed connect.
        EXPECT_EQ(javaSends(), sendsBefore);
        events_.clear();
    }
    RoomSocket::install(installed);
}
