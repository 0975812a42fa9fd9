#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "tests/support/TestSupport.h"
#include "tools/testservers/HttpServer.h"
#include "tools/testservers/Tls.h"

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using testservers::Reply;

namespace {

// Copy of what one response callback saw. The defaults describe a request whose callback has not
// run, so done has to be checked before the other fields mean anything.
struct Outcome {
    bool done = false;
    bool onMain = false;
    long code = 0;
    bool succeed = false;
    std::string body;
    void* userData = nullptr;
};

class HttpClientTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        server_.start();
    }
    void TearDown() override {
        // The client goes first, so that no request of its own is still talking to a server that
        // is shutting down.
        HttpClient::destroyInstance();
        server_.stop();
        EngineTest::TearDown();
    }

    // Sends and returns the outcome slot, filled on delivery.
    std::shared_ptr<Outcome> send(HttpRequest::Type type, const std::string& url,
                                  const std::string& body = "", void* userData = nullptr) {
        // The callback captures this pointer by value, so the slot stays valid even if the test
        // returns early on a failed ASSERT.
        auto out = std::make_shared<Outcome>();
        auto* req = new HttpRequest();
        req->setRequestType(type);
        req->setUrl(url);
        // The length is passed explicitly; a request without a body passes zero bytes.
        req->setRequestData(body.data(), body.size());
        req->setUserData(userData);
        req->setResponseCallback([out](HttpClient*, HttpResponse* r) {
            out->done = true;
            out->onMain = engine::isMainThread();
            out->code = r->getResponseCode();
            out->succeed = r->isSucceed();
            // The bytes are copied out, so the checks do not depend on the response living on
            // after the callback.
            out->body.assign(r->getResponseData()->begin(), r->getResponseData()->end());
            out->userData = r->getHttpRequest()->getUserData();
        });
        HttpClient::getInstance()->send(req);
        // Gives up the creator's reference at once. The callback still reaches the request through
        // the response, so the client has to hold a reference of its own.
        req->release();
        return out;
    }

    // Has to step frames instead of just sleeping, because done is set by a callback that runs
    // within a frame.
    static bool wait(const std::shared_ptr<Outcome>& o) {
        return testsupport::stepUntil([&] { return o->done; }, 20000);
    }

    testservers::HttpServer server_;
};

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

ino_t inodeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// While it lives, no file of the process can grow (a file-size limit of 0, as a full disk or
// quota gives): writes fail with EFBIG instead of raising SIGXFSZ.
class NoFileGrowth {
  public:
    NoFileGrowth() : handler_(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit none = old_;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoFileGrowth() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, handler_);
    }

  private:
    void (*handler_)(int);
    rlimit old_{};
};

TEST_F(HttpClientTest, MethodsTargetsAndBodiesReachTheServerAndRepliesComeBackOnTheMainThread) {
    server_.route("GET", "/a?x=1", Reply::json("{\"get\":1}"));
    server_.route("POST", "/p", Reply::json("{\"post\":1}", 201));
    server_.route("PUT", "/u", Reply::json("{\"put\":1}"));
    // Only the address matters: it must come back unchanged as the user data.
    int tag = 0;
    auto g = send(HttpRequest::Type::GET, server_.baseUrl() + "/a?x=1", "", &tag);
    auto p = send(HttpRequest::Type::POST, server_.baseUrl() + "/p", "a=1&b=x%20y");
    auto u = send(HttpRequest::Type::PUT, server_.baseUrl() + "/u", "k=v");
    // This waits on the server without stepping frames, which is what makes the next check
    // meaningful.
    ASSERT_TRUE(server_.waitForRequests(3));
    // Nothing is delivered until the main thread runs a frame.
    EXPECT_FALSE(g->done || p->done || u->done);
    ASSERT_TRUE(wait(g) && wait(p) && wait(u));
    EXPECT_TRUE(g->onMain && p->onMain && u->onMain);
    EXPECT_EQ(g->code, 200);
    EXPECT_EQ(g->body, "{\"get\":1}");
    EXPECT_EQ(g->userData, &tag);
    EXPECT_EQ(p->code, 201);
    EXPECT_EQ(u->body, "{\"put\":1}");
    // The three requests may arrive in any order, so they are looked up by method, which is unique
    // to each here.
    std::map<std::string, testservers::Request> byMethod;
    for (const auto& r : server_.requests()) byMethod[r.method] = r;
    EXPECT_EQ(byMethod["GET"].target, "/a?x=1");
    EXPECT_EQ(byMethod["POST"].body, "a=1&b=x%20y");
    // The raw body keeps its escapes while the server's parsed form decodes them: b=x%20y becomes
    // "x y".
    EXPECT_EQ(byMethod["POST"].form.at("b"), "x y");
    EXPECT_EQ(byMethod["PUT"].body, "k=v");
}

