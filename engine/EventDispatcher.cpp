#include "engine/EventDispatcher.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace engine {

Touch* Touch::create(int id, const Vec2& loc) {
    auto* t = new Touch();
    t->id_ = id;
    // All three positions start out equal, so a new touch has not moved yet.
    t->location_ = t->previous_ = t->start_ = loc;
    t->autorelease();
    return t;
}

std::vector<Node*> Touch::getTakers() const {
    std::vector<Node*> out;
    for (const WeakRef<Node>& n : takers_) out.push_back(n.get());
    return out;
}

Vec2 Touch::getLocationInView() const {
    return Director::getInstance()->getOpenGLView()->glToScreen(location_);
}

// Autoreleased like the other listeners: registering it retains it, otherwise it goes when the
// pool is cleared.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}
EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* l = new EventListenerTouchAllAtOnce();
    l->autorelease();
    return l;
}
EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}
EventListenerCustom* EventListenerCustom::create(const std::string& name,
                                                 std::function<void(EventCustom*)> fn) {
    auto* l = new EventListenerCustom();
    l->name_ = name;
    l->fn_ = std::move(fn);
    l->autorelease();
    return l;
}

EventDispatcher::EventDispatcher() = default;
EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* l, Node* node) {
    if (!l || !node || l->registered_) return;
    l->retain();
    l->registered_ = true;
    l->node_ = node;
    l->fixedPriority_ = 0;
    l->paused_ = !node->isRunning();
    l->order_ = nextOrder_++;
    listeners_.emplace_hint(listeners_.end(), l->order_, l);
    byNode_[node].push_back(l);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* l, int priority) {
    if (!l || priority == 0 || l->registered_) return;
    l->retain();
    l->registered_ = true;
    l->node_ = nullptr;
    l->fixedPriority_ = priority;
    l->paused_ = false;
    l->order_ = nextOrder_++;
    listeners_.emplace_hint(listeners_.end(), l->order_, l);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& name,
                                                             std::function<void(EventCustom*)> fn) {
    auto* l = EventListenerCustom::create(name, std::move(fn));
    // Priority 1 puts it behind the scene graph listeners. The returned pointer stays valid while
    // the listener is registered.
    addEventListenerWithFixedPriority(l, 1);
    return l;
}

void EventDispatcher::removeEventListener(EventListener* l) {
    if (!l) return;
    auto it = listeners_.find(l->order_);
    if (it == listeners_.end() || it->second != l) return;
    listeners_.erase(it);
    if (l->node_) {
        auto of = byNode_.find(l->node_);
        auto& mine = of->second;
        mine.erase(std::find(mine.begin(), mine.end(), l));
        if (mine.empty()) byNode_.erase(of);
    }
    l->registered_ = false;
    l->node_ = nullptr;
    l->release();
}

// A node counts as its own descendant here.
static bool isDescendant(const Node* n, const Node* ancestor) {
    for (; n; n = n->getParent())
        if (n == ancestor) return true;
    return false;
}

