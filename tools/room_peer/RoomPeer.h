// A scripted Doudizhu room server for tests: listens on 127.0.0.1 (an ephemeral port), over plain
// TCP or as a WebSocket endpoint (each write one binary message), and runs a script of expect and
// send steps, written in protobuf text format, on each connection it takes.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "modules/ddz_classes/protocol/RoomMessage.pb.h"

namespace roompeer {

// The wire form of an envelope written in text format: its body, or its whole frame.
std::string encodeBody(const std::string& text);
std::string encodeFrame(const std::string& text);
std::string frameOfBody(const std::string& body);
protocol::RMessageWrapper parseText(const std::string& text);

class RoomScript {
  public:
    // Waits for the next frame from the client; it must equal the text form (expect) or hold at
    // least the fields the text form gives (expectLike).
    RoomScript& expect(const std::string& text);
    RoomScript& expectLike(const std::string& text);
    // Waits until the client closes the connection.
    RoomScript& expectClose();
    RoomScript& send(const std::string& text);
    // The frame in pieces cut at the given byte offsets, each piece written on its own.
    RoomScript& sendSplit(const std::string& text, std::vector<size_t> cuts);
    // Several frames, and optionally some raw bytes after them, in one write.
    RoomScript& sendBatch(const std::vector<std::string>& texts, const std::string& tail = std::string());
    RoomScript& sendRaw(const std::string& bytes);
    // A text message on a WebSocket; raw bytes on TCP.
    RoomScript& sendText(const std::string& text);
    // The first bytes of the frame, then a close.
    RoomScript& closeAfterPartial(const std::string& text, size_t bytes);
    RoomScript& close();
    // Ends the connection with a reset instead of an orderly close.
    RoomScript& reset();
    // Holds until the test calls RoomPeer::release with the same name.
    RoomScript& waitFor(const std::string& name);

    struct Step {
        enum Kind { Expect, ExpectLike, ExpectClose, Write, WriteText, Close, Reset, Wait } kind;
        std::string text;                 // expected text form, wait name
        std::vector<std::string> chunks;  // Write: pieces written one by one
    };
    const std::vector<Step>& steps() const { return steps_; }

  private:
    std::vector<Step> steps_;
};

class RoomPeer {
  public:
    enum class Transport { Tcp, WebSocket };

    explicit RoomPeer(Transport transport = Transport::Tcp);
    ~RoomPeer();
    RoomPeer(const RoomPeer&) = delete;
    RoomPeer& operator=(const RoomPeer&) = delete;

    int port() const { return port_; }
    // "socket://127.0.0.1:PORT", or "ws://127.0.0.1:PORT/room".
    std::string address() const;
    // WebSocket: answers later upgrade requests with this HTTP status instead (0 accepts).
    void setRefuseUpgrade(int status);
    // WebSocket: the upgrade request targets, as received, and every message received (a text
    // message with "text:" in front).
    std::vector<std::string> targets();
    std::vector<std::string> receivedMessages();

    // Each accepted connection runs the next queued script; without one it stays silent, reading
    // and recording frames until the client closes.
    void queue(const RoomScript& script);
    // Stops listening: later connects are refused.
    void refuse();
    void release(const std::string& name);

    // Blocks until the condition holds or the time-out passes; false on time-out.
    bool waitForConnections(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Every queued script has run to its end (or failed).
    bool waitForScripts(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool waitForClosed(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool waitForFrames(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));

    int connections();
    int closedConnections();
    // Frames received from clients in order (the bodies), and what went wrong in scripts.
    std::vector<std::string> receivedBodies();
    std::vector<protocol::RMessageWrapper> received();
    std::vector<std::string> failures();

    // A port on 127.0.0.1 that nothing listens on.
    static int unusedPort();

    class Link;

  private:
    void acceptLoop();
    void serve(int fd);
    void fail(const std::string& what);
    template <class Pred>
    bool waitUntil(std::chrono::milliseconds timeout, Pred pred);

    Transport transport_;
    int listenFd_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::thread acceptor_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<RoomScript> scripts_;
    size_t nextScript_ = 0;
    size_t scriptsDone_ = 0;
    std::vector<std::string> released_;
    std::vector<std::string> bodies_;
    std::vector<std::string> failures_;
    int connections_ = 0;
    int closed_ = 0;
    std::atomic<bool> stopping_{false};
    int refuseStatus_ = 0;
    std::vector<std::string> targets_;
    std::vector<std::string> messages_;
    std::vector<std::thread> workers_;
};

}  // namespace roompeer