TEST_F(HttpClientTest, ErrorStatusesArriveAsTheyAre) {
    server_.route("GET", "/e", Reply::json("oops", 503));
    auto o = send(HttpRequest::Type::GET, server_.baseUrl() + "/e");
    ASSERT_TRUE(wait(o));
    // Success means that a reply arrived, not that its status was good: a 503 still counts as
    // succeeded.
    EXPECT_TRUE(o->succeed);
    EXPECT_EQ(o->code, 503);
    auto missing = send(HttpRequest::Type::GET, server_.baseUrl() + "/nothing-here");
    ASSERT_TRUE(wait(missing));
    EXPECT_EQ(missing->code, 404);
}

TEST_F(HttpClientTest, NoReplyIsReportedWithTheNoReplyStatus) {
    Reply reset;
    reset.reset = true;
    Reply cut = Reply::json("{\"long\":\"0123456789012345678901234567890123456789\"}");
    // The full body is 51 characters long, so a cut at 10 ends the reply well before its end. The
    // partial text must not reach the callback, as the empty-body check below shows.
    cut.truncateAt = 10;
    server_.route("GET", "/reset", reset);
    server_.route("GET", "/cut", cut);
    unsigned short closedPort = 0;
    {
        // Borrows a port and frees it again at the end of the scope, so that the "refused" case
        // finds nobody listening.
        testservers::HttpServer gone;
        gone.start();
        closedPort = gone.port();
    }
    struct Case {
        const char* name;
        std::string url;
    } cases[] = {
        {"reset", server_.baseUrl() + "/reset"},
        {"cut-off body", server_.baseUrl() + "/cut"},
        {"refused", "http://127.0.0.1:" + std::to_string(closedPort) + "/x"},
        {"not http", "file:///etc/hostname"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto o = send(HttpRequest::Type::GET, c.url);
        ASSERT_TRUE(wait(o));
        EXPECT_FALSE(o->succeed);
        EXPECT_EQ(o->code, engine::kHttpNoReply);
        EXPECT_TRUE(o->body.empty());
    }
    // Callers tell the cases apart by the status alone, so the no-reply value must not coincide
    // with any of these.
    for (long reserved : {200L, 403L, 600L, 601L}) EXPECT_NE(engine::kHttpNoReply, reserved);
}

TEST_F(HttpClientTest, ReadTimeOutGivesNoReply) {
    Reply slow = Reply::json("{}");
    // The reply's delay of 5 is well over the read limit of 1 set below, so the client gives up
    // first.
    slow.delay = 5;
    server_.route("GET", "/slow", slow);
    HttpClient::getInstance()->setTimeoutForRead(1);
    auto o = send(HttpRequest::Type::GET, server_.baseUrl() + "/slow");
    ASSERT_TRUE(wait(o));
    EXPECT_EQ(o->code, engine::kHttpNoReply);
}

TEST_F(HttpClientTest, AHeldRequestDoesNotHoldTheOthers) {
    Reply held = Reply::json("{\"held\":1}");
    held.hold = true;
    server_.route("GET", "/held", held);
    server_.route("GET", "/quick", Reply::json("{\"quick\":1}"));
    auto h1 = send(HttpRequest::Type::GET, server_.baseUrl() + "/held");
    auto h2 = send(HttpRequest::Type::GET, server_.baseUrl() + "/held");
    // Both requests must be stuck at the server before the quick one is sent; otherwise it could
    // finish first merely by getting ahead of them.
    ASSERT_TRUE(server_.waitForHeld(2));
    auto q = send(HttpRequest::Type::GET, server_.baseUrl() + "/quick");
    ASSERT_TRUE(wait(q));
    EXPECT_EQ(q->code, 200);
    EXPECT_FALSE(h1->done || h2->done);
    // Letting the held replies go shows that they were only delayed and still arrive whole.
    server_.releaseHeld();
    ASSERT_TRUE(wait(h1) && wait(h2));
    EXPECT_EQ(h1->body, "{\"held\":1}");
}

// The test server's stalled reply that ends without an answer (the fuzz harnesses' time-out) reaches
// the client as its read time-out does.
TEST_F(HttpClientTest, AHeldReplyDroppedGivesNoReply) {
    Reply held = Reply::json("{\"held\":1}");
    held.hold = true;
    server_.route("GET", "/held", held);
    auto o = send(HttpRequest::Type::GET, server_.baseUrl() + "/held");
    ASSERT_TRUE(server_.waitForHeld(1));
    EXPECT_EQ(server_.dropHeld(), 1u);
    EXPECT_EQ(server_.heldCount(), 0u);
    ASSERT_TRUE(wait(o));
    EXPECT_FALSE(o->succeed);
    EXPECT_EQ(o->code, engine::kHttpNoReply);
    EXPECT_TRUE(o->body.empty());
}

TEST_F(HttpClientTest, SessionCookieIsKeptInTheWritableDirectoryAcrossARestart) {
    server_.setSessionCookie("JSESSIONID", "s3ss10n");
    Reply login = Reply::json("{\"ok\":1}");
    login.startSession = true;
    server_.route("POST", "/login", login);
    server_.route("GET", "/user", Reply::json("{\"user\":1}"));
    // From here on /user answers 403 unless the request carries the session cookie that /login
    // hands out.
    server_.requireSession("GET", "/user");

    // A null name selects the default file, cookieFile.txt in the writable directory.
    HttpClient::getInstance()->enableCookies(nullptr);
    EXPECT_EQ(HttpClient::getInstance()->getCookieFilename(), writable_ + "cookieFile.txt");
    auto before = send(HttpRequest::Type::GET, server_.baseUrl() + "/user");
    ASSERT_TRUE(wait(before));
    EXPECT_EQ(before->code, 403);
    auto in = send(HttpRequest::Type::POST, server_.baseUrl() + "/login", "name=a");
    ASSERT_TRUE(wait(in));
    auto after = send(HttpRequest::Type::GET, server_.baseUrl() + "/user");
    ASSERT_TRUE(wait(after));
    EXPECT_EQ(after->code, 200);

    // Stands in for an application restart: the next getInstance starts a new client, which can
    // know the session only from the file. Cookies have to be enabled again on it.
    HttpClient::destroyInstance();
    // The file holds the session: only the user may read it.
    struct stat st;
    ASSERT_EQ(::stat((writable_ + "cookieFile.txt").c_str(), &st), 0);
    // The mask drops the file-type bits, leaving the permissions: 0600 is read and write for the
    // owner and nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    HttpClient::getInstance()->enableCookies(nullptr);
    auto restarted = send(HttpRequest::Type::GET, server_.baseUrl() + "/user");
    ASSERT_TRUE(wait(restarted));
    EXPECT_EQ(restarted->code, 200);
    EXPECT_EQ(server_.requests().back().cookies.at("JSESSIONID"), "s3ss10n");
}

TEST_F(HttpClientTest, AFailedCookieWriteKeepsTheEarlierFileAndTheCookiesStayInUse) {
    server_.setSessionCookie("JSESSIONID", "s3ss10n");
    Reply login = Reply::json("{\"ok\":1}");
    login.startSession = true;
    server_.route("POST", "/login", login);
    Reply extra = Reply::json("{}");
    extra.setCookies = {"extra=e1; Path=/"};
    server_.route("GET", "/extra", extra);
    server_.route("GET", "/user", Reply::json("{\"user\":1}"));
    server_.requireSession("GET", "/user");
    const std::string jar = writable_ + "cookieFile.txt";

    HttpClient::getInstance()->enableCookies(nullptr);
    ASSERT_TRUE(wait(send(HttpRequest::Type::POST, server_.baseUrl() + "/login", "name=a")));
    const std::string written = fileText(jar);
    ASSERT_NE(written.find("s3ss10n"), std::string::npos) << written;
    // A reply that changes no cookie leaves the file alone.
    const ino_t inode = inodeOf(jar);
    auto same = send(HttpRequest::Type::GET, server_.baseUrl() + "/user");
    ASSERT_TRUE(wait(same));
    EXPECT_EQ(same->code, 200);
    EXPECT_EQ(inodeOf(jar), inode);
    EXPECT_EQ(fileText(jar), written);
    {
        NoFileGrowth full;
        // A new cookie: writing the jar fails, and the earlier file stays whole.
        ASSERT_TRUE(wait(send(HttpRequest::Type::GET, server_.baseUrl() + "/extra")));
        EXPECT_EQ(fileText(jar), written);
        auto user = send(HttpRequest::Type::GET, server_.baseUrl() + "/user");
        ASSERT_TRUE(wait(user));
        EXPECT_EQ(user->code, 200);
        EXPECT_EQ(server_.requests().back().cookies.at("extra"), "e1");
        EXPECT_EQ(fileText(jar), written);
    }
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(jar + ".tmp"));
    // The next reply writes what the failed write could not.
    ASSERT_TRUE(wait(send(HttpRequest::Type::GET, server_.baseUrl() + "/user")));
    EXPECT_NE(fileText(jar).find("extra\te1"), std::string::npos) << fileText(jar);

    HttpClient::destroyInstance();
    HttpClient::getInstance()->enableCookies(nullptr);
    auto restarted = send(HttpRequest::Type::GET, server_.baseUrl() + "/user");
    ASSERT_TRUE(wait(restarted));
    EXPECT_EQ(restarted->code, 200);
    EXPECT_EQ(server_.requests().back().cookies.at("JSESSIONID"), "s3ss10n");
    EXPECT_EQ(server_.requests().back().cookies.at("extra"), "e1");
}

