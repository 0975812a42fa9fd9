// Node kinds that layouts build: sprites and sheets, labels, menus, particles, parallax, clipping,
// drawing, progress timers, render textures; the texture and sprite-frame caches.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/ActionProgress.h"
#include "engine/Animation.h"
#include "engine/ClippingNode.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/LayerColor.h"
#include "engine/Menu.h"
#include "engine/ParallaxNode.h"
#include "engine/ParticleSystem.h"
#include "engine/ProgressTimer.h"
#include "engine/RenderTexture.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "tests/support/TestSupport.h"

using namespace engine;

namespace {

// Every byte is 200, so the picture is one flat colour and tests can rely on its size alone. The
// cast to size_t comes first so the product is computed in the wider type. The last stbi argument
// is the row stride in bytes, four per pixel. A failed ASSERT returns from this helper, not from
// the test that called it.
void writePng(const std::string& path, int w, int h) {
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4, 200);
    ASSERT_NE(stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4), 0) << path;
}

// The unnamed stream is destroyed at the end of the statement, which flushes and closes the file,
// so the engine can read it straight after the call. Binary mode keeps the bytes exactly as given.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The name is appended to dir with nothing between, so dir has to end in a separator. If the
// fixture can't be opened, an empty file is created and nothing is reported here; the test then
// fails where it checks what was loaded.
void copyFixture(const std::string& name, const std::string& dir) {
    std::ifstream in(std::string(GH_SOURCE_DIR) + "/tests/fixtures/cce/" + name, std::ios::binary);
    std::ofstream(dir + name, std::ios::binary) << in.rdbuf();
}

// Gives each test its own temporary directory as the sole search path, so a bare name such as
// "a.png" resolves to a file the test wrote. Both caches are singletons that outlive a test, so
// they are emptied before and after; otherwise a texture from one test could answer for a file of
// the same name in the next.
class NodeKindsTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir_ = testsupport::makeTempDir("gh-nodes-");
        FileUtils::getInstance()->setSearchPaths({dir_});
        TextureCache::getInstance()->removeAllTextures();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
    }
    // Undoes SetUp in reverse: frames go before the textures they refer to, then the files, and
    // the engine fixture is torn down last because the caches are still used here.
    void TearDown() override {
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        testsupport::removeTree(dir_);
        EngineTest::TearDown();
    }
    // Tests append file names directly to this path, so it must end in a separator.
    std::string dir_;
};

