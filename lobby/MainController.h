// The main hall: hall data, the score ranking or the notice list, the notice marquee, the first
// pop-up of a visit, the exit button, and the bus names "innerbrowser" and "joinRoom".
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/CCEManager.h"
#include "framework/cce/CCEComponent.h"

namespace engine {
class Node;
namespace ui {
class ListView;
}
}  // namespace engine

class MainController : public cce::CCEController {
    CCE_DECLARE_CLASS(MainController)
  public:
    // Enters a friend room from an invitation (the friend-room screen installs it).
    using RoomJoiner = std::function<void(MainController* hall, const std::string& roomId)>;
    static void setRoomJoiner(RoomJoiner joiner);

    void onEnter() override;
    void onExit() override;
    void onDataOK();
    void onStart();
    void scrollNotice();
    void loadRank(std::string type);
    void showRank(std::vector<ScoreRank>& rows, std::string type);

    // The marquee position, in points.
    int m_noticePosition = 0;

  private:
    void logout();
    void fillNoticeList();
    void selectRankTab(int index);
    std::string openBrowser(const std::string& address);
    engine::ui::ListView* m_rankList = nullptr;
    engine::Node* m_noticeBoard = nullptr;
    engine::Node* m_noticeLabel = nullptr;
    engine::Node* m_waitLayer = nullptr;
    engine::Node* m_rankTabs[3] = {nullptr, nullptr, nullptr};
    engine::Node* m_rankNode = nullptr;
    engine::Node* m_noticeNode = nullptr;
};
