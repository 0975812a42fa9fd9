/*
 * Turns the key frames of a layout animation into engine actions. A frame holds one value and an
 * easing id, which geteasingType finds from a name, and getAction builds an action from them for
 * the duration it is given. Move, scale, rotation, fade and tint frames pass that action through
 * getEasingAction, while sound, callback, visibility, z-order and flip frames wait out the
 * duration first and are not eased. Rotation and progress frames can also start from the previous
 * key frame. Callbacks that run later capture copies of the frame's values, so they do not need
 * the frame itself to be alive.
 */
#include "framework/cce/CCEKeyFrame.h"

#include <algorithm>
#include <unordered_map>

#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "framework/cce/CCEAnimation.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCELayoutGrammar.h"

namespace cce {

namespace {

// Gives the creator's own reference to the autorelease pool, so whoever wants to keep the object
// must retain it, for instance in a RefPtr. The pointer must not be null.
template <class T>
T* autoreleased(T* p) {
    p->autorelease();
    return p;
}

// A step that waits, then acts once.
engine::FiniteTimeAction* after(float duration, engine::FiniteTimeAction* act) {
    // The acts passed in take no time themselves, so the step lasts just the duration: with 0.5,
    // the act fires after half a second and the step ends there.
    return engine::Sequence::create(engine::DelayTime::create(duration), act);
}

}  // namespace

// ---------------------------------------------------------------- easing

int geteasingType(const std::string& name) {
    // Built once, on the first call. The ids have to agree with the cases of getEasingAction; 11
    // to 13 have neither a name here nor a case there.
    static const std::unordered_map<std::string, int> ids = {
        {"LINERAR", 0},           {"INSTANT", 1},          {"SINE_EASEIN", 2},        {"SINE_EASEOUT", 3},
        {"SINE_EASEINOUT", 4},    {"QUAD_EASEIN", 5},      {"QUAD_EASEOUT", 6},       {"QUAD_EASEINOUT", 7},
        {"CUBIC_EASEIN", 8},      {"CUBIC_EASEOUT", 9},    {"CUBIC_EASEINOUT", 10},   {"QUINT_EASEIN", 14},
        {"QUINT_EASEOUT", 15},    {"QUINT_EASEINOUT", 16}, {"EXPO_EASEIN", 17},       {"EXPO_EASEOUT", 18},
        {"EXPO_EASEINOUT", 19},   {"CIRC_EASEIN", 20},     {"CIRC_EASEOUT", 21},      {"CIRC_EASEINOUT", 22},
        {"ELASTIC_EASEIN", 23},   {"ELASTIC_EASEOUT", 24}, {"ELASTIC_EASEINOUT", 25}, {"BACK_EASEIN", 26},
        {"BACK_EASEOUT", 27},     {"BACK_EASEINOUT", 28},  {"BOUNCE_EASEIN", 29},     {"BOUNCE_EASEOUT", 30},
        {"BOUNCE_EASEINOUT", 31},
    };
    // The match is exact and case-sensitive. A miss gives 0, which getEasingAction treats as no
    // easing.
    auto it = ids.find(name);
    return it == ids.end() ? 0 : it->second;
}

// A null action gives null instead of an empty wrapper. With the step-shaped ease(), a move from x
// 0 to x 100 over two seconds stays at 0 and lands on 100 when the two seconds are up.
CCEEaseInstant* CCEEaseInstant::create(engine::ActionInterval* action) {
    if (!action) return nullptr;
    auto* e = new CCEEaseInstant();
    e->initWithAction(action);
    return autoreleased(e);
}

// Clones the inner action too, so that the copy and the original do not share the state of a
// running action. Null when there is no inner action or it yields no clone.
CCEEaseInstant* CCEEaseInstant::clone() const {
    engine::ActionInterval* inner = inner_ ? inner_->clone() : nullptr;
    return inner ? create(inner) : nullptr;
}

// Only the inner action is reversed. The new wrapper still holds its start state and jumps at the
// end of the time.
CCEEaseInstant* CCEEaseInstant::reverse() const {
    engine::ActionInterval* inner = inner_ ? inner_->reverse() : nullptr;
    return inner ? create(inner) : nullptr;
}

// ---------------------------------------------------------------- base

engine::FiniteTimeAction* CCEKeyFrame::getAction(const std::string&, float) {
    engine::log("Need a definition of <getAction> for CCEKeyFrame");
    return nullptr;
}

// Falls back to the virtual two-argument form, so a caller can pass the previous frame to every
// kind of frame and those that override only the short form still answer.
engine::FiniteTimeAction* CCEKeyFrame::getAction(const std::string& channelType, float duration,
                                                 CCEKeyFrame*) {
    return getAction(channelType, duration);
}

// Wraps the action according to m_easingType. The wrapper takes the place of the action: callers
// must use the returned pointer, not the one they passed in.
engine::ActionInterval* CCEKeyFrame::getEasingAction(engine::ActionInterval* a) {
    using namespace engine;
    // Lets a value frame pass on the result of an engine create call unchecked; null simply comes
    // out again.
    if (!a) return nullptr;
    switch (m_easingType) {
        case 1:
            return CCEEaseInstant::create(a);
        case 2:
            return EaseSineIn::create(a);
        case 3:
            return EaseSineOut::create(a);
        case 4:
            return EaseSineInOut::create(a);
        case 5:
            return EaseQuadraticActionIn::create(a);
        case 6:
            return EaseQuadraticActionOut::create(a);
        case 7:
            return EaseQuadraticActionInOut::create(a);
        case 8:
            return EaseCubicActionIn::create(a);
        case 9:
            return EaseCubicActionOut::create(a);
        case 10:
            return EaseCubicActionInOut::create(a);
        case 14:
            return EaseQuinticActionIn::create(a);
        case 15:
            return EaseQuinticActionOut::create(a);
        case 16:
            return EaseQuinticActionInOut::create(a);
        case 17:
            return EaseExponentialIn::create(a);
        case 18:
            return EaseExponentialOut::create(a);
        case 19:
            return EaseExponentialInOut::create(a);
        case 20:
            return EaseCircleActionIn::create(a);
        case 21:
            return EaseCircleActionOut::create(a);
        case 22:
            return EaseCircleActionInOut::create(a);
        case 23:
            return EaseElasticIn::create(a);
        case 24:
            return EaseElasticOut::create(a);
        case 25:
            return EaseElasticInOut::create(a);
        case 26:
            return EaseBackIn::create(a);
        case 27:
            return EaseBackOut::create(a);
        case 28:
            return EaseBackInOut::create(a);
        case 29:
            return EaseBounceIn::create(a);
        case 30:
            return EaseBounceOut::create(a);
        case 31:
            return EaseBounceInOut::create(a);
        // Id 0 and ids without a case end here, so the action runs linearly.
        default:
            return a;
    }
}

// ---------------------------------------------------------------- value frames

ActionMoveFrame* ActionMoveFrame::create(const engine::Vec2& position) {
    auto* f = new ActionMoveFrame();
    f->m_position = position;
    return autoreleased(f);
}

engine::FiniteTimeAction* ActionMoveFrame::getAction(const std::string& type, float t) {
    // The same position means two things. With (100, 0) and a node at x 50, "MoveBy" ends at x
    // 150, any other type at x 100.
    if (type == "MoveBy") return getEasingAction(engine::MoveBy::create(t, m_position));
    return getEasingAction(engine::MoveTo::create(t, m_position));
}

ActionScaleFrame* ActionScaleFrame::create(float scaleX, float scaleY) {
    auto* f = new ActionScaleFrame();
    f->m_scaleX = scaleX;
    f->m_scaleY = scaleY;
    return autoreleased(f);
}

engine::FiniteTimeAction* ActionScaleFrame::getAction(const std::string&, float t) {
    engine::ActionInterval* a = engine::ScaleTo::create(t, m_scaleX, m_scaleY);
    engine::log("scaleTo %p", static_cast<void*>(a));
    return getEasingAction(a);
}

ActionRotationFrame* ActionRotationFrame::create(float rotation) {
    auto* f = new ActionRotationFrame();
    f->m_rotation = rotation;
    return autoreleased(f);
}

engine::FiniteTimeAction* ActionRotationFrame::getAction(const std::string&, float t) {
    return getEasingAction(engine::RotateTo::create(t, m_rotation));
}

// Given a previous rotation frame, turns by the difference, which keeps the direction and full
// size of the turn: from 10 to 350 it turns by +340, not back by 20. The node's real angle is not
// read, so the result is exact only if it starts at the previous frame's rotation.
engine::FiniteTimeAction* ActionRotationFrame::getAction(const std::string& type, float t,
                                                         CCEKeyFrame* previous) {
    // The cast gives null both for a missing previous frame and for one of another kind; both fall
    // back to an absolute rotation.
    if (auto* p = dynamic_cast<ActionRotationFrame*>(previous))
        return getEasingAction(engine::RotateBy::create(t, m_rotation - p->m_rotation));
    return getAction(type, t);
}

ActionFadeFrame* ActionFadeFrame::create(int opacity) {
    auto* f = new ActionFadeFrame();
    f->m_opacity = opacity;
    return autoreleased(f);
}

engine::FiniteTimeAction* ActionFadeFrame::getAction(const std::string&, float t) {
    // FadeTo takes a byte, so only the low eight bits of the opacity are used; 0 to 255 pass
    // through unchanged.
    return getEasingAction(engine::FadeTo::create(t, static_cast<uint8_t>(m_opacity & 0xff)));
}

ActionTintFrame* ActionTintFrame::create(const engine::Color3B& color) {
    auto* f = new ActionTintFrame();
    f->m_color = color;
    return autoreleased(f);
}

engine::FiniteTimeAction* ActionTintFrame::getAction(const std::string&, float t) {
    return getEasingAction(engine::TintTo::create(t, m_color));
}

// ---------------------------------------------------------------- sprite frames

SpriteNodeFrame* SpriteNodeFrame::create(const std::string& file) {
    auto* f = new SpriteNodeFrame();
    f->m_file = file;
    return autoreleased(f);
}

// Callers must expect null here and take the picture from getSpriteFrame instead.
engine::FiniteTimeAction* SpriteNodeFrame::getAction(const std::string&, float) {
    return nullptr;  // "Sprite" channels animate the frames themselves
}

engine::SpriteFrame* SpriteNodeFrame::getSpriteFrame() const {
    // The cce:: prefix is needed: inside this class the plain name means this method, which hides
    // the free function.
    if (isPlist(m_file)) return cce::getSpriteFrame(m_file);
    // The cache is asked before the disk, so a frame already loaded under this name wins over an
    // image file with the same path.
    if (engine::SpriteFrame* f = engine::SpriteFrameCache::getInstance()->findSpriteFrame(m_file)) return f;
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(m_file);
    if (!texture) return nullptr;
    engine::Size size = texture->getContentSize();
    // The rectangle covers the whole texture, which makes a single image usable wherever a frame
    // from a sheet is.
    return engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, size.width, size.height));
}

