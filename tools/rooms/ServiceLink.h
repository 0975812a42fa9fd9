// Room hooks that reach a game-service stand-in of another process over HTTP, as the servers of
// the desktop program reach the one beside them: a player by session through the app's own
// "/rest/UserService/user"; a player by id, a zone, coin changes and table chips through the
// stand-in's internal routes under "/internal/rooms/" (which want its room key). Nothing is kept
// between calls: every answer is the service's current one.
#pragma once

#include <string>

#include "tools/rooms/RoomHooks.h"

namespace tools {

class ServiceLink {
  public:
    // baseUrl: "http://HOST:PORT"; false when it is not of that form.
    bool open(const std::string& baseUrl, const std::string& roomKey);
    // The hooks of one game; coin changes are recorded under its name.
    RoomHooks hooks(const std::string& game) const;
    // Chips a server of an earlier run left at its tables go back to the coins; false when the
    // service cannot be reached or refuses.
    bool returnTableChips() const;

    struct Answer {
        int status = 0;  // 0: no answer
        std::string body;
    };
    Answer get(const std::string& target, const std::string& cookie = "") const;
    Answer post(const std::string& target, const std::string& form) const;

  private:
    Answer send(bool post, const std::string& target, const std::string& body,
                const std::string& cookie) const;
    std::string host_;
    std::string port_;
    std::string key_;
};

}  // namespace tools
