// The daily gift dialog and the list of recommended applications.
#pragma once
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "framework/cce/CCEComponent.h"

namespace engine {
namespace ui {
class ListView;
}
}  // namespace engine

class DailyGiftController : public cce::CCEController {
    CCE_DECLARE_CLASS(DailyGiftController)
  public:
    void onEnter() override;
    void onExit() override;
    // Coins of the gift of the 1-based day; 0 when there is none.
    int getDayGoldNum(int day);
    int getGiftDay() const { return m_giftDay; }

  private:
    void claim();
    int m_giftDay = 0;
    bool m_ready = true;
};

// One recommended application.
struct App {
    int id = 0;
    std::string title;
    std::string icon;
    std::string url;
    std::string extra;
};

class RecommendController : public cce::CCEController {
    CCE_DECLARE_CLASS(RecommendController)
  public:
    ~RecommendController() override;
    void onEnter() override;
    void onExit() override;
    virtual void loadRecommend();
    virtual void loadRecommendResult(rapidjson::Document& document);
    virtual void onRecommendClicked(App* app);

  private:
    engine::ui::ListView* m_listView = nullptr;
    std::vector<App*> m_apps;
};
