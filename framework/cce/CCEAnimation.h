// Timeline animations of layouts: an animation of one object holds channels (one animated property
// each) of key frames; time counts in key-frame indices times a unit time. Each layout's reader has
// one manager that holds its animations.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Action.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "framework/cce/CCEKeyFrame.h"
#include "framework/cce/CCEReader.h"

namespace cce {

class CCEAnimation;
class CCEAnimationManager;

class CCEChannel : public engine::Ref {
  public:
    // Repeat count of a loop of -1.
    static constexpr unsigned kLoopForever = 10000;

    // A channel of the animation's object, with the animation's loop and unit time.
    static CCEChannel* create(CCEAnimation* animation, const std::string& type);

    // The channel's action by its type, with its loop and delay; null when it has none.
    virtual engine::FiniteTimeAction* getActions();
    void addFrame(CCEKeyFrame* frame);

    std::string m_type;
    float m_unitTime = 0.1f;
    int m_loop = 1;
    float m_delay = 0;
    engine::WeakRef<engine::Node> m_node;
    std::vector<engine::RefPtr<CCEKeyFrame>> m_frames;
    engine::WeakRef<CCEAnimation> m_animation;

  private:
    CCEChannel() = default;
    engine::FiniteTimeAction* spriteAction();
    engine::FiniteTimeAction* bezierAction();
    engine::FiniteTimeAction* splineAction();
    engine::FiniteTimeAction* sequenceAction();
    // index x unit time, never negative
    float timeOf(int64_t indices) const;
};

class CCEAnimation : public engine::Ref {
  public:
    using Listener = std::function<void(const std::string& report)>;

    static CCEAnimation* create();
    ~CCEAnimation() override;

    // Builds the action on the first call, runs it from its beginning and reports "Start".
    virtual void playAction();
    // Stops the action on the node and reports "Stop".
    virtual void stopAction();
    // True when never built, done, or stopped since its last run.
    virtual bool isActionDoneOnce() const;
    // Every channel's action together, with the "duration" cut when there is one.
    virtual engine::FiniteTimeAction* createActions();
    // The object as a node, or null (also once it is gone).
    virtual engine::Node* getActionNode() const;
    virtual void runAction();
    bool isPlaying() const { return !isActionDoneOnce(); }

    void setObject(engine::Ref* object) { m_object = object; }
    engine::Ref* getObject() const { return m_object.get(); }
    void setActionTag(int tag) { m_tag = tag; }
    int getActionTag() const { return m_tag; }

    void addChannel(CCEChannel* channel);
    // The first channel of the type, or a new one appended.
    CCEChannel* getOrCreateChannel(const std::string& type);
    void addListener(Listener listener) { m_listeners.push_back(std::move(listener)); }
    // Calls every listener, in order, with "Start", "End" or "Stop".
    void fireAnimationEvent(const std::string& report);
    // The end of a play (by the channels or by "duration"): reports "End" once per play, stops what
    // still runs, then plays the manager's animations named by "next".
    void onAnimationEnd();

    std::string m_name;
    std::string m_next;
    float m_unitTime = 0.1f;
    int m_loop = 1;
    float m_delay = 0;
    float m_duration = 0;
    bool m_auto = false;
    bool m_main = false;
    engine::WeakRef<engine::Ref> m_object;
    std::vector<engine::RefPtr<CCEChannel>> m_channels;
    std::vector<Listener> m_listeners;
    engine::RefPtr<engine::FiniteTimeAction> m_action;
    engine::WeakRef<CCEAnimationManager> m_manager;

  private:
    CCEAnimation() = default;
    int m_tag = 0;
    bool m_running = false;      // run on its node and not stopped since
    bool m_endReported = false;  // "End" already reported for the current play
    unsigned m_plays = 0;
    engine::WeakRef<engine::Node> m_runNode;
};

class CCEAnimationManager : public CCEAnimationManagerBase {
  public:
    using Callback = std::function<void(engine::Node*, const std::string&)>;

    static CCEAnimationManager* create();
    // A new manager with its creation reference (for the reader).
    static CCEAnimationManager* createObject();
    ~CCEAnimationManager() override;

    // Stops the animation registered under the tag when it is playing.
    virtual void stop(int tag);
    void addAnimation(CCEAnimation* animation);
    // Every animation of that name, in declaration order.
    void playAnimation(const std::string& name);
    void stopAnimation(const std::string& name);
    void stopAllAnimations();
    void playAutoAnimations() override;
    CCEAnimation* getAnimationByTag(int tag) const;

    // The named callback with the node and the name; false when there is none.
    bool callCallback(const std::string& name, engine::Node* node);
    // The named action run on the node; false when there is none (or no node).
    bool runCallbackAction(const std::string& name, engine::Node* node);

    std::vector<engine::RefPtr<CCEAnimation>> m_animations;
    std::unordered_map<int, engine::WeakRef<CCEAnimation>> m_byTag;
    std::unordered_map<std::string, Callback> m_callbacks;
    std::unordered_map<std::string, engine::RefPtr<engine::Action>> m_callbackActions;
    bool m_chain = true;

  private:
    CCEAnimationManager() = default;
};

}  // namespace cce
