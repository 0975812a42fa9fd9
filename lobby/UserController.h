// The user centre: profile (avatar, name, gender, rates, bindings, logout) and the paged coin
// history.
#pragma once
#include <rapidjson/document.h>

#include <cstdint>
#include <string>

#include "engine/IMEDispatcher.h"
#include "framework/cce/CCEComponent.h"

namespace engine {
class Node;
class Sprite;
namespace ui {
class ListView;
class Widget;
}  // namespace ui
}  // namespace engine

class UserController : public cce::CCEController, public engine::IMEDelegate {
    CCE_DECLARE_CLASS(UserController)
  public:
    void onEnter() override;
    void onExit() override;
    void postUserGender(int gender);
    void postUserRealName(std::string name);
    void loadUserBinds();
    void postUserBindWeChat(std::string token);
    void loadUserScores();
    void loadUserScoresResult(rapidjson::Document& document);
    void postLogout();
    void refreshUserData();
    void refreshUserBindBtns();
    void insertText(const std::string&) override {}
    void deleteBackward() override {}

    // The rate of count in total as a percentage; 0 when total is below 1, count below 1 or above total.
    static double rate(int64_t count, int64_t total);
    // "%.2f％" of the rate.
    static std::string rateText(double rate);

    int getPageOffset() const { return m_pageOffset; }
    int getTotal() const { return m_total; }

  private:
    void showRates();
    void showTab(bool info);
    void setGender(int gender);
    engine::ui::Widget* m_userInfoTab = nullptr;
    engine::ui::Widget* m_userFortuneTab = nullptr;
    engine::Node* m_userInfoNode = nullptr;
    engine::Node* m_userFortuneNode = nullptr;
    engine::ui::Widget* m_weixin = nullptr;
    engine::ui::Widget* m_phone = nullptr;
    engine::ui::Widget* m_submit = nullptr;
    engine::ui::Widget* m_lastBtn = nullptr;
    engine::ui::Widget* m_nextBtn = nullptr;
    engine::Node* m_page = nullptr;
    engine::Node* m_loading = nullptr;
    engine::ui::ListView* m_listView = nullptr;
    engine::Sprite* m_avatar = nullptr;
    int m_pageOffset = 0;
    int m_pageSize = 10;
    int m_total = 0;
    std::string m_pageFormat;
};
