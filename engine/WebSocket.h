// WebSocket client (ws and wss) on its own network thread; open, message, close and error reach the
// delegate on the main thread. Every open attempt ends in exactly one onClose (after onError
// when it failed), also after a local close(); nothing is delivered after onClose. After close()
// only that onClose is delivered. The object stays alive until its onClose has been delivered,
// even when its creator released it earlier. URLs are never logged.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class WebSocket : public Ref {
  public:
    enum class State { CONNECTING, OPEN, CLOSING, CLOSED };
    enum class ErrorCode { TIME_OUT, CONNECTION_FAILURE, UNKNOWN };

    // One received message. bytes holds len bytes followed by an extra zero byte.
    struct Data {
        const char* bytes = nullptr;
        size_t len = 0;
        bool isBinary = false;
    };

    class Delegate {
      public:
        virtual ~Delegate() = default;
        virtual void onOpen(WebSocket* ws) = 0;
        virtual void onMessage(WebSocket* ws, const Data& data) = 0;
        virtual void onClose(WebSocket* ws) = 0;
        virtual void onError(WebSocket* ws, const ErrorCode& error) = 0;
    };

    WebSocket();  // reference count 1, owned by the creator
    ~WebSocket() override;

    // Starts connecting to "ws://host[:port]/target" or "wss://..." (scheme case-insensitive; the
    // target, everything after the authority, is sent byte for byte; "/" when empty). False when
    // the address cannot be used or a connection was already started: nothing is delivered then.
    // caFile: CA bundle for wss ("" = the system's store); the peer is always verified.
    bool init(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols = nullptr,
              const std::string& caFile = "");

    // Queued while connecting; ignored once closing.
    void send(const std::string& text);
    void send(const unsigned char* data, size_t len);
    // Closes (handshake when open); onClose follows on the main thread.
    void close();
    void closeAsync() { close(); }

    State getReadyState() const { return state_; }
    // True once close() was called on this object.
    bool isClosedLocally() const { return closedLocally_; }

    // Seconds allowed for connecting (TCP, TLS and the upgrade together).
    static void setConnectTimeout(double seconds);

    struct Impl;

  private:
    friend struct Impl;
    void deliverOpen();
    void deliverMessage(const std::string& bytes, bool binary);
    void deliverError(ErrorCode code);
    void deliverClose();

    Delegate* delegate_ = nullptr;
    State state_ = State::CLOSED;
    bool started_ = false;
    bool closedLocally_ = false;
    bool closeDelivered_ = false;
    std::shared_ptr<Impl> impl_;
};

}  // namespace engine
