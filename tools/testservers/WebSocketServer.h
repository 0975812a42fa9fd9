// A scripted WebSocket peer on a loopback port (ws or wss): records each upgrade target and every
// frame it receives, greets new connections with scripted frames, echoes, sends, closes or drops
// connections on request, and can refuse the upgrade with an HTTP status. Own network thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testservers {

struct WsFrame {
    bool binary = false;
    std::string data;

    static WsFrame text(const std::string& s) { return {false, s}; }
    static WsFrame bytes(const std::string& s) { return {true, s}; }
};

class WebSocketServer {
  public:
    struct Options {
        std::string address = "127.0.0.1";
        unsigned short port = 0;
        bool tls = false;
    };

    WebSocketServer();
    explicit WebSocketServer(const Options& options);
    ~WebSocketServer();
    WebSocketServer(const WebSocketServer&) = delete;
    WebSocketServer& operator=(const WebSocketServer&) = delete;

    void start();
    void stop();
    unsigned short port() const;
    // "ws://127.0.0.1:PORT" (or wss).
    std::string url() const;

    // Behaviour for connections accepted from now on.
    void setRefuseStatus(int status);                      // 0 accepts; else answers the upgrade so
    void setGreeting(const std::vector<WsFrame>& frames);  // sent right after the upgrade
    void setCloseAfterGreeting(bool on);                   // then closes normally
    // A close (after the greeting, or closeAll) sends the close frame 1000 and resets the TCP
    // connection at once, without waiting for the answer.
    void setDropAfterClose(bool on);
    void setEcho(bool on);                                 // sends every frame back as it came
    // Called on the server thread for each received frame; the frames it returns are sent back.
    void setHandler(std::function<std::vector<WsFrame>(const WsFrame&)> handler);

    // To every open connection.
    void sendAll(const WsFrame& frame);
    void closeAll();  // normal close handshake
    void dropAll();   // TCP reset without a close frame

    std::vector<std::string> targets() const;  // upgrade request targets, as received
    std::vector<WsFrame> received() const;
    size_t openConnections() const;
    size_t closedConnections() const;  // connections that have ended (either side)
    bool waitForTargets(size_t n, double timeoutSeconds = 10) const;
    bool waitForOpen(size_t n, double timeoutSeconds = 10) const;
    bool waitForReceived(size_t n, double timeoutSeconds = 10) const;
    bool waitForClosed(size_t n, double timeoutSeconds = 10) const;

    struct Impl;

  private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace testservers
