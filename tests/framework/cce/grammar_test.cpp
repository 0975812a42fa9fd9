// The attribute grammar and the node elements, as tables of attribute texts and node state.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cmath>
#include <functional>

#include "engine/ClippingNode.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/LayerColor.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/ParticleSystem.h"
#include "engine/ProgressTimer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCELayoutGrammar.h"
#include "framework/cce/CCEReader.h"
#include "tests/framework/cce/LayoutTestSupport.h"

using cce::CCEReader;
using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

// Feeds short layout texts to CCEReader and checks the nodes that come out, pinning down how
// attribute text turns into positions, sizes, colours, images and parent links. Tests go through
// readText, which stores the text as a layout file, reads it with a new reader and keeps reader
// and root in the fixture, so nodes can be looked up by name afterwards; a few call the cce helper
// functions directly. Image, font and plist files must be written before the layout that names
// them is read. The GL view and the default menu item font are shared between tests, so tests that
// change them set them again afterwards.
class GrammarTest : public LayoutTest {
  protected:
    // Reads a layout given as text; the reader stays alive for the test.
    CCEReader* readText(const std::string& xml) {
        // The same file name is written on each call, so a test can read many layouts in a row.
        // The members then let go of the earlier reader and root, so fetch nodes again by name
        // after another readText instead of keeping raw pointers from before it.
        write("t.cce", xml);
        reader_ = CCEReader::create();
        // The null first argument means that the outermost element is read without a context node.
        root_ = reader_->read(nullptr, "t.cce");
        return reader_.get();
    }
    // Owns the reader between readText and the assertions. Some tests look up nodes that have no
    // parent, so the tree under root_ alone would not be enough to find them.
    engine::RefPtr<CCEReader> reader_;
    // Held as a plain Ref, so tests cast it to Node or Scene before using it.
    engine::RefPtr<engine::Ref> root_;
};

// One row: the attributes pasted into a Node element, the content size of its context, and the
// position that must result.
struct PositionCase {
    const char* attrs;
    float ctxW, ctxH;
    Vec2 expected;
};

// Right and Top count inward from the far edge, Left and Bottom outward from zero, and Center from
// the middle. Edges and middles are cut to whole numbers: width 400.7 with RightTop and 20 gives
// 400 - 20 = 380, and height 301 with LeftCenter and 5 gives 150 + 5 = 155. Percent scales the
// offset by the context size, and values above 1 are not capped: RightBottom with 5 and width 200
// gives 200 - 1000 = -800. An unknown type such as Middle leaves the offsets as they are.
TEST_F(GrammarTest, PositionsPerTypeAndUnit) {
    const PositionCase cases[] = {
        {R"(positionType="RightTop" positionX="20" positionY="30")", 400.7f, 300, {380, 270}},
        {R"(positionType="Center" positionUnit="Percent" positionX="0.25" positionY="0")",
         401,
         300,
         {300.25f, 150}},
        {R"(positionUnit="Percent" positionX="0.5" positionY="0.5")", 200, 300, {100, 150}},
        {R"(positionX="7.5" positionY="-3")", 200, 300, {7.5f, -3}},
        {R"(positionType="LeftTop" positionX="5" positionY="5")", 200, 300, {5, 295}},
        {R"(positionType="LeftCenter" positionX="5" positionY="5")", 200, 301, {5, 155}},
        {R"(positionType="LeftBottom" positionX="5" positionY="5")", 200, 300, {5, 5}},
        {R"(positionType="CenterTop" positionX="5" positionY="5")", 201, 300, {105, 295}},
        {R"(positionType="CenterBottom" positionX="5" positionY="5")", 200, 300, {105, 5}},
        {R"(positionType="RightCenter" positionX="5" positionY="5")", 200, 300, {195, 155}},
        {R"(positionType="RightBottom" positionX="5" positionUnit="Percent" positionY="0.1")",
         200,
         300,
         {-800, 30}},
        {R"(positionType="Middle" positionX="5" positionY="6")", 200, 300, {5, 6}},
    };
    for (const PositionCase& c : cases) {
        tinyxml2::XMLDocument doc;
        doc.Parse((std::string("<Node ") + c.attrs + "/>").c_str());
        const tinyxml2::XMLElement* e = doc.RootElement();
        Node* ctx = Node::create();
        ctx->setContentSize(Size(c.ctxW, c.ctxH));
        // The raw number is passed next to the element because the helpers take the type and unit
        // from the element itself. For the Center row, 401 / 2 is cut to 200 and 0.25 * 401 adds
        // 100.25, giving 300.25, so the percentage part keeps its fraction.
        Vec2 got(cce::getPositionXValue(ctx, *e, e->FloatAttribute("positionX")),
                 cce::getPositionYValue(ctx, *e, e->FloatAttribute("positionY")));
        // A tolerance is used because percentage offsets are float products, such as 0.1 * 300.
        EXPECT_NEAR(got.x, c.expected.x, 1e-3) << c.attrs;
        EXPECT_NEAR(got.y, c.expected.y, 1e-3) << c.attrs;
    }
}

