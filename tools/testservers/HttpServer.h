// A scripted HTTP/1.1 server on a loopback port (plain or TLS): routes by method and target,
// records every request, and answers with a status, body, delay, hold, reset, truncated or
// slow body, and an optional session cookie. Runs its own network thread.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testservers {

// Splits "a=1&b=x%20y" into decoded pairs ("+" is a blank).
std::map<std::string, std::string> decodeForm(const std::string& text);
std::string percentDecode(const std::string& text);

struct Request {
    std::string method;
    std::string target;  // as received: path and query
    std::string path;
    std::string query;
    std::string body;
    // Decoded pairs of the body (any content type), or of the query when the body is empty.
    std::map<std::string, std::string> form;
    std::map<std::string, std::string> cookies;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string header(const std::string& name) const;
};

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::string> headers;     // extra "Name: value" lines
    std::vector<std::string> setCookies;  // Set-Cookie values
    bool startSession = false;            // also sets the server's session cookie
    double delay = 0;                     // seconds before the reply starts
    bool hold = false;                    // waits for releaseHeld() or dropHeld()
    bool reset = false;                   // drops the connection instead of answering
    // Announces the whole body but sends only this many bytes, then closes.
    size_t truncateAt = static_cast<size_t>(-1);
    // Sends the body in pieces of chunkSize bytes, chunkDelay seconds apart (0: all at once).
    size_t chunkSize = 0;
    double chunkDelay = 0;

    static Reply json(const std::string& body, int status = 200) {
        Reply r;
        r.status = status;
        r.body = body;
        return r;
    }
};

using Handler = std::function<Reply(const Request&)>;

class HttpServer {
  public:
    struct Options {
        std::string address = "127.0.0.1";
        unsigned short port = 0;  // 0: an ephemeral port
        bool tls = false;         // serves https with the local identity (Tls.h)
        bool record = true;       // keeps every request for requests() (off for long runs)
    };

    HttpServer();
    explicit HttpServer(const Options& options);
    virtual ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Starts listening (the constructor does not). Throws when the port cannot be bound.
    void start();
    void stop();
    unsigned short port() const;
    // "http://127.0.0.1:PORT" (or https).
    std::string baseUrl() const;

    // A route for the method ("*": any) and the whole target; when no target matches, the path
    // alone is tried. Later routes replace earlier ones with the same key.
    void route(const std::string& method, const std::string& target, Reply reply);
    void route(const std::string& method, const std::string& target, Handler handler);
    // Answers everything that no route matches (default: 404).
    void setFallback(Handler handler);

    // The session cookie that replies with startSession set, and that requireSession checks.
    void setSessionCookie(const std::string& name, const std::string& value);
    // Requests for this route without the session cookie are answered 403.
    void requireSession(const std::string& method, const std::string& target);

    std::vector<Request> requests() const;
    size_t requestCount() const;
    // Waits (in real time) until at least n requests were recorded.
    bool waitForRequests(size_t n, double timeoutSeconds = 10) const;
    void clearRequests();

    // Sends every held reply; returns how many.
    size_t releaseHeld();
    // Closes every held connection without a reply, as a peer that never answers; returns how many.
    size_t dropHeld();
    size_t heldCount() const;
    bool waitForHeld(size_t n, double timeoutSeconds = 10) const;

    struct Impl;

  private:
    std::shared_ptr<Impl> impl_;
};

// PNG bytes of a w x h image (an opaque colour gradient).
std::string makePng(int width, int height);

// Images for downloads: "/image/WxH.png" a PNG of that size, "/truncated/WxH.png" the same cut
// off in the middle, "/slow/WxH.png" sent in slow pieces, "/held/WxH.png" held until released;
// anything else 404. The query is ignored.
class ImageServer : public HttpServer {
  public:
    ImageServer();
    explicit ImageServer(const Options& options);
};

}  // namespace testservers
