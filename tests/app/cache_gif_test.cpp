#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/CacheGif.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "tests/app/GifFixture.h"
#include "tests/support/TestSupport.h"

using giffixture::FrameSpec;
using giffixture::full;

class CacheGifTest : public testsupport::EngineTest {
  protected:
    engine::Scene* scene_ = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        testsupport::stepFrames(1);
    }
    // The stream is a temporary and closes at the end of its statement, so the file is complete
    // before the path is returned.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = writable_ + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }
    // Delays are in hundredths of a second: 10, 10 and 20 give 100, 100 and 200 ms, 400 ms in all.
    // Frame 0 shows until 100 ms, frame 1 until 200 ms and frame 2 until 400 ms.
    std::string threeFrames() {
        FrameSpec a = full(2, 2, 1), b = full(2, 2, 2), c = full(2, 2, 3);
        a.delay = 10;
        b.delay = 10;
        c.delay = 20;
        return write("exp1.gif", giffixture::makeGif(2, 2, {a, b, c}));
    }
};

TEST_F(CacheGifTest, FramesFollowTheirDurationsAndWrapAround) {
    std::string path = threeFrames();
    CacheGif* g = CacheGif::create(path.c_str());
    ASSERT_NE(g, nullptr);
    scene_->addChild(g);
    EXPECT_EQ(g->getTotalDuration(), 400u);
    EXPECT_EQ(g->getDisplayedIndex(), 0);
    EXPECT_EQ(g->getContentSize().width, 2);
    testsupport::stepFrames(3, 0.05f);  // 150 ms
    // 150 ms lies between 100 and 200, so the second frame is on show.
    EXPECT_EQ(g->getDisplayedIndex(), 1);
    EXPECT_TRUE(g->isFrameDisplayed(g->getFrames()[1].frame.get()));
    testsupport::stepFrames(6, 0.05f);  // 450 ms
    // 450 ms is 50 ms into the second round, which is the first frame again.
    EXPECT_EQ(g->getDisplayedIndex(), 0);
    testsupport::stepFrames(1, 2.0f);  // a step over a second is ignored
    EXPECT_EQ(g->getDisplayedIndex(), 0);
    EXPECT_NE(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(path + "_2"), nullptr);
}

TEST_F(CacheGifTest, SingleFrameIsShownAndNeverUpdated) {
    std::string path = write("one.gif", giffixture::makeGif(3, 1, {full(3, 1, 2)}));
    CacheGif* g = CacheGif::create(path.c_str());
    ASSERT_NE(g, nullptr);
    scene_->addChild(g);
    // One second, ten times the frame's own delay of 100 ms, and the index still doesn't move.
    testsupport::stepFrames(10, 0.1f);
    EXPECT_EQ(g->getDisplayedIndex(), 0);
    EXPECT_EQ(g->getFrames().size(), 1u);
}

TEST_F(CacheGifTest, NonGifFilesGiveNull) {
    std::string png = write("x.png", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 0});
    EXPECT_EQ(CacheGif::create(png.c_str()), nullptr);
    EXPECT_EQ(CacheGif::create((writable_ + "missing.gif").c_str()), nullptr);
    // The signature is right but the file ends inside the screen descriptor, which needs 13 bytes
    // with the signature. The refusal therefore has to come from decoding and not from the first
    // bytes.
    std::string cut = write("cut.gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0});
    EXPECT_EQ(CacheGif::create(cut.c_str()), nullptr);
}

TEST_F(CacheGifTest, AFileOverTheFrameBoundGivesNullAndCachesNothing) {
    // Two frames of a 4096 x 4096 screen: two 64 MiB textures, one more than a file may make.
    std::string path = write("big.gif", giffixture::makeGif(4096, 4096, {full(1, 1, 1), full(1, 1, 2)}));
    EXPECT_EQ(CacheGif::create(path.c_str()), nullptr);
    for (int i = 0; i < 2; ++i) {
        const std::string name = path + "_" + std::to_string(i);
        EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey(name), nullptr) << name;
        EXPECT_EQ(engine::SpriteFrameCache::getInstance()->findSpriteFrame(name), nullptr) << name;
    }
}

TEST_F(CacheGifTest, SpritesOfOneFileShareFramesUntilTheLastGoes) {
    std::string path = threeFrames();
    auto* frames = engine::SpriteFrameCache::getInstance();
    CacheGif* a = CacheGif::create(path.c_str());
    CacheGif* b = CacheGif::create(path.c_str());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The same object, not an equal copy: the second sprite takes the frames that the first one
    // put in the cache.
    EXPECT_EQ(a->getFrames()[1].frame.get(), b->getFrames()[1].frame.get());
    scene_->addChild(a);
    scene_->addChild(b);
    testsupport::stepFrames(3, 0.05f);
    a->removeFromParent();
    testsupport::stepFrames(1);  // a is destroyed
    // One sprite is gone but the other still uses the file, so both caches have to keep its
    // entries.
    EXPECT_NE(frames->getSpriteFrameByName(path + "_1"), nullptr);
    EXPECT_NE(engine::TextureCache::getInstance()->getTextureForKey(path + "_1"), nullptr);
    b->removeFromParent();
    testsupport::stepFrames(1);
    // With the last sprite gone, the three indexes are checked in both caches; an entry left in
    // either would hold on to its texture.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frames->getSpriteFrameByName(path + "_" + std::to_string(i)), nullptr);
        EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey(path + "_" + std::to_string(i)),
                  nullptr);
    }
}
