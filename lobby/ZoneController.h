// The zone list of the chosen game, the friend-room screen of a zone and the (empty) match screen.
#pragma once
#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/cce/CCEComponent.h"

struct Zone;
struct Product;
namespace engine {
class Node;
namespace ui {
class ListView;
}
}  // namespace engine

class ZoneController : public cce::CCEController {
    CCE_DECLARE_CLASS(ZoneController)
  public:
    void onEnter() override;
    void initListView();
    int getZoneType() const { return m_zoneType; }

  private:
    int m_zoneType = 1;
};

// One row of the friend-room list.
struct FriendRoom {
    int id = 0;
    int owner = 0;
    int members = 0;
    int zoneId = 0;
    int zoneType = 0;
};

class ZoneFriendController : public cce::CCEController {
    CCE_DECLARE_CLASS(ZoneFriendController)
  public:
    ~ZoneFriendController() override;
    void onEnter() override;
    void onExit() override;
    void postCreateRoom();
    void loadZoneFriend();
    void loadZoneFriendResult(rapidjson::Document& document);
    void onInviteClicked(FriendRoom* room);
    void onJoinClicked(FriendRoom* room);
    // Joins the room (a positive decimal id) and launches its game; replies go to the owner while
    // it is a live request target, tips over its node. Used by the room list and the hall's
    // "joinRoom".
    static void enterRoom(cce::CCEController* owner, const std::string& roomId);
    // Switches the game's resources in before a launch (the game list's switch; replaceable for
    // tests). Null: nothing to switch.
    static std::function<void(int appId, const std::string& appCode)> s_loadGameResource;

    // The invitation text shared through "weixin".
    static std::string invitationText(const std::string& displayName, const std::string& host, int roomId);

    bool isCreateReady() const { return m_createReady; }

  private:
    Zone* m_zone = nullptr;
    bool m_weixinInstalled = false;
    engine::ui::ListView* m_listView = nullptr;
    bool m_createReady = true;
    std::vector<FriendRoom*> m_rooms;
};

class ZoneMatchController : public cce::CCEController {
    CCE_DECLARE_CLASS(ZoneMatchController)
  public:
    virtual void loadZoneMatch() {}
    virtual void loadZoneMatchResult(std::vector<Product*>& products) { (void)products; }
    virtual void onZoneMatchClicked(Product* product) { (void)product; }
    void onPayFault() { m_product = nullptr; }
    void onPaySuccess(std::string, std::string) {}
    Product* getPendingProduct() const { return m_product; }

  private:
    Product* m_product = nullptr;
};