TEST_F(NodeKindsTest, TextureCacheDecodesImagesForTheirPixelSize) {
    writePng(dir_ + "a.png", 37, 21);
    writeText(dir_ + "not.png", "this is not an image");
    auto* cache = TextureCache::getInstance();
    Texture2D* t = cache->addImage("a.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), 37);
    EXPECT_EQ(t->getPixelsHigh(), 21);
    // The bare name and the full path resolve to the same file, and the cache answers both with
    // the same pointer. A key made from the raw argument would give two textures.
    EXPECT_EQ(cache->addImage(dir_ + "a.png"), t);  // one texture per file
    EXPECT_EQ(cache->getTextureForKey("a.png"), t);
    // A file that exists but doesn't decode and a file that isn't found give the same result,
    // null, so callers need a single check.
    EXPECT_EQ(cache->addImage("not.png"), nullptr);
    EXPECT_EQ(cache->addImage("missing.png"), nullptr);
    EXPECT_NE(cache->getCachedTextureInfo().find("37 x 21"), std::string::npos);

    // This extra reference is what makes the texture count as used below. Without it the cache
    // would be the sole owner once the pool drains, both textures would be dropped and the count
    // would be 0.
    RefPtr<Texture2D> held(t);
    writePng(dir_ + "b.png", 2, 2);
    cache->addImage("b.png");
    testsupport::stepFrames(1);     // the autorelease pool lets go of b
    cache->removeUnusedTextures();  // only the held one stays
    EXPECT_EQ(cache->getTextureCount(), 1u);
    // Removing by key takes the entry out of the cache even though held still owns the texture.
    // The object lives on, but a lookup no longer finds it.
    cache->removeTextureForKey("a.png");
    EXPECT_EQ(cache->getTextureForKey("a.png"), nullptr);
}

TEST_F(NodeKindsTest, SpriteShowsAWholeImageOrATextureRect) {
    writePng(dir_ + "a.png", 30, 20);
    Sprite* s = Sprite::create("a.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(30, 20));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // The rect selects 10 x 5 pixels starting at (2, 3), and the content size follows the rect
    // instead of the 30 x 20 image.
    Sprite* part = Sprite::create("a.png", Rect(2, 3, 10, 5));
    EXPECT_EQ(part->getContentSize(), Size(10, 5));
    EXPECT_EQ(part->getTextureRect(), Rect(2, 3, 10, 5));
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);

    Sprite* empty = Sprite::create();
    EXPECT_EQ(empty->getTexture(), nullptr);
    EXPECT_EQ(empty->getContentSize(), Size::ZERO);
    // A texture that fails to load is reported by the return value, and the sprite can still take
    // a good one afterwards. Its size then goes from zero to the whole image.
    EXPECT_FALSE(empty->setTexture("missing.png"));
    EXPECT_TRUE(empty->setTexture("a.png"));
    EXPECT_EQ(empty->getContentSize(), Size(30, 20));
    empty->setFlippedX(true);
    EXPECT_TRUE(empty->isFlippedX());
    EXPECT_FALSE(empty->isFlippedY());
}

TEST_F(NodeKindsTest, SheetsLoadOnceAndFramesKeepRotationOffsetAndOriginalSize) {
    copyFixture("sheet.plist", dir_);
    // The sheet's texture has to exist before the plist is loaded; BrokenSheetsLoadNothing covers
    // the case where it doesn't.
    writePng(dir_ + "sheet.png", 16, 16);
    auto* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("sheet.plist");
    ASSERT_TRUE(cache->isSpriteFramesWithFileLoaded("sheet.plist"));
    SpriteFrame* red = cache->getSpriteFrameByName("red.png");
    SpriteFrame* blue = cache->getSpriteFrameByName("blue.png");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(red->getRect(), Rect(0, 0, 8, 6));
    EXPECT_EQ(red->getTexture()->getPixelsWide(), 16);
    EXPECT_TRUE(blue->isRotated());
    EXPECT_EQ(blue->getOffset(), Vec2(1, -1));
    // The original size is that of the picture before trimming and rotation, and the sprite made
    // from this frame below takes it as its content size, so layouts see 6 x 12 whatever region
    // the sheet stores.
    EXPECT_EQ(blue->getOriginalSize(), Size(6, 12));

    // a second load keeps the frames that are there
    RefPtr<SpriteFrame> first(red);
    cache->addSpriteFramesWithFile("sheet.plist");
    // Comparing addresses proves that the frame was kept, because first holds a reference: the old
    // frame can't be freed and its address can't be reused by a new one.
    EXPECT_EQ(cache->getSpriteFrameByName("red.png"), first.get());

    Sprite* s = Sprite::createWithSpriteFrameName("blue.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(6, 12));
    EXPECT_TRUE(s->isTextureRectRotated());
    EXPECT_TRUE(s->isFrameDisplayed(blue));
    // An unknown frame name gives no sprite at all, not an empty one.
    EXPECT_EQ(Sprite::createWithSpriteFrameName("green.png"), nullptr);

    // Taking out a single frame also clears the sheet's loaded mark. If the mark stayed, the next
    // load would be skipped as a repeat and red.png would remain lost.
    cache->removeSpriteFrameByName("red.png");
    EXPECT_EQ(cache->getSpriteFrameByName("red.png"), nullptr);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("sheet.plist"));  // a reload brings it back
    cache->addSpriteFramesWithFile("sheet.plist");
    EXPECT_NE(cache->getSpriteFrameByName("red.png"), nullptr);
    cache->removeSpriteFramesFromFile("sheet.plist");
    EXPECT_EQ(cache->getSpriteFrameCount(), 0u);
}

TEST_F(NodeKindsTest, BrokenSheetsLoadNothing) {
    // The text stops inside nested dictionaries, so there is no complete document to read frames
    // from.
    writeText(dir_ + "junk.plist", "<plist><dict><key>frames</key><dict><key>x</key>");
    copyFixture("sheet.plist", dir_);  // its texture is missing
    auto* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("junk.plist");
    // This plist is well formed, but its texture can't be loaded, so none of its frames are
    // registered. The sheet isn't marked as loaded either, which leaves a later attempt free to
    // try again.
    cache->addSpriteFramesWithFile("sheet.plist");
    cache->addSpriteFramesWithFile("nothing.plist");
    EXPECT_EQ(cache->getSpriteFrameCount(), 0u);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("sheet.plist"));
}