TEST_F(GrammarTest, PositionsWithoutAContextUseTheWindowAndVisibleOrigin) {
    auto* view = engine::Director::getInstance()->getOpenGLView();
    // The frame is made taller than the design size under NO_BORDER so that the two differ in
    // shape, which affects the visible origin.
    view->setFrameSize(1334, 800);
    view->setDesignResolutionSize(1334, 750, engine::ResolutionPolicy::NO_BORDER);
    // Origin and window size are taken while this view setup is active, because the layout is read
    // under it and the expected values must match that moment.
    Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
    Size win = engine::Director::getInstance()->getWinSize();
    readText(R"(<Node><Node name="a" positionType="RightTop" positionX="10" positionY="10"/>
        <Node name="v" positionType="VisibleOrigin" positionX="1" positionY="2"/></Node>)");
    // The usual view is put back before the first ASSERT, since a failing ASSERT leaves the test
    // at once and would carry the changed view into later tests.
    view->setFrameSize(1334, 750);
    view->setDesignResolutionSize(1334, 750, engine::ResolutionPolicy::UNKNOWN);
    Node* top = reader_->getNode("a");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(reader_->getNode("v")->getPosition(), Vec2(1 + origin.x, 2 + origin.y));
    // "a" sits in the root node, whose size is zero
    EXPECT_EQ(top->getPosition(), Vec2(-10, -10));
    tinyxml2::XMLDocument doc;
    doc.Parse(R"(<Node positionType="RightTop"/>)");
    // With a null context the window width takes the place of the parent width, so RightTop with
    // 10 means 10 in from the right window edge. The design width is 1334 both before and after
    // the view was reset, so the value read earlier still applies.
    EXPECT_FLOAT_EQ(cce::getPositionXValue(nullptr, *doc.RootElement(), 10), std::trunc(win.width) - 10);
}

// One row: the size attributes of the inner node and the content size it must end up with.
struct SizeCase {
    const char* attrs;
    Size expected;
};

// A percentage is taken of the parent, here 333 x 200, and cut to a whole number: 0.5 * 333 =
// 166.5 gives 166. Plain values are cut too, so 12.9 x 3.99 becomes 12 x 3. VisiblePercent uses
// the visible size in place of the parent, and an unknown sizeType counts as plain units. Zero,
// negative and non-numeric values leave the new node at zero, as does an attribute that is left
// out.
TEST_F(GrammarTest, SizesOnlyForPositiveValues) {
    Size visible = engine::Director::getInstance()->getVisibleSize();
    const SizeCase cases[] = {
        {R"(width="0.5" sizeType="Percent")", {166, 0}},
        {R"(width="0.5" height="0.25" sizeType="Percent")", {166, 50}},
        {R"(width="-10")", {0, 0}},
        {R"(width="0" height="0")", {0, 0}},
        {R"(width="12.9" height="3.99")", {12, 3}},
        {R"(width="0.5" sizeType="VisiblePercent")", {std::trunc(visible.width / 2), 0}},
        {R"(width="2" sizeType="Other")", {2, 0}},
        {R"(width="banana")", {0, 0}},
    };
    for (const SizeCase& c : cases) {
        readText(std::string(R"(<Node width="333" height="200"><Node name="m" )") + c.attrs + "/></Node>");
        Node* n = reader_->getNode("m");
        ASSERT_NE(n, nullptr) << c.attrs;
        EXPECT_EQ(n->getContentSize(), c.expected) << c.attrs;
    }
}

// One row: the colour text with the colour and opacity the node must show after reading.
struct ColourCase {
    const char* color;
    engine::Color3B rgb;
    uint8_t opacity;
};

