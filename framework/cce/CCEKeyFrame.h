// Key frames of layout animations: one class per kind of value, each turning itself into an engine
// action of a given duration, optionally eased; and the easing names.
#pragma once

#include <string>
#include <vector>

#include "engine/ActionEase.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {
class FiniteTimeAction;
class SpriteFrame;
}  // namespace engine

namespace cce {

class CCEAnimationManager;

// Easing id of a name: 0 (none) for "LINERAR", unknown names and the empty name.
int geteasingType(const std::string& name);

// Keeps the inner action at its start until the very end, then jumps to its end state.
class CCEEaseInstant : public engine::ActionEase {
  public:
    static CCEEaseInstant* create(engine::ActionInterval* action);
    float ease(float t) const override { return t >= 1 ? 1.0f : 0.0f; }
    CCEEaseInstant* clone() const override;
    CCEEaseInstant* reverse() const override;
};

class CCEKeyFrame : public engine::Ref {
  public:
    // The base has no action: logs and yields null.
    virtual engine::FiniteTimeAction* getAction(const std::string& channelType, float duration);
    // With the channel's previous key frame (or null); the base ignores it.
    virtual engine::FiniteTimeAction* getAction(const std::string& channelType, float duration,
                                                CCEKeyFrame* previous);
    virtual void setEasingParameter(const std::vector<float>& parameters) { m_easingParameters = parameters; }
    // The action wrapped in the frame's easing (the action itself for id 0 and ids without a name).
    virtual engine::ActionInterval* getEasingAction(engine::ActionInterval* action);

    void setFrameIndex(int index) { m_index = index; }
    int getFrameIndex() const { return m_index; }
    void setEasingType(int id) { m_easingType = id; }
    int getEasingType() const { return m_easingType; }
    const std::vector<float>& getEasingParameters() const { return m_easingParameters; }

  protected:
    CCEKeyFrame() = default;
    int m_index = 0;
    int m_easingType = 0;
    std::vector<float> m_easingParameters;
};

// "MoveBy" channels move by the position, every other channel type moves to it.
class ActionMoveFrame : public CCEKeyFrame {
  public:
    static ActionMoveFrame* create(const engine::Vec2& position);
    using CCEKeyFrame::getAction;
    engine::FiniteTimeAction* getAction(const std::string& channelType, float duration) override;
    engine::Vec2 m_position;
};

// Scales to the values whatever the channel type.
class ActionScaleFrame : public CCEKeyFrame {
  public:
    static ActionScaleFrame* create(float scaleX = 1, float scaleY = 1);
    using CCEKeyFrame::getAction;
    engine::FiniteTimeAction* getAction(const std::string& channelType, float duration) override;
    float m_scaleX = 1, m_scaleY = 1;
};

// Rotates by the difference to the previous frame, or to the rotation without one.
class ActionRotationFrame : public CCEKeyFrame {
  public:
    static ActionRotationFrame* create(float rotation);
    engine::FiniteTimeAction* getAction(const std::string& channelType, float duration) override;
    engine::FiniteTimeAction* getAction(const std::string& channelType, float duration,
                                        CCEKeyFrame* previous) override;
    float m_rotation = 0;
};

class ActionFadeFrame : public CCEKeyFrame {
  public:
    static ActionFadeFrame* create(int opacity);
    using CCEKeyFrame::getAction;
    engine::FiniteTimeAction* getAction(const std::string& channelType, float duration) override;
    int m_opacity = 255;
};

class ActionTintFrame : public CCEKeyFrame {
  public:
    static ActionTintFrame* create(const engine::Color3B& color);
    using CCEKeyFrame::getAction;
    engine::FiniteTimeAction* getAction(const std::string& channelType, float duration) override;
    engine::Color3B m_color = engine::Color3B::WHITE;
};

// A sprite frame name or image path; "Sprite" channels build a frame animation of these.
class SpriteNodeFrame : public CCEKeyFrame {
  public:
    static SpriteNodeFrame* create(const std::string& file);
    using CCEKeyFrame::getAction;
    engine::FiniteTimeAction* getAction(const std::string& channelType, float duration) override;
    // "sheet.plist/frame" from its sheet; otherwise a cached frame of that name, or else the
    // whole image file; null when none is found.
    engine::SpriteFrame* getSpriteFrame() const;
    std::string m_file;
};

// After the duration, plays the sound effect once.
class EffectFrame : public CCEKeyFrame {
  public:
    static EffectFrame* create(const std::string& file);
    using CCEKeyFrame::getAction;
    engine::FiniteTimeAction* getAction(const std::string& channelType, float duration) override;
    std::string m_file;
};

// After the duration, plays the music looping; then waits m_duration more seconds.
class MusicFrame : public CCEKeyFrame {
  public:
    static MusicFrame* create(const std::string& file, int duration);
    using CCEKeyFrame::getAction;
    engine::FiniteTimeAction* getAction(const std::string& channelType, float duration) override;
    std::string m_file;
    int m_duration = 0;
};

// After the duration, calls the manager's named callback and runs its named action on the node.
class CallbackFrame : public CCEKeyFrame {
  public:
    static CallbackFrame* create(CCEAnimationManager* manager, const std::string& name,
                                 const std::string& argument);
    using CCEKeyFrame::getAction;
    engine::FiniteTimeAction* getAction(const std::string& channelType, float duration) override;
    std::string m_name, m_argument;
    engine::WeakRef<CCEAnimationManager> m_manager;
};

class VisibleFrame : public CCEKeyFrame {
  public:
    static VisibleFrame* create(bool visible);
    using CCEKeyFrame::getAction;
    engine::FiniteTimeAction* getAction(const std::string& channelType, float duration) override;
    bool m_visible = true;
};

class ZOrderFrame : public CCEKeyFrame {
  public:
    static ZOrderFrame* create(int zOrder);
    using CCEKeyFrame::getAction;
    engine::FiniteTimeAction* getAction(const std::string& channelType, float duration) override;
    int m_zOrder = 0;
};

class FlipFrame : public CCEKeyFrame {
  public:
    static FlipFrame* create(bool flipX, bool flipY);
    using CCEKeyFrame::getAction;
    engine::FiniteTimeAction* getAction(const std::string& channelType, float duration) override;
    bool m_flipX = false, m_flipY = false;
};

// From the previous frame's percent (0 without one) to this one; not eased.
class ProgressFrame : public CCEKeyFrame {
  public:
    static ProgressFrame* create(float percent);
    engine::FiniteTimeAction* getAction(const std::string& channelType, float duration) override;
    engine::FiniteTimeAction* getAction(const std::string& channelType, float duration,
                                        CCEKeyFrame* previous) override;
    float m_percent = 0;
};

}  // namespace cce
