/*
 * Checks, against a real local server, which states and parsed documents the director passes to
 * the two callbacks of a websocket, in what order and on which thread. The cases hand the lambdas
 * of a Seen to initWebsocket, wait with until() for an expected event, and mostly call settle()
 * afterwards so that a surplus event has time to appear. States and documents go into one list,
 * which makes their relative order comparable. The lambdas keep a plain pointer to their Seen, so
 * it has to stay in place for as long as the socket can still call back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "engine/WebSocket.h"
#include "tests/framework/cce/network/NetFixture.h"
#include "tools/testservers/Tls.h"
#include "tools/testservers/WebSocketServer.h"

using testservers::WsFrame;

namespace {

// What one connection's two callbacks saw, in order: states as numbers, documents as "doc:<k>".
struct Seen {
    std::vector<std::string> events;
    // Latches: one callback on another thread is enough, and later ones on the main thread do not
    // clear it.
    bool offMain = false;
    // Set by state callbacks alone, as message callbacks carry no socket; null until the first
    // state arrives.
    engine::WebSocket* socket = nullptr;

    cce::WebSocketStateCallback state() {
        return [this](int s, engine::WebSocket* ws) {
            if (!engine::isMainThread()) offMain = true;
            socket = ws;
            events.push_back(std::to_string(s));
        };
    }
    cce::WebSocketMessageCallback message() {
        return [this](rapidjson::Document& doc) {
            if (!engine::isMainThread()) offMain = true;
            // A document without a string "k" is recorded as "doc:?", so it still shows up in the
            // comparison. HasMember needs a JSON object, which holds because arrays and numbers
            // are reported as a state and not as a document.
            std::string k = doc.HasMember("k") && doc["k"].IsString() ? doc["k"].GetString() : "?";
            events.push_back("doc:" + k);
        };
    }
    bool has(const std::string& e) const {
        return std::find(events.begin(), events.end(), e) != events.end();
    }
};

class DirectorWebSocketTest : public nettest::DirectorNetTest {
  protected:
    void SetUp() override {
        DirectorNetTest::SetUp();
        server_.start();
    }
    void TearDown() override {
        // Reverse order of SetUp: the server goes first, then what the base fixture set up.
        server_.stop();
        DirectorNetTest::TearDown();
    }
    testservers::WebSocketServer server_;
};

TEST_F(DirectorWebSocketTest, StatesAndDocumentsOverARealConnection) {
    // Six frames give six events after the opening 1. An object becomes a document, valid JSON
    // that is no object ([1,2] and 5) becomes state 5, text that does not parse becomes state 4,
    // and a binary frame is parsed like text. The last frame is 11 bytes of JSON, a NUL and 8 more
    // bytes; the explicit length 20 carries them past the NUL, where parsing then ends.
    server_.setGreeting({
        WsFrame::text("{\"k\":\"object\"}"),
        WsFrame::text("[1,2]"),
        WsFrame::text("{\"k\":\"cut"),
        WsFrame::text("5"),
        WsFrame::bytes("{\"k\":\"binary\"}"),
        WsFrame::text(std::string("{\"k\":\"nul\"}\0{garbage", 20)),
    });
    Seen seen;
    engine::LogCapture log;
    engine::WebSocket* ws =
        d_->initWebsocket(server_.url() + "/dzpk;jsessionid=T?v=1", seen.state(), seen.message());
    ASSERT_NE(ws, nullptr);
    // The record exists as soon as initWebsocket returns, before the wait below has delivered a
    // state.
    ASSERT_EQ(d_->m_webSockets.count(ws), 1u);
    ASSERT_TRUE(until([&] { return seen.events.size() == 7; }));
    EXPECT_EQ(seen.events,
              (std::vector<std::string>{"1", "doc:object", "5", "4", "5", "doc:binary", "doc:nul"}));
    EXPECT_EQ(d_->m_webSockets[ws]->state, 1);  // 4 and 5 leave the state
    EXPECT_EQ(server_.targets(), std::vector<std::string>{"/dzpk;jsessionid=T?v=1"});
    EXPECT_TRUE(log.hasLine("\nwebsocket == {\"k\":\"nul\"}"));
    EXPECT_TRUE(log.hasLine("invalid json object"));
    EXPECT_TRUE(log.contains("json parse error "));

    ws->send("{\"7\":\"1\"}");
    // An assertion, because received()[0] exists only once a frame has arrived.
    ASSERT_TRUE(server_.waitForReceived(1));
    EXPECT_EQ(server_.received()[0].data, "{\"7\":\"1\"}");

    server_.closeAll();
    ASSERT_TRUE(until([&] { return seen.has("2"); }));
    // until() returns at the first 2; settling gives a second 2 or a late document the chance to
    // spoil the checks below.
    settle();
    EXPECT_EQ(seen.events.back(), "2");
    EXPECT_EQ(std::count(seen.events.begin(), seen.events.end(), "2"), 1);
    EXPECT_EQ(seen.socket, ws);
    EXPECT_FALSE(seen.offMain);
    EXPECT_EQ(d_->m_webSockets.count(ws), 0u);  // nothing more can reach the callbacks
    ws->close();                                // still a valid object
    settle();
    EXPECT_EQ(seen.events.back(), "2");
}

// A server's close is state 2 and never 3, also when the server resets the connection right after
// its close frame (hold'em takes 3 for a server error).
TEST_F(DirectorWebSocketTest, AServerCloseIsAClose) {
    Seen seens[2];  // outlive the servers: a failed case may still hear from its socket
    for (bool dropAtOnce : {false, true}) {
        SCOPED_TRACE(dropAtOnce ? "close frame, then a reset" : "close handshake");
        testservers::WebSocketServer server;
        server.setDropAfterClose(dropAtOnce);
        server.start();
        // The bool is the index, so each round records into its own empty list.
        Seen& seen = seens[dropAtOnce];
        d_->initWebsocket(server.url() + "/", seen.state(), seen.message());
        ASSERT_TRUE(until([&] { return seen.has("1"); }));
        // The client's 1 says nothing about the server's side; without this wait closeAll could
        // run before the server has a connection to close.
        ASSERT_TRUE(server.waitForOpen(1));
        server.closeAll();
        ASSERT_TRUE(until([&] { return seen.has("2"); }));
        settle();
        // The whole list is compared, so a stray 3 in front of the 2 fails too.
        EXPECT_EQ(seen.events, (std::vector<std::string>{"1", "2"}));
    }
}

TEST_F(DirectorWebSocketTest, ARefusedUpgradeGivesErrorThenClose) {
    server_.setRefuseStatus(403);
    Seen seen;
    d_->initWebsocket(server_.url() + "/", seen.state(), seen.message());
    // The error comes first, so once 2 is there the 3 is already in the list; no 1 appears because
    // the upgrade never succeeds.
    ASSERT_TRUE(until([&] { return seen.has("2"); }));
    settle();
    EXPECT_EQ(seen.events, (std::vector<std::string>{"3", "2"}));
}

TEST_F(DirectorWebSocketTest, NothingReachesTheCallbacksOnceTheUserClosed) {
    server_.setEcho(true);
    Seen seen;
    engine::WebSocket* ws = d_->initWebsocket(server_.url() + "/", seen.state(), seen.message());
    ASSERT_TRUE(until([&] { return seen.has("1"); }));
    ws->send("{\"k\":\"echo\"}");
    ASSERT_TRUE(until([&] { return seen.has("doc:echo"); }));
    // Nothing pumps the main thread between this line and the close, so the late frame can at most
    // be queued when the user closes.
    server_.sendAll(WsFrame::text("{\"k\":\"late\"}"));
    ws->close();
    ASSERT_TRUE(server_.waitForClosed(1));
    settle();
    // There is no 2 either: a close the user asked for is not reported back, unlike one from the
    // server.
    EXPECT_EQ(seen.events, (std::vector<std::string>{"1", "doc:echo"}));
    EXPECT_EQ(d_->m_webSockets.count(ws), 0u);
    EXPECT_EQ(ws->getReadyState(), engine::WebSocket::State::CLOSED);
}

TEST_F(DirectorWebSocketTest, AMessageWithoutAMessageCallbackIsIgnoredQuietly) {
    // One object and one array: without a message callback neither the document nor the state 5
    // for the array is reported.
    server_.setGreeting({WsFrame::text("{\"k\":\"x\"}"), WsFrame::text("[]")});
    server_.setCloseAfterGreeting(true);
    Seen seen;
    engine::LogCapture log;
    d_->initWebsocket(server_.url() + "/", seen.state(), nullptr);
    ASSERT_TRUE(until([&] { return seen.has("2"); }));
    EXPECT_EQ(seen.events, (std::vector<std::string>{"1", "2"}));
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("websocket =="), std::string::npos) << line;
}

TEST_F(DirectorWebSocketTest, AddressesOtherThanWsGetTheWebSocketHostInFront) {
    Seen viaHost;
    d_->m_webSocketHost = server_.url();
    d_->initWebsocket("/room?id=3", viaHost.state(), viaHost.message());
    ASSERT_TRUE(until([&] { return viaHost.has("1"); }));
    EXPECT_EQ(server_.targets().back(), "/room?id=3");
    d_->m_webSocketHost.clear();

    // "wss://" takes the same road with an empty host, so it is used as it is.
    testservers::WebSocketServer::Options o;
    o.tls = true;
    testservers::WebSocketServer secure(o);
    secure.setGreeting({WsFrame::text("{\"k\":\"secure\"}")});
    secure.start();
    std::string ca = writable_ + "ca.pem";
    ASSERT_TRUE(testservers::localIdentity().writeCertFile(ca));
    // The server shows the local test certificate, so its file has to be named as the CA before
    // the connection is made.
    engine::HttpClient::getInstance()->setSSLVerification(ca);
    Seen tls;
    engine::WebSocket* ws = d_->initWebsocket(secure.url() + "/s", tls.state(), tls.message());
    ASSERT_TRUE(until([&] { return tls.has("doc:secure"); }));
    ws->close();
    server_.closeAll();
    // viaHost is still connected here; its close is awaited so that no callback is outstanding
    // when the two Seen objects go.
    ASSERT_TRUE(until([&] { return viaHost.has("2"); }));
    settle();
}

TEST_F(DirectorWebSocketTest, AnAddressTheEngineRefusesKeepsItsRecordAndHearsNothing) {
    Seen seen;
    engine::LogCapture log;
    engine::WebSocket* ws = d_->initWebsocket("not an address", seen.state(), seen.message());
    // A refused address still gives a socket and a record; the failure shows in the log and not as
    // a state.
    ASSERT_NE(ws, nullptr);
    EXPECT_TRUE(log.hasLine("init websocket error"));
    EXPECT_EQ(d_->m_webSockets.count(ws), 1u);
    settle();
    EXPECT_TRUE(seen.events.empty());
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("not an address"), std::string::npos) << line;
}

}  // namespace