// Only the length and the hex digits matter. Nine characters hold alpha first, so #80FF0000 is red
// with opacity 0x80 = 128; seven hold colour alone and leave the opacity at 255. The first
// character is not compared with '#', which is why x12ab34 works. Digits that are not hex count as
// zero, so #zz0000 is black, while a text of another length, such as the eight characters of
// #FF00000, leaves the node white.
TEST_F(GrammarTest, ColoursAndOpacity) {
    const ColourCase cases[] = {
        {"#80FF0000", {255, 0, 0}, 128}, {"#00ff00", {0, 255, 0}, 255},
        {"#0000Ff", {0, 0, 255}, 255},   {"red", {255, 255, 255}, 255},
        {"", {255, 255, 255}, 255},      {"x12ab34", {0x12, 0xab, 0x34}, 255},
        {"#zz0000", {0, 0, 0}, 255},     {"#FF00000", {255, 255, 255}, 255},
    };
    for (const ColourCase& c : cases) {
        readText(std::string(R"(<Node name="n" color=")") + c.color + R"("/>)");
        Node* n = reader_->getNode("n");
        EXPECT_EQ(n->getColor(), c.rgb) << c.color;
        EXPECT_EQ(n->getOpacity(), c.opacity) << c.color;
    }
    // Opacity loses its fraction and then wraps to eight bits instead of being clamped: 300 - 256
    // = 44, and -1 becomes 255. Text that is no number, nan and values far out of range give 0,
    // which makes the node fully transparent.
    struct {
        const char* text;
        uint8_t opacity;
    } opacities[] = {{"300", 44}, {"255.9", 255}, {"-1", 255}, {"12", 12}, {"1e30", 0}, {"nan", 0}, {"x", 0}};
    for (auto& o : opacities) {
        readText(std::string(R"(<Node name="n" opacity=")") + o.text + R"("/>)");
        EXPECT_EQ(reader_->getNode("n")->getOpacity(), o.opacity) << o.text;
    }
    // Here the alpha goes into the result as a fraction, and a null or unusable text gives opaque
    // black, unlike a node's color attribute, which leaves white in place.
    EXPECT_EQ(cce::getColor4F("#FF808080"), engine::Color4F(128 / 255.f, 128 / 255.f, 128 / 255.f, 1));
    EXPECT_EQ(cce::getColor4F("#808080"), engine::Color4F(128 / 255.f, 128 / 255.f, 128 / 255.f, 1));
    EXPECT_EQ(cce::getColor4F(nullptr), engine::Color4F(0, 0, 0, 1));
    EXPECT_EQ(cce::getColor4F("grey"), engine::Color4F(0, 0, 0, 1));
}

TEST_F(GrammarTest, CommonNodeAttributes) {
    readText(R"(<Node name="n" tag="12" visible="false" zorder="-3" scaleX="2" scaleY="0.5" rotation="45"
        anchorPointX="0.25" anchorPointY="1" ignored="x"/>)");
    Node* n = reader_->getNode("n");
    EXPECT_EQ(n->getName(), "n");
    EXPECT_EQ(n->getTag(), 12);
    // The tag is also a lookup key in the reader, so the node must be found by it and not merely
    // carry it.
    EXPECT_EQ(reader_->getRefByTag(12), n);
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(n->getLocalZOrder(), -3);
    EXPECT_EQ(n->getScaleX(), 2);
    EXPECT_EQ(n->getScaleY(), 0.5f);
    EXPECT_EQ(n->getRotation(), 45);
    EXPECT_EQ(n->getAnchorPoint(), Vec2(0.25f, 1));
    // one anchor coordinate keeps the other
    readText(R"(<Sprite name="s" anchorPointY="0"/>)");
    // A sprite starts with its anchor at (0.5, 0.5), so setting only y to 0 must leave x at 0.5.
    EXPECT_EQ(reader_->getNode("s")->getAnchorPoint(), Vec2(0.5f, 0));
}

TEST_F(GrammarTest, LabelKinds) {
    copyFixture("digits.fnt");
    writePng("digits.png", 64, 64);
    writePng("cells.png", 120, 16);
    write("font.ttf", "");
    const std::string ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // a font collection is no ".ttf" file: the grammar builds no label of it
    const std::string ttc = engine::Label::getSystemFontFallback();
    ASSERT_EQ(ttc.substr(ttc.size() - 4), ".ttc");
    struct Case {
        std::string attrs;
        bool built;
        engine::Label::LabelType type;
    } cases[] = {
        {R"(text="Hi" fontSize="20")", true, engine::Label::LabelType::STRING_TEXTURE},
        {R"(text="Hi" fontSize="20" texture=")" + ttf + "\"", true, engine::Label::LabelType::TTF},
        {R"(text="Hi" texture=".ttf")", false, engine::Label::LabelType::TTF},
        {R"(text="Hi" fontSize="20" texture=")" + ttc + "\"", false, engine::Label::LabelType::TTF},
        {R"(text="10" texture="digits.fnt")", true, engine::Label::LabelType::BMFONT},
        {R"(text="12" texture="cells.png" charWidth="12" charHeight="16" firstChar="0")", true,
         engine::Label::LabelType::CHARMAP},
        {R"(text="12" texture="cells.png" charWidth="12" charHeight="16")", false,
         engine::Label::LabelType::CHARMAP},
        {R"(text="x" texture="readme.txt")", false, engine::Label::LabelType::TTF},
        {R"(text="x" texture="missing.fnt")", false, engine::Label::LabelType::BMFONT},
    };
    for (const Case& c : cases) {
        readText(R"(<Node><Label name="l" )" + c.attrs + R"(><Node name="child"/></Label></Node>)");
        engine::Label* l = reader_->getLabel("l");
        EXPECT_EQ(l != nullptr, c.built) << c.attrs;
        if (l) {
            EXPECT_EQ(l->getLabelType(), c.type) << c.attrs;
        }
        // no label: the children get no context
        EXPECT_EQ(reader_->getNode("child")->getParent() != nullptr, c.built) << c.attrs;
    }
    readText(
        R"(<Label name="l" text="abc" fontSize="24" fontName="courier" width="120" height="40" vAlign="Bottom" hAlign="Right"/>)");
    engine::Label* l = reader_->getLabel("l");
    EXPECT_EQ(l->getSystemFontName(), "courier");
    EXPECT_EQ(l->getSystemFontSize(), 24);
    EXPECT_EQ(l->getContentSize(), Size(120, 40));
    EXPECT_EQ(l->getVerticalAlignment(), engine::TextVAlignment::BOTTOM);
    EXPECT_EQ(l->getHorizontalAlignment(), engine::TextHAlignment::RIGHT);
    readText(R"(<Label name="l" text="abc" vAlign="Middle" hAlign="middle"/>)");
    EXPECT_EQ(reader_->getLabel("l")->getSystemFontName(), "arial");
    EXPECT_EQ(reader_->getLabel("l")->getVerticalAlignment(), engine::TextVAlignment::CENTER);
    EXPECT_EQ(reader_->getLabel("l")->getHorizontalAlignment(), engine::TextHAlignment::LEFT);
}

