/*
 * Drives the director's downloads against a local image server and checks what the callbacks
 * receive, what is logged and what lies in the writable folder. The fixture makes the image server
 * the host, so relative addresses go there, and a test steps frames until a callback, a log line
 * or a file shows the outcome. The cache file name is derived from the address, which lets a test
 * predict where a file must land. Request counts on the server tell a real transfer from a cache
 * hit. Addresses under /held/ are answered only after releaseHeld, so a test can act while a
 * transfer is under way.
 */
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Base64.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "tests/framework/cce/network/NetFixture.h"
#include "tools/testservers/HttpServer.h"
#include "tools/testservers/Tls.h"

using testservers::Reply;

namespace {

// Gives an empty list for a folder that cannot be opened as well as for an empty one.
std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            // readdir also reports the folder itself and its parent; left in, they would make an
            // empty folder count as two files.
            if (n != "." && n != "..") out.push_back(n);
        }
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string fileText(const std::string& path) {
    return engine::FileUtils::getInstance()->getStringFromFile(path);
}

class DirectorDownloadTest : public nettest::DirectorNetTest {
  protected:
    // The base has to run first: it fetches d_ and clears m_host, so a host set before it would be
    // lost.
    void SetUp() override {
        DirectorNetTest::SetUp();
        images_.start();
        d_->m_host = images_.baseUrl();
    }
    // The base destroys the HTTP client before the server it talks to is stopped.
    void TearDown() override {
        DirectorNetTest::TearDown();
        images_.stop();
    }
    // The two parts are joined without a separator, so writable_ must end in one.
    std::string cachePath(const std::string& address) {
        return writable_ + cce::CCEDirector::downloadCacheName(address);
    }

    testservers::ImageServer images_;
};

TEST_F(DirectorDownloadTest, AnExistingFileIsAnsweredAtOnce) {
    // The planted text differs from the image the server would send, so the last check would
    // reveal an overwritten file.
    engine::FileUtils::getInstance()->writeStringToFile("cached", cachePath("/image/8x8.png"));
    std::vector<std::string> got;
    engine::LogCapture log;
    d_->downloadFile("/image/8x8.png", [&](const std::string& path) { got.push_back(path); });
    // No frame has been stepped yet, so the callback can only have run inside downloadFile.
    EXPECT_EQ(got, std::vector<std::string>{cachePath("/image/8x8.png")});
    EXPECT_TRUE(log.lines().empty());
    // Gives a needless background request time to reach the server before the count is read.
    settle();
    EXPECT_EQ(images_.requestCount(), 0u);
    EXPECT_EQ(fileText(got[0]), "cached");
}

TEST_F(DirectorDownloadTest, AFileIsDownloadedOnceUnderTheNameOfTheAddressAsGiven) {
    const std::string relative = "/image/16x16.png";
    const std::string absolute = images_.baseUrl() + relative;
    // Built from Base64 directly rather than with cachePath, so the naming rule itself is pinned
    // down.
    std::string expected = writable_ + engine::base64::encode(relative);
    ASSERT_EQ(cachePath(relative), expected);  // Base64 of this address has no "/"
    std::vector<std::string> got;
    bool onMain = true;
    engine::LogCapture log;
    d_->downloadFile(relative, [&](const std::string& path) {
        // Once false it stays false, so a single call off the main thread is enough to fail the
        // test.
        onMain = onMain && engine::isMainThread();
        got.push_back(path);
    });
    // Unlike a cache hit, a real download must not call back before downloadFile returns.
    EXPECT_TRUE(got.empty());
    ASSERT_TRUE(until([&] { return got.size() == 1; }));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(got[0], expected);
    EXPECT_EQ(fileText(expected), testservers::makePng(16, 16));
    EXPECT_TRUE(log.hasLine("downloadfile  save to  " + expected + " "));
    ASSERT_EQ(d_->m_downloadTasks.size(), 0u);
    auto lines = log.lines();
    // The task's identity is known only from the log: "create task " is 12 characters long, so
    // substr(12) below yields what follows it, and the success line must end in the same text.
    auto created = std::find_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.rfind("create task ", 0) == 0; });
    ASSERT_NE(created, lines.end());
    EXPECT_TRUE(log.hasLine("download file success " + created->substr(12)));

    // Again: from the cache, before the call returns.
    d_->downloadFile(relative, [&](const std::string& path) { got.push_back(path); });
    EXPECT_EQ(got.size(), 2u);
    // The host put in front by the caller is another address, so another file.
    d_->downloadFile(absolute, [&](const std::string& path) { got.push_back(path); });
    ASSERT_TRUE(until([&] { return got.size() == 3; }));
    EXPECT_EQ(got[2], cachePath(absolute));
    EXPECT_NE(got[2], expected);
    // One request for the relative address and one for the absolute; the repeat in between added
    // none.
    EXPECT_EQ(images_.requestCount(), 2u);
    EXPECT_EQ(filesIn(writable_).size(), 2u);  // no temporary file left
}

