// The director: the frame loop driven from outside, the scene stack, the GL view, and the
// scheduler, action manager and event dispatcher that every node uses.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/Types.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Node;
class Scene;
class Scheduler;

class Director {
  public:
    static Director* getInstance();
    // Safe from any thread.
    static Director* getInstanceIfExists();
    // Thread-safe: fn runs on the main thread at the start of a frame, after everything handed
    // over before it. Before the director exists it is kept; the first frames run it.
    static void performInMainThread(std::function<void()> fn);

    // One frame: main-thread queue, scheduler (timers, then actions), pending scene change,
    // autorelease pool. Does nothing while the animation is stopped.
    void mainLoop(float dt);

    void runWithScene(Scene* s);
    void replaceScene(Scene* s);
    void pushScene(Scene* s);
    void popScene();
    void popToRootScene();
    // Ends the run at the next frame: the running scene exits and every scene is released.
    void end();
    bool isEnded() const { return ended_; }
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    Scene* getRunningScene() const { return runningScene_; }
    Scene* getNextScene() const { return nextScene_; }
    size_t getSceneStackSize() const { return stack_.size(); }
    bool isSendCleanupToScene() const { return sendCleanup_; }

    GLView* getOpenGLView() const { return view_.get(); }
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    void setDepthTest(bool on) { depthTest_ = on; }
    bool isDepthTest() const { return depthTest_; }
    enum class Projection { _2D, _3D };
    void setProjection(Projection p) { projection_ = p; }
    Projection getProjection() const { return projection_; }

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return dispatcher_.get(); }

    unsigned getTotalFrames() const { return frames_; }
    double getTotalTime() const { return totalTime_; }
    float getDeltaTime() const { return dt_; }

    // Tests: ends and releases every scene at once and clears schedules, actions and listeners.
    void reset();

  private:
    Director();
    void setNextScene();
    void purge();

    std::unique_ptr<GLView> view_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> dispatcher_;
    std::vector<Scene*> stack_;
    Scene* runningScene_ = nullptr;
    Scene* nextScene_ = nullptr;
    bool sendCleanup_ = false;
    bool purgePending_ = false;
    bool ended_ = false;
    bool paused_ = false;
    bool animating_ = true;
    bool displayStats_ = false;
    bool depthTest_ = true;
    Projection projection_ = Projection::_3D;
    double interval_ = 1.0 / 60;
    unsigned frames_ = 0;
    double totalTime_ = 0;
    float dt_ = 0;
};

}  // namespace engine
