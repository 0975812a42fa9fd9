/*
 * Hands events from any thread to the consumer in arrival order, with one lock over both the queue
 * and the generation counter. Raising the counter makes events of earlier connections stale, and
 * they are discarded both on entry and on exit. The queue holds raw pointers that it owns until
 * out passes them on.
 */
#include "modules/ddz_classes/protocol/EventManager.h"

#include "engine/Log.h"
#include "modules/ddz_classes/protocol/RoomMessage.pb.h"

GameMessage::GameMessage(EGameMessageType type) : type_(type) {}

GameMessage::GameMessage(EGameMessageType type, std::string body) : type_(type), body_(std::move(body)) {}

GameEvent::GameEvent(protocol::RMessageWrapper* message) : roomMessage_(message), type_(ROOM_MESSAGE) {}

GameEvent::GameEvent(GameMessage* message) : gameMessage_(message), type_(GAME_MESSAGE) {}

GameEvent::~GameEvent() {
    delete roomMessage_;
    delete gameMessage_;
}

EventManager* EventManager::sharedEventManager() {
    static EventManager* instance = new EventManager();
    return instance;
}

void EventManager::purgeEventManager() {
    engine::log("Event Manager Destroy");
}

// The caller must hold lock_. With generation_ at 3, an event of generation 2 is stale, one of 3
// is kept, and 0 is exempt.
bool EventManager::staleLocked(const GameEvent* event) const {
    return event->getGeneration() != 0 && event->getGeneration() < generation_;
}

void EventManager::in(GameEvent* event) {
    if (!event) return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!staleLocked(event)) {
            queue_.push_back(event);
            return;
        }
    }
    delete event;
}

GameEvent* EventManager::out() {
    std::deque<GameEvent*> stale;
    GameEvent* front = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Events are checked again here because newGeneration may have run after they were queued.
        while (!queue_.empty()) {
            GameEvent* e = queue_.front();
            queue_.pop_front();
            if (!staleLocked(e)) {
                front = e;
                break;
            }
            stale.push_back(e);
        }
    }
    // Deleting after the lock is released keeps producers from waiting on destructors.
    for (GameEvent* e : stale) delete e;
    return front;
}

uint64_t EventManager::newGeneration() {
    std::lock_guard<std::mutex> guard(lock_);
    // The first generation handed out is 1, which leaves 0 free for events of no connection.
    return ++generation_;
}

uint64_t EventManager::currentGeneration() {
    std::lock_guard<std::mutex> guard(lock_);
    return generation_;
}
