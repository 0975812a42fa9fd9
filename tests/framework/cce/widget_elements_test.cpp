// The widget elements of layouts: tables of attribute texts and the widget states they give, and
// touches on loaded widgets reaching the listeners code attaches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SpriteFrame.h"
#include "engine/ui/UI.h"
#include "framework/cce/CCEReader.h"
#include "tests/framework/cce/LayoutTestSupport.h"

using cce::CCEReader;
using engine::Size;
using engine::Vec2;
namespace ui = engine::ui;

namespace {

// Shared by the tests below: each writes a layout as text, has it read into a widget tree, and
// then looks the widgets up by name to check their state.
class WidgetElementsTest : public LayoutTest {
  protected:
    // Each call overwrites t.cce and replaces both the reader and the root, so a widget pointer
    // taken from an earlier call must not be used afterwards. The layout is read with a null
    // parent, which leaves the tree outside any scene until a test adds it to one.
    CCEReader* readText(const std::string& xml) {
        write("t.cce", xml);
        reader_ = CCEReader::create();
        root_ = reader_->read(nullptr, "t.cce");
        return reader_.get();
    }
    // Looks in the reader of the latest readText call. A widget of another type gives null, so a
    // null check on the result also checks the type.
    template <class T>
    T* widget(const std::string& name) const {
        return dynamic_cast<T*>(reader_->getWidget(name));
    }
    engine::RefPtr<CCEReader> reader_;
    // Holds a reference to the tree for as long as the test inspects it. The type is the general
    // Ref, so tests that need a node cast it first.
    engine::RefPtr<engine::Ref> root_;
};

}  // namespace

TEST_F(WidgetElementsTest, EveryWidgetElementBuildsItsWidget) {
    const std::vector<std::pair<const char*, const char*>> kinds = {
        {"Layout", "Layout"},       {"Button", "Button"},         {"ScrollView", "ScrollView"},
        {"ListView", "ListView"},   {"PageView", "PageView"},     {"WebView", "WebView"},
        {"Text", "Text"},           {"TextField", "TextField"},   {"TextBMFont", "TextBMFont"},
        {"TextAtlas", "TextAtlas"}, {"LoadingBar", "LoadingBar"}, {"Slider", "Slider"},
        {"ImageView", "ImageView"}, {"CheckBox", "CheckBox"},     {"RichText", "RichText"},
    };
    // One layout holds every kind under a single Node, each named w plus its element name, so one
    // read covers the table and all the widgets must share the same parent.
    std::string xml = "<Node>";
    for (auto& k : kinds) xml += std::string("<") + k.first + " name=\"w" + k.first + "\"/>";
    xml += "</Node>";
    readText(xml);
    auto* root = dynamic_cast<engine::Node*>(root_.get());
    ASSERT_NE(root, nullptr);
    for (auto& k : kinds) {
        ui::Widget* w = reader_->getWidget(std::string("w") + k.first);
        ASSERT_NE(w, nullptr) << k.first;
        EXPECT_STREQ(w->kindName(), k.second);
        EXPECT_EQ(w->getParent(), root) << k.first;
    }
}

