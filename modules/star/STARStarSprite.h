// A star of the board (colour 0 is an empty cell), and the board layer's shake.
#pragma once

#include <string>

#include "engine/ActionInterval.h"
#include "engine/Sprite.h"

class STARStarSprite : public engine::Sprite {
  public:
    // Null when the sprite frame is missing; column and row are stored as whole numbers.
    static STARStarSprite* create(const std::string& frameName, int colour, float column, float row, int id);
    // Moves down by the distance over the duration and takes the row.
    void moveBy(float duration, float distance, int row);

    int colour = 0;
    int row = 0;
    int column = 0;
    int id = 0;
    bool visited = false;

  protected:
    STARStarSprite() = default;
};

// Draws a + (b - a) x r / 2^31 with r the next value of the process's 48-bit generator.
float fgRangeRand(float a, float b);

class STARShake : public engine::ActionInterval {
  public:
    static STARShake* create(float duration, float strengthX, float strengthY);
    static STARShake* create(float duration, float strength) { return create(duration, strength, strength); }
    void startWithTarget(engine::Node* target) override;
    void update(float t) override;
    void stop() override;
    STARShake* clone() const override;
    STARShake* reverse() const override;

  private:
    STARShake() = default;
    float strengthX_ = 0, strengthY_ = 0;
    engine::Vec2 start_;
};
