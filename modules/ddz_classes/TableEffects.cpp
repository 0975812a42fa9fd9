/*
 * Builds the moving parts of the table: clock, spinners, avatars, banners and full-screen effects.
 * The create functions hand out autoreleased objects and mostly store settings, while onEnter adds
 * children, timers and actions, so an effect starts when it enters the scene. Animations look up
 * their frames by name in the sprite frame cache and go on without those that are missing.
 * One-shot effects end their action sequence by removing themselves, so callers need not keep a
 * pointer to clean up.
 */
#include "modules/ddz_classes/TableEffects.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/Animation.h"
#include "app/CacheGif.h"
#include "engine/Application.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/Log.h"
#include "engine/MissingResource.h"
#include "engine/ProgressTimer.h"
#include "engine/SpriteFrame.h"
#include "engine/UserDefault.h"
#include "framework/cce/CCEDirector.h"
#include "modules/ddz_classes/protocol/NetworkManager.h"
#include "modules/ddz_classes/VisibleRect.h"

using engine::Vec2;

namespace ddz {
// Falls back to an empty sprite when the frame cannot be had, so callers may position it and add
// children without a null check.
engine::Sprite* frameSprite(const std::string& frameName) {
    engine::Sprite* s = engine::Sprite::createWithSpriteFrameName(frameName);
    return s ? s : engine::Sprite::create();
}

// The format needs exactly one int conversion, and both ends of the range are included. Frames not
// in the cache are left out, so the result can be shorter than the range or empty.
std::vector<engine::SpriteFrame*> collectFrames(const char* fmt, int first, int last) {
    std::vector<engine::SpriteFrame*> frames;
    for (int i = first; i <= last; ++i) {
        char name[64];
        snprintf(name, sizeof name, fmt, i);
        if (engine::SpriteFrame* f = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
            frames.push_back(f);
    }
    return frames;
}

// Returns null, after reporting the resource, if the picture is not found; callers must check.
CacheGif* expressionGif(int n) {
    char name[32];
    snprintf(name, sizeof name, "exp/exp%d.gif", n);
    std::string path = engine::FileUtils::getInstance()->fullPathForFilename(name);
    engine::log("gif path %s", path.c_str());
    if (path.empty()) {
        engine::reportMissingResource("image", name);
        return nullptr;
    }
    return CacheGif::create(path.c_str());
}
}  // namespace ddz

namespace {
template <class T>
T* adopt(T* t) {
    // Only for a fresh object from new: a second autorelease would release it once too often.
    t->autorelease();
    return t;
}
void setFrame(engine::Sprite* s, const std::string& name) {
    s->setSpriteFrame(name);
}
std::string ddzText(const std::string& key) {
    return cce::CCEDirector::getInstance()->getResource("ddz", key);
}
engine::Label* chineseLabel(const std::string& text, float size) {
    return engine::Label::createWithSystemFont(text, GameConfig::g_sFontChinese, size);
}
// Runs the frames once or forever; null when none are in the cache.
engine::Action* frameAction(const std::vector<engine::SpriteFrame*>& frames, float delay, bool forever,
                            bool restore) {
    // Callers have to test for this null before running the action, or take another path to remove
    // their sprite.
    if (frames.empty()) return nullptr;
    engine::Animation* anim = engine::Animation::createWithSpriteFrames(frames, delay);
    anim->setRestoreOriginalFrame(restore);
    engine::Animate* animate = engine::Animate::create(anim);
    if (forever) return engine::RepeatForever::create(animate);
    return animate;
}

// Places eight dots on a circle round the owner's centre. It uses the owner's content size, so the
// owner's frame must be set before the call.
void addSpinnerDots(engine::Node* owner, float radius, float scale) {
    const double pi = 3.14159265359;
    engine::Size size = owner->getContentSize();
    for (int i = 0; i < 8; ++i) {
        double a = i * pi / 4;
        // Angles past half a turn are folded to negative ones. Steps 5, 6 and 7 become -45, -90
        // and -135 degrees, so the eight dots still have eight different places.
        if (a > pi) a = -(a - pi);
        engine::Sprite* dot = ddz::frameSprite("loading_point.png");
        dot->setScale(scale);
        dot->setPosition(static_cast<float>(size.width / 2 + radius * cos(a)),
                         static_cast<float>(size.height / 2 + radius * sin(a)));
        // Starting opacity rises from 0 for the first dot to 222 for the last (7 * 31.75, cut to a
        // whole number), which fits in a byte.
        dot->setOpacity(static_cast<uint8_t>(i * 31.75));
        // Fade-out and fade-in add up to 1.5 seconds for every dot, which keeps the ring in step.
        // Dot 0 spends it all on fading out; dot 2 takes 0.5 out and 1.0 in.
        float d = 1.5f / static_cast<float>(i + 1);
        dot->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::FadeOut::create(d), engine::FadeIn::create(1.5f - d), nullptr)));
        owner->addChild(dot);
    }
}
}  // namespace

