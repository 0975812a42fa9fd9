// Transition scenes: hold the outgoing and the incoming scene for a duration of simulated time,
// animate them, then complete the swap through the director.
//
// Order of notifications, after Director::replaceScene(transition) or pushScene(transition):
//   frame the transition starts: out->onExitTransitionDidStart(), in->onEnter()
//   frame its duration is reached: out->onExit(), in->onEnterTransitionDidFinish(),
//   then out->cleanup() after a replace (not after a push, which keeps the scene on the stack).
// The incoming scene then runs in the transition's place. Input is off while a transition runs.
// A transition replaced by another scene before its end exits both of its scenes.
#pragma once

#include <string>
#include <vector>

#include "engine/ActionProgress.h"
#include "engine/Scene.h"

namespace engine {

class Action;

// What a headless transition shows besides its scenes: a colour layer, the picture of a scene
// being wiped, or a grid effect over a scene; its percentage tells how far the effect has gone.
class TransitionEffect : public Node, public PercentageDisplay {
  public:
    static TransitionEffect* create(const std::string& kind, Scene* pictured, const Size& grid);
    const char* kindName() const override { return "TransitionEffect"; }
    void setPercentage(float p) override { percentage_ = p; }
    float getPercentage() const override { return percentage_; }
    // "colour", "picture" or "grid"
    const std::string& getKind() const { return kind_; }
    Scene* getPicturedScene() const { return pictured_; }
    const Size& getGridSize() const { return grid_; }

  private:
    TransitionEffect() = default;
    std::string kind_;
    Scene* pictured_ = nullptr;  // held by the transition
    Size grid_;
    float percentage_ = 0;
};

class TransitionScene : public Scene {
  public:
    enum class Orientation { LeftOver, RightOver, UpOver, DownOver };

    // A transition without an effect: holds both scenes for the duration, then swaps.
    // Null without a scene, or when the scene is the one running.
    static TransitionScene* create(float duration, Scene* scene);

    bool isTransition() const override { return true; }
    const char* kindName() const override { return "TransitionScene"; }
    // The name it is known by ("TransitionFade", ...).
    virtual const char* getTransitionName() const { return "TransitionScene"; }

    Scene* getInScene() const { return in_.get(); }
    Scene* getOutScene() const { return out_.get(); }
    float getDuration() const { return duration_; }
    bool isInSceneOnTop() const { return inSceneOnTop_; }
    // Share of the duration gone by, 0..1.
    float getProgress() const { return progress_; }
    bool isFinished() const { return finished_; }
    // The effect layer, or null for transitions that only move the scenes.
    TransitionEffect* getEffect() const { return effect_; }

    // Ends the effect: puts both scenes back as they were, hides the outgoing one and asks the
    // director to run the incoming one.
    void finish();
    void hideOutShowIn();

    void onEnter() override;
    void onExit() override;
    void cleanup() override;

  protected:
    TransitionScene();
    ~TransitionScene() override;
    bool initWithDuration(float duration, Scene* scene);
    // Sets up the scenes and runs the effect actions (with runEffect).
    virtual void startEffect() {}
    // Runs an effect action on one of the scenes or on the effect layer; stopped at the end.
    void runEffect(Node* node, Action* action);
    TransitionEffect* addEffect(const std::string& kind, Scene* pictured, const Size& grid);
    Size winSize() const;

    RefPtr<Scene> in_, out_;
    float duration_ = 0;
    bool inSceneOnTop_ = true;

  private:
    struct Saved {
        Vec2 position, anchor;
        float scaleX = 1, scaleY = 1, rotationX = 0, rotationY = 0, rotation3D[3] = {0, 0, 0};
        bool visible = true;
    };
    static Saved save(const Scene* s);
    static void restore(Scene* s, const Saved& v);
    void endEffect();

