// Layout animations and key frames, sampled over simulated time in fixed frames.
#include <gtest/gtest.h>

#include <functional>

#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "framework/cce/CCEKeyFrame.h"
#include "tests/framework/cce/AnimationTestSupport.h"

using cce::CCEAnimation;
using engine::Vec2;

namespace {

// Each test writes a small layout, loads it into the running scene, plays an animation through the
// manager and compares node state or reports after stepping frames of 0.05 s. Control runs from
// add(), which sets root_ and reader_, to manager(), animation() and node(), which look things up
// through that reader, so add() has to come first. Where a layout gives no unitTime, the expected
// times work out at 0.1 s per index, so index 10 is reached after 1 s. Tests with several layouts
// remove the old root before adding the next under the same file name.
class AnimationTest : public SceneLayoutTest {
  protected:
    // Counts the recorded audio calls whose op is "play", adding each comparison as 0 or 1. The
    // record belongs to the shared audio engine, so clear it before the part to be counted.
    static int plays() {
        int n = 0;
        for (auto& c : engine::AudioEngine::getInstance()->calls()) n += c.op == "play";
        return n;
    }
};

// One animated node "n" under the root; `body` is the inside of its "Animation" element.
std::string layout(const std::string& animationAttributes, const std::string& body,
                   const std::string& nodeAttributes = "") {
    // Both attribute strings are pasted in unchanged, so callers supply their own quotes, as in
    // unitTime="0.05".
    return "<Node name=\"root\"><Node name=\"n\" " + nodeAttributes + "><Animation name=\"a\" " +
           animationAttributes + ">" + body + "</Animation></Node></Node>";
}

// A step lasts the index difference times 0.05 s: 0 to 10 gives 0.5 s and 10 to 30 gives 1.0 s.
// The first step has no length and puts the node at x 100 within the first frame, which still
// moves it on by 100 * 0.05 / 0.5 = 10, hence 110.
TEST_F(AnimationTest, MoveToStepsLastTheirIndexDifferencesTimesTheUnit) {
    engine::LogCapture log;
    add(layout("unitTime=\"0.05\"", R"(<Channel type="MoveTo">
        <KeyFrame index="0" positionX="100" positionY="0"/>
        <KeyFrame index="10" positionX="200" positionY="0"/>
        <KeyFrame index="30" positionX="200" positionY="100"/></Channel>)"));
    manager()->playAnimation("a");
    EXPECT_TRUE(log.hasLine("cSequenceArray action size 4"));  // three frames and the closing step
    struct Sample {
        float at;  // seconds since the play
        Vec2 position;
    };
    // steps of 0, 0.5 and 1.0 s
    const Sample samples[] = {{0.05f, {110, 0}}, {0.25f, {150, 0}},  {0.5f, {200, 0}},
                              {1.0f, {200, 50}}, {1.5f, {200, 100}}, {2.0f, {200, 100}}};
    float now = 0;
    for (const Sample& s : samples) {
        // Sample times count from the play, while run() takes a span, so the time already stepped
        // is subtracted.
        run(s.at - now);
        now = s.at;
        EXPECT_NEAR(node("n")->getPositionX(), s.position.x, 0.01) << "at " << s.at;
        EXPECT_NEAR(node("n")->getPositionY(), s.position.y, 0.01) << "at " << s.at;
    }
}

// The node starts at 30, and the frame at index 0 turns it to 0 without using time. The remaining
// 90 degrees are spread over 1 s, so one frame of 0.05 s gives 4.5.
TEST_F(AnimationTest, RotationRotatesToTheFirstFrameThenByTheDifferences) {
    add(layout("", R"(<Channel type="Rotation">
        <KeyFrame index="0" rotation="0"/><KeyFrame index="10" rotation="90"/></Channel>)",
               "rotation=\"30\""));
    manager()->playAnimation("a");
    run(0.05f);
    EXPECT_NEAR(node("n")->getRotation(), 4.5, 0.01);  // to 0 at once, then 90 over 1 s
    run(0.45f);
    EXPECT_NEAR(node("n")->getRotation(), 45, 0.01);
    // This goes 0.5 s past the end of the channel to show that the last value is kept.
    run(1.0f);
    EXPECT_NEAR(node("n")->getRotation(), 90, 0.01);
}

// Each row holds a channel type, its frames, the node's starting attributes and a check of the
// final state. The MoveBy and MoveTo rows share frames and start, so they differ by type alone:
// MoveBy adds up to x 5 + 10 + 10 = 25, while MoveTo ends on the last frame's x of 10.
TEST_F(AnimationTest, ChannelTypesDecideWhatTheFramesDo) {
    struct Case {
        const char* type;
        const char* frames;
        const char* nodeAttributes;
        std::function<void(engine::Node*)> check;
    };
    const Case cases[] = {
        {"MoveBy",
         R"(<KeyFrame index="0" positionX="10" positionY="0"/><KeyFrame index="10" positionX="10" positionY="5"/>)",
         R"(positionX="5" positionY="5")",
         [](engine::Node* n) {  // each frame moves by its own position
             EXPECT_NEAR(n->getPositionX(), 25, 0.01);
             EXPECT_NEAR(n->getPositionY(), 10, 0.01);
         }},
        {"MoveTo",
         R"(<KeyFrame index="0" positionX="10" positionY="0"/><KeyFrame index="10" positionX="10" positionY="5"/>)",
         R"(positionX="5" positionY="5")",
         [](engine::Node* n) {
             EXPECT_NEAR(n->getPositionX(), 10, 0.01);
             EXPECT_NEAR(n->getPositionY(), 5, 0.01);
         }},
        {"ScaleBy", R"(<KeyFrame index="10" scaleX="2" scaleY="0.5"/>)", R"(scaleX="3" scaleY="3")",
         [](engine::Node* n) {  // still scales to the values
             EXPECT_NEAR(n->getScaleX(), 2, 1e-4);
             EXPECT_NEAR(n->getScaleY(), 0.5, 1e-4);
         }},
        {"Opacity", R"(<KeyFrame index="0" opacity="0"/><KeyFrame index="10" opacity="300"/>)", "",
         [](engine::Node* n) { EXPECT_EQ(n->getOpacity(), 300 & 0xff); }},
        {"Color", R"(<KeyFrame index="10" color="#FF8000"/>)", "",
         [](engine::Node* n) {
             EXPECT_EQ(n->getColor().r, 255);
             EXPECT_EQ(n->getColor().g, 128);
             EXPECT_EQ(n->getColor().b, 0);
         }},
        {"Visible", R"(<KeyFrame index="10" visible="false"/>)", "",
         [](engine::Node* n) { EXPECT_FALSE(n->isVisible()); }},
        // a missing attribute reads 0 or false
        {"Opacity", R"(<KeyFrame index="0" opacity="200"/><KeyFrame index="10"/>)", "",
         [](engine::Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"Visible", R"(<KeyFrame index="10"/>)", "", [](engine::Node* n) { EXPECT_FALSE(n->isVisible()); }},
        {"ZOrder", R"(<KeyFrame index="10" zorder="7"/>)", "",
         [](engine::Node* n) { EXPECT_EQ(n->getLocalZOrder(), 7); }},
        {"Nonsense", R"(<KeyFrame index="10" positionX="99"/>)", R"(positionX="1")",
         [](engine::Node* n) { EXPECT_NEAR(n->getPositionX(), 1, 1e-4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        add(layout("", std::string("<Channel type=\"") + c.type + "\">" + c.frames + "</Channel>",
                   c.nodeAttributes));
        manager()->playAnimation("a");
        // The frames in the table end at index 10, or 1 s, so 1.5 s lets each row finish before
        // its check.
        run(1.5f);
        c.check(node("n"));
        // Takes the old layout out of the scene before the next row loads one with the same names.
        // After this, node() and manager() must wait for the next add(), which replaces reader_.
        root_->removeFromParent();
    }
}

// Index 5 falls at 0.5 s, so the sprite is still unflipped at 0.45 s and flips in the next frame.
// At 1.0 s the second frame lacks flipX, which reads as false and undoes the first flip.
TEST_F(AnimationTest, FlipFramesFlipASpriteAfterTheirStep) {
    add(R"(<Node name="root"><Sprite name="n"><Animation name="a"><Channel type="Flip">
        <KeyFrame index="5" flipX="true"/><KeyFrame index="10" flipY="true"/></Channel></Animation></Sprite></Node>)");
    engine::Node* n = node("n");
    manager()->playAnimation("a");
    run(0.45f);
    EXPECT_FALSE(n->isFlippedX());
    run(0.05f);
    EXPECT_TRUE(n->isFlippedX());
    EXPECT_FALSE(n->isFlippedY());
    run(0.5f);
    EXPECT_FALSE(n->isFlippedX());  // each frame sets both flips
    EXPECT_TRUE(n->isFlippedY());
}

// Going from 0 to 200 over 1 s gives 100 at 0.5 s and 150 at 0.75 s. The tolerance of 1 leaves
// room for rounding to whole opacity values.
TEST_F(AnimationTest, OpacityIsInterpolatedBetweenFrames) {
    add(layout(
        "",
        R"(<Channel type="Opacity"><KeyFrame index="0" opacity="0"/><KeyFrame index="10" opacity="200"/></Channel>)"));
    manager()->playAnimation("a");
    run(0.5f);
    EXPECT_NEAR(node("n")->getOpacity(), 100, 1);
    run(0.25f);
    EXPECT_NEAR(node("n")->getOpacity(), 150, 1);
}

// Compares the eased move with the curve itself at every frame. The node starts at x 0 and the
// single step ends at 100 after 1 s, so the expected x is 100 times the curve at t.
TEST_F(AnimationTest, EasingsShapeTheMoveOverItsStep) {
    struct Case {
        const char* easing;
        std::function<float(float)> curve;
    };
    const Case cases[] = {
        {"BOUNCE_EASEOUT", engine::tweenfunc::bounceEaseOut},
        {"SINE_EASEIN", engine::tweenfunc::sineEaseIn},
        {"QUINT_EASEINOUT", engine::tweenfunc::quintEaseInOut},
        {"BACK_EASEOUT", engine::tweenfunc::backEaseOut},
        {"ELASTIC_EASEIN", [](float t) { return engine::tweenfunc::elasticEaseIn(t, 0.3f); }},
        {"linear", [](float t) { return t; }},  // an unknown name: no easing
        {"INSTANT", [](float t) { return t >= 1 ? 1.0f : 0.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.easing);
        add(layout(
            "", std::string(
                    R"(<Channel type="MoveTo"><KeyFrame index="10" positionX="100" positionY="0" easing=")") +
                    c.easing + "\"/></Channel>"));
        manager()->playAnimation("a");
        // Frame 20 completes the step. Frames 21 and 22 run past it with t held at 1, to catch an
        // easing that does not settle on its end value.
        for (int frame = 1; frame <= 22; ++frame) {
            run(kDt);
            float t = std::min(1.0f, frame * kDt);
            EXPECT_NEAR(node("n")->getPositionX(), 100 * c.curve(t), 0.05) << "at " << t;
        }
        root_->removeFromParent();
    }
}

// Pins the id of each listed name as a literal number, so inserting or reordering easings shows up
// here. Matching is exact in case: "bounce_easein" gives 0 although "BOUNCE_EASEIN" gives 29.
// Names that are not known share 0 with the empty string and "LINERAR".
TEST_F(AnimationTest, EasingNamesGiveTheirIds) {
    const std::pair<const char*, int> cases[] = {
        {"LINERAR", 0},          {"", 0},
        {"linear", 0},           {"INSTANT", 1},
        {"SINE_EASEIN", 2},      {"QUAD_EASEINOUT", 7},
        {"CUBIC_EASEOUT", 9},    {"QUINT_EASEIN", 14},
        {"EXPO_EASEINOUT", 19},  {"CIRC_EASEIN", 20},
        {"ELASTIC_EASEOUT", 24}, {"BACK_EASEINOUT", 28},
        {"BOUNCE_EASEIN", 29},   {"BOUNCE_EASEINOUT", 31},
        {"bounce_easein", 0},
    };
    for (auto& [name, id] : cases) EXPECT_EQ(cce::geteasingType(name), id) << name;
}

// Runs the action straight on a node in the scene, with no layout. Reversing a move by 100 gives
// one by -100, and the instant easing has to survive the reversal.
TEST_F(AnimationTest, InstantEaseReversesIntoAnInstantEaseOfTheReversedAction) {
    engine::Node* n = engine::Node::create();
    scene_->addChild(n);
    cce::CCEEaseInstant* ease = cce::CCEEaseInstant::create(engine::MoveBy::create(1, Vec2(100, 0)));
    engine::ActionInterval* back = ease->reverse();
    // The static type of back is ActionInterval, so the cast checks which action reverse() really
    // made.
    ASSERT_NE(dynamic_cast<cce::CCEEaseInstant*>(back), nullptr);
    n->runAction(back);
    run(0.95f);
    // A reversed move that had lost its easing would already be at -95 here.
    EXPECT_NEAR(n->getPositionX(), 0, 1e-4);
    run(0.05f);
    EXPECT_NEAR(n->getPositionX(), -100, 1e-4);
}

// The percentage of 40 set on the node plays no part: the second step fills from the first frame's
// 0 to 100 over 1 s, so one frame gives 5.
TEST_F(AnimationTest, ProgressStepsFillFromThePreviousFramesPercent) {
    add(R"(<Node name="root"><ProgressTimer name="n" percentage="40"><Animation name="a"><Channel type="Progress">
        <KeyFrame index="0" percent="0"/><KeyFrame index="10" percent="100"/></Channel></Animation></ProgressTimer></Node>)");
    auto* p = dynamic_cast<engine::ProgressTimer*>(node("n"));
    ASSERT_NE(p, nullptr);
    manager()->playAnimation("a");
    run(0.05f);  // the first step fills from 0 to 0 at once
    EXPECT_NEAR(p->getPercentage(), 5, 0.01);
    run(0.45f);
    EXPECT_NEAR(p->getPercentage(), 50, 0.01);
    run(0.5f);
    EXPECT_NEAR(p->getPercentage(), 100, 0.01);
}

// Only the first index sets a time here: 2 * 0.1 s of delay. After that each frame that can be
// found is shown for one unit, whatever its index says, so the 9 has no effect and a missing
// texture takes no slot. The frames change at 0.2, 0.3, 0.4 and 0.5 s.
TEST_F(AnimationTest, SpriteChannelShowsTheFramesInTurnAfterTheFirstIndex) {
    addSheet();
    engine::Texture2D* tex = engine::TextureCache::getInstance()->addImage("sheet.png");
    ASSERT_NE(tex, nullptr);
    engine::SpriteFrame* cached = engine::SpriteFrame::createWithTexture(tex, engine::Rect(0, 0, 2, 2));
    // Registered under a plain name, so the channel can find it although no file called "cached"
    // exists.
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(cached, "cached");
    writePng("whole.png", 3, 5);
    add(R"(<Node name="root"><Sprite name="n"><Animation name="a" unitTime="0.1"><Channel type="Sprite">
        <KeyFrame index="2" texture="sheet.plist/red.png"/>
        <KeyFrame index="9" texture="missing.png"/>
        <KeyFrame texture="cached"/>
        <KeyFrame texture="whole.png"/>
        <KeyFrame texture="sheet.plist/blue.png"/></Channel></Animation></Sprite></Node>)");
    auto* sprite = dynamic_cast<engine::Sprite*>(node("n"));
    ASSERT_NE(sprite, nullptr);
    auto* frames = engine::SpriteFrameCache::getInstance();
    manager()->playAnimation("a");
    // The samples at 0.15, 0.25, 0.35, 0.45 and 0.55 s lie in the middle of a slot, so a change
    // that falls one way or the other at a boundary cannot upset them.
    run(0.15f);
    EXPECT_EQ(sprite->getSpriteFrame(), nullptr);  // the delay of index 2 x 0.1 s
    run(0.1f);
    EXPECT_EQ(sprite->getSpriteFrame(), frames->getSpriteFrameByName("red.png"));
    run(0.1f);
    EXPECT_EQ(sprite->getSpriteFrame(), cached);  // the missing frame was skipped
    run(0.1f);
    ASSERT_NE(sprite->getSpriteFrame(), nullptr);
    EXPECT_EQ(sprite->getSpriteFrame()->getRect().size, engine::Size(3, 5));  // the whole image
    run(0.1f);
    EXPECT_EQ(sprite->getSpriteFrame(), frames->getSpriteFrameByName("blue.png"));
    // Well past the end, the last frame stays and the sprite does not return to its earlier look.
    run(1.0f);
    EXPECT_EQ(sprite->getSpriteFrame(), frames->getSpriteFrameByName("blue.png"));
}

// The three parts share one pattern: the curve lasts from the first index to the last, and a first
// index above 0 becomes a delay before it.
TEST_F(AnimationTest, BezierAndSplineChannelsFollowTheirCurves) {
    // Bezier: first frame the first control point, second the second, last the end
    add(layout("unitTime=\"0.1\"", R"(<Channel type="BezierTo">
        <KeyFrame index="0" positionX="0" positionY="100"/>
        <KeyFrame index="5" positionX="100" positionY="100"/>
        <KeyFrame index="10" positionX="100" positionY="0"/></Channel>)"));
    manager()->playAnimation("a");
    run(0.5f);
    // The curve lasts 1 s, so 0.5 s is also the fraction 0.5. The arguments are start, two control
    // points and end for one axis, which gives x 50 and y 75.
    float bx = engine::BezierBy::bezierAt(0, 0, 100, 100, 0.5f);
    float by = engine::BezierBy::bezierAt(0, 100, 100, 0, 0.5f);
    EXPECT_NEAR(node("n")->getPositionX(), bx, 0.01);
    EXPECT_NEAR(node("n")->getPositionY(), by, 0.01);
    run(0.5f);
    EXPECT_NEAR(node("n")->getPositionX(), 100, 0.01);
    EXPECT_NEAR(node("n")->getPositionY(), 0, 0.01);
    root_->removeFromParent();

    add(layout("unitTime=\"0.1\"", R"(<Channel type="BezierBy">
        <KeyFrame index="2" positionX="0" positionY="10"/>
        <KeyFrame index="4" positionX="10" positionY="10"/>
        <KeyFrame index="12" positionX="10" positionY="0"/></Channel>)",
               R"(positionX="50" positionY="50")"));
    manager()->playAnimation("a");
    run(0.2f);  // the leading delay of index 2
    EXPECT_NEAR(node("n")->getPositionX(), 50, 0.01);
    // Indices 2 to 12 make a curve of 1 s. The last frame is the end as an offset from the start,
    // so x goes from 50 to 60 and y returns to 50.
    run(1.0f);
    EXPECT_NEAR(node("n")->getPositionX(), 60, 0.01);
    EXPECT_NEAR(node("n")->getPositionY(), 50, 0.01);
    root_->removeFromParent();

    add(layout("unitTime=\"0.1\"", R"(<Channel type="SplineTo">
        <KeyFrame index="0" positionX="0" positionY="0"/>
        <KeyFrame index="5" positionX="40" positionY="80"/>
        <KeyFrame index="10" positionX="100" positionY="0"/></Channel>)"));
    manager()->playAnimation("a");
    std::vector<Vec2> points = {{0, 0}, {40, 80}, {100, 0}};
    run(0.3f);
    // The whole spline lasts 1 s, so 0.3 s is the fraction 0.3 of the full path and not of its
    // first section. The node starts on the first point, so there is no jump.
    Vec2 want = engine::CardinalSplineTo::pathAt(points, 0, 0.3f);
    EXPECT_NEAR(node("n")->getPositionX(), want.x, 0.01);
    EXPECT_NEAR(node("n")->getPositionY(), want.y, 0.01);
    run(0.7f);
    EXPECT_NEAR(node("n")->getPositionX(), 100, 0.01);
    EXPECT_NEAR(node("n")->getPositionY(), 0, 0.01);
}

// A bezier needs three frames and gets two, the spline has none, and the sprite channel's one
// texture cannot be found. Each logs a line and drops out, while the MoveTo channel beside them
// still runs to its end.
TEST_F(AnimationTest, ChannelsWithoutAnActionAreLeftOut) {
    // The capture starts before the layout loads, so lines logged while loading or playing are
    // both caught.
    engine::LogCapture log;
    add(layout(
        "",
        R"(<Channel type="BezierTo"><KeyFrame index="0" positionX="1"/><KeyFrame index="10" positionX="2"/></Channel>
        <Channel type="SplineBy"/>
        <Channel type="Sprite"><KeyFrame index="0" texture="missing.png"/></Channel>
        <Channel type="MoveTo"><KeyFrame index="10" positionX="30" positionY="0"/></Channel>)"));
    manager()->playAnimation("a");
    EXPECT_TRUE(log.hasLine("invalid action for BezierTo"));
    EXPECT_TRUE(log.hasLine("invalid action for SplineBy"));
    EXPECT_TRUE(log.hasLine("invalid action for Sprite"));
    run(1.0f);
    EXPECT_NEAR(node("n")->getPositionX(), 30, 0.01);
}

// Frames without a channel are split by property, and a frame adds to a channel only for the
// attributes it has. Position and scale occur at index 0 and 10, giving two frames each, while
// rotation occurs once.
TEST_F(AnimationTest, KeyFramesDirectlyInAnAnimationGoToOneChannelPerProperty) {
    add(layout("", R"(<KeyFrame index="0" positionX="0" positionY="0" scaleX="1" scaleY="1"/>
        <KeyFrame index="10" positionX="50" positionY="20" scaleX="2" scaleY="3" opacity="100"/>
        <KeyFrame index="20" rotation="45" visible="false"/>)"));
    CCEAnimation* a = animation("a");
    ASSERT_NE(a, nullptr);
    std::vector<std::string> types;
    for (auto& c : a->m_channels) types.push_back(c->m_type);
    // The order matters as well as the names, because the checks below pick channels by position.
    // Here it follows the order in which the properties first appear, and plain positions become
    // MoveTo.
    EXPECT_EQ(types, (std::vector<std::string>{"MoveTo", "Scale", "Opacity", "Rotation", "Visible"}));
    EXPECT_EQ(a->m_channels[0]->m_frames.size(), 2u);
    EXPECT_EQ(a->m_channels[1]->m_frames.size(), 2u);
    EXPECT_EQ(a->m_channels[3]->m_frames.size(), 1u);
    manager()->playAnimation("a");
    run(0.5f);
    EXPECT_NEAR(node("n")->getPositionX(), 25, 0.01);
    // Halfway from scale 1 to 3 is 2.
    EXPECT_NEAR(node("n")->getScaleY(), 2, 0.01);
    // The total is now 2.1 s, just past index 20, where the rotation and visibility steps end.
    run(1.6f);
    engine::Node* n = node("n");
    EXPECT_NEAR(n->getPositionX(), 50, 0.01);
    EXPECT_NEAR(n->getPositionY(), 20, 0.01);
    EXPECT_NEAR(n->getScaleX(), 2, 1e-4);
    EXPECT_NEAR(n->getScaleY(), 3, 1e-4);
    EXPECT_EQ(n->getOpacity(), 100);
    EXPECT_NEAR(n->getRotation(), 45, 0.01);
    EXPECT_FALSE(n->isVisible());
}

// Covers a duration that is absent, shorter than the channel, equal to it and longer. A longer one
// delays the end: with 3 s and a channel of 1 s, the node stands still from 1 s on and End comes
// at 3 s.
TEST_F(AnimationTest, EndIsReportedOncePerPlayAndADurationCutStopsTheChannels) {
    struct Case {
        float duration;
        int lastIndex;  // channel length in tenths of a second
        float endAt;
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {0, 10, 1.0f, {"Start", "End"}},
        {2, 50, 2.0f, {"Start", "End", "Stop"}},  // cut: the node stops moving
        {1, 10, 1.0f, {"Start", "End"}},          // both ends at once: one report
        {3, 10, 3.0f, {"Start", "End"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        // reports_ belongs to the fixture and keeps the lines of the previous row unless it is
        // emptied.
        reports_.clear();
        // The distance is lastIndex * 10 over lastIndex / 10 seconds, so each row moves at 100 per
        // second and x can be worked out from the time alone.
        add(layout("duration=\"" + std::to_string(c.duration) + "\"",
                   "<Channel type=\"MoveBy\"><KeyFrame index=\"" + std::to_string(c.lastIndex) +
                       "\" positionX=\"" + std::to_string(c.lastIndex * 10) +
                       "\" positionY=\"0\"/></Channel>"));
        record(animation("a"));
        manager()->playAnimation("a");
        EXPECT_TRUE(animation("a")->isPlaying());
        // Stops one frame short of the end, so the check after the next frame pins End to that
        // exact frame.
        run(c.endAt - kDt);
        EXPECT_EQ(reports_, std::vector<std::string>{"Start"});
        run(kDt);
        EXPECT_EQ(reports_, c.reports);
        EXPECT_FALSE(animation("a")->isPlaying());
        float x = node("n")->getPositionX();
        EXPECT_NEAR(x, std::min(c.endAt, c.lastIndex / 10.0f) * 100, 0.5);
        // Extra time shows that no late report follows and that the node stays put.
        run(3.0f);
        EXPECT_EQ(reports_, c.reports);
        EXPECT_FLOAT_EQ(node("n")->getPositionX(), x);
        root_->removeFromParent();
    }
}

// The same animation is reachable by tag from the reader and the manager. Stop is reported for an
// animation that is playing, so stopping before the play leaves no report.
TEST_F(AnimationTest, StoppingReportsStopAndOnlyPlayingAnimationsAreStopped) {
    add(R"(<Node name="root"><Node name="n"><Animation name="a" tag="5">
        <Channel type="MoveBy"><KeyFrame index="10" positionX="100" positionY="0"/></Channel></Animation></Node></Node>)");
    CCEAnimation* a = animation("a");
    EXPECT_EQ(reader_->getRefByTag(5), a);
    EXPECT_EQ(manager()->getAnimationByTag(5), a);
    record(a);
    manager()->stop(5);  // not playing: nothing
    EXPECT_TRUE(reports_.empty());
    manager()->playAnimation("a");
    run(0.5f);
    // The first of these three calls ends the animation. The other two find nothing playing and
    // add no second Stop.
    manager()->stop(5);
    manager()->stopAnimation("a");
    manager()->stopAllAnimations();
    EXPECT_EQ(reports_, (std::vector<std::string>{"Start", "Stop"}));
    run(1.0f);
    EXPECT_NEAR(node("n")->getPositionX(), 50, 0.01);
}

// Two nodes each own an animation called "b". When "a" ends, both start in that same frame and
// move their own nodes.
TEST_F(AnimationTest, NextPlaysEveryAnimationOfThatNameWhenTheFirstEnds) {
    add(R"(<Node name="root">
        <Node name="n"><Animation name="a" next="b"><Channel type="MoveBy"><KeyFrame index="10" positionX="10" positionY="0"/></Channel></Animation></Node>
        <Node name="m1"><Animation name="b"><Channel type="MoveBy"><KeyFrame index="10" positionX="0" positionY="10"/></Channel></Animation></Node>
        <Node name="m2"><Animation name="b"><Channel type="MoveBy"><KeyFrame index="10" positionX="0" positionY="20"/></Channel></Animation></Node>
        </Node>)");
    std::vector<CCEAnimation*> bs;
    // A lookup by name yields a single animation, so the manager's list is walked to get both. The
    // pointers are borrowed from that list.
    for (auto& a : manager()->m_animations)
        if (a->m_name == "b") bs.push_back(a.get());
    ASSERT_EQ(bs.size(), 2u);
    manager()->playAnimation("a");
    run(0.95f);
    EXPECT_FALSE(bs[0]->isPlaying());
    run(0.05f);
    EXPECT_TRUE(bs[0]->isPlaying());
    EXPECT_TRUE(bs[1]->isPlaying());
    run(1.0f);
    EXPECT_NEAR(node("m1")->getPositionY(), 10, 0.01);
    EXPECT_NEAR(node("m2")->getPositionY(), 20, 0.01);

    // With chaining off, "a" plays again but neither "b" follows, so m1 stays at 10 instead of
    // reaching 20.
    manager()->m_chain = false;  // no chaining
    manager()->playAnimation("a");
    run(1.5f);
    EXPECT_FALSE(bs[0]->isPlaying());
    EXPECT_NEAR(node("m1")->getPositionY(), 10, 0.01);
}

// One round takes 0.5 s and moves by 10, so 2 s make four rounds, x 40 and four End reports. The
// fourth end has already begun a fifth round, which is why the animation still counts as playing
// and has to be stopped by hand.
TEST_F(AnimationTest, AnAnimationNamingItselfPlaysOnAndCanBeStopped) {
    add(layout("next=\"a\"",
               R"(<Channel type="MoveBy"><KeyFrame index="5" positionX="10" positionY="0"/></Channel>)"));
    record(animation("a"));
    manager()->playAnimation("a");
    run(2.0f);
    EXPECT_NEAR(node("n")->getPositionX(), 40, 0.01);
    EXPECT_EQ(std::count(reports_.begin(), reports_.end(), "End"), 4);
    EXPECT_TRUE(animation("a")->isPlaying());
    manager()->stopAnimation("a");
    run(1.0f);
    EXPECT_NEAR(node("n")->getPositionX(), 40, 0.01);
}

// A loop count on the channel wins over the one on the animation: 2 * 0.5 s gives 1 s, while the
// other channel gets 10000 * 0.5 s = 5000 s.
TEST_F(AnimationTest, LoopsRepeatChannelsAndTerminate) {
    // -1 on the animation: channels without their own loop repeat 10000 times
    add(layout("loop=\"-1\"",
               R"(<Channel type="MoveBy"><KeyFrame index="5" positionX="10" positionY="0"/></Channel>
        <Channel type="Rotation" loop="2"><KeyFrame index="5" rotation="90"/></Channel>)"));
    CCEAnimation* a = animation("a");
    engine::RefPtr<engine::FiniteTimeAction> forever = a->m_channels[0]->getActions();
    EXPECT_NEAR(forever->getDuration(), 10000 * 0.5, 0.01);
    EXPECT_NEAR(a->m_channels[1]->getActions()->getDuration(), 1.0, 1e-4);
    manager()->playAnimation("a");
    // In 10 s there are 20 rounds of 10 each, hence 200, and the animation is still far from its
    // end.
    run(10.0f);
    EXPECT_NEAR(node("n")->getPositionX(), 200, 0.01);
    EXPECT_TRUE(a->isPlaying());
    root_->removeFromParent();

    // a loop of frames that take no time plays once and ends at once
    engine::AudioEngine::getInstance()->clearCalls();
    // The name has to resolve on the search path. The content is no real sound, and the test looks
    // only at the recorded calls.
    engine::FileUtils::getInstance()->writeStringToFile("x", dir_ + "pop.wav");
    add(layout("loop=\"-1\"", R"(<Channel type="Visible"><KeyFrame index="0" visible="false"/></Channel>
        <Channel type="Effect"><KeyFrame index="0" effect="pop.wav"/><KeyFrame index="0" effect="pop.wav"/></Channel>)"));
    record(animation("a"));
    reports_.clear();
    manager()->playAnimation("a");
    run(kDt);
    EXPECT_EQ(reports_, (std::vector<std::string>{"Start", "End"}));
    EXPECT_FALSE(node("n")->isVisible());
    // One play for each of the two frames: the 10000 repeats are not applied to a channel without
    // length.
    EXPECT_EQ(plays(), 2);
}

// The steps last 1.0 s, 0 s and 1.0 s. A drop from 10 to 4 counts as no time, and the next step is
// measured from 4, not from 10.
TEST_F(AnimationTest, DecreasingIndicesGiveStepsOfNoTime) {
    add(layout("", R"(<Channel type="MoveTo">
        <KeyFrame index="10" positionX="100" positionY="0"/>
        <KeyFrame index="4" positionX="0" positionY="50"/>
        <KeyFrame index="14" positionX="0" positionY="100"/></Channel>)"));
    manager()->playAnimation("a");
    run(1.0f);
    EXPECT_NEAR(node("n")->getPositionX(), 0, 0.01);  // the second step lasts 0, not -0.6 s
    EXPECT_NEAR(node("n")->getPositionY(), 50, 0.01);
    run(0.5f);
    // Half of the last step from 50 to 100. Measured from index 10 it would last 0.4 s and already
    // be at 100.
    EXPECT_NEAR(node("n")->getPositionY(), 75, 0.01);
}

// The second play drops the first run and starts over, so 0.25 s later x is 25 instead of 75.
TEST_F(AnimationTest, PlayingAgainRestartsFromTheBeginning) {
    add(layout("", R"(<Channel type="MoveTo"><KeyFrame index="0" positionX="0" positionY="0"/>
        <KeyFrame index="10" positionX="100" positionY="0"/></Channel>)"));
    record(animation("a"));
    manager()->playAnimation("a");
    run(0.5f);
    EXPECT_NEAR(node("n")->getPositionX(), 50, 0.01);
    manager()->playAnimation("a");
    run(0.25f);
    EXPECT_NEAR(node("n")->getPositionX(), 25, 0.01);
    run(1.0f);
    // Restarting reports a new Start but no Stop, and the abandoned run never adds an End of its
    // own.
    EXPECT_EQ(reports_, (std::vector<std::string>{"Start", "Start", "End"}));
}

// The two delays add up: 0.5 s for the animation, then 0.25 s for the channel. The move of 1 s
// therefore starts at 0.75 s and is halfway at 1.25 s.
TEST_F(AnimationTest, DelaysWaitBeforeTheAnimationAndTheChannel) {
    add(layout(
        "delay=\"0.5\"",
        R"(<Channel type="MoveBy" delay="0.25"><KeyFrame index="10" positionX="100" positionY="0"/></Channel>)"));
    manager()->playAnimation("a");
    run(0.75f);
    EXPECT_NEAR(node("n")->getPositionX(), 0, 0.01);
    run(0.5f);
    EXPECT_NEAR(node("n")->getPositionX(), 50, 0.01);
}

// No play call is made: auto="true" has the animation running when add() returns, while its
// neighbour without the attribute stays idle.
TEST_F(AnimationTest, AutomaticAnimationsStartWhenTheLayoutLoads) {
    add(R"(<Node name="root">
        <Node name="n"><Animation name="a" auto="true"><Channel type="MoveBy"><KeyFrame index="10" positionX="100" positionY="0"/></Channel></Animation></Node>
        <Node name="m"><Animation name="b"><Channel type="MoveBy"><KeyFrame index="10" positionX="100" positionY="0"/></Channel></Animation></Node>
        </Node>)");
    EXPECT_TRUE(animation("a")->isPlaying());
    EXPECT_FALSE(animation("b")->isPlaying());
    run(0.5f);
    EXPECT_NEAR(node("n")->getPositionX(), 50, 0.01);
    EXPECT_NEAR(node("m")->getPositionX(), 0, 0.01);
}

// The animation is the root element itself, with no node around it to move. Playing it logs the
// problem and reports Start, but it does not count as playing afterwards.
TEST_F(AnimationTest, WithoutAnAnimatedNodeNothingRunsButStartIsReported) {
    engine::LogCapture log;
    write(
        "a.cce",
        R"(<Animation name="a"><Channel type="MoveBy"><KeyFrame index="10" positionX="1"/></Channel></Animation>)");
    // The reader is used directly because add() expects the layout's root to be a node.
    cce::CCEReader* r = cce::CCEReader::create();
    engine::Ref* root = r->load(nullptr, "a.cce");
    auto* a = dynamic_cast<CCEAnimation*>(root);
    ASSERT_NE(a, nullptr);
    record(a);
    a->playAction();
    EXPECT_TRUE(log.hasLine("invalid action node"));
    EXPECT_EQ(reports_, std::vector<std::string>{"Start"});
    EXPECT_FALSE(a->isPlaying());
}

// Removing the node ends the run without End or Stop. A later play is treated like one without a
// node: Start is reported again and nothing moves.
TEST_F(AnimationTest, AnAnimatedNodeThatHasGoneIsNoNode) {
    engine::LogCapture log;
    add(layout("",
               R"(<Channel type="MoveBy"><KeyFrame index="10" positionX="100" positionY="0"/></Channel>)"));
    // This reference keeps the animation alive once its node is destroyed, so it can still be
    // questioned and played below.
    engine::RefPtr<CCEAnimation> a = animation("a");
    record(a.get());
    manager()->playAnimation("a");
    run(0.5f);
    node("n")->removeFromParent();  // destroyed: nothing else holds it
    run(1.0f);
    EXPECT_EQ(a->getActionNode(), nullptr);
    EXPECT_FALSE(a->isPlaying());
    a->playAction();
    EXPECT_TRUE(log.hasLine("invalid action node"));
    run(1.0f);
    EXPECT_EQ(reports_, (std::vector<std::string>{"Start", "Start"}));
}

// Both frames wait for their step before acting: the callback at 0.2 s and the music at 0.5 s. The
// music frame's duration then holds the animation open until 0.5 + 2 = 2.5 s.
TEST_F(AnimationTest, MusicAndCallbackFramesActAfterTheirStep) {
    engine::FileUtils::getInstance()->writeStringToFile("x", dir_ + "bg.mp3");
    // The director is shared between tests, so its music id is reset to keep earlier music from
    // affecting this play.
    cce::CCEDirector::getInstance()->m_musicId = -1;
    engine::AudioEngine::getInstance()->clearCalls();
    engine::LogCapture log;
    add(layout("", R"(<Channel type="Music"><KeyFrame index="5" music="bg.mp3" duration="2"/></Channel>
        <Channel type="Callback"><KeyFrame index="2" callback="ping" callbackArg="x"/></Channel>)"));
    std::vector<std::string> calls;
    // The callback gets the animated node and its own name, "ping". It holds calls by reference,
    // so it must not fire after the test body has returned.
    manager()->m_callbacks["ping"] = [&calls](engine::Node* n, const std::string& name) {
        calls.push_back(name + (n ? " node" : ""));
    };
    record(animation("a"));
    manager()->playAnimation("a");
    // This line is logged by the play call itself, before a frame is stepped, and carries the step
    // of 0.5 s and the duration of 2.
    EXPECT_TRUE(log.hasLine("create music bg.mp3 0.500000 2"));
    run(0.2f);
    EXPECT_EQ(calls, std::vector<std::string>{"ping node"});
    run(0.25f);
    // At 0.45 s the music step has one frame to go, so nothing may have been played yet.
    EXPECT_TRUE(engine::AudioEngine::getInstance()->calls().empty());
    run(0.05f);
    EXPECT_TRUE(log.hasLine("play bg.mp3 "));
    ASSERT_EQ(engine::AudioEngine::getInstance()->calls().size(), 1u);
    EXPECT_TRUE(engine::AudioEngine::getInstance()->calls()[0].loop);
    // Brings the time to 2.4 s, one short stretch before the end.
    run(1.9f);
    EXPECT_EQ(reports_, std::vector<std::string>{"Start"});  // the music frame waits 2 s more
    run(0.1f);
    EXPECT_EQ(reports_, (std::vector<std::string>{"Start", "End"}));
    // The music is looped and the shared director outlives this test, so it is stopped here.
    cce::CCEDirector::getInstance()->stopMusic();
}

}  // namespace