// A path such as sheet.plist/blue.png names a frame inside a sheet; other paths name an image
// file. Both src and texture accept either form. A missing frame or file is logged, and the sprite
// for the missing file still exists, without a texture.
TEST_F(GrammarTest, SpriteImagesAndSheetFrames) {
    addSheet();
    writePng("pic.png", 20, 10);
    // Must exist before the read, since the messages checked below are written while the layout is
    // read.
    engine::LogCapture log;
    readText(R"(<Node><Sprite name="frame" texture="sheet.plist/blue.png"/><Sprite name="file" src="pic.png"/>
        <Sprite name="noFrame" src="sheet.plist/green.png"/><Sprite name="noFile" texture="missing.png"/>
        <Sprite name="sized" src="pic.png" width="50"/><Sprite name="sizedFirst" width="50" src="pic.png"/></Node>)");
    auto* frame = reader_->getSprite("frame");
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("sheet.plist"));
    EXPECT_TRUE(
        frame->isFrameDisplayed(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("blue.png")));
    EXPECT_EQ(frame->getContentSize(), Size(6, 12));
    EXPECT_EQ(reader_->getSprite("file")->getContentSize(), Size(20, 10));
    EXPECT_TRUE(log.hasLine("Can't find texture sheet.plist/green.png"));
    EXPECT_TRUE(log.hasLine("can't find sprite missing.png"));
    EXPECT_EQ(reader_->getSprite("noFile")->getTexture(), nullptr);
    // Attributes are applied in the order they are written. A width after src changes the 20 x 10
    // image to 50 x 10, while a width before src is overwritten when the image sets its own size.
    EXPECT_EQ(reader_->getSprite("sized")->getContentSize(), Size(50, 10));  // document order
    EXPECT_EQ(reader_->getSprite("sizedFirst")->getContentSize(), Size(20, 10));
    EXPECT_TRUE(cce::isPlist("a.plist/b.png"));
    // Some name is needed before the .plist ending for the path to count as a sheet.
    EXPECT_FALSE(cce::isPlist(".plist/b.png"));
    EXPECT_EQ(cce::getTextureName("ui/a.plist/b.png"), "ui/a.plist");
    EXPECT_EQ(cce::getFrameName("ui/a.plist/b.png"), "b.png");
}