TEST_F(WidgetElementsTest, LayoutTypeAndClipping) {
    struct Case {
        const char* attrs;
        ui::Layout::Type type;
        bool clipping;
        ui::Layout::ClippingType clippingType;
    };
    // The texts are matched with their case. Without a type the layout is absolute, but a type
    // that is present and not recognised, such as "Relative" or "horizontal", gives a vertical
    // one. Clipping needs exactly "true": "1" and "TRUE" leave it off. An unknown clipping text
    // leaves the stencil kind.
    const Case cases[] = {
        {"", ui::Layout::Type::ABSOLUTE, false, ui::Layout::ClippingType::STENCIL},
        {R"(type="Absolute")", ui::Layout::Type::ABSOLUTE, false, ui::Layout::ClippingType::STENCIL},
        {R"(type="Vertical")", ui::Layout::Type::VERTICAL, false, ui::Layout::ClippingType::STENCIL},
        {R"(type="Horizontal")", ui::Layout::Type::HORIZONTAL, false, ui::Layout::ClippingType::STENCIL},
        {R"(type="Relative")", ui::Layout::Type::VERTICAL, false, ui::Layout::ClippingType::STENCIL},
        {R"(type="horizontal")", ui::Layout::Type::VERTICAL, false, ui::Layout::ClippingType::STENCIL},
        {R"(enableClipping="true" clipping="Scissor")", ui::Layout::Type::ABSOLUTE, true,
         ui::Layout::ClippingType::SCISSOR},
        {R"(enableClipping="1" clipping="scissor")", ui::Layout::Type::ABSOLUTE, false,
         ui::Layout::ClippingType::STENCIL},
        {R"(enableClipping="TRUE")", ui::Layout::Type::ABSOLUTE, false, ui::Layout::ClippingType::STENCIL},
    };
    for (const Case& c : cases) {
        readText(std::string(R"(<Layout name="l" width="100" height="200" )") + c.attrs + "/>");
        auto* l = widget<ui::Layout>("l");
        ASSERT_NE(l, nullptr) << c.attrs;
        EXPECT_EQ(l->getLayoutType(), c.type) << c.attrs;
        EXPECT_EQ(l->isClippingEnabled(), c.clipping) << c.attrs;
        EXPECT_EQ(l->getClippingType(), c.clippingType) << c.attrs;
        EXPECT_EQ(l->getContentSize(), Size(100, 200));
    }
    // children of a vertical layout are stacked from the top
    readText(R"(<Layout name="l" type="Relative" width="100" height="200">
        <Layout name="a" width="100" height="50"/><Layout name="b" width="100" height="30"/></Layout>)");
    // The first child takes the top 50 of 200, so it sits at 200 - 50 = 150; the second goes below
    // it at 150 - 30 = 120. The type "Relative" reaches this stacking through the vertical
    // fallback checked above.
    EXPECT_EQ(widget<ui::Layout>("a")->getPosition(), Vec2(0, 150));
    EXPECT_EQ(widget<ui::Layout>("b")->getPosition(), Vec2(0, 120));
}

TEST_F(WidgetElementsTest, ButtonTexturesFromSheetFramesOrFiles) {
    addSheet();
    writePng("btn.png", 40, 20);
    readText(R"(<Node>
        <Button name="frame" textureNormal="sheet.plist/red.png" texturePressed="sheet.plist/blue.png"/>
        <Button name="file" textureNormal="btn.png" text="OK" fontName="Courier" fontSize="22" textColor="#FF8000"/>
        <Button name="missing" textureNormal="sheet.plist/none.png"/></Node>)");
    auto* frame = widget<ui::Button>("frame");
    ASSERT_NE(frame, nullptr);
    // Nobody loads the sheet by hand: naming a frame as sheet.plist/red.png makes the reader load
    // it into the shared cache. The part after the slash is then the frame name that the button
    // reports.
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("sheet.plist"));
    EXPECT_EQ(frame->getNormalImage().getResType(), ui::TextureResType::PLIST);
    EXPECT_EQ(frame->getNormalImage().getFile(), "red.png");
    EXPECT_EQ(frame->getNormalImage().getSpriteFrame(),
              engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("red.png"));
    // No size is given in the layout, so the button takes the size of its normal image, here the 8
    // by 6 red frame. The one below takes 40 by 20 from its file in the same way.
    EXPECT_EQ(frame->getContentSize(), Size(8, 6));
    EXPECT_TRUE(frame->getPressedImage().isLoaded());

    auto* file = widget<ui::Button>("file");
    EXPECT_EQ(file->getNormalImage().getResType(), ui::TextureResType::LOCAL);
    EXPECT_EQ(file->getContentSize(), Size(40, 20));
    EXPECT_EQ(file->getTitleText(), "OK");
    EXPECT_EQ(file->getTitleFontName(), "Courier");
    EXPECT_EQ(file->getTitleFontSize(), 22);
    // The colour text is three hexadecimal pairs: FF is 255, 80 is 128 and 00 is 0.
    EXPECT_EQ(file->getTitleColor(), engine::Color3B(255, 128, 0));

    // A frame that the sheet does not have leaves the image unloaded, but the button itself is
    // still built and can be found by name.
    EXPECT_FALSE(widget<ui::Button>("missing")->getNormalImage().isLoaded());
}

