// Card widgets of the table: own hand cards, small face cards, shown hands, the own avatar.
#pragma once

#include <chrono>
#include <set>
#include <vector>

#include "engine/Sprite.h"
#include "modules/ddz_classes/GameConfig.h"

namespace engine {
class EventListenerTouchOneByOne;
class Touch;
}  // namespace engine

// A hand card that is tapped or slid to pull it up. It reacts only if created touchable, since
// onEnter reads that flag once, and after setCanSelect(true).
class CardSprite : public engine::Sprite {
  public:
    static CardSprite* create(int code, bool touchable, bool flag, bool wildForm);
    const char* kindName() const override { return "CardSprite"; }
    void onEnter() override;
    void onExit() override;

    int getCode() const { return code_; }
    void setPulled(bool pulled, bool animated);
    bool isPulled() const { return pulled_; }
    void setCanSelect(bool s) { canSelect_ = s; }
    bool getCanSelect() const { return canSelect_; }
    // Records the resting place that caclVisibleRect measures, without moving the card. onEnter
    // overwrites it with the current position, so set it after the card has entered the scene.
    void setTargetPosition(const engine::Vec2& p) { target_ = p; }
    engine::Vec2 getTargetPosition() const { return target_; }
    void setMask(bool on);
    bool isMasked() const { return masked_; }
    // Run it on every card of the row after cards are added, removed or rearranged. True means no
    // higher card overlaps this one.
    bool caclVisibleRect();
    float getRightBound() const { return rightBound_; }
    void changeLaiziShow(int wildCode);

  private:
    void drawFace();
    float leftEdge() const;
    bool onUncovered(const engine::Vec2& p) const;
    bool withinHeight(float y) const;
    bool began(engine::Touch* t);
    void moved(engine::Touch* t);
    void ended(engine::Touch* t);
    void beClicked(const engine::Vec2& end);
    void beSlided(const engine::Vec2& start, const engine::Vec2& end);

    int code_ = 0;
    bool touchable_ = false, wildForm_ = false, flag_ = false;
    bool pulled_ = false, canSelect_ = false;
    engine::Vec2 target_;
    // Exclusive right end of the strip that takes touches.
    float rightBound_ = 0;
    // Whether the row holds a card of lower or higher z order, as of the last caclVisibleRect.
    bool hasLower_ = false, hasHigher_ = false;
    bool masked_ = false;
    engine::Vec2 touchStart_;
    bool beganOnMe_ = false;
    // The x positions of the current touch; only the smallest and the largest are read.
    std::set<float> slidePoints_;
    // Far enough in the past that the first tap cannot count as a double tap, yet small enough
    // that subtracting it does not overflow.
    long long lastTap_ = -(1LL << 62);
    engine::EventListenerTouchOneByOne* listener_ = nullptr;
};

// Small face card (bottom cards, wild card, shown hands).
class SmallCardSprite : public engine::Sprite {
  public:
    static SmallCardSprite* create(int code, bool wild);
    int getCode() const { return code_; }
    bool isWild() const { return wild_; }

  protected:
    void drawFace();
    int code_ = 0;
    bool wild_ = false;
};

class ShowCardSprite : public SmallCardSprite {
  public:
    // Null for a negative code.
    static ShowCardSprite* create(int code, bool wild);
};

// A played or shown hand in one row (or two).
class CardShowSprite : public engine::Sprite {
  public:
    // The list is copied, so the caller may change it afterwards.
    static CardShowSprite* create(std::vector<int>& cards, EPosition side, bool shown, int wildCode,
                                  int unused);
    void onEnter() override;
    // Codes drawn, in order, with their wild marks (after the reading of wild cards).
    const std::vector<int>& getDrawnCodes() const { return drawn_; }
    // Same length and order as getDrawnCodes.
    const std::vector<bool>& getDrawnWild() const { return drawnWild_; }

  private:
    std::vector<int> cards_;
    EPosition side_ = POSITION_SELF;
    bool shown_ = false;
    // -1 is not a valid code, so it means no wild cards.
    int wildCode_ = -1;
    std::vector<int> drawn_;
    std::vector<bool> drawnWild_;
};

// The player's avatar; a tap on it calls the table's avatarCallback.
class SelfSprite : public engine::Sprite {
  public:
    static SelfSprite* create(bool male);
    static SelfSprite* create(bool male, bool landlord);
    void onEnter() override;
    void onExit() override;

  private:
    engine::Vec2 start_;
    engine::EventListenerTouchOneByOne* listener_ = nullptr;
};
