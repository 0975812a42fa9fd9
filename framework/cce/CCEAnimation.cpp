/*
 * Turns channels of key frames into engine actions and plays them on the animation's node. The
 * first playAction() builds the action through createActions(), which runs the channels' actions
 * side by side; replays use the same object, so channels and timing have to be complete before the
 * first play. The closing callback reaches onAnimationEnd(), which reports "End", stops what still
 * runs and lets the manager start the animations named by m_next. Callbacks stored in actions hold
 * weak references, while methods that call listeners hold a strong one to their own object,
 * because a listener may release it.
 */
#include "framework/cce/CCEAnimation.h"

#include <algorithm>
#include <cstdint>

#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/SpriteFrame.h"

namespace cce {

namespace {
template <class T>
T* autoreleased(T* p) {
    p->autorelease();
    return p;
}

// A null action or a delay that is zero, negative or NaN gives the action back unchanged, so
// callers need no checks of their own.
engine::FiniteTimeAction* delayed(float delay, engine::FiniteTimeAction* a) {
    if (!a || !(delay > 0)) return a;
    return engine::Sequence::create(engine::DelayTime::create(delay), a);
}

// An instant step without effect. With it, sequenceAction() has at least one step to put into the
// sequence even when no frame gave an action.
engine::FiniteTimeAction* doNothing() {
    return engine::CallFunc::create([] {});
}
}  // namespace

// ---------------------------------------------------------------- channel

CCEChannel* CCEChannel::create(CCEAnimation* animation, const std::string& type) {
    // Loop and unit time are copied here, so later changes to the animation do not reach an
    // existing channel. The channel is not yet in the animation's list; addChannel() does that.
    auto* c = new CCEChannel();
    c->m_type = type;
    if (animation) {
        c->m_animation = animation;
        c->m_loop = animation->m_loop;
        c->m_unitTime = animation->m_unitTime;
        c->m_node = animation->getActionNode();
    }
    return autoreleased(c);
}

void CCEChannel::addFrame(CCEKeyFrame* frame) {
    if (frame) m_frames.emplace_back(frame);
}

// Index 5 at a unit time of 0.1 gives about 0.5 seconds. The 64-bit parameter lets callers
// subtract two int indices without overflow.
float CCEChannel::timeOf(int64_t indices) const {
    // steps of decreasing indices last 0, not a negative time
    double t = static_cast<double>(indices) * m_unitTime;
    return t > 0 ? static_cast<float>(t) : 0.0f;
}

engine::FiniteTimeAction* CCEChannel::getActions() {
    engine::FiniteTimeAction* a = nullptr;
    if (m_type == "Sprite")
        a = spriteAction();
    else if (m_type == "BezierTo" || m_type == "BezierBy")
        a = bezierAction();
    else if (m_type == "SplineTo" || m_type == "SplineBy")
        a = splineAction();
    else
        a = sequenceAction();
    if (!a) return nullptr;
    // A loop of 3 gives 3 rounds and -1 gives kLoopForever; 0, 1 and other negative values give a
    // single round.
    unsigned times = m_loop > 1 ? static_cast<unsigned>(m_loop) : m_loop == -1 ? kLoopForever : 1;
    // a loop of a zero-length action would do all its rounds in one frame: it runs once
    if (times > 1 && a->getDuration() > 0) a = engine::Repeat::create(a, times);
    // The channel's delay lies outside the repeat and is waited once. The offset of the first key
    // frame is part of the action itself and so comes back in every round.
    return delayed(m_delay, a);
}

engine::FiniteTimeAction* CCEChannel::spriteAction() {
    std::vector<engine::Ref*> frames;
    for (auto& f : m_frames)
        if (auto* s = dynamic_cast<SpriteNodeFrame*>(f.get()))
            if (engine::SpriteFrame* frame = s->getSpriteFrame()) frames.push_back(frame);
    if (frames.empty()) return nullptr;
    // Each picture lasts one unit time, whatever the indices of its key frames; a negative unit
    // time counts as 0.
    auto* animation = engine::Animation::createWithSpriteFrames(frames, std::max(0.0f, m_unitTime), 1);
    engine::FiniteTimeAction* a = engine::Animate::create(animation);
    // m_frames cannot be empty here, since frames was filled from it. Only this first index
    // matters: 4 at a unit time of 0.1 starts the pictures after 0.4 seconds.
    int first = m_frames.front()->getFrameIndex();
    if (first >= 1) a = delayed(timeOf(first), a);
    return a;
}

engine::FiniteTimeAction* CCEChannel::bezierAction() {
    std::vector<ActionMoveFrame*> moves;
    for (auto& f : m_frames)
        if (auto* m = dynamic_cast<ActionMoveFrame*>(f.get())) moves.push_back(m);
    // Two control points and an end are needed. With more than three moves, those between the
    // second and the last are not used.
    if (moves.size() < 3) return nullptr;
    engine::BezierConfig c;
    c.controlPoint_1 = moves[0]->m_position;
    c.controlPoint_2 = moves[1]->m_position;
    c.endPosition = moves.back()->m_position;
    int first = moves.front()->getFrameIndex();
    // Indices 2, 5 and 12 at a unit time of 0.1 give a wait of 0.2 seconds and a move of 1 second;
    // the middle index has no effect.
    float d = timeOf(static_cast<int64_t>(moves.back()->getFrameIndex()) - first);
    engine::ActionInterval* move = m_type == "BezierTo"
                                       ? static_cast<engine::ActionInterval*>(engine::BezierTo::create(d, c))
                                       : engine::BezierBy::create(d, c);
    // The last frame's easing shapes the whole curve. The wait is added outside it, so easing does
    // not distort the start time.
    return delayed(timeOf(first), moves.back()->getEasingAction(move));
}

engine::FiniteTimeAction* CCEChannel::splineAction() {
    std::vector<ActionMoveFrame*> moves;
    for (auto& f : m_frames)
        if (auto* m = dynamic_cast<ActionMoveFrame*>(f.get())) moves.push_back(m);
    if (moves.empty()) return nullptr;
    std::vector<engine::Vec2> points;
    for (ActionMoveFrame* m : moves) points.push_back(m->m_position);
    int first = moves.front()->getFrameIndex();
    // As with the Bezier curve, only the first and last indices set the time. A single point is
    // accepted and gives a duration of 0.
    float d = timeOf(static_cast<int64_t>(moves.back()->getFrameIndex()) - first);
    engine::ActionInterval* move =
        m_type == "SplineTo"
            ? static_cast<engine::ActionInterval*>(engine::CardinalSplineTo::create(d, points, 0))
            : engine::CardinalSplineBy::create(d, points, 0);
    return delayed(timeOf(first), moves.back()->getEasingAction(move));
}

engine::FiniteTimeAction* CCEChannel::sequenceAction() {
    std::vector<engine::FiniteTimeAction*> steps;
    CCEKeyFrame* previous = nullptr;
    for (auto& f : m_frames) {
        int64_t index = f->getFrameIndex();
        // The first frame is timed from index 0 and later ones from the frame before: indices 0, 5
        // and 8 at a unit time of 0.1 give steps of 0, 0.5 and 0.3 seconds.
        float d = previous ? timeOf(index - previous->getFrameIndex()) : timeOf(index);
        engine::FiniteTimeAction* a = f->getAction(m_type, d, previous);
        if (a)
            steps.push_back(a);
        else
            engine::log("Invalid key from %s ", m_type.c_str());
        previous = f.get();
    }
    steps.push_back(doNothing());
    engine::log("cSequenceArray action size %d", static_cast<int>(steps.size()));
    return engine::Sequence::create(steps);
}

// ---------------------------------------------------------------- animation

CCEAnimation* CCEAnimation::create() {
    return autoreleased(new CCEAnimation());
}

// Goes by the node that runAction() last used, as the animation's object may have been replaced
// since then.
CCEAnimation::~CCEAnimation() {
    // the action belongs to the animation: it does not outlive it on a node
    if (engine::Node* node = m_runNode.get())
        if (m_action) node->stopAction(m_action.get());
}

engine::Node* CCEAnimation::getActionNode() const {
    return dynamic_cast<engine::Node*>(m_object.get());
}

void CCEAnimation::addChannel(CCEChannel* channel) {
    if (!channel) return;
    // The link back is weak while m_channels owns the channel, so the two do not keep each other
    // alive.
    channel->m_animation = this;
    m_channels.emplace_back(channel);
}

CCEChannel* CCEAnimation::getOrCreateChannel(const std::string& type) {
    for (auto& c : m_channels)
        if (c->m_type == type) return c.get();
    CCEChannel* c = CCEChannel::create(this, type);
    addChannel(c);
    return c;
}

engine::FiniteTimeAction* CCEAnimation::createActions() {
    std::vector<engine::FiniteTimeAction*> list;
    for (auto& c : m_channels) {
        engine::FiniteTimeAction* a = c->getActions();
        if (a)
            list.push_back(a);
        else
            engine::log("invalid action for %s", c->m_type.c_str());
    }
    // A timer beside the channels. With channels of 5 seconds and a duration of 2, the end comes
    // after 2 seconds and cuts them off; with a duration of 8 the spawn lasts 8 seconds and the
    // end waits for it. The animation's delay is not counted in.
    if (m_duration > 0) {
        // The animation owns the action that holds this callback; a strong reference here would be
        // a cycle and neither would be freed.
        engine::WeakRef<CCEAnimation> self(this);
        list.push_back(
            engine::Sequence::create(engine::DelayTime::create(m_duration), engine::CallFunc::create([self] {
                                         if (CCEAnimation* a = self.get()) a->onAnimationEnd();
                                     })));
    }
    return engine::Spawn::create(list);
}

void CCEAnimation::playAction() {
    engine::RefPtr<CCEAnimation> keep(this);
    if (!m_action) {
        engine::WeakRef<CCEAnimation> self(this);
        m_action = engine::Sequence::create(engine::DelayTime::create(std::max(0.0f, m_delay)), doNothing(),
                                            createActions(), engine::CallFunc::create([self] {
                                                if (CCEAnimation* a = self.get()) a->onAnimationEnd();
                                            }));
    }
    // Counted before anything is reported, so that onAnimationEnd() can tell that a listener has
    // started a new play.
    ++m_plays;
    m_endReported = false;
    runAction();
    fireAnimationEvent("Start");
}

void CCEAnimation::runAction() {
    engine::Node* node = getActionNode();
    if (!node || !m_action) {
        if (!node) engine::log("invalid action node");
        return;
    }
    // An unfinished action is taken off the node first, so a replay does not add the same object a
    // second time.
    if (!m_action->isDone()) node->stopAction(m_action.get());
    node->runAction(m_action.get());
    m_running = true;
    m_runNode = node;
}

void CCEAnimation::stopAction() {
    engine::RefPtr<CCEAnimation> keep(this);
    engine::Node* node = getActionNode();
    if (node && m_action) node->stopAction(m_action.get());
    // Cleared before the report, so isPlaying() is already false for the listeners of "Stop".
    m_running = false;
    fireAnimationEvent("Stop");
}

bool CCEAnimation::isActionDoneOnce() const {
    // A stopped action need not be done, which is why m_running is asked as well. After a natural
    // end m_running stays true and isDone() decides. A node that no longer exists also counts as
    // finished.
    return !m_action || !m_running || !m_runNode.get() || m_action->isDone();
}

void CCEAnimation::fireAnimationEvent(const std::string& report) {
    engine::RefPtr<CCEAnimation> keep(this);
    // Listeners added during a report are first called with the next one.
    std::vector<Listener> listeners = m_listeners;  // a listener may add listeners
    for (auto& l : listeners)
        if (l) l(report);
}

void CCEAnimation::onAnimationEnd() {
    if (m_endReported) return;  // the "duration" end and the channels' end of one play
    m_endReported = true;
    engine::RefPtr<CCEAnimation> keep(this);
    // If the count differs after a report, a listener has begun a new play; going on would stop
    // that play or start the next animation too early.
    const unsigned play = m_plays;
    fireAnimationEvent("End");
    if (play != m_plays) return;  // a listener played it again
    // Still true when the duration ended the play before the channels were through. "Stop" then
    // follows "End", and its listeners may play again too, hence the second check.
    if (isPlaying()) stopAction();
    if (play != m_plays) return;
    CCEAnimationManager* m = m_manager.get();
    // An animation whose m_next is its own name starts over, since playAnimation() goes by name
    // alone.
    if (m && m->m_chain && !m_next.empty()) m->playAnimation(m_next);
}

// ---------------------------------------------------------------- manager

CCEAnimationManager* CCEAnimationManager::createObject() {
    return new CCEAnimationManager();
}

CCEAnimationManager* CCEAnimationManager::create() {
    return autoreleased(createObject());
}

CCEAnimationManager::~CCEAnimationManager() = default;

void CCEAnimationManager::addAnimation(CCEAnimation* a) {
    if (!a) return;
    a->m_manager = this;
    m_animations.emplace_back(a);
    // Only positive tags can be looked up, and a later animation with the same tag replaces the
    // earlier one in the map. The tag has to be set before this call. The map refers weakly;
    // m_animations is the owner.
    if (a->getActionTag() > 0) m_byTag[a->getActionTag()] = a;
}

CCEAnimation* CCEAnimationManager::getAnimationByTag(int tag) const {
    auto it = m_byTag.find(tag);
    return it == m_byTag.end() ? nullptr : it->second.get();
}

void CCEAnimationManager::stop(int tag) {
    CCEAnimation* a = getAnimationByTag(tag);
    if (a && a->isPlaying()) a->stopAction();
}

void CCEAnimationManager::playAnimation(const std::string& name) {
    engine::RefPtr<CCEAnimationManager> keep(this);
    // Playing calls listeners, which may add animations and so invalidate iterators into
    // m_animations. The copy also keeps each animation alive during the loop, as in the loops
    // below.
    std::vector<engine::RefPtr<CCEAnimation>> list = m_animations;
    for (auto& a : list)
        if (a->m_name == name) a->playAction();
}

void CCEAnimationManager::stopAnimation(const std::string& name) {
    engine::RefPtr<CCEAnimationManager> keep(this);
    std::vector<engine::RefPtr<CCEAnimation>> list = m_animations;
    // Without the isPlaying() check, idle animations would report "Stop" too.
    for (auto& a : list)
        if (a->m_name == name && a->isPlaying()) a->stopAction();
}

void CCEAnimationManager::stopAllAnimations() {
    engine::RefPtr<CCEAnimationManager> keep(this);
    std::vector<engine::RefPtr<CCEAnimation>> list = m_animations;
    for (auto& a : list)
        if (a->isPlaying()) a->stopAction();
}

void CCEAnimationManager::playAutoAnimations() {
    engine::RefPtr<CCEAnimationManager> keep(this);
    std::vector<engine::RefPtr<CCEAnimation>> list = m_animations;
    for (auto& a : list)
        if (a->m_auto) a->playAction();
}

bool CCEAnimationManager::callCallback(const std::string& name, engine::Node* node) {
    auto it = m_callbacks.find(name);
    if (it == m_callbacks.end() || !it->second) return false;
    // A copy, so that the callback may replace or remove its own map entry while it runs.
    Callback fn = it->second;
    fn(node, name);
    return true;
}

bool CCEAnimationManager::runCallbackAction(const std::string& name, engine::Node* node) {
    auto it = m_callbackActions.find(name);
    if (it == m_callbackActions.end() || !it->second || !node) return false;
    // one action object runs on one node at a time: a copy when it can be copied
    engine::Action* a = it->second->clone();
    node->runAction(a ? a : it->second.get());
    return true;
}

}  // namespace cce
