#include "modules/fishing/FISHGameController.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/CCEManager.h"
#include "app/DialogText.h"
#include "app/GameService.h"
#include "app/MessageController.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "modules/fishing/FISHGameUtils.h"

using engine::Node;
using engine::RefPtr;
using engine::Vec2;

CCE_IMPLEMENT_CLASS(FISHGameController)

namespace {
constexpr int kTimelineTag = 0x5151;
// Differs from the timeline's tag because both actions run on the same node, and xianshiLabel
// stops its own by tag.
constexpr int kNoticeTag = 0x5152;
// A timer scheduled with this controller as target needs its key in this list, because onExit and
// the destructor withdraw exactly these.
const char* const kKeys[] = {"key1", "key2", "key3", "key4", "key5", "key6", "key7"};

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

void effect(const char* path) {
    cce::CCEDirector::getInstance()->playEffect(path, false);
}

// Uses the position in the parent's space, so two boxes can be compared only when their nodes
// share a parent or an equal coordinate space.
fish::Box boxOf(const Node* n, int type) {
    const Vec2& p = n->getPosition();
    const engine::Size& s = n->getContentSize();
    return fish::hitRect(p.x, p.y, s.width, s.height, type);
}

float distance(const Vec2& a, const Vec2& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

// Net coins won or lost since the last upload: bulletLaunch subtracts what a shot took and
// getScore adds the gain. It lives in UserDefault, not in a member.
int64_t defen() {
    return engine::UserDefault::getInstance()->getInt64ForKey("defen", 0);
}

void setDefen(int64_t v) {
    engine::UserDefault::getInstance()->setInt64ForKey("defen", v);
}

std::string format(const char* f, int n) {
    char buf[64];
    snprintf(buf, sizeof buf, f, n);
    return buf;
}

// Matches by address and does nothing when the item is absent. The list may hold the last
// reference, so a caller that still needs the item afterwards must keep its own.
template <class T>
void eraseFrom(std::vector<RefPtr<T>>& list, const T* item) {
    list.erase(
        std::remove_if(list.begin(), list.end(), [item](const RefPtr<T>& p) { return p.get() == item; }),
        list.end());
}
}  // namespace

// The timers' lambdas capture this, so they are withdrawn here too, for a controller destroyed
// without passing through onExit.
FISHGameController::~FISHGameController() {
    for (const char* key : kKeys) scheduler()->unschedule(key, this);
    cce::CCEDirector::getInstance()->cancelHttpRequest(this);
}

Node* FISHGameController::find(const std::string& name) const {
    return m_reader ? m_reader->getNode(name) : nullptr;
}

// ---- set-up

void FISHGameController::onEnter() {
    cce::CCEController::onEnter();
    Node* owner = node();
    if (!owner) return;
    engine::AudioEngine::getInstance()->preload("sound/daoju2.mp3");
    Node* root = layoutRoot(this);
    // The root's user data must be a Zone pointer, since the cast does not check it. Without one,
    // set-up stops before started_ is set and before a timer is scheduled.
    zone_ = root ? static_cast<Zone*>(root->getUserData()) : nullptr;
    if (!zone_) {
        engine::log("FISHGameController: no zone");
        return;
    }
    engine::log("FISHGameController zone %d", zone_->id);
    zoneOptions_ = zone_->options;
    options_ = fish::readOptions(zoneOptions_);

    // The stored total outlives the controller. Without this reset, a remainder from an earlier
    // session would be counted in the next upload.
    setDefen(0);
    auto* frames = engine::SpriteFrameCache::getInstance();
    // Loaded before myInit runs, because createBattery looks up the gauge's frame by name in this
    // cache.
    frames->addSpriteFramesWithFile("image/game0.plist");
    frames->addSpriteFramesWithFile("image/game1.plist");

    if (auto* bg = dynamic_cast<engine::ui::ImageView*>(find("bg"))) {
        bg->loadTexture(format("image/bg%d.jpg", zone_->id));
    }
    if (Node* title = find(format("title%d", zone_->id))) title->setVisible(true);

    level_ = 4;
    for (const char* name : {"zhadanLabel", "yingjiLabel", "wangLabel"}) setNodeText(find(name), "0");
    for (const char* name : {"daoju1Action", "daoju2Action", "daoju3Action", "daojuwenziSprite",
                             "daojuwenziLabel", "daojuhuafeiLabel"}) {
        if (Node* n = find(name)) n->setVisible(false);
    }
    bullets_.clear();
    active_.clear();
    pending_.clear();
    explosions_.clear();
    // Needed before myInit: spawn points, touch zones and the removal bounds are all worked out
    // from it.
    win_ = engine::Director::getInstance()->getWinSize();

    for (int i = 0; i < 3; ++i) {
        skillArmed_[i] = skillRunning_[i] = skillCooling_[i] = false;
    }
    // no skill before its first cool-down has passed
    for (int i = 1; i <= 3; ++i) jinengCd(find(format("jineng%d", i)), i, options_.skillTime[i - 1]);

    dizhu_ = engine::UserDefault::getInstance()->getInt64ForKey("dizhu", 0);
    started_ = true;
    // The entry charge goes out as a negative score: a dizhu_ of 200 uploads -200, and myInit
    // takes the same 200 off the local balance without waiting for the answer. A dizhu_ of 0 sends
    // nothing. started_ is set first because saveScore reads it to choose the request's target.
    saveScore(-dizhu_, 2);
    xianshiLabel(7);
    myInit();
}

void FISHGameController::onExit() {
    cce::CCEController::onExit();
    if (!started_) return;
    // Must come before the saveScore below, which reads it to choose the request's target. It also
    // makes a second exit return early, so the total is not sent twice.
    started_ = false;
    // withdrawn first, so the session's upload is the only thing left to arrive
    cce::CCEDirector::getInstance()->cancelHttpRequest(this);
    saveScore(defen(), 1);
    for (const char* key : kKeys) scheduler()->unschedule(key, this);
    if (listener_) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_.get());
        listener_ = nullptr;
    }
}