TEST_F(NodeKindsTest, SpritesPlayFrameAnimationsAndTimersFollowProgressActions) {
    copyFixture("sheet.plist", dir_);
    writePng(dir_ + "sheet.png", 16, 16);
    writePng(dir_ + "bar.png", 50, 8);
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
    SpriteFrame* red = SpriteFrameCache::getInstance()->getSpriteFrameByName("red.png");
    SpriteFrame* blue = SpriteFrameCache::getInstance()->getSpriteFrameByName("blue.png");
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Sprite* s = Sprite::createWithSpriteFrame(red);
    scene->addChild(s);
    // Two frames of 0.5 s make a one second animation. After 1 + 40 frames of 1/60 s about 0.68 s
    // have passed, which lies inside the second frame's half second, so blue must be showing.
    s->runAction(
        Animate::create(Animation::createWithSpriteFrames(std::vector<SpriteFrame*>{red, blue}, 0.5f)));
    testsupport::stepFrames(1);
    EXPECT_TRUE(s->isFrameDisplayed(red));
    testsupport::stepFrames(40);  // past 0.5 s
    EXPECT_TRUE(s->isFrameDisplayed(blue));
    // Changing the displayed frame also changes the content size, here to blue's original size and
    // not its region in the sheet.
    EXPECT_EQ(s->getContentSize(), Size(6, 12));

    ProgressTimer* timer = ProgressTimer::create(Sprite::create("bar.png"));
    scene->addChild(timer);
    // The action runs to 60 percent in one second, so one frame is worth one percent. Thirty
    // frames give about 30, and the tolerance of 2 allows for the frame on which the action
    // starts. After 70 frames the action is over and the value is exactly its target, with no
    // overshoot.
    timer->runAction(ProgressTo::create(1, 60));
    testsupport::stepFrames(30);
    EXPECT_NEAR(timer->getPercentage(), 30, 2);
    testsupport::stepFrames(40);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 60);
}

