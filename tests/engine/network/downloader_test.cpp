/*
 * Runs real downloads against a local image server and checks what the callbacks report and which
 * files are left in the writable directory. Callbacks arrive on worker threads, so they store
 * their results in a mutex-guarded report that the test thread polls. The report has to be
 * attached before a task is created and has to outlive the downloader. Directory listings are
 * compared as a whole, so a leftover partial file fails a test just as a missing one does.
 */
#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Downloader.h"
#include "engine/FileUtils.h"
#include "tests/support/TestSupport.h"
#include "tools/testservers/HttpServer.h"

using engine::Downloader;
using engine::DownloadTask;

namespace {

// What a downloader reported, filled on its worker threads.
struct Report {
    // Guards the fields below while workers may write them. Tests read them without the lock only
    // after waitFor has seen the final event or the downloader is gone.
    std::mutex m;
    std::vector<std::string> events;
    std::vector<unsigned char> data;
    int64_t lastTotal = 0;
    int progressCalls = 0;
    int errorCode = 0;
    int internalCode = 0;
    bool onCallerThread = false;

    void attach(Downloader& d) {
        // Taken here, so attach has to run on the thread that no callback is expected to use.
        std::thread::id caller = std::this_thread::get_id();
        // Progress is counted but adds no event, so waitFor counts finished or failed tasks only.
        d.onTaskProgress = [this](const DownloadTask&, int64_t, int64_t total, int64_t) {
            std::lock_guard<std::mutex> l(m);
            ++progressCalls;
            lastTotal = total;
        };
        d.onFileTaskSuccess = [this, caller](const DownloadTask& t) { add("file " + t.identifier, caller); };
        d.onDataTaskSuccess = [this, caller](const DownloadTask& t, std::vector<unsigned char>& bytes) {
            {
                // The inner scope frees the mutex before add locks it again; std::mutex is not
                // recursive. Storing the bytes before the event means that a successful waitFor
                // also guarantees the data is there.
                std::lock_guard<std::mutex> l(m);
                data = bytes;
            }
            add("data " + t.identifier, caller);
        };
        d.onTaskError = [this, caller](const DownloadTask& t, int code, int internal, const std::string&) {
            {
                // Same order as for data: the codes are in place before the event that announces
                // them.
                std::lock_guard<std::mutex> l(m);
                errorCode = code;
                internalCode = internal;
            }
            add("error " + t.identifier, caller);
        };
    }
    void add(const std::string& e, std::thread::id caller) {
        std::lock_guard<std::mutex> l(m);
        if (std::this_thread::get_id() == caller) onCallerThread = true;
        events.push_back(e);
    }
    // Polls about once a millisecond and drops the lock while sleeping, so workers can get in.
    // True means at least n events; tests compare the list itself to rule out extra ones.
    bool waitFor(size_t n, int ms = 10000) {
        for (int i = 0; i < ms; ++i) {
            {
                std::lock_guard<std::mutex> l(m);
                if (events.size() >= n) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

// Lists hidden names too, leaving out just the two directory entries. The sort is needed because
// readdir gives no fixed order. A directory that can't be opened yields an empty list.
std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") out.push_back(n);
        }
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

class DownloaderTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        images_.start();
    }
    void TearDown() override {
        images_.stop();
        EngineTest::TearDown();
    }
    testservers::ImageServer images_;
};

TEST_F(DownloaderTest, AFileTaskLeavesExactlyTheBodyUnderItsNameAndCompletesOnAWorker) {
    Report rep;
    {
        // The inner scope ends the downloader before the checks, while rep, declared outside,
        // outlives the callbacks that point to it.
        Downloader d;
        rep.attach(d);
        d.createDownloadFileTask(images_.baseUrl() + "/slow/64x32.png", writable_ + "pic.png", "a");
        ASSERT_TRUE(rep.waitFor(1));
    }
    EXPECT_EQ(rep.events, std::vector<std::string>{"file a"});
    EXPECT_FALSE(rep.onCallerThread);
    // More than one call shows that progress is reported during the transfer and not just once at
    // its end.
    EXPECT_GT(rep.progressCalls, 1);
    std::string png = testservers::makePng(64, 32);
    EXPECT_EQ(rep.lastTotal, static_cast<int64_t>(png.size()));
    EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile(writable_ + "pic.png"), png);
    EXPECT_EQ(filesIn(writable_), std::vector<std::string>{"pic.png"});
}

TEST_F(DownloaderTest, AFailedTaskLeavesNoFileAndReportsWhy) {
    unsigned short closedPort = 0;
    {
        // Starting a server and letting it go out of scope yields a port number that was just in
        // use and now has no listener.
        testservers::HttpServer gone;
        gone.start();
        closedPort = gone.port();
    }
    struct Case {
        const char* name;
        std::string url;
        int code;
        int internal;  // 0: not checked
    } cases[] = {
        {"404", images_.baseUrl() + "/missing.png", Downloader::kHttpStatus, 404},
        {"cut off", images_.baseUrl() + "/truncated/64x64.png", Downloader::kTransferFailed, 0},
        {"refused", "http://127.0.0.1:" + std::to_string(closedPort) + "/image/1x1.png",
         Downloader::kTransferFailed, 0},
        {"not http", "file:///etc/hostname", Downloader::kTransferFailed, 0},
    };
    // Each case has its own report and downloader but shares the directory and the file name, so a
    // file left by one case would also show up in the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Report rep;
        {
            Downloader d;
            rep.attach(d);
            d.createDownloadFileTask(c.url, writable_ + "x.png", "t");
            ASSERT_TRUE(rep.waitFor(1));
        }
        EXPECT_EQ(rep.events, std::vector<std::string>{"error t"});
        EXPECT_EQ(rep.errorCode, c.code);
        // The second code is compared just for the 404 case, where it carries the HTTP status
        // itself.
        if (c.internal) {
            EXPECT_EQ(rep.internalCode, c.internal);
        }
        EXPECT_TRUE(filesIn(writable_).empty());
    }
}

