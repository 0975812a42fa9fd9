// The layout elements of animations: "Animation", "Channel" and "KeyFrame"; and each reader's
// animation manager.
#include <tinyxml2.h>

#include <cmath>
#include <cstring>

#include "engine/Log.h"
#include "framework/cce/CCEAnimation.h"
#include "framework/cce/CCELayoutGrammar.h"
#include "framework/cce/CCEReader.h"

namespace cce {

namespace {
using tinyxml2::XMLElement;

// A missing attribute and an empty one both give "" here; has() tells them apart.
std::string attr(const XMLElement& e, const char* name) {
    const char* v = e.Attribute(name);
    return v ? v : "";
}

bool has(const XMLElement& e, const char* name) {
    return e.Attribute(name) != nullptr;
}

// An opacity's integer part, without undefined conversions for huge or odd values.
int opacityOf(const XMLElement& e) {
    double v = std::trunc(static_cast<double>(e.FloatAttribute("opacity")));
    // Only NaN is unequal to itself.
    if (!(v == v)) return 0;
    // Wraps instead of clamping: 300 gives 44 and 256 gives 0. fmod keeps the sign, so -10 stays
    // -10.
    return static_cast<int>(std::fmod(v, 256.0));
}

engine::Vec2 positionOf(CCEAnimation* animation, const XMLElement& e) {
    // The position is worked out once, while the layout is read, against the parent the node has
    // at that moment. Without a node or a parent, the helpers get null.
    engine::Node* node = animation ? animation->getActionNode() : nullptr;
    engine::Ref* parent = node ? node->getParent() : nullptr;
    return engine::Vec2(getPositionXValue(parent, e, e.FloatAttribute("positionX")),
                        getPositionYValue(parent, e, e.FloatAttribute("positionY")));
}

bool isOneOf(const std::string& s, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (s == n) return true;
    return false;
}

// The key frame of a "KeyFrame" element inside a channel of that type, or null.
CCEKeyFrame* frameForType(const std::string& type, CCEAnimation* animation, const XMLElement& e) {
    // These types share one frame class. What kind of move it becomes is settled later by the
    // channel's type, which getActions() uses itself or hands on to the frame.
    if (isOneOf(type, {"Position", "MoveBy", "MoveTo", "BezierTo", "BezierBy", "SplineTo", "SplineBy"}))
        return ActionMoveFrame::create(positionOf(animation, e));
    // A missing scale factor counts as 1, so an element naming only scaleX leaves the other axis
    // at its normal size.
    if (isOneOf(type, {"Scale", "ScaleBy", "ScaleTo"}))
        return ActionScaleFrame::create(e.FloatAttribute("scaleX", 1), e.FloatAttribute("scaleY", 1));
    if (isOneOf(type, {"Rotation", "RotationBy", "RotationTo"}))
        return ActionRotationFrame::create(e.FloatAttribute("rotation"));
    if (type == "Opacity") return ActionFadeFrame::create(opacityOf(e));
    if (type == "Color") {
        const char* c = e.Attribute("color");
        return ActionTintFrame::create(c ? getColor3B(c) : engine::Color3B::WHITE);
    }
    if (type == "Sprite") {
        if (!has(e, "texture")) {
            engine::log("Can't find resource %s", "texture");
            return nullptr;
        }
        return SpriteNodeFrame::create(attr(e, "texture"));
    }
    if (type == "Effect") return has(e, "effect") ? EffectFrame::create(attr(e, "effect")) : nullptr;
    if (type == "Music")
        return has(e, "music") ? MusicFrame::create(attr(e, "music"), e.IntAttribute("duration")) : nullptr;
    if (type == "Callback") {
        if (!has(e, "callback")) return nullptr;
        // buildAnimation() has already given the animation to the manager when its key frames are
        // read; without such a manager this is null.
        CCEAnimationManager* m = animation ? animation->m_manager.get() : nullptr;
        return CallbackFrame::create(m, attr(e, "callback"), attr(e, "callbackArg"));
    }
    // A missing "visible" reads as false, so the frame then hides the node.
    if (type == "Visible") return VisibleFrame::create(e.BoolAttribute("visible"));
    if (type == "Flip") return FlipFrame::create(e.BoolAttribute("flipX"), e.BoolAttribute("flipY"));
    if (type == "ZOrder") return ZOrderFrame::create(e.IntAttribute("zorder"));
    if (type == "Progress") return ProgressFrame::create(e.FloatAttribute("percent"));
    return nullptr;
}

void addFrame(CCEChannel* channel, CCEKeyFrame* frame, const XMLElement& e) {
    // Key frames that could not be made are dropped before they are counted, so they use up no
    // default index.
    if (!channel || !frame) return;
    // The default is the number of frames already in this channel: the third frame without an
    // index gets 2. It has to be read before the frame is added.
    frame->setFrameIndex(e.IntAttribute("index", static_cast<int>(channel->m_frames.size())));
    frame->setEasingType(geteasingType(attr(e, "easing")));
    channel->addFrame(frame);
}

CCEElementResult buildAnimation(CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
    CCEAnimation* a = CCEAnimation::create();
    a->setObject(ctx);
    if (const char* name = e.Attribute("name")) {
        a->m_name = name;
        r.registerName(name, a);
    }
    if (has(e, "tag")) {
        a->setActionTag(e.IntAttribute("tag"));
        r.registerTag(a->getActionTag(), a);
    }
    const char* main = e.Attribute("main");
    // Only the exact text "true" counts here, so "1" leaves it false; "auto" goes through the XML
    // library's own bool parsing.
    a->m_main = main && !std::strcmp(main, "true");
    // Passing the current value as the default keeps the class's own setting (0.1 here, 1 for the
    // loop) when the attribute is missing.
    a->m_unitTime = e.FloatAttribute("unitTime", a->m_unitTime);
    a->m_loop = e.IntAttribute("loop", a->m_loop);
    a->m_auto = e.BoolAttribute("auto", false);
    a->m_next = attr(e, "next");
    a->m_delay = e.FloatAttribute("delay", 0);
    a->m_duration = e.FloatAttribute("duration", 0);
    // Has to follow the setting of the tag, because addAnimation() reads it for its map. From here
    // on the manager's list holds a reference to the animation.
    if (auto* m = dynamic_cast<CCEAnimationManager*>(r.getAnimationManager())) m->addAnimation(a);
    return CCEElementResult{a, true};
}

CCEElementResult buildChannel(CCEReader&, engine::Ref* ctx, const XMLElement& e) {
    auto* a = dynamic_cast<CCEAnimation*>(ctx);
    if (!a) return CCEElementResult{};
    CCEChannel* c = CCEChannel::create(a, attr(e, "type"));
    // The element's own values replace those that create() copied from the animation; without an
    // attribute the animation's value holds.
    c->m_loop = e.IntAttribute("loop", a->m_loop);
    c->m_unitTime = e.FloatAttribute("unitTime", a->m_unitTime);
    c->m_delay = e.FloatAttribute("delay", 0);
    // Does not look for an existing channel of that type: two "Channel" elements with the same
    // type stay separate and run side by side. Key frames placed directly in the animation go to
    // the first of them.
    a->addChannel(c);
    return CCEElementResult{c, true};
}

CCEElementResult buildKeyFrame(CCEReader&, engine::Ref* ctx, const XMLElement& e) {
    // Inside a channel the channel's type decides which attributes are read. Directly inside an
    // animation, the attributes present decide which channels get a frame.
    if (auto* c = dynamic_cast<CCEChannel*>(ctx)) {
        addFrame(c, frameForType(c->m_type, c->m_animation.get(), e), e);
        return CCEElementResult{};
    }
    auto* a = dynamic_cast<CCEAnimation*>(ctx);
    if (!a) return CCEElementResult{};
    // one key frame for each property named, each in the animation's channel of its type
    if (has(e, "positionX") || has(e, "positionY"))
        addFrame(a->getOrCreateChannel("MoveTo"), ActionMoveFrame::create(positionOf(a, e)), e);
    // Independent of the test above: an element with positionX and scaleX adds a frame to "MoveTo"
    // and another to "Scale", both with the same index attribute and easing.
    if (has(e, "scaleX") || has(e, "scaleY"))
        addFrame(a->getOrCreateChannel("Scale"),
                 ActionScaleFrame::create(e.FloatAttribute("scaleX", 1), e.FloatAttribute("scaleY", 1)), e);
    // Channels count their frames separately. If only the third key frame names a rotation and has
    // no index, that frame gets index 0 in "Rotation", not 2; write the index out to keep
    // properties in step.
    if (has(e, "rotation"))
        addFrame(a->getOrCreateChannel("Rotation"), ActionRotationFrame::create(e.FloatAttribute("rotation")),
                 e);
    if (has(e, "opacity"))
        addFrame(a->getOrCreateChannel("Opacity"), ActionFadeFrame::create(opacityOf(e)), e);
    if (has(e, "color"))
        addFrame(a->getOrCreateChannel("Color"), ActionTintFrame::create(getColor3B(e.Attribute("color"))),
                 e);
    if (has(e, "texture"))
        addFrame(a->getOrCreateChannel("Sprite"), SpriteNodeFrame::create(attr(e, "texture")), e);
    if (has(e, "effect"))
        addFrame(a->getOrCreateChannel("Effect"), EffectFrame::create(attr(e, "effect")), e);
    if (has(e, "music"))
        addFrame(a->getOrCreateChannel("Music"),
                 MusicFrame::create(attr(e, "music"), e.IntAttribute("duration")), e);
    if (has(e, "callback"))
        addFrame(a->getOrCreateChannel("Callback"),
                 CallbackFrame::create(a->m_manager.get(), attr(e, "callback"), ""), e);
    if (has(e, "visible"))
        addFrame(a->getOrCreateChannel("Visible"), VisibleFrame::create(e.BoolAttribute("visible")), e);
    if (has(e, "zorder"))
        addFrame(a->getOrCreateChannel("ZOrder"), ZOrderFrame::create(e.IntAttribute("zorder")), e);
    // Flips, progress, relative moves and curves have no attribute here; they take a "Channel"
    // element of their type.
    return CCEElementResult{};
}

// Initializing this constant does the registration during static initialization. Nothing else
// refers to it, so the elements exist only if this object file is linked into the program.
const bool s_registered = [] {
    // Each call makes a new manager and passes its creation reference to the caller.
    CCEReader::setAnimationManagerFactory(
        []() -> CCEAnimationManagerBase* { return CCEAnimationManager::createObject(); });
    CCEReader::registerElement("Animation", buildAnimation);
    CCEReader::registerElement("Channel", buildChannel);
    CCEReader::registerElement("KeyFrame", buildKeyFrame);
    return true;
}();
}  // namespace

}  // namespace cce