// Clears the state before myScheduler starts the timers that read it. The balance is set before
// the cannon and touch handling, which depend on it for shots.
void FISHGameController::myInit() {
    gauge_ = 0;
    laserReady_ = false;
    laserRunning_ = false;
    laserAiming_ = false;
    laserSavedLevel_ = 0;
    skillMode_ = 0;
    savedLevel_ = 0;
    rocketMode_ = false;
    rocketsLeft_ = 0;
    for (int i = 0; i < 3; ++i) {
        // skillCooling_ is left alone here, unlike these two flags, since onEnter has already
        // called jinengCd for the three skills.
        skillArmed_[i] = skillRunning_[i] = false;
        propCount_[i] = 0;
        propSelected_[i] = propArmed_[i] = false;
    }
    formationCounter_ = 0;
    myScheduler();
    jineng();
    daoju();
    User* user = CCEManager::getInstance()->getUser();
    // A score of 5000 with a dizhu_ of 200 starts the table at 4800. From here on coins_ is kept
    // locally; an upload's answer changes the user's score but not this balance.
    coins_ = user->score - dizhu_;
    engine::log("=============%lld", static_cast<long long>(coins_));
    setLabelString(coins_);
    OnTouch();
    batteryBuuton();
    createBattery();
}

// Starts the timers and a timeline of 115 seconds. Random spawning stops at 60, formations enter
// at 70 and 90, and at 115 the timeline calls this method again for the next cycle. key1, key4 and
// key5 are not stopped in between, so collisions and clean-up go on during the formations.
void FISHGameController::myScheduler() {
    Node* owner = node();
    if (!owner) return;
    auto* s = scheduler();
    s->schedule([this](float dt) { collisionDetection(dt); }, this, 0.1f, false, "key1");
    s->schedule(
        [this](float dt) {
            if (active_.size() < kMaxFish && pending_.size() < kMaxFish) createFishing(dt);
        },
        this, 0.2f, false, "key2");
    s->schedule(
        [this](float dt) {
            // The limit is tested once per tick, before spawning. A group that starts with
            // pending_ one below kMaxFish therefore adds all its fish and passes the limit.
            if (active_.size() < kMaxFish && pending_.size() < kMaxFish) fishingGroup(dt);
        },
        this, 0.2f, false, "key3");
    s->schedule(
        [this](float dt) {
            gaugeUpkeep();
            removeSprite(dt);
        },
        this, 1.0f / 60, false, "key4");
    s->schedule([this](float dt) { addFishing(dt); }, this, 1.0f / 60, false, "key5");

    auto* timeline = engine::Sequence::create(
        engine::DelayTime::create(60), engine::CallFunc::create([this] {
            scheduler()->unschedule("key2", this);
            scheduler()->unschedule("key3", this);
            removeAllFishiArray();
        }),
        engine::DelayTime::create(10), engine::CallFunc::create([this] { fishingFormation(0); }),
        engine::DelayTime::create(20), engine::CallFunc::create([this] { fishingFormation(0); }),
        engine::DelayTime::create(25), engine::CallFunc::create([this] {
            myScheduler();
            // The total is uploaded before it is cleared, so each upload covers only what happened
            // since the previous one.
            saveScore(defen(), 1);
            setDefen(0);
        }),
        nullptr);
    timeline->setTag(kTimelineTag);
    owner->runAction(timeline);
}

// ---- spawning

Vec2 FISHGameController::randPoinnt(int type) {
    fish::Pt p = fish::randPoint(type, win_.width, win_.height);
    return Vec2(p.x, p.y);
}