    Saved inSaved_, outSaved_;
    std::vector<std::pair<RefPtr<Node>, RefPtr<Action>>> effects_;
    TransitionEffect* effect_ = nullptr;  // a child
    float progress_ = 0;
    bool started_ = false, finished_ = false, swapped_ = false, effectEnded_ = false;
    bool cleanupOut_ = true;
};

#define ENGINE_DECLARE_TRANSITION(Name)                                  \
    class Name : public TransitionScene {                                \
      public:                                                            \
        static Name* create(float duration, Scene* scene);               \
        const char* getTransitionName() const override { return #Name; } \
                                                                         \
      protected:                                                         \
        void startEffect() override;                                     \
    };

// The new scene slides in from the left, right, top or bottom, pushing the old one out.
ENGINE_DECLARE_TRANSITION(TransitionSlideInL)
ENGINE_DECLARE_TRANSITION(TransitionSlideInR)
ENGINE_DECLARE_TRANSITION(TransitionSlideInT)
ENGINE_DECLARE_TRANSITION(TransitionSlideInB)
// The old scene turns and shrinks away, the new one turns and grows in.
ENGINE_DECLARE_TRANSITION(TransitionRotoZoom)
// The old scene shrinks and jumps away, the new one jumps in and grows.
ENGINE_DECLARE_TRANSITION(TransitionJumpZoom)
// The new scene moves in over the old one from the left, right, top or bottom.
ENGINE_DECLARE_TRANSITION(TransitionMoveInL)
ENGINE_DECLARE_TRANSITION(TransitionMoveInR)
ENGINE_DECLARE_TRANSITION(TransitionMoveInT)
ENGINE_DECLARE_TRANSITION(TransitionMoveInB)
// The old scene shrinks while the new one grows.
ENGINE_DECLARE_TRANSITION(TransitionShrinkGrow)
// Cross-fade of the two pictures.
ENGINE_DECLARE_TRANSITION(TransitionCrossFade)
// The old scene disappears tile by tile in random order.
ENGINE_DECLARE_TRANSITION(TransitionTurnOffTiles)
// The old scene splits into columns (rows) that move away, then the new one closes in.
ENGINE_DECLARE_TRANSITION(TransitionSplitCols)
ENGINE_DECLARE_TRANSITION(TransitionSplitRows)
// Tiles of the old scene fade out towards the top right, bottom left, top or bottom.
ENGINE_DECLARE_TRANSITION(TransitionFadeTR)
ENGINE_DECLARE_TRANSITION(TransitionFadeBL)
ENGINE_DECLARE_TRANSITION(TransitionFadeUp)
ENGINE_DECLARE_TRANSITION(TransitionFadeDown)
// A plain progress transition (no wipe of its own).
ENGINE_DECLARE_TRANSITION(TransitionProgress)
// Wipes of the old scene's picture: radial counter-clockwise or clockwise, horizontal, vertical,
// from the edges inwards; the in-out one grows the new scene's picture from the centre.
ENGINE_DECLARE_TRANSITION(TransitionProgressRadialCCW)
ENGINE_DECLARE_TRANSITION(TransitionProgressRadialCW)
ENGINE_DECLARE_TRANSITION(TransitionProgressHorizontal)
ENGINE_DECLARE_TRANSITION(TransitionProgressVertical)
ENGINE_DECLARE_TRANSITION(TransitionProgressInOut)
ENGINE_DECLARE_TRANSITION(TransitionProgressOutIn)
#undef ENGINE_DECLARE_TRANSITION

// The screen flips about the vertical axis (X), the horizontal axis (Y) or diagonally (angular);
// the new scene shows from the half-way point. Zoom flips also shrink and grow the scenes.
class TransitionFlipX : public TransitionScene {
  public:
    static TransitionFlipX* create(float duration, Scene* scene, Orientation o = Orientation::RightOver);
    const char* getTransitionName() const override { return "TransitionFlipX"; }
    Orientation getOrientation() const { return orientation_; }

  protected:
    void startEffect() override;
    Orientation orientation_ = Orientation::RightOver;
};

class TransitionFlipY : public TransitionScene {
  public:
    static TransitionFlipY* create(float duration, Scene* scene, Orientation o = Orientation::UpOver);
    const char* getTransitionName() const override { return "TransitionFlipY"; }
    Orientation getOrientation() const { return orientation_; }

  protected:
    void startEffect() override;
    Orientation orientation_ = Orientation::UpOver;
};

class TransitionFlipAngular : public TransitionScene {
  public:
    static TransitionFlipAngular* create(float duration, Scene* scene,
                                         Orientation o = Orientation::RightOver);
    const char* getTransitionName() const override { return "TransitionFlipAngular"; }
    Orientation getOrientation() const { return orientation_; }

  protected:
    void startEffect() override;
    Orientation orientation_ = Orientation::RightOver;
};

class TransitionZoomFlipX : public TransitionScene {
  public:
    static TransitionZoomFlipX* create(float duration, Scene* scene, Orientation o = Orientation::RightOver);
    const char* getTransitionName() const override { return "TransitionZoomFlipX"; }
    Orientation getOrientation() const { return orientation_; }

  protected:
    void startEffect() override;
    Orientation orientation_ = Orientation::RightOver;
};

class TransitionZoomFlipY : public TransitionScene {
  public:
    static TransitionZoomFlipY* create(float duration, Scene* scene, Orientation o = Orientation::UpOver);
    const char* getTransitionName() const override { return "TransitionZoomFlipY"; }
    Orientation getOrientation() const { return orientation_; }

  protected:
    void startEffect() override;
    Orientation orientation_ = Orientation::UpOver;
};

// Fades to a colour (black by default) over the first half and from it over the second.
class TransitionFade : public TransitionScene {
  public:
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::BLACK);
    const char* getTransitionName() const override { return "TransitionFade"; }
    const Color3B& getFadeColor() const { return color_; }

  protected:
    void startEffect() override;
    Color3B color_ = Color3B::BLACK;
};

// A page of the old scene turns over, forwards unless told otherwise.
class TransitionPageTurn : public TransitionScene {
  public:
    static TransitionPageTurn* create(float duration, Scene* scene, bool backwards = false);
    const char* getTransitionName() const override { return "TransitionPageTurn"; }
    bool isBackwards() const { return backwards_; }

  protected:
    void startEffect() override;
    bool backwards_ = false;
};

// The transition of that name around the scene, lasting `duration` seconds; null for a name
// that is not one of transitionNames() (compared whole and case-sensitively).
TransitionScene* createTransition(const std::string& name, float duration, Scene* scene);
// The 33 names, in the order they are tried.
const std::vector<std::string>& transitionNames();

}  // namespace engine
