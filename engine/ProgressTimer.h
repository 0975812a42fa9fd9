// Shows a part of a sprite: a radial sweep or a bar, by percentage.
#pragma once

#include "engine/ActionProgress.h"
#include "engine/Sprite.h"

namespace engine {

class ProgressTimer : public Node, public PercentageDisplay {
  public:
    enum class Type { RADIAL, BAR };
    // The sprite may be null and set later.
    static ProgressTimer* create(Sprite* sprite = nullptr);
    const char* kindName() const override { return "ProgressTimer"; }

    // Not a child; the content size follows it.
    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_.get(); }
    void setType(Type t) { type_ = t; }
    Type getType() const { return type_; }
    // Kept within 0..100.
    void setPercentage(float p) override;
    float getPercentage() const override { return percentage_; }
    // Kept within 0..1 each way.
    void setMidpoint(const Vec2& m);
    const Vec2& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Vec2& r) { barChangeRate_ = r; }
    const Vec2& getBarChangeRate() const { return barChangeRate_; }
    void setReverseDirection(bool r) { reverse_ = r; }
    bool isReverseDirection() const { return reverse_; }

  private:
    ProgressTimer();
    RefPtr<Sprite> sprite_;
    Type type_ = Type::RADIAL;
    float percentage_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1, 1};
    bool reverse_ = false;
};

}  // namespace engine