// --- shake

ShakeAction* ShakeAction::create(float duration, float strength) {
    return create(duration, strength, strength);
}

// The two strengths are the largest offsets along each axis, reached only at the end of the
// duration.
ShakeAction* ShakeAction::create(float duration, float strengthX, float strengthY) {
    ShakeAction* a = adopt(new ShakeAction());
    a->initWithDuration(duration);
    a->strengthX_ = strengthX;
    a->strengthY_ = strengthY;
    return a;
}

// Copies the settings, not the saved position, so the clone can run on another node.
ShakeAction* ShakeAction::clone() const {
    return create(getDuration(), strengthX_, strengthY_);
}

void ShakeAction::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    // Each step is drawn from this rest position and not from the current one, so the offsets do
    // not add up and drift.
    start_ = target->getPosition();
}

void ShakeAction::update(float t) {
    if (!target_) return;
    auto draw = [](float strength) {
        // Scales the random number to between 0 and 1; the next line spreads it over both signs.
        // With strength 10, u = 0.75 gives an offset of 5, and halfway through the action 2.5 of
        // it is applied.
        float u = static_cast<float>(lrand48()) * (1.0f / 2147483648.0f);
        return u * 2 * strength - strength;
    };
    target_->setPosition(start_ + Vec2(draw(strengthX_) * t, draw(strengthY_) * t));
}

// Puts the node back at its rest position before the base class stops the action, while target_
// can still be used. Otherwise the node would stay at its last random offset.
void ShakeAction::stop() {
    if (target_) target_->setPosition(start_);
    ActionInterval::stop();
}

// --- turn clock

ClockSprite* ClockSprite::create(int seconds, bool own) {
    ClockSprite* c = adopt(new ClockSprite());
    setFrame(c, "clock.png");
    // initial_ keeps the starting value so that tick can tell how much time has passed.
    c->remaining_ = c->initial_ = seconds;
    c->own_ = own;
    return c;
}