TEST_F(NodeKindsTest, Scale9SpriteTakesTheFrameSizeUntilAPreferredSizeIsSet) {
    writePng(dir_ + "a.png", 30, 12);
    Scale9Sprite* s = Scale9Sprite::create("a.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(30, 12));
    // Without an explicit centre the image is cut into thirds: 30 / 3 = 10 and 12 / 3 = 4, so the
    // stretchable middle starts at (10, 4) and measures 10 x 4.
    EXPECT_EQ(s->getCenterRect(), Rect(10, 4, 10, 4));
    s->setPreferredSize(Size(100, 40));
    EXPECT_EQ(s->getContentSize(), Size(100, 40));
    // The preferred size changes the content size alone; the original size still reports the
    // image.
    EXPECT_EQ(s->getOriginalSize(), Size(30, 12));
    EXPECT_EQ(Scale9Sprite::create("missing.png"), nullptr);
}

TEST_F(NodeKindsTest, TrueTypeAndSystemLabelsAreMeasuredWithTheFont) {
    // The measurements below need a real font file. Without one, system labels fall back to an
    // approximation, so the test stops here instead of failing on widths.
    ASSERT_TRUE(FileUtils::getInstance()->isFileExist(Label::getSystemFontFallback()));
    Label* one = Label::createWithSystemFont("Hello", "arial", 20);
    Label* two = Label::createWithSystemFont("Hello Hello", "arial", 20);
    EXPECT_TRUE(one->isMeasuredWithFont());
    EXPECT_GT(one->getContentSize().width, 20);
    // The second text holds the word twice plus a space, so its width should be a little over
    // double. The factor 1.8 leaves slack for spacing and rounding.
    EXPECT_GT(two->getContentSize().width, one->getContentSize().width * 1.8f);
    EXPECT_GT(one->getContentSize().height, 18);
    EXPECT_LT(one->getContentSize().height, 30);

    Label* big = Label::createWithSystemFont("Hello", "arial", 40);
    // Twice the font size should give twice the width. The margin of 4 absorbs rounding of glyph
    // advances at each size.
    EXPECT_NEAR(big->getContentSize().width, one->getContentSize().width * 2, 4);

    Label* lines = Label::createWithSystemFont("a\nb\nc", "arial", 20);
    EXPECT_EQ(lines->getStringNumLines(), 3);
    EXPECT_NEAR(lines->getContentSize().height, one->getContentSize().height * 3, 3);

    // dimensions fix the size; a width alone wraps the text
    Label* box = Label::createWithSystemFont("Hello", "arial", 20, Size(200, 50));
    EXPECT_EQ(box->getContentSize(), Size(200, 50));
    Label* wrapped = Label::createWithSystemFont("Hello Hello Hello", "arial", 20,
                                                 Size(one->getContentSize().width + 4, 0));
    // The width is that of one word plus 4, so a second word can't share the line and three words
    // take three lines. A height of 0 leaves the height open.
    EXPECT_EQ(wrapped->getStringNumLines(), 3);

    Label* ttf = Label::createWithTTF("Hello", Label::getSystemFontFallback(), 20);
    ASSERT_NE(ttf, nullptr);
    EXPECT_EQ(ttf->getLabelType(), Label::LabelType::TTF);
    // Equal sizes show that the system font name "arial" ends up at the fallback file here, and
    // that both kinds of label measure in the same way.
    EXPECT_EQ(ttf->getContentSize(), one->getContentSize());
    EXPECT_EQ(Label::createWithTTF("x", "missing.ttf", 20), nullptr);
    // This file exists, so the null result comes from the font failing to parse and not from the
    // lookup.
    writeText(dir_ + "bad.ttf", "not a font");
    EXPECT_EQ(Label::createWithTTF("x", "bad.ttf", 20), nullptr);

    one->setString("");
    // Empty text has no height either; the box doesn't keep one line's height.
    EXPECT_EQ(one->getContentSize(), Size::ZERO);
}

TEST_F(NodeKindsTest, SystemLabelsWithoutAnyFontUseTheApproximation) {
    std::string saved = Label::getSystemFontFallback();
    // The fallback path is static and shared by later labels, so the old value is saved first and
    // put back as soon as the label exists. The checks come after that, which shows that the way
    // of measuring is settled at creation and isn't redone when the font returns.
    Label::setSystemFontFallback(dir_ + "none.ttf");
    Label* l = Label::createWithSystemFont("abcd", "arial", 10);
    Label::setSystemFontFallback(saved);
    EXPECT_FALSE(l->isMeasuredWithFont());
    // The width of 22 over four characters is 5.5 each at size 10, and the height of 12 is 1.2
    // times the size.
    EXPECT_EQ(l->getContentSize(), Size(22, 12));
}

TEST_F(NodeKindsTest, BitmapFontAndCharacterMapLabels) {
    copyFixture("digits.fnt", dir_);
    Label* l = Label::createWithBMFont("digits.fnt", "0110");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getLabelType(), Label::LabelType::BMFONT);
    // 11 + 7 + 7 + (11 - 2 kerning)
    EXPECT_EQ(l->getContentSize(), Size(34, 24));
    EXPECT_EQ(Label::createWithBMFont("missing.fnt", "1"), nullptr);

    // At 12 pixels a cell, 120 pixels hold ten cells, enough for the characters '0' to '9' counted
    // from the start character.
    writePng(dir_ + "cells.png", 120, 16);
    Label* map = Label::createWithCharMap("cells.png", 12, 16, '0');
    ASSERT_NE(map, nullptr);
    map->setString("12345");
    // Character map text has a fixed advance: five characters of 12 pixels make 60, and the height
    // is one cell. The atlas below follows the same rule with 3 x 12 = 36.
    EXPECT_EQ(map->getContentSize(), Size(60, 16));
    EXPECT_EQ(map->getStartChar(), '0');
    EXPECT_EQ(Label::createWithCharMap("missing.png", 12, 16, '0'), nullptr);

    LabelAtlas* atlas = LabelAtlas::create("987", "cells.png", 12, 16, '0');
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getContentSize(), Size(36, 16));
}

