// Actions that change a percentage (progress timers).
#pragma once

#include "engine/ActionInterval.h"

namespace engine {

// Implemented by the nodes that show a percentage (progress timers).
class PercentageDisplay {
  public:
    virtual ~PercentageDisplay() = default;
    virtual void setPercentage(float percentage) = 0;
    virtual float getPercentage() const = 0;
};

// From the target's current percentage to a percentage.
class ProgressTo : public ActionInterval {
  public:
    static ProgressTo* create(float d, float percent);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ProgressTo* clone() const override;

  private:
    float to_ = 100, from_ = 0;
};

class ProgressFromTo : public ActionInterval {
  public:
    static ProgressFromTo* create(float d, float from, float to);
    void update(float t) override;
    ProgressFromTo* clone() const override;
    ProgressFromTo* reverse() const override;

  private:
    float from_ = 0, to_ = 100;
};

}  // namespace engine