TEST_F(HttpClientTest, WithoutCookiesEnabledNoCookieIsSent) {
    server_.setSessionCookie("SID", "1");
    Reply login = Reply::json("{}");
    login.startSession = true;
    server_.route("GET", "/login", login);
    // The first reply offers a session cookie. The second request must go out without it, and no
    // cookie file may appear.
    auto a = send(HttpRequest::Type::GET, server_.baseUrl() + "/login");
    ASSERT_TRUE(wait(a));
    auto b = send(HttpRequest::Type::GET, server_.baseUrl() + "/login");
    ASSERT_TRUE(wait(b));
    EXPECT_TRUE(server_.requests().back().cookies.empty());
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(writable_ + "cookieFile.txt"));
}

TEST_F(HttpClientTest, TlsPeerIsVerified) {
    testservers::HttpServer::Options o;
    o.tls = true;
    testservers::HttpServer secure(o);
    secure.route("GET", "/s", Reply::json("{\"secure\":1}"));
    secure.start();
    // The client has not been given the test certificate yet, so the connection must fail during
    // verification; a request count of 0 shows that no request got through.
    auto untrusted = send(HttpRequest::Type::GET, secure.baseUrl() + "/s");
    ASSERT_TRUE(wait(untrusted));
    EXPECT_EQ(untrusted->code, engine::kHttpNoReply);
    EXPECT_EQ(secure.requestCount(), 0u);

    std::string ca = writable_ + "ca.pem";
    ASSERT_TRUE(testservers::localIdentity().writeCertFile(ca));
    // Applies to the running client: the next request to the same server succeeds without a
    // restart.
    HttpClient::getInstance()->setSSLVerification(ca);
    auto trusted = send(HttpRequest::Type::GET, secure.baseUrl() + "/s");
    ASSERT_TRUE(wait(trusted));
    EXPECT_EQ(trusted->code, 200);
    EXPECT_EQ(trusted->body, "{\"secure\":1}");
    // The certificate is for 127.0.0.1 and localhost only.
    o.address = "127.0.0.2";
    testservers::HttpServer otherName(o);
    otherName.route("GET", "/s", Reply::json("{}"));
    otherName.start();
    auto mismatch = send(HttpRequest::Type::GET, otherName.baseUrl() + "/s");
    ASSERT_TRUE(wait(mismatch));
    EXPECT_EQ(mismatch->code, engine::kHttpNoReply);
    EXPECT_EQ(otherName.requestCount(), 0u);
}