TEST_F(NodeKindsTest, MenuActivatesTheItemATouchBeginsAndEndsOn) {
    writePng(dir_ + "btn.png", 40, 20);
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    // A scene passed to runWithScene becomes the running one during a frame, so one is stepped
    // before touches are sent.
    testsupport::stepFrames(1);
    int hits = 0;
    // The third image, for the disabled state, may be empty. The callback counts in a local by
    // reference, so taps must happen while this test is still running.
    MenuItemImage* item = MenuItemImage::create("btn.png", "btn.png", "", [&](Ref*) { ++hits; });
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getContentSize(), Size(40, 20));
    Menu* menu = Menu::create();
    menu->addChild(item);
    item->setPosition(Vec2(0, 0));  // menus sit in the middle of the window
    scene->addChild(menu);
    Size win = Director::getInstance()->getWinSize();
    Vec2 c(win.width / 2, win.height / 2);
    input::tap(c);
    EXPECT_EQ(hits, 1);
    // The item is 40 wide and centred on c, so it reaches 20 to each side and a tap 30 away
    // misses.
    input::tap(c + Vec2(30, 0));  // off the item
    EXPECT_EQ(hits, 1);
    // Pressing selects the item and shows its selected image without activating it. The callback
    // waits for the release, and because the touch is lifted outside the item, the count stays at
    // 1.
    input::touchDown(c);
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    input::touchMove(c + Vec2(100, 100));
    input::touchUp(c + Vec2(100, 100));
    EXPECT_EQ(hits, 1);
    item->setEnabled(false);
    input::tap(c);
    EXPECT_EQ(hits, 1);

    // A toggle accepts a null callback and still switches. Its index wraps, 0 to 1 and back to 0,
    // and the child count of 1 at the end shows that just the current item is attached, while the
    // other is kept aside.
    MenuItemToggle* toggle = MenuItemToggle::createWithCallback(
        nullptr, {MenuItemFont::create("on"), MenuItemFont::create("off")});
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(toggle->getChildrenCount(), 1u);
}

TEST_F(NodeKindsTest, TouchEnabledLayerSwallowsTouchesForWhatIsBehindIt) {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    testsupport::stepFrames(1);
    int behind = 0;
    Node* back = Node::create();
    scene->addChild(back);
    auto* l = EventListenerTouchOneByOne::create();
    // Counts the touches that reach the node at the back. It counts on touch began, so a swallowed
    // touch leaves no trace here.
    l->onTouchBegan = [&](Touch*, Event*) {
        ++behind;
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, back);
    LayerColor* front = LayerColor::create(Color4B(0, 0, 0, 128));
    // Both nodes have the same z order, so the later arrival lies in front and its touch handling
    // gets the first say. While its touch is off, the tap passes through to back.
    scene->addChild(front);
    input::tap(Vec2(10, 10));
    EXPECT_EQ(behind, 1);
    front->setTouchEnabled(true);
    // The layer now takes the touch, so the count must stay at 1. Switching it off again lets the
    // next tap through and brings the count to 2.
    input::tap(Vec2(10, 10));
    EXPECT_EQ(behind, 1);
    front->setTouchEnabled(false);
    input::tap(Vec2(10, 10));
    EXPECT_EQ(behind, 2);
    // The opacity comes from the alpha of the colour passed to create, and without a given size
    // the layer covers the window.
    EXPECT_EQ(front->getOpacity(), 128);
    EXPECT_EQ(front->getContentSize(), Director::getInstance()->getWinSize());
}