TEST_F(DownloaderTest, AFailedTaskKeepsAnEarlierFileOfTheSameName) {
    // The earlier content must survive a transfer that breaks off, so the target can't be opened
    // for writing in place. The listing below also rules out a partial file beside it.
    engine::FileUtils::getInstance()->writeStringToFile("old", writable_ + "x.png");
    Report rep;
    {
        Downloader d;
        rep.attach(d);
        d.createDownloadFileTask(images_.baseUrl() + "/truncated/32x32.png", writable_ + "x.png", "t");
        ASSERT_TRUE(rep.waitFor(1));
    }
    EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile(writable_ + "x.png"), "old");
    EXPECT_EQ(filesIn(writable_), std::vector<std::string>{"x.png"});
}

TEST_F(DownloaderTest, ADataTaskHandsOverTheBytes) {
    Report rep;
    // Here the downloader is still alive during the checks. Reading rep is fine because the one
    // event is pushed after the bytes are stored.
    Downloader d;
    rep.attach(d);
    d.createDownloadDataTask(images_.baseUrl() + "/image/8x8.png", "m");
    ASSERT_TRUE(rep.waitFor(1));
    EXPECT_EQ(rep.events, std::vector<std::string>{"data m"});
    std::string png = testservers::makePng(8, 8);
    EXPECT_EQ(std::string(rep.data.begin(), rep.data.end()), png);
    EXPECT_TRUE(filesIn(writable_).empty());
}

TEST_F(DownloaderTest, DestroyingTheDownloaderCancelsQuietly) {
    Report rep;
    {
        Downloader d;
        rep.attach(d);
        d.createDownloadFileTask(images_.baseUrl() + "/held/16x16.png", writable_ + "h.png", "h");
        // Waiting until the server holds the request makes sure the downloader is destroyed in
        // mid-transfer and not before it began.
        ASSERT_TRUE(images_.waitForHeld(1));
    }
    // The reply is let go only after the destructor has returned; the short sleep gives a late
    // callback or file time to appear.
    images_.releaseHeld();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(rep.events.empty());
    EXPECT_TRUE(filesIn(writable_).empty());
}

}  // namespace
