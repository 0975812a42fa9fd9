#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/AppDelegate.h"
#include "app/CCEManager.h"
#include "app/ConfigFunction.h"
#include "app/FunctionFactory.h"
#include "app/ProtectedStorage.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/Texture2D.h"
#include "engine/UserDefault.h"
#include "host/InProcessJavaSide.h"
#include "tests/framework/cce/network/NetFixture.h"
#include "tools/testservers/HttpServer.h"

using testservers::Reply;

class AppDelegateTest : public nettest::DirectorNetTest {
  protected:
    testservers::HttpServer server_;
    host::InProcessJavaSide java_{host::JavaSideConfig(), host::JavaRecord::Arguments};
    AppDelegate* app_ = nullptr;

    // The server has to be running before its address can become m_host. The ad entry, the cleared
    // userDirty and the score of 77 are a known starting state: a test sees a change, or the lack
    // of one, against them.
    void SetUp() override {
        DirectorNetTest::SetUp();
        server_.start();
        d_->m_host = server_.baseUrl();
        java_.install();
        app_ = new AppDelegate();
        auto* m = CCEManager::getInstance();
        m->adTypes.push_back(new AdType{"ads", 1, 1});
        m->userDirty = false;
        m->getUser()->score = 77;
    }
    // Undoes SetUp in reverse: the delegate goes while the Java side is still installed and the
    // base fixture's state still exists.
    void TearDown() override {
        delete app_;
        java_.uninstall();
        DirectorNetTest::TearDown();
    }
    // Counts by path, so other requests to the same server don't disturb the number.
    size_t payResults() const {
        size_t n = 0;
        for (auto& r : server_.requests())
            if (r.path == "/rest/GameService/pay_result") ++n;
        return n;
    }
};

TEST_F(AppDelegateTest, PaySuccessReportsTheReceiptAndForwardsToIapExit) {
    // 3000000000 is above 2147483647, so a score squeezed through a signed 32-bit integer on its
    // way to the user would not match.
    server_.route("POST", "/rest/GameService/pay_result", Reply::json(R"({"score":3000000000})"));
    int refreshed = 0;
    // Just its address is used, as the key for adding and removing the observer; the value is
    // never read.
    int observer;
    engine::NotificationCenter::getInstance()->addObserver(&observer, "refreshData",
                                                           [&](engine::Ref*) { ++refreshed; });
    auto* m = CCEManager::getInstance();
    EXPECT_EQ(AppDelegate::iapCallback("paysuccess order-1 receipt-abc"), "");
    // Checked before any wait for the server: the ad list is emptied and the user marked dirty
    // during the callback itself, not when the reply arrives.
    EXPECT_TRUE(m->adTypes.empty());
    EXPECT_TRUE(m->userDirty);
    auto exits = java_.callsOf("iap_exit");
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].argument, "paysuccess order-1 receipt-abc");
    ASSERT_TRUE(until([&]() { return refreshed == 1; }));
    // The observer's lambda refers to the local counter, so it has to be removed before the test
    // returns.
    engine::NotificationCenter::getInstance()->removeAllObservers(&observer);
    EXPECT_EQ(m->getUser()->score, 3000000000LL);
    ASSERT_EQ(payResults(), 1u);
    auto req = server_.requests()[0];
    EXPECT_EQ(req.body, "orderNum=order-1&receipt=receipt-abc");
    EXPECT_EQ(ProtectedStorage::get(AppDelegate::kPendingKey), "");
}

TEST_F(AppDelegateTest, OtherReportsOnlyReachIapExit) {
    EXPECT_EQ(AppDelegate::iapCallback("cancel order-1"), "");
    EXPECT_EQ(AppDelegate::iapCallback(""), "");
    EXPECT_EQ(AppDelegate::iapCallback("paysuccess"), "");  // too short: no report
    // Without this wait a report sent by mistake might still be on its way, and a count of zero
    // would prove nothing.
    settle();
    EXPECT_EQ(payResults(), 0u);
    EXPECT_EQ(java_.callsOf("iap_exit").size(), 3u);
    EXPECT_EQ(CCEManager::getInstance()->getUser()->score, 77);
}

TEST_F(AppDelegateTest, AFailedReportStaysPendingUntilAnAnswerSettlesIt) {
    // A 500 doesn't settle the report. The order and receipt stay stored as one line, joined by a
    // space and ended by a newline, and the score is left alone.
    server_.route("POST", "/rest/GameService/pay_result", Reply::json("", 500));
    app_->onPaySuccess("o2", "r2");
    ASSERT_TRUE(server_.waitForRequests(1));
    settle();
    EXPECT_EQ(CCEManager::getInstance()->getUser()->score, 77);
    EXPECT_EQ(ProtectedStorage::get(AppDelegate::kPendingKey), "o2 r2\n");

    // next start: sent again once the service address is known
    server_.route("POST", "/rest/GameService/pay_result", Reply::json(R"({"ok":1})"));
    std::string host = d_->m_host;
    // With no service address the resend has to hold back: after 120 frames the count is still 1,
    // the failed first try. Setting the address again lets it go out without another call to
    // resendPendingReceipts.
    d_->m_host.clear();
    AppDelegate restarted;
    restarted.resendPendingReceipts();
    testsupport::stepFrames(120);
    EXPECT_EQ(payResults(), 1u);
    d_->m_host = host;
    ASSERT_TRUE(until([&]() { return payResults() == 2; }));
    // A wait of its own, because the server records the request before the client has handled the
    // reply that clears the stored text.
    ASSERT_TRUE(until([&]() { return ProtectedStorage::get(AppDelegate::kPendingKey).empty(); }));
    EXPECT_EQ(CCEManager::getInstance()->getUser()->score, 77);  // a reply without a score keeps it
}

