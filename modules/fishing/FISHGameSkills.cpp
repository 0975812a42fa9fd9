// The fishing controller's skills, laser and props.
#include <cstdio>

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/ActionProgress.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "engine/SpriteFrame.h"
#include "engine/ui/Button.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "app/MessageController.h"
#include "modules/fishing/FISHGameController.h"

using engine::Node;
using engine::RefPtr;
using engine::Vec2;

namespace {
// Tags that let the sequences of skills 1 and 2 be found among a node's other actions.
constexpr int kBurstTag = 0x5153;
constexpr int kSkill2Tag = 0x5154;

std::string format(const char* f, int n) {
    // Holds 63 characters and the terminator; snprintf cuts anything longer.
    char buf[64];
    snprintf(buf, sizeof buf, f, n);
    return buf;
}

void effect(const char* path) {
    cce::CCEDirector::getInstance()->playEffect(path, false);
}

// The stored balance, 0 when the key is missing. Buying a prop lowers it together with coins_.
int64_t defen() {
    return engine::UserDefault::getInstance()->getInt64ForKey("defen", 0);
}

void setDefen(int64_t v) {
    engine::UserDefault::getInstance()->setInt64ForKey("defen", v);
}

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

// These three tables run in parallel, indexed by prop number minus one.
const char* const kPropButtons[3] = {"zhadanBtn", "yingjiBtn", "huojianBtn"};
const char* const kPropImages[3] = {"btn_daoju_1_1.png", "btn_daoju_2_1.png", "btn_daoju_3_1.png"};
const char* const kPropLabels[3] = {"zhadanLabel", "yingjiLabel", "wangLabel"};
}  // namespace

void FISHGameController::setButtonImage(const std::string& button, const std::string& image) {
    if (auto* b = dynamic_cast<engine::ui::Button*>(find(button))) {
        // An image missing from the frame cache leaves the button as it is, so callers needn't
        // check either name.
        if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(image)) {
            b->loadTextureNormal(image, engine::ui::TextureResType::PLIST);
        }
    }
}

// ---- skills

void FISHGameController::jineng() {
    for (int i = 1; i <= 3; ++i) {
        auto* b = dynamic_cast<engine::ui::Button*>(find(format("jineng%d", i)));
        if (!b) continue;
        std::string pressed = format("btn_game_%d.png", i);
        if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(pressed)) {
            b->loadTexturePressed(pressed, engine::ui::TextureResType::PLIST);
        }
        // i is captured by value because the listener outlives the loop.
        b->addClickEventListener([this, i](engine::Ref*) { jinengPressed(i); });
    }
}

// Runs two clocks of the same length: a radial cover on the button sweeping from 100 to 0, and a
// delay on the owner that ends the cooldown. The second doesn't depend on the first, so the skill
// becomes usable again even without a button or cover image.
void FISHGameController::jinengCd(Node* button, int skill, int seconds) {
    Node* owner = node();
    if (!owner || skill < 1 || skill > 3) return;
    skillCooling_[skill - 1] = true;
    RefPtr<Node> timer;
    if (button && engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("btn_game_bg.png")) {
        auto* t = engine::ProgressTimer::create(engine::Sprite::createWithSpriteFrameName("btn_game_bg.png"));
        t->setType(engine::ProgressTimer::Type::RADIAL);
        t->setPercentage(100);
        Node* parent = button->getParent();
        // The cover is a child of the owner, but the button may sit in a nested container. Its
        // position then goes through world space; copying it directly would misplace the cover.
        t->setPosition(parent && parent != owner
                           ? owner->convertToNodeSpace(parent->convertToWorldSpace(button->getPosition()))
                           : button->getPosition());
        owner->addChild(t, 9);
        t->runAction(
            engine::Sequence::create(engine::ProgressFromTo::create(static_cast<float>(seconds), 100, 0),
                                     engine::CallFunc::create([t] { t->setPercentage(100); }), nullptr));
        timer = t;
    }
    // The callback holds a RefPtr to the cover, which keeps it valid until it is removed here.
    owner->runAction(engine::Sequence::create(engine::DelayTime::create(static_cast<float>(seconds)),
                                              engine::CallFunc::create([this, skill, timer] {
                                                  skillCooling_[skill - 1] = false;
                                                  if (timer) timer->removeFromParent();
                                              }),
                                              nullptr));
}

// Moves a skill from armed to running on its first use and starts the cooldown at that moment, not
// when the effect ends. With a skillTime of 30, skill 2, which lasts 5 s, is blocked for another
// 25 s after it finishes.
void FISHGameController::jinengChuLi(int skill) {
    if (skill < 1 || skill > 3) return;
    skillArmed_[skill - 1] = false;
    skillRunning_[skill - 1] = true;
    setButtonImage(format("jineng%d", skill), format("btn_game_%d.png", skill));
    jinengCd(find(format("jineng%d", skill)), skill, options_.skillTime[skill - 1]);
}

