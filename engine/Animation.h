// Frame-by-frame animation: frames with their delays, and the action that shows them in turn.
#pragma once

#include <vector>

#include "engine/ActionInterval.h"

namespace engine {

// Implemented by the nodes that can show a sprite frame (sprites). Frames are the sprite-frame
// objects of the sprite layer, handed over as Ref; the node casts them back.
class SpriteFrameDisplay {
  public:
    virtual ~SpriteFrameDisplay() = default;
    virtual void setDisplayFrame(Ref* frame) = 0;
    // The frame shown now, or null.
    virtual Ref* getDisplayFrame() const = 0;
};

// One frame of an animation: the frame and how many delay units it shows.
class AnimationFrame : public Ref {
  public:
    static AnimationFrame* create(Ref* spriteFrame, float delayUnits);
    Ref* getSpriteFrame() const { return frame_.get(); }
    float getDelayUnits() const { return delayUnits_; }
    void setDelayUnits(float u) { delayUnits_ = u; }
    AnimationFrame* clone() const;

  private:
    AnimationFrame() = default;
    RefPtr<Ref> frame_;
    float delayUnits_ = 1;
};

// The frames, the seconds per delay unit, the number of loops and whether the frame shown before
// the animation comes back when it ends.
class Animation : public Ref {
  public:
    static Animation* create();
    // Each frame shows for one unit of `delayPerUnit` seconds.
    static Animation* createWithSpriteFrames(const std::vector<Ref*>& frames, float delayPerUnit = 0,
                                             unsigned loops = 1);
    template <class F>
    static Animation* createWithSpriteFrames(const std::vector<F*>& frames, float delayPerUnit = 0,
                                             unsigned loops = 1) {
        return createWithSpriteFrames(std::vector<Ref*>(frames.begin(), frames.end()), delayPerUnit, loops);
    }
    static Animation* create(const std::vector<AnimationFrame*>& frames, float delayPerUnit,
                             unsigned loops = 1);

    void addSpriteFrame(Ref* frame);
    void addFrame(AnimationFrame* frame);
    const std::vector<RefPtr<AnimationFrame>>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setDelayPerUnit(float d) { delayPerUnit_ = d; }
    unsigned getLoops() const { return loops_; }
    void setLoops(unsigned n) { loops_ = n; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    void setRestoreOriginalFrame(bool r) { restoreOriginalFrame_ = r; }
    float getTotalDelayUnits() const;
    // One loop, in seconds.
    float getDuration() const { return getTotalDelayUnits() * delayPerUnit_; }
    Animation* clone() const;

  private:
    Animation() = default;
    std::vector<RefPtr<AnimationFrame>> frames_;
    float delayPerUnit_ = 0;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

// Shows the animation's frames on a SpriteFrameDisplay node over loops x one loop's duration.
// A target that shows no frames is left alone.
class Animate : public ActionInterval {
  public:
    static Animate* create(Animation* animation);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animate* clone() const override;
    Animate* reverse() const override;
    Animation* getAnimation() const { return animation_.get(); }
    // Index of the frame shown last, or -1 before the first.
    int getCurrentFrameIndex() const { return current_; }

  private:
    RefPtr<Animation> animation_;
    std::vector<double> starts_;  // each frame's start as a fraction of one loop
    RefPtr<Ref> original_;
    int current_ = -1;
    unsigned loop_ = 0;
};

}  // namespace engine