TEST_F(NodeKindsTest, ParticlePresetsPropertiesAndFiles) {
    std::vector<ParticleSystem*> presets = {
        ParticleFire::create(),   ParticleFireworks::create(), ParticleSun::create(),
        ParticleGalaxy::create(), ParticleFlower::create(),    ParticleMeteor::create(),
        ParticleSpiral::create(), ParticleExplosion::create(), ParticleSmoke::create(),
        ParticleSnow::create(),   ParticleRain::create()};
    for (ParticleSystem* p : presets) {
        EXPECT_GT(p->getTotalParticles(), 0) << p->kindName();
        EXPECT_GT(p->getLife(), 0) << p->kindName();
        EXPECT_GT(p->getEmissionRate(), 0) << p->kindName();
    }
    EXPECT_FLOAT_EQ(ParticleExplosion::create()->getDuration(), 0.1f);

    ParticleSystem* empty = ParticleSystem::create();
    // The plain system starts with zero particles, so nothing would be emitted until its
    // properties are set.
    EXPECT_EQ(empty->getTotalParticles(), 0);
    // Properties are set by name with a float, and the return value tells whether the name is
    // known.
    EXPECT_TRUE(empty->setProperty("startSpinVar", 12.5f));
    EXPECT_FLOAT_EQ(empty->getStartSpinVar(), 12.5f);
    EXPECT_TRUE(empty->setProperty("emitRate", 30));
    EXPECT_FLOAT_EQ(empty->getEmissionRate(), 30);
    EXPECT_TRUE(empty->setProperty("totalParticles", 7.9f));
    // The fraction is cut off, not rounded: 7.9 becomes 7.
    EXPECT_EQ(empty->getTotalParticles(), 7);
    EXPECT_TRUE(empty->setProperty("totalParticles", 1e30f));
    // Converting 1e30 to int directly is undefined behaviour in C++, so the value has to be
    // brought to the largest int first.
    EXPECT_EQ(empty->getTotalParticles(), 2147483647);
    EXPECT_FALSE(empty->setProperty("nope", 1));

    copyFixture("smoke.plist", dir_);
    ParticleSystem* file = ParticleSystem::create("smoke.plist");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getTotalParticles(), 40);
    EXPECT_EQ(file->getEmitterMode(), ParticleSystem::Mode::RADIUS);
    EXPECT_FLOAT_EQ(file->getEmissionRate(), 20);  // 40 particles over a 2 s life
    EXPECT_FLOAT_EQ(file->getStartRadius(), 100);
    // Gravity is read from the file even though the emitter works in radius mode, so switching
    // modes later would find it in place.
    EXPECT_EQ(file->getGravity(), Vec2(3, -4));
    EXPECT_FLOAT_EQ(file->getStartColor().g, 0.5f);
    EXPECT_EQ(ParticleSystem::create("missing.plist"), nullptr);
}