void FISHGameController::restoreSkillLevel() {
    // level_ is set before createBattery here and wherever the cannon is changed. Clearing
    // savedLevel_ keeps a second call from restoring an old level later.
    if (savedLevel_ != 0) {
        level_ = savedLevel_;
        savedLevel_ = 0;
        createBattery();
    }
}

// Cancels a skill that is armed but unused, and gives back the level it replaced. Running flags
// and cooldowns are left alone.
void FISHGameController::jinengFuWei() {
    for (int i = 1; i <= 2; ++i) {
        if (skillArmed_[i - 1]) {
            skillArmed_[i - 1] = false;
            setButtonImage(format("jineng%d", i), format("btn_game_%d.png", i));
            skillMode_ = 0;
        }
    }
    // Skill 3 is handled apart from the loop because its rocket state has to be cleared as well.
    if (skillArmed_[2]) {
        skillArmed_[2] = false;
        rocketMode_ = false;
        rocketsLeft_ = 0;
        setButtonImage("jineng3", "btn_game_3.png");
        skillMode_ = 0;
    }
    restoreSkillLevel();
}

void FISHGameController::jinengPressed(int skill) {
    // while the beam runs the cannon is the beam's
    if (skill < 1 || skill > 3 || laserAiming_) return;
    if (skill != 3 && rocketMode_ && rocketsLeft_ == 5) {
        // a rocket cannon not yet fired is dropped
        rocketMode_ = false;
        rocketsLeft_ = 0;
        skillArmed_[2] = false;
        skillMode_ = 0;
        setButtonImage("jineng3", "btn_game_3.png");
        restoreSkillLevel();
    }
    if (skillCooling_[skill - 1]) return;
    for (bool running : skillRunning_) {
        if (running) return;
    }
    if (skillArmed_[skill - 1]) {
        jinengFuWei();
        return;
    }
    daojuFuWei();
    jinengFuWei();
    skillArmed_[skill - 1] = true;
    savedLevel_ = level_;
    if (skill == 1) {
        setButtonImage("jineng1", "btn_game_1_2.png");
        skillMode_ = 1;
        level_ = 10;
    } else if (skill == 2) {
        setButtonImage("jineng2", "btn_game_2_2.png");
        skillMode_ = 2;
        level_ = 11;
    } else {
        setButtonImage("jineng3", "btn_game_3_3.png");
        skillMode_ = 3;
        level_ = 9;
        rocketMode_ = true;
        rocketsLeft_ = 5;
    }
    createBattery();
}

// Fires five shots 0.3 s apart, at 0, 0.3, 0.6, 0.9 and 1.2 s, all from one touch. The sequence
// runs on the owner, so replacing the cannon doesn't stop it.
void FISHGameController::skill1Burst() {
    Node* owner = node();
    if (!owner) return;
    jinengChuLi(1);
    std::vector<engine::FiniteTimeAction*> steps;
    for (int i = 0; i < 5; ++i) {
        // No delay before the first shot, so it answers the touch at once.
        if (i > 0) steps.push_back(engine::DelayTime::create(0.3f));
        steps.push_back(engine::CallFunc::create([this] { bulletLaunch(0); }));
    }
    // Frees the other skills and returns the cannon right after the fifth shot. Anything that
    // stops the sequence early has to do these resets itself, since jinengPressed refuses every
    // skill while a running flag is set.
    steps.push_back(engine::CallFunc::create([this] {
        skillMode_ = 0;
        skillRunning_[0] = false;
        restoreSkillLevel();
    }));
    auto* burst = engine::Sequence::create(steps);
    burst->setTag(kBurstTag);
    owner->runAction(burst);
}

// The first touch starts 5 s of automatic fire; touches after it move the marker and add one shot
// each.
void FISHGameController::skill2Touch() {
    Node* owner = node();
    if (!owner) return;
    Node* marker = find("zhunxin");
    Vec2 at = owner->convertToNodeSpace(aim_);
    if (marker) marker->setPosition(at);
    // jinengChuLi clears the armed flag on the first touch, so a clear flag here means that the
    // fire is already running. Without this test each touch would start another timer and another
    // end sequence.
    if (!skillArmed_[1]) {
        bulletLaunch(0);  // a later touch of the 5 s
        return;
    }
    if (marker) marker->setVisible(true);
    jinengChuLi(2);
    // At 0.1 s intervals this gives about 50 shots in 5 s. The key and target must match those
    // passed to unschedule, here and in jiguang.
    scheduler()->schedule([this](float dt) { bulletLaunch(dt); }, this, 0.1f, false, "key6");
    RefPtr<Node> keepMarker(marker);
    auto* end =
        engine::Sequence::create(engine::DelayTime::create(5), engine::CallFunc::create([this, keepMarker] {
                                     scheduler()->unschedule("key6", this);
                                     if (keepMarker) keepMarker->setVisible(false);
                                     // Another mode may have been set in the meantime, so only
                                     // this skill's own value is cleared.
                                     if (skillMode_ == 2) skillMode_ = 0;
                                     skillRunning_[1] = false;
                                     restoreSkillLevel();
                                 }),
                                 nullptr);
    end->setTag(kSkill2Tag);
    // the end goes with this cannon: a laser that replaces it ends the skill itself
    if (cannon_)
        cannon_->runAction(end);
    else
        owner->runAction(end);
}

