// The loaders report what they were asked for and did not find; existence checks report nothing.
// The test support turns the reports into failures of the running test.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/MissingResource.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "tests/support/TestSupport.h"

using namespace engine;

namespace {

// Records each report as a (kind, name) pair in arrival order, in place of whatever handler was
// active before, so a test can compare the complete list.
class MissingResourceTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The replaced handler is kept for TearDown. The new one captures this, so it must not
        // stay installed once the fixture is gone.
        previous_ = setMissingResourceHandler(
            [this](const std::string& kind, const std::string& name) { reports_.emplace_back(kind, name); });
        // With the writable directory as the search path, here.txt can be asked for by its bare
        // name.
        FileUtils::getInstance()->setSearchPaths({writable_});
        FileUtils::getInstance()->writeStringToFile("x", writable_ + "here.txt");
    }
    void TearDown() override {
        setMissingResourceHandler(previous_);
        EngineTest::TearDown();
    }
    MissingResourceHandler previous_;
    std::vector<std::pair<std::string, std::string>> reports_;
};

using Report = std::pair<std::string, std::string>;

TEST_F(MissingResourceTest, EachLoaderReportsWhatItDidNotFind) {
    EXPECT_EQ(Sprite::create("no.png"), nullptr);
    SpriteFrameCache::getInstance()->getSpriteFrameByName("no_frame.png");
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("no.plist");
    EXPECT_LT(AudioEngine::getInstance()->play2d("no.mp3", false, 1), 0);
    EXPECT_TRUE(FileUtils::getInstance()->getDataFromFile("no.txt").empty());
    EXPECT_EQ(Label::createWithBMFont("no.fnt", "1"), nullptr);
    EXPECT_EQ(LabelAtlas::create("1", "no_atlas.plist"), nullptr);
    EXPECT_EQ(ParticleSystem::create("no_particles.plist"), nullptr);
    // Comparing the whole vector also checks order and count: a loader that reported twice, or
    // also reported the file read beneath it, would fail here. The kind follows the loader, not
    // the extension, so no_atlas.plist is a font while no.plist is a sheet.
    EXPECT_EQ(reports_, (std::vector<Report>{{"image", "no.png"},
                                             {"frame", "no_frame.png"},
                                             {"sheet", "no.plist"},
                                             {"sound", "no.mp3"},
                                             {"file", "no.txt"},
                                             {"font", "no.fnt"},
                                             {"font", "no_atlas.plist"},
                                             {"file", "no_particles.plist"}}));
}

TEST_F(MissingResourceTest, ChecksFoundFilesAndTheAppsOwnFilesReportNothing) {
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist("no.png"));
    // findSpriteFrame is the quiet lookup; getSpriteFrameByName in the test above reports the same
    // miss.
    EXPECT_EQ(SpriteFrameCache::getInstance()->findSpriteFrame("no_frame.png"), nullptr);
    EXPECT_EQ(FileUtils::getInstance()->getStringFromFile("here.txt"), "x");
    // a settings or download file read by its absolute path before it exists
    EXPECT_TRUE(FileUtils::getInstance()->getDataFromFile(writable_ + "not_yet.xml").empty());
    EXPECT_TRUE(reports_.empty());
}

class CheckedTest : public testsupport::EngineTest {
  protected:
    bool failOnMissingResources() const override { return true; }
};

TEST_F(CheckedTest, AMissingResourceFailsTheTestOncePerName) {
    // The macro demands exactly one non-fatal failure containing this text, so the second request
    // for gone.png must add none.
    EXPECT_NONFATAL_FAILURE(
        {
            Sprite::createWithSpriteFrameName("gone.png");
            Sprite::createWithSpriteFrameName("gone.png");
        },
        "the code asked for the frame \"gone.png\", which the fixture does not hold");
}

TEST_F(CheckedTest, AllowedInsideATestAboutMissingResources) {
    // While this object is in scope a miss is noted instead of failing the test, although this
    // fixture has failures switched on.
    testsupport::AllowMissingResources allow;
    EXPECT_EQ(Sprite::create("gone.png"), nullptr);
    EXPECT_TRUE(allow.missed("image", "gone.png"));
    // The kind is part of the lookup: gone.png was missed as an image, so asking for it as a frame
    // gives false.
    EXPECT_FALSE(allow.missed("frame", "gone.png"));
}

}  // namespace
