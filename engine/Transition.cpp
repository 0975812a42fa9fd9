/*
 * Runs an animated change from the running scene to another, with the transition itself as the
 * scene between them. On entering, it enters the new scene, saves both scenes' placement, calls
 * the subclass's startEffect and starts a clock of the same duration. The clock's last update
 * calls finish, which stops the effects, restores the scenes and asks the director for the new
 * scene; onExit then settles which scene stays entered. A startEffect should change only what save
 * records and run its actions through runEffect, or endEffect cannot undo them.
 */
#include "engine/Transition.h"

#include <cmath>
#include <functional>
#include <map>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"

namespace engine {

namespace {

// Reports the progress of the transition's own time; its last update ends the transition.
class TransitionClock : public ActionInterval {
  public:
    static TransitionClock* create(float d, std::function<void(float)> fn) {
        auto* c = new TransitionClock();
        c->initWithDuration(d);
        c->fn_ = std::move(fn);
        c->autorelease();
        return c;
    }
    void update(float t) override {
        // The callback can end the transition, and with it this clock's last other reference; the
        // local one keeps fn_ alive until it returns.
        RefPtr<TransitionClock> keep(this);
        if (fn_) fn_(t);
    }

  private:
    std::function<void(float)> fn_;
};

// Grid of the tile effects: 12 rows, columns by the screen's aspect.
Size tileGrid(const Size& win) {
    // A 960 by 640 screen has an aspect of 1.5 and gives 18 by 12 tiles; 1920 by 1080 gives 21.33
    // columns, rounded to 21. A zero height counts as square.
    float aspect = win.height > 0 ? win.width / win.height : 1.0f;
    return Size(std::round(12 * aspect), 12);
}

}  // namespace

// ---------------------------------------------------------------- TransitionEffect

TransitionEffect* TransitionEffect::create(const std::string& kind, Scene* pictured, const Size& grid) {
    // The node only stores what to show: a kind, the scene to picture, which is null for a plain
    // colour, and the grid. Actions then change its percentage or opacity over time.
    auto* e = new TransitionEffect();
    e->init();
    e->kind_ = kind;
    e->pictured_ = pictured;
    e->grid_ = grid;
    e->autorelease();
    return e;
}

// ---------------------------------------------------------------- TransitionScene

TransitionScene::TransitionScene() = default;

TransitionScene::~TransitionScene() {
    // Covers a transition destroyed without finish or onExit. After a failed initWithDuration the
    // scenes are not set, but started_ is false and endEffect leaves them alone.
    endEffect();
}

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
    auto* t = new TransitionScene();
    if (!t->initWithDuration(duration, scene)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    if (!scene) return false;
    Director* d = Director::getInstance();
    Scene* running = d->getRunningScene();
    if (scene == running) return false;
    // NaN, infinite and negative durations become 0.
    duration_ = std::isfinite(duration) && duration > 0 ? duration : 0.0f;
    in_ = scene;
    // With no scene running, a new empty one plays the outgoing part, so the effects need no null
    // check.
    out_ = running ? running : Scene::create();
    return true;
}

Size TransitionScene::winSize() const {
    return Director::getInstance()->getWinSize();
}

// Keeps the properties that effects alter on a scene; an effect that alters another one has to add
// it here and in restore.
TransitionScene::Saved TransitionScene::save(const Scene* s) {
    Saved v;
    v.position = s->getPosition();
    v.anchor = s->getAnchorPoint();
    v.scaleX = s->getScaleX();
    v.scaleY = s->getScaleY();
    v.rotationX = s->getRotationSkewX();
    v.rotationY = s->getRotationSkewY();
    for (int i = 0; i < 3; ++i) v.rotation3D[i] = s->getRotation3D()[i];
    v.visible = s->isVisible();
    return v;
}

void TransitionScene::restore(Scene* s, const Saved& v) {
    s->setPosition(v.position);
    s->setAnchorPoint(v.anchor);
    s->setScaleX(v.scaleX);
    s->setScaleY(v.scaleY);
    // Equal angles are a plain rotation and take one call; unequal ones are a skew, set per axis.
    if (v.rotationX == v.rotationY) {
        s->setRotation(v.rotationX);
    } else {
        s->setRotationSkewX(v.rotationX);
        s->setRotationSkewY(v.rotationY);
    }
    s->setRotation3D(Vec2(v.rotation3D[0], v.rotation3D[1]), v.rotation3D[2]);
    s->setVisible(v.visible);
}

// The pair is recorded before the action starts, so endEffect can stop it whenever it comes. Null
// arguments are ignored.
void TransitionScene::runEffect(Node* node, Action* action) {
    if (!node || !action) return;
    effects_.emplace_back(node, action);
    node->runAction(action);
}

TransitionEffect* TransitionScene::addEffect(const std::string& kind, Scene* pictured, const Size& grid) {
    effect_ = TransitionEffect::create(kind, pictured, grid);
    addChild(effect_, 1);
    return effect_;
}

// Called from finish, onExit and the destructor; the first call does the work and later ones
// return at once.
void TransitionScene::endEffect() {
    if (effectEnded_) return;
    effectEnded_ = true;
    std::vector<std::pair<RefPtr<Node>, RefPtr<Action>>> effects;
    // Swapped into a local, so that the loop walks a list nothing else can change.
    effects.swap(effects_);
    // Actions stop before the restore, or a running one could move a scene again afterwards.
    for (auto& [node, action] : effects) node->stopAction(action.get());
    if (started_) {
        restore(in_.get(), inSaved_);
        restore(out_.get(), outSaved_);
    }
}

void TransitionScene::hideOutShowIn() {
    in_->setVisible(true);
    out_->setVisible(false);
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    // Entering a second time must not save the altered scenes or start a second clock.
    if (started_) return;
    started_ = true;
    Director* d = Director::getInstance();
    // a push keeps the outgoing scene on the stack: it is not cleaned up afterwards
    cleanupOut_ = d->isSendCleanupToScene();
    // Events are off for the length of the transition; onExit turns them on again.
    d->getEventDispatcher()->setEnabled(false);
    if (out_->isRunning()) out_->onExitTransitionDidStart();
    if (!in_->isRunning()) in_->onEnter();
    // Saved after in_ has entered, so that what its onEnter sets counts as its resting state, and
    // before startEffect moves anything.
    inSaved_ = save(in_.get());
    outSaved_ = save(out_.get());
    startEffect();
    // The clock runs on the transition itself and not through runEffect, so endEffect does not
    // stop it; finished_ keeps a late update from acting twice.
    runAction(TransitionClock::create(duration_, [this](float t) {
        progress_ = t;
        if (t >= 1) finish();
    }));
}

void TransitionScene::finish() {
    if (finished_) return;
    finished_ = true;
    progress_ = 1;
    endEffect();
    // endEffect has just given the old scene its saved visibility back, so the hiding comes after
    // it.
    out_->setVisible(false);
    Director* d = Director::getInstance();
    // Only the running transition swaps, and not over another change asked for meanwhile.
    if (d->getRunningScene() == this && !d->getNextScene()) {
        // Set before the call, because onExit reads it to tell a completed change from a broken
        // one.
        swapped_ = true;
        d->replaceScene(in_.get());
    }
}

void TransitionScene::onExit() {
    // Leaving can release the transition; this reference keeps its members valid to the end.
    RefPtr<TransitionScene> keep(this);
    Scene::onExit();
    if (!started_) return;
    Director::getInstance()->getEventDispatcher()->setEnabled(true);
    endEffect();  // a transition replaced before its end
    finished_ = true;
    // finish hides the old scene; one kept on the stack by a push has to be visible when it
    // returns.
    out_->setVisible(outSaved_.visible);
    if (out_->isRunning()) {
        out_->onExit();
    }
    if (in_->isRunning()) {
        // After a swap in_ stays entered as the director's scene and only learns that the
        // transition is over. Otherwise it was entered for a change that did not happen, and has
        // to leave again.
        if (swapped_) {
            in_->onEnterTransitionDidFinish();
        } else {
            in_->onExitTransitionDidStart();
            in_->onExit();
        }
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    // A transition dropped before it started leaves its scenes alone: the outgoing one still runs.
    if (!started_) return;
    if (cleanupOut_) out_->cleanup();
    // After a swap the new scene lives on, so only an unused one is cleaned up.
    if (!swapped_) in_->cleanup();
}

// ---------------------------------------------------------------- the transitions

#define ENGINE_TRANSITION_CREATE(Name)                 \
    Name* Name::create(float duration, Scene* scene) { \
        auto* t = new Name();                          \
        if (!t->initWithDuration(duration, scene)) {   \
            delete t;                                  \
            return nullptr;                            \
        }                                              \
        t->autorelease();                              \
        return t;                                      \
    }

// Same as the macro above with one more option, stored before the transition can start. The makers
// below pass two arguments, so v has a default in the class.
#define ENGINE_TRANSITION_CREATE_WITH(Name, Type, member)      \
    Name* Name::create(float duration, Scene* scene, Type v) { \
        auto* t = new Name();                                  \
        if (!t->initWithDuration(duration, scene)) {           \
            delete t;                                          \
            return nullptr;                                    \
        }                                                      \
        t->member = v;                                         \
        t->autorelease();                                      \
        return t;                                              \
    }

namespace {
// Both scenes move by the screen's extent; the new one starts beside the old.
void slideIn(TransitionScene* t, const Vec2& from, float d, const std::function<void(Node*, Action*)>& run) {
    // With a width of 960 and from at -960, the new scene goes from -960 to 0 and the old one from
    // 0 to 960. EaseOut with rate 2 starts fast and slows down.
    t->getInScene()->setPosition(from);
    run(t->getInScene(), EaseOut::create(MoveBy::create(d, -from), 2));
    run(t->getOutScene(), EaseOut::create(MoveBy::create(d, -from), 2));
}
void moveIn(TransitionScene* t, const Vec2& from, float d, const std::function<void(Node*, Action*)>& run) {
    // Only the new scene moves; the old one stays where it is.
    t->getInScene()->setPosition(from);
    run(t->getInScene(), EaseOut::create(MoveTo::create(d, Vec2::ZERO), 2));
}
}  // namespace

// The helpers are free functions; this hands them runEffect, so that their actions are recorded
// for endEffect too.
#define ENGINE_RUNNER [this](Node* n, Action* a) { runEffect(n, a); }

ENGINE_TRANSITION_CREATE(TransitionSlideInL)
void TransitionSlideInL::startEffect() {
    inSceneOnTop_ = false;
    // A negative x starts the new scene left of the screen, so both scenes move to the right.
    slideIn(this, Vec2(-winSize().width, 0), duration_, ENGINE_RUNNER);
}
ENGINE_TRANSITION_CREATE(TransitionSlideInR)
void TransitionSlideInR::startEffect() {
    inSceneOnTop_ = false;
    slideIn(this, Vec2(winSize().width, 0), duration_, ENGINE_RUNNER);
}
ENGINE_TRANSITION_CREATE(TransitionSlideInT)
void TransitionSlideInT::startEffect() {
    inSceneOnTop_ = false;
    slideIn(this, Vec2(0, winSize().height), duration_, ENGINE_RUNNER);
}
ENGINE_TRANSITION_CREATE(TransitionSlideInB)
void TransitionSlideInB::startEffect() {
    inSceneOnTop_ = false;
    slideIn(this, Vec2(0, -winSize().height), duration_, ENGINE_RUNNER);
}

ENGINE_TRANSITION_CREATE(TransitionMoveInL)
void TransitionMoveInL::startEffect() {
    moveIn(this, Vec2(-winSize().width, 0), duration_, ENGINE_RUNNER);
}
ENGINE_TRANSITION_CREATE(TransitionMoveInR)
void TransitionMoveInR::startEffect() {
    moveIn(this, Vec2(winSize().width, 0), duration_, ENGINE_RUNNER);
}
ENGINE_TRANSITION_CREATE(TransitionMoveInT)
void TransitionMoveInT::startEffect() {
    moveIn(this, Vec2(0, winSize().height), duration_, ENGINE_RUNNER);
}
ENGINE_TRANSITION_CREATE(TransitionMoveInB)
void TransitionMoveInB::startEffect() {
    moveIn(this, Vec2(0, -winSize().height), duration_, ENGINE_RUNNER);
}

ENGINE_TRANSITION_CREATE(TransitionRotoZoom)
void TransitionRotoZoom::startEffect() {
    // old: two turns while shrinking over the first half; new: two turns while growing over the second
    float half = duration_ / 2;
    // Almost zero, so the new scene is practically unseen while it waits for the second half.
    in_->setScale(0.001f);
    in_->setAnchorPoint(Vec2(0.5f, 0.5f));
    out_->setAnchorPoint(Vec2(0.5f, 0.5f));
    runEffect(out_.get(), Spawn::create(ScaleTo::create(half, 0.001f), RotateBy::create(half, 720), nullptr));
    // The delay equals the old scene's part: in a transition of 2 seconds the old scene shrinks
    // during the first and the new one grows during the second.
    runEffect(in_.get(),
              Sequence::create(DelayTime::create(half),
                               Spawn::create(ScaleTo::create(half, 1), RotateBy::create(half, 720), nullptr),
                               nullptr));
}

ENGINE_TRANSITION_CREATE(TransitionJumpZoom)
void TransitionJumpZoom::startEffect() {
    // Four equal quarters: shrink, jump out, jump in, grow. With 2 seconds and a width of 960,
    // each lasts 0.5 seconds and a jump covers 960 sideways in two hops 240 high.
    float w = winSize().width, q = duration_ / 4;
    in_->setScale(0.5f);
    // Waits one screen to the right, so that the jump by -w lands it at 0.
    in_->setPosition(w, 0);
    in_->setAnchorPoint(Vec2(0.5f, 0.5f));
    out_->setAnchorPoint(Vec2(0.5f, 0.5f));
    runEffect(out_.get(),
              Sequence::create(ScaleTo::create(q, 0.5f), JumpBy::create(q, Vec2(-w, 0), w / 4, 2), nullptr));
    runEffect(in_.get(), Sequence::create(DelayTime::create(2 * q), JumpBy::create(q, Vec2(-w, 0), w / 4, 2),
                                          ScaleTo::create(q, 1), nullptr));
}

ENGINE_TRANSITION_CREATE(TransitionShrinkGrow)
void TransitionShrinkGrow::startEffect() {
    in_->setScale(0.001f);
    // The scenes scale about different points, the new one at two thirds of the width and the old
    // one at one third, both over the whole duration.
    in_->setAnchorPoint(Vec2(2 / 3.0f, 0.5f));
    out_->setAnchorPoint(Vec2(1 / 3.0f, 0.5f));
    runEffect(out_.get(), EaseOut::create(ScaleTo::create(duration_, 0.01f), 2));
    runEffect(in_.get(), EaseOut::create(ScaleTo::create(duration_, 1), 2));
}

namespace {
// Azimuth start and sweep of the two halves of a flip.
struct FlipAngles {
    float inZ, inDeltaZ, outZ, outDeltaZ;
};
FlipAngles flipAngles(bool forward) {
    // Forward, the old scene turns from 0 to 90, edge on, and the new one goes from 270 to 360,
    // facing front. Backward mirrors this: 0 to -90, then 90 to 0.
    return forward ? FlipAngles{270, 90, 0, 90} : FlipAngles{90, -90, 0, -90};
}

// The old scene turns away over the first half and hides; the new one shows and turns in.
void flip(TransitionScene* t, float d, bool forward, float inX, float outX, bool zoom,
          const std::function<void(Node*, Action*)>& run) {
    FlipAngles a = flipAngles(forward);
    float half = d / 2;
    Scene* in = t->getInScene();
    Scene* out = t->getOutScene();
    in->setVisible(false);
    FiniteTimeAction* inTurn = OrbitCamera::create(half, 1, 0, a.inZ, a.inDeltaZ, inX, 0);
    FiniteTimeAction* outTurn = OrbitCamera::create(half, 1, 0, a.outZ, a.outDeltaZ, outX, 0);
    // Both halves meet at scale 0.5: the old scene shrinks to it and the new one starts from it.
    if (zoom) {
        in->setScale(0.5f);
        inTurn = Spawn::create(inTurn, ScaleTo::create(half, 1), nullptr);
        outTurn = Spawn::create(outTurn, ScaleTo::create(half, 0.5f), nullptr);
    }
    run(in, Sequence::create(DelayTime::create(half), Show::create(), inTurn, nullptr));
    // The closing delay makes this sequence as long as the other, d in total.
    run(out, Sequence::create(outTurn, Hide::create(), DelayTime::create(half), nullptr));
}
}  // namespace

ENGINE_TRANSITION_CREATE_WITH(TransitionFlipX, Orientation, orientation_)
void TransitionFlipX::startEffect() {
    // Any orientation but LeftOver turns forward.
    flip(this, duration_, orientation_ != Orientation::LeftOver, 0, 0, false, ENGINE_RUNNER);
}
ENGINE_TRANSITION_CREATE_WITH(TransitionFlipY, Orientation, orientation_)
void TransitionFlipY::startEffect() {
    // The 90 tilts the orbit, so that the scenes turn about the horizontal axis; here DownOver is
    // the backward case.
    flip(this, duration_, orientation_ != Orientation::DownOver, 90, 90, false, ENGINE_RUNNER);
}
ENGINE_TRANSITION_CREATE_WITH(TransitionFlipAngular, Orientation, orientation_)
void TransitionFlipAngular::startEffect() {
    // Opposite tilts of 45 degrees make the turn run along a diagonal.
    flip(this, duration_, orientation_ != Orientation::LeftOver, -45, 45, false, ENGINE_RUNNER);
}
ENGINE_TRANSITION_CREATE_WITH(TransitionZoomFlipX, Orientation, orientation_)
void TransitionZoomFlipX::startEffect() {
    flip(this, duration_, orientation_ != Orientation::LeftOver, 0, 0, true, ENGINE_RUNNER);
}
ENGINE_TRANSITION_CREATE_WITH(TransitionZoomFlipY, Orientation, orientation_)
void TransitionZoomFlipY::startEffect() {
    flip(this, duration_, orientation_ != Orientation::DownOver, 90, 90, true, ENGINE_RUNNER);
}

ENGINE_TRANSITION_CREATE_WITH(TransitionFade, const Color3B&, color_)
void TransitionFade::startEffect() {
    TransitionEffect* layer = addEffect("colour", nullptr, Size());
    layer->setColor(color_);
    layer->setOpacity(0);
    layer->setContentSize(winSize());
    in_->setVisible(false);
    float half = duration_ / 2;
    // The scenes change places at the middle, when the colour is opaque and hides the cut. The
    // callback captures this, which holds because endEffect stops the action, at the latest in the
    // destructor.
    runEffect(layer, Sequence::create(FadeIn::create(half), CallFunc::create([this] { hideOutShowIn(); }),
                                      FadeOut::create(half), nullptr));
}

ENGINE_TRANSITION_CREATE(TransitionCrossFade)
void TransitionCrossFade::startEffect() {
    // the old scene's picture over the new scene, fading away
    TransitionEffect* picture = addEffect("picture", out_.get(), Size());
    picture->setContentSize(winSize());
    picture->setPercentage(100);
    // Neither scene is hidden or moved; only the picture's opacity changes.
    runEffect(picture, FadeOut::create(duration_));
}

namespace {
void gridWipe(TransitionScene* t, TransitionEffect* grid, float d,
              const std::function<void(Node*, Action*)>& run) {
    // Only the percentage moves here; the node's kind, scene and grid say what it applies to.
    run(grid, ProgressFromTo::create(d, 0, 100));
}
}  // namespace

ENGINE_TRANSITION_CREATE(TransitionTurnOffTiles)
void TransitionTurnOffTiles::startEffect() {
    inSceneOnTop_ = false;
    // TransitionFadeTR and TransitionFadeBL build an equal effect node, so only the transition's
    // class tells the three apart.
    gridWipe(this, addEffect("grid", out_.get(), tileGrid(winSize())), duration_, ENGINE_RUNNER);
}

ENGINE_TRANSITION_CREATE(TransitionSplitCols)
void TransitionSplitCols::startEffect() {
    // the old scene's columns move apart over the first half, the new scene's close in over the second
    float half = duration_ / 2;
    TransitionEffect* grid = addEffect("grid", out_.get(), Size(3, 1));
    in_->setVisible(false);
    // Progress goes out and back, 0 to 100 to 0, with the scenes exchanged at 100, when the
    // columns are furthest apart.
    runEffect(grid, Sequence::create(ProgressFromTo::create(half, 0, 100),
                                     CallFunc::create([this] { hideOutShowIn(); }),
                                     ProgressFromTo::create(half, 100, 0), nullptr));
}
ENGINE_TRANSITION_CREATE(TransitionSplitRows)
void TransitionSplitRows::startEffect() {
    float half = duration_ / 2;
    // Three rows instead of three columns, otherwise as in TransitionSplitCols.
    TransitionEffect* grid = addEffect("grid", out_.get(), Size(1, 3));
    in_->setVisible(false);
    runEffect(grid, Sequence::create(ProgressFromTo::create(half, 0, 100),
                                     CallFunc::create([this] { hideOutShowIn(); }),
                                     ProgressFromTo::create(half, 100, 0), nullptr));
}

ENGINE_TRANSITION_CREATE(TransitionFadeTR)
void TransitionFadeTR::startEffect() {
    inSceneOnTop_ = false;
    gridWipe(this, addEffect("grid", out_.get(), tileGrid(winSize())), duration_, ENGINE_RUNNER);
}
ENGINE_TRANSITION_CREATE(TransitionFadeBL)
void TransitionFadeBL::startEffect() {
    inSceneOnTop_ = false;
    gridWipe(this, addEffect("grid", out_.get(), tileGrid(winSize())), duration_, ENGINE_RUNNER);
}
ENGINE_TRANSITION_CREATE(TransitionFadeUp)
void TransitionFadeUp::startEffect() {
    inSceneOnTop_ = false;
    // One column of 12 rows, so the tiles are strips across the full width. TransitionFadeDown
    // sets up the same and differs by its class.
    gridWipe(this, addEffect("grid", out_.get(), Size(1, 12)), duration_, ENGINE_RUNNER);
}
ENGINE_TRANSITION_CREATE(TransitionFadeDown)
void TransitionFadeDown::startEffect() {
    inSceneOnTop_ = false;
    gridWipe(this, addEffect("grid", out_.get(), Size(1, 12)), duration_, ENGINE_RUNNER);
}

ENGINE_TRANSITION_CREATE_WITH(TransitionPageTurn, bool, backwards_)
void TransitionPageTurn::startEffect() {
    // forwards the old scene's page turns away; backwards the new scene's page turns in
    inSceneOnTop_ = backwards_;
    Scene* page = backwards_ ? in_.get() : out_.get();
    TransitionEffect* grid = addEffect("grid", page, tileGrid(winSize()));
    if (backwards_) {
        // Set at once, so that the page does not depend on the action's first update to start
        // fully turned.
        grid->setPercentage(100);
        runEffect(grid, ProgressFromTo::create(duration_, 100, 0));
    } else {
        runEffect(grid, ProgressFromTo::create(duration_, 0, 100));
    }
}

// No effect node and no action: the clock of onEnter runs alone, and the change comes at the end
// of the duration.
ENGINE_TRANSITION_CREATE(TransitionProgress)
void TransitionProgress::startEffect() {}

namespace {
// The old scene's picture wiped away: its shown percentage runs from 100 to 0.
void wipeOut(TransitionScene* t, TransitionEffect* picture, float d,
             const std::function<void(Node*, Action*)>& run) {
    // Full from the start, before the action has set a value.
    picture->setPercentage(100);
    run(picture, ProgressFromTo::create(d, 100, 0));
}
}  // namespace

ENGINE_TRANSITION_CREATE(TransitionProgressRadialCCW)
void TransitionProgressRadialCCW::startEffect() {
    inSceneOnTop_ = false;
    // The radial, horizontal, vertical and out-in wipes start alike; only the transition's class
    // says which way the picture goes.
    wipeOut(this, addEffect("picture", out_.get(), Size()), duration_, ENGINE_RUNNER);
}
ENGINE_TRANSITION_CREATE(TransitionProgressRadialCW)
void TransitionProgressRadialCW::startEffect() {
    inSceneOnTop_ = false;
    wipeOut(this, addEffect("picture", out_.get(), Size()), duration_, ENGINE_RUNNER);
}
ENGINE_TRANSITION_CREATE(TransitionProgressHorizontal)
void TransitionProgressHorizontal::startEffect() {
    inSceneOnTop_ = false;
    wipeOut(this, addEffect("picture", out_.get(), Size()), duration_, ENGINE_RUNNER);
}
ENGINE_TRANSITION_CREATE(TransitionProgressVertical)
void TransitionProgressVertical::startEffect() {
    inSceneOnTop_ = false;
    wipeOut(this, addEffect("picture", out_.get(), Size()), duration_, ENGINE_RUNNER);
}
ENGINE_TRANSITION_CREATE(TransitionProgressOutIn)
void TransitionProgressOutIn::startEffect() {
    inSceneOnTop_ = false;
    wipeOut(this, addEffect("picture", out_.get(), Size()), duration_, ENGINE_RUNNER);
}
ENGINE_TRANSITION_CREATE(TransitionProgressInOut)
void TransitionProgressInOut::startEffect() {
    // the new scene's picture grows from the centre over the old scene
    inSceneOnTop_ = true;
    TransitionEffect* picture = addEffect("picture", in_.get(), Size());
    // The reverse of wipeOut: the picture is of the new scene and starts empty, so the old scene
    // is seen in full at first.
    picture->setPercentage(0);
    runEffect(picture, ProgressFromTo::create(duration_, 0, 100));
}

#undef ENGINE_RUNNER
#undef ENGINE_TRANSITION_CREATE
#undef ENGINE_TRANSITION_CREATE_WITH

// ---------------------------------------------------------------- by name

namespace {
using Maker = TransitionScene* (*)(float, Scene*);
// The one table behind createTransition and transitionNames; a new class has to be added here to
// be found by name. Pointers to the create functions would not fit Maker, as each returns its own
// class and some take a third argument, so captureless lambdas wrap the calls.
const std::vector<std::pair<std::string, Maker>>& makers() {
    static const std::vector<std::pair<std::string, Maker>> list = {
        {"TransitionSlideInR",
         [](float d, Scene* s) -> TransitionScene* { return TransitionSlideInR::create(d, s); }},
        {"TransitionRotoZoom",
         [](float d, Scene* s) -> TransitionScene* { return TransitionRotoZoom::create(d, s); }},
        {"TransitionJumpZoom",
         [](float d, Scene* s) -> TransitionScene* { return TransitionJumpZoom::create(d, s); }},
        {"TransitionMoveInL",
         [](float d, Scene* s) -> TransitionScene* { return TransitionMoveInL::create(d, s); }},
        {"TransitionMoveInR",
         [](float d, Scene* s) -> TransitionScene* { return TransitionMoveInR::create(d, s); }},
        {"TransitionMoveInT",
         [](float d, Scene* s) -> TransitionScene* { return TransitionMoveInT::create(d, s); }},
        {"TransitionMoveInB",
         [](float d, Scene* s) -> TransitionScene* { return TransitionMoveInB::create(d, s); }},
        {"TransitionSlideInL",
         [](float d, Scene* s) -> TransitionScene* { return TransitionSlideInL::create(d, s); }},
        {"TransitionSlideInB",
         [](float d, Scene* s) -> TransitionScene* { return TransitionSlideInB::create(d, s); }},
        {"TransitionSlideInT",
         [](float d, Scene* s) -> TransitionScene* { return TransitionSlideInT::create(d, s); }},
        {"TransitionShrinkGrow",
         [](float d, Scene* s) -> TransitionScene* { return TransitionShrinkGrow::create(d, s); }},
        {"TransitionFlipX",
         [](float d, Scene* s) -> TransitionScene* { return TransitionFlipX::create(d, s); }},
        {"TransitionFlipY",
         [](float d, Scene* s) -> TransitionScene* { return TransitionFlipY::create(d, s); }},
        {"TransitionFlipAngular",
         [](float d, Scene* s) -> TransitionScene* { return TransitionFlipAngular::create(d, s); }},
        {"TransitionZoomFlipX",
         [](float d, Scene* s) -> TransitionScene* { return TransitionZoomFlipX::create(d, s); }},
        {"TransitionZoomFlipY",
         [](float d, Scene* s) -> TransitionScene* { return TransitionZoomFlipY::create(d, s); }},
        {"TransitionFade",
         [](float d, Scene* s) -> TransitionScene* { return TransitionFade::create(d, s); }},
        {"TransitionCrossFade",
         [](float d, Scene* s) -> TransitionScene* { return TransitionCrossFade::create(d, s); }},
        {"TransitionTurnOffTiles",
         [](float d, Scene* s) -> TransitionScene* { return TransitionTurnOffTiles::create(d, s); }},
        {"TransitionSplitCols",
         [](float d, Scene* s) -> TransitionScene* { return TransitionSplitCols::create(d, s); }},
        {"TransitionSplitRows",
         [](float d, Scene* s) -> TransitionScene* { return TransitionSplitRows::create(d, s); }},
        {"TransitionFadeTR",
         [](float d, Scene* s) -> TransitionScene* { return TransitionFadeTR::create(d, s); }},
        {"TransitionFadeBL",
         [](float d, Scene* s) -> TransitionScene* { return TransitionFadeBL::create(d, s); }},
        {"TransitionFadeUp",
         [](float d, Scene* s) -> TransitionScene* { return TransitionFadeUp::create(d, s); }},
        {"TransitionFadeDown",
         [](float d, Scene* s) -> TransitionScene* { return TransitionFadeDown::create(d, s); }},
        {"TransitionPageTurn",
         [](float d, Scene* s) -> TransitionScene* { return TransitionPageTurn::create(d, s); }},
        {"TransitionProgress",
         [](float d, Scene* s) -> TransitionScene* { return TransitionProgress::create(d, s); }},
        {"TransitionProgressRadialCCW",
         [](float d, Scene* s) -> TransitionScene* { return TransitionProgressRadialCCW::create(d, s); }},
        {"TransitionProgressRadialCW",
         [](float d, Scene* s) -> TransitionScene* { return TransitionProgressRadialCW::create(d, s); }},
        {"TransitionProgressHorizontal",
         [](float d, Scene* s) -> TransitionScene* { return TransitionProgressHorizontal::create(d, s); }},
        {"TransitionProgressVertical",
         [](float d, Scene* s) -> TransitionScene* { return TransitionProgressVertical::create(d, s); }},
        {"TransitionProgressInOut",
         [](float d, Scene* s) -> TransitionScene* { return TransitionProgressInOut::create(d, s); }},
        {"TransitionProgressOutIn",
         [](float d, Scene* s) -> TransitionScene* { return TransitionProgressOutIn::create(d, s); }},
    };
    return list;
}
}  // namespace

// The name must match exactly. Null means an unknown name, but also a refused scene: a null one,
// or the one already running.
TransitionScene* createTransition(const std::string& name, float duration, Scene* scene) {
    for (auto& [n, make] : makers())
        if (n == name) return make(duration, scene);
    return nullptr;
}

const std::vector<std::string>& transitionNames() {
    // Built once, on the first call, in the order of the table; the reference stays valid for
    // later callers.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (auto& m : makers()) v.push_back(m.first);
        return v;
    }();
    return names;
}

}  // namespace engine