void ClockSprite::onEnter() {
    Sprite::onEnter();
    engine::Size size = getContentSize();
    engine::Label* label =
        engine::Label::createWithSystemFont(std::to_string(remaining_), GameConfig::g_sFontChinese, 28, size,
                                            engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    label->setTextColor(engine::Color4B(255, 0, 0, 255));
    label->setPosition(size.width / 2, size.height / 2 - 7);
    // Tag 5 is how tick finds the label again.
    addChild(label, 1, 5);
    schedule([this](float dt) { tick(dt); }, 1.0f, "clock");
}

// The timer's callback holds a plain this, so it must not outlive the clock's time in the scene.
void ClockSprite::onExit() {
    unscheduleAllCallbacks();
    Sprite::onExit();
}

void ClockSprite::tick(float) {
    // The test comes before the countdown, so 0 stays visible for a second: a clock of 1 shows 1,
    // then 0, and goes on the second tick. Removal may destroy the clock, hence the return
    // straight after it.
    if (remaining_ <= 0) {
        unschedule("clock");
        removeFromParentAndCleanup(true);
        return;
    }
    --remaining_;
    if (auto* label = dynamic_cast<engine::Label*>(getChildByTag(5)))
        label->setString(std::to_string(remaining_));
    // True on one tick only, ten seconds after the start: a clock of 30 warns at 20. Clocks of 10
    // or less never warn.
    if (own_ && initial_ > 10 && remaining_ == initial_ - 10) {
        // The user setting, on by default, governs the vibration alone; the shake runs either way.
        if (engine::UserDefault::getInstance()->getBoolForKey("enable_vibrate", true))
            engine::device::vibrate(1.0f);
        runAction(ShakeAction::create(1.0f, 10.0f));
    }
}

// --- waiting for players

AnimateRunner* AnimateRunner::create(int mode) {
    AnimateRunner* r = adopt(new AnimateRunner());
    setFrame(r, "run1.png");
    r->mode_ = mode;
    return r;
}

void AnimateRunner::onEnter() {
    Sprite::onEnter();
    // The wait starts over at 30 whenever the sprite enters the scene.
    remaining_ = 30;
    if (engine::Action* a = frameAction(ddz::collectFrames("run%01d.png", 1, 5), 0.2f, true, true))
        runAction(a);
    addSpinnerDots(this, 85, 1.0f);
    engine::Label* label = chineseLabel(ddzText("msg80"), 32);
    label->setPosition(30, -110);
    label->setTextColor(engine::Color4B(252, 236, 207, 255));
    addChild(label, 1, 5);
    schedule([this](float dt) { tick(dt); }, 1.0f, "runner");
}

void AnimateRunner::onExit() {
    unscheduleAllCallbacks();
    Sprite::onExit();
}

void AnimateRunner::tick(float) {
    // Once at 0 the ticks do nothing more, so the room is left at most once per countdown.
    if (remaining_ <= 0) return;
    --remaining_;
    char text[256];
    // The text of msg81 is itself the format, so it must take one int, the seconds left.
    snprintf(text, sizeof text, ddzText("msg81").c_str(), remaining_);
    if (auto* label = dynamic_cast<engine::Label*>(getChildByTag(5))) label->setString(text);
    // Only mode 1 leaves the room when the time is up; other modes just stop at 0.
    if (remaining_ == 0 && mode_ == 1) NetworkManager::sharedNetworkManager()->quitRoom();
}

// --- loading

AnimateLoading* AnimateLoading::create() {
    AnimateLoading* l = adopt(new AnimateLoading());
    setFrame(l, "loading1.png");
    return l;
}

// The sprite's own picture is made invisible; the dots and the text added in onEnter are what
// shows.
AnimateLoading* AnimateLoading::createSmall() {
    AnimateLoading* l = adopt(new AnimateLoading());
    setFrame(l, "loading_point.png");
    l->setOpacity(0);
    l->small_ = true;
    return l;
}

void AnimateLoading::onEnter() {
    Sprite::onEnter();
    // The small form gets tight, shrunken dots and a text beside them. The large form animates its
    // own frames inside a wide ring.
    if (small_) {
        addSpinnerDots(this, 15, 0.2f);
        engine::Label* label = chineseLabel(ddzText("msg82"), 28);
        label->setTextColor(engine::Color4B(233, 233, 172, 255));
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->setPosition(50, 15);
        addChild(label, 11);
    } else {
        if (engine::Action* a = frameAction(ddz::collectFrames("loading%01d.png", 1, 6), 0.2f, true, false))
            runAction(a);
        addSpinnerDots(this, 85, 1.0f);
    }
}

LoadingLayer* LoadingLayer::create() {
    LoadingLayer* l = adopt(new LoadingLayer());
    l->init();
    l->setLocalZOrder(2);
    // The fixed tag lets other code find the layer by number.
    l->setTag(101);
    return l;
}

void LoadingLayer::onEnter() {
    Layer::onEnter();
    tips_.clear();
    // Collects the 19 texts msg30 to msg48; the list is emptied first so that entering again does
    // not double it.
    for (int i = 30; i <= 48; ++i) tips_.push_back(ddzText("msg" + std::to_string(i)));
    srand48(time(nullptr));
    // Shuffles by swapping each entry with a random one at or before it: k = 1 picks index 0 or 1.
    // Only the front entry is used afterwards.
    for (size_t k = 1; k < tips_.size(); ++k)
        std::swap(tips_[k], tips_[static_cast<size_t>(lrand48()) % (k + 1)]);
    engine::Size vs = VisibleRect::getVisibleSize();
    engine::Label* tip = engine::Label::createWithSystemFont(
        tips_.front(), GameConfig::g_sFontChinese, 28, engine::Size(vs.width, 50),
        engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    tip->setTextColor(engine::Color4B(252, 236, 207, 255));
    tip->setPosition(VisibleRect::center() - Vec2(0, 240));
    addChild(tip, 2);
    AnimateLoading* loading = AnimateLoading::create();
    loading->setPosition(VisibleRect::center() + Vec2(0, 70));
    addChild(loading, 10);
}

// Has no effect unless the layer holds a progress timer under tag 211.
void LoadingLayer::switchProgress(int percent) {
    if (auto* p = dynamic_cast<engine::ProgressTimer*>(getChildByTag(211)))
        p->setPercentage(static_cast<float>(percent));
}

// --- avatar animation

std::string AvatarAnimate::framePrefix(bool male, bool landlord, EAvatarType kind) {
    static const char* kinds[] = {"normal", "smile", "cry"};
    // A woman landlord of kind 1 gives "fdizhu_smile", and a kind outside 0 to 2 reads as
    // "normal". Callers add the frame number and the extension.
    std::string p = male ? "" : "f";
    p += landlord ? "dizhu_" : "nongming_";
    return p + kinds[kind >= 0 && kind <= 2 ? kind : 0];
}

int AvatarAnimate::frameCount(bool male, bool landlord, EAvatarType kind) {
    // [kind][landlord man, landlord woman, farmer man, farmer woman]
    static const int counts[3][4] = {{4, 2, 3, 3}, {5, 2, 2, 2}, {4, 4, 4, 5}};
    int k = kind >= 0 && kind <= 2 ? kind : 0;
    // Landlords use columns 0 and 1, farmers 2 and 3, with the woman second in each pair. A farmer
    // woman of kind 2 reads counts[2][3], which is 5.
    return counts[k][(landlord ? 0 : 2) + (male ? 0 : 1)];
}

AvatarAnimate* AvatarAnimate::create(bool male, bool landlord, EAvatarType kind, EPosition side) {
    AvatarAnimate* a = adopt(new AvatarAnimate());
    // The first frame is set at once, so the sprite has a picture and a size before it enters the
    // scene.
    setFrame(a, framePrefix(male, landlord, kind) + "01.png");
    a->male_ = male;
    a->landlord_ = landlord;
    a->kind_ = kind;
    a->side_ = side;
    return a;
}

void AvatarAnimate::onEnter() {
    Sprite::onEnter();
    std::string fmt = framePrefix(male_, landlord_, kind_) + "%02d.png";
    auto frames = ddz::collectFrames(fmt.c_str(), 1, frameCount(male_, landlord_, kind_));
    // Centres itself on its parent, overriding any position set before it was added.
    if (engine::Node* p = getParent()) {
        engine::Size ps = p->getContentSize();
        setPosition(ps.width / 2, ps.height / 2);
    }
    // The seat on the right uses the same pictures, mirrored.
    if (side_ == POSITION_RIGHT) setFlippedX(true);
    // The normal kind plays once and goes; with no frames in the cache it is removed at once
    // instead of staying as a still picture.
    if (kind_ == AVATAR_NORMAL) {
        if (engine::Action* a = frameAction(frames, 0.22f, false, false))
            runAction(engine::Sequence::create(dynamic_cast<engine::FiniteTimeAction*>(a),
                                               engine::RemoveSelf::create(), nullptr));
        else
            runAction(engine::RemoveSelf::create());
        return;
    }
    // the looping frames start a second later: the callback holds them until then
    if (engine::RefPtr<engine::Action> a = frameAction(frames, 0.22f, true, false))
        runAction(engine::Sequence::create(engine::DelayTime::create(1.0f),
                                           engine::CallFunc::create([this, a]() { runAction(a.get()); }),
                                           nullptr));
    // Runs beside the delayed loop and removes the sprite after 2.5 seconds, so the loop is seen
    // for about 1.5 of them. Removal does not depend on the frames being found.
    runAction(
        engine::Sequence::create(engine::DelayTime::create(2.5f), engine::RemoveSelf::create(), nullptr));
}

// --- frame animations

void FrameAnimSprite::onEnter() {
    Sprite::onEnter();
    std::vector<engine::SpriteFrame*> frames;
    for (const std::string& n : frames_)
        if (auto* f = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(n)) frames.push_back(f);
    engine::Action* a = frameAction(frames, delay_, forever_, restore_);
    // Looping sprites and those told to stay are not removed here; whoever owns them or their
    // parent does that.
    if (forever_ || !removeAfter_) {
        if (a) runAction(a);
        return;
    }
    // Even without frames the sprite removes itself, so a missing picture cannot leave it on the
    // table.
    if (a)
        runAction(engine::Sequence::create(dynamic_cast<engine::FiniteTimeAction*>(a),
                                           engine::RemoveSelf::create(), nullptr));
    else
        runAction(engine::RemoveSelf::create());
}

namespace {
// Unlike collectFrames this only writes the names; the cache is searched later, in onEnter.
std::vector<std::string> names(const char* fmt, int first, int last) {
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i) {
        char n[64];
        snprintf(n, sizeof n, fmt, i);
        out.push_back(n);
    }
    return out;
}
}  // namespace

// Sets only its first picture and its frame names; the other settings keep their defaults.
AnimateCloud* AnimateCloud::create() {
    AnimateCloud* a = adopt(new AnimateCloud());
    setFrame(a, "cloud_01.png");
    a->frames_ = names("cloud_%02d.png", 1, 7);
    return a;
}
AnimateCry* AnimateCry::create() {
    AnimateCry* a = adopt(new AnimateCry());
    a->frames_ = names("cry%01d.png", 1, 4);
    a->delay_ = 0.15f;
    // Loops with no end of its own, so it lasts until its parent is removed.
    a->forever_ = a->restore_ = true;
    return a;
}
AnimateSmile* AnimateSmile::create() {
    AnimateSmile* a = adopt(new AnimateSmile());
    a->frames_ = {"smile2.png", "smile1.png"};
    a->delay_ = 0.15f;
    // Stays after the frames have run, again leaving removal to its parent.
    a->removeAfter_ = false;
    return a;
}
BombAnimate* BombAnimate::create() {
    BombAnimate* a = adopt(new BombAnimate());
    setFrame(a, "bomb01.png");
    a->frames_ = names("bomb%02d.png", 1, 14);
    return a;
}
SuperBombAnimate* SuperBombAnimate::create() {
    SuperBombAnimate* a = adopt(new SuperBombAnimate());
    setFrame(a, "super06.png");
    a->frames_ = names("super%02d.png", 6, 19);
    return a;
}
PlaneSmokeAnimate* PlaneSmokeAnimate::create() {
    PlaneSmokeAnimate* a = adopt(new PlaneSmokeAnimate());
    setFrame(a, "plane_smoke01.png");
    a->frames_ = names("plane_smoke%02d.png", 1, 3);
    a->forever_ = true;
    return a;
}
// The plane is a child of the smoke, so one move action carries both. Shifting it left by half its
// width puts its right edge at the smoke's origin.
void PlaneSmokeAnimate::onEnter() {
    FrameAnimSprite::onEnter();
    engine::Sprite* plane = ddz::frameSprite("plane.png");
    plane->setPosition(-plane->getContentSize().width / 2, 0);
    addChild(plane, 1);
}

// --- end-of-hand banner

BalanceAnimLayer* BalanceAnimLayer::create(EBalanceType kind) {
    BalanceAnimLayer* l = adopt(new BalanceAnimLayer());
    l->init();
    l->kind_ = kind;
    return l;
}

void BalanceAnimLayer::onEnter() {
    Layer::onEnter();
    // One flag picks the sound, the coin picture and the starting height.
    bool lose = kind_ == BALANCE_DIZHU_LOSE || kind_ == BALANCE_NONGMING_LOSE;
    cce::CCEDirector::getInstance()->playEffect(lose ? "sound/MusicEx_Lose.mp3" : "sound/MusicEx_Win.mp3",
                                                false);
    engine::Sprite* coin = ddz::frameSprite(lose ? "lose_coin.png" : "goodcoin.png");
    float h = coin->getContentSize().height;
    // Starts above the top edge, 100 higher for a loss, so the same 0.6 second drop covers more
    // distance.
    coin->setPosition(VisibleRect::top() + Vec2(0, lose ? h + 100 : h));
    const char* title = kind_ == BALANCE_DIZHU_WIN      ? "dizhu_win.png"
                        : kind_ == BALANCE_DIZHU_LOSE   ? "dizhu_lose.png"
                        : kind_ == BALANCE_NONGMING_WIN ? "nongming_win.png"
                                                        : "nongming_lose.png";
    engine::Sprite* t = ddz::frameSprite(title);
    t->setPosition(coin->getContentSize().width / 2, -40);
    // The title hangs on the coin and moves with it.
    coin->addChild(t);
    addChild(coin, 5);
    // The drop of 0.6 and the pause of 3.4 make 4 seconds, after which the whole layer goes, not
    // just the coin.
    coin->runAction(engine::Sequence::create(
        engine::MoveTo::create(0.6f, VisibleRect::center()), engine::DelayTime::create(3.4f),
        engine::CallFunc::create([this]() { removeFromParentAndCleanup(true); }), nullptr));
}

// --- stake multiplier

BetSprite* BetSprite::create(int multiple) {
    BetSprite* b = adopt(new BetSprite());
    setFrame(b, "betchenyi.png");
    b->multiple_ = multiple;
    return b;
}

void BetSprite::onEnter() {
    Sprite::onEnter();
    setPosition(VisibleRect::center() - Vec2(getContentSize().width, 0));
    engine::LabelAtlas* label =
        engine::LabelAtlas::create(std::to_string(multiple_), "font/num_leave.png", 26, 50, '0');
    // If the digit picture cannot be loaded, an empty label stands in. The label carries the
    // action that removes this sprite, so one is needed in any case.
    if (!label) {
        label = engine::LabelAtlas::create();
        label->setString(std::to_string(multiple_));
    }
    label->setAnchorPoint(Vec2(0.3f, 0.3f));
    label->setScale(2.5f);
    label->setPosition(40, 18);
    addChild(label);
    // Shrinks the number from 2.5 to 1.3 in half a second, then removes the whole sprite.
    label->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.5f, 1.3f),
        engine::CallFunc::create([this]() { removeFromParentAndCleanup(true); }), nullptr));
}

