/*
 * Sends the director's JSON requests to a local server and checks the reply callbacks, the log and
 * the requests that the server recorded. The get and post helpers return a shared JsonReply at
 * once, and the callback made by collect fills it in later, so a test can start several requests
 * and then wait for each. A request may carry a target pointer; the director lists it while the
 * request is live, and withdrawing it drops the reply. Held replies let a test cancel or compare
 * while requests are still open. Cache hits are the exception to waiting, since they are answered
 * before the call returns.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "framework/cce/VectorUtil.h"
#include "tests/framework/cce/network/NetFixture.h"
#include "tools/testservers/HttpServer.h"
#include "tools/testservers/Tls.h"

using cce::HttpFields;
using testservers::Reply;

namespace {

// The other members mean something only once done is true; until then they hold their defaults. It
// is shared between test and callback, so a late reply still writes to live memory after the test
// has let go of it.
struct JsonReply {
    bool done = false;
    int code = 0;
    std::string kind;  // "object", "array", "null", ...
    std::string name;  // the member "name" when present
    bool onMain = false;
};

class DirectorHttpTest : public nettest::DirectorNetTest {
  protected:
    // The base clears m_host, so the server's address must be set after it; the server has to be
    // started before its address is asked for.
    void SetUp() override {
        DirectorNetTest::SetUp();
        server_.start();
        d_->m_host = server_.baseUrl();
    }
    void TearDown() override {
        DirectorNetTest::TearDown();
        server_.stop();
    }

    // The callback holds its own reference to the result. It copies out what the tests compare,
    // because the document is only lent to it by reference.
    static cce::HttpJsonCallback collect(const std::shared_ptr<JsonReply>& out) {
        return [out](int code, rapidjson::Document& doc) {
            out->done = true;
            out->code = code;
            out->onMain = engine::isMainThread();
            // Numbers, strings and booleans all end up as "other".
            out->kind = doc.IsObject() ? "object" : doc.IsArray() ? "array" : doc.IsNull() ? "null" : "other";
            if (doc.IsObject() && doc.HasMember("name") && doc["name"].IsString())
                out->name = doc["name"].GetString();
        };
    }
    // The result may already be done on return when the cache holds the address, so a test that
    // expects a real request checks done first.
    std::shared_ptr<JsonReply> get(const std::string& path, const HttpFields& fields = {},
                                   void* target = nullptr, bool cache = false) {
        auto out = std::make_shared<JsonReply>();
        d_->httpGetJson(path, fields, collect(out), target, cache);
        return out;
    }
    std::shared_ptr<JsonReply> post(const std::string& path, const HttpFields& fields = {},
                                    void* target = nullptr) {
        auto out = std::make_shared<JsonReply>();
        d_->httpPostGetJson(path, fields, collect(out), target);
        return out;
    }
    // Gives false when the step limit runs out, so callers wrap it in ASSERT_TRUE before they read
    // the result.
    static bool wait(const std::shared_ptr<JsonReply>& r) {
        return until([&] { return r->done; });
    }

    testservers::HttpServer server_;
};

TEST_F(DirectorHttpTest, FieldsAreSortedAndPercentEncoded) {
    // Fields come out in byte order of their keys, so "B" (0x42) precedes "_" (0x5F) and "a"
    // (0x61). A space becomes %20, not "+", and a character outside ASCII is encoded byte by byte,
    // three escapes for the one in the fourth case. An empty value keeps its "=", and no fields
    // give an empty string.
    struct Case {
        HttpFields fields;
        std::string encoded;
    } cases[] = {
        {{{"b", "2"}, {"a", "x y"}}, "a=x%20y&b=2"},
        {{{"k", "-_.~AZaz09"}}, "k=-_.~AZaz09"},
        {{{"q", "a&b=c+d/e?f%"}}, "q=a%26b%3Dc%2Bd%2Fe%3Ff%25"},
        {{{"name", "\xE4\xB8\xAD"}}, "name=%E4%B8%AD"},
        {{{"B", "1"}, {"a", "2"}, {"_", "3"}}, "B=1&_=3&a=2"},  // byte order
        {{{"k y", ""}}, "k%20y="},
        {{}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(cce::CCEDirector::encodeFields(c.fields), c.encoded);

    server_.route("*", "/rest/GameService/modules", Reply::json("{}"));
    auto g = get("/rest/GameService/modules", {{"b", "2"}, {"a", "x y"}});
    auto q = get("/rest/GameService/modules?z=1", {{"a", "1"}});
    auto p = post("/rest/GameService/modules", {{"b", "2"}, {"a", "x y"}});
    ASSERT_TRUE(wait(g) && wait(q) && wait(p));
    std::vector<std::string> targets, bodies;
    for (const auto& r : server_.requests()) {
        targets.push_back(r.method + " " + r.target);
        if (r.method == "POST") {
            bodies.push_back(r.body);
            // The server decodes the form back to the plain text, so the encoding survives the
            // round trip.
            EXPECT_EQ(r.form.at("a"), "x y");
        }
    }
    // The three requests are under way together and may arrive in any order.
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<std::string>{"GET /rest/GameService/modules?a=x%20y&b=2",
                                                 "GET /rest/GameService/modules?z=1?a=1",
                                                 "POST /rest/GameService/modules"}));
    // POST carries the encoded fields in its body and leaves the target without a query.
    EXPECT_EQ(bodies, std::vector<std::string>{"a=x%20y&b=2"});
}

TEST_F(DirectorHttpTest, OnlyGetTakesAbsoluteAddressesAndHttpsCountsAsAbsolute) {
    testservers::HttpServer::Options o;
    o.tls = true;
    testservers::HttpServer secure(o);
    secure.route("GET", "/s", Reply::json("{\"name\":\"secure\"}"));
    secure.start();
    std::string ca = writable_ + "ca.pem";
    ASSERT_TRUE(testservers::localIdentity().writeCertFile(ca));
    engine::HttpClient::getInstance()->setSSLVerification(ca);
    server_.route("GET", "/abs", Reply::json("{\"name\":\"abs\"}"));
    std::string plainAbs = server_.baseUrl() + "/abs";
    // With a dead host, a GET can succeed only if its absolute address is used as it stands.
    d_->m_host = "http://127.0.0.1:1";  // nothing listens there

    engine::LogCapture log;
    auto a = get(plainAbs);
    auto s = get(secure.baseUrl() + "/s");
    auto p = post(plainAbs);
    ASSERT_TRUE(wait(a) && wait(s) && wait(p));
    EXPECT_EQ(a->name, "abs");
    EXPECT_EQ(s->name, "secure");
    // POST puts the host in front even of an absolute address, so it cannot reach the server; the
    // log line checked below shows the joined text.
    EXPECT_NE(p->code, 200);
    EXPECT_TRUE(log.hasLine("GET " + plainAbs));
    EXPECT_TRUE(log.hasLine("GET " + secure.baseUrl() + "/s"));
    EXPECT_TRUE(log.hasLine("POST http://127.0.0.1:1" + plainAbs));
}

TEST_F(DirectorHttpTest, ACachedGetIsAnsweredBeforeTheCallReturnsWithoutTheNetwork) {
    server_.route("GET", "/rest/GameService/data?scoreRank=1", Reply::json("{\"name\":\"hall\"}"));
    // The flag makes the director store this reply; the store is keyed by the full address with
    // its query.
    auto first = get("/rest/GameService/data", {{"scoreRank", "1"}}, nullptr, true);
    ASSERT_TRUE(wait(first));
    EXPECT_EQ(first->code, 200);
    ASSERT_EQ(server_.requestCount(), 1u);

    engine::LogCapture log;
    // The flag governs storing only: a lookup takes place without it as well.
    auto second = get("/rest/GameService/data", {{"scoreRank", "1"}});  // without the flag
    EXPECT_TRUE(second->done);
    EXPECT_EQ(second->code, 200);
    EXPECT_EQ(second->name, "hall");
    EXPECT_TRUE(log.hasLine("GET Cache " + server_.baseUrl() + "/rest/GameService/data?scoreRank=1"));
    // Another query is another address.
    auto other = get("/rest/GameService/data");
    // Still open after the call, so the stored reply for scoreRank=1 was not used for the bare
    // address.
    EXPECT_FALSE(other->done);
    ASSERT_TRUE(wait(other));
    settle();
    // The first request and the one without a query; the cached answer added none.
    EXPECT_EQ(server_.requestCount(), 2u);
}

TEST_F(DirectorHttpTest, AGetWithoutTheFlagIsNotStoredAndACached500IsNotStored) {
    server_.route("GET", "/plain", Reply::json("{}"));
    server_.route("GET", "/fails", Reply::json("{}", 500));
    // The second round is the test: a reply stored in the first would be answered without the
    // server, leaving fewer than the four requests of two rounds with two calls.
    for (int i = 0; i < 2; ++i) {
        auto a = get("/plain");
        // The flag is set, yet a failed status must not be stored, or the failure would be
        // repeated from the cache.
        auto b = get("/fails", {}, nullptr, true);
        ASSERT_TRUE(wait(a) && wait(b));
        EXPECT_EQ(b->code, 500);
    }
    EXPECT_EQ(server_.requestCount(), 4u);
}

TEST_F(DirectorHttpTest, ACacheHitIsAnsweredAtOnceAndLeavesNoTargetBehind) {
    server_.route("GET", "/c", Reply::json("{}"));
    // Fills the cache first, so that the call under test is a hit.
    ASSERT_TRUE(wait(get("/c", {}, nullptr, true)));
    // Only its address matters, as the target's identity; the value is not used.
    int controller = 0;
    bool called = false;
    d_->httpGetJson(
        "/c",
        [&](int code, rapidjson::Document&) {
            called = true;
            EXPECT_EQ(code, 200);
            // Cancelling from inside the callback changes the target list while the director is
            // still answering, and it has to cope with that.
            d_->cancelHttpRequest(&controller);  // the controller leaves in its callback
        },
        &controller);
    EXPECT_TRUE(called);
    EXPECT_TRUE(d_->m_httpTargets.empty());
}

TEST_F(DirectorHttpTest, FinishedRequestsLeaveTheListOfLiveTargets) {
    server_.route("*", "/r", Reply::json("{}"));
    Reply held = Reply::json("{}");
    // The server keeps this reply back until releaseHeld, so one request stays live while the
    // others finish.
    held.hold = true;
    server_.route("GET", "/held", held);
    int controller = 0;
    auto pending = get("/held", {}, &controller);
    std::vector<std::shared_ptr<JsonReply>> done;
    // Even rounds send a GET and odd ones a POST, all for the same target. With the held request
    // that makes 21 entries, of which the 20 finished ones must go.
    for (int i = 0; i < 20; ++i)
        done.push_back(i % 2 ? post("/r", {}, &controller) : get("/r", {}, &controller));
    for (auto& r : done) ASSERT_TRUE(wait(r));
    // The held request is still live, and only it.
    EXPECT_EQ(d_->m_httpTargets, std::vector<void*>{&controller});
    // A callback that sends again keeps the new request live.
    bool again = false;
    // The inner request lists the same target before the outer one is fully done. The outer must
    // take away just one entry; removing all entries for the pointer would drop the inner reply,
    // and again would stay false.
    d_->httpGetJson(
        "/r",
        [&](int, rapidjson::Document&) {
            d_->httpGetJson(
                "/r", [&](int, rapidjson::Document&) { again = true; }, &controller);
        },
        &controller);
    ASSERT_TRUE(until([&] { return again; }));
    // Makes sure the held request has reached the server, so that releasing has something to let
    // go.
    ASSERT_TRUE(server_.waitForHeld(1));
    server_.releaseHeld();
    ASSERT_TRUE(wait(pending));
    EXPECT_TRUE(d_->m_httpTargets.empty());
}

TEST_F(DirectorHttpTest, TheStatusHandlerRunsBeforeTheCallersCallback) {
    server_.route("*", "/rest/UserService/user", Reply::json("{\"error\":1}", 403));
    std::vector<std::string> order;
    // The handler captures locals of this test, which is why the fixture's clearing of the
    // handlers between tests matters.
    d_->setHttpStatusCallback(403, [&](int status) { order.push_back("handler " + std::to_string(status)); });
    bool done = false;
    d_->httpGetJson(
        "/rest/UserService/user",
        [&](int code, rapidjson::Document& doc) {
            order.push_back("caller " + std::to_string(code));
            // The server sent valid JSON, but with a failed status the callback gets a null
            // document.
            EXPECT_TRUE(doc.IsNull());
            done = true;
        },
        nullptr);
    ASSERT_TRUE(until([&] { return done; }));
    EXPECT_EQ(order, (std::vector<std::string>{"handler 403", "caller 403"}));
    // A later registration replaces the earlier one.
    order.clear();
    done = false;
    d_->setHttpStatusCallback(403, [&](int) { order.push_back("second"); });
    auto again = post("/rest/UserService/user");
    ASSERT_TRUE(wait(again));
    // The first handler would have added "handler 403"; its absence shows that a status has one
    // handler at a time.
    EXPECT_EQ(order, std::vector<std::string>{"second"});
}

// The status is looked at first: anything but 200 is passed on as the code with a null document,
// even when the body parses. With status 200 an object or array keeps the code 200, another JSON
// value such as 5 gives HTTP_JSON_INVALID_OBJECT, and an empty or broken body gives
// HTTP_JSON_PARSE_ERROR.
TEST_F(DirectorHttpTest, ReplyCodesFollowTheBody) {
    struct Case {
        const char* body;
        int status;
        int code;
        const char* kind;
    } cases[] = {
        {"{\"name\":\"x\"}", 200, 200, "object"},
        {"[]", 200, 200, "array"},
        {"5", 200, cce::HTTP_JSON_INVALID_OBJECT, "null"},
        {"\"text\"", 200, cce::HTTP_JSON_INVALID_OBJECT, "null"},
        {"", 200, cce::HTTP_JSON_PARSE_ERROR, "null"},
        {"{\"a\":", 200, cce::HTTP_JSON_PARSE_ERROR, "null"},
        {"<html>", 200, cce::HTTP_JSON_PARSE_ERROR, "null"},
        {"{\"name\":\"x\"}", 500, 500, "null"},
        {"{}", 404, 404, "null"},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // A path of its own for each case keeps the routes from replacing one another.
        std::string path = "/case" + std::to_string(i++);
        server_.route("*", path, Reply::json(c.body, c.status));
        engine::LogCapture log;
        auto g = get(path);
        auto p = post(path);
        ASSERT_TRUE(wait(g) && wait(p));
        EXPECT_EQ(g->code, c.code);
        EXPECT_EQ(p->code, c.code);
        EXPECT_EQ(g->kind, c.kind);
        if (c.code == cce::HTTP_JSON_PARSE_ERROR) {
            EXPECT_TRUE(log.contains("json parse error "));
        }
        if (c.code == cce::HTTP_JSON_INVALID_OBJECT) {
            EXPECT_TRUE(log.hasLine("invalid json object"));
        }
        // Only POST and PUT log a failed status.
        std::string statusLine = "http status " + std::to_string(c.status);
        auto lines = log.lines();
        // One GET and one POST were sent, so a failed status is logged once, not twice.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), statusLine), c.status == 200 ? 0 : 1);
    }
}

TEST_F(DirectorHttpTest, AWithdrawnTargetsReplyIsDropped) {
    Reply held = Reply::json("{}");
    held.hold = true;
    server_.route("*", "/held", held);
    int controller = 0;
    std::vector<int> statuses;
    // Counts the replies that get as far as the status handlers.
    d_->setHttpStatusCallback(200, [&](int s) { statuses.push_back(s); });
    auto r1 = get("/held", {}, &controller);
    auto r2 = get("/held", {}, &controller);
    auto r3 = post("/held", {}, &controller);
    auto free = get("/held");  // no target: always delivered
    // The list holds one entry for each request, so the same pointer appears three times; the
    // request without a target adds nothing.
    EXPECT_EQ(std::count(d_->m_httpTargets.begin(), d_->m_httpTargets.end(), &controller), 3);
    // A single call withdraws all three entries, while the requests themselves keep running.
    d_->cancelHttpRequest(&controller);
    EXPECT_TRUE(d_->m_httpTargets.empty());
    // All four requests must be at the server before the release, or the later ones would not be
    // among those let go.
    ASSERT_TRUE(server_.waitForHeld(4));
    engine::LogCapture log;
    server_.releaseHeld();
    ASSERT_TRUE(wait(free));
    // Only the free request can be waited for; the dropped ones get these extra frames to show a
    // wrong delivery.
    settle();
    EXPECT_FALSE(r1->done || r2->done || r3->done);
    // A dropped reply does not reach the status handler either, so one call remains out of four
    // replies.
    EXPECT_EQ(statuses, std::vector<int>{200});
    char line[64];
    std::snprintf(line, sizeof line, "invalid target  %p", static_cast<void*>(&controller));
    auto lines = log.lines();
    // One line for each dropped reply, two from GET and one from POST.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(line)), 3);
}

TEST_F(DirectorHttpTest, TheSessionCookieSurvivesARestartOfTheClient) {
    server_.setSessionCookie("JSESSIONID", "abc123");
    Reply login = Reply::json("{\"name\":\"in\"}");
    login.startSession = true;
    server_.route("POST", "/rest/UserService/login", login);
    server_.route("GET", "/rest/UserService/user", Reply::json("{\"name\":\"user\"}"));
    // From here on the user address answers properly only to a client that sends the session
    // cookie.
    server_.requireSession("GET", "/rest/UserService/user");
    // The director switched cookies on when it was made.
    EXPECT_EQ(engine::HttpClient::getInstance()->getCookieFilename(), writable_ + "cookieFile.txt");
    // The cookie arrives with the login reply, so the next request must not be sent before that
    // reply is in.
    ASSERT_TRUE(wait(post("/rest/UserService/login", {{"name", "a"}, {"password", "b"}})));
    auto user = get("/rest/UserService/user");
    ASSERT_TRUE(wait(user));
    EXPECT_EQ(user->code, 200);

    // The next run: a new client that turns cookies on the way the director does.
    engine::HttpClient::destroyInstance();
    // The new client has no memory of the old one; the cookie file is the only link between them,
    // and cookies must be on before the next request.
    engine::HttpClient::getInstance()->enableCookies(nullptr);
    auto again = get("/rest/UserService/user");
    ASSERT_TRUE(wait(again));
    EXPECT_EQ(again->code, 200);
    EXPECT_EQ(again->name, "user");
}

TEST_F(DirectorHttpTest, ATimeOutIsReportedAsAFailure) {
    Reply slow = Reply::json("{\"name\":\"late\"}");
    // The server's delay of 4 exceeds the client's read limit of 1 set below, so the client gives
    // up before the reply comes.
    slow.delay = 4;
    server_.route("GET", "/slow", slow);
    // Set on the shared client, which the fixture destroys after the test, so the short limit does
    // not reach other tests.
    engine::HttpClient::getInstance()->setTimeoutForRead(1);
    auto r = get("/slow");
    ASSERT_TRUE(wait(r));
    EXPECT_EQ(r->code, engine::kHttpNoReply);
    EXPECT_EQ(r->kind, "null");
    // Callers tell outcomes apart by the code alone, so a missing reply must not share a value
    // with any of these.
    for (int reserved : {200, 403, cce::HTTP_JSON_PARSE_ERROR, cce::HTTP_JSON_INVALID_OBJECT})
        EXPECT_NE(r->code, reserved);
}

TEST_F(DirectorHttpTest, NoBodyIsEverLogged) {
    // The three routes cover different ways a body could slip into the log: a good reply, one that
    // fails to parse and one with a failed status. The same marker text is in all the replies and
    // in the fields sent by POST and PUT.
    server_.route("POST", "/rest/UserService/login", Reply::json("{\"token\":\"T0KEN-S3CRET\"}"));
    server_.route("PUT", "/rest/UserService/user", Reply::json("not json S3CRET"));
    server_.route("GET", "/rest/GameService/data", Reply::json("{\"x\":\"S3CRET\"}", 500));
    engine::LogCapture log;
    auto a = post("/rest/UserService/login", {{"password", "PW-S3CRET"}});
    auto b = std::make_shared<JsonReply>();
    // There is no helper for PUT, so the result object is made and handed over by hand.
    d_->httpPutGetJson("/rest/UserService/user", {{"nick", "S3CRET"}}, collect(b), nullptr);
    auto c = get("/rest/GameService/data", {}, nullptr, true);
    ASSERT_TRUE(wait(a) && wait(b) && wait(c));
    // Shows that the requests were logged by address, so the absence of the marker below is not
    // due to an empty log.
    EXPECT_TRUE(log.hasLine("POST " + server_.baseUrl() + "/rest/UserService/login"));
    EXPECT_TRUE(log.hasLine("PUT " + server_.baseUrl() + "/rest/UserService/user"));
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("S3CRET"), std::string::npos) << line;
}

}  // namespace
