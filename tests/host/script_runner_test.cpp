// The main program's scripted input, run against a scene stepped frame by frame.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/IMEDispatcher.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"
#include "host/ScriptRunner.h"
#include "tests/support/TestSupport.h"

namespace {

class ScriptRunnerTest : public testsupport::EngineTest {
  public:
    void SetUp() override {
        testsupport::EngineTest::SetUp();
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        testsupport::stepFrames(1);
        runner_.setFrameBudget(30);
        runner_.setWallFloor(0);
    }
    void TearDown() override {
        engine::IMEDispatcher::getInstance()->detach(engine::IMEDispatcher::getInstance()->getAttached(),
                                                     false);
        testsupport::EngineTest::TearDown();
    }
    // Steps the runner and a frame until it stops or the frames run out (each frame runs
    // before() first); the frames stepped.
    int run(int maxFrames, const std::function<void(int)>& before = nullptr) {
        int frame = 0;
        for (; frame < maxFrames; ++frame) {
            if (before) before(frame);
            if (runner_.step(kDt) != host::ScriptRunner::State::Running) break;
            testsupport::stepFrames(1, kDt);
        }
        return frame;
    }
    // A menu button of that name and size, centred at the point.
    engine::MenuItem* button(engine::Node* parent, const std::string& name, engine::Vec2 at, int* hits) {
        engine::Menu* menu = engine::Menu::create();
        menu->setPosition(engine::Vec2(0, 0));
        parent->addChild(menu);
        engine::MenuItem* item = engine::MenuItem::create([hits](engine::Ref*) { ++*hits; });
        item->setContentSize(engine::Size(80, 40));
        item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        item->setName(name);
        item->setPosition(at);
        menu->addChild(item);
        return item;
    }
    // A full-screen layer that takes every touch, as a dialog's shade does.
    engine::Node* shade(const std::string& name) {
        engine::Node* n = engine::Node::create();
        n->setName(name);
        n->setContentSize(engine::Director::getInstance()->getWinSize());
        scene_->addChild(n);
        auto* l = engine::EventListenerTouchOneByOne::create();
        l->setSwallowTouches(true);
        l->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
        return n;
    }
    engine::Vec2 centre() const {
        const engine::Size win = engine::Director::getInstance()->getWinSize();
        return engine::Vec2(win.width / 2, win.height / 2);
    }

    static constexpr float kDt = 1.0f / 60;
    engine::Scene* scene_ = nullptr;
    host::ScriptRunner runner_;
};

// Collects the log lines of one tag.
class TagLines {
  public:
    explicit TagLines(std::string tag) : tag_(std::move(tag)) {
        id_ = engine::addLogSink([this](const std::string& tag, const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (tag == tag_) lines_.push_back(line);
        });
    }
    ~TagLines() { engine::removeLogSink(id_); }
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