// --- full-screen effects

BombLayer* BombLayer::create() {
    BombLayer* l = adopt(new BombLayer());
    l->init();
    l->setLocalZOrder(870);
    return l;
}
// The bomb starts outside the right edge and reaches the centre in half a second; a jump of height
// 0 is a straight move. The layer goes after 2 seconds and takes the bomb with it.
void BombLayer::onEnter() {
    Layer::onEnter();
    cce::CCEDirector::getInstance()->playEffect("sound/Special_Bomb.mp3", false);
    BombAnimate* b = BombAnimate::create();
    b->setPosition(VisibleRect::right() + Vec2(b->getContentSize().width / 2, 400));
    addChild(b, 1);
    b->runAction(engine::JumpTo::create(0.5f, VisibleRect::center(), 0, 0));
    runAction(
        engine::Sequence::create(engine::DelayTime::create(2.0f), engine::RemoveSelf::create(), nullptr));
}

SuperBombLayer* SuperBombLayer::create() {
    SuperBombLayer* l = adopt(new SuperBombLayer());
    l->init();
    l->setLocalZOrder(870);
    return l;
}
// Follows the same timing as the plain bomb, but doubles the size and comes in from above the top
// edge.
void SuperBombLayer::onEnter() {
    Layer::onEnter();
    cce::CCEDirector::getInstance()->playEffect("sound/Special_Bomb.mp3", false);
    SuperBombAnimate* b = SuperBombAnimate::create();
    b->setScale(2.0f);
    b->setPosition(VisibleRect::top() + Vec2(0, b->getContentSize().height));
    addChild(b, 1);
    b->runAction(engine::JumpTo::create(0.5f, VisibleRect::center(), 0, 0));
    runAction(
        engine::Sequence::create(engine::DelayTime::create(2.0f), engine::RemoveSelf::create(), nullptr));
}