TEST_F(WidgetElementsTest, ScrollAndListViewAttributes) {
    struct Case {
        const char* attrs;
        ui::ScrollView::Direction direction;
        Size inner;
    };
    // The inner size never falls below the widget's own 300 by 100: an innerHeight of 50 still
    // gives 100, and a side that is not named keeps the widget's size. Width and height may come
    // in either order. A direction in the wrong case gives NONE, unlike the layout type, which
    // falls back to vertical.
    const Case cases[] = {
        {R"(direction="Vertical" innerWidth="800" innerHeight="2000")", ui::ScrollView::Direction::VERTICAL,
         Size(800, 2000)},
        {R"(direction="Horizontal" innerHeight="2000" innerWidth="900")",
         ui::ScrollView::Direction::HORIZONTAL, Size(900, 2000)},
        {R"(direction="Both" innerWidth="800")", ui::ScrollView::Direction::BOTH, Size(800, 100)},
        {R"(direction="vertical")", ui::ScrollView::Direction::NONE, Size(300, 100)},
        {R"(direction="None" innerHeight="50")", ui::ScrollView::Direction::NONE, Size(300, 100)},
    };
    for (const Case& c : cases) {
        readText(std::string(R"(<ScrollView name="s" width="300" height="100" )") + c.attrs + "/>");
        auto* s = widget<ui::ScrollView>("s");
        ASSERT_NE(s, nullptr) << c.attrs;
        EXPECT_EQ(s->getDirection(), c.direction) << c.attrs;
        EXPECT_EQ(s->getInnerContainerSize(), c.inner) << c.attrs;
    }
    readText(R"(<ScrollView name="s" bounce="true" scrollBarEnabled="false"/>)");
    EXPECT_TRUE(widget<ui::ScrollView>("s")->isBounceEnabled());
    EXPECT_FALSE(widget<ui::ScrollView>("s")->isScrollBarEnabled());

    // list cells: item, container, list, parent
    readText(
        R"(<Node name="parent"><ListView name="list" direction="Horizontal" bounce="true" width="300" height="80">
        <Layout name="cell0" width="100" height="80"/><Layout name="cell1" width="120" height="80"/></ListView></Node>)");
    auto* list = widget<ui::ListView>("list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getDirection(), ui::ScrollView::Direction::HORIZONTAL);
    EXPECT_TRUE(list->isBounceEnabled());
    ASSERT_EQ(list->getItemCount(), 2u);
    ui::Widget* cell = widget<ui::Widget>("cell1");
    EXPECT_EQ(list->getItem(1), cell);
    EXPECT_EQ(cell->getParent(), list->getInnerContainer());
    EXPECT_EQ(cell->getParent()->getParent(), list);
    EXPECT_EQ(cell->getParent()->getParent()->getParent(), reader_->getNode("parent"));
    // The second cell starts where the first one ends, at its width of 100.
    EXPECT_EQ(cell->getPositionX(), 100);
    // The cells take 100 + 120 = 220, less than the list's width of 300, so the container keeps
    // the size of the list.
    EXPECT_EQ(list->getInnerContainerSize(), Size(300, 80));
}

TEST_F(WidgetElementsTest, TextAlignmentsAndFonts) {
    struct Case {
        const char* attrs;
        engine::TextHAlignment h;
        engine::TextVAlignment v;
    };
    // the text widget starts top-left; other values leave an alignment as it is
    const Case cases[] = {
        {R"(hAlign="Center" vAlign="Center")", engine::TextHAlignment::CENTER,
         engine::TextVAlignment::CENTER},
        {R"(hAlign="Right" vAlign="Bottom")", engine::TextHAlignment::RIGHT, engine::TextVAlignment::BOTTOM},
        {R"(hAlign="Left" vAlign="Top")", engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP},
        {R"(hAlign="Right" hAlign2="x" vAlign="middle")", engine::TextHAlignment::RIGHT,
         engine::TextVAlignment::TOP},
        {R"(hAlign="right" vAlign="Bottom")", engine::TextHAlignment::LEFT, engine::TextVAlignment::BOTTOM},
    };
    // Each case makes a new text widget, so an alignment left alone shows the starting value and
    // not that of the case before. The two directions are independent: a wrong vAlign does not
    // stop hAlign from being applied. The extra attribute hAlign2 has no effect.
    for (const Case& c : cases) {
        readText(std::string(R"(<Text name="t" text="Hello" fontName="Courier" fontSize="22" )") + c.attrs +
                 "/>");
        auto* t = widget<ui::Text>("t");
        ASSERT_NE(t, nullptr) << c.attrs;
        EXPECT_EQ(t->getString(), "Hello");
        EXPECT_EQ(t->getFontName(), "Courier");
        EXPECT_EQ(t->getFontSize(), 22);
        EXPECT_EQ(t->getTextHorizontalAlignment(), c.h) << c.attrs;
        EXPECT_EQ(t->getTextVerticalAlignment(), c.v) << c.attrs;
        // The exact width depends on the font, so the test asks just for some width.
        EXPECT_GT(t->getContentSize().width, 0);
    }
}

TEST_F(WidgetElementsTest, TextFieldAndBitmapAndAtlasTexts) {
    copyFixture("digits.fnt");
    writePng("digits.png", 64, 64);
    writePng("cells.png", 120, 16);
    // The two atlas texts give their attributes in different orders, and both must end up built.
    // In "later" the character width even comes before the text and the texture.
    readText(R"(<Node>
        <TextField name="f" text="abcdefgh" fontName="Courier" fontSize="22" maxLength="4" pattern="#"/>
        <TextBMFont name="bm" src="digits.fnt" text="10"/>
        <TextAtlas name="atlas" text="123" texture="cells.png" firstChar="0xyz" charWidth="12" charHeight="16"/>
        <TextAtlas name="later" charWidth="10" text="4" texture="cells.png" firstChar="0" charHeight="16"/></Node>)");
    auto* f = widget<ui::TextField>("f");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getMaxLength(), 4);
    EXPECT_TRUE(f->isMaxLengthEnabled());
    EXPECT_EQ(f->getPasswordStyleText(), "#");
    EXPECT_FALSE(f->isPasswordEnabled());  // the mode itself is the code's choice
    EXPECT_EQ(f->getFontSize(), 22);
    // maxLength comes after text here, so the text is cut when the limit is set
    EXPECT_EQ(f->getString(), "abcd");
    // With the mode switched on, the pattern set by the layout stands in for each of the four
    // characters that are left.
    f->setPasswordEnabled(true);
    EXPECT_EQ(f->getRenderedText(), "####");

    auto* bm = widget<ui::TextBMFont>("bm");
    ASSERT_NE(bm->getVirtualRenderer(), nullptr);
    EXPECT_EQ(bm->getString(), "10");
    EXPECT_GT(bm->getContentSize().width, 0);

    auto* atlas = widget<ui::TextAtlas>("atlas");
    ASSERT_NE(atlas->getVirtualRenderer(), nullptr);
    // firstChar holds a longer text, 0xyz, of which the first character counts.
    EXPECT_EQ(atlas->getVirtualRenderer()->getStartChar(), '0');
    // Three characters of width 12 give 36. The second atlas shows one character of width 10.
    EXPECT_EQ(atlas->getContentSize(), Size(36, 16));
    EXPECT_EQ(widget<ui::TextAtlas>("later")->getContentSize(), Size(10, 16));
}