// ---- the laser

void FISHGameController::jiguang() {
    Node* owner = node();
    if (!owner) return;
    // Every skill gives way to the beam: a running skill 2 or rocket cannon ends, an armed skill
    // is disarmed (its cool-down not started), and the beam returns to the level from before them.
    if (skillRunning_[1]) {
        if (Node* marker = find("zhunxin")) marker->setVisible(false);
        scheduler()->unschedule("key6", this);
        skillRunning_[1] = false;
    }
    if (skillRunning_[2]) {
        rocketMode_ = false;
        rocketsLeft_ = 0;
        skillRunning_[2] = false;
    }
    jinengFuWei();
    skillMode_ = 0;
    laserSavedLevel_ = level_;
    laserAiming_ = true;
    laserRunning_ = true;
    level_ = 8;
    createBattery();
    if (beam_) beam_->removeFromParent();
    beam_ = cce::CCEDirector::addNode(nullptr, "action/jiguangaction.cce", nullptr);
    if (beam_) {
        beam_->setRotation(angle_);
        beam_->setPosition(cannonPos_);
        owner->addChild(beam_.get(), 9);
    }
    effect("sound/jiguang.mp3");
    auto* sounds = engine::Sequence::create(
        engine::DelayTime::create(2), engine::CallFunc::create([] { effect("sound/jiguang.mp3"); }),
        engine::DelayTime::create(2), engine::CallFunc::create([] { effect("sound/jiguang.mp3"); }),
        engine::DelayTime::create(2), engine::CallFunc::create([] { effect("sound/jiguang.mp3"); }), nullptr);
    owner->runAction(sounds);
    scheduler()->schedule([this](float dt) { bulletLaunch(dt); }, this, 1.0f / 60, false, "key7");
    owner->runAction(engine::Sequence::create(engine::DelayTime::create(8), engine::CallFunc::create([this] {
                                                  scheduler()->unschedule("key7", this);
                                                  if (beam_) beam_->removeFromParent();
                                                  beam_ = nullptr;
                                                  laserAiming_ = false;
                                                  level_ = laserSavedLevel_ != 0 ? laserSavedLevel_ : 4;
                                                  laserSavedLevel_ = 0;
                                                  createBattery();
                                                  laserReady_ = false;
                                              }),
                                              nullptr));
}

// ---- props

void FISHGameController::daoju() {
    for (int k = 1; k <= 3; ++k) {
        // Cast to Widget, not Button, as a click listener is all that is needed here.
        if (auto* b = dynamic_cast<engine::ui::Widget*>(find(kPropButtons[k - 1]))) {
            b->addClickEventListener([this, k](engine::Ref*) { daojuPressed(k); });
        }
    }
}

// Toggles the prop, then buys three if none are left. Presses are ignored while skill 1 or 2 is
// running, since both use touches and the cannon for themselves.
void FISHGameController::daojuPressed(int prop) {
    if (prop < 1 || prop > 3 || skillRunning_[0] || skillRunning_[1]) return;
    int i = prop - 1;
    if (propSelected_[i]) {
        propSelected_[i] = propArmed_[i] = false;
    } else {
        // Selecting one prop deselects the other two: for prop 2 the flags become false, true,
        // false. So at most one prop is armed.
        for (int j = 0; j < 3; ++j) propSelected_[j] = propArmed_[j] = (j == i);
    }
    daojuFuWei();
    if (propCount_[i] == 0) {
        xianshiLabel(prop);
        int64_t price = options_.prop[i];
        // The stored balance and coins_ drop by the same price, so the saved and the shown amount
        // move together.
        setDefen(defen() - price);
        coins_ -= price;
        setLabelString(coins_);
        if (Node* n = find(format("daoju%dAction", prop))) n->setVisible(true);
        setButtonImage(kPropButtons[i], "btn_daoju_0.png");
        propCount_[i] = 3;
    }
}

