// Pictures of the running scene, probed at chosen points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ClippingNode.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/LayerColor.h"
#include "engine/ParticleSystem.h"
#include "engine/ProgressTimer.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/ui/UI.h"
#include "tests/support/TestSupport.h"

using namespace engine;

namespace {

// Channels are ints, not bytes, so that a probe outside the picture can hold -1 and near() can
// subtract two channels without wrapping round.
struct Rgba {
    int r, g, b, a;
};

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255},
    kWhite{255, 255, 255, 255};

// The pixel under a point of design space counted from the bottom-left, in a picture whose rows run
// from the top.
Rgba pixelAt(const Image& img, float x, float y) {
    // Truncation picks the pixel that holds the point, and the row is counted back from the last
    // one. In a picture 150 high, y 75 is row 150 - 1 - 75 = 74, and y 0 is row 149.
    int px = static_cast<int>(x), py = img.getHeight() - 1 - static_cast<int>(y);
    // A point off the picture gives -1 in each channel rather than a read outside the buffer. Its
    // alpha of -1 is far from 255, so near() rejects it even when opaque black is wanted.
    if (px < 0 || py < 0 || px >= img.getWidth() || py >= img.getHeight()) return {-1, -1, -1, -1};
    // The offset takes four bytes a pixel with no padding between rows. The row is widened to
    // size_t before multiplying, so the product is not worked out in int.
    const unsigned char* p = img.getData().data() + (static_cast<size_t>(py) * img.getWidth() + px) * 4;
    return {p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult near(const Rgba& got, const Rgba& want, int tolerance = 3) {
    // The tolerance is inclusive and applies to each channel on its own: with 3, a red of 252
    // passes for 255 and 251 does not. Alpha counts too, so a picture with the right colour but a
    // see-through pixel fails.
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance)
        return ::testing::AssertionSuccess();
    // Both colours go into the message, because EXPECT_TRUE alone would only report that the value
    // was false.
    return ::testing::AssertionFailure()
           << "got (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a << "), want (" << want.r
           << ", " << want.g << ", " << want.b << ", " << want.a << ")";
}

// Fixture for the picture tests: a 200 x 150 frame showing a design space of the same size, so one
// design unit is one pixel and a test can probe at the very coordinates it gave to a node. Nodes
// are hung under scene_, which starts out empty, and capture() returns what is on the screen at
// that moment.
class RendererTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        // The base is set up first, since the lines below already need the director, its view and
        // the file utilities.
        EngineTest::SetUp();
        // With this folder on the search path, tests can name pictures such as "red.png" without a
        // directory.
        FileUtils::getInstance()->addSearchPath(std::string(GH_SOURCE_DIR) + "/tests/fixtures/render");
        view()->setFrameSize(200, 150);
        view()->setDesignResolutionSize(200, 150, ResolutionPolicy::UNKNOWN);
        scene_ = Scene::create();
        Director::getInstance()->runWithScene(scene_);
        // One frame is stepped after handing over the scene, so the test body begins with the
        // director already past its first frame.
        testsupport::stepFrames(1);
    }
    void TearDown() override {
        // The sizes belong to the director's view, not to this fixture, so they are put back to
        // 1334 x 750 here. This comes before the base's teardown, while the view is still set up,
        // and also undoes the sizes that a test chose for itself.
        view()->setFrameSize(1334, 750);
        view()->setDesignResolutionSize(1334, 750, ResolutionPolicy::UNKNOWN);
        EngineTest::TearDown();
    }
    static GLView* view() { return Director::getInstance()->getOpenGLView(); }
    Image capture() {
        std::unique_ptr<Image> img = utils::captureScreenImage();
        // ASSERT_NE cannot be used in a function that returns a value, so a failed capture is
        // recorded here and an empty Image is handed back for the test to go on with.
        EXPECT_NE(img, nullptr);
        return img ? *img : Image();
    }
    // Creates a sprite, places it and adds it to the scene, where it is drawn over earlier
    // siblings of the same z order.
    Sprite* spriteAt(const std::string& file, float x, float y) {
        Sprite* s = Sprite::create(file);
        EXPECT_NE(s, nullptr) << file;
        // If the file does not load, the caller gets a blank sprite that is not in the scene. The
        // failure is already recorded, and callers can go on using the pointer without a null
        // check.
        if (!s) return Sprite::create();
        s->setPosition(x, y);
        scene_->addChild(s);
        return s;
    }
    Scene* scene_ = nullptr;
};