TEST_F(DirectorDownloadTest, AnHttpsAddressIsUsedAsItIs) {
    testservers::HttpServer::Options o;
    o.tls = true;
    testservers::ImageServer secure(o);
    secure.start();
    std::string ca = writable_ + "ca.pem";
    ASSERT_TRUE(testservers::localIdentity().writeCertFile(ca));
    // Must be set before the download starts, or the client has no reason to accept the local
    // server's certificate.
    engine::HttpClient::getInstance()->setSSLVerification(ca);
    std::string address = secure.baseUrl() + "/image/4x4.png";
    std::string got;
    d_->downloadFile(address, [&](const std::string& path) { got = path; });
    ASSERT_TRUE(until([&] { return !got.empty(); }));
    EXPECT_EQ(fileText(got), testservers::makePng(4, 4));
    // m_host still names the plain server, so zero requests there shows that the host was not put
    // in front of the https address.
    EXPECT_EQ(images_.requestCount(), 0u);
}

TEST_F(DirectorDownloadTest, AFailureLeavesNoFileAndCallsNothing) {
    for (const char* address : {"/missing.png", "/truncated/64x64.png"}) {
        SCOPED_TRACE(address);
        // Without this the second pass would take the first pass's request for its own.
        images_.clearRequests();
        bool called = false;
        // A fresh capture for each address keeps the first error line from ending the second wait
        // too early.
        engine::LogCapture log;
        d_->downloadFile(address, [&](const std::string&) { called = true; });
        ASSERT_TRUE(images_.waitForRequests(1));
        ASSERT_TRUE(until([&] { return log.contains("downloadData onTaskError "); }));
        settle();
        EXPECT_FALSE(called);
        EXPECT_TRUE(filesIn(writable_).empty());
        EXPECT_TRUE(d_->m_downloadTasks.empty());
    }
    // A later try downloads again.
    images_.clearRequests();
    bool called = false;
    d_->downloadFile("/missing.png", [&](const std::string&) { called = true; });
    // A request arriving here proves that the failure was not remembered as a cached result.
    ASSERT_TRUE(images_.waitForRequests(1));
    settle();
    EXPECT_FALSE(called);
}