// A preferred size that is left out or not positive keeps the image's own value: setting only
// width 100 on red.png leaves its height at 6, and -4 leaves pic.png at 30 x 12. Percent works on
// the parent, so half of 400 x 100 is 200 x 50.
TEST_F(GrammarTest, Scale9SpritePreferredSize) {
    addSheet();
    writePng("pic.png", 30, 12);
    readText(
        R"(<Node width="400" height="100"><Scale9Sprite name="a" src="sheet.plist/red.png" preferredWidth="100"/>
        <Scale9Sprite name="b" texture="pic.png" preferredWidth="0.5" preferredHeight="0.5" sizeType="Percent"/>
        <Scale9Sprite name="c" texture="pic.png" preferredHeight="-4"/></Node>)");
    auto* a = dynamic_cast<engine::Scale9Sprite*>(reader_->getNode("a"));
    EXPECT_EQ(a->getPreferredSize(), Size(100, 6));
    EXPECT_EQ(a->getCapInsets(), engine::Rect::ZERO);
    EXPECT_EQ(reader_->getNode("b")->getContentSize(), Size(200, 50));
    EXPECT_EQ(reader_->getNode("c")->getContentSize(), Size(30, 12));
}

TEST_F(GrammarTest, LayersMenusAndItems) {
    writePng("btn.png", 40, 20);
    writePng("cells.png", 120, 16);
    readText(R"(<Scene><Layer name="layer" touchEnabled="true" keyboardEnabled="true"/>
        <LayerColor name="color" color="#40102030" width="100"/>
        <LayerGradient name="grad" startColor="#FF0000" endColor="#0000FF" vectorX="1" vectorY="0.5"/>
        <Menu name="menu" touchEnabled="false">
            <MenuItemImage name="img" normalTexture="btn.png" selectedTexture="btn.png" disabledTexture="missing.png"/>
            <MenuItemFont name="font1" text="one" fontName="serif" fontSize="18"/>
            <MenuItemFont name="font2" text="two"/>
            <MenuItemAtlasFont name="atlas" text="42" texture="cells.png" charWidth="12" charHeight="16" firstChar="48"/>
            <MenuItemLabel name="label" text="L"/>
            <MenuItemToggle name="toggle"><MenuItemFont text="on"/><Sprite name="ignored"/><MenuItemFont text="off"/></MenuItemToggle>
        </Menu></Scene>)");
    auto* layer = dynamic_cast<engine::Layer*>(reader_->getNode("layer"));
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_TRUE(layer->isKeyboardEnabled());
    auto* color = dynamic_cast<engine::LayerColor*>(reader_->getNode("color"));
    EXPECT_EQ(color->getColor(), engine::Color3B(0x10, 0x20, 0x30));
    // The leading 0x40 of the eight-digit colour becomes the layer's opacity, and the other three
    // bytes its colour.
    EXPECT_EQ(color->getOpacity(), 0x40);
    EXPECT_EQ(color->getContentSize().width, 100);
    auto* grad = dynamic_cast<engine::LayerGradient*>(reader_->getNode("grad"));
    EXPECT_EQ(grad->getStartColor(), engine::Color3B(255, 0, 0));
    EXPECT_EQ(grad->getEndColor(), engine::Color3B(0, 0, 255));
    EXPECT_EQ(grad->getVector(), Vec2(1, 0.5f));
    auto* menu = dynamic_cast<engine::Menu*>(reader_->getNode("menu"));
    EXPECT_FALSE(menu->isTouchEnabled());
    auto* img = dynamic_cast<engine::MenuItemImage*>(reader_->getNode("img"));
    EXPECT_EQ(img->getContentSize(), Size(40, 20));
    EXPECT_NE(img->getSelectedImage(), nullptr);
    // A state image that cannot be loaded stays null, and the item is still built with its other
    // images.
    EXPECT_EQ(img->getDisabledImage(), nullptr);
    // font and size of a font item change the defaults for later items only
    auto* f1 = dynamic_cast<engine::MenuItemFont*>(reader_->getNode("font1"));
    auto* f2 = dynamic_cast<engine::MenuItemFont*>(reader_->getNode("font2"));
    EXPECT_NE(f1->getFontNameObj(), "serif");
    EXPECT_EQ(f2->getFontNameObj(), "serif");
    EXPECT_EQ(f2->getFontSizeObj(), 18);
    // The font defaults are static and were changed by font1, so they are set again here to keep
    // items in later tests from picking up serif at 18.
    engine::MenuItemFont::setFontName("arial");
    engine::MenuItemFont::setFontSize(32);
    // Two characters of 12 units each make the width 24.
    EXPECT_EQ(reader_->getNode("atlas")->getContentSize(), Size(24, 16));
    EXPECT_NE(reader_->getNode("label"), nullptr);
    auto* toggle = dynamic_cast<engine::MenuItemToggle*>(reader_->getNode("toggle"));
    // Only menu items become choices of a toggle. The Sprite between them is skipped entirely and
    // is not even registered under its name.
    ASSERT_EQ(toggle->getSubItems().size(), 2u);
    EXPECT_EQ(reader_->getNode("ignored"), nullptr);
    for (const char* n : {"img", "font1", "atlas", "label", "toggle"})
        EXPECT_EQ(reader_->getNode(n)->getParent(), menu) << n;
}

