/*
 * Exercises the WebSocket client against local servers and checks the exact sequence of
 * notifications for each way a connection can start, fail or end. The delegate records
 * notifications as words such as open, text, error and close, and they reach it while the test
 * steps frames on the main thread. Tests wait for the close, step more frames to catch stragglers,
 * and then compare the entire list. The creator's reference is released separately, and the
 * recorder has to outlive the connection.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "engine/WebSocket.h"
#include "tests/support/TestSupport.h"
#include "tools/testservers/Tls.h"
#include "tools/testservers/WebSocketServer.h"

using engine::WebSocket;
using testservers::WsFrame;

namespace {

// Records every notification as a short text, checking each arrives on the main thread.
struct Recorder : WebSocket::Delegate {
    std::vector<std::string> events;
    // Filled for messages only, so its indexes do not match those of events.
    std::vector<std::string> payloads;
    bool offMain = false;

    void note(const std::string& e) {
        // Remembered in a flag, so one late or early notification on a wrong thread is still seen
        // by the check at the end.
        if (!engine::isMainThread()) offMain = true;
        events.push_back(e);
    }
    void onOpen(WebSocket*) override { note("open"); }
    void onMessage(WebSocket*, const WebSocket::Data& d) override {
        note(d.isBinary ? "binary" : "text");
        // Built from pointer and length, so zero bytes inside a binary message are kept.
        payloads.emplace_back(d.bytes, d.len);
        // The byte just past the payload must be readable and zero, so text can be used as a C
        // string. It is not counted in len.
        EXPECT_EQ(d.bytes[d.len], '\0');
    }
    void onClose(WebSocket*) override { note("close"); }
    void onError(WebSocket*, const WebSocket::ErrorCode&) override { note("error"); }
    // True only while close is the last event. Anything arriving after it would make this false
    // again and also break the list comparison.
    bool closed() const { return !events.empty() && events.back() == "close"; }
};

class WebSocketTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        server_.start();
    }
    void TearDown() override {
        server_.stop();
        EngineTest::TearDown();
    }
    // Notifications need frames to be delivered, so waiting means stepping until the condition
    // holds or the limit runs out.
    static bool until(const std::function<bool()>& pred) { return testsupport::stepUntil(pred, 20000); }
    // After the close: a few more frames, in which nothing may arrive.
    static void settle() {
        // The pause in each round gives background threads time to queue something that a later
        // frame would then deliver.
        for (int i = 0; i < 50; ++i) {
            testsupport::stepFrames(1);
            testsupport::waitBriefly();
        }
    }

    testservers::WebSocketServer server_;
};

TEST_F(WebSocketTest, OpensSendsAndReceivesTextAndBinaryWithTheTargetSentAsGiven) {
    // The explicit length 3 is needed because the second byte is zero; without it the string would
    // end after one byte.
    server_.setGreeting({WsFrame::text("{\"1\":\"hi\"}"), WsFrame::bytes(std::string("\x01\x00\x02", 3))});
    Recorder rec;
    auto* ws = new WebSocket();
    // Mixes reserved characters with the escapes %2F and %20. The server must see the same text,
    // neither decoded nor escaped a second time.
    const std::string target = "/game/DZPokerSocketBean@12;jsessionid=T0K%2F~!$&'()*+,=:@?v=1&x=%20";
    ASSERT_TRUE(ws->init(rec, server_.url() + target));
    // No frame has been stepped yet, so the state can't have moved on to OPEN, however fast the
    // server is.
    EXPECT_EQ(ws->getReadyState(), WebSocket::State::CONNECTING);
    ASSERT_TRUE(until([&] { return rec.payloads.size() == 2; }));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"open", "text", "binary"}));
    EXPECT_EQ(rec.payloads[0], "{\"1\":\"hi\"}");
    EXPECT_EQ(rec.payloads[1], std::string("\x01\x00\x02", 3));
    EXPECT_EQ(ws->getReadyState(), WebSocket::State::OPEN);
    ASSERT_EQ(server_.targets().size(), 1u);
    EXPECT_EQ(server_.targets()[0], target);

    ws->send("{\"7\":\"2\"}");
    const unsigned char bin[] = {0, 1, 2, 255};
    // The overload with pointer and length sends a binary frame, while the string overload above
    // sends text. The 0 at the start and the 255 at the end must both survive.
    ws->send(bin, sizeof bin);
    ASSERT_TRUE(server_.waitForReceived(2));
    auto got = server_.received();
    EXPECT_FALSE(got[0].binary);
    EXPECT_EQ(got[0].data, "{\"7\":\"2\"}");
    EXPECT_TRUE(got[1].binary);
    EXPECT_EQ(got[1].data, std::string("\x00\x01\x02\xff", 4));

    ws->close();
    ASSERT_TRUE(until([&] { return rec.closed(); }));
    settle();
    EXPECT_EQ(rec.events.back(), "close");
    // Counted after the extra frames, so a second close that came late would be caught.
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "close"), 1);
    EXPECT_FALSE(rec.offMain);
    EXPECT_EQ(ws->getReadyState(), WebSocket::State::CLOSED);
    EXPECT_TRUE(server_.waitForClosed(1));
    ws->release();
}

TEST_F(WebSocketTest, EveryFailedOrEndedAttemptGivesExactlyOneClose) {
    unsigned short closedPort = 0;
    {
        // Leaves behind a port with no listener once this server goes out of scope.
        testservers::WebSocketServer gone;
        gone.start();
        closedPort = gone.port();
    }
    testservers::WebSocketServer refusing;
    refusing.setRefuseStatus(403);
    refusing.start();
    testservers::WebSocketServer closing;
    closing.setGreeting({WsFrame::text("bye")});
    closing.setCloseAfterGreeting(true);
    closing.start();
    testservers::WebSocketServer closingAndDropping;  // close frame, then a reset at once
    closingAndDropping.setGreeting({WsFrame::text("bye")});
    closingAndDropping.setCloseAfterGreeting(true);
    closingAndDropping.setDropAfterClose(true);
    closingAndDropping.start();

    // An attempt that never opened gives error, then close. Once open, a close frame from the
    // server ends the connection without an error, even when a reset follows it at once.
    struct Case {
        const char* name;
        std::string url;
        std::vector<std::string> events;
    } cases[] = {
        {"refused upgrade", refusing.url() + "/ws", {"error", "close"}},
        {"nobody listening", "ws://127.0.0.1:" + std::to_string(closedPort) + "/", {"error", "close"}},
        {"server closes", closing.url() + "/", {"open", "text", "close"}},
        {"server closes and drops", closingAndDropping.url() + "/", {"open", "text", "close"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder rec;
        auto* ws = new WebSocket();
        ASSERT_TRUE(ws->init(rec, c.url));
        ASSERT_TRUE(until([&] { return rec.closed(); }));
        settle();
        EXPECT_EQ(rec.events, c.events);
        EXPECT_FALSE(rec.offMain);
        ws->release();
    }
    // Exactly one entry: the refused client asked once and did not try again.
    EXPECT_EQ(refusing.targets(), std::vector<std::string>{"/ws"});
}

TEST_F(WebSocketTest, ADroppedConnectionGivesErrorThenClose) {
    Recorder rec;
    auto* ws = new WebSocket();
    ASSERT_TRUE(ws->init(rec, server_.url() + "/"));
    // The first event is the open. Dropping the connection earlier would test a failed attempt
    // instead.
    ASSERT_TRUE(until([&] { return !rec.events.empty(); }));
    server_.dropAll();
    ASSERT_TRUE(until([&] { return rec.closed(); }));
    settle();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"open", "error", "close"}));
    ws->release();
}

TEST_F(WebSocketTest, AfterALocalCloseOnlyTheCloseArrives) {
    server_.setEcho(true);
    Recorder rec;
    auto* ws = new WebSocket();
    ASSERT_TRUE(ws->init(rec, server_.url() + "/"));
    ASSERT_TRUE(until([&] { return !rec.events.empty(); }));
    // The server keeps talking while the client closes.
    for (int i = 0; i < 20; ++i) server_.sendAll(WsFrame::text("late"));
    // No frame has run since the texts were sent, so any that already reached the client are still
    // undelivered. From this call on they must be discarded.
    ws->close();
    ws->send("ignored");
    ASSERT_TRUE(until([&] { return rec.closed(); }));
    settle();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"open", "close"}));
    // A send after close must not reach the server; the call itself is simply ignored.
    for (const auto& f : server_.received()) EXPECT_NE(f.data, "ignored");
    ws->release();
}

TEST_F(WebSocketTest, ClosingWhileConnectingGivesOnlyTheClose) {
    Recorder rec;
    auto* ws = new WebSocket();
    ASSERT_TRUE(ws->init(rec, server_.url() + "/"));
    // Called before any frame has run, so an open that has already happened in the background must
    // be suppressed as well.
    ws->close();
    ASSERT_TRUE(until([&] { return rec.closed(); }));
    settle();
    EXPECT_EQ(rec.events, std::vector<std::string>{"close"});
    ws->release();
}

TEST_F(WebSocketTest, TheObjectLivesUntilItsCloseWasDelivered) {
    server_.setGreeting({WsFrame::text("x")});
    server_.setCloseAfterGreeting(true);
    long before = engine::Ref::liveObjects();
    Recorder rec;
    auto* ws = new WebSocket();
    ASSERT_TRUE(ws->init(rec, server_.url() + "/"));
    ws->release();  // the creator lets go at once
    // The count is still one higher although the creator let go: the connection keeps the object
    // alive until its close is delivered. The test must not touch ws after the release.
    EXPECT_EQ(engine::Ref::liveObjects(), before + 1);
    ASSERT_TRUE(until([&] { return rec.closed(); }));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"open", "text", "close"}));
    EXPECT_EQ(engine::Ref::liveObjects(), before);
}

TEST_F(WebSocketTest, UnusableAddressesAreRefusedWithoutNotifications) {
    // In order: a wrong scheme, no host, a port above 65535, user information, a raw space, a line
    // break that would add a header line, and no scheme at all.
    const char* bad[] = {"http://127.0.0.1:1/",
                         "ws://",
                         "ws://127.0.0.1:99999/",
                         "ws://user@127.0.0.1:1/",
                         "ws://127.0.0.1:1/a b",
                         "ws://127.0.0.1:1/a\r\nX: y",
                         "127.0.0.1:1"};
    for (const char* url : bad) {
        SCOPED_TRACE(url);
        Recorder rec;
        auto* ws = new WebSocket();
        // The refusal is the return value alone, with no error or close to follow. The object
        // still belongs to its creator, who releases it below.
        EXPECT_FALSE(ws->init(rec, url));
        settle();
        EXPECT_TRUE(rec.events.empty());
        ws->release();
    }
}

TEST_F(WebSocketTest, SecureConnectionsVerifyThePeer) {
    testservers::WebSocketServer::Options o;
    o.tls = true;
    testservers::WebSocketServer secure(o);
    secure.setGreeting({WsFrame::text("{\"secure\":true}")});
    secure.start();
    std::string ca = writable_ + "ca.pem";
    ASSERT_TRUE(testservers::localIdentity().writeCertFile(ca));
    {
        Recorder rec;
        auto* ws = new WebSocket();
        // The last argument names the certificate file to trust; with it the handshake succeeds
        // and the target arrives complete with its query.
        ASSERT_TRUE(ws->init(rec, secure.url() + "/t?x=1", nullptr, ca));
        ASSERT_TRUE(until([&] { return rec.payloads.size() == 1; }));
        EXPECT_EQ(rec.payloads[0], "{\"secure\":true}");
        EXPECT_EQ(secure.targets().back(), "/t?x=1");
        ws->close();
        ASSERT_TRUE(until([&] { return rec.closed(); }));
        EXPECT_EQ(rec.events, (std::vector<std::string>{"open", "text", "close"}));
        ws->release();
    }
    {
        Recorder rec;  // the system's store does not know the test identity
        auto* ws = new WebSocket();
        ASSERT_TRUE(ws->init(rec, secure.url() + "/", nullptr));
        ASSERT_TRUE(until([&] { return rec.closed(); }));
        EXPECT_EQ(rec.events, (std::vector<std::string>{"error", "close"}));
        ws->release();
    }
    // Still the one target from the first block: the second client gave up before its upgrade
    // request was sent.
    EXPECT_EQ(secure.targets().size(), 1u);
}

TEST_F(WebSocketTest, UrlsAreNeverLogged) {
    engine::LogCapture capture;
    testservers::WebSocketServer refusing;
    refusing.setRefuseStatus(500);
    refusing.start();
    // Covers three paths: a connection that opens, one refused with status 500, and an address
    // that init rejects because of its space.
    for (const std::string& url : {server_.url() + "/;jsessionid=S3CRET",
                                   refusing.url() + "/;jsessionid=S3CRET", std::string("wss://x/S3CRET b")}) {
        Recorder rec;
        auto* ws = new WebSocket();
        if (ws->init(rec, url)) {
            // Waits for the open or the error, so that both outcomes have had their chance to be
            // logged before the close.
            ASSERT_TRUE(until([&] { return !rec.events.empty(); }));
            ws->close();
            ASSERT_TRUE(until([&] { return rec.closed(); }));
        }
        ws->release();
    }
    for (const auto& line : capture.lines()) EXPECT_EQ(line.find("S3CRET"), std::string::npos) << line;
}

}  // namespace
