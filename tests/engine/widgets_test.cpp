// UI widgets: touches and clicks injected through the dispatcher, layouts, scrolling, lists, pages,
// the web view's history, check boxes, sliders, bars, text fields and rich texts.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/IMEDispatcher.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/ui/UI.h"
#include "tests/support/TestSupport.h"

using namespace engine;
using namespace engine::ui;

namespace {

using TouchType = Widget::TouchEventType;

// Gives every test a running, empty scene and a temporary folder as the only search path. Images
// are generated on demand, so each test chooses the sizes its coordinates rely on.
class WidgetTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir_ = testsupport::makeTempDir("gh-widgets-");
        FileUtils::getInstance()->setSearchPaths({dir_});
        // The caches are shared between tests while file names repeat with other sizes: btn.png is
        // 40 x 20 in most tests and 100 x 40 in one. A leftover entry would give the wrong size.
        TextureCache::getInstance()->removeAllTextures();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        testsupport::stepFrames(1);
    }
    void TearDown() override {
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        EngineTest::TearDown();
        // The folder goes last, after the scene and the caches that were loaded from it.
        testsupport::removeTree(dir_);
    }
    // Writes a plain image with four bytes per pixel, all set to 200; only its size matters to the
    // tests. A failed assertion in here ends this helper but not the test that called it.
    void png(const std::string& name, int w, int h) const {
        // The cast comes first so that the whole product is computed in size_t rather than int.
        std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4, 200);
        ASSERT_NE(stbi_write_png((dir_ + name).c_str(), w, h, 4, px.data(), w * 4), 0);
    }
    // Puts the sheet's description and a generated picture side by side in the temporary folder
    // before loading, so that the frame names can be used with TextureResType::PLIST.
    void sheet() const {
        std::ifstream in(std::string(GH_SOURCE_DIR) + "/tests/fixtures/cce/sheet.plist", std::ios::binary);
        std::ofstream(dir_ + "sheet.plist", std::ios::binary) << in.rdbuf();
        png("sheet.png", 16, 16);
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
    }
    // Records touch events and clicks of a widget.
    void record(Widget* w) {
        w->addTouchEventListener([this](Ref*, TouchType t) { touches.push_back(t); });
        w->addClickEventListener([this](Ref*) { ++clicks; });
    }

    std::string dir_;
    Scene* scene = nullptr;
    std::vector<TouchType> touches;
    int clicks = 0;
};

}  // namespace

// ------------------------------------------------------------------ buttons and touches

TEST_F(WidgetTest, TapOnAButtonReachesItsTouchAndClickListeners) {
    png("btn.png", 40, 20);
    Button* b = Button::create("btn.png");
    b->setPosition(100, 100);  // centred: covers 80..120 x 90..110
    b->setName("ok");
    scene->addChild(b);
    record(b);
    // The button takes its size from the image, which is what the coordinates below are based on.
    EXPECT_EQ(b->getContentSize(), Size(40, 20));

    input::tap(Vec2(85, 95));
    EXPECT_EQ(touches, (std::vector<TouchType>{TouchType::BEGAN, TouchType::ENDED}));
    EXPECT_EQ(clicks, 1);

    input::tap(Vec2(130, 100));  // outside
    EXPECT_EQ(clicks, 1);

    // Finds the widget by its name instead of a position, and tells through its result whether
    // there was one to click.
    EXPECT_TRUE(input::clickNamed("ok"));
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(input::clickNamed("missing"));
}

TEST_F(WidgetTest, TouchLeavingTheButtonCancelsTheClick) {
    png("btn.png", 40, 20);
    Button* b = Button::create("btn.png");
    b->setPosition(100, 100);
    scene->addChild(b);
    record(b);
    input::touchDown(Vec2(100, 100));
    // Pressing alone changes the look; the click comes only with a release inside.
    EXPECT_TRUE(b->isHighlighted());
    EXPECT_EQ(b->getState(), Button::State::PRESSED);
    input::touchMove(Vec2(200, 200));
    EXPECT_FALSE(b->isHighlighted());
    input::touchUp(Vec2(200, 200));
    // The touch ends as cancelled because the finger had left the button, and no click follows.
    EXPECT_EQ(touches.back(), TouchType::CANCELED);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(b->getState(), Button::State::NORMAL);
}

