// The zone-list cells of the five games: art and figures of a zone, the coin check on a press,
// the game-server address where the game needs one, and the launch through "app" + the game code.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "framework/cce/CCEComponent.h"

struct Zone;
namespace engine {
class Node;
class Ref;
namespace ui {
class Button;
}
}  // namespace engine

// What the five cells share; each game fills in its details.
class ZoneItemController : public cce::CCEController {
  public:
    void onEnter() override;
    void onExit() override;
    void selectedItemEvent(engine::Ref* sender);
    // Launches the game: "app" + the "app_code" setting with "%d %d %s" (zone id, room id, address).
    static void onStartGame(Zone* zone, int roomId, std::string address);
    bool isBusy() const { return m_busy; }

  protected:
    struct Details {
        const char* table;   // string table of the game
        const char* tooFew;  // its entries
        const char* tooMany;
        const char* lookupFailed;
    };
    virtual Details details() const = 0;
    virtual int artLevel(const Zone& zone) const { return zoneIndex(zone); }
    // Logs of the art list; the image sprites with their list entries.
    virtual void logList(const Zone& zone, const std::vector<std::string>& list) const;
    virtual std::vector<std::pair<const char*, size_t>> images() const = 0;
    virtual size_t pressedEntry() const { return 1; }
    virtual void figures(const Zone& zone, long long* online, long long* low, std::string* max,
                         bool* maxIsText, long long* maxValue) const = 0;
    virtual void attachInput(engine::ui::Button* button);
    // A layout opened instead of the check, or null.
    virtual const char* special(const Zone& zone) const = 0;
    virtual void beforeCheck(const Zone& zone) { (void)zone; }
    virtual void start(Zone* zone) { onStartGame(zone, -1, ""); }
    // Doudizhu and hold'em: launch with the zone's address, looked up first when empty.
    void connectZone(Zone* zone);
    virtual int roomId(const Zone& zone) const {
        (void)zone;
        return -1;
    }
    static int zoneIndex(const Zone& zone);
    engine::Node* thirdAncestor() const;
    engine::ui::Button* m_button = nullptr;
    Zone* m_zone = nullptr;
    bool m_busy = false;
    int m_level = 0;
};

class DDZZoneItemController : public ZoneItemController {
    CCE_DECLARE_CLASS(DDZZoneItemController)
  public:
    void onEnter() override;
    void setItemOpacity(int opacity);

  protected:
    Details details() const override { return {"ddz", "msg91", "msg92", "msg83"}; }
    int artLevel(const Zone& zone) const override;
    void logList(const Zone&, const std::vector<std::string>&) const override {}
    std::vector<std::pair<const char*, size_t>> images() const override { return {{"imageSprite", 1}}; }
    size_t pressedEntry() const override { return 0; }
    void figures(const Zone& zone, long long* online, long long* low, std::string* max, bool* maxIsText,
                 long long* maxValue) const override;
    void attachInput(engine::ui::Button* button) override;
    const char* special(const Zone& zone) const override;
    void start(Zone* zone) override { connectZone(zone); }

  private:
    int m_tableType = 1;
};

class DZPKZoneItemController : public ZoneItemController {
    CCE_DECLARE_CLASS(DZPKZoneItemController)
  protected:
    Details details() const override { return {"dzpk", "msg19", "msg20", "msg21"}; }
    int artLevel(const Zone& zone) const override;
    void logList(const Zone& zone, const std::vector<std::string>& list) const override;
    std::vector<std::pair<const char*, size_t>> images() const override {
        return {{"imageSprite1", 2}, {"imageSprite2", 3}, {"titleSprite", 4}};
    }
    void figures(const Zone& zone, long long* online, long long* low, std::string* max, bool* maxIsText,
                 long long* maxValue) const override;
    const char* special(const Zone& zone) const override;
    void start(Zone* zone) override { connectZone(zone); }
    int roomId(const Zone& zone) const override;
};

// Mahjong and fishing: settings "beilv" and "dizhu" written before the check.
class MJZoneItemController : public ZoneItemController {
    CCE_DECLARE_CLASS(MJZoneItemController)
  protected:
    Details details() const override { return {"mj", "msg1", "msg2", ""}; }
    std::vector<std::pair<const char*, size_t>> images() const override {
        return {{"imageSprite1", 2}, {"imageSprite2", 3}, {"icon1", 4}};
    }
    void figures(const Zone& zone, long long* online, long long* low, std::string* max, bool* maxIsText,
                 long long* maxValue) const override;
    const char* special(const Zone&) const override { return nullptr; }
    void beforeCheck(const Zone& zone) override;
};

class FISHZoneItemController : public MJZoneItemController {
    CCE_DECLARE_CLASS(FISHZoneItemController)
  public:
    void onEnter() override;
    void moveBtn();
    // The fishing module's random whole number in [low, high] (its utility class); a local
    // generator until the module sets it.
    static std::function<int(int low, int high)> s_random;

  protected:
    Details details() const override { return {"fishing", "msg1", "msg2", ""}; }
};

class STARZoneItemController : public ZoneItemController {
    CCE_DECLARE_CLASS(STARZoneItemController)
  public:
    // Writes the star game's settings (target, ratio, stake); set by the star module.
    static std::function<void(int target, int ratio, int stake)> s_writeSettings;

  protected:
    Details details() const override { return {"star", "msg1", "msg2", ""}; }
    void logList(const Zone& zone, const std::vector<std::string>& list) const override;
    std::vector<std::pair<const char*, size_t>> images() const override {
        return {{"imageSprite1", 2}, {"titleSprite", 3}};
    }
    void figures(const Zone& zone, long long* online, long long* low, std::string* max, bool* maxIsText,
                 long long* maxValue) const override;
    const char* special(const Zone& zone) const override;
    void beforeCheck(const Zone& zone) override;
};