TEST_F(NodeKindsTest, ParticlesEmitOverSimulatedTimeAndStopAfterTheirDuration) {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    ParticleSystem* p = ParticleSystem::createWithTotalParticles(50);
    // At 60 a second with a life of 0.5 s, the count settles at 60 x 0.5 = 30, below the total of
    // 50. The total therefore never limits emission, and the counts test rate and life alone.
    p->setEmissionRate(60);
    p->setLife(0.5f);
    p->setDuration(1);
    p->setAutoRemoveOnFinish(true);
    scene->addChild(p);
    // The system frees itself at the end, so its end is observed through a weak reference. The raw
    // pointer p must not be used after the last stretch of frames.
    WeakRef<ParticleSystem> weak(p);
    testsupport::stepFrames(15);  // 0.25 s
    EXPECT_NEAR(p->getParticleCount(), 15, 2);
    testsupport::stepFrames(45);  // 1 s: every particle lives 0.5 s
    EXPECT_NEAR(p->getParticleCount(), 30, 2);
    EXPECT_LE(p->getParticleCount(), 50);
    // That makes 65 frames, just past the duration of 1 s, so emission has ended while earlier
    // particles are still alive. Forty more frames are 0.67 s, longer than a life of 0.5 s, so the
    // last of them expire and the system removes itself.
    testsupport::stepFrames(5);
    EXPECT_FALSE(p->isActive());
    testsupport::stepFrames(40);
    EXPECT_EQ(weak.get(), nullptr);  // removed (and freed) once empty
    EXPECT_EQ(scene->getChildrenCount(), 0u);

    // hostile numbers stay bounded
    ParticleSystem* wild = ParticleSystem::createWithTotalParticles(2147483647);
    wild->setEmissionRate(1e30f);
    wild->setLife(1e30f);
    scene->addChild(wild);
    testsupport::stepFrames(2);
    // Rate times frame time far exceeds any sensible count and nothing expires within two frames,
    // so the simulation fills up to its own cap instead of the requested total.
    EXPECT_EQ(wild->getParticleCount(), ParticleSystem::kMaxSimulatedParticles);
}

TEST_F(NodeKindsTest, ParallaxChildrenMoveByTheirRatio) {
    ParallaxNode* p = ParallaxNode::create();
    Node* far = Node::create();
    // The arguments after the child are the z order, the ratio and the offset. With the parent at
    // the origin, the child sits at its offset.
    p->addChild(far, 1, Vec2(0.5f, 0), Vec2(10, 20));
    EXPECT_EQ(far->getPosition(), Vec2(10, 20));
    // The vertical ratio is 0, so y is 20 + 40 x (0 - 1) = -20 and the child stays at world height
    // 20 while its parent moves up by 40.
    p->setPosition(Vec2(100, 40));
    // world x = 100 + 10 + 100 * (0.5 - 1) = 60 = 10 + 0.5 * 100
    EXPECT_EQ(far->getPosition(), Vec2(-40, -20));
    Vec2 ratio, offset;
    ASSERT_TRUE(p->getParallax(far, &ratio, &offset));
    EXPECT_EQ(ratio, Vec2(0.5f, 0));
    EXPECT_EQ(offset, Vec2(10, 20));
}

TEST_F(NodeKindsTest, ClippingStencilEntersAndExitsWithTheNode) {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    testsupport::stepFrames(1);
    Node* stencil = Node::create();
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setInverted(true);
    clip->setAlphaThreshold(0.05f);
    scene->addChild(clip);
    EXPECT_TRUE(stencil->isRunning());
    // The stencil is not a child, so the usual walk over children doesn't reach it. The clipping
    // node has to pass enter and exit on to it, or actions and callbacks on the stencil would not
    // follow the scene.
    EXPECT_EQ(stencil->getParent(), nullptr);
    clip->removeFromParent();
    // No frame has passed since the stencil was created, so the autorelease pool still holds it
    // and it can be read after the removal.
    EXPECT_FALSE(stencil->isRunning());
}

