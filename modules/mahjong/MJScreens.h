// The screens around the mahjong table: the game screen (notice, matching, table), the pause
// panel, the result panel with the score upload, and the launcher on the bus.
#pragma once

#include <cstdint>
#include <string>

#include "app/FunctionFactory.h"
#include "framework/cce/CCEComponent.h"

namespace engine {
class Node;
class Label;
}  // namespace engine

class MJGameLauncher : public fn::Function {
  public:
    std::string invoke(std::string argument) override;
};

class MJGameController : public cce::CCEController {
    CCE_DECLARE_CLASS(MJGameController)
  public:
    static constexpr const char* kMatchFailed = "失败啦! 亲,确认您的网络是否正常哦.";
    void onEnter() override;
    void onExit() override;
    void startGame();

  private:
    void marquee(float dt);
    engine::Node* m_startButton = nullptr;
    engine::Node* m_waiting = nullptr;
    engine::Node* m_noticeBoard = nullptr;
    engine::Node* m_noticeLabel = nullptr;
};

class MJPauseController : public cce::CCEController {
    CCE_DECLARE_CLASS(MJPauseController)
  public:
    void onEnter() override;
};

class MJResultController : public cce::CCEController {
    CCE_DECLARE_CLASS(MJResultController)
  public:
    void onEnter() override;
    void onExit() override;
    // The coin change of a hand: total × 100 × bet - ticket.
    static int64_t coinChange(int total, int64_t betScore, int64_t ticketScore);

  private:
    int64_t m_change = 0;
};

// Settings with the pages the share texts name.
constexpr const char* kMJDownloadPageKey = "mj_download_page";
constexpr const char* kMJSharePageKey = "mj_share_page";
