// The room event queue: connection notices and decoded room messages on their way to the table.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

namespace protocol {
class RMessageWrapper;
}

enum EGameMessageType {
    MASTER_CONNECTED = 0,
    MASTER_DISCONNECTED = 1,
    MASTER_CONNECT_FAILED = 2,
    ROOM_CONNECTED = 3,
    ROOM_DISCONNECTED = 4,
    ROOM_CONNECT_FAILED = 5,
    REMOVE_CHARGE_LOADING = 12,
    AVATAR_CHANGE = 13,
    WEIXIN_LOGIN_SUCCESS = 16,
    WEIXIN_OTHER_SUCCESS = 17,
    WEIXIN_LOGIN_RETURN = 18,
    WEIXIN_SHARE_SUCCESS = 19,
    WEIXIN_PAY_SUCCESS = 20,
};

// A connection or platform notice.
class GameMessage {
  public:
    explicit GameMessage(EGameMessageType type);
    GameMessage(EGameMessageType type, std::string body);

    EGameMessageType getMessageType() const { return type_; }
    const std::string& getMessageBody() const { return body_; }

  private:
    EGameMessageType type_;
    std::string body_;
};

// One queue item; owns what it holds.
class GameEvent {
  public:
    enum { ROOM_MESSAGE = 0, GAME_MESSAGE = 2 };

    explicit GameEvent(protocol::RMessageWrapper* message);
    explicit GameEvent(GameMessage* message);
    ~GameEvent();
    GameEvent(const GameEvent&) = delete;
    GameEvent& operator=(const GameEvent&) = delete;

    int getGameEventType() const { return type_; }
    protocol::RMessageWrapper* getRoomMessage() const { return roomMessage_; }
    GameMessage* getGameMessage() const { return gameMessage_; }

    // The room connection the event belongs to; 0 for events of no connection.
    uint64_t getGeneration() const { return generation_; }
    void setGeneration(uint64_t generation) { generation_ = generation; }

  private:
    protocol::RMessageWrapper* roomMessage_ = nullptr;
    GameMessage* gameMessage_ = nullptr;
    int type_;
    uint64_t generation_ = 0;
};

// First in, first out; any thread may put events in, the table scene takes them out.
// Events of a room connection that a newer one has superseded are dropped.
class EventManager {
  public:
    static EventManager* sharedEventManager();
    static void purgeEventManager();

    // Takes ownership.
    void in(GameEvent* event);
    // The front event or null; the caller takes ownership.
    GameEvent* out();

    // Starts a new room connection generation and returns it; older ones are superseded.
    uint64_t newGeneration();
    uint64_t currentGeneration();

  private:
    EventManager() = default;
    bool staleLocked(const GameEvent* event) const;

    std::deque<GameEvent*> queue_;
    uint64_t generation_ = 0;
    std::mutex lock_;
};