// Either src or type creates the system, whichever is written first, and the remaining attributes
// then adjust it. An unknown type, a missing file or neither attribute still gives a usable plain
// system instead of no node.
TEST_F(GrammarTest, ParticlesFromPresetsFilesAndAttributes) {
    copyFixture("smoke.plist");
    readText(
        R"(<Node><Particles name="fire" type="Fire" totalParticles="12.7" emitRate="3" gravityX="4" lifeVar="0.5"
            gravityY="-2" startColor="#FF0000" endColorVar="#80FFFFFF" mode="x" texture="y" positionX="5"/>
        <Particles name="file" src="smoke.plist" type="Sun"/><Particles name="missing" src="missing.plist"/>
        <Particles name="other" type="Volcano"/><Particles name="none" startSize="9"/></Node>)");
    auto* fire = dynamic_cast<engine::ParticleSystem*>(reader_->getNode("fire"));
    ASSERT_NE(fire, nullptr);
    EXPECT_STREQ(fire->kindName(), "ParticleFire");
    // Particle counts are cut, not rounded: 12.7 gives 12.
    EXPECT_EQ(fire->getTotalParticles(), 12);
    EXPECT_EQ(fire->getEmissionRate(), 3);
    EXPECT_EQ(fire->getLifeVar(), 0.5f);
    // Each gravity attribute changes one axis and keeps the other, even with unrelated attributes
    // between them.
    EXPECT_EQ(fire->getGravity(), Vec2(4, -2));
    EXPECT_EQ(fire->getStartColor(), engine::Color4F(1, 0, 0, 1));
    EXPECT_NEAR(fire->getEndColorVar().a, 128 / 255.f, 1e-6);
    EXPECT_EQ(fire->getPositionX(), 5);
    auto* file = dynamic_cast<engine::ParticleSystem*>(reader_->getNode("file"));
    // The 40 comes from smoke.plist; the later type="Sun" does not replace the loaded system.
    EXPECT_EQ(file->getTotalParticles(), 40);  // "src" came first
    EXPECT_EQ(dynamic_cast<engine::ParticleSystem*>(reader_->getNode("missing"))->getTotalParticles(), 0);
    EXPECT_STREQ(reader_->getNode("other")->kindName(), "ParticleSystem");
    EXPECT_EQ(dynamic_cast<engine::ParticleSystem*>(reader_->getNode("none"))->getStartSize(), 9);
}

