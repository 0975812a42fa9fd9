// The layout elements of events: "EventHandler", "Action", "ActionScene" and "KeyboardEvent".
#include <tinyxml2.h>

#include "framework/cce/CCEEventHandler.h"
#include "framework/cce/CCEReader.h"

namespace cce {

namespace {
using tinyxml2::XMLElement;

std::string attr(const XMLElement& e, const char* name) {
    const char* v = e.Attribute(name);
    return v ? v : "";
}

// The handler subscribes to the context object's event at once. The listeners refer to it weakly,
// so they do not keep it alive.
CCEElementResult buildEventHandler(CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
    CCEEventHandler* h = CCEEventHandler::create(&r);
    h->handleNodeEvent(ctx, attr(e, "event"));
    // An "action" attribute on the element itself is a short form of one nested "Action" element.
    if (const char* action = e.Attribute("action"))
        h->addAction(
            CCEEventAction::create(action, attr(e, "target"), attr(e, "params"), e.FloatAttribute("delay")));
    r.addEventHandler(h);
    return CCEElementResult{h, true};
}

CCEElementResult buildAction(CCEReader&, engine::Ref* ctx, const XMLElement& e) {
    auto* h = dynamic_cast<CCEEventHandler*>(ctx);
    const char* name = e.Attribute("name");
    // An action needs a handler as its context and a name. Without either, the empty result is
    // returned and nothing is created.
    if (!h || !name) return CCEElementResult{};
    CCEEventAction* a =
        CCEEventAction::create(name, attr(e, "target"), attr(e, "params"), e.FloatAttribute("delay"));
    h->addAction(a);
    return CCEElementResult{a, true};
}

CCEElementResult buildActionScene(CCEReader&, engine::Ref* ctx, const XMLElement& e) {
    auto* h = dynamic_cast<CCEEventHandler*>(ctx);
    const char* name = e.Attribute("name");
    if (!h || !name) return CCEElementResult{};
    // the parameter text: the transition, then the duration's own text when it is above 0
    std::string params;
    if (const char* transition = e.Attribute("transition")) {
        // For example, transition "fade" with duration "1.2" gives "fade 1.2", which doAction
        // splits at the space again. A duration without a transition is ignored.
        params = transition;
        if (e.FloatAttribute("duration") > 0) params += " " + attr(e, "duration");
    }
    CCEEventAction* a = CCEEventAction::create(name, attr(e, "target"), params, e.FloatAttribute("delay"));
    h->addAction(a);
    return CCEElementResult{a, true};
}

CCEElementResult buildKeyboardEvent(CCEReader&, engine::Ref* ctx, const XMLElement& e) {
    auto* h = dynamic_cast<CCEEventHandler*>(ctx);
    const char* name = e.Attribute("name");
    const char* key = e.Attribute("keyCode");
    if (!h || !name || !key) return CCEElementResult{};
    h->m_keyName = key;
    // Subscribes the same handler again, on the object it already targets, with the key event's
    // name replacing the stored event.
    h->handleNodeEvent(h->m_target.get(), name);
    return CCEElementResult{h, true};
}

// The constant exists to run this lambda during static initialization, which makes the four
// element names known to the reader.
const bool s_registered = [] {
    CCEReader::registerElement("EventHandler", buildEventHandler);
    CCEReader::registerElement("Action", buildAction);
    CCEReader::registerElement("ActionScene", buildActionScene);
    CCEReader::registerElement("KeyboardEvent", buildKeyboardEvent);
    return true;
}();
}  // namespace

}  // namespace cce