// The path has two straight legs, from the entry e to the turning point m and on to the exit that
// exitFor derives from both. A fish without a sprite is not listed.
void FISHGameController::createFishing(float) {
    Vec2 e = randPoinnt(1);
    Vec2 m = randPoinnt(3);
    fish::Pt x = fish::exitFor({e.x, e.y}, {m.x, m.y}, win_.width, win_.height);
    RefPtr<Fishing> f(Fishing::create());
    if (!f->createFishing(node(), e, -1)) return;
    bezierline(f.get(), e, m, Vec2(x.x, x.y), 1);
    pending_.push_back(f);
}

void FISHGameController::fishingGroup(float) {
    int kind = FISHGameUtils::getRandomInt(1, 7);
    int rows = fish::groupRows(kind);
    Vec2 e = randPoinnt(1);
    Vec2 m = randPoinnt(3);
    fish::Pt xp = fish::exitFor({e.x, e.y}, {m.x, m.y}, win_.width, win_.height);
    Vec2 x(xp.x, xp.y);
    engine::Size last;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Spacing comes from the size of the fish made just before. With fish of 90 by 60, row
            // 1 and column 2 give an offset of (60, 130). The very first fish gets (0, 10)
            // whatever the size, since both factors are 0.
            Vec2 offset(2 * r * last.width / 3, c * last.height + 10);
            RefPtr<Fishing> f(Fishing::create());
            Node* n = f->createFishing(node(), e + offset, kind);
            if (!n) return;
            last = n->getContentSize();
            // All three points move by the same offset, so every fish of the group covers the same
            // distances at the same speed and the block keeps its shape.
            bezierline(f.get(), e + offset, m + offset, x + offset, 1);
            pending_.push_back(f);
        }
    }
}

// Asks formationPath for a start and an end per fish and sends it along a curve. A fish that
// cannot be made is skipped and the rest still come, whereas fishingGroup gives up at the first
// failure. The counter grows with each call and goes on across cycles, so formationPath receives a
// new number each time.
void FISHGameController::fishingFormation(float) {
    for (int k = 0; k <= fish::kMaxKind; ++k) {
        for (int j = 0; j < fish::formationColumn(k); ++j) {
            fish::Pt a, b;
            fish::formationPath(formationCounter_, k, j, &a, &b);
            RefPtr<Fishing> f(Fishing::create());
            if (!f->createFishing(node(), Vec2(a.x, a.y), k)) continue;
            bezierline(f.get(), Vec2(a.x, a.y), Vec2(b.x, b.y), Vec2(), 2);
            pending_.push_back(f);
        }
    }
    ++formationCounter_;
}

void FISHGameController::bezierline(Fishing* fishing, const Vec2& a, const Vec2& b, const Vec2& c, int type) {
    Node* n = fishing ? fishing->getsprite() : nullptr;
    if (!n) return;
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    if (type == 1) {
        // Fish travel 100 units a second, so a leg of 500 units takes 5 seconds. This path does
        // not remove the fish at its end; removeSprite does that by position.
        n->runAction(engine::Sequence::create(engine::MoveTo::create(distance(a, b) / 100, b),
                                              engine::MoveTo::create(distance(b, c) / 100, c), nullptr));
    } else if (type == 2) {
        engine::BezierConfig config;
        // With a at (0, 300) and b at (1000, 500), the control points are (1000, 800) and (1000,
        // 200), which bend the path. The duration below uses the straight distance, so a fish on a
        // longer curve averages more than 100 units a second. The argument c is not used for this
        // type.
        config.controlPoint_1 = a + b;
        config.controlPoint_2 = b - a;
        config.endPosition = b;
        RefPtr<Fishing> keep(fishing);
        n->runAction(engine::Sequence::create(engine::BezierTo::create(distance(a, b) / 100, config),
                                              engine::CallFunc::create([this, keep] {
                                                  if (Node* sprite = keep->getsprite())
                                                      sprite->removeFromParent();
                                                  eraseFrom(pending_, keep.get());
                                              }),
                                              nullptr));
    }
}

