// The activity dialog (tasks the service pays coins for) and the turntable scene.
#pragma once
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "framework/cce/CCEComponent.h"

struct Activity;
namespace engine {
class Node;
namespace ui {
class ListView;
}
}  // namespace engine

class ActivityController : public cce::CCEController {
    CCE_DECLARE_CLASS(ActivityController)
  public:
    void onEnter() override;
    void onExit() override;
    virtual void loadActivity(bool useCache);
    virtual void loadActivityResult(std::vector<Activity*>& activities);
    virtual void onActivityClicked(Activity* activity);
    virtual void executeActivity(std::string action, std::string argument);
    virtual void onActivityCallback();
    Activity* getCurrentActivity() const { return m_current; }
    // Actions that this dialog runs itself; every other action name goes to the Java side.
    static bool isDialogAction(const std::string& action);

  private:
    engine::ui::ListView* m_listView = nullptr;
    Activity* m_current = nullptr;
};

class TurntableController : public cce::CCEController {
    CCE_DECLARE_CLASS(TurntableController)
  public:
    void onEnter() override;
    void onExit() override;
    void onDataInit();
    void onRewardList(rapidjson::Document& document);
    void spin();

    int getTurntableId() const { return m_turntableId; }
    int getSpinsLeft() const { return m_spinsLeft; }
    int getRewardIndex() const { return m_rewardIndex; }
    int getSectorAngle() const { return m_sectorAngle; }
    int getSectorCount() const { return m_sectorCount; }
    bool isSpinning() const { return m_spinning; }
    const std::string& getRewardTitle() const { return m_rewardTitle; }

  private:
    void onRewards(int status, rapidjson::Document& document);
    void onSpinEnd();
    int m_turntableId = 0;
    engine::Node* m_wheel = nullptr;
    engine::Node* m_pointer = nullptr;
    bool m_spinning = false;
    int m_spinsLeft = -1;
    int m_rewardIndex = 3;
    int m_sectorAngle = 60;
    int m_sectorCount = 6;
    std::string m_rewardTitle;
    // a spin stays locked until the rewards that follow it are read
    bool m_waitingRewards = false;
    bool m_rewardMatched = false;
};
