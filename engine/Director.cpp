#include "engine/Director.h"

#include <atomic>
#include <mutex>

#include "engine/Action.h"
#include "engine/EventDispatcher.h"
#include "engine/GLView.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/UserDefault.h"

namespace engine {

namespace {
std::atomic<Director*> g_director{nullptr};
// Guards the director's arrival against hand-overs from other threads.
std::mutex g_arrivalMutex;
// Call it only with g_arrivalMutex held. The static is built on first use, so a hand-over during
// static initialization finds it ready.
std::vector<std::function<void()>>& earlyFunctions() {
    static std::vector<std::function<void()>> functions;
    return functions;
}
}  // namespace

Director* Director::getInstance() {
    // The constructor stores the object in g_director itself, so the result of new is not needed.
    if (!g_director) new Director();  // lives for the whole process
    return g_director;
}

Director* Director::getInstanceIfExists() {
    return g_director;
}

void Director::performInMainThread(std::function<void()> fn) {
    // The lock is held through the hand-over, so a function goes either to the early list before
    // the constructor drains it or to the scheduler afterwards, and is not lost in between.
    std::lock_guard<std::mutex> lock(g_arrivalMutex);
    if (Director* d = g_director)
        d->getScheduler()->performFunctionInMainThread(std::move(fn));
    else
        earlyFunctions().push_back(std::move(fn));
}

Director::Director()
    : view_(new GLView()),
      scheduler_(new Scheduler()),
      actionManager_(new ActionManager()),
      dispatcher_(new EventDispatcher()) {
    setMainThreadToCurrent();
    std::lock_guard<std::mutex> lock(g_arrivalMutex);
    for (auto& fn : earlyFunctions()) scheduler_->performFunctionInMainThread(std::move(fn));
    earlyFunctions().clear();
    // Published last and still under the lock: the early functions are queued by then and keep
    // their place ahead of later ones.
    g_director = this;
}

Size Director::getWinSize() const {
    return view_->getDesignResolutionSize();
}
Size Director::getVisibleSize() const {
    return view_->getVisibleSize();
}
Vec2 Director::getVisibleOrigin() const {
    return view_->getVisibleOrigin();
}

void Director::mainLoop(float dt) {
    if (!animating_) return;
    // An end() requested during a frame takes effect here, at the start of the next one, which
    // does no updates and is not counted.
    if (purgePending_) {
        purge();
        return;
    }
    dt_ = dt;
    scheduler_->runFunctionsOfMainThread();
    // Pausing stops timers and actions only; handed-over functions and scene changes still run.
    if (!paused_) {
        scheduler_->update(dt);
        actionManager_->update(dt * scheduler_->getTimeScale());
    }
    if (nextScene_) setNextScene();
    // Cleared after the scene change, so objects autoreleased during the frame live until this
    // point.
    AutoreleasePool::getInstance()->clear();
    ++frames_;
    totalTime_ += dt;
}

void Director::runWithScene(Scene* s) {
    if (!s || runningScene_ || !stack_.empty()) return;
    pushScene(s);
}

void Director::replaceScene(Scene* s) {
    if (!s) return;
    if (stack_.empty()) {
        runWithScene(s);
        return;
    }
    if (s == nextScene_) return;
    if (nextScene_ && nextScene_ != runningScene_) {
        // an earlier request of this frame that never ran
        if (nextScene_->isRunning()) nextScene_->onExit();
        nextScene_->cleanup();
    }
    s->retain();
    // The old top survives this release if it is running, because runningScene_ retains it until
    // setNextScene.
    stack_.back()->release();
    stack_.back() = s;
    sendCleanup_ = true;
    nextScene_ = s;
}

void Director::pushScene(Scene* s) {
    if (!s) return;
    // The covered scene stays on the stack and may come back, so it exits without cleanup.
    sendCleanup_ = false;
    s->retain();
    stack_.push_back(s);
    nextScene_ = s;
}

void Director::popScene() {
    if (stack_.empty()) return;
    stack_.back()->release();
    stack_.pop_back();
    if (stack_.empty()) {
        end();
        return;
    }
    sendCleanup_ = true;
    nextScene_ = stack_.back();
}

void Director::popToRootScene() {
    if (stack_.size() <= 1) return;
    while (stack_.size() > 1) {
        Scene* top = stack_.back();
        // The running scene is left to setNextScene. With A, B, C stacked and C running, C is only
        // released here, B is cleaned up at once and A becomes next.
        if (top != runningScene_) {
            if (top->isRunning()) top->onExit();
            top->cleanup();
        }
        top->release();
        stack_.pop_back();
    }
    sendCleanup_ = true;
    nextScene_ = stack_.back();
}

void Director::end() {
    purgePending_ = true;
}

void Director::pause() {
    paused_ = true;
}
void Director::resume() {
    paused_ = false;
}

void Director::setNextScene() {
    Scene* next = nextScene_;
    nextScene_ = nullptr;
    bool nextIsTransition = next->isTransition();
    if (runningScene_ == next) return;
    if (!nextIsTransition && runningScene_) {
        runningScene_->onExitTransitionDidStart();
        runningScene_->onExit();
        if (sendCleanup_) runningScene_->cleanup();
    }
    if (runningScene_) runningScene_->release();
    runningScene_ = next;
    next->retain();
    // A transition that ends has entered its incoming scene already.
    if (!next->isRunning()) {
        runningScene_->onEnter();
        runningScene_->onEnterTransitionDidFinish();
    }
    UserDefault::flushIfOpen(false);  // the settings of the scene left go to disk
}

void Director::purge() {
    purgePending_ = false;
    if (runningScene_) {
        runningScene_->onExitTransitionDidStart();
        runningScene_->onExit();
        runningScene_->cleanup();
        runningScene_->release();
        runningScene_ = nullptr;
    }
    nextScene_ = nullptr;
    for (Scene* s : stack_) s->release();
    stack_.clear();
    AutoreleasePool::getInstance()->clear();
    ended_ = true;
    UserDefault::flushIfOpen(true);  // the end of the run: every change is on disk
}

void Director::reset() {
    purge();
    ended_ = false;
    paused_ = false;
    animating_ = true;
    scheduler_->unscheduleAll();
    // Drains the queue before actions and listeners are removed, so those the functions add go as
    // well.
    scheduler_->runFunctionsOfMainThread();
    actionManager_->removeAllActions();
    dispatcher_->removeAllEventListeners();
    AutoreleasePool::getInstance()->clear();
    frames_ = 0;
    totalTime_ = 0;
}

}  // namespace engine
