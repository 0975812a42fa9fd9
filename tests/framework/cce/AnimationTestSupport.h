// A running scene to load layouts into, and simulated time in fixed frames.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "framework/cce/CCEAnimation.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "tests/framework/cce/LayoutTestSupport.h"

class SceneLayoutTest : public LayoutTest {
  protected:
    static constexpr float kDt = 0.05f;

    void SetUp() override {
        LayoutTest::SetUp();
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        testsupport::stepFrames(1, kDt);
    }

    // Loads the text as a layout into the running scene.
    engine::Node* add(const std::string& xml, const std::string& file = "a.cce") {
        write(file, xml);
        root_ = cce::CCEDirector::addNode(scene_, file, nullptr);
        reader_ = root_ ? dynamic_cast<cce::CCEReader*>(root_->getUserObject()) : nullptr;
        return root_;
    }
    cce::CCEAnimationManager* manager() const {
        return dynamic_cast<cce::CCEAnimationManager*>(reader_->getAnimationManager());
    }
    cce::CCEAnimation* animation(const std::string& name) const {
        return reader_->get<cce::CCEAnimation>(name);
    }
    engine::Node* node(const std::string& name) const { return reader_->getNode(name); }
    // Steps whole frames of kDt for the seconds.
    static void run(float seconds) {
        testsupport::stepFrames(static_cast<int>(std::lround(seconds / kDt)), kDt);
    }
    // Records the reports of an animation.
    void record(cce::CCEAnimation* a) {
        a->addListener([this](const std::string& r) { reports_.push_back(r); });
    }

    engine::Scene* scene_ = nullptr;
    engine::Node* root_ = nullptr;
    cce::CCEReader* reader_ = nullptr;
    std::vector<std::string> reports_;
};