TEST_F(WidgetTest, DisabledHiddenOrRemovedButtonsTakeNoTouch) {
    png("btn.png", 40, 20);
    Node* parent = Node::create();
    scene->addChild(parent);
    Button* b = Button::create("btn.png");
    b->setPosition(100, 100);
    parent->addChild(b);
    record(b);

    // Each obstacle is removed before the next one is set, so that every tap is stopped by a
    // single cause.
    b->setEnabled(false);
    EXPECT_EQ(b->getState(), Button::State::DISABLED);
    input::tap(Vec2(100, 100));
    b->setEnabled(true);
    // The button itself stays visible: a hidden ancestor is enough to keep touches away.
    parent->setVisible(false);
    input::tap(Vec2(100, 100));
    parent->setVisible(true);
    b->setTouchEnabled(false);
    input::tap(Vec2(100, 100));
    EXPECT_EQ(clicks, 0);
    b->setTouchEnabled(true);
    input::tap(Vec2(100, 100));
    EXPECT_EQ(clicks, 1);

    // a click listener that removes its own button
    b->addClickEventListener([&](Ref*) {
        ++clicks;
        // The removal may free the button while its own click is being handled, so neither this
        // listener nor the code below uses b again.
        b->removeFromParent();
    });
    input::tap(Vec2(100, 100));
    // One tap adds one. The new listener took the place of the one from record(); had both run,
    // the count would be 3.
    EXPECT_EQ(clicks, 2);
    input::tap(Vec2(100, 100));
    EXPECT_EQ(clicks, 2);
}

TEST_F(WidgetTest, FrontButtonSwallowsTheTouch) {
    png("btn.png", 40, 20);
    Button* back = Button::create("btn.png");
    back->setPosition(100, 100);
    scene->addChild(back);
    Button* front = Button::create("btn.png");
    front->setPosition(100, 100);
    // With equal positions and order, the child added later lies in front and is offered the touch
    // first.
    scene->addChild(front);
    int backClicks = 0, frontClicks = 0;
    back->addClickEventListener([&](Ref*) { ++backClicks; });
    front->addClickEventListener([&](Ref*) { ++frontClicks; });
    input::tap(Vec2(100, 100));
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 0);
    // Without swallowing, the touch goes on to what lies behind, so one tap clicks both.
    front->setSwallowTouches(false);
    input::tap(Vec2(100, 100));
    EXPECT_EQ(frontClicks, 2);
    EXPECT_EQ(backClicks, 1);
}

TEST_F(WidgetTest, ButtonImagesFromFilesAndSheetFrames) {
    sheet();
    png("down.png", 50, 30);
    // The empty name leaves the pressed image unset. The other two are looked up among the sheet's
    // frames, not as files.
    Button* b = Button::create("red.png", "", "blue.png", TextureResType::PLIST);
    EXPECT_EQ(b->getContentSize(), Size(8, 6));
    EXPECT_EQ(b->getNormalImage().getSpriteFrame(),
              SpriteFrameCache::getInstance()->getSpriteFrameByName("red.png"));
    ASSERT_NE(b->getRendererNormal(), nullptr);
    // Each image has its own source, so one from a file can join two from a sheet.
    b->loadTexturePressed("down.png");
    EXPECT_EQ(b->getPressedImage().getOriginalSize(), Size(50, 30));
    EXPECT_EQ(b->getContentSize(), Size(8, 6));  // the normal image gives the size
    b->setEnabled(false);
    // Addresses are compared, so the button must be showing the disabled image itself and not one
    // that merely equals it.
    EXPECT_EQ(&b->getShownImage(), &b->getDisabledImage());

    LogCapture logs;
    // A missing image is no fatal error: the button exists with no size, and a line is logged.
    Button* missing = Button::create("nothere.png");
    EXPECT_FALSE(missing->getNormalImage().isLoaded());
    EXPECT_EQ(missing->getContentSize(), Size::ZERO);
    EXPECT_TRUE(logs.contains("no image nothere.png"));

    // From here on the content size can be chosen freely and the image is stretched to it, where
    // before it was fixed to 8 x 6.
    b->setScale9Enabled(true);
    b->setContentSize(Size(100, 40));
    EXPECT_EQ(b->getContentSize(), Size(100, 40));
    ASSERT_NE(b->getNormalImage().getScale9Sprite(), nullptr);
    EXPECT_EQ(b->getNormalImage().getScale9Sprite()->getPreferredSize(), Size(100, 40));

    b->setTitleText("Go");
    b->setTitleFontSize(20);
    b->setTitleColor(Color3B(1, 2, 3));
    EXPECT_EQ(b->getTitleText(), "Go");
    EXPECT_EQ(b->getTitleRenderer()->getSystemFontSize(), 20);
    EXPECT_EQ(b->getTitleRenderer()->getColor(), Color3B(1, 2, 3));
}

