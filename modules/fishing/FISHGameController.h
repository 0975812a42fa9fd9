// The fishing game's controller ("layout/game.cce"): the play field with its spawning, paths and
// list upkeep, the cannon, shooting, the collision pass, catches, coins and the score upload.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/EventDispatcher.h"
#include "engine/Node.h"
#include "engine/ProgressTimer.h"
#include "engine/Ref.h"
#include "framework/cce/CCEComponent.h"
#include "modules/fishing/FishRules.h"
#include "modules/fishing/FishSprites.h"

// Forward declared because the header keeps just a pointer to it.
struct Zone;

// The skills, the laser and the props all borrow the one cannon. Skills and laser change level_,
// call createBattery and later put the earlier level back, so a new mode that changes level_ has
// to save and restore it too. Skills and props take their target from aim_.
class FISHGameController : public cce::CCEController {
    CCE_DECLARE_CLASS(FISHGameController)
  public:
    static constexpr int kStation = 5;
    static constexpr int kMaxFish = 50;

    ~FISHGameController() override;
    void onEnter() override;
    void onExit() override;

    void myInit();
    void myScheduler();

    // spawning and list upkeep
    void createFishing(float dt);
    void fishingGroup(float dt);
    void fishingFormation(float dt);
    engine::Vec2 randPoinnt(int type);
    void bezierline(Fishing* fish, const engine::Vec2& a, const engine::Vec2& b, const engine::Vec2& c,
                    int type);
    void addFishing(float dt);
    void removeSprite(float dt);
    void removeAllFishiArray();

    // shooting
    void createBattery();
    void batteryBuuton();
    void OnTouch();
    bool touchBegan(const engine::Vec2& location);
    void batteryRotation(const engine::Vec2& cannon, const engine::Vec2& aim);
    void bulletLaunch(float dt);
    void collisionDetection(float dt);
    void collisionDetectionEnd(const engine::Vec2& position, int level);
    int captureRate(int kind, int level) const;
    void getScore(int kind, const engine::Vec2& position);
    void setLabelString(int64_t coins);
    void saveScore(int64_t value, int reason);
    // a direct, explosion or net kill paying `pay`
    void killFish(Fishing* fish, int pay);
    // The price notice of a kind (1-3 bought props, 7 the stake).
    void xianshiLabel(int kind);

    // skills, laser and props
    void jineng();
    void jinengPressed(int skill);
    void jinengCd(engine::Node* button, int skill, int seconds);
    void jinengChuLi(int skill);
    void jinengFuWei();
    void jiguang();
    void daoju();
    void daojuPressed(int prop);
    void daojuChuLi();
    void daojuFuWei();
    // Returns the sprite node of the first active fish under the point and marks that fish, or
    // null when none is hit. The caller gets a plain pointer and no ownership.
    engine::Node* PointFishing(const engine::Vec2& point);

    // state, for the screens and tests
    int64_t getCoins() const { return coins_; }
    void setCoins(int64_t c) { coins_ = c; }
    int getLevel() const { return level_; }
    void setLevel(int level) { level_ = level; }
    float getAngle() const { return angle_; }
    int getGauge() const { return gauge_; }
    bool isLaserReady() const { return laserReady_; }
    int getFormationCounter() const { return formationCounter_; }
    const fish::Options& getOptions() const { return options_; }
    const std::vector<engine::RefPtr<Fishing>>& activeFish() const { return active_; }
    const std::vector<engine::RefPtr<Fishing>>& pendingFish() const { return pending_; }
    const std::vector<engine::RefPtr<engine::Node>>& bullets() const { return bullets_; }
    const std::vector<engine::RefPtr<engine::Node>>& explosions() const { return explosions_; }
    engine::Node* getCannon() const { return cannon_.get(); }
    engine::Vec2 getCannonPosition() const { return cannonPos_; }
    // A fish joins the pending list (activated once inside the field).
    void addPendingFish(Fishing* f) { pending_.push_back(engine::RefPtr<Fishing>(f)); }
    // Puts an explosion object (tag 2 a trap) on the field at once.
    void addExplosion(engine::Node* object);
    Zone* getZone() const { return zone_; }
    int getSkillMode() const { return skillMode_; }
    // Skills and props are numbered from 1 to 3 and stored from 0. These getters don't check the
    // range, so 0 or 4 would read outside the array.
    bool isSkillArmed(int skill) const { return skillArmed_[skill - 1]; }
    bool isSkillCooling(int skill) const { return skillCooling_[skill - 1]; }
    bool isSkillRunning(int skill) const { return skillRunning_[skill - 1]; }
    bool isRocketMode() const { return rocketMode_; }
    int getRocketsLeft() const { return rocketsLeft_; }
    bool isLaserAiming() const { return laserAiming_; }
    bool isLaserRunning() const { return laserRunning_; }
    void setGauge(int gauge) { gauge_ = gauge; }
    int getPropCount(int prop) const { return propCount_[prop - 1]; }
    bool isPropArmed(int prop) const { return propArmed_[prop - 1]; }