TEST_F(WidgetElementsTest, LoadingBarDirectionAndPercent) {
    writePng("bar.png", 100, 10);
    struct Case {
        const char* attrs;
        ui::LoadingBar::Direction direction;
        float percent;
    };
    // The exact text "LEFT" gives LEFT. Other texts that are present give RIGHT, even "Left",
    // while a missing attribute keeps LEFT. The percentage is held between 0 and 100, so 140
    // becomes 100 and -3 becomes 0.
    const Case cases[] = {
        {R"(direction="LEFT" percent="40")", ui::LoadingBar::Direction::LEFT, 40},
        {R"(direction="Left" percent="40")", ui::LoadingBar::Direction::RIGHT, 40},
        {R"(direction="RIGHT" percent="140")", ui::LoadingBar::Direction::RIGHT, 100},
        {R"(percent="-3")", ui::LoadingBar::Direction::LEFT, 0},
    };
    for (const Case& c : cases) {
        readText(std::string(R"(<LoadingBar name="b" texture="bar.png" )") + c.attrs + "/>");
        auto* b = widget<ui::LoadingBar>("b");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getDirection(), c.direction) << c.attrs;
        EXPECT_EQ(b->getPercent(), c.percent) << c.attrs;
        EXPECT_EQ(b->getContentSize(), Size(100, 10));
    }
    readText(R"(<LoadingBar name="b" texture="bar.png" direction="Left" percent="25"/>)");
    // "Left" is not "LEFT", so this bar fills from the right: 25 percent of 100 is 25 wide and
    // starts at 100 - 25 = 75.
    EXPECT_EQ(widget<ui::LoadingBar>("b")->getFilledRect(), engine::Rect(75, 0, 25, 10));
}