// ------------------------------------------------------------------ layouts

TEST_F(WidgetTest, LinearLayoutsPlaceChildrenInAColumnOrARow) {
    Layout* l = Layout::create();
    l->setContentSize(Size(200, 300));
    // Adds a box to the layout. Positions checked below are the boxes' centres, so half of each
    // size enters every number.
    auto child = [&](float w, float h) {
        Widget* c = Widget::create();
        c->setContentSize(Size(w, h));
        l->addChild(c);
        return c;
    };
    Widget* a = child(50, 40);
    Widget* b = child(60, 20);
    Widget* c = child(80, 30);
    auto* p = LinearLayoutParameter::create();
    // The first two values are the left and top margins, 5 and 10.
    p->setMargin(Margin(5, 10, 0, 0));
    b->setLayoutParameter(p);
    auto* right = LinearLayoutParameter::create();
    right->setGravity(LinearLayoutParameter::LinearGravity::RIGHT);
    c->setLayoutParameter(right);

    // Counting down from 300: a takes 300 to 260, b starts 10 lower and takes 250 to 230, and c
    // takes 230 to 200. Their centres are at 280, 240 and 215. c is at x 160 because 200 less half
    // its width is 160.
    l->setLayoutType(Layout::Type::VERTICAL);
    EXPECT_EQ(a->getPosition(), Vec2(25, 280));   // top edge at 300
    EXPECT_EQ(b->getPosition(), Vec2(35, 240));   // 10 below a, 5 in from the left
    EXPECT_EQ(c->getPosition(), Vec2(160, 215));  // against the right edge
    l->setLayoutType(Layout::Type::HORIZONTAL);
    EXPECT_EQ(a->getPosition(), Vec2(25, 280));
    EXPECT_EQ(b->getPosition(), Vec2(85, 280));  // right after a, 5 apart, 10 down
    // In a row c follows b: 50 + 5 + 60 is its left edge at 115, plus half of 80. Its gravity to
    // the right has no effect in this direction.
    EXPECT_EQ(c->getPosition(), Vec2(155, 285));
    // absolute layouts leave children where they are
    l->setLayoutType(Layout::Type::ABSOLUTE);
    a->setPosition(1, 2);
    // Asks for a layout pass explicitly, so that an unchanged position is not just due to no pass
    // having run.
    l->requestDoLayout();
    EXPECT_EQ(a->getPosition(), Vec2(1, 2));
}

TEST_F(WidgetTest, ClippingLayoutCutsTouchesOffOutsideIt) {
    png("btn.png", 40, 20);
    Layout* l = Layout::create();
    l->setContentSize(Size(100, 100));
    scene->addChild(l);
    Button* b = Button::create("btn.png");
    b->setPosition(100, 50);  // half outside the panel
    l->addChild(b);
    record(b);
    // The button spans x 80 to 120 and the panel ends at 100, so 110 is on the button but outside
    // its parent. That counts as a hit as long as the panel does not clip.
    input::tap(Vec2(110, 50));
    EXPECT_EQ(clicks, 1);
    l->setClippingEnabled(true);
    input::tap(Vec2(110, 50));
    EXPECT_EQ(clicks, 1);
    // The part of the button inside the panel still works.
    input::tap(Vec2(90, 50));
    EXPECT_EQ(clicks, 2);
}

// ------------------------------------------------------------------ scroll, list and page views

TEST_F(WidgetTest, ScrollViewInnerContainerSizeAndJumps) {
    ScrollView* s = ScrollView::create();
    s->setContentSize(Size(300, 400));
    // Until told otherwise the inner container is as large as the view.
    EXPECT_EQ(s->getInnerContainerSize(), Size(300, 400));
    s->setInnerContainerSize(Size(800, 0));
    s->setInnerContainerSize(Size(800, 2000));
    EXPECT_EQ(s->getInnerContainerSize(), Size(800, 2000));
    // the top of the content is shown first
    EXPECT_EQ(s->getInnerContainerPosition(), Vec2(0, -1600));
    s->jumpToBottom();
    EXPECT_EQ(s->getInnerContainerPosition(), Vec2(0, 0));
    s->jumpToPercentVertical(50);
    // Percentages count from the top: 0 is -1600 and 100 is 0, so 50 is -800.
    EXPECT_EQ(s->getInnerContainerPosition().y, -800);
    EXPECT_FLOAT_EQ(s->getScrolledPercentVertical(), 50);
    s->jumpToRight();
    // The right edge is in view at 300 - 800 = -500.
    EXPECT_EQ(s->getInnerContainerPosition().x, -500);
    // smaller than the view: the view's size
    s->setInnerContainerSize(Size(10, 10));
    EXPECT_EQ(s->getInnerContainerSize(), Size(300, 400));
    // The size asked for is remembered apart from the one in use, which was raised to the view's.
    EXPECT_EQ(s->getRequestedInnerContainerSize(), Size(10, 10));
    // children go into the container
    Node* n = Node::create();
    n->setName("n");
    s->addChild(n);
    EXPECT_EQ(n->getParent(), s->getInnerContainer());
    // Lookups by name through the view still find the child, although its parent is the inner
    // container.
    EXPECT_EQ(s->getChildByName("n"), n);
}

