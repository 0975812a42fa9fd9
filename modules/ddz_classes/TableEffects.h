// The table's clocks, spinners, avatar animations, banners and full-screen effects.
#pragma once

#include <string>
#include <vector>

#include "engine/ActionInterval.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "modules/ddz_classes/GameConfig.h"

class CacheGif;

namespace ddz {
// A sprite on a frame of the sprite-frame cache; an empty sprite when the frame is missing.
engine::Sprite* frameSprite(const std::string& frameName);
// Frames "fmt" % i for i in [first, last] that the cache holds.
std::vector<engine::SpriteFrame*> collectFrames(const char* fmt, int first, int last);
// The animated chat expression n ("exp/expN.gif"); null when the file is missing or no GIF.
CacheGif* expressionGif(int n);
}  // namespace ddz

// Shakes its target around the position it had when started.
class ShakeAction : public engine::ActionInterval {
  public:
    static ShakeAction* create(float duration, float strength);
    static ShakeAction* create(float duration, float strengthX, float strengthY);
    void startWithTarget(engine::Node* target) override;
    void update(float t) override;
    void stop() override;
    ShakeAction* clone() const override;

  private:
    float strengthX_ = 0, strengthY_ = 0;
    engine::Vec2 start_;
};

class ClockSprite : public engine::Sprite {
  public:
    static ClockSprite* create(int seconds, bool own);
    void onEnter() override;
    void onExit() override;
    int getRemaining() const { return remaining_; }

  private:
    void tick(float);
    int remaining_ = 0;
    int initial_ = 0;
    bool own_ = false;
};

class AnimateRunner : public engine::Sprite {
  public:
    static AnimateRunner* create(int mode);
    void onEnter() override;
    void onExit() override;
    int getRemaining() const { return remaining_; }

  private:
    void tick(float);
    int remaining_ = 0;
    int mode_ = 0;
};

class AnimateLoading : public engine::Sprite {
  public:
    static AnimateLoading* create();
    static AnimateLoading* createSmall();
    void onEnter() override;
    const char* kindName() const override { return "AnimateLoading"; }

  private:
    bool small_ = false;
};

class LoadingLayer : public engine::Layer {
  public:
    static LoadingLayer* create();
    void onEnter() override;
    void switchProgress(int percent);
    const std::vector<std::string>& getTips() const { return tips_; }

  private:
    std::vector<std::string> tips_;
};

enum EAvatarType { AVATAR_NORMAL = 0, AVATAR_SMILE = 1, AVATAR_CRY = 2 };

class AvatarAnimate : public engine::Sprite {
  public:
    static AvatarAnimate* create(bool male, bool landlord, EAvatarType kind, EPosition side);
    void onEnter() override;
    // Frame name prefix and frame count of a look.
    static std::string framePrefix(bool male, bool landlord, EAvatarType kind);
    static int frameCount(bool male, bool landlord, EAvatarType kind);

  private:
    bool male_ = true, landlord_ = false;
    EAvatarType kind_ = AVATAR_NORMAL;
    EPosition side_ = POSITION_SELF;
};

// Frame animations that play when they enter; some remove themselves afterwards.
class FrameAnimSprite : public engine::Sprite {
  public:
    void onEnter() override;

  protected:
    std::vector<std::string> frames_;
    float delay_ = 0.12f;
    bool forever_ = false, restore_ = false, removeAfter_ = true;
};
class AnimateCloud : public FrameAnimSprite {
  public:
    static AnimateCloud* create();
};
class AnimateCry : public FrameAnimSprite {
  public:
    static AnimateCry* create();
};
class AnimateSmile : public FrameAnimSprite {
  public:
    static AnimateSmile* create();
};
class BombAnimate : public FrameAnimSprite {
  public:
    static BombAnimate* create();
};
class SuperBombAnimate : public FrameAnimSprite {
  public:
    static SuperBombAnimate* create();
};
class PlaneSmokeAnimate : public FrameAnimSprite {
  public:
    static PlaneSmokeAnimate* create();
    void onEnter() override;
};

enum EBalanceType {
    BALANCE_DIZHU_WIN = 0,
    BALANCE_DIZHU_LOSE = 1,
    BALANCE_NONGMING_WIN = 2,
    BALANCE_NONGMING_LOSE = 3
};

class BalanceAnimLayer : public engine::Layer {
  public:
    static BalanceAnimLayer* create(EBalanceType kind);
    void onEnter() override;

  private:
    EBalanceType kind_ = BALANCE_DIZHU_WIN;
};

class BetSprite : public engine::Sprite {
  public:
    static BetSprite* create(int multiple);
    void onEnter() override;
    int getMultiple() const { return multiple_; }

  private:
    int multiple_ = 0;
};

class BombLayer : public engine::Layer {
  public:
    static BombLayer* create();
    void onEnter() override;
};
class SuperBombLayer : public engine::Layer {
  public:
    static SuperBombLayer* create();
    void onEnter() override;
};
class PlaneLayer : public engine::Layer {
  public:
    static PlaneLayer* create();
    void onEnter() override;
};

enum EScoreTipType { SCORE_TIP_MIN = 1, SCORE_TIP_MAX = 2 };

// A short notice of a score limit; removes itself after 2 s.
class ScoreTipSprite : public engine::Sprite {
  public:
    static ScoreTipSprite* create(EScoreTipType type);
    void onEnter() override;

  private:
    EScoreTipType type_ = SCORE_TIP_MIN;
};

// An interval action along an ellipse whose update leaves its target alone.
class EllipseMove : public engine::ActionInterval {
  public:
    static EllipseMove* create(float duration, const engine::Vec2& centre, float radiusX, float radiusY,
                               bool clockwise);
    void update(float) override {}
    EllipseMove* clone() const override;

  private:
    engine::Vec2 centre_;
    float radiusX_ = 0, radiusY_ = 0;
    bool clockwise_ = false;
};