std::vector<RefPtr<EventListener>> EventDispatcher::listenersOf(Node* node, bool recursive) const {
    std::vector<RefPtr<EventListener>> found;
    if (!recursive) {
        auto of = byNode_.find(node);
        if (of != byNode_.end()) found.assign(of->second.begin(), of->second.end());
        return found;
    }
    for (auto& kv : listeners_)
        if (kv.second->node_ && isDescendant(kv.second->node_, node)) found.emplace_back(kv.second);
    return found;
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    // Held until all are removed: releasing one may remove others.
    for (auto& l : listenersOf(node, recursive)) {
        if (l->registered_ && l->node_ && (l->node_ == node || (recursive && isDescendant(l->node_, node))))
            removeEventListener(l.get());
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    std::vector<RefPtr<EventListener>> named;
    for (auto& kv : listeners_)
        if (kv.second->type_ == EventListener::Type::CUSTOM &&
            static_cast<EventListenerCustom*>(kv.second)->name_ == name)
            named.emplace_back(kv.second);
    for (auto& l : named) removeEventListener(l.get());
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<RefPtr<EventListener>> all;
    all.reserve(listeners_.size());
    for (auto& kv : listeners_) all.emplace_back(kv.second);
    for (auto& l : all) removeEventListener(l.get());
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    setPausedFor(node, recursive, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    setPausedFor(node, recursive, false);
}

void EventDispatcher::setPausedFor(Node* node, bool recursive, bool paused) {
    if (!recursive) {
        auto of = byNode_.find(node);
        if (of != byNode_.end())
            for (EventListener* l : of->second) l->paused_ = paused;
        return;
    }
    for (auto& kv : listeners_)
        if (kv.second->node_ && isDescendant(kv.second->node_, node)) kv.second->paused_ = paused;
}

size_t EventDispatcher::listenerCount() const {
    return listeners_.size();
}

// Listeners of a type in dispatch order: negative fixed priorities, scene graph (front-most first),
// positive fixed priorities.
std::vector<EventListener*> EventDispatcher::ordered(EventListener::Type t) const {
    std::vector<EventListener*> neg, graph, pos;
    for (auto& kv : listeners_) {
        EventListener* l = kv.second;
        if (l->type_ != t) continue;
        if (l->node_)
            graph.push_back(l);
        else if (l->fixedPriority_ < 0)
            neg.push_back(l);
        else
            pos.push_back(l);
    }
    auto byPrio = [](EventListener* a, EventListener* b) {
        if (a->fixedPriority_ != b->fixedPriority_) return a->fixedPriority_ < b->fixedPriority_;
        return a->order_ < b->order_;
    };
    std::stable_sort(neg.begin(), neg.end(), byPrio);
    std::stable_sort(pos.begin(), pos.end(), byPrio);
    if (!graph.empty()) {
        // Draw order of the running scene; later drawn means in front.
        std::unordered_map<const Node*, unsigned> drawIndex;
        unsigned idx = 0;
        if (Scene* s = Director::getInstance()->getRunningScene())
            s->visit([&](Node* n) { drawIndex[n] = ++idx; });
        std::vector<EventListener*> inScene;
        for (EventListener* l : graph)
            if (drawIndex.count(l->node_)) inScene.push_back(l);
        std::stable_sort(inScene.begin(), inScene.end(), [&](EventListener* a, EventListener* b) {
            unsigned ia = drawIndex.at(a->node_), ib = drawIndex.at(b->node_);
            if (ia != ib) return ia > ib;
            return a->order_ > b->order_;  // on one node: the last added first
        });
        graph.swap(inScene);
    }
    std::vector<EventListener*> all;
    all.insert(all.end(), neg.begin(), neg.end());
    all.insert(all.end(), graph.begin(), graph.end());
    all.insert(all.end(), pos.begin(), pos.end());
    return all;
}

// Asked again just before a call, because an earlier callback may have removed or paused the
// listener or hidden its node.
static bool canReceive(EventListener* l) {
    if (!l->isRegistered() || !l->isEnabled() || l->isPaused()) return false;
    Node* n = l->getAssociatedNode();
    if (n && (!n->isRunning() || !n->isVisibleInTree())) return false;
    return true;
}

void EventDispatcher::dispatchTouch(EventTouch* e) {
    std::vector<Touch*> remaining = e->getTouches();
    auto oneByOne = ordered(EventListener::Type::TOUCH_ONE_BY_ONE);
    for (EventListener* l : oneByOne) l->retain();
    for (Touch* t : e->getTouches()) {
        bool swallowed = false;
        for (EventListener* base : oneByOne) {
            auto* l = static_cast<EventListenerTouchOneByOne*>(base);
            if (e->getEventCode() == EventTouch::EventCode::BEGAN) {
                if (!canReceive(l) || !l->onTouchBegan) continue;
                Node* node = l->getAssociatedNode();
                e->setCurrentTarget(node);
                if (l->onTouchBegan(t, e) && l->isRegistered()) {
                    l->claimed_.insert(t);
                    if (node) t->takers_.emplace_back(node);
                    if (l->swallow_) swallowed = true;
                }
            } else if (l->claimed_.count(t)) {
                bool alive = canReceive(l) || l->isRegistered();
                e->setCurrentTarget(l->getAssociatedNode());
                switch (e->getEventCode()) {
                    case EventTouch::EventCode::MOVED:
                        if (alive && l->onTouchMoved) l->onTouchMoved(t, e);
                        break;
                    case EventTouch::EventCode::ENDED:
                        l->claimed_.erase(t);
                        if (alive && l->onTouchEnded) l->onTouchEnded(t, e);
                        break;
                    case EventTouch::EventCode::CANCELLED:
                        l->claimed_.erase(t);
                        if (alive && l->onTouchCancelled) l->onTouchCancelled(t, e);
                        break;
                    default:
                        break;
                }
                if (l->swallow_) swallowed = true;
            }
            if (swallowed || e->isStopped()) break;
        }
        if (swallowed) remaining.erase(std::remove(remaining.begin(), remaining.end(), t), remaining.end());
        if (e->isStopped()) break;
    }
    for (EventListener* l : oneByOne) l->release();
    if (remaining.empty() || e->isStopped()) return;
    auto allAtOnce = ordered(EventListener::Type::TOUCH_ALL_AT_ONCE);
    for (EventListener* l : allAtOnce) l->retain();
    for (EventListener* base : allAtOnce) {
        auto* l = static_cast<EventListenerTouchAllAtOnce*>(base);
        if (!canReceive(l)) continue;
        e->setCurrentTarget(l->getAssociatedNode());
        const std::function<void(const std::vector<Touch*>&, Event*)>* fn = nullptr;
        switch (e->getEventCode()) {
            case EventTouch::EventCode::BEGAN:
                fn = &l->onTouchesBegan;
                if (*fn && l->getAssociatedNode())
                    for (Touch* t : remaining) t->takers_.emplace_back(l->getAssociatedNode());
                break;
            case EventTouch::EventCode::MOVED:
                fn = &l->onTouchesMoved;
                break;
            case EventTouch::EventCode::ENDED:
                fn = &l->onTouchesEnded;
                break;
            case EventTouch::EventCode::CANCELLED:
                fn = &l->onTouchesCancelled;
                break;
        }
        if (fn && *fn) (*fn)(remaining, e);
        if (e->isStopped()) break;
    }
    for (EventListener* l : allAtOnce) l->release();
}

void EventDispatcher::dispatchEvent(Event* e) {
    if (!enabled_ || !e) return;
    switch (e->getType()) {
        case Event::Type::TOUCH:
            dispatchTouch(static_cast<EventTouch*>(e));
            return;
        case Event::Type::KEYBOARD: {
            auto ls = ordered(EventListener::Type::KEYBOARD);
            for (EventListener* l : ls) l->retain();
            auto* ke = static_cast<EventKeyboard*>(e);
            for (EventListener* base : ls) {
                auto* l = static_cast<EventListenerKeyboard*>(base);
                if (!canReceive(l)) continue;
                e->setCurrentTarget(l->getAssociatedNode());
                // Held by reference to avoid copying the function for each listener.
                auto& fn = ke->isPressed() ? l->onKeyPressed : l->onKeyReleased;
                if (fn) fn(ke->getKeyCode(), e);
                if (e->isStopped()) break;
            }
            for (EventListener* l : ls) l->release();
            return;
        }
        case Event::Type::CUSTOM: {
            auto* ce = static_cast<EventCustom*>(e);
            auto ls = ordered(EventListener::Type::CUSTOM);
            for (EventListener* l : ls) l->retain();
            for (EventListener* base : ls) {
                auto* l = static_cast<EventListenerCustom*>(base);
                // ordered() returns custom listeners of every name, so the name is matched here.
                if (l->name_ != ce->getEventName() || !canReceive(l)) continue;
                e->setCurrentTarget(l->getAssociatedNode());
                if (l->fn_) l->fn_(ce);
                if (e->isStopped()) break;
            }
            for (EventListener* l : ls) l->release();
            return;
        }
    }
}

void EventDispatcher::dispatchCustomEvent(const std::string& name, void* data) {
    // The event lives on this stack frame, so listeners must not keep a pointer to it. They have
    // all run when the call returns, and data need not live longer than that.
    EventCustom e(name);
    e.setUserData(data);
    dispatchEvent(&e);
}

}  // namespace engine