  private:
    std::string tag_;
    int id_ = -1;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A line logged once meets one "until": the runner's echo of the first does not meet the second.
TEST_F(ScriptRunnerTest, TwoUntilsForALineLoggedOnceFailAtTheSecond) {
    ASSERT_TRUE(runner_.parse("until hand settled\nuntil hand settled\n", "two.txt"));
    run(40, [](int frame) {
        if (frame == 3) engine::log("hand settled");
    });
    EXPECT_EQ(runner_.state(), host::ScriptRunner::State::Failed);
    EXPECT_NE(runner_.error().find("two.txt:2: until hand settled: no such log line"), std::string::npos)
        << runner_.error();
}

// An "until" sees what the last tap caused (its own request line, and what came during the
// touches and waits after it), but nothing logged before that tap began.
TEST_F(ScriptRunnerTest, UntilLooksFromTheLastTapOn) {
    int hits = 0;
    button(scene_, "btn", centre(), &hits)->setCallback([&](engine::Ref*) {
        ++hits;
        engine::log("POST /score");
    });
    ASSERT_TRUE(runner_.parse("tap btn\ntouch 1 1\nwait 0.5\nuntil POST /score\nuntil reply 200\n"));
    run(60, [](int frame) {
        if (frame == 10) engine::log("reply 200");
    });
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(runner_.state(), host::ScriptRunner::State::Done) << runner_.error();

    engine::log("result 200");
    ASSERT_TRUE(runner_.parse("tap btn\nwait 0.1\nuntil result 200\n", "late.txt"));
    run(60);
    EXPECT_EQ(hits, 2);
    EXPECT_EQ(runner_.state(), host::ScriptRunner::State::Failed);
    EXPECT_NE(runner_.error().find("late.txt:3: until result 200"), std::string::npos) << runner_.error();
}

// A waiting command gives up after its budget of frames, stepped without pausing.
TEST_F(ScriptRunnerTest, AWaitingCommandGivesUpAfterItsFrames) {
    ASSERT_TRUE(runner_.parse("expect-scene layout/none.cce\n"));
    const int frames = run(100);
    EXPECT_EQ(runner_.state(), host::ScriptRunner::State::Failed);
    EXPECT_EQ(frames, 30);
    EXPECT_NE(runner_.error().find("within 30 frames"), std::string::npos) << runner_.error();
}

// A tap goes where a finger's would: a dialog's shade over the button takes it, and the tap
// fails at once naming the shade; the dialog's own button is tapped.
TEST_F(ScriptRunnerTest, ATapOnACoveredNodeFailsAtOnce) {
    int hallHits = 0, dialogHits = 0;
    button(scene_, "scoreBtn", centre(), &hallHits);
    engine::Node* dialog = shade("noticeShade");
    button(dialog, "ok", centre() + engine::Vec2(0, -100), &dialogHits);

    ASSERT_TRUE(runner_.parse("tap ok\ntap scoreBtn\n", "cover.txt"));
    const int frames = run(200);
    EXPECT_EQ(dialogHits, 1);
    EXPECT_EQ(hallHits, 0);
    EXPECT_EQ(runner_.state(), host::ScriptRunner::State::Failed);
    EXPECT_LE(frames, 4);
    EXPECT_NE(runner_.error().find("cover.txt:2: tap scoreBtn: covered at"), std::string::npos)
        << runner_.error();
    EXPECT_NE(runner_.error().find("noticeShade"), std::string::npos) << runner_.error();
}

// Where a finger cannot go, or nothing takes the touch, the tap fails at once as well.
TEST_F(ScriptRunnerTest, ATapThatCannotReachItsNodeFailsAtOnce) {
    struct Case {
        const char* name;
        std::function<void(ScriptRunnerTest*, int*)> build;
        const char* why;
    };
    const Case cases[] = {
        {"off the screen",
         [](ScriptRunnerTest* t, int* hits) {
             const engine::Size win = engine::Director::getInstance()->getWinSize();
             t->button(t->scene_, "btn", engine::Vec2(win.width + 100, 40), hits);
         },
         "is off the screen"},
        {"no listener",
         [](ScriptRunnerTest* t, int*) {
             engine::Node* label = engine::Node::create();
             label->setName("btn");
             label->setContentSize(engine::Size(40, 20));
             label->setPosition(t->centre());
             t->scene_->addChild(label);
         },
         "nothing takes a touch at"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildren();
        int hits = 0;
        c.build(this, &hits);
        ASSERT_TRUE(runner_.parse("tap btn\n"));
        EXPECT_LE(run(200), 4);
        EXPECT_EQ(runner_.state(), host::ScriptRunner::State::Failed);
        EXPECT_NE(runner_.error().find(c.why), std::string::npos) << runner_.error();
        EXPECT_EQ(hits, 0);
    }
}

// "type NAME TEXT" taps the field (whose touch empties it, as the login dialogs do) and types;
// "type TEXT" goes on in the field that has the keyboard. Typed text is never echoed.
TEST_F(ScriptRunnerTest, TypeFillsTextFields) {
    auto* field = engine::ui::TextField::create();
    field->setName("username");
    field->setContentSize(engine::Size(300, 50));
    field->ignoreContentAdaptWithSize(false);
    field->setPosition(centre());
    field->setString("old");
    field->addTouchEventListener([field](engine::Ref*, engine::ui::Widget::TouchEventType type) {
        if (type == engine::ui::Widget::TouchEventType::BEGAN) field->setString("");
    });
    scene_->addChild(field);
    TagLines echo("script");

    ASSERT_TRUE(runner_.parse("type username 138 0013\ntype 8000\n"));
    run(20);
    EXPECT_EQ(runner_.state(), host::ScriptRunner::State::Done) << runner_.error();
    EXPECT_EQ(field->getString(), "138 00138000");
    for (const std::string& line : echo.lines()) EXPECT_EQ(line.find("138"), std::string::npos) << line;
}

// With no field to type into, "type" waits for one and gives up after its frames.
TEST_F(ScriptRunnerTest, TypeWithoutATextFieldFails) {
    ASSERT_TRUE(runner_.parse("type secret\n", "type.txt"));
    run(100);
    EXPECT_EQ(runner_.state(), host::ScriptRunner::State::Failed);
    EXPECT_NE(runner_.error().find("type.txt:1: type (6 bytes of text)"), std::string::npos)
        << runner_.error();
    EXPECT_EQ(runner_.error().find("secret"), std::string::npos);
}

// A button on a layer that slides in from the right is tapped once the layer has arrived.
TEST_F(ScriptRunnerTest, TapWaitsForANodeThatMovesToStandStill) {
    engine::Scene* scene = scene_;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    engine::Node* layer = engine::Node::create();
    scene->addChild(layer);
    engine::Menu* menu = engine::Menu::create();
    layer->addChild(menu);
    int hits = 0;
    float hitAt = -1;
    engine::MenuItem* item = engine::MenuItem::create([&](engine::Ref*) {
        ++hits;
        hitAt = layer->getPositionX();
    });
    item->setContentSize(engine::Size(40, 20));
    item->setName("btn");
    item->setPosition(engine::Vec2(0, 0));
    menu->addChild(item);
    layer->setPosition(win.width / 4, 0);  // the button's centre is on the screen from the start
    layer->runAction(engine::MoveTo::create(0.5f, engine::Vec2(0, 0)));

    host::ScriptRunner runner;
    ASSERT_TRUE(runner.parse("tap btn\n"));
    const float dt = 1.0f / 60;
    for (int frame = 0; frame < 120 && runner.step(dt) == host::ScriptRunner::State::Running; ++frame)
        testsupport::stepFrames(1, dt);
    EXPECT_EQ(runner.state(), host::ScriptRunner::State::Done);
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(hitAt, 0.0f);
}

// A button that never stops moving is tapped all the same, after a second of frames.
TEST_F(ScriptRunnerTest, TapOfANodeThatKeepsMovingWaitsASecond) {
    engine::Scene* scene = scene_;
    engine::Menu* menu = engine::Menu::create();
    scene->addChild(menu);
    int hits = 0;
    engine::MenuItem* item = engine::MenuItem::create([&](engine::Ref*) { ++hits; });
    item->setContentSize(engine::Size(40, 20));
    item->setName("btn");
    menu->addChild(item);
    item->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveBy::create(0.25f, engine::Vec2(4, 0)),
                                 engine::MoveBy::create(0.25f, engine::Vec2(-4, 0)))));

    host::ScriptRunner runner;
    ASSERT_TRUE(runner.parse("tap btn\n"));
    const float dt = 1.0f / 60;
    int frames = 0;
    while (frames < 120 && runner.step(dt) == host::ScriptRunner::State::Running) {
        testsupport::stepFrames(1, dt);
        ++frames;
    }
    EXPECT_EQ(runner.state(), host::ScriptRunner::State::Done);
    EXPECT_EQ(hits, 1);
    EXPECT_GE(frames, 59);
    EXPECT_LE(frames, 62);
}

}  // namespace