TEST_F(WidgetElementsTest, SliderImageViewAndCheckBoxTextures) {
    addSheet();
    writePng("bar.png", 200, 12);
    writePng("ball.png", 20, 20);
    // Sheet frames and plain files are mixed within one widget on purpose, since each texture
    // attribute has to work out its own source.
    readText(R"(<Node>
        <Slider name="s" barTexture="bar.png" ballTextureNormal="ball.png" ballTexturePressed="sheet.plist/red.png"
                ballTextureDisabled="ball.png"/>
        <ImageView name="i" texture="sheet.plist/blue.png"/>
        <ImageView name="j" texture="bar.png"/>
        <CheckBox name="c" textureBackGround="sheet.plist/red.png" textureBackGroundSelected="ball.png"
                  textureBackGroundDisabled="ball.png" textureFrontCross="sheet.plist/blue.png"
                  textureFrontCrossDisabled="ball.png" selected="true"/></Node>)");
    auto* s = widget<ui::Slider>("s");
    ASSERT_NE(s, nullptr);
    // The slider takes its size from the bar, not from the ball.
    EXPECT_EQ(s->getContentSize(), Size(200, 12));
    EXPECT_TRUE(s->getBallNormalImage().isLoaded());
    EXPECT_EQ(s->getBallPressedImage().getResType(), ui::TextureResType::PLIST);
    EXPECT_TRUE(s->getBallDisabledImage().isLoaded());
    // This is the size of the blue frame. The check box further down is 8 by 6 because its
    // background is the red frame.
    EXPECT_EQ(widget<ui::ImageView>("i")->getContentSize(), Size(6, 12));
    EXPECT_EQ(widget<ui::ImageView>("j")->getContentSize(), Size(200, 12));
    auto* c = widget<ui::CheckBox>("c");
    EXPECT_TRUE(c->isSelected());
    EXPECT_EQ(c->getContentSize(), Size(8, 6));
    // The list holds pointers, so the loop looks at the images of the check box itself.
    for (const ui::WidgetImage* i :
         {&c->getBackGroundImage(), &c->getBackGroundSelectedImage(), &c->getBackGroundDisabledImage(),
          &c->getFrontCrossImage(), &c->getFrontCrossDisabledImage()})
        EXPECT_TRUE(i->isLoaded());
}

TEST_F(WidgetElementsTest, RichTextElementsAndTheirDefaults) {
    writePng("smile.png", 16, 16);
    // The five elements cover, in turn, the defaults, explicit values with a bad font size, a good
    // font size, an image without a text, and an image with one. The last element has a plain Node
    // as its parent and no rich text around it.
    readText(R"(<Node><RichText name="r" ignoreContentAdaptWithSize="true">
        <RichTextElement tag="7" name="first" text="Hi"/>
        <RichTextElement text="there" color="#FF0000" fontName="Courier" fontSize="-4"/>
        <RichTextElement text="big" fontSize="30"/>
        <RichTextElement image="smile.png"/>
        <RichTextElement image="smile.png" text="x" tag="-1" color="#00FF00"/>
      </RichText>
      <Node name="n"><RichTextElement name="stray" text="no"/></Node></Node>)");
    auto* r = widget<ui::RichText>("r");
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->isIgnoreContentAdaptWithSize());
    const auto& els = r->getElements();
    ASSERT_EQ(els.size(), 4u);  // the image without a text builds nothing
    auto* first = dynamic_cast<ui::RichElementText*>(els[0].get());
    ASSERT_NE(first, nullptr);
    // The first element gives just a tag, a name and a text, so the values from here to the glow
    // check are the defaults: opaque black, Marker Felt at size 10, no link, no shadow and no
    // glow. An outline size of -1 goes with having no outline set.
    EXPECT_EQ(first->getTag(), 7);
    EXPECT_EQ(first->getColor(), engine::Color3B(0, 0, 0));
    EXPECT_EQ(first->getOpacity(), 255);
    EXPECT_EQ(first->getFontName(), "Marker Felt");
    EXPECT_EQ(first->getFontSize(), 10);
    EXPECT_EQ(first->getUrl(), "");
    EXPECT_EQ(first->getOutlineSize(), -1);
    EXPECT_FALSE(first->hasShadow());
    EXPECT_FALSE(first->hasGlow());
    // Elements of a rich text are looked up as plain refs, by tag or by name, and both ways must
    // lead to the same object that the rich text holds.
    EXPECT_EQ(reader_->getRefByTag(7), first);
    EXPECT_EQ(reader_->getRef("first"), first);
    auto* second = dynamic_cast<ui::RichElementText*>(els[1].get());
    EXPECT_EQ(second->getColor(), engine::Color3B(255, 0, 0));
    EXPECT_EQ(second->getFontName(), "Courier");
    // A size of -4 is not taken over; the default of 10 stays. The 30 of the next element is.
    EXPECT_EQ(second->getFontSize(), 10);
    EXPECT_EQ(dynamic_cast<ui::RichElementText*>(els[2].get())->getFontSize(), 30);
    // Index 3 is the fifth element in the layout, because the skipped image leaves no gap in the
    // list.
    auto* image = dynamic_cast<ui::RichElementImage*>(els[3].get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getFilePath(), "smile.png");
    EXPECT_EQ(image->getColor(), engine::Color3B(0, 255, 0));
    // The last image asks for tag -1, yet it cannot be found under that tag.
    EXPECT_EQ(reader_->getRefByTag(-1), nullptr);
    EXPECT_GT(r->getContentSize().width, 0);
    // outside a rich text nothing is built
    EXPECT_EQ(reader_->getRef("stray"), nullptr);
}

