// Helpers for the room protocol tests: draining the event queue and building envelopes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "modules/ddz_classes/protocol/EventManager.h"
#include "modules/ddz_classes/protocol/RoomMessage.pb.h"

namespace roomtest {

using EventPtr = std::unique_ptr<GameEvent>;

// Takes every queued event.
inline std::vector<EventPtr> drain() {
    std::vector<EventPtr> out;
    while (GameEvent* e = EventManager::sharedEventManager()->out()) out.emplace_back(e);
    return out;
}

// One line per event: "room <text form>" or "game <type> <body>".
inline std::string describe(const GameEvent& e) {
    if (e.getGameEventType() == GameEvent::ROOM_MESSAGE)
        return "room " + e.getRoomMessage()->ShortDebugString();
    return "game " + std::to_string(e.getGameMessage()->getMessageType()) + " " +
           e.getGameMessage()->getMessageBody();
}

inline std::vector<std::string> describeAll(const std::vector<EventPtr>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(describe(*e));
    return out;
}

inline std::string robRequestFrameText(int seat, int table, bool rob) {
    return "messagetype: RRobRequest robrequest { positionid: " + std::to_string(seat) +
           " tableid: " + std::to_string(table) + " rob: " + (rob ? "true" : "false") + " }";
}

}  // namespace roomtest