TEST_F(WidgetTest, DraggingScrollsWithinBoundsAndBouncesBack) {
    ScrollView* s = ScrollView::create();
    s->setContentSize(Size(300, 400));
    s->setInnerContainerSize(Size(300, 1000));
    scene->addChild(s);
    std::vector<ScrollView::EventType> events;
    s->addEventListener([&](Ref*, ScrollView::EventType t) { events.push_back(t); });
    // 400 - 1000: the starting point for the numbers that follow.
    ASSERT_EQ(s->getInnerContainerPosition().y, -600);

    input::touchDown(Vec2(150, 200));
    input::touchMove(Vec2(150, 300));
    input::touchUp(Vec2(150, 300));
    // The content follows the finger by the same 100. No frame has been stepped, so this is the
    // drag alone, without any motion after the release.
    EXPECT_EQ(s->getInnerContainerPosition().y, -500);
    EXPECT_NE(std::find(events.begin(), events.end(), ScrollView::EventType::SCROLLING), events.end());
    // without bounce the container stops at its ends
    s->jumpToPercentVertical(90);
    // A tenth of the 600 is left to scroll. The next drag of 200 would go to 140 but has to stop
    // at 0.
    ASSERT_NEAR(s->getInnerContainerPosition().y, -60, 1e-3);
    input::touchDown(Vec2(150, 100));
    input::touchMove(Vec2(150, 300));
    input::touchUp(Vec2(150, 300));
    EXPECT_EQ(s->getInnerContainerPosition().y, 0);
    // with bounce it goes past, then springs back over time
    s->setBounceEnabled(true);
    input::touchDown(Vec2(150, 100));
    input::touchMove(Vec2(150, 300));
    // With bounce on, the same drag carries the container beyond its end for as long as the finger
    // is down.
    EXPECT_GT(s->getInnerContainerPosition().y, 0);
    input::touchUp(Vec2(150, 300));
    EXPECT_TRUE(s->isAutoScrolling());
    // Half a second, enough for the spring back to finish.
    testsupport::stepFrames(30);
    EXPECT_FALSE(s->isAutoScrolling());
    EXPECT_EQ(s->getInnerContainerPosition().y, 0);
    // the horizontal direction is locked for a vertical view
    EXPECT_EQ(s->getInnerContainerPosition().x, 0);
}

TEST_F(WidgetTest, DragStartingOnAButtonInsideScrollsInsteadOfClicking) {
    png("btn.png", 100, 40);
    ScrollView* s = ScrollView::create();
    s->setContentSize(Size(300, 400));
    s->setInnerContainerSize(Size(300, 1000));
    scene->addChild(s);
    Button* b = Button::create("btn.png");
    // The container sits at -600, so 800 inside it appears at 200 on the screen.
    b->setPosition(150, 800);  // seen at 150, 200
    s->addChild(b);
    record(b);
    input::tap(Vec2(150, 200));
    EXPECT_EQ(clicks, 1);
    input::touchDown(Vec2(150, 200));
    input::touchMove(Vec2(150, 202));  // within the threshold: still a press
    EXPECT_TRUE(b->isHighlighted());
    // At 15 from where it began, the touch counts as a drag. The scroll view takes it over, and
    // the button loses its highlight before the finger is lifted.
    input::touchMove(Vec2(150, 215));
    EXPECT_FALSE(b->isHighlighted());
    input::touchUp(Vec2(150, 215));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(touches.back(), TouchType::CANCELED);
    // the container catches up with the whole drag
    EXPECT_EQ(s->getInnerContainerPosition().y, -600 + 15);
}