PlaneLayer* PlaneLayer::create() {
    PlaneLayer* l = adopt(new PlaneLayer());
    l->init();
    l->setLocalZOrder(870);
    return l;
}
void PlaneLayer::onEnter() {
    Layer::onEnter();
    cce::CCEDirector::getInstance()->playEffect("sound/Special_plane.mp3", false);
    PlaneSmokeAnimate* p = PlaneSmokeAnimate::create();
    float w = p->getContentSize().width;
    // Starts one width outside the right edge, and the last move ends one width outside the left,
    // so it neither appears nor vanishes in view.
    p->setPosition(VisibleRect::right() + Vec2(w, 100));
    addChild(p, 1);
    // A quick 0.4 second entry to the right of the centre is followed by a slower 1.2 second pass.
    // The callback then removes the layer, and the plane with it.
    p->runAction(engine::Sequence::create(
        engine::MoveTo::create(0.4f, VisibleRect::center() + Vec2(200, 0)),
        engine::MoveTo::create(1.2f, VisibleRect::left() - Vec2(w, 0)),
        engine::CallFunc::create([this]() { removeFromParentAndCleanup(true); }), nullptr));
}

// --- unused by the table

ScoreTipSprite* ScoreTipSprite::create(EScoreTipType type) {
    ScoreTipSprite* s = adopt(new ScoreTipSprite());
    s->type_ = type;
    return s;
}

