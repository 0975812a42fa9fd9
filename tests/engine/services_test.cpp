#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>

#include "engine/Audio.h"
#include "engine/Base64.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "tests/support/TestSupport.h"

using namespace engine;

class ServicesTest : public testsupport::EngineTest {};

TEST_F(ServicesTest, SettingsSurviveARestartOfTheStore) {
    auto* u = UserDefault::getInstance();
    u->setIntegerForKey("MusicVolume", 70);
    u->setStringForKey("app_code", "ddz\nline\ttab");
    u->setBoolForKey("enable_vibrate", true);
    // Nine billion does not fit in 32 bits, so a value cut to an int on its way to the file or
    // back would show.
    u->setInt64ForKey("coins", 9000000000LL);
    u->setDoubleForKey("d", 0.1);
    UserDefault::destroyInstance();
    u = UserDefault::getInstance();
    EXPECT_EQ(u->getIntegerForKey("MusicVolume", 50), 70);
    EXPECT_EQ(u->getStringForKey("app_code"), "ddz\nline\ttab");
    EXPECT_TRUE(u->getBoolForKey("enable_vibrate"));
    EXPECT_EQ(u->getInt64ForKey("coins"), 9000000000LL);
    EXPECT_DOUBLE_EQ(u->getDoubleForKey("d"), 0.1);
    EXPECT_EQ(u->getIntegerForKey("missing", 50), 50);
}

TEST_F(ServicesTest, AFullDiskNeverReplacesTheSettingsFile) {
    auto* u = UserDefault::getInstance();
    u->setIntegerForKey("MusicVolume", 70);
    u->setStringForKey("app_code", "ddz");
    u->sync();
    const std::string path = writable_ + UserDefault::fileName();
    const std::string before = FileUtils::getInstance()->getStringFromFile(path);
    ASSERT_FALSE(before.empty());
    {
        testsupport::FileSizeLimit full(static_cast<long>(before.size()));
        LogCapture log;
        u->setIntegerForKey("EffectVolume", 30);
        u->deleteValueForKey("MusicVolume");
        u->sync();  // the write off the game thread fails
        EXPECT_TRUE(log.contains("cannot write"));
    }
    EXPECT_EQ(FileUtils::getInstance()->getStringFromFile(path), before);
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(path + ".tmp"));
    // The values stay; the exit writes them again, and then they all fit.
    EXPECT_EQ(u->getIntegerForKey("EffectVolume", 0), 30);
    UserDefault::destroyInstance();
    u = UserDefault::getInstance();
    EXPECT_EQ(u->getIntegerForKey("EffectVolume", 0), 30);
    EXPECT_EQ(u->getIntegerForKey("MusicVolume", 0), 0);
    EXPECT_EQ(u->getStringForKey("app_code"), "ddz");
}