TEST_F(WidgetTest, ListViewStacksItemsInItsInnerContainer) {
    ListView* list = ListView::create();
    list->setContentSize(Size(200, 100));
    list->setItemsMargin(10);
    std::vector<Widget*> items;
    for (int i = 0; i < 3; ++i) {
        Widget* w = Widget::create();
        w->setContentSize(Size(50, 40));
        list->pushBackCustomItem(w);
        items.push_back(w);
    }
    EXPECT_EQ(list->getItems(), items);
    // Three items of 40 and two gaps of 10 make 140. The first item is on top with its centre at
    // 140 - 20 = 120, and each further one lies 50 lower.
    EXPECT_EQ(list->getInnerContainerSize(), Size(200, 140));
    EXPECT_EQ(items[0]->getPosition(), Vec2(25, 120));
    EXPECT_EQ(items[1]->getPosition(), Vec2(25, 70));
    EXPECT_EQ(items[2]->getPosition(), Vec2(25, 20));
    // item, container, list, parent
    EXPECT_EQ(items[1]->getParent(), list->getInnerContainer());
    EXPECT_EQ(items[1]->getParent()->getParent(), list);

    list->setGravity(ListView::Gravity::CENTER_HORIZONTAL);
    // Centred across the list's width of 200.
    EXPECT_EQ(items[0]->getPositionX(), 100);
    list->removeItem(0);
    // The indices of the later items move down when one is removed.
    EXPECT_EQ(list->getIndex(items[1]), 0);
    EXPECT_EQ(list->getInnerContainerSize(), Size(200, 100));  // 90 of items, fitted to the view
    Widget* first = Widget::create();
    first->setContentSize(Size(10, 10));
    list->insertCustomItem(first, 0);
    EXPECT_EQ(list->getItem(0), first);
    // An index past the end gives null.
    EXPECT_EQ(list->getItem(5), nullptr);
    items[2]->removeFromParent();  // leaves the list too
    // The new first item and items[1] remain.
    EXPECT_EQ(list->getItemCount(), 2u);

    list->setDirection(ScrollView::Direction::HORIZONTAL);
    list->setGravity(ListView::Gravity::CENTER_VERTICAL);
    EXPECT_EQ(list->getInnerContainerSize(), Size(200, 100));
    // Items now run from left to right: the first is 10 wide with its centre at 5, and the next
    // starts after the gap at 20, with its centre at 20 + 25 = 45. Both are centred in the height
    // of 100.
    EXPECT_EQ(first->getPosition(), Vec2(5, 50));
    EXPECT_EQ(items[1]->getPosition(), Vec2(45, 50));
    list->removeAllItems();
    EXPECT_EQ(list->getItemCount(), 0u);
}

TEST_F(WidgetTest, TouchOnAListItemSelectsIt) {
    png("cell.png", 200, 50);
    ListView* list = ListView::create();
    list->setContentSize(Size(200, 100));
    scene->addChild(list);
    // Two cells of 50 fill the height of 100 exactly, so the second covers y 0 to 50. Being
    // buttons, the cells take the touch themselves, and the list must hear of it all the same.
    for (int i = 0; i < 2; ++i) list->pushBackCustomItem(Button::create("cell.png"));
    std::vector<ListView::EventType> events;
    list->addEventListener([&](Ref*, ListView::EventType t) { events.push_back(t); });
    input::tap(Vec2(100, 25));  // the second cell
    EXPECT_EQ(list->getCurSelectedIndex(), 1);
    EXPECT_EQ(events, (std::vector<ListView::EventType>{ListView::EventType::ON_SELECTED_ITEM_START,
                                                        ListView::EventType::ON_SELECTED_ITEM_END}));
}

TEST_F(WidgetTest, PageViewTurnsPagesBySwipes) {
    PageView* pv = PageView::create();
    pv->setContentSize(Size(400, 300));
    scene->addChild(pv);
    for (int i = 0; i < 3; ++i) pv->addPage(Layout::create());
    EXPECT_EQ(pv->getPageCount(), 3u);
    // Pages lie side by side, one view width apart, so page 2 starts at 2 x 400.
    EXPECT_EQ(pv->getPage(2)->getPosition(), Vec2(800, 0));
    // The pages were created without a size and are fitted to the view.
    EXPECT_EQ(pv->getPage(1)->getContentSize(), Size(400, 300));
    int turns = 0;
    pv->addEventListener([&](Ref*, PageView::EventType) { ++turns; });

    // a short drag settles back
    input::touchDown(Vec2(300, 150));
    input::touchMove(Vec2(250, 150));
    // 50 units are less than a quarter of 400, so the page does not turn.
    input::touchUp(Vec2(250, 150));
    testsupport::stepFrames(30);
    EXPECT_EQ(pv->getCurrentPageIndex(), 0);
    EXPECT_EQ(pv->getInnerContainerPosition().x, 0);
    // past a quarter of the width turns
    input::touchDown(Vec2(350, 150));
    // 150 units to the left are past the mark of 100, which leads to the next page.
    input::touchMove(Vec2(200, 150));
    input::touchUp(Vec2(200, 150));
    testsupport::stepFrames(30);
    EXPECT_EQ(pv->getCurrentPageIndex(), 1);
    EXPECT_EQ(pv->getInnerContainerPosition().x, -400);
    // The drag that settled back reported no turn.
    EXPECT_EQ(turns, 1);

    // An index past the end leads to the last page.
    pv->scrollToPage(7);
    testsupport::stepFrames(30);
    EXPECT_EQ(pv->getCurrentPageIndex(), 2);
    EXPECT_EQ(pv->getInnerContainerPosition().x, -800);
    pv->removePageAtIndex(2);
    // The page on show was the one removed, so the view falls back to the one before it.
    EXPECT_EQ(pv->getCurrentPageIndex(), 1);
    pv->setCurrentPageIndex(0);
    // Reached without stepping a frame, unlike scrollToPage, which moves over time.
    EXPECT_EQ(pv->getInnerContainerPosition().x, 0);
}