  private:
    engine::Node* node() const { return getOwner(); }
    engine::Node* find(const std::string& name) const;
    void removeBullet(engine::Node* bullet);
    void removeExplosion(engine::Node* object);
    void gaugeUpkeep();
    void restoreSkillLevel();
    void skill1Burst();
    void skill2Touch();
    void propDone(int prop);
    void setButtonImage(const std::string& button, const std::string& image);

    Zone* zone_ = nullptr;
    std::map<std::string, std::string> zoneOptions_;
    fish::Options options_;
    int64_t coins_ = 0;
    int64_t dizhu_ = 0;
    std::vector<engine::RefPtr<engine::Node>> bullets_;
    std::vector<engine::RefPtr<Fishing>> active_;
    std::vector<engine::RefPtr<Fishing>> pending_;
    // Nodes that act on fish by their area. The tag tells them apart: a bomb's blast has 1, a trap
    // 2.
    std::vector<engine::RefPtr<engine::Node>> explosions_;
    engine::Size win_;
    // In the owner's space: jiguang gives it to the beam, a child of the owner, without converting
    // it.
    engine::Vec2 cannonPos_;
    // Besides ordinary levels it takes 8 for the laser, 9 for skill 3, 10 for skill 1 and 11 for
    // skill 2.
    int level_ = 4;
    float angle_ = 0;
    float slope_ = 0;
    bool vertical_ = false;
    // In world space, so users convert it with convertToNodeSpace before placing a node.
    engine::Vec2 aim_;
    int formationCounter_ = 0;
    engine::RefPtr<engine::Node> cannon_;
    engine::RefPtr<engine::ProgressTimer> gaugeBar_;
    engine::RefPtr<engine::EventListenerTouchOneByOne> listener_;
    int gauge_ = 0;
    bool laserReady_ = false;
    bool laserRunning_ = false;
    // While set, daojuChuLi ignores touches, so no prop is spent during the laser.
    bool laserAiming_ = false;
    // The level to return to after the laser; 0 means nothing is saved and the laser ends on level
    // 4.
    int laserSavedLevel_ = 0;
    engine::RefPtr<engine::Node> beam_;
    // 0 for none, otherwise the number of the skill that is armed or under way.
    int skillMode_ = 0;
    // Chosen by its button but not yet used, so a second press can still cancel it.
    bool skillArmed_[3] = {false, false, false};
    // Set on first use, together with skillRunning_, and cleared by its own timer.
    bool skillCooling_[3] = {false, false, false};
    // While one entry is set, jinengPressed refuses a press on any skill.
    bool skillRunning_[3] = {false, false, false};
    // The level before a skill was armed. 0 means nothing to restore, which makes repeated calls
    // of restoreSkillLevel harmless.
    int savedLevel_ = 0;
    bool rocketMode_ = false;
    // Starts at 5 when skill 3 is armed, so 5 in rocket mode means that none has been fired and
    // the cannon can still be dropped.
    int rocketsLeft_ = 0;
    // Uses left. A press at 0 buys three.
    int propCount_[3] = {0, 0, 0};
    // Drives the indicators and button images, while propArmed_ decides whether a touch uses the
    // prop. The button handlers change both together.
    bool propSelected_[3] = {false, false, false};
    bool propArmed_[3] = {false, false, false};
    bool started_ = false;
};