// Redraws indicators, images and counts from propSelected_ and propCount_ and changes no flag, so
// callers set the flags first.
void FISHGameController::daojuFuWei() {
    for (int i = 0; i < 3; ++i) {
        Node* indicator = find(format("daoju%dAction", i + 1));
        if (indicator) indicator->setVisible(propSelected_[i]);
        setButtonImage(kPropButtons[i], propSelected_[i] ? "btn_daoju_0.png" : kPropImages[i]);
        setNodeText(find(kPropLabels[i]), format("%d", propCount_[i]));
    }
}

// Call it after lowering the count. From 3 uses the count goes 2, 1, 0, and at 0 the prop is
// deselected, so later touches no longer reach it and the next press buys again.
void FISHGameController::propDone(int prop) {
    int i = prop - 1;
    setNodeText(find(kPropLabels[i]), format("%d", propCount_[i]));
    if (propCount_[i] > 0) return;
    propSelected_[i] = propArmed_[i] = false;
    if (Node* n = find(format("daoju%dAction", prop))) n->setVisible(false);
    setButtonImage(kPropButtons[i], kPropImages[i]);
}

void FISHGameController::daojuChuLi() {
    Node* owner = node();
    // Touches belong to the laser while it aims.
    if (!owner || laserAiming_) return;
    Vec2 at = owner->convertToNodeSpace(aim_);
    if (propArmed_[0] && propCount_[0] > 0) {
        // The use is paid at the touch, not when the bomb goes off a second later, so quick
        // touches can't spend more than the count.
        --propCount_[0];
        propDone(1);
        RefPtr<Node> bomb;
        if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("btn_daoju_1_1.png")) {
            bomb = engine::Sprite::createWithSpriteFrameName("btn_daoju_1_1.png");
            bomb->setPosition(at);
            owner->addChild(bomb.get(), 7);
        }
        RefPtr<Node> blast(cce::CCEDirector::addNode(nullptr, "action/baozhacation.cce", nullptr));
        // An empty node stands in when the animation can't be loaded, so the list upkeep still
        // works on a real node.
        if (!blast) blast = Node::create();
        blast->setTag(1);
        // Timeline of the bomb: hidden at 0 s, shown and added to explosions_ at 1 s, removed at 2
        // s. Until it is in the list, the blast has no effect on fish.
        blast->setVisible(false);
        owner->addChild(blast.get(), 8);
        owner->runAction(engine::Sequence::create(
            engine::DelayTime::create(1), engine::CallFunc::create([this, bomb, blast, at] {
                if (bomb) bomb->setVisible(false);
                blast->setPosition(at);
                blast->setVisible(true);
                effect("sound/zhadanbaozha.mp3");
                explosions_.push_back(blast);
            }),
            engine::DelayTime::create(1), engine::CallFunc::create([this, bomb, blast] {
                if (bomb) bomb->removeFromParent();
                removeExplosion(blast.get());
            }),
            nullptr));
    } else if (propArmed_[1] && propCount_[1] > 0) {
        --propCount_[1];
        propDone(2);
        RefPtr<Node> trap(cce::CCEDirector::addNode(nullptr, "action/yingjiaction.cce", nullptr));
        if (!trap) trap = Node::create();
        trap->setTag(2);
        trap->setPosition(at);
        owner->addChild(trap.get(), 8);
        effect("sound/daoju2.mp3");
        // The trap is visible at once but joins explosions_ after 1 s. No timed removal is set
        // here, unlike for the bomb and the net.
        owner->runAction(engine::Sequence::create(engine::DelayTime::create(1),
                                                  engine::CallFunc::create([this, trap] {
                                                      // a trap already gone stays gone
                                                      if (trap->getParent()) explosions_.push_back(trap);
                                                  }),
                                                  nullptr));
    } else if (propArmed_[2] && propCount_[2] > 0) {
        --propCount_[2];
        propDone(3);
        effect("sound/yuwang.mp3");
        if (!engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("icon_wang_20.png")) return;
        RefPtr<Node> net(engine::Sprite::createWithSpriteFrameName("icon_wang_20.png"));
        net->setPosition(at);
        owner->addChild(net.get(), 10);
        // The net counts from the moment of the touch and is removed after 1 s.
        explosions_.push_back(net);
        owner->runAction(engine::Sequence::create(
            engine::DelayTime::create(1),
            engine::CallFunc::create([this, net] { removeExplosion(net.get()); }), nullptr));
    }
}

// Takes the first match in list order, so with overlapping fish the one added to active_ earlier
// wins. The point has to be in the same space as the sprites' positions, because nothing is
// converted here.
Node* FISHGameController::PointFishing(const Vec2& point) {
    for (const RefPtr<Fishing>& f : active_) {
        Node* n = f->getsprite();
        if (!n) continue;
        const Vec2& p = n->getPosition();
        const engine::Size& s = n->getContentSize();
        if (fish::hitRect(p.x, p.y, s.width, s.height, 1).contains({point.x, point.y})) {
            f->setIsjineng(2);
            return n;
        }
    }
    return nullptr;
}