TEST_F(DirectorDownloadTest, TwoDownloadsOfOneAddressShareOneTransfer) {
    std::vector<std::string> got;
    d_->downloadFile("/held/32x32.png", [&](const std::string& p) { got.push_back("first " + p); });
    d_->downloadFile("/held/32x32.png", [&](const std::string& p) { got.push_back("second " + p); });
    // Each caller has its own entry in the task list, even though only one transfer runs for both.
    EXPECT_EQ(d_->m_downloadTasks.size(), 2u);
    ASSERT_TRUE(images_.waitForHeld(1));
    // The first reply is still held, so a second request would have time to show up before the
    // count.
    settle();
    EXPECT_EQ(images_.requestCount(), 1u);
    images_.releaseHeld();
    ASSERT_TRUE(until([&] { return got.size() == 2; }));
    std::string path = cachePath("/held/32x32.png");
    // The comparison is ordered: callbacks run in the order in which the downloads were asked for.
    EXPECT_EQ(got, (std::vector<std::string>{"first " + path, "second " + path}));
    EXPECT_EQ(fileText(path), testservers::makePng(32, 32));
    EXPECT_EQ(filesIn(writable_).size(), 1u);
}

TEST_F(DirectorDownloadTest, EmptiedTaskListDropsTheCallbacksButKeepsTheFile) {
    bool called = false;
    d_->downloadFile("/held/8x8.png", [&](const std::string&) { called = true; });
    ASSERT_EQ(d_->m_downloadTasks.size(), 1u);
    // Kept only to be printed with %p below; it is not followed after the list is cleared.
    void* task = d_->m_downloadTasks[0];
    ASSERT_TRUE(images_.waitForHeld(1));
    d_->clearDownloadTasks();
    engine::LogCapture log;
    images_.releaseHeld();
    char line[64];
    std::snprintf(line, sizeof line, "download task invalid %p", task);
    // No callback will come, so this log line is the sign that the finished transfer has been
    // handled.
    ASSERT_TRUE(until([&] { return log.hasLine(line); }));
    settle();
    EXPECT_FALSE(called);
    // The file is there for the next time.
    d_->downloadFile("/held/8x8.png", [&](const std::string&) { called = true; });
    // True without stepping a frame, so the file was stored although its first callback was
    // dropped.
    EXPECT_TRUE(called);
}

TEST_F(DirectorDownloadTest, CacheNamesAreBase64OrAFallbackWithoutSlash) {
    EXPECT_EQ(cce::CCEDirector::downloadCacheName("/a"), "L2E=");
    EXPECT_EQ(cce::CCEDirector::downloadCacheName("http://x/1.png"),
              engine::base64::encode("http://x/1.png"));
    ASSERT_NE(engine::base64::encode("???").find('/'), std::string::npos);
    // 301 bytes become 404 Base64 characters, above the 255 that common file systems allow for one
    // name.
    std::string longAddress = "/" + std::string(300, 'a');
    for (const std::string& address : {std::string("???"), std::string("????"), longAddress}) {
        SCOPED_TRACE(address);
        std::string name = cce::CCEDirector::downloadCacheName(address);
        EXPECT_EQ(name.find('/'), std::string::npos);
        EXPECT_LE(name.size(), 255u);
        EXPECT_EQ(name.rfind("dl-", 0), 0u);
        EXPECT_EQ(name, cce::CCEDirector::downloadCacheName(address));  // stable across runs
    }
    // The fallback must still tell addresses apart, or one download would be answered with
    // another's file.
    EXPECT_NE(cce::CCEDirector::downloadCacheName("???"), cce::CCEDirector::downloadCacheName("????"));
    // Such a file is stored and found again.
    std::string got;
    // The group "x=?" encodes to "eD0/", so this address also needs the fallback name.
    images_.route("GET", "/image/2x2.png?x=???", [](const testservers::Request&) {
        Reply r;
        r.body = testservers::makePng(2, 2);
        r.contentType = "image/png";
        return r;
    });
    d_->downloadFile("/image/2x2.png?x=???", [&](const std::string& p) { got = p; });
    ASSERT_TRUE(until([&] { return !got.empty(); }));
    EXPECT_EQ(fileText(got), testservers::makePng(2, 2));
}