TEST_F(WidgetElementsTest, WebViewLoadsItsUrlAndIgnoresLayerSwitches) {
    // Names under .invalid are reserved and never resolve, so the test does not depend on a real
    // page. What it compares is the address that the widget keeps.
    readText(
        R"(<Node><WebView name="w" url="http://example.invalid/page" scalesPageToFit="true" touchEnabled="true"
                                 width="300" height="200"/></Node>)");
    auto* w = widget<ui::WebView>("w");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getURL(), "http://example.invalid/page");
    EXPECT_TRUE(w->getScalesPageToFit());
    // The layout says touchEnabled="true", but for a web view the switch is not applied.
    EXPECT_FALSE(w->isTouchEnabled());
    EXPECT_EQ(w->getContentSize(), Size(300, 200));
    EXPECT_EQ(w->getParent(), root_.get());
}

TEST_F(WidgetElementsTest, ClicksOnLoadedWidgetsReachListenersAttachedInCode) {
    writePng("btn.png", 60, 30);
    writePng("bg.png", 30, 30);
    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    testsupport::stepFrames(1);
    readText(R"(<Node>
        <Button name="ok" textureNormal="btn.png" positionX="100" positionY="100"/>
        <CheckBox name="c" textureBackGround="bg.png" positionX="300" positionY="100"/>
        <ListView name="list" width="200" height="100" positionX="400" positionY="0">
          <Button name="cell0" textureNormal="btn.png"/><Button name="cell1" textureNormal="btn.png"/></ListView>
      </Node>)");
    // The tree was read without a parent, so it has to join the running scene before input can
    // reach its widgets.
    scene->addChild(dynamic_cast<engine::Node*>(root_.get()));
    // The listeners below capture these locals by reference, so no input may reach the widgets
    // once the test body has returned.
    int clicks = 0;
    std::vector<ui::Widget::TouchEventType> touches;
    reader_->getWidget("ok")->addClickEventListener([&](engine::Ref*) { ++clicks; });
    // A widget can have a click listener and a touch listener at once. The single tap below must
    // reach both: one click, and a BEGAN followed by an ENDED without a move between them.
    reader_->getWidget("ok")->addTouchEventListener(
        [&](engine::Ref*, ui::Widget::TouchEventType t) { touches.push_back(t); });
    bool checked = false;
    // The flag follows the kind of event and not just its arrival, so it turns true when the box
    // goes from clear to selected. The layout leaves the box unselected, which makes the first
    // click a selection.
    widget<ui::CheckBox>("c")->addEventListener(
        [&](engine::Ref*, ui::CheckBox::EventType t) { checked = t == ui::CheckBox::EventType::SELECTED; });
    int cellClicks = 0;
    reader_->getWidget("cell1")->addClickEventListener([&](engine::Ref*) { ++cellClicks; });

    // This is the point at which the layout places the ok button. The other two widgets are
    // clicked by name instead, so the test needs no coordinates for a cell that the list has
    // positioned.
    engine::input::tap(Vec2(100, 100));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(touches, (std::vector<ui::Widget::TouchEventType>{ui::Widget::TouchEventType::BEGAN,
                                                                ui::Widget::TouchEventType::ENDED}));
    EXPECT_TRUE(engine::input::clickNamed("c"));
    EXPECT_TRUE(checked);
    EXPECT_TRUE(engine::input::clickNamed("cell1"));
    EXPECT_EQ(cellClicks, 1);
    // The click on the button inside the list does two things: it runs the button's own listener
    // and also marks that item as selected in the list. Indexes start at 0, so cell1 is 1.
    EXPECT_EQ(widget<ui::ListView>("list")->getCurSelectedIndex(), 1);
}
