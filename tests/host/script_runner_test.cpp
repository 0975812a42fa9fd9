// The main program's scripted input, run against a scene stepped frame by frame.
#include <gtest/gtest.h>

#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "host/ScriptRunner.h"
#include "tests/support/TestSupport.h"

namespace {

class ScriptRunnerTest : public testsupport::EngineTest {};

// A button on a layer that slides in from the right is tapped once the layer has arrived.
TEST_F(ScriptRunnerTest, TapWaitsForANodeThatMovesToStandStill) {
    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    testsupport::stepFrames(1);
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
    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    testsupport::stepFrames(1);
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