// ------------------------------------------------------------------ web view

TEST_F(WidgetTest, WebViewKeepsHistoryAndReportsFinishedPagesNextFrame) {
    WebView* web = WebView::create();
    scene->addChild(web);
    std::vector<std::string> finished, failed;
    web->setOnDidFinishLoading([&](WebView*, const std::string& url) { finished.push_back(url); });
    web->setOnDidFailLoading([&](WebView*, const std::string& url) { failed.push_back(url); });
    web->loadURL("http://a/");
    // Loading reports nothing from within the call. The listener hears of it when the next frame
    // runs.
    EXPECT_TRUE(finished.empty());
    EXPECT_TRUE(web->isLoading());
    testsupport::stepFrames(1);
    EXPECT_EQ(finished, std::vector<std::string>{"http://a/"});
    web->loadURL("http://b/");
    // Requested before the previous page has finished, yet both enter the history, as the two
    // steps back show.
    web->loadURL("http://c/");
    testsupport::stepFrames(1);
    EXPECT_TRUE(web->canGoBack());
    EXPECT_FALSE(web->canGoForward());
    web->goBack();
    web->goBack();
    EXPECT_EQ(web->getURL(), "http://a/");
    EXPECT_FALSE(web->canGoBack());
    web->goForward();
    EXPECT_EQ(web->getURL(), "http://b/");
    // a new page drops the forward history
    web->loadURL("http://d/");
    EXPECT_FALSE(web->canGoForward());
    EXPECT_EQ(web->getHistory(), (std::vector<std::string>{"http://a/", "http://b/", "http://d/"}));
    testsupport::stepFrames(1);
    // Loads the same address again and reports it once more as finished.
    web->reload();
    testsupport::stepFrames(1);
    EXPECT_EQ(finished.back(), "http://d/");
    web->loadURL("weird:thing");
    testsupport::stepFrames(1);
    // An address of an unsupported kind is reported as failed, but it stays the current one, as
    // the last check of this test relies on.
    EXPECT_EQ(failed, std::vector<std::string>{"weird:thing"});
    // a refused load changes nothing
    web->setOnShouldStartLoading([](WebView*, const std::string& url) { return url != "http://no/"; });
    web->loadURL("http://no/");
    EXPECT_EQ(web->getURL(), "weird:thing");
}

// ------------------------------------------------------------------ check box, slider, bar