// ---------------------------------------------------------------- frames that act after their step

EffectFrame* EffectFrame::create(const std::string& file) {
    auto* f = new EffectFrame();
    f->m_file = file;
    return autoreleased(f);
}

engine::FiniteTimeAction* EffectFrame::getAction(const std::string&, float t) {
    // A local copy, because a lambda that used m_file would capture this and could outlive the
    // frame.
    std::string file = m_file;
    return after(t,
                 engine::CallFunc::create([file] { CCEDirector::getInstance()->playEffect(file, false); }));
}

MusicFrame* MusicFrame::create(const std::string& file, int duration) {
    auto* f = new MusicFrame();
    f->m_file = file;
    f->m_duration = duration;
    return autoreleased(f);
}

engine::FiniteTimeAction* MusicFrame::getAction(const std::string&, float t) {
    engine::log("create music %s %f %d", m_file.c_str(), t, m_duration);
    std::string file = m_file;
    auto* play = engine::CallFunc::create([file] {
        engine::log("play %s ", file.c_str());
        CCEDirector::getInstance()->playMusic(file, true);
    });
    // The trailing delay makes the step longer than t: with t 2 and m_duration 30, the music
    // starts after 2 seconds and the step ends after 32. A negative m_duration counts as 0. The
    // end of the step does not stop the music.
    return engine::Sequence::create(engine::DelayTime::create(t), play,
                                    engine::DelayTime::create(static_cast<float>(std::max(0, m_duration))));
}

