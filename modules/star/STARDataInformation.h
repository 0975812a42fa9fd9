// The star game's settings (target, ratio, bottom note) written by its zone cell, the running
// total of a game, and the posting of a game's result; plus what the game's screens share.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Ref.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine
struct Zone;

class STARDataInformation : public engine::Ref {
  public:
    static STARDataInformation* getInstance();

    int getZoneNumber() const { return zoneNumber_; }
    void setZoneNumber(int v) { zoneNumber_ = v; }
    int getratio() const { return ratio_; }
    void setratio(int v) { ratio_ = v; }
    int getbottomNote() const { return bottomNote_; }
    void setbottomNote(int v) { bottomNote_ = v; }
    int gettotalScore() const { return totalScore_; }
    void settotalScore(int v) { totalScore_ = v; }
    void initData();

    // POSTs the result ("score" = value + "daojufen"); a 200 reply with a positive integer
    // "score" becomes the user's coins and posts "refreshData".
    void saveScore(int64_t value);

  private:
    STARDataInformation() = default;
    int zoneNumber_ = 800;
    int ratio_ = 1;
    int bottomNote_ = 1000;
    int totalScore_ = 0;
};

namespace star {

// "layout/game.cce" as a scene carrying the zone as its user data (null when it does not load).
engine::Scene* loadGameScene(Zone* zone);
// Back to the zone list ("layout/zone.cce", 0.5 s, no named transition).
void backToZoneList();
// The back question over the node: OK resumes the director (posting "refreshData" first when
// asked), posts the lost stake, clears "onGaming" and goes back to the zone list; cancel resumes.
void confirmBack(engine::Node* over, const std::string& text, bool postRefresh);

}  // namespace star
