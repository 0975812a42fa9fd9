// The fishing game's pieces on the screen: a fish, the component that turns it along its
// motion, a net, a bullet, the cannon and a curve action that turns its target.
#pragma once

#include <string>

#include "engine/ActionInterval.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "framework/cce/CCEComponent.h"

namespace engine {
class Sprite;
}

class FISHActionController;

// One fish; only its fish node (the loaded kind layout) enters the scene.
class Fishing : public engine::Ref {
  public:
    static Fishing* create();
    // Kind -1 picks a random kind, above 16 becomes 1. The fish node, or null when the kind's
    // layout does not load.
    engine::Node* createFishing(engine::Node* parent, const engine::Vec2& position, int kind);
    // 1 "swimming", 2 "die".
    void fishingAction(int which);
    int getType() const { return kind_; }
    engine::Node* getsprite() const { return node_.get(); }
    bool getisBounding() const { return caught_; }
    void setisBounding(bool b) { caught_ = b; }
    int getIsjineng() const { return skillMark_; }
    void setIsjineng(int v) { skillMark_ = v; }
    void Myupdate(float dt);
    FISHActionController* getController() const { return controller_; }

  private:
    Fishing() = default;
    int kind_ = 0;
    engine::RefPtr<engine::Node> node_;
    FISHActionController* controller_ = nullptr;
    bool caught_ = false;
    int skillMark_ = 0;
    engine::Vec2 last_;
    float heading_ = 0;
};

// Turns its node along its motion every frame and plays the layout's animations.
class FISHActionController : public cce::CCEController {
    CCE_DECLARE_CLASS(FISHActionController)
  public:
    ~FISHActionController() override;
    void onEnter() override;
    void onExit() override;
    void play(const std::string& name);
    void fishRotion(float dt);
    float getHeading() const { return heading_; }

  private:
    engine::Vec2 last_;
    float heading_ = 0;
    bool scheduled_ = false;
};

class FishingNet : public engine::Node {
  public:
    // The net sprite of the level at the position, a child of the parent (z 10); null without its frame.
    static FishingNet* create(int level, const engine::Vec2& position, engine::Node* parent);
    engine::Sprite* getSprite() const { return sprite_; }
    int getType() const { return level_; }
    bool getIsMove() const { return moving_; }
    void setIsMove(bool m) { moving_ = m; }

  private:
    int level_ = 0;
    bool moving_ = false;
    engine::Sprite* sprite_ = nullptr;
};

class BulleSprite : public engine::Node {
  public:
    static BulleSprite* create();  // the shared instance
    // The bullet sprite of the level (z 9, tagged with the level), or null without its frame.
    engine::Sprite* createBulleSprite(int level, engine::Node* parent, const engine::Vec2& position);
    int getType() const { return level_; }
    engine::Sprite* getsprite() const { return sprite_; }

  private:
    int level_ = 0;
    engine::Sprite* sprite_ = nullptr;
};

class BatterySprite {
  public:
    static BatterySprite* create();  // the shared instance; loads "image/game0.plist"
    // The cannon sprite of the level (z 10), or null without its frame.
    engine::Sprite* createBatterySprite(int level, engine::Node* parent, const engine::Vec2& position);
    int getBatteryType() const { return level_; }

  private:
    int level_ = 0;
    engine::Sprite* sprite_ = nullptr;
};

struct _ccQuadBezierConfig {
    engine::Vec2 endPosition;
    engine::Vec2 controlPoint;
};

// A quadratic curve relative to the start; the target turns along it.
class ArrowPathBezier : public engine::BezierBy {
  public:
    static ArrowPathBezier* create(float duration, const _ccQuadBezierConfig& config);
    void startWithTarget(engine::Node* target) override;
    void update(float t) override;
    ArrowPathBezier* clone() const override;

  private:
    _ccQuadBezierConfig quad_;
};