CallbackFrame* CallbackFrame::create(CCEAnimationManager* manager, const std::string& name,
                                     const std::string& argument) {
    auto* f = new CallbackFrame();
    f->m_manager = manager;
    f->m_name = name;
    f->m_argument = argument;
    return autoreleased(f);
}

engine::FiniteTimeAction* CallbackFrame::getAction(const std::string&, float t) {
    // Captured as a weak reference, so a pending action neither keeps the manager alive nor calls
    // into it once it is gone; in that case the step just waits and does nothing.
    engine::WeakRef<CCEAnimationManager> manager = m_manager;
    std::string name = m_name;
    return after(t, engine::CallFuncN::create([manager, name](engine::Node* node) {
                     if (CCEAnimationManager* m = manager.get()) {
                         // The order matters to users of both: the named callback runs before the
                         // action of the same name, each with the node the sequence runs on.
                         m->callCallback(name, node);
                         m->runCallbackAction(name, node);
                     }
                 }));
}

VisibleFrame* VisibleFrame::create(bool visible) {
    auto* f = new VisibleFrame();
    f->m_visible = visible;
    return autoreleased(f);
}

engine::FiniteTimeAction* VisibleFrame::getAction(const std::string&, float t) {
    if (m_visible) return after(t, engine::Show::create());
    return after(t, engine::Hide::create());
}