void ScoreTipSprite::onEnter() {
    Sprite::onEnter();
    // Any type other than the minimum gets the smile and the maximum picture. Neither face removes
    // itself, so the 2 second sequence below clears them along with this sprite.
    if (type_ == SCORE_TIP_MIN)
        addChild(AnimateCry::create());
    else
        addChild(AnimateSmile::create());
    addChild(ddz::frameSprite(type_ == SCORE_TIP_MIN ? "minscore.png" : "maxscore.png"));
    runAction(
        engine::Sequence::create(engine::DelayTime::create(2.0f), engine::RemoveSelf::create(), nullptr));
}

// Stores the path and the duration only; nothing moves until a node runs the action.
EllipseMove* EllipseMove::create(float duration, const Vec2& centre, float radiusX, float radiusY,
                                 bool clockwise) {
    EllipseMove* a = adopt(new EllipseMove());
    a->initWithDuration(duration);
    a->centre_ = centre;
    a->radiusX_ = radiusX;
    a->radiusY_ = radiusY;
    a->clockwise_ = clockwise;
    return a;
}

// Rebuilds the action from its settings, so the copy starts from the beginning whatever the state
// of this one.
EllipseMove* EllipseMove::clone() const {
    return create(getDuration(), centre_, radiusX_, radiusY_, clockwise_);
}