TEST_F(WidgetTest, CheckBoxTogglesOnClick) {
    png("bg.png", 30, 30);
    png("cross.png", 20, 20);
    // The empty names leave out the images for the pressed and the disabled look.
    CheckBox* c = CheckBox::create("bg.png", "", "cross.png", "", "");
    c->setPosition(50, 50);
    scene->addChild(c);
    std::vector<CheckBox::EventType> events;
    c->addEventListener([&](Ref*, CheckBox::EventType t) { events.push_back(t); });
    EXPECT_EQ(c->getContentSize(), Size(30, 30));
    input::tap(Vec2(50, 50));
    EXPECT_TRUE(c->isSelected());
    EXPECT_TRUE(c->isCrossShown());
    input::tap(Vec2(50, 50));
    EXPECT_FALSE(c->isSelected());
    EXPECT_EQ(events, (std::vector<CheckBox::EventType>{CheckBox::EventType::SELECTED,
                                                        CheckBox::EventType::UNSELECTED}));
    // Setting the state from code sends no event; only the user's clicks do.
    c->setSelected(true);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(WidgetTest, SliderFollowsTheTouch) {
    png("bar.png", 200, 10);
    Slider* s = Slider::create();
    s->loadBarTexture("bar.png");
    s->setPosition(200, 100);  // bar from x 100 to 300
    scene->addChild(s);
    std::vector<Slider::EventType> events;
    s->addEventListener([&](Ref*, Slider::EventType t) { events.push_back(t); });
    input::touchDown(Vec2(150, 100));
    // 50 of the bar's 200 units from its left end are 25 percent. Touching down already moves the
    // slider, without any drag.
    EXPECT_EQ(s->getPercent(), 25);
    input::touchMove(Vec2(400, 100));
    // The touch is far to the right of the bar, and the value stops at its maximum.
    EXPECT_EQ(s->getPercent(), 100);
    input::touchUp(Vec2(400, 100));
    EXPECT_EQ(events, (std::vector<Slider::EventType>{
                          Slider::EventType::ON_SLIDEBALL_DOWN, Slider::EventType::ON_PERCENTAGE_CHANGED,
                          Slider::EventType::ON_PERCENTAGE_CHANGED, Slider::EventType::ON_SLIDEBALL_UP}));
    s->setPercent(150);
    EXPECT_EQ(s->getPercent(), 100);
    // Given in the slider's own coordinates: the full width of 200 and half the height of 10.
    EXPECT_EQ(s->getBallPosition(), Vec2(200, 5));
}

TEST_F(WidgetTest, LoadingBarFillsFromEitherSide) {
    png("bar.png", 100, 10);
    LoadingBar* bar = LoadingBar::create("bar.png", 30);
    EXPECT_EQ(bar->getContentSize(), Size(100, 10));
    EXPECT_EQ(bar->getFilledRect(), Rect(0, 0, 30, 10));
    bar->setDirection(LoadingBar::Direction::RIGHT);
    // Filling from the right, the 30 units start at 100 - 30 = 70.
    EXPECT_EQ(bar->getFilledRect(), Rect(70, 0, 30, 10));
    bar->setPercent(250);
    EXPECT_EQ(bar->getPercent(), 100);
    bar->setPercent(-5);
    EXPECT_EQ(bar->getPercent(), 0);
}

TEST_F(WidgetTest, ImageViewSizesToItsImageOrStretches) {
    sheet();
    ImageView* i = ImageView::create("blue.png", TextureResType::PLIST);
    EXPECT_EQ(i->getContentSize(), Size(6, 12));  // the frame's untrimmed size
    // Before this the widget keeps the image's size; afterwards the image is stretched to the size
    // that is set.
    i->setScale9Enabled(true);
    i->setContentSize(Size(60, 30));
    EXPECT_EQ(i->getImage().getScale9Sprite()->getPreferredSize(), Size(60, 30));
}

// ------------------------------------------------------------------ texts

TEST_F(WidgetTest, TextSizeFollowsItsString) {
    Text* t = Text::create("hi", "arial", 20);
    Size small = t->getContentSize();
    EXPECT_GT(small.width, 0);
    t->setString("hello there");
    // Without a fixed area the widget grows with its text.
    EXPECT_GT(t->getContentSize().width, small.width);
    t->setTextHorizontalAlignment(TextHAlignment::RIGHT);
    t->setTextVerticalAlignment(TextVAlignment::BOTTOM);
    EXPECT_EQ(t->getVirtualRenderer()->getHorizontalAlignment(), TextHAlignment::RIGHT);
    // A fixed area overrides that: even the one-letter string set below leaves the size alone.
    t->setTextAreaSize(Size(300, 50));
    EXPECT_EQ(t->getContentSize(), Size(300, 50));
    t->setString("x");
    EXPECT_EQ(t->getContentSize(), Size(300, 50));
}

TEST_F(WidgetTest, TextFieldTypingPlaceholderPasswordAndMaxLength) {
    TextField* f = TextField::create("name", "arial", 20);
    f->setPosition(200, 200);
    // The size is set by hand so that the field can be tapped anywhere within 200 x 40, however
    // short its text is.
    f->ignoreContentAdaptWithSize(false);
    f->setContentSize(Size(200, 40));
    scene->addChild(f);
    std::vector<TextField::EventType> events;
    f->addEventListener([&](Ref*, TextField::EventType t) { events.push_back(t); });
    // The placeholder is only drawn; the field's own string stays empty.
    EXPECT_EQ(f->getRenderedText(), "name");
    EXPECT_TRUE(f->isShowingPlaceHolder());

    input::typeText("ignored");  // no field has the keyboard yet
    EXPECT_EQ(f->getString(), "");
    input::tap(Vec2(200, 200));
    EXPECT_TRUE(f->getAttachWithIME());
    f->setMaxLength(5);
    input::typeText("ab");
    // The limit counts characters, not bytes: after "ab" there is room for c, the accented letter
    // of two bytes, and d. The literal is split because d, e and f are hexadecimal digits and
    // would otherwise be read as part of the escape.
    input::typeText(
        "c\xC3\xA9"
        "def");  // cut at five characters
    EXPECT_EQ(f->getString(),
              "abc\xC3\xA9"
              "d");
    EXPECT_EQ(f->getStringLength(), 5);
    input::deleteBackward();
    // The second deletion removes the accented letter as a whole; taking off one byte would leave
    // broken UTF-8 behind.
    input::deleteBackward();
    EXPECT_EQ(f->getString(), "abc");
    f->setPasswordEnabled(true);
    f->setPasswordStyleText("#");
    // One mask character is drawn for each typed one, while the string itself is unchanged.
    EXPECT_EQ(f->getRenderedText(), "###");
    EXPECT_EQ(f->getString(), "abc");
    input::typeText("\n");  // the return key closes the keyboard
    EXPECT_FALSE(f->getAttachWithIME());
    // Each accepted call to typeText counts as one insertion, however many characters it brings.
    // The text typed before the tap and the return key add none.
    EXPECT_EQ(events, (std::vector<TextField::EventType>{
                          TextField::EventType::ATTACH_WITH_IME, TextField::EventType::INSERT_TEXT,
                          TextField::EventType::INSERT_TEXT, TextField::EventType::DELETE_BACKWARD,
                          TextField::EventType::DELETE_BACKWARD, TextField::EventType::DETACH_WITH_IME}));
    f->setString("toolongvalue");
    // The limit of five also applies to text set from code.
    EXPECT_EQ(f->getString(), "toolo");

    // a field that goes away while it has the keyboard lets go of it
    input::tap(Vec2(200, 200));
    ASSERT_TRUE(f->getAttachWithIME());
    // The removal can free the field, so f is not used after this and the dispatcher must not keep
    // a pointer to it.
    f->removeFromParent();
    testsupport::stepFrames(1);
    EXPECT_EQ(IMEDispatcher::getInstance()->getAttached(), nullptr);
    // Typing with no field attached has to be harmless.
    input::typeText("safe");
}

TEST_F(WidgetTest, RichTextLaysElementsOutInLines) {
    png("icon.png", 20, 30);
    RichText* r = RichText::create();
    r->pushBackElement(RichElementText::create(1, Color3B(255, 0, 0), 255, "ab", "arial", 10));
    r->pushBackElement(RichElementImage::create(2, Color3B::WHITE, 255, "icon.png"));
    r->pushBackElement(RichElementNewLine::create(3, Color3B::WHITE, 255));
    r->pushBackElement(RichElementText::create(4, Color3B::WHITE, 128, "second line", "arial", 10));
    EXPECT_EQ(r->getLineCount(), 2);
    // Four elements but three pieces: the line break starts a new line and has nothing to draw.
    ASSERT_EQ(r->getPieces().size(), 3u);
    const auto& p = r->getPieces();
    EXPECT_EQ(p[0].renderer->getColor(), Color3B(255, 0, 0));
    // The icon starts where the text before it ends.
    EXPECT_EQ(p[1].renderer->getPositionX(), p[0].renderer->getContentSize().width);
    EXPECT_EQ(p[2].renderer->getOpacity(), 128);
    EXPECT_EQ(p[2].line, 1);
    // The lowest line rests at 0, and the line above starts at its height, so lines count from the
    // top while positions rise from the bottom.
    EXPECT_EQ(p[2].renderer->getPositionY(), 0);
    EXPECT_EQ(p[1].renderer->getPositionY(), p[2].renderer->getContentSize().height);
    float lineTwo = p[2].renderer->getContentSize().height;
    // The icon, 30 high, sets the height of the first line because it is taller than the text
    // beside it.
    EXPECT_EQ(r->getContentSize().height, 30 + lineTwo);
    // a fixed width wraps
    r->ignoreContentAdaptWithSize(false);
    // Only 5 units are left beside the first text, too few for the icon of 20. It moves to a line
    // of its own, which makes the old second line the third.
    r->setContentSize(Size(p[0].renderer->getContentSize().width + 5, 0));
    EXPECT_EQ(r->getLineCount(), 3);
    r->removeElement(0);
    EXPECT_EQ(r->getElements().size(), 3u);
}