TEST_F(HttpClientTest, BodiesAreNeverLogged) {
    server_.route("POST", "/secret", Reply::json("{\"reply\":\"R3PLY-S3CRET\"}"));
    server_.route("GET", "/cut", [](const testservers::Request&) {
        Reply r = Reply::json("{\"partial\":\"PART-S3CRET-0123456789\"}");
        r.truncateAt = 20;
        return r;
    });
    // Capturing starts before the first send, so lines written while a request is being prepared
    // are included. The marker occurs in both the posted body and its reply.
    engine::LogCapture capture;
    auto a = send(HttpRequest::Type::POST, server_.baseUrl() + "/secret", "password=B0DY-S3CRET");
    auto b = send(HttpRequest::Type::GET, server_.baseUrl() + "/cut");
    ASSERT_TRUE(wait(a) && wait(b));
    for (const auto& line : capture.lines()) EXPECT_EQ(line.find("S3CRET"), std::string::npos) << line;
}

TEST_F(HttpClientTest, DestroyingTheClientDropsUndeliveredReplies) {
    server_.route("GET", "/x", Reply::json("{}"));
    auto o = send(HttpRequest::Type::GET, server_.baseUrl() + "/x");
    ASSERT_TRUE(server_.waitForRequests(1));
    // Let the reply reach the main-thread queue, then destroy before any frame runs.
    for (int i = 0;
         i < 2000 && engine::Director::getInstance()->getScheduler()->pendingMainThreadFunctions() == 0; ++i)
        testsupport::waitBriefly();
    // The reply is now waiting as a queued main-thread function. The frames stepped next would run
    // it, and it must no longer reach the callback.
    HttpClient::destroyInstance();
    testsupport::stepFrames(3);
    EXPECT_FALSE(o->done);
}

}  // namespace
