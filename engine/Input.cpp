#include "engine/Input.h"

#include <map>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/GLView.h"
#include "engine/IMEDispatcher.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

namespace engine {
namespace input {

namespace {
std::map<int, RefPtr<Touch>>& active() {
    static std::map<int, RefPtr<Touch>> m;
    return m;
}

void send(EventTouch::EventCode code, Touch* t) {
    EventTouch e;
    e.setEventCode(code);
    e.setTouches({t});
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&e);
}
}  // namespace

void touchDown(const Vec2& p, int id) {
    RefPtr<Touch> t = Touch::create(id, p);
    // A second down with the same id replaces the first touch without ending it.
    active()[id] = t;
    send(EventTouch::EventCode::BEGAN, t.get());
}

void touchMove(const Vec2& p, int id) {
    auto it = active().find(id);
    if (it == active().end()) return;
    // Own reference, so the touch survives if a handler ends it or clears the map during dispatch.
    RefPtr<Touch> t = it->second;
    t->moveTo(p);
    send(EventTouch::EventCode::MOVED, t.get());
}

void touchUp(const Vec2& p, int id) {
    auto it = active().find(id);
    if (it == active().end()) return;
    RefPtr<Touch> t = it->second;
    // Removed before dispatch, so a handler may begin a new touch with the same id; t keeps this
    // one alive.
    active().erase(it);
    t->moveTo(p);
    send(EventTouch::EventCode::ENDED, t.get());
}

void touchCancel(int id) {
    auto it = active().find(id);
    if (it == active().end()) return;
    RefPtr<Touch> t = it->second;
    active().erase(it);
    send(EventTouch::EventCode::CANCELLED, t.get());
}

std::vector<Node*> touchTakers(int id) {
    auto it = active().find(id);
    return it == active().end() ? std::vector<Node*>() : it->second->getTakers();
}

void tap(const Vec2& p, int id) {
    touchDown(p, id);
    touchUp(p, id);
}

void touchDownScreen(const Vec2& s, int id) {
    touchDown(Director::getInstance()->getOpenGLView()->screenToGL(s), id);
}

void touchUpScreen(const Vec2& s, int id) {
    touchUp(Director::getInstance()->getOpenGLView()->screenToGL(s), id);
}

void keyPress(int keyCode) {
    EventKeyboard e(keyCode, true);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&e);
}

void keyRelease(int keyCode) {
    EventKeyboard e(keyCode, false);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&e);
}

bool tapNode(const Node* node, int id) {
    if (!node || !node->isRunning()) return false;
    const Size& s = node->getContentSize();
    // The centre in the node's own space, (100, 50) for a 200x100 node, moved to world space.
    tap(node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2)), id);
    return true;
}

bool clickNamed(const std::string& name, int id) {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene || name.empty()) return false;
    Node* found = nullptr;
    // The walk continues after a match, and the found check keeps the first. The tap waits until
    // the walk is over, so handlers can't change the tree under it.
    scene->visit([&](Node* n) {
        if (!found && n->getName() == name) found = n;
    });
    return tapNode(found, id);
}

void typeText(const std::string& text) {
    IMEDispatcher::getInstance()->insertText(text);
}

void deleteBackward() {
    IMEDispatcher::getInstance()->deleteBackward();
}

void resetTouches() {
    active().clear();
}

}  // namespace input
}  // namespace engine