// The scale is the wanted size divided by the image size, per axis. Truncation drops the fraction
// of the image size first: 201.5 becomes 201, giving 100/201. A side that is zero, or becomes zero
// as 0.5 does, makes the call return false, which avoids a division by zero.
TEST_F(DirectorDownloadTest, SpriteScaleArithmetic) {
    struct Case {
        float w, h;
        engine::Size image;
        bool truncate;
        bool ok;
        float sx, sy;
    } cases[] = {
        {64, 64, {128, 128}, false, true, 0.5f, 0.5f},
        {100, 50, {201.5f, 100}, true, true, 100.0f / 201, 0.5f},
        {100, 50, {201.5f, 100}, false, true, 100.0f / 201.5f, 0.5f},
        {50, 50, {0, 10}, false, false, 0, 0},
        {50, 50, {10, 0.5f}, true, false, 0, 0},
    };
    for (const auto& c : cases) {
        // Starts at a value that no case expects, so an output left unwritten would fail the
        // comparison.
        engine::Vec2 scale(-1, -1);
        EXPECT_EQ(cce::CCEDirector::downloadSpriteScale(c.w, c.h, c.image, c.truncate, &scale), c.ok);
        if (c.ok) {
            EXPECT_FLOAT_EQ(scale.x, c.sx);
            EXPECT_FLOAT_EQ(scale.y, c.sy);
        }
    }
}

TEST_F(DirectorDownloadTest, ADownloadedSpriteShowsAtItsFormerSizeOrTheGivenOne) {
    engine::RefPtr<engine::Sprite> own(engine::Sprite::create());
    // The fraction must be dropped: 64/128 is the expected 0.5, while 64.9/128 would be about
    // 0.507.
    own->setContentSize(engine::Size(64.9f, 64.9f));
    engine::RefPtr<engine::Sprite> sized(engine::Sprite::create());
    d_->downloadSprite("/image/128x128.png", own.get());
    d_->downloadSprite("/image/201x100.png", sized.get(), engine::Size(100, 50));
    // These calls take no callback, so the arrival of the texture is the only signal to wait for.
    ASSERT_TRUE(until([&] { return own->getTexture() && sized->getTexture(); }));
    // The content size becomes that of the image; the scale alone brings the sprite back to its
    // former 64.
    EXPECT_EQ(own->getContentSize(), engine::Size(128, 128));
    EXPECT_FLOAT_EQ(own->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(own->getScaleY(), 0.5f);
    EXPECT_FLOAT_EQ(sized->getScaleX(), 100.0f / 201);
    EXPECT_FLOAT_EQ(sized->getScaleY(), 0.5f);
}

TEST_F(DirectorDownloadTest, AnUnusableImageOrAGoneSpriteIsLeftAlone) {
    images_.route("GET", "/notimage.png", Reply::json("{}"));
    engine::RefPtr<engine::Sprite> sprite(engine::Sprite::create());
    sprite->setContentSize(engine::Size(20, 10));
    sprite->setScale(3);
    d_->downloadSprite("/notimage.png", sprite.get());
    // The file is stored even though it holds no image, so its presence marks the end of the
    // transfer.
    ASSERT_TRUE(
        until([&] { return engine::FileUtils::getInstance()->isFileExist(cachePath("/notimage.png")); }));
    settle();
    EXPECT_EQ(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getContentSize(), engine::Size(20, 10));
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 3);

    // Not wrapped in a RefPtr like the others, so nothing here keeps the sprite alive past the
    // next frame.
    auto* gone = engine::Sprite::create();
    gone->setContentSize(engine::Size(8, 8));
    d_->downloadSprite("/held/8x8.png", gone);
    ASSERT_TRUE(images_.waitForHeld(1));
    testsupport::stepFrames(1);  // the autoreleased sprite is destroyed
    images_.releaseHeld();
    ASSERT_TRUE(
        until([&] { return engine::FileUtils::getInstance()->isFileExist(cachePath("/held/8x8.png")); }));
    // Runs the frames in which the finished download would touch the sprite; the test passes if
    // they go by without a crash.
    settle();
}

}  // namespace