TEST_F(GrammarTest, ClippingAndDrawing) {
    engine::LogCapture log;
    readText(R"(<Node name="root"><ClippingNode name="clip" alphaThreshold="0.5" inverted="true">
            <ClippingStencil name="ignoredName"><DrawNode name="shape" alpha="0.3"><DrawDot positionX="1" positionY="2" radius="3"/></DrawNode></ClippingStencil>
        </ClippingNode>
        <ClippingStencil><Node name="keeps"/></ClippingStencil>
        <DrawNode name="d">
            <DrawLine fromX="0" fromY="0" toX="10" toY="5" color="#FF808080"/>
            <DrawRect fromX="1" fromY="2" toX="3" toY="4"/>
            <DrawCircle positionX="5" positionY="6" radius="7" angle="0" segments="6" linceToCenter="true" scaleX="1" scaleY="2" color="#00FF00"/>
            <DrawSegment fromX="0" fromY="0" toX="1" toY="1" radius="2"/>
            <DrawPoint positionX="3" positionY="3" pointSize="4"/>
            <Node name="inDraw"/>
        </DrawNode>
        <DrawLine fromX="0"><Node name="afterStray"/></DrawLine></Node>)");
    auto* clip = dynamic_cast<engine::ClippingNode*>(reader_->getNode("clip"));
    EXPECT_EQ(clip->getAlphaThreshold(), 0.5f);
    EXPECT_TRUE(clip->isInverted());
    ASSERT_NE(clip->getStencil(), nullptr);
    // The stencil is held apart from the children, so a clipping node with only a stencil has
    // none. The shape hangs under the stencil node, and the name on the ClippingStencil element is
    // not registered.
    EXPECT_EQ(clip->getChildrenCount(), 0u);
    EXPECT_EQ(reader_->getNode("shape")->getParent(), clip->getStencil());
    EXPECT_EQ(reader_->getNode("ignoredName"), nullptr);
    // A ClippingStencil outside a ClippingNode makes no node of its own, so its children join the
    // node around it. The stray DrawLine at the end behaves the same way.
    EXPECT_EQ(reader_->getNode("keeps")->getParent(), reader_->getNode("root"));
    EXPECT_TRUE(log.hasLine("parseDrawNode"));
    auto* d = dynamic_cast<engine::DrawNode*>(reader_->getNode("d"));
    EXPECT_EQ(d->getLineWidth(), 2);
    const auto& p = d->getPrimitives();
    // Draw elements become primitives in document order, which the indexes below rely on. The
    // nested Node is no primitive but an ordinary child, so the count is five, and ASSERT stops
    // the test before a short list could be indexed.
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[0].kind, engine::DrawNode::Kind::LINE);
    EXPECT_NEAR(p[0].color.r, 0.502, 1e-3);
    EXPECT_EQ(p[0].color.a, 1);
    EXPECT_EQ(p[1].color, engine::Color4F(0, 0, 0, 1));  // the default colour
    EXPECT_EQ(p[2].kind, engine::DrawNode::Kind::CIRCLE);
    EXPECT_TRUE(p[2].lineToCenter);
    EXPECT_EQ(p[2].segments, 6);
    EXPECT_EQ(p[2].scaleY, 2);
    EXPECT_EQ(p[3].radius, 2);
    EXPECT_EQ(p[4].pointSize, 4);
    EXPECT_EQ(reader_->getNode("inDraw")->getParent(), d);
    EXPECT_EQ(reader_->getNode("afterStray")->getParent(), reader_->getNode("root"));
}

// Midpoint and change rate are set one axis at a time and keep the default of the other:
// midpointX="0" leaves y at 0.5, and barChangeRateY="0" leaves x at 1. Percentages above 100 are
// clamped, so 250 gives 100.
TEST_F(GrammarTest, ProgressTimers) {
    readText(
        R"(<Node><ProgressTimer name="bar" type="Bar" percentage="40" midpointX="0" barChangeRateY="0" reverseDirection="true"/>
        <ProgressTimer name="radial" type="Radial" percentage="250" midpointY="0.2"/></Node>)");
    auto* bar = dynamic_cast<engine::ProgressTimer*>(reader_->getNode("bar"));
    EXPECT_EQ(bar->getType(), engine::ProgressTimer::Type::BAR);
    EXPECT_EQ(bar->getPercentage(), 40);
    EXPECT_EQ(bar->getMidpoint(), Vec2(0, 0.5f));
    EXPECT_EQ(bar->getBarChangeRate(), Vec2(1, 0));
    EXPECT_TRUE(bar->isReverseDirection());
    auto* radial = dynamic_cast<engine::ProgressTimer*>(reader_->getNode("radial"));
    EXPECT_EQ(radial->getType(), engine::ProgressTimer::Type::RADIAL);
    EXPECT_EQ(radial->getPercentage(), 100);
    EXPECT_EQ(radial->getMidpoint(), Vec2(0.5f, 0.2f));
}