// Until this moves it to active_, a fish cannot be hit or netted. The bounds are fixed at 1024 by
// 768 rather than taken from win_.
void FISHGameController::addFishing(float) {
    std::vector<RefPtr<Fishing>> moved;
    for (auto it = pending_.begin(); it != pending_.end();) {
        Node* n = (*it)->getsprite();
        // A fish without a sprite gets a point that fails the test below, so it stays in pending_.
        Vec2 p = n ? n->getPosition() : Vec2(-1, -1);
        if (p.x > 0 && p.x < 1024 && p.y > 0 && p.y < 768) {
            active_.push_back(*it);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
}

void FISHGameController::removeSprite(float) {
    float w = win_.width, h = win_.height;
    for (auto it = active_.begin(); it != active_.end();) {
        Node* n = (*it)->getsprite();
        Vec2 p = n ? n->getPosition() : Vec2();
        // Fish get a margin of a fifth of the window on each side: with a width of 1000 they go at
        // -200 and at 1200. Bullets, below, get none and go at the edge.
        if (!n || p.x <= -0.2f * w || p.x >= 1.2f * w || p.y <= -0.2f * h || p.y >= 1.2f * h) {
            if (n) n->removeFromParent();
            it = active_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = bullets_.begin(); it != bullets_.end();) {
        Vec2 p = (*it)->getPosition();
        if (p.x <= 0 || p.x >= w || p.y < 0 || p.y >= h) {
            (*it)->removeFromParent();
            it = bullets_.erase(it);
        } else {
            ++it;
        }
    }
}

// Works on waiting fish alone. Those already in active_ swim on and leave through removeSprite or
// a catch.
void FISHGameController::removeAllFishiArray() {
    while (pending_.size() > 1) {
        if (Node* n = pending_.back()->getsprite()) n->removeFromParent();
        pending_.pop_back();
    }
}

// ---- the cannon and shots

void FISHGameController::createBattery() {
    Node* owner = node();
    if (!owner) return;
    if (level_ == 0) level_ = 4;
    for (int i = 1; i <= 4; ++i) {
        if (Node* boat = find(format("chuanSprite%d", i))) boat->setVisible(false);
    }
    if (Node* place = find(format("dingwei%d", kStation))) {
        Node* parent = place->getParent();
        // The marker may sit deeper in the layout, while the cannon and the shots are placed in
        // the owner's space, so its position is converted through world space. If the marker is
        // not found, cannonPos_ keeps its former value.
        cannonPos_ = parent && parent != owner
                         ? owner->convertToNodeSpace(parent->convertToWorldSpace(place->getPosition()))
                         : place->getPosition();
    }
    if (cannon_) cannon_->removeFromParent();
    cannon_ = BatterySprite::create()->createBatterySprite(level_, owner, cannonPos_);
    // The cannon is rebuilt on each level change, so the last aim has to be applied again to the
    // new sprite.
    if (cannon_) cannon_->setRotation(angle_);

    Node* boat = find(format("chuanSprite%d", kStation));
    if (gaugeBar_) gaugeBar_->removeFromParent();
    gaugeBar_ = nullptr;
    std::string frame = format("icon_jindutiao_%d.png", 1);
    // Without the boat or the frame there is no bar, and gaugeBar_ stays null. Code that touches
    // the bar must test for that.
    if (boat && engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame)) {
        gaugeBar_ = engine::ProgressTimer::create(engine::Sprite::createWithSpriteFrameName(frame));
        gaugeBar_->setType(engine::ProgressTimer::Type::BAR);
        // Anchored at the left edge and changing in width only, so the bar grows from left to
        // right.
        gaugeBar_->setMidpoint(Vec2(0, 0.5f));
        gaugeBar_->setBarChangeRate(Vec2(1, 0));
        gaugeBar_->setPosition(Vec2(180, 53));
        gaugeBar_->setPercentage(0);
        boat->addChild(gaugeBar_.get(), 9);
    }
}

void FISHGameController::batteryBuuton() {
    auto* up = dynamic_cast<engine::ui::Widget*>(find(format("addBtn%d", kStation)));
    auto* down = dynamic_cast<engine::ui::Widget*>(find(format("subtractBtn%d", kStation)));
    if (up) {
        up->addClickEventListener([this](engine::Ref*) {
            // The buttons keep the level within 1 to 7: from 6 one press gives 7, and the next
            // does nothing. They are blocked while skillMode_ is 2. A level above 7 is left alone
            // by both.
            if (skillMode_ != 2 && level_ >= 1 && level_ < 7) {
                ++level_;
                createBattery();
            }
        });
    }
    if (down) {
        down->addClickEventListener([this](engine::Ref*) {
            if (skillMode_ != 2 && level_ > 1 && level_ <= 7) {
                --level_;
                createBattery();
            }
        });
    }
}

void FISHGameController::OnTouch() {
    Node* owner = node();
    if (!owner) return;
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // Removing the earlier listener first means a second call does not make one touch fire twice.
    if (listener_) dispatcher->removeEventListener(listener_.get());
    listener_ = engine::EventListenerTouchOneByOne::create();
    // A touch that touchBegan accepts goes no further; one it refuses with false is passed on to
    // other listeners.
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        return touchBegan(touch->getLocation());
    };
    listener_->onTouchMoved = [this](engine::Touch* touch, engine::Event*) {
        // Dragging matters only while the beam is being aimed. Other shots are fired when the
        // touch begins.
        if (!laserAiming_ || !node()) return;
        aim_ = touch->getLocation();
        Vec2 cannon = cannon_ ? cannon_->getPosition() : cannonPos_;
        batteryRotation(cannon, node()->convertToNodeSpace(aim_));
    };
    listener_->onTouchEnded = [](engine::Touch*, engine::Event*) {};
    dispatcher->addEventListenerWithSceneGraphPriority(listener_.get(), owner);
}

bool FISHGameController::touchBegan(const Vec2& location) {
    Node* owner = node();
    if (!owner) return false;
    aim_ = location;
    float w = win_.width, h = win_.height;
    // Refuses touches in the middle of the lower edge: in a window of 1000 by 700 that is x from
    // 370 to 630 and y up to 84.
    if (aim_.x >= 0.37f * w && aim_.x <= 0.63f * w && aim_.y <= 0.12f * h) return false;
    // In this mode a low touch is raised to a fifth of the height, so in a window 700 high a y of
    // 50 becomes 140.
    if (skillMode_ == 2 && aim_.y < 0.2f * h) aim_.y = 0.2f * h;
    if (skillMode_ == 1 && !skillArmed_[0]) return true;
    Vec2 cannon = cannon_ ? cannon_->getPosition() : cannonPos_;
    // A ready laser takes the touch before props and ordinary shots. The angle is set here
    // directly, because batteryRotation would go on to fire a shot while laserAiming_ is still
    // false.
    if (laserReady_ && !laserAiming_) {
        fish::Aim a = fish::aimAt({cannon.x, cannon.y},
                                  {owner->convertToNodeSpace(aim_).x, owner->convertToNodeSpace(aim_).y});
        angle_ = a.angle;
        slope_ = a.slope;
        vertical_ = a.vertical;
        if (cannon_) cannon_->setRotation(angle_);
        jiguang();
        return true;
    }
    // An armed prop claims the touch wherever it lands but is used only strictly between the two
    // markers. A missing marker widens that span to the window's edge on its side.
    if (propArmed_[0] || propArmed_[1] || propArmed_[2]) {
        Node* right = find("daojudingweiSprite1");
        Node* left = find("daojudingweiSprite2");
        float lo = left ? left->getPositionX() : 0;
        float hi = right ? right->getPositionX() : w;
        if (aim_.x > lo && aim_.x < hi) daojuChuLi();
        return true;
    }
    // The touch goes on after the layout is added: the cannon still turns, but bulletLaunch
    // refuses a paid shot at a balance of 0 or less.
    if (coins_ <= 0) cce::CCEDirector::addNode(owner, "layout/gameover.cce", nullptr);
    batteryRotation(cannon, owner->convertToNodeSpace(aim_));
    return true;
}

// Turns the cannon and stores the angle, slope and vertical flag that bulletLaunch later uses for
// the flight. Then exactly one thing follows, tested in this order: the beam, the first skill's
// burst, the second skill, the end of the rockets, or a shot. A new mode has to be placed in this
// chain before the final call.
void FISHGameController::batteryRotation(const Vec2& cannon, const Vec2& aim) {
    fish::Aim a = fish::aimAt({cannon.x, cannon.y}, {aim.x, aim.y});
    angle_ = a.angle;
    slope_ = a.slope;
    vertical_ = a.vertical;
    if (cannon_) cannon_->setRotation(angle_);
    if (laserAiming_) {
        if (beam_) beam_->setRotation(angle_);
        return;
    }
    if (skillMode_ == 1 && skillArmed_[0]) {
        skill1Burst();
        return;
    }
    if (skillMode_ == 2) {
        skill2Touch();
        return;
    }
    if (rocketMode_ && rocketsLeft_ <= 0) {
        // the five rockets are spent: this touch ends the skill
        rocketMode_ = false;
        skillRunning_[2] = false;
        skillMode_ = 0;
        restoreSkillLevel();
        return;
    }
    bulletLaunch(0);
}

void FISHGameController::bulletLaunch(float) {
    Node* owner = node();
    if (!owner) return;
    int level = level_;
    int64_t c0 = fish::shotCost(level, options_.scoreBullet);
    bool laser = laserReady_ || laserRunning_;
    float speed = fish::shotSpeed(level, rocketMode_, laser);
    int64_t c = c0;
    const char* sound = "sound/zidanfashe.mp3";
    bool toAim = false;
    bool skill1 = false, rocket = false;
    if (laserAiming_) {
        // the beam's shots: free level-8 shots, whatever skill was armed
        level = 8;
        c0 = c = 0;
        speed = fish::shotSpeed(level, false, true);
        sound = nullptr;  // the beam has its own sound
    } else if (skillMode_ == 1) {
        skill1 = true;
        c = 0;
        speed = 2000;
        level = 10;
        sound = "sound/jineng1.mp3";
    } else if (skillMode_ == 2) {
        c = 0;
        speed = 1000;
        level = 4;
        sound = "sound/jineng2.mp3";
        toAim = true;
    } else if (rocketMode_) {
        rocket = true;
        c = 0;
        level = 9;
        sound = "sound/huojianfashe.mp3";
    } else if (laser || level == 9) {
        sound = nullptr;
    }
    if (!(coins_ - c0 > -c)) return;
    Node* bullet = nullptr;
    if (skill1) {
        bullet = cce::CCEDirector::addNode(nullptr, "action/jineng1action.cce", nullptr);
        if (bullet) {
            bullet->setTag(10);
            bullet->setPosition(cannonPos_);
            owner->addChild(bullet, 9);
        }
    } else {
        bullet = BulleSprite::create()->createBulleSprite(level, owner, cannonPos_);
    }
    if (!bullet) return;
    if (sound) effect(sound);
    bullets_.push_back(RefPtr<Node>(bullet));
    if (rocket) {
        if (rocketsLeft_ == 5) jinengChuLi(3);
        --rocketsLeft_;
    }
    bullet->setRotation(angle_);

    int64_t before = coins_;
    coins_ = std::max<int64_t>(coins_ - c, 0);
    setDefen(defen() - (before - coins_));  // only what the shot took
    setLabelString(coins_);

    if (toAim) {
        Vec2 target = owner->convertToNodeSpace(aim_);
        RefPtr<Node> keep(bullet);
        bullet->runAction(engine::Sequence::create(
            engine::MoveTo::create(distance(cannonPos_, target) / speed, target),
            engine::CallFunc::create([this, keep] { removeBullet(keep.get()); }), nullptr));
        return;
    }
    fish::Aim a;
    a.angle = angle_;
    a.slope = slope_;
    a.vertical = vertical_;
    fish::Pt v = fish::flightVector(a, win_.width);
    float duration = distance(cannonPos_, Vec2(v.x, v.y)) / speed;
    bullet->runAction(engine::MoveBy::create(duration, Vec2(v.x, v.y)));
}

// ---- collisions and catches

void FISHGameController::collisionDetection(float) {
    Node* owner = node();
    if (!owner) return;
    std::vector<Node*> spentBullets;
    std::vector<Node*> spentObjects;
    bool ended = false;
    // The copies hold a reference to each fish and shot, so the raw pointers gathered for removal
    // stay valid during the pass, whatever the called methods do to the member lists.
    const std::vector<RefPtr<Fishing>> fishes = active_;
    const std::vector<RefPtr<Node>> bullets = bullets_;
    for (const RefPtr<Node>& bref : bullets) {
        Node* b = bref.get();
        int t = b->getTag();
        if (b->getPositionY() < 100) continue;  // not yet clear of the cannon
        fish::Box br = boxOf(b, t == 8 ? 8 : 1);
        for (const RefPtr<Fishing>& f : fishes) {
            Node* fn = f->getsprite();
            if (!fn || !br.intersects(boxOf(fn, 1))) continue;
            if (t == 9) {
                effect("sound/huojianbaozha.mp3");
                spentBullets.push_back(b);
                Vec2 at = b->getPosition();
                RefPtr<Node> blast(cce::CCEDirector::addNode(nullptr, "action/huojianaction.cce", nullptr));
                // An empty node takes the place of a missing animation, so the list and the
                // delayed callback still have an object to work with.
                if (!blast) blast = Node::create();
                blast->setPosition(at);
                owner->addChild(blast.get(), 10);
                explosions_.push_back(blast);
                effect("sound/zhadanbaozha.mp3");
                // the kind and the place of the hit, whatever becomes of the fish
                int kind = f->getType();
                Vec2 hit = fn->getPosition();
                owner->runAction(engine::Sequence::create(engine::DelayTime::create(1),
                                                          engine::CallFunc::create([this, blast, kind, hit] {
                                                              removeExplosion(blast.get());
                                                              getScore(kind, hit);
                                                          }),
                                                          nullptr));
                // A rocket hit ends the whole pass. The new blast is first tested against the fish
                // at the next tick, a tenth of a second later, and the remaining shots wait until
                // then as well.
                ended = true;
            } else if ((t >= 8 && t <= 19) || laserReady_ || laserRunning_) {
                killFish(f.get(), f->getType());
            } else {
                // An ordinary shot is spent at its first fish and opens a net there. Whether that
                // fish is caught is decided by the net's draw, not by the hit itself.
                spentBullets.push_back(b);
                collisionDetectionEnd(b->getPosition(), t);
            }
            break;
        }
        if (ended) break;
    }
    if (!ended) {
        const std::vector<RefPtr<Node>> objects = explosions_;
        for (const RefPtr<Node>& o : objects) {
            fish::Box ob = boxOf(o.get(), 2);
            for (const RefPtr<Fishing>& f : fishes) {
                Node* fn = f->getsprite();
                if (!fn || !ob.intersects(boxOf(fn, 1))) continue;
                // An object with tag 2 works once: it opens a net of level 6 at its own place, is
                // removed and ends the pass. Other objects stay and kill what they touch at half
                // the kind, so kind 7 pays as 3.
                if (o->getTag() == 2) {
                    collisionDetectionEnd(o->getPosition(), 6);
                    spentObjects.push_back(o.get());
                    ended = true;
                    break;
                }
                killFish(f.get(), f->getType() / 2);
            }
            if (ended) break;
        }
    }
    // removed only now, after the pass
    for (Node* b : spentBullets) removeBullet(b);
    for (Node* o : spentObjects) removeExplosion(o);
}

// The tree and the list may hold the last references, so one is kept here until both have let go.
void FISHGameController::removeBullet(Node* bullet) {
    RefPtr<Node> keep(bullet);
    bullet->removeFromParent();
    eraseFrom(bullets_, bullet);
}

void FISHGameController::removeExplosion(Node* object) {
    RefPtr<Node> keep(object);
    object->removeFromParent();
    eraseFrom(explosions_, object);
}

// Enters an object into the collision pass from outside. One without a parent is attached to this
// scene, while one already in a tree stays where it is.
void FISHGameController::addExplosion(Node* object) {
    if (!object || !node()) return;
    if (!object->getParent()) node()->addChild(object, 8);
    explosions_.push_back(RefPtr<Node>(object));
}

// Starts a fish's death and pays for it one second later. The bounding flag marks the fish as
// taken: it stays in active_ while it dies, and further hits return here, so it is paid once. The
// pay is passed separately because a blast gives less than the fish's kind.
void FISHGameController::killFish(Fishing* fishing, int pay) {
    Node* owner = node();
    Node* n = fishing ? fishing->getsprite() : nullptr;
    if (!owner || !n || fishing->getisBounding()) return;
    fishing->setisBounding(true);
    n->stopAllActions();
    fishing->fishingAction(1);
    RefPtr<Fishing> keep(fishing);
    owner->runAction(engine::Sequence::create(engine::DelayTime::create(1),
                                              engine::CallFunc::create([this, keep, pay] {
                                                  Node* sprite = keep->getsprite();
                                                  // The fish's actions were stopped when it was hit,
                                                  // so this is still the place where it died. It is
                                                  // read before the sprite is removed, since the coin
                                                  // starts from there.
                                                  Vec2 at = sprite ? sprite->getPosition() : Vec2();
                                                  getScore(pay, at);
                                                  if (sprite) sprite->removeFromParent();
                                                  eraseFrom(active_, keep.get());
                                              }),
                                              nullptr));
}

// The net catches only at the moment it opens: its box is tested once below, and the half second
// on screen is for show. Levels 8 to 19 open none, because those shots kill directly.
void FISHGameController::collisionDetectionEnd(const Vec2& position, int level) {
    Node* owner = node();
    if (!owner || (level >= 8 && level <= 19)) return;
    FishingNet* net = FishingNet::create(level, position, owner);
    effect("sound/yuwang.mp3");
    if (!net) return;
    RefPtr<Node> sprite(net->getSprite());
    sprite->runAction(
        engine::Sequence::create(engine::DelayTime::create(0.5f), engine::RemoveSelf::create(), nullptr));
    fish::Box nb = boxOf(sprite.get(), 2);
    const std::vector<RefPtr<Fishing>> fishes = active_;
    for (const RefPtr<Fishing>& f : fishes) {
        Node* fn = f->getsprite();
        if (!fn || f->getisBounding() || !nb.intersects(boxOf(fn, 1))) continue;
        // Each fish in the net gets its own random draw, so one net may catch several or none.
        if (fish::captured(captureRate(f->getType(), level), lrand48())) killFish(f.get(), f->getType());
    }
}

// The balance goes into the chance, so the same kind and level may give another rate as coins_
// changes.
int FISHGameController::captureRate(int kind, int level) const {
    return fish::captureRate(coins_, kind, level);
}

void FISHGameController::getScore(int kind, const Vec2& position) {
    Node* owner = node();
    if (!owner) return;
    effect("sound/jingbi.mp3");
    int64_t beilv = engine::UserDefault::getInstance()->getInt64ForKey("beilv", 0);
    // Kind 6 makes a base of 300, which is combined with the stored beilv. When none is stored,
    // beilv counts as 0. The base is computed in 64 bits.
    int64_t gain = gameservice::multiplyCoins(beilv, int64_t{kind} * 50);
    setDefen(gameservice::addCoins(defen(), gain));
    coins_ = gameservice::addCoins(coins_, gain);

    if (laserRunning_) {
        // Catches made while the laser runs do not fill the gauge, and each one schedules the
        // laser's end 9 seconds later.
        gauge_ = 0;
        owner->runAction(engine::Sequence::create(engine::DelayTime::create(9),
                                                  engine::CallFunc::create([this] { laserRunning_ = false; }),
                                                  nullptr));
    } else {
        // Whole division: kind 13 adds 2, and a kind below 6 adds nothing. At 100 the laser
        // becomes ready, and the next accepted touch that reaches its test in touchBegan sets it
        // off.
        gauge_ += kind / 6;
        if (gauge_ >= 100) {
            gauge_ = 100;
            laserReady_ = true;
        }
    }
    if (gaugeBar_) gaugeBar_->setPercentage(static_cast<float>(gauge_));

    Node* coin = cce::CCEDirector::addNode(nullptr, "action/goldcoins.cce", nullptr);
    Node* target = find(format("jingbi%d", kStation));
    // Without the coin or its target there is no flight to wait for, so the label is brought up to
    // date at once.
    if (!coin || !target) {
        setLabelString(coins_);
        return;
    }
    coin->setPosition(position);
    owner->addChild(coin, 11);
    Vec2 to = target->getPosition();
    // The balance has already grown, but the label follows when the coin arrives. It reads coins_
    // at that moment, so with several coins in flight each shows the newest balance.
    auto refresh = engine::CallFunc::create([this] { setLabelString(coins_); });
    // Lower coins first hop up by 100. Above 668 that hop would pass 768, the field height used in
    // addFishing, so the coin flies straight to the counter.
    if (position.y > 668) {
        coin->runAction(engine::Sequence::create(engine::MoveTo::create(distance(position, to) / 1000, to),
                                                 refresh, engine::RemoveSelf::create(), nullptr));
    } else {
        // The flight is timed from the top of the hop, where it starts: 600 units from there take
        // 0.6 seconds.
        Vec2 up = position + Vec2(0, 100);
        coin->runAction(engine::Sequence::create(engine::MoveBy::create(0.5f, Vec2(0, 100)),
                                                 engine::MoveTo::create(distance(up, to) / 1000, to), refresh,
                                                 engine::RemoveSelf::create(), nullptr));
    }
}

// Runs at the frame rate. Once the bar is full, or the laser is ready or running, gauge and bar
// are held at 0, while laserReady_ keeps the earned laser.
void FISHGameController::gaugeUpkeep() {
    bool full = gaugeBar_ && gaugeBar_->getPercentage() >= 100;
    if (full || laserReady_ || laserRunning_) {
        gauge_ = 0;
        if (gaugeBar_) gaugeBar_->setPercentage(0);
    }
}

// Nine nodes show one digit each: Label1 takes the digit with index 0 and Label9 the one with
// index 8.
void FISHGameController::setLabelString(int64_t coins) {
    for (int i = 0; i < 9; ++i)
        setNodeText(find(format("Label%d", i + 1)), format("%d", fish::coinDigit(coins, i)));
}

void FISHGameController::xianshiLabel(int kind) {
    Node* owner = node();
    Node* sprite = find("daojuwenziSprite");
    Node* text = find("daojuwenziLabel");
    Node* cost = find("daojuhuafeiLabel");
    if (!owner) return;
    // The hide action of an earlier notice would otherwise still run and make this one vanish too
    // soon.
    owner->stopActionByTag(kNoticeTag);
    setNodeText(text, cce::CCEDirector::getInstance()->getResource("fishing", format("daoju%d", kind)));
    int64_t price = 0;
    // Kinds 1 to 3 and 4 to 6 share the three prices: kinds 2 and 5 both read prop[1], shown with
    // a minus for 2 and a plus for 5. Kind 7 is the entry charge shown by onEnter.
    if (kind >= 1 && kind <= 6) price = options_.prop[(kind - 1) % 3];
    if (kind == 7) price = dizhu_;
    char buf[32];
    snprintf(buf, sizeof buf, kind >= 4 && kind <= 6 ? "+%lld" : "-%lld", static_cast<long long>(price));
    setNodeText(cost, buf);
    for (Node* n : {sprite, text, cost}) {
        if (n) n->setVisible(true);
    }
    // The references keep the nodes valid until the action hides them. Each may be null, so the
    // callback tests them again.
    RefPtr<Node> a(sprite), b(text), c(cost);
    auto* hide =
        engine::Sequence::create(engine::DelayTime::create(1.5f), engine::CallFunc::create([a, b, c] {
                                     for (Node* n : {a.get(), b.get(), c.get()}) {
                                         if (n) n->setVisible(false);
                                     }
                                 }),
                                 nullptr);
    hide->setTag(kNoticeTag);
    owner->runAction(hide);
}

// ---- the score upload

void FISHGameController::saveScore(int64_t value, int reason) {
    if (value == 0) return;
    cce::HttpFields fields;
    std::string key = fish::saveNameKey(value, reason);
    if (!key.empty()) fields["name"] = cce::CCEDirector::getInstance()->getResource("fishing", key);
    fields["score"] = std::to_string(value);
    // a running controller is the target; the upload at the exit has none, so it still lands
    void* target = started_ && node() && node()->isRunning() ? this : nullptr;
    cce::CCEDirector::getInstance()->httpPostGetJson(
        gameservice::kScore, fields,
        [](int status, rapidjson::Document& doc) {
            if (status != 200) return;
            engine::log("result %d", status);
            CCEManager::getInstance()->readScore(doc);  // a balance of 0 is real
            engine::NotificationCenter::getInstance()->postNotification("refreshData");
        },
        target);
}