TEST_F(AppDelegateTest, ARefusedReportIsDropped) {
    // Unlike a 500, a 400 settles the report: sending the same receipt again is given up and the
    // stored text is cleared.
    server_.route("POST", "/rest/GameService/pay_result", Reply::json("", 400));
    app_->onPaySuccess("o3", "r3");
    ASSERT_TRUE(server_.waitForRequests(1));
    settle();
    EXPECT_EQ(ProtectedStorage::get(AppDelegate::kPendingKey), "");
}

TEST_F(AppDelegateTest, BackgroundStopsTheFrameLoopAndAudioAndWritesTheSettings) {
    auto* audio = engine::AudioEngine::getInstance();
    audio->clearCalls();
    engine::UserDefault::setWriteDelay(std::chrono::hours(1));  // only the pause writes them
    engine::UserDefault::getInstance()->setStringForKey("app_code", "star");
    app_->applicationDidEnterBackground();
    EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
    EXPECT_EQ(audio->calls().back().op, "pauseAll");
    // a paused app may be ended without a word: the disk writer has the change by itself
    const std::string path = writable_ + engine::UserDefault::fileName();
    bool written = false;
    for (int i = 0; i < 5000 && !written; ++i) {
        written = engine::FileUtils::getInstance()->getStringFromFile(path).find("app_code\tstar\n") !=
                  std::string::npos;
        if (!written) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    engine::UserDefault::setWriteDelay(std::chrono::milliseconds(1000));
    EXPECT_TRUE(written);
    app_->applicationWillEnterForeground();
    EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
    EXPECT_EQ(audio->calls().back().op, "resumeAll");
}

TEST_F(AppDelegateTest, LaunchSetsTheScreenRunsTheFirstSceneAndRegistersIapCallback) {
    auto* files = engine::FileUtils::getInstance();
    files->setDefaultResourceRootPath(std::string(GH_SOURCE_DIR) + "/tests/fixtures/app/");
    // Left by downloads of a killed run: the temporary files go, finished files stay.
    for (const char* name :
         {".download-a1B2c3", ".download-zzzzzz", "aHR0cDovL3gvYS5wbmc=", ".download-long-name"})
        files->writeStringToFile("part", writable_ + name);
    app_->initGLContextAttrs();
    EXPECT_EQ(engine::GLView::getGLContextAttrs().depthBits, 24);
    EXPECT_EQ(engine::GLView::getGLContextAttrs().stencilBits, 8);
    using Format = engine::Texture2D::PixelFormat;
    engine::Texture2D::setDefaultAlphaPixelFormat(Format::RGBA4444);  // as left by something else
    ASSERT_TRUE(app_->applicationDidFinishLaunching());
    EXPECT_EQ(engine::Texture2D::getDefaultAlphaPixelFormat(), Format::RGBA8888);
    EXPECT_EQ(engine::Texture2D::create(2, 2)->getPixelFormat(), Format::RGBA8888);
    auto* view = engine::Director::getInstance()->getOpenGLView();
    EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::FIXED_WIDTH);
    EXPECT_EQ(view->getDesignResolutionSize().width, 1334);
    EXPECT_EQ(files->getSearchPaths(), std::vector<std::string>{"main_resources"});
    EXPECT_EQ(d_->getResource("main", "msg3"), "Network error");
    testsupport::stepFrames(1);
    ASSERT_NE(engine::Director::getInstance()->getRunningScene(), nullptr);
    EXPECT_TRUE(fn::FunctionFactory::getInstance()->containsFunction("iap_callback"));
    // The two names that go have six characters after ".download-". "long-name" has nine and
    // stays, as does the name without that prefix.
    EXPECT_FALSE(files->isFileExist(writable_ + ".download-a1B2c3"));
    EXPECT_FALSE(files->isFileExist(writable_ + ".download-zzzzzz"));
    EXPECT_TRUE(files->isFileExist(writable_ + "aHR0cDovL3gvYS5wbmc="));
    EXPECT_TRUE(files->isFileExist(writable_ + ".download-long-name"));
}

// Uses no fixture, since appStart makes the application object itself.
TEST(AppStartTest, StoresTheDefaultServiceAddress) {
    appStart(nullptr);
    EXPECT_EQ(fn::FunctionFactory::getInstance()->invoke("config", "get HOST"), defaultServiceAddress());
    EXPECT_EQ(defaultServiceAddress().rfind("http://", 0), 0u);
    EXPECT_NE(defaultServiceAddress().find(":86"), std::string::npos);
    EXPECT_NE(dynamic_cast<AppDelegate*>(engine::Application::getInstance()), nullptr);
    // appStart left its delegate behind as the current Application; it is deleted here because no
    // fixture does it.
    delete engine::Application::getInstance();
}