TEST_F(GrammarTest, SceneSetsTheDesignResolution) {
    auto* view = engine::Director::getInstance()->getOpenGLView();
    view->setFrameSize(1334, 750);
    // Policy names are matched by case. The lower-case row comes after SHOW_ALL, so it also shows
    // that an unknown name sets UNKNOWN and does not keep the policy of the scene before it.
    struct {
        const char* policy;
        engine::ResolutionPolicy expected;
    } cases[] = {{"FIXED_WIDTH", engine::ResolutionPolicy::FIXED_WIDTH},
                 {"EXACT_FIT", engine::ResolutionPolicy::EXACT_FIT},
                 {"SHOW_ALL", engine::ResolutionPolicy::SHOW_ALL},
                 {"fixed_width", engine::ResolutionPolicy::UNKNOWN}};
    for (auto& c : cases) {
        readText(
            std::string(
                R"(<Scene name="s" resolutionPolicyEnable="true" designWidth="1334" designHeight="750" resolutionPolicy=")") +
            c.policy + R"("/>)");
        EXPECT_EQ(view->getResolutionPolicy(), c.expected) << c.policy;
        ASSERT_NE(dynamic_cast<engine::Scene*>(root_.get()), nullptr);
    }
    readText(
        R"(<Scene resolutionPolicyEnable="true" designWidth="1334" designHeight="750" resolutionPolicy="FIXED_WIDTH"/>)");
    EXPECT_EQ(view->getDesignResolutionSize(), Size(1334, 750));
    EXPECT_EQ(dynamic_cast<Node*>(root_.get())->getContentSize(), Size(1334, 750));
    readText(R"(<Scene physicsWorld="true" physicsDebug="All"/>)");
    EXPECT_NE(dynamic_cast<engine::Scene*>(root_.get())->getPhysicsWorld(), nullptr);
    readText(R"(<Scene/>)");
    EXPECT_EQ(dynamic_cast<engine::Scene*>(root_.get())->getPhysicsWorld(), nullptr);
    // The view outlives this test, so the policy is set back to UNKNOWN for the tests that follow.
    view->setDesignResolutionSize(1334, 750, engine::ResolutionPolicy::UNKNOWN);
}

// The width is the number of characters times charWidth: 3 * 12 = 36. Without a texture no node is
// made and its child stays without a parent. The third element uses a cell width close to the int
// limit, and its single character must give 2e9 unchanged.
TEST_F(GrammarTest, LabelAtlasElement) {
    writePng("cells.png", 120, 16);
    readText(
        R"(<Node><LabelAtlas name="a" text="123" texture="cells.png" charWidth="12" charHeight="16" firstChar="48"/>
        <LabelAtlas name="b" text="1"><Node name="orphan"/></LabelAtlas>
        <LabelAtlas name="c" text="1" texture="cells.png" charWidth="2000000000" charHeight="16" firstChar="48"/></Node>)");
    auto* a = dynamic_cast<engine::LabelAtlas*>(reader_->getNode("a"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getContentSize(), Size(36, 16));
    EXPECT_EQ(a->getStartChar(), 48);
    EXPECT_EQ(reader_->getNode("b"), nullptr);
    EXPECT_EQ(reader_->getNode("orphan")->getParent(), nullptr);
    EXPECT_EQ(reader_->getNode("c")->getContentSize().width, 2e9f);
}

// Uses numbers outside the float range (1e39) and the int range (99999999999), nan, negative
// sizes, huge counts, and sheet paths with an empty sheet or frame name. No resulting value is
// checked, only that reading and running complete.
TEST_F(GrammarTest, HostileValuesDoNotCrash) {
    readText(
        R"(<Node width="1e39" height="-1e39" positionX="1e39" positionY="nan" opacity="-1e39" scaleX="inf" tag="99999999999"
        zorder="-99999999999" rotation="1e39">
        <Label text="x" fontSize="1e30"/><Label text="y" fontSize="-5" width="-100" height="2000000000"/>
        <DrawNode><DrawCircle segments="2147483647" radius="1e39"/><DrawCircle segments="-5"/></DrawNode>
        <Particles type="Rain" totalParticles="1e30" emitRate="1e30" life="-1"/>
        <ProgressTimer percentage="-2147483648" midpointX="nan"/>
        <Sprite texture=".plist/"/><Sprite texture="a.plist/"/><Sprite texture="/"/>
    </Node>)");
    ASSERT_NE(root_.get(), nullptr);
    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    // The tree is attached to a running scene and stepped for a few frames, because an extreme
    // value may be stored without trouble during reading and only matter once the nodes are
    // processed.
    scene->addChild(dynamic_cast<Node*>(root_.get()));
    testsupport::stepFrames(3);
}

}  // namespace