// Settings as a phone keeps them: a change is in memory at once and reaches the disk later, off
// the game thread, many changes in one write: within a second by itself, at once at a scene
// change, at a pause of the app and at the exit.
class SettingsWriteTest : public ServicesTest {
  protected:
    void TearDown() override {
        UserDefault::setWriteDelay(std::chrono::milliseconds(1000));
        ServicesTest::TearDown();
    }
    std::string onDisk() const {
        return FileUtils::getInstance()->getStringFromFile(writable_ + UserDefault::fileName());
    }
    // The disk writer works in real time: waits (10 s at most) for the file to hold the line.
    bool landsOnDisk(const std::string& line) const {
        for (int i = 0; i < 5000; ++i) {
            if (onDisk().find(line) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
};

TEST_F(SettingsWriteTest, ChangesWaitInMemoryAndGoToDiskTogether) {
    UserDefault::setWriteDelay(std::chrono::hours(1));
    auto* u = UserDefault::getInstance();
    for (int i = 1; i <= 300; ++i) u->setInt64ForKey("defen", -60 * i);
    u->setStringForKey("app_code", "fishing");
    EXPECT_EQ(u->getInt64ForKey("defen"), -18000);
    EXPECT_EQ(onDisk(), "");  // nothing written while playing
    u->flush();
    EXPECT_TRUE(landsOnDisk("defen\t-18000\n"));
    EXPECT_EQ(onDisk(), "app_code\tfishing\ndefen\t-18000\n");  // the file's format
}

TEST_F(SettingsWriteTest, AChangeGoesToDiskWithinASecondByItself) {
    auto* u = UserDefault::getInstance();
    u->setIntegerForKey("MusicVolume", 40);
    EXPECT_TRUE(landsOnDisk("MusicVolume\t40\n"));
}

TEST_F(SettingsWriteTest, ASceneChangeWritesTheChanges) {
    UserDefault::setWriteDelay(std::chrono::hours(1));
    auto* director = Director::getInstance();
    director->runWithScene(Scene::create());
    director->mainLoop(1.0f / 60);
    UserDefault::getInstance()->setStringForKey("zone_type", "1");
    director->mainLoop(1.0f / 60);
    EXPECT_EQ(onDisk(), "");
    director->replaceScene(Scene::create());
    director->mainLoop(1.0f / 60);
    EXPECT_TRUE(landsOnDisk("zone_type\t1\n"));
}

// The normal exit: the run ends with a change made just before; the file holds it when the
// frame loop returns, without waiting for anything.
TEST_F(SettingsWriteTest, AChangeJustBeforeTheExitIsOnDisk) {
    UserDefault::setWriteDelay(std::chrono::hours(1));
    auto* director = Director::getInstance();
    director->runWithScene(Scene::create());
    director->mainLoop(1.0f / 60);
    UserDefault::getInstance()->setIntegerForKey("gameRoomId", 12);
    director->end();
    director->mainLoop(1.0f / 60);
    ASSERT_TRUE(director->isEnded());
    EXPECT_EQ(onDisk(), "gameRoomId\t12\n");
}

TEST_F(ServicesTest, SettingsReadAsAnotherTypeHaveADefinedAnswer) {
    auto* u = UserDefault::getInstance();
    u->setIntegerForKey("one", 1);
    u->setIntegerForKey("zero", 0);
    u->setBoolForKey("yes", true);
    EXPECT_TRUE(u->getBoolForKey("one"));
    // The default is true here, so false can only come from the stored 0.
    EXPECT_FALSE(u->getBoolForKey("zero", true));
    EXPECT_EQ(u->getIntegerForKey("yes"), 1);
    EXPECT_EQ(u->getStringForKey("one"), "1");
    // Texts no int or float holds (the file can be edited by hand).
    struct Case {
        const char* text;
        int asInt;
        float asFloat;
    } cases[] = {
        {"nan", 7, NAN}, {"1e300", INT_MAX, HUGE_VALF}, {"-1e300", INT_MIN, -HUGE_VALF}, {"2.5", 2, 2.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        u->setStringForKey("v", c.text);
        // Text that is no number gives the default 7, numbers out of range stop at the int limits,
        // and 2.5 loses its fraction.
        EXPECT_EQ(u->getIntegerForKey("v", 7), c.asInt);
        // NaN is unequal even to itself, so an equality check could not pass.
        if (std::isnan(c.asFloat))
            EXPECT_TRUE(std::isnan(u->getFloatForKey("v")));
        else
            EXPECT_EQ(u->getFloatForKey("v"), c.asFloat);
    }
}

TEST_F(ServicesTest, SearchPathsAndMemoisedLookupFollowChanges) {
    auto* f = FileUtils::getInstance();
    std::string root = writable_;
    f->createDirectory(root + "a");
    f->createDirectory(root + "b");
    f->writeStringToFile("A", root + "a/x.txt");
    f->writeStringToFile("B", root + "b/x.txt");
    f->setDefaultResourceRootPath(root);
    f->setSearchPaths({"a", "b"});
    EXPECT_EQ(f->getStringFromFile("x.txt"), "A");
    // x.txt has already been found under a, so a remembered path that outlived this change would
    // still give A.
    f->setSearchPaths({"b", "a"});
    EXPECT_EQ(f->getStringFromFile("x.txt"), "B");
    EXPECT_EQ(f->fullPathForFilename("nope.txt"), "");
    EXPECT_TRUE(f->getDataFromFile("nope.txt").empty());
    f->setSearchPaths({});
}

TEST(Base64Test, RoundTripsAndRejectsBadInput) {
    // The plain texts leave one, two or no bytes over after groups of three. The bytes ff fe split
    // into the six-bit values 63, 63 and 56, which are '/', '/' and '4', plus one '=' of padding.
    struct Case {
        std::string plain, coded;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"http://a/b?c=1", "aHR0cDovL2EvYj9jPTE="},
                 {std::string("\xff\xfe", 2), "//4="}};
    for (auto& c : cases) {
        EXPECT_EQ(base64::encode(c.plain), c.coded);
        std::string back;
        EXPECT_TRUE(base64::decode(c.coded, &back));
        EXPECT_EQ(back, c.plain);
    }
    std::string out;
    // Three ways to be malformed: a length that is no multiple of four, padding before the last
    // character, and a character outside the alphabet.
    EXPECT_FALSE(base64::decode("abc", &out));
    EXPECT_FALSE(base64::decode("ab=c", &out));
    EXPECT_FALSE(base64::decode("a*bc", &out));
}

TEST_F(ServicesTest, AudioIdsAreNeverReusedAndMissingFilesGiveNegativeIds) {
    auto* a = AudioEngine::getInstance();
    FileUtils::getInstance()->setDefaultResourceRootPath(writable_);
    FileUtils::getInstance()->writeStringToFile("x", writable_ + "s.mp3");
    int id1 = a->play2d("s.mp3", true, 0.5f);
    // The first sound is stopped before the second starts, so its id would be free for reuse.
    a->stop(id1);
    int id2 = a->play2d("s.mp3");
    EXPECT_GE(id1, 0);
    EXPECT_NE(id1, id2);
    EXPECT_LT(a->play2d("missing.mp3"), 0);
    a->stopAll();
}

TEST(NotificationTest, ObserversByTargetAndName) {
    auto* nc = NotificationCenter::getInstance();
    int a = 0, b = 0;
    // Only the addresses of these two serve, as keys for the observers; their values are not read.
    int ta, tb;
    nc->addObserver(&ta, "refreshData", [&](Ref*) { ++a; });
    nc->addObserver(&tb, "refreshData", [&](Ref*) {
        ++b;
        nc->removeObserver(&ta, "refreshData");  // removal during a post is safe
    });
    // Both observers run in the first post and the second one removes the first, so the next post
    // reaches only tb: a ends at 1 and b at 2.
    nc->postNotification("refreshData");
    nc->postNotification("refreshData");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(nc->removeAllObservers(&tb), 1);
    nc->postNotification("refreshData");
    EXPECT_EQ(b, 2);
}

TEST(LogTest, CaptureSeesFormattedLines) {
    LogCapture cap;
    log("onStartGame %d %s", 3, "x");
    EXPECT_TRUE(cap.hasLine("onStartGame 3 x"));
}
