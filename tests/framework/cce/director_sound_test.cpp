/*
 * Drives the music and effect calls of CCEDirector and reads the outcome back from AudioEngine,
 * which keeps a list of calls with their volumes. Volumes are whole numbers in the settings, 50
 * when nothing is stored, and reach the engine divided by 100, so 50 becomes 0.5. The director
 * remembers the id of the current music, which is how a volume change reaches it while it plays
 * and how starting new music stops the old.
 */
#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "framework/cce/CCEDirector.h"
#include "tests/support/TestSupport.h"

using cce::CCEDirector;

class DirectorSoundTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::FileUtils::getInstance()->setDefaultResourceRootPath(writable_);
        engine::FileUtils::getInstance()->writeStringToFile("x", writable_ + "bg.mp3");
        // The director is a singleton, so an id left by an earlier test would pass for playing
        // music; -1 means that there is none.
        CCEDirector::getInstance()->m_musicId = -1;
        engine::AudioEngine::getInstance()->stopAll();
        engine::AudioEngine::getInstance()->clearCalls();
    }
};

TEST_F(DirectorSoundTest, FreshSettingsGiveFifty) {
    EXPECT_EQ(CCEDirector::getInstance()->getMusicVolume(), 50);
    EXPECT_EQ(CCEDirector::getInstance()->getEffectsVolume(), 50);
}

TEST_F(DirectorSoundTest, MusicVolumeChangesThePlayingMusicAtOnce) {
    auto* d = CCEDirector::getInstance();
    engine::LogCapture log;
    d->playMusic("bg.mp3", true);
    int id = d->m_musicId;
    ASSERT_GE(id, 0);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getInstance()->getVolume(id), 0.5f);
    d->setMusicVolume(0);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getInstance()->getVolume(id), 0.0f);
    EXPECT_EQ(d->getMusicVolume(), 0);
    EXPECT_TRUE(log.contains("playMusic bg.mp3 0.500000 musicId= "));
    EXPECT_TRUE(log.hasLine("setMusicVolume1 " + std::to_string(id) + " 0"));
    d->playMusic("bg.mp3", false);
    EXPECT_FALSE(engine::AudioEngine::getInstance()->isPlaying(id));  // the old one was stopped
    EXPECT_NE(d->m_musicId, id);
}

TEST_F(DirectorSoundTest, StopMusicBeforeAnyMusicDoesNothingAndMissingFilesStoreInvalidIds) {
    auto* d = CCEDirector::getInstance();
    d->stopMusic();
    EXPECT_TRUE(engine::AudioEngine::getInstance()->calls().empty());
    d->playMusic("missing.mp3", true);
    EXPECT_LT(d->m_musicId, 0);
    d->setMusicVolume(30);
    d->setEffectsVolume(80);
    d->playEffect("bg.mp3", false);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getInstance()->calls().back().volume, 0.8f);
}