TEST_F(NodeKindsTest, DrawNodeRecordsItsPrimitives) {
    DrawNode* d = DrawNode::create();
    d->setLineWidth(2);
    d->drawLine(Vec2(0, 0), Vec2(10, 0), Color4F(1, 0, 0, 1));
    d->drawRect(Vec2(0, 0), Vec2(4, 3), Color4F(0, 1, 0, 1));
    d->drawCircle(Vec2(5, 5), 2, 0, 8, true, 1, 1, Color4F(0, 0, 1, 1));
    // Two billion segments would need an enormous point list, so the request is cut to
    // kMaxSegments before the circle is recorded.
    d->drawCircle(Vec2(5, 5), 2, 0, 2000000000, false, 1, 1, Color4F(0, 0, 1, 1));
    d->drawDot(Vec2(1, 1), 3, Color4F(1, 1, 1, 1));
    const auto& prims = d->getPrimitives();
    // Each draw call adds one primitive in call order, which is what makes the indexes below
    // meaningful.
    ASSERT_EQ(prims.size(), 5u);
    EXPECT_EQ(prims[0].kind, DrawNode::Kind::LINE);
    EXPECT_EQ(prims[0].lineWidth, 2);
    EXPECT_EQ(prims[1].points.size(), 4u);
    // Corners run round the rectangle, so index 2 is the one opposite the origin.
    EXPECT_EQ(prims[1].points[2], Vec2(4, 3));
    EXPECT_EQ(prims[2].points.size(), 9u);  // eight around and the centre
    EXPECT_EQ(prims[3].segments, DrawNode::kMaxSegments);
    EXPECT_EQ(prims[4].radius, 3);
    d->clear();
    EXPECT_TRUE(d->getPrimitives().empty());
}

TEST_F(NodeKindsTest, ProgressTimerKeepsItsValuesInRange) {
    writePng(dir_ + "bar.png", 50, 8);
    // A timer may be created without a sprite and has no size until it gets one, then takes the
    // sprite's size.
    ProgressTimer* p = ProgressTimer::create(nullptr);
    EXPECT_EQ(p->getContentSize(), Size::ZERO);
    p->setSprite(Sprite::create("bar.png"));
    EXPECT_EQ(p->getContentSize(), Size(50, 8));
    p->setPercentage(140);
    EXPECT_EQ(p->getPercentage(), 100);
    p->setPercentage(-3);
    EXPECT_EQ(p->getPercentage(), 0);
    p->setMidpoint(Vec2(2, -1));
    // Each component is held to 0..1 on its own: 2 comes down to 1, and -1 comes up to 0.
    EXPECT_EQ(p->getMidpoint(), Vec2(1, 0));
}

TEST_F(NodeKindsTest, RenderTextureSavesAnImageOfItsSize) {
    RenderTexture* rt = RenderTexture::create(24, 10);
    ASSERT_NE(rt, nullptr);
    rt->beginWithClear(1, 0, 0, 1);
    rt->end();
    ASSERT_TRUE(rt->saveToFile("shot.png"));
    // A bare name given to saveToFile lands in the writable path, so the file is read back from
    // there. The first pixel should carry the clear colour, with red as 255 and green as 0.
    Image img;
    ASSERT_TRUE(img.initWithImageFile(FileUtils::getInstance()->getWritablePath() + "shot.png"));
    EXPECT_EQ(img.getWidth(), 24);
    EXPECT_EQ(img.getHeight(), 10);
    EXPECT_EQ(img.getData()[0], 255);
    EXPECT_EQ(img.getData()[1], 0);
    // A texture with no width has no pixels to save, so creation returns null.
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
}

TEST_F(NodeKindsTest, WeakReferencesReadNullOnceTheObjectIsGone) {
    WeakRef<Node> weak;
    {
        Node* n = Node::create();
        // The count goes from 1, owned by the pool, to 2 here and back to 1 with the release
        // below. The node therefore dies when the next frame drains the pool, and assigning it to
        // the weak reference must not add to the count.
        n->retain();
        weak = n;
        EXPECT_EQ(weak.get(), n);
        n->release();
        EXPECT_EQ(weak.get(), n);  // still in the autorelease pool
    }
    testsupport::stepFrames(1);
    EXPECT_EQ(weak.get(), nullptr);
}

}  // namespace
