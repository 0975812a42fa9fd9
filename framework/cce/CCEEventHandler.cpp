/*
 * Connects events of layout objects to named actions. A handler subscribes to one event of its
 * target through handleNodeEvent, and when the event fires, handleActions passes the target to
 * each of its actions in order. An action runs at once or after its delay, then picks its work by
 * comparing its name with a fixed set of strings. Names that are not matched by the first group
 * are applied to a node found through the reader. Listeners and timers refer back weakly, so an
 * event that arrives after its handler or action has gone does nothing.
 */
#include "framework/cce/CCEEventHandler.h"

#include <unordered_map>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scheduler.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/UserDefault.h"
#include "engine/ui/Widget.h"
#include "framework/cce/CCEAnimation.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/StringUtil.h"

namespace cce {

namespace {

// Together with the action's own address this key identifies its pending run in the scheduler.
// Scheduling and the destructor must use the same pair, or the cancel would miss.
const char* const kDelayKey = "doDelayAction";

// Key names in the order of their codes from 1; "" for codes without a name.
const char* const kKeyNames[] = {"KEY_PAUSE",
                                 "KEY_SCROLL_LOCK",
                                 "KEY_PRINT",
                                 "KEY_SYSREQ",
                                 "KEY_BREAK",
                                 "KEY_ESCAPE",
                                 "KEY_BACKSPACE",
                                 "KEY_TAB",
                                 "KEY_BACK_TAB",
                                 "KEY_RETURN",
                                 "KEY_CAPS_LOCK",
                                 "KEY_SHIFT",
                                 "",
                                 "KEY_CTRL",
                                 "",
                                 "KEY_ALT",
                                 "",
                                 "KEY_MENU",
                                 "KEY_HYPER",
                                 "KEY_INSERT",
                                 "KEY_HOME",
                                 "KEY_PG_UP",
                                 "KEY_DELETE",
                                 "KEY_END",
                                 "KEY_PG_DOWN",
                                 "KEY_LEFT_ARROW",
                                 "KEY_RIGHT_ARROW",
                                 "KEY_UP_ARROW",
                                 "KEY_DOWN_ARROW",
                                 "KEY_NUM_LOCK",
                                 "KEY_KP_PLUS",
                                 "KEY_KP_MINUS",
                                 "KEY_KP_MULTIPLY",
                                 "KEY_KP_DIVIDE",
                                 "KEY_KP_ENTER",
                                 "KEY_KP_HOME",
                                 "KEY_KP_UP",
                                 "KEY_KP_PG_UP",
                                 "KEY_KP_LEFT",
                                 "KEY_KP_FIVE",
                                 "KEY_KP_RIGHT",
                                 "KEY_KP_END",
                                 "KEY_KP_DOWN",
                                 "KEY_KP_PG_DOWN",
                                 "KEY_KP_INSERT",
                                 "KEY_KP_DELETE",
                                 "KEY_F1",
                                 "KEY_F2",
                                 "KEY_F3",
                                 "KEY_F4",
                                 "KEY_F5",
                                 "KEY_F6",
                                 "KEY_F7",
                                 "KEY_F8",
                                 "KEY_F9",
                                 "KEY_F10",
                                 "KEY_F11",
                                 "KEY_F12",
                                 "KEY_SPACE",
                                 "KEY_EXCLAM",
                                 "KEY_QUOTE",
                                 "KEY_NUMBER",
                                 "KEY_DOLLAR",
                                 "KEY_PERCENT",
                                 "KEY_CIRCUMFLEX",
                                 "KEY_AMPERSAND",
                                 "KEY_APOSTROPHE",
                                 "KEY_LEFT_PARENTHESIS",
                                 "KEY_RIGHT_PARENTHESIS",
                                 "KEY_ASTERISK",
                                 "KEY_PLUS",
                                 "KEY_COMMA",
                                 "KEY_MINUS",
                                 "KEY_PERIOD",
                                 "KEY_SLASH",
                                 "KEY_0",
                                 "KEY_1",
                                 "KEY_2",
                                 "KEY_3",
                                 "KEY_4",
                                 "KEY_5",
                                 "KEY_6",
                                 "KEY_7",
                                 "KEY_8",
                                 "KEY_9",
                                 "KEY_COLON",
                                 "KEY_SEMICOLON",
                                 "KEY_LESS_THAN",
                                 "KEY_EQUAL",
                                 "KEY_GREATER_THAN",
                                 "KEY_QUESTION",
                                 "KEY_AT",
                                 "KEY_CAPITAL_A",
                                 "KEY_CAPITAL_B",
                                 "KEY_CAPITAL_C",
                                 "KEY_CAPITAL_D",
                                 "KEY_CAPITAL_E",
                                 "KEY_CAPITAL_F",
                                 "KEY_CAPITAL_G",
                                 "KEY_CAPITAL_H",
                                 "KEY_CAPITAL_I",
                                 "KEY_CAPITAL_J",
                                 "KEY_CAPITAL_K",
                                 "KEY_CAPITAL_L",
                                 "KEY_CAPITAL_M",
                                 "KEY_CAPITAL_N",
                                 "KEY_CAPITAL_O",
                                 "KEY_CAPITAL_P",
                                 "KEY_CAPITAL_Q",
                                 "KEY_CAPITAL_R",
                                 "KEY_CAPITAL_S",
                                 "KEY_CAPITAL_T",
                                 "KEY_CAPITAL_U",
                                 "KEY_CAPITAL_V",
                                 "KEY_CAPITAL_W",
                                 "KEY_CAPITAL_X",
                                 "KEY_CAPITAL_Y",
                                 "KEY_CAPITAL_Z",
                                 "KEY_LEFT_BRACKET",
                                 "KEY_BACK_SLASH",
                                 "KEY_RIGHT_BRACKET",
                                 "KEY_UNDERSCORE",
                                 "KEY_GRAVE",
                                 "KEY_A",
                                 "KEY_B",
                                 "KEY_C",
                                 "KEY_D",
                                 "KEY_E",
                                 "KEY_F",
                                 "KEY_G",
                                 "KEY_H",
                                 "KEY_I",
                                 "KEY_J",
                                 "KEY_K",
                                 "KEY_L",
                                 "KEY_M",
                                 "KEY_N",
                                 "KEY_O",
                                 "KEY_P",
                                 "KEY_Q",
                                 "KEY_R",
                                 "KEY_S",
                                 "KEY_T",
                                 "KEY_U",
                                 "KEY_V",
                                 "KEY_W",
                                 "KEY_X",
                                 "KEY_Y",
                                 "KEY_Z",
                                 "KEY_LEFT_BRACE",
                                 "KEY_BAR",
                                 "KEY_RIGHT_BRACE",
                                 "KEY_TILDE",
                                 "KEY_EURO",
                                 "KEY_POUND",
                                 "KEY_YEN",
                                 "KEY_MIDDLE_DOT",
                                 "KEY_SEARCH",
                                 "KEY_DPAD_LEFT",
                                 "KEY_DPAD_RIGHT",
                                 "KEY_DPAD_UP",
                                 "KEY_DPAD_DOWN",
                                 "KEY_DPAD_CENTER",
                                 "KEY_ENTER",
                                 "KEY_PLAY"};

// Gives null when there is no reader, or when its manager is absent or of another type. Callers
// then skip the action silently.
CCEAnimationManager* managerOf(CCEReader* reader) {
    return reader ? dynamic_cast<CCEAnimationManager*>(reader->getAnimationManager()) : nullptr;
}

}  // namespace

// A key's code is its position in the table, counted from 1, so inserting or removing an entry
// shifts all codes after it. For example, KEY_PAUSE is 1 and KEY_ESCAPE is 6. An unknown name
// gives 0, which no table entry uses.
int getKeyCode(const std::string& keyName) {
    // Built on the first call and then shared by later ones.
    static const std::unordered_map<std::string, int> codes = [] {
        std::unordered_map<std::string, int> m;
        int code = 1;
        for (const char* n : kKeyNames) {
            // Unnamed entries get no map entry but still use up a code: KEY_SHIFT is 12, the blank
            // after it takes 13, and KEY_CTRL is 14.
            if (*n) m.emplace(n, code);
            ++code;
        }
        // KEY_BACK is a second name for the escape code, 6. It is added after the loop because it
        // reads the finished entry.
        m.emplace("KEY_BACK", m.at("KEY_ESCAPE"));
        return m;
    }();
    auto it = codes.find(keyName);
    return it == codes.end() ? 0 : it->second;
}

// ---------------------------------------------------------------- actions

CCEEventAction* CCEEventAction::create(const std::string& name, const std::string& target,
                                       const std::string& params, float delay) {
    // The new action is autoreleased, so someone has to take a reference to keep it. Adding it to
    // a handler does that, and also gives it the reader it needs for finding nodes and animations.
    auto* a = new CCEEventAction();
    a->m_name = name;
    a->m_target = target;
    a->m_params = params;
    a->m_delay = delay;
    a->autorelease();
    return a;
}

// Asks for the engine director only if it exists, so destroying an action during shutdown does not
// bring a new one into being.
CCEEventAction::~CCEEventAction() {
    // a pending run must not outlive the action
    if (auto* d = engine::Director::getInstanceIfExists()) d->getScheduler()->unschedule(kDelayKey, this);
}

// Entry point for one event. Without an object nothing runs, not even actions that would never
// look at it.
void CCEEventAction::doDelayAction(engine::Ref* object) {
    if (!object) return;
    // The delayed run reads this field when it fires, not a captured copy, so an event arriving in
    // the meantime changes the object that is acted on.
    m_object = object;
    if (m_delay > 0) {
        // The callback must not own the action. A strong reference here would keep it alive until
        // the delay had passed, even after its layout was gone.
        engine::WeakRef<CCEEventAction> self(this);
        engine::Director::getInstance()->getScheduler()->scheduleOnce(
            [self](float) {
                CCEEventAction* a = self.get();
                if (!a) return;
                // From here on a strong reference is needed, since the action may remove the very
                // layout that owns it.
                engine::RefPtr<CCEEventAction> keep(a);
                // the event object, or the layout, has gone meanwhile: nothing to act on
                engine::Ref* object = a->m_object.get();
                if (object && a->m_reader.get()) a->doAction(object);
            },
            this, m_delay, kDelayKey);
        return;
    }
    // A delay of 0 or less runs inside the event callback itself, before doDelayAction returns.
    doAction(object);
}

// Picks the node for the actions that change a node. A name in the parameters comes first, then
// the target name, then the event object. The reader is required even for the last choice.
engine::Node* CCEEventAction::findNode(engine::Ref* object) const {
    CCEReader* reader = m_reader.get();
    if (!reader) return nullptr;
    // A name given in the parameters is final: if it finds nothing, the result is null and neither
    // the target nor the event object is tried.
    if (!m_params.empty()) return reader->getNode(m_params);
    if (engine::Node* n = reader->getNode(m_target)) return n;
    // a named node that has gone is no node: the action does not fall back to the event object
    auto it = reader->m_namedObjects.find(m_target);
    // Suppose the target is "panel" and the lookup found nothing. If "panel" is registered but its
    // object has gone, the answer is null. If it was never registered, or the target is empty, the
    // event object is used instead.
    if (!m_target.empty() && it != reader->m_namedObjects.end() && !it->second.get()) return nullptr;
    return dynamic_cast<engine::Node*>(object);
}

// Runs the action now. The meaning of m_target and m_params depends on the name: a target can be
// an animation, a file, a layout, a settings key or a node name.
void CCEEventAction::doAction(engine::Ref* object) {
    if (m_name.empty()) return;
    // Removing a node or changing the scene below can release this action's owner. This reference
    // keeps the action's strings, to which n refers, valid until the end.
    engine::RefPtr<CCEEventAction> keep(this);
    const std::string& n = m_name;
    CCEReader* reader = m_reader.get();
    CCEDirector* director = CCEDirector::getInstance();
    auto* engineDirector = engine::Director::getInstance();
    auto* frames = engine::SpriteFrameCache::getInstance();
    auto* textures = engine::TextureCache::getInstance();
    auto* settings = engine::UserDefault::getInstance();

    if (n == "startAnimation") {
        if (auto* m = managerOf(reader)) m->playAnimation(m_target);
    } else if (n == "stopAnimation") {
        if (auto* m = managerOf(reader)) m->stopAnimation(m_target);
    } else if (n == "stopAllAnimation") {
        if (auto* m = managerOf(reader)) m->stopAllAnimations();
    } else if (n == "callback") {
        if (auto* m = managerOf(reader)) {
            auto* node = dynamic_cast<engine::Node*>(object);
            // The callback gets the first chance. When callCallback reports false, the same name
            // is tried as a callback action, with the event object as its node, or null if it is
            // not one.
            if (!m->callCallback(m_target, node)) m->runCallbackAction(m_target, node);
        }
    } else if (n == "audioEffect" || n == "playEffect") {
        // Effects play once, while "playMusic" below loops its track.
        director->playEffect(m_target, false);
    } else if (n == "stopAllEffects") {
    } else if (n == "stopBackgroundMusic" || n == "stopMusic") {
        director->stopMusic();
    } else if (n == "playMusic") {
        director->playMusic(m_target, true);
    } else if (n == "addSpriteFramesWithFile") {
        frames->addSpriteFramesWithFile(m_target);
    } else if (n == "removeSpriteFrames") {
        frames->removeSpriteFrames();
    } else if (n == "removeUnusedSpriteFrames") {
        frames->removeUnusedSpriteFrames();
    } else if (n == "removeSpriteFrameByName") {
        frames->removeSpriteFrameByName(m_target);
    } else if (n == "removeSpriteFramesFromFile") {
        frames->removeSpriteFramesFromFile(m_target);
    } else if (n == "removeAllTextures") {
        textures->removeAllTextures();
    } else if (n == "removeUnusedTextures") {
        // Unused frames are dropped before textures, so that a texture held just by such a frame
        // can count as unused in the next call.
        frames->removeUnusedSpriteFrames();
        textures->removeUnusedTextures();
        engine::log("CachedTextureInfo: %s", textures->getCachedTextureInfo().c_str());
    } else if (n == "removeTextureForKey") {
        textures->removeTextureForKey(m_target);
    } else if (n == "dumpCachedTextureInfo") {
        engine::log("CachedTextureInfo: %s", textures->getCachedTextureInfo().c_str());
    } else if (n == "popScene") {
        engineDirector->popScene();
    } else if (n == "popToRootScene") {
        engineDirector->popToRootScene();
    } else if (n == "end") {
        engineDirector->end();
    } else if (n == "pause") {
        engineDirector->pause();
    } else if (n == "resume") {
        engineDirector->resume();
    } else if (n == "pauseAllTargets") {
        engineDirector->getScheduler()->pauseAllTargets();
    } else if (n == "runScene") {
        director->runScene(m_target);
    } else if (n == "replaceScene" || n == "pushScene") {
        // The parameters read "transition duration", separated by a space. "fade 1.2" gives the
        // transition "fade" over 1.2 seconds, "fade" alone takes 0.5 seconds, and empty text gives
        // an empty transition name.
        std::vector<std::string> pieces = StringUtil::splitString(m_params, " ");
        std::string transition = pieces.empty() ? std::string() : pieces[0];
        float duration = pieces.size() >= 2 ? StringUtil::stringToFloat(pieces[1]) : 0.5f;
        if (n == "replaceScene")
            director->replaceScene(m_target, transition, duration);
        else
            director->pushScene(m_target, transition, duration);
    } else if (n == "setUserDefaultBool") {
        // Just the exact text "true" stores true. Other spellings, such as "True" or "1", store
        // false.
        settings->setBoolForKey(m_target.c_str(), m_params == "true");
    } else if (n == "setUserDefaultInteger") {
        settings->setIntegerForKey(m_target.c_str(), StringUtil::stringToInt(m_params));
    } else if (n == "setUserDefaultString") {
        settings->setStringForKey(m_target.c_str(), m_params);
    } else if (n == "setUserDefaultFloat") {
        settings->setFloatForKey(m_target.c_str(), StringUtil::stringToFloat(m_params));
    } else if (n == "addChild") {
        engine::Node* parent = dynamic_cast<engine::Node*>(object);
        // The target is the layout to add, and the parameters may name its parent. With a name
        // given, the event object is no longer considered, even if the name finds nothing.
        if (!m_params.empty()) parent = reader ? reader->getNode(m_params) : nullptr;
        CCEDirector::addNode(parent, m_target, nullptr);
    } else {
        // The remaining names all need a node. An unknown name also ends up here, so it is logged
        // as invalid when a node was found and passes silently otherwise.
        engine::Node* node = findNode(object);
        if (!node) return;
        // Removing the node from its parent may drop the last other reference, so it is held until
        // the action is done.
        engine::RefPtr<engine::Node> keepNode(node);
        if (n == "hide") {
            node->setVisible(false);
        } else if (n == "show") {
            node->setVisible(true);
        } else if (n == "toggleVisible") {
            node->setVisible(!node->isVisible());
        } else if (n == "removeChildren") {
            node->removeAllChildren();
        } else if (n == "removeSelf" || n == "removeNode") {
            node->removeFromParent();
        } else if (n == "stopAllActions") {
            node->stopAllActions();
        } else {
            engine::log("Invalid action %s ", n.c_str());
        }
    }
}

// ---------------------------------------------------------------- handlers

CCEEventHandler* CCEEventHandler::create(CCEReader* reader) {
    // Autoreleased like the actions, so the caller or the reader has to take a reference for it to
    // last.
    auto* h = new CCEEventHandler();
    h->m_reader = reader;
    h->autorelease();
    return h;
}

// Hands the handler's reader to the action and keeps a strong reference to it. An action that was
// never added has no reader, so its node and animation lookups find nothing.
void CCEEventHandler::addAction(CCEEventAction* action) {
    if (!action) return;
    action->m_reader = m_reader;
    m_actions.emplace_back(action);
}

// Starts the actions in the order they were added. Each delay counts from this moment, not from
// the end of the action before: delays of 0, 2 and 1 seconds run first, third and second. If the
// target has gone, each action gets null and does nothing.
void CCEEventHandler::handleActions() {
    // An action may remove the layout, and the handler with it, while the loop is still running.
    engine::RefPtr<CCEEventHandler> keep(this);
    engine::Ref* object = m_target.get();
    std::vector<engine::RefPtr<CCEEventAction>> actions = m_actions;  // an action may add to the list
    for (auto& a : actions) a->doDelayAction(object);
}

void CCEEventHandler::doKeyEvent(int keyCode) {
    // The name is looked up at each key event, so m_keyName may be set after the listener has been
    // registered.
    if (keyCode == getKeyCode(m_keyName)) handleActions();
}

// Stores the target and event, then adds a listener suited to the event name. A second call
// changes the stored values but does not remove the earlier listener, which still reaches this
// handler. An object of the wrong type for the event gets no listener.
void CCEEventHandler::handleNodeEvent(engine::Ref* object, const std::string& event) {
    m_target = object;
    m_event = event;
    if (!object) return;
    // Listeners can outlast the handler, so they capture this weak reference and test it at each
    // event.
    engine::WeakRef<CCEEventHandler> self(this);
    auto* node = dynamic_cast<engine::Node*>(object);
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();

    if (event == "onTouch") {
        if (!node) return;
        // The touch is converted into the node's own space, so position, scale and rotation need
        // no handling here. For a node of 100 by 40, a point at (120, 10) is outside.
        auto inside = [](engine::Node* n, engine::Touch* touch) {
            engine::Vec2 p = n->convertTouchToNodeSpace(touch);
            const engine::Size& s = n->getContentSize();
            return engine::Rect(0, 0, s.width, s.height).containsPoint(p);
        };
        engine::WeakRef<engine::Node> weakNode(node);
        auto* l = engine::EventListenerTouchOneByOne::create();
        l->setSwallowTouches(true);
        l->onTouchBegan = [weakNode, inside](engine::Touch* touch, engine::Event*) {
            engine::Node* n = weakNode.get();
            // Returning false leaves the touch to other listeners. A hidden node therefore does
            // not block what lies under it, while a visible one claims touches inside its bounds.
            return n && n->isVisible() && inside(n, touch);
        };
        l->onTouchEnded = [self, weakNode, inside](engine::Touch* touch, engine::Event*) {
            engine::Node* n = weakNode.get();
            CCEEventHandler* h = self.get();
            // The release must be inside as well, so dragging off the node before letting go
            // cancels the action.
            if (n && h && inside(n, touch)) h->handleActions();
        };
        dispatcher->addEventListenerWithSceneGraphPriority(l, node);
    } else if (event == "onKeyPressed" || event == "onKeyReleased") {
        if (!node) return;
        auto* l = engine::EventListenerKeyboard::create();
        auto onKey = [self](int code, engine::Event* e) {
            if (CCEEventHandler* h = self.get()) h->doKeyEvent(code);
            // Propagation is stopped for whatever key arrives, not just the one this handler waits
            // for.
            if (e) e->stopPropagation();
        };
        if (event == "onKeyPressed")
            l->onKeyPressed = onKey;
        else
            l->onKeyReleased = onKey;
        dispatcher->addEventListenerWithSceneGraphPriority(l, node);
    } else if (event == "onWidgetClick") {
        auto* widget = dynamic_cast<engine::ui::Widget*>(object);
        if (!widget) return;
        // The widget decides what a click is, so no bounds or visibility test is needed here.
        widget->addClickEventListener([self](engine::Ref*) {
            if (CCEEventHandler* h = self.get()) h->handleActions();
        });
    } else if (event == "onAnimationStart" || event == "onAnimationEnd" || event == "onAnimationStop") {
        auto* animation = dynamic_cast<CCEAnimation*>(object);
        if (!animation) return;
        // Cuts off the 11 characters of "onAnimation", leaving "Start", "End" or "Stop" to compare
        // with the animation's reports.
        std::string report = event.substr(std::string("onAnimation").size());
        // The animation passes its reports to this one listener function, which ignores those
        // other than the one asked for.
        animation->addListener([self, report](const std::string& r) {
            CCEEventHandler* h = self.get();
            if (h && r == report) h->handleActions();
        });
    }
    // "onEnter" and "onExit" run through the layout's clean-up node; other names register nothing
}

}  // namespace cce