TEST_F(RendererTest, RedSpriteCentreIsRedOnTheBlackScreen) {
    spriteAt("red.png", 100, 75);
    Image img = capture();
    EXPECT_EQ(img.getWidth(), 200);
    EXPECT_EQ(img.getHeight(), 150);
    EXPECT_TRUE(near(pixelAt(img, 100, 75), kRed));
    // The sprite is 20 x 20 about its centre, so it covers x 90 to 110 and y 65 to 85. This point
    // is one unit inside its lower left corner, and the next two are one unit past its right and
    // top edges. Together they pin down size and position, not just colour.
    EXPECT_TRUE(near(pixelAt(img, 91, 66), kRed));
    EXPECT_TRUE(near(pixelAt(img, 111, 75), kBlack));
    EXPECT_TRUE(near(pixelAt(img, 100, 86), kBlack));
}

// Each case changes a white sprite or its parent and then reads the sprite's centre. White over
// black makes the sums easy: opacity 128 gives 255 * 128 / 255 = 128 in each colour channel, while
// the alpha of the finished picture stays 255.
TEST_F(RendererTest, OpacityAndColourOfTheNodeAndItsCascadingParents) {
    struct Case {
        const char* name;
        std::function<void(Node* parent, Sprite* white)> setUp;
        Rgba want;
    };
    const std::vector<Case> cases = {
        {"half-opaque white over black", [](Node*, Sprite* s) { s->setOpacity(128); }, {128, 128, 128, 255}},
        {"a cascading parent at half opacity",
         [](Node* p, Sprite*) {
             // The flag is what lets the parent's opacity reach the sprite. The next case sets the
             // same opacity without it and expects plain white.
             p->setCascadeOpacityEnabled(true);
             p->setOpacity(128);
         },
         {128, 128, 128, 255}},
        {"a parent that does not cascade", [](Node* p, Sprite*) { p->setOpacity(128); }, kWhite},
        {"tinted blue", [](Node*, Sprite* s) { s->setColor(Color3B(0, 0, 255)); }, kBlue},
        {"a cascading parent's colour",
         [](Node* p, Sprite*) {
             p->setCascadeColorEnabled(true);
             p->setColor(Color3B(255, 0, 0));
         },
         kRed},
        {"hidden", [](Node*, Sprite* s) { s->setVisible(false); }, kBlack},
        {"under a hidden parent", [](Node* p, Sprite*) { p->setVisible(false); }, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scene lives through the whole test, so the nodes of the previous case must go, or
        // they would be drawn along with this one's.
        scene_->removeAllChildren();
        Node* parent = Node::create();
        scene_->addChild(parent);
        Sprite* s = Sprite::create("white.png");
        ASSERT_NE(s, nullptr);
        s->setPosition(100, 75);
        parent->addChild(s);
        // The change is made after the sprite has joined its parent, so the cascading cases also
        // show that a value set on the parent reaches a child that is already there.
        c.setUp(parent, s);
        EXPECT_TRUE(near(pixelAt(capture(), 100, 75), c.want));
    }
}

TEST_F(RendererTest, ZOrderDecidesWhatIsOnTop) {
    Sprite* red = spriteAt("red.png", 100, 75);
    Sprite* white = spriteAt("white.png", 100, 75);
    // Both sprites have the default z order and the same place, so the one added later covers the
    // other.
    EXPECT_TRUE(near(pixelAt(capture(), 100, 75), kWhite));
    // Raising the older sprite to 1 must override the order of adding, and must take effect in the
    // next capture although the scene has already been drawn once.
    red->setLocalZOrder(1);
    EXPECT_TRUE(near(pixelAt(capture(), 100, 75), kRed));
    // a child of negative z is drawn before its parent
    red->removeFromParent();
    white->addChild(Sprite::create("red.png"), -1);
    EXPECT_TRUE(near(pixelAt(capture(), 100, 75), kWhite));
}

// Each case gives one node a transform with no area or with a NaN in it. The node must draw
// nothing, and the red sprite beside it must still come out right.
TEST_F(RendererTest, ANodeThatFlattensToNothingLeavesTheRestOfThePicture) {
    struct Case {
        const char* name;
        std::function<void(Node*)> setUp;
    };
    const std::vector<Case> cases = {
        {"scaled to nothing", [](Node* n) { n->setScale(0); }},
        {"squashed flat", [](Node* n) { n->setScaleY(0); }},
        {"placed nowhere", [](Node* n) { n->setPosition(NAN, 75); }},
        {"turned by no angle", [](Node* n) { n->setRotation(NAN); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildren();
        Sprite* odd = spriteAt("white.png", 100, 75);
        // The child inherits the broken transform, so the case covers a subtree and not only a
        // single sprite.
        odd->addChild(Sprite::create("white.png"));
        c.setUp(odd);
        // The red sprite is added last and so comes after the broken node in drawing order. It
        // covers x 140 to 160, well away from the probe at 100.
        spriteAt("red.png", 150, 75);
        Image img = capture();
        EXPECT_TRUE(near(pixelAt(img, 150, 75), kRed));
        EXPECT_TRUE(near(pixelAt(img, 100, 75), kBlack));
    }
}

// The green mark sits off centre in a red sprite, so a wrong turn, mirror or offset puts red where
// green is wanted. Expected places come from convertToWorldSpace(), which ties the drawn picture
// to the node's own arithmetic instead of to numbers worked out by hand.
TEST_F(RendererTest, TheMarkLandsWhereTheTransformPutsIt) {
    // The sheet must be in the cache before the loop runs, because the sheetFrame cases look their
    // frame up by name.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
    struct Case {
        const char* name;
        std::function<Sprite*()> make;
        std::function<void(Sprite*)> setUp;
        // A flip mirrors the picture inside the sprite and is not part of the transform that
        // convertToWorldSpace() applies. The flipped cases therefore name a different local point:
        // flipping across moves the mark from (2, 8) to (18, 8), and flipping upside down moves it
        // to (2, 2).
        Vec2 mark;  // where the green mark is in the sprite's space
    };
    auto file = [] { return Sprite::create("marker.png"); };
    auto sheetFrame = [] { return Sprite::createWithSpriteFrameName("marker.png"); };
    const Vec2 topLeft(2, 8), topRight(18, 8), bottomLeft(2, 2);
    const std::vector<Case> cases = {
        {"upright", file, [](Sprite*) {}, topLeft},
        {"turned a quarter clockwise", file, [](Sprite* s) { s->setRotation(90); }, topLeft},
        {"turned 30 degrees and doubled", file,
         [](Sprite* s) {
             s->setRotation(30);
             s->setScale(2);
         },
         topLeft},
        {"skewed", file, [](Sprite* s) { s->setSkewX(30); }, topLeft},
        {"anchored at its corner", file, [](Sprite* s) { s->setAnchorPoint(Vec2(0, 0)); }, topLeft},
        {"flipped across", file, [](Sprite* s) { s->setFlippedX(true); }, topRight},
        {"flipped upside down", file, [](Sprite* s) { s->setFlippedY(true); }, bottomLeft},
        {"a frame lying turned in its sheet", sheetFrame, [](Sprite*) {}, topLeft},
        {"a turned frame, turned", sheetFrame, [](Sprite* s) { s->setRotation(-90); }, topLeft},
        {"a turned frame, flipped", sheetFrame, [](Sprite* s) { s->setFlippedX(true); }, topRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildren();
        Sprite* s = c.make();
        ASSERT_NE(s, nullptr);
        s->setPosition(100, 75);
        scene_->addChild(s);
        c.setUp(s);
        Image img = capture();
        // For a sprite of 20 x 10 with its anchor in the middle, the mark at (2, 8) lies (-8, 3)
        // from the centre. Upright it lands at (92, 78); turned a quarter clockwise the offset
        // becomes (3, 8), so it lands at (103, 83).
        Vec2 green = s->convertToWorldSpace(c.mark);
        EXPECT_TRUE(near(pixelAt(img, green.x, green.y), kGreen)) << "at " << green.x << ", " << green.y;
        // The centre and the corners without the mark must be red. This rules out a picture that
        // is green all over or has the mark in two places.
        for (Vec2 local : {Vec2(10, 5), Vec2(18, 2), Vec2(2, 2), Vec2(18, 8)}) {
            // Exact comparison of floats works here because both sides come from the same
            // whole-number literals.
            if (local == c.mark) continue;
            Vec2 w = s->convertToWorldSpace(local);
            EXPECT_TRUE(near(pixelAt(img, w.x, w.y), kRed)) << "at " << w.x << ", " << w.y;
        }
    }
}

TEST_F(RendererTest, ALabelsBoxHasInkAndTheSpaceAroundItNone) {
    struct Case {
        const char* name;
        std::function<Node*()> make;
    };
    const std::vector<Case> cases = {
        {"system font", [] { return static_cast<Node*>(Label::createWithSystemFont("Hgj", "arial", 40)); }},
        {"TrueType file",
         [] {
             return static_cast<Node*>(
                 Label::createWithTTF("Hgj", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 30));
         }},
        {"character map",
         [] { return static_cast<Node*>(Label::createWithCharMap("chars.png", 8, 12, '0')); }},
        {"bitmap font", [] { return static_cast<Node*>(Label::createWithBMFont("glyphs.fnt", "0100")); }},
        {"character atlas",
         [] { return static_cast<Node*>(LabelAtlas::create("0100", "chars.png", 8, 12, '0')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildren();
        Node* label = c.make();
        ASSERT_NE(label, nullptr);
        if (auto* l = dynamic_cast<Label*>(label); l && l->getLabelType() == Label::LabelType::CHARMAP)
            l->setString("0100");
        label->setScale(2);
        label->setPosition(100, 75);
        scene_->addChild(label);
        Rect box = label->getBoundingBox();
        ASSERT_GT(box.size.width, 10);
        Image img = capture();
        int inside = 0, outside = 0;
        for (int y = 0; y < 150; ++y) {
            for (int x = 0; x < 200; ++x) {
                Rgba p = pixelAt(img, x + 0.5f, y + 0.5f);
                bool ink = p.r + p.g + p.b > 60;
                Rect grown(box.origin.x - 2, box.origin.y - 2, box.size.width + 4, box.size.height + 4);
                if (box.containsPoint(Vec2(x + 0.5f, y + 0.5f)))
                    inside += ink;
                else if (!grown.containsPoint(Vec2(x + 0.5f, y + 0.5f)))
                    outside += ink;
            }
        }
        EXPECT_GT(inside, 100);
        EXPECT_EQ(outside, 0);
    }
}

// A red layer over the whole design is clipped by a stencil, and three probes read the result: x
// 30 in the stencil's left half, x 70 in its right half and x 150 beside it. The sprite is
// see-through on the right, so the middle probe tells clipping by shape from clipping by alpha.
TEST_F(RendererTest, AClippingNodeShowsItsChildrenOnlyWhereItsStencilIs) {
    struct Case {
        const char* name;
        bool spriteStencil;
        // At 1 the whole shape of the stencil counts, even its see-through pixels. At 0.5 only
        // pixels with an alpha above one half do, which drops the sprite's right half.
        float threshold;
        bool inverted;
        bool leftShown, rightShown, outsideShown;
    };
    // the stencil covers x 20..84 (the sprite: its opaque left half is 20..52), the child all of 0..200
    const std::vector<Case> cases = {
        {"draw-node stencil", false, 1, false, true, true, false},
        {"inverted", false, 1, true, false, false, true},
        {"sprite stencil, whole shape", true, 1, false, true, true, false},
        {"sprite stencil, alpha above one half", true, 0.5f, false, true, false, false},
        {"sprite stencil, alpha above one half, inverted", true, 0.5f, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildren();
        Node* stencil;
        if (c.spriteStencil) {
            Sprite* s = Sprite::create("chars.png");  // 16 x 12: opaque left half, empty right half
            ASSERT_NE(s, nullptr);
            // Anchoring at the corner makes the position the lower left corner. At scale 4 the 16
            // x 12 picture then covers x 20 to 84 and y 40 to 88, the same rectangle as the draw
            // node below, so one set of probes serves both kinds of stencil.
            s->setAnchorPoint(Vec2(0, 0));
            s->setScale(4);
            s->setPosition(20, 40);
            stencil = s;
        } else {
            DrawNode* d = DrawNode::create();
            d->drawSolidRect(Vec2(20, 40), Vec2(84, 88), Color4F(1, 1, 1, 1));
            stencil = d;
        }
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setAlphaThreshold(c.threshold);
        clip->setInverted(c.inverted);
        clip->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 200, 150));
        scene_->addChild(clip);
        Image img = capture();
        EXPECT_TRUE(near(pixelAt(img, 30, 60), c.leftShown ? kRed : kBlack));
        EXPECT_TRUE(near(pixelAt(img, 70, 60), c.rightShown ? kRed : kBlack));
        EXPECT_TRUE(near(pixelAt(img, 150, 60), c.outsideShown ? kRed : kBlack));
    }
}

// The picture is stretched to 120 x 60 at (20, 30), so it covers x 20 to 140 and y 30 to 90, and
// its red corners must still be 10 x 10. Plainly stretching a 30 x 30 picture would make them 40 x
// 20, and the probes at (45, 35) and (25, 45) would then find red instead of blue.
TEST_F(RendererTest, ANineSliceKeepsItsCornersAtTheirSize) {
    Scale9Sprite* s = Scale9Sprite::create("nine.png", Rect(10, 10, 10, 10));
    ASSERT_NE(s, nullptr);
    s->setPreferredSize(Size(120, 60));
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(20, 30);
    scene_->addChild(s);
    Image img = capture();
    struct Probe {
        float x, y;
        Rgba want;
    };
    // corners of 10 x 10 at each end, blue between them and in the middle; black outside
    for (const Probe& p : std::vector<Probe>{{25, 35, kRed},
                                             {29, 39, kRed},
                                             {45, 35, kBlue},
                                             {25, 45, kBlue},
                                             {135, 85, kRed},
                                             {131, 81, kRed},
                                             {115, 85, kBlue},
                                             {135, 75, kBlue},
                                             {80, 60, kBlue},
                                             {135, 35, kRed},
                                             {25, 85, kRed},
                                             {145, 60, kBlack}}) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        EXPECT_TRUE(near(pixelAt(img, p.x, p.y), p.want));
    }
}

// One probe in each quarter of the picture tells which share is shown. Radial timers start at the
// top and run clockwise, so 25 % fills the top right and 75 % leaves only the top left empty;
// reversed, 25 % fills the top left.
TEST_F(RendererTest, ProgressTimersShowTheirShare) {
    struct Case {
        const char* name;
        ProgressTimer::Type type;
        float percentage;
        bool reverse;
        bool topRight, topLeft, bottomLeft, bottomRight;
    };
    const std::vector<Case> cases = {
        {"radial 25 %", ProgressTimer::Type::RADIAL, 25, false, true, false, false, false},
        {"radial 75 %", ProgressTimer::Type::RADIAL, 75, false, true, false, true, true},
        {"radial 25 % reversed", ProgressTimer::Type::RADIAL, 25, true, false, true, false, false},
        {"radial 0 %", ProgressTimer::Type::RADIAL, 0, false, false, false, false, false},
        {"radial 100 %", ProgressTimer::Type::RADIAL, 100, false, true, true, true, true},
        {"bar from the left, 50 %", ProgressTimer::Type::BAR, 50, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildren();
        ProgressTimer* p = ProgressTimer::create(Sprite::create("red.png"));
        p->setType(c.type);
        // A bar grows from its midpoint, so x 0 fixes it to the left edge: 50 % shows the left
        // half. A radial timer turns about its midpoint, here the centre.
        p->setMidpoint(c.type == ProgressTimer::Type::BAR ? Vec2(0, 0.5f) : Vec2(0.5f, 0.5f));
        // A change rate of 1 across and 0 up makes the bar's width follow the percentage while its
        // height stays full.
        p->setBarChangeRate(Vec2(1, 0));
        p->setReverseDirection(c.reverse);
        p->setPercentage(c.percentage);
        // At scale 4 the 20 x 20 sprite covers x 60 to 140 and y 35 to 115, so probes 20 from the
        // centre lie well inside their quarters, clear of the dividing lines.
        p->setScale(4);
        p->setPosition(100, 75);
        scene_->addChild(p);
        Image img = capture();
        EXPECT_TRUE(near(pixelAt(img, 120, 95), c.topRight ? kRed : kBlack));
        EXPECT_TRUE(near(pixelAt(img, 80, 95), c.topLeft ? kRed : kBlack));
        EXPECT_TRUE(near(pixelAt(img, 80, 55), c.bottomLeft ? kRed : kBlack));
        EXPECT_TRUE(near(pixelAt(img, 120, 55), c.bottomRight ? kRed : kBlack));
    }
}

// A single red particle is drawn over a blue layer. Opaque red replaces the blue under normal
// blending, whereas additive blending sums the two to (255, 0, 255).
TEST_F(RendererTest, ParticlesAreTexturedQuadsInTheirColourAddedWhereAsked) {
    for (bool additive : {false, true}) {
        SCOPED_TRACE(additive ? "additive" : "normal blending");
        scene_->removeAllChildren();
        scene_->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 200, 150));
        ParticleSystem* p = ParticleSystem::createWithTotalParticles(1);
        p->setTexture(TextureCache::getInstance()->addImage("white.png"));
        // A life far longer than the two frames stepped, with equal start and end values for size
        // and colour, keeps the particle from fading, shrinking or dying before the capture.
        p->setLife(10);
        p->setEmissionRate(100);
        p->setStartSize(30);
        p->setEndSize(ParticleSystem::kStartSizeEqualToEndSize);
        p->setStartColor(Color4F(1, 0, 0, 1));
        p->setEndColor(Color4F(1, 0, 0, 1));
        p->setBlendAdditive(additive);
        p->setPosition(100, 75);
        scene_->addChild(p);
        // Particles are born as time passes, so frames must be stepped once the system is in the
        // scene. The limit of one particle holds however many the rate would allow.
        testsupport::stepFrames(2);
        ASSERT_EQ(p->getParticleCount(), 1);
        Image img = capture();
        EXPECT_TRUE(near(pixelAt(img, 100, 75), additive ? Rgba{255, 0, 255, 255} : kRed));
        // A size of 30 reaches 15 from the centre, so the quad covers x 85 to 115 and y 60 to 90.
        // This point is near its corner, and the next, at x 120, is just outside and must stay
        // blue.
        EXPECT_TRUE(near(pixelAt(img, 110, 85), additive ? Rgba{255, 0, 255, 255} : kRed));
        EXPECT_TRUE(near(pixelAt(img, 120, 75), kBlue));
    }
}

TEST_F(RendererTest, TheDesignResolutionAndViewportFollowTheView) {
    struct Case {
        const char* name;
        Size frame;
        ResolutionPolicy policy;
        // Worked out from the scale of each case. Doubled, the sprite covers 80 to 120 both ways.
        // In the 400 x 200 frame the scale is 200 / 150 = 1.33 and the picture 266.7 wide, leaving
        // 66.7 on each side: the sprite's centre is at x 133.3, and x 60 lies in the left margin.
        // Exact fit scales by 2 across and 1 up, so the sprite covers x 80 to 120 and y 40 to 60.
        Vec2 redAt, blackAt;  // frame pixels from the bottom-left
    };
    // a red sprite of 20 x 20 centred at design (50, 50) of a 200 x 150 design
    const std::vector<Case> cases = {
        {"doubled", Size(400, 300), ResolutionPolicy::SHOW_ALL, Vec2(119, 119), Vec2(125, 119)},
        {"shown whole in a wider frame", Size(400, 200), ResolutionPolicy::SHOW_ALL, Vec2(66.7f + 66, 66),
         Vec2(60, 66)},
        {"exact fit", Size(400, 150), ResolutionPolicy::EXACT_FIT, Vec2(119, 59), Vec2(79, 59)},
    };
    Sprite* s = spriteAt("red.png", 50, 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame size goes first, because the policy derives the scale and the viewport from
        // it.
        view()->setFrameSize(c.frame.width, c.frame.height);
        view()->setDesignResolutionSize(200, 150, c.policy);
        Image img = capture();
        EXPECT_EQ(img.getWidth(), static_cast<int>(c.frame.width));
        EXPECT_EQ(img.getHeight(), static_cast<int>(c.frame.height));
        EXPECT_TRUE(near(pixelAt(img, c.redAt.x, c.redAt.y), kRed));
        EXPECT_TRUE(near(pixelAt(img, c.blackAt.x, c.blackAt.y), kBlack));
    }
    // outside the viewport nothing shows, even a node placed there
    view()->setFrameSize(400, 200);
    view()->setDesignResolutionSize(200, 150, ResolutionPolicy::SHOW_ALL);
    // At scale 1.33 with a margin of 66.7, a sprite centred at design x -20 would cover frame x
    // 26.7 to 53.3. The probe at x 50 would find it there if drawing were not cut off at the
    // viewport.
    s->setPosition(-20, 50);
    EXPECT_TRUE(near(pixelAt(capture(), 50, 66), kBlack));
}

TEST_F(RendererTest, ARenderTexturesVisitDrawsIntoItAndItsSpriteShowsItUpright) {
    RenderTexture* rt = RenderTexture::create(40, 30);
    ASSERT_NE(rt, nullptr);
    Sprite* mark = Sprite::create("marker.png");
    mark->setAnchorPoint(Vec2(0, 0));
    mark->setPosition(0, 0);
    // The sprite has no parent to hold it, so the test keeps its own reference while drawing and
    // releases it after the last visit.
    mark->retain();
    // Visits between this call and end() draw into the canvas, which starts out blue. Where the
    // marker does not reach, as at (30, 20), the blue must remain.
    rt->beginWithClear(0, 0, 1, 1);
    mark->visit();
    rt->end();
    mark->visit();  // after the end: draws nowhere
    mark->release();
    std::unique_ptr<Image> own = rt->newImage();
    // The canvas is read on its own first, so a failure here points to drawing into it and a
    // failure further down points to showing it in the scene.
    EXPECT_TRUE(near(pixelAt(*own, 2, 8), kGreen));
    EXPECT_TRUE(near(pixelAt(*own, 18, 2), kRed));
    EXPECT_TRUE(near(pixelAt(*own, 30, 20), kBlue));
    // shown in the scene: the canvas the right way up
    rt->setPosition(100, 75);
    scene_->addChild(rt);
    Image img = capture();
    // The 40 x 30 canvas is centred at (100, 75), so its lower left corner is at (80, 60), and the
    // canvas points used above are repeated with that offset. Upside down, the green mark would
    // not be at its height of 8.
    EXPECT_TRUE(near(pixelAt(img, 80 + 2, 60 + 8), kGreen));
    EXPECT_TRUE(near(pixelAt(img, 80 + 18, 60 + 2), kRed));
    EXPECT_TRUE(near(pixelAt(img, 80 + 30, 60 + 20), kBlue));
}

TEST_F(RendererTest, ScreenCaptureSavesPngOrJpegByTheFilesExtension) {
    spriteAt("red.png", 100, 75);
    for (const char* name : {"shot.png", "shot.jpg"}) {
        SCOPED_TRACE(name);
        bool reported = false;
        std::string reportedPath;
        EXPECT_TRUE(utils::captureScreen(
            [&](bool ok, const std::string& path) {
                reported = ok;
                reportedPath = path;
            },
            name));
        // No frame is stepped in between, so the callback has to run before captureScreen()
        // returns. That also makes it sound to capture these locals by reference.
        EXPECT_TRUE(reported);
        EXPECT_EQ(reportedPath, writable_ + name);
        std::ifstream in(reportedPath, std::ios::binary);
        // Zeros stay in place if the file cannot be read, and they match neither format. JPEG data
        // begins with FF D8 and PNG data with 89 and the letter P.
        unsigned char magic[2] = {0, 0};
        in.read(reinterpret_cast<char*>(magic), 2);
        bool jpeg = std::string(name).find(".jpg") != std::string::npos;
        EXPECT_EQ(magic[0], jpeg ? 0xFF : 0x89);
        EXPECT_EQ(magic[1], jpeg ? 0xD8 : 'P');
        Image saved;
        ASSERT_TRUE(saved.initWithImageFile(reportedPath));
        // PNG is lossless, so the colour must come back exactly. JPEG may shift it, hence the
        // tolerance of 24.
        EXPECT_TRUE(near(pixelAt(saved, 100, 75), kRed, jpeg ? 24 : 0));
    }
    // A path whose directory does not exist must be reported through the return value, and a null
    // callback must be accepted.
    EXPECT_FALSE(utils::captureScreen(nullptr, "no/such/dir/shot.png"));
    // The reset comes after the captures that should succeed, because from here on a capture is
    // expected to fail.
    Director::getInstance()->reset();
    // It starts as true so that the final check proves the callback was called with false, rather
    // than not called at all.
    bool reported = true;
    EXPECT_FALSE(utils::captureScreen([&](bool ok, const std::string&) { reported = ok; }, "none.png"));
    EXPECT_FALSE(reported);
}

TEST_F(RendererTest, WidgetsShowTheirStateAndScrollViewsClipToTheirSize) {
    ui::Button* b = ui::Button::create("red.png", "white.png");
    b->setPosition(Vec2(40, 40));
    scene_->addChild(b);
    ui::LoadingBar* bar = ui::LoadingBar::create("white.png", 50);
    bar->setScale(2);
    bar->setPosition(Vec2(150, 40));
    scene_->addChild(bar);
    // This local hides the fixture's view() for the rest of the test, so the view's size cannot be
    // changed by that name below this line.
    ui::ScrollView* view = ui::ScrollView::create();
    view->setContentSize(Size(50, 50));
    view->setPosition(Vec2(100, 90));
    // The layer is far larger than the scroll view: unclipped it would cover x 100 to 300 and y 90
    // to 290. The view shows only x 100 to 150 and y 90 to 140, so the probes at (160, 115) and
    // (125, 145) find blue if clipping fails.
    view->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 200, 200));
    scene_->addChild(view);

    Image img = capture();
    EXPECT_TRUE(near(pixelAt(img, 40, 40), kRed));
    // The first picture was taken before this change, so it still shows the button's normal state.
    // Only the check right after needs a new capture; the later ones read the first picture again.
    b->setHighlighted(true);
    EXPECT_TRUE(near(pixelAt(capture(), 40, 40), kWhite));
    // At 50 % the loading bar shows its left half, so 5 left of its centre at x 150 is white and 5
    // right of it is the black background.
    EXPECT_TRUE(near(pixelAt(img, 145, 40), kWhite));
    EXPECT_TRUE(near(pixelAt(img, 155, 40), kBlack));
    EXPECT_TRUE(near(pixelAt(img, 125, 115), kBlue));
    EXPECT_TRUE(near(pixelAt(img, 160, 115), kBlack));
    EXPECT_TRUE(near(pixelAt(img, 125, 145), kBlack));
}

// Two probes, 20 left and right of the middle, read which part of a widget lies on top. A slider
// at 50 % shows its white progress bar over the left half of the red bar, while a check box shows
// one colour on both sides: white from its mark when selected, red from its background when not.
TEST_F(RendererTest, SlidersAndCheckBoxesShowTheirParts) {
    struct Case {
        const char* name;
        std::function<ui::Widget*()> make;
        Rgba left, right;  // 20 left and right of the middle
    };
    const std::vector<Case> cases = {
        {"slider at 50 %",
         [] {
             ui::Slider* s = ui::Slider::create();
             s->loadBarTexture("red.png");
             s->loadProgressBarTexture("white.png");
             s->setPercent(50);
             return static_cast<ui::Widget*>(s);
         },
         kWhite, kRed},
        {"check box, selected",
         [] {
             ui::CheckBox* c = ui::CheckBox::create("red.png", "", "white.png", "", "");
             c->setSelected(true);
             return static_cast<ui::Widget*>(c);
         },
         kWhite, kWhite},
        {"check box, not selected",
         [] { return static_cast<ui::Widget*>(ui::CheckBox::create("red.png", "", "white.png", "", "")); },
         kRed, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildren();
        ui::Widget* w = c.make();
        // At scale 4 the 20 x 20 picture covers x 60 to 140, so the probes at 80 and 120 fall
        // inside the widget and the one at 150 on the black beside it.
        w->setScale(4);
        w->setPosition(Vec2(100, 75));
        scene_->addChild(w);
        Image img = capture();
        EXPECT_TRUE(near(pixelAt(img, 80, 75), c.left));
        EXPECT_TRUE(near(pixelAt(img, 120, 75), c.right));
        EXPECT_TRUE(near(pixelAt(img, 150, 75), kBlack));
    }
}

}  // namespace
