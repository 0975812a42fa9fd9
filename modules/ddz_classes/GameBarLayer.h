// The table's chrome: the player popup, the top bar with its controller, the quick-chat panel.
#pragma once

#include <vector>

#include "app/CCEManager.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "framework/cce/CCEComponent.h"

namespace engine {
class Label;
namespace ui {
class Button;
class ListView;
class Widget;
}  // namespace ui
}  // namespace engine
class BaseGameLayer;

class BaseTouchLayer : public engine::Layer {
  public:
    // Static, so a rectangle test needs no layer instance; the rectangle and point must be in the
    // same coordinate space for the answer to mean anything.
    static bool checkInRect(const engine::Rect& rect, const engine::Vec2& p);
    virtual bool touchBegan(const engine::Vec2& p);
    virtual void touchEnded(const engine::Vec2& p);

  protected:
    engine::Vec2 start_;
    std::vector<engine::Rect> rects_;
};

class PlayerLayer : public BaseTouchLayer {
  public:
    static PlayerLayer* create();
    void onEnter() override;
    // Takes a pointer where lines() takes a reference, so a caller of lines() must already hold a
    // real player object.
    void doShow(const Player* player);
    // Texts of the five lines, in order.
    static std::vector<std::string> lines(const Player& player);
};

class GameTopController;

class GameBarLayer : public engine::Layer {
  public:
    static GameBarLayer* create();
    void onEnter() override;
    void doEnterRoom();
    void doPlayerFinding();
    void doPlayerWait();
    void doPlaying();
    void doReconnection();
    // The bare pointer carries no length, so caller and callee have to agree on the array size;
    // GameTopController::showCount takes the same form.
    void showCount(const int* counts);
    void setRobotEnable(bool enabled);
    void changetableCallback(engine::Ref* sender);
    void quit();
    // Null until controller_ has been assigned, so a caller that may run early has to check the
    // result.
    GameTopController* getController() const { return controller_; }

  private:
    GameTopController* controller_ = nullptr;
};

class GameTopController : public cce::CCEController {
    CCE_DECLARE_CLASS(GameTopController)
  public:
    void onEnter() override;
    void doEnterRoom();
    void doPlayerFinding();
    void doPlayerWait();
    void doPlaying();
    void doReconnection();
    void showCount(const int* counts);
    void setRobotEnable(bool enabled);
    void showClock();
    void hideChat();
    void quitGame();
    void quitClicked();
    void chatClicked();
    bool isChatOpen() const { return chatOpen_; }
    // Accepts 0 to 14 and answers null for anything else, so countLabel(15) and countLabel(-1) are
    // harmless. A valid index can also give null, because the array starts zeroed and holds labels
    // only once they are filled in.
    engine::Label* countLabel(int i) const { return i >= 0 && i < 15 ? counts_[i] : nullptr; }
    // Title frame for a zone's position in the list.
    static const char* titleFrame(int index);

  private:
    void bind();
    BaseGameLayer* table() const;
    // Weak, so this controller does not keep the table alive, and the reference has to be tested
    // on each use. It is held as a plain Node, so table() needs a downcast to return a
    // BaseGameLayer.
    engine::WeakRef<engine::Node> table_;
    engine::Node* titleSprite_ = nullptr;
    engine::Node* quitBtn_ = nullptr;
    engine::Node* robotBtn_ = nullptr;
    engine::Node* chatBtn_ = nullptr;
    engine::Node* countBtn_ = nullptr;
    engine::Node* countNode_ = nullptr;
    engine::Node* countSprite_ = nullptr;
    engine::Node* clockLabel_ = nullptr;
    engine::Label* counts_[15] = {};
    engine::Node* chat_ = nullptr;
    // The chat starts closed; isChatOpen() reports this flag and does not look at the chat_ node.
    bool chatOpen_ = false;
    bool bound_ = false;
};

class DDZChatController : public cce::CCEController {
    CCE_DECLARE_CLASS(DDZChatController)
  public:
    void onEnter() override;
    void refreshListView();
    void btnClick(engine::Ref* sender);
    void showTab(int tab);
    int getTab() const { return tab_; }
    // A plain pointer without ownership, null until the list has been set.
    engine::ui::ListView* getListView() const { return list_; }

  private:
    engine::ui::Button* cellButton(int tag, const engine::Vec2& centre, const engine::Size& cell);
    engine::ui::ListView* list_ = nullptr;
    float width_ = 0, height_ = 0;
    int tab_ = 0;
};