ZOrderFrame* ZOrderFrame::create(int zOrder) {
    auto* f = new ZOrderFrame();
    f->m_zOrder = zOrder;
    return autoreleased(f);
}

engine::FiniteTimeAction* ZOrderFrame::getAction(const std::string&, float t) {
    // Copied for the lambda, so the z-order is fixed when the action is built; changing m_zOrder
    // later does not affect it.
    int z = m_zOrder;
    return after(t, engine::CallFuncN::create([z](engine::Node* node) {
                     if (node) node->setLocalZOrder(z);
                 }));
}

FlipFrame* FlipFrame::create(bool flipX, bool flipY) {
    auto* f = new FlipFrame();
    f->m_flipX = flipX;
    f->m_flipY = flipY;
    return autoreleased(f);
}

engine::FiniteTimeAction* FlipFrame::getAction(const std::string&, float t) {
    // Both flips are set outright, not toggled, so a false value turns an earlier flip off. They
    // take no time and follow each other directly, after the delay.
    return engine::Sequence::create(engine::DelayTime::create(t), engine::FlipX::create(m_flipX),
                                    engine::FlipY::create(m_flipY));
}

ProgressFrame* ProgressFrame::create(float percent) {
    auto* f = new ProgressFrame();
    f->m_percent = percent;
    return autoreleased(f);
}

// Without a previous frame the progress starts from 0, whatever the timer shows at that moment.
engine::FiniteTimeAction* ProgressFrame::getAction(const std::string& type, float t) {
    return getAction(type, t, nullptr);
}

engine::FiniteTimeAction* ProgressFrame::getAction(const std::string&, float t, CCEKeyFrame* previous) {
    auto* p = dynamic_cast<ProgressFrame*>(previous);
    // With a previous percent of 25 and 80 here, runs from 25 to 80. A previous frame of another
    // kind counts as none.
    return engine::ProgressFromTo::create(t, p ? p->m_percent : 0.0f, m_percent);
}

}  // namespace cce
