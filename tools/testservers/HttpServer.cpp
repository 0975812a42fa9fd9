#include "tools/testservers/HttpServer.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

#include "tools/testservers/Listener.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace testservers {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = net::ip::tcp;

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Splits a piece at its first '=', drops pieces without one and leaves values undecoded. A
// repeated name keeps its last value: "a=1; b=x=y; a=2" gives a=2 and b=x=y.
std::map<std::string, std::string> parseCookies(const std::string& header) {
    std::map<std::string, std::string> out;
    size_t pos = 0;
    while (pos <= header.size()) {
        size_t end = header.find(';', pos);
        if (end == std::string::npos) end = header.size();
        std::string item = trim(header.substr(pos, end - pos));
        size_t eq = item.find('=');
        if (eq != std::string::npos) out[item.substr(0, eq)] = item.substr(eq + 1);
        pos = end + 1;
    }
    return out;
}

}  // namespace

// Malformed escapes pass through unchanged, so "100%" and "%zz" stay as they are. A valid one
// combines its two digits: "%4A" is 4 * 16 + 10 = 74, the letter J.
std::string percentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Cuts at '&' and '=' before decoding, so an escaped "%26" inside a value does not split it. A
// name without '=' maps to an empty string, and a repeated name keeps its last value.
std::map<std::string, std::string> decodeForm(const std::string& text) {
    std::map<std::string, std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('&', pos);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(pos, end - pos);
        if (!item.empty()) {
            size_t eq = item.find('=');
            if (eq == std::string::npos)
                out[percentDecode(item)] = "";
            else
                out[percentDecode(item.substr(0, eq))] = percentDecode(item.substr(eq + 1));
        }
        pos = end + 1;
    }
    return out;
}

// Looks up in lower case because onRequest() stores the names that way; an absent header and an
// empty one both give "".
std::string Request::header(const std::string& name) const {
    auto it = headers.find(lower(name));
    return it == headers.end() ? "" : it->second;
}

struct SessionBase : std::enable_shared_from_this<SessionBase> {
    virtual ~SessionBase() = default;
    virtual void resumeHeld() = 0;
    virtual void abort() = 0;
};

struct HttpServer::Impl {
    net::io_context ioc;
    Options options;
    std::unique_ptr<net::ssl::context> ssl;
    std::unique_ptr<tcp::acceptor> acceptor;
    std::unique_ptr<net::executor_work_guard<net::io_context::executor_type>> work;
    std::thread thread;
    unsigned short boundPort = 0;
    bool running = false;

    std::mutex routesMutex;
    std::map<std::pair<std::string, std::string>, Handler> routes;
    std::map<std::pair<std::string, std::string>, bool> sessionRoutes;
    Handler fallback;
    std::string sessionName, sessionValue;

    mutable std::mutex recordMutex;
    mutable std::condition_variable recordCv;
    std::vector<Request> records;
    std::vector<std::shared_ptr<SessionBase>> held;    // kept alive until released
    std::vector<std::weak_ptr<SessionBase>> sessions;  // io thread only

    void record(const Request& r) {
        // With recording off the list stays empty, so waitForRequests() for one or more requests
        // can only time out.
        if (!options.record) return;
        std::lock_guard<std::mutex> lock(recordMutex);
        records.push_back(r);
        recordCv.notify_all();
    }
    void addHeld(const std::shared_ptr<SessionBase>& s) {
        std::lock_guard<std::mutex> lock(recordMutex);
        held.push_back(s);
        recordCv.notify_all();
    }

    // Picks the handler under the lock but runs it after the release, so a handler may itself call
    // route(). The cookie is copied first, so a handler's setSessionCookie() does not affect the
    // reply in progress.
    Reply answer(const Request& r) {
        Handler handler;
        bool needSession = false;
        std::string name, value;
        {
            std::lock_guard<std::mutex> lock(routesMutex);
            // The more exact key wins: for GET /a?x=1 the order is GET with "/a?x=1", "*" with
            // "/a?x=1", GET with "/a", then "*" with "/a".
            const std::pair<std::string, std::string> keys[] = {
                {r.method, r.target}, {"*", r.target}, {r.method, r.path}, {"*", r.path}};
            for (const auto& k : keys) {
                auto it = routes.find(k);
                if (it == routes.end()) continue;
                handler = it->second;
                // Checked with the key that matched, so requireSession() must be given the same
                // method and target as route(); for a pair without a route it has no effect.
                needSession = sessionRoutes.count(k) > 0;
                break;
            }
            if (!handler) handler = fallback;
            name = sessionName;
            value = sessionValue;
        }
        if (needSession) {
            auto it = r.cookies.find(name);
            if (it == r.cookies.end() || it->second != value)
                return Reply::json("{\"error\":\"no session\"}", 403);
        }
        Reply reply = handler ? handler(r) : Reply::json("{\"error\":\"not found\"}", 404);
        if (reply.startSession && !name.empty())
            reply.setCookies.push_back(name + "=" + value + "; Path=/; HttpOnly");
        return reply;
    }

    void accept();
};

namespace {

// One connection. Pending callbacks hold self, which keeps the session alive between steps, as
// Impl::sessions has only weak pointers. The timer and posted calls run outside the socket's
// strand, so the members rely on a single thread running the io_context.
template <class Stream>
class Session : public SessionBase {
  public:
    Session(HttpServer::Impl* server, Stream stream)
        : server_(server), stream_(std::move(stream)), timer_(server->ioc) {}

    // Needs an owning shared_ptr already, since shared_from_this() throws without one; accept()
    // therefore uses make_shared first. TLS connections complete their handshake before the first
    // read.
    void run() {
        if constexpr (std::is_same_v<Stream, beast::ssl_stream<beast::tcp_stream>>) {
            auto self = shared_from_this();
            stream_.async_handshake(net::ssl::stream_base::server, [this, self](beast::error_code ec) {
                if (ec) return closeNow();
                read();
            });
        } else {
            read();
        }
    }

    void resumeHeld() override {
        if (!closed_) respond();
    }

    void abort() override { closeNow(); }

  private:
    tcp::socket& socket() { return beast::get_lowest_layer(stream_).socket(); }

    void read() {
        // A parser handles a single message, so a fresh one is made for the next request. buffer_
        // is kept, as it may already contain the start of that request.
        parser_.emplace();
        parser_->body_limit(16 * 1024 * 1024);
        auto self = shared_from_this();
        http::async_read(stream_, buffer_, *parser_, [this, self](beast::error_code ec, size_t) {
            if (ec) return closeNow();
            onRequest(parser_->release());
        });
    }

    void onRequest(http::request<http::string_body> req) {
        Request r;
        r.method = std::string(req.method_string());
        r.target = std::string(req.target());
        size_t q = r.target.find('?');
        r.path = r.target.substr(0, q);
        r.query = q == std::string::npos ? "" : r.target.substr(q + 1);
        r.body = req.body();
        for (const auto& f : req) r.headers[lower(std::string(f.name_string()))] = std::string(f.value());
        r.cookies = parseCookies(r.header("cookie"));
        r.form = decodeForm(r.body.empty() ? r.query : r.body);
        keepAlive_ = req.keep_alive();
        // Recorded before the answer is worked out, so refused, held and reset requests count too,
        // and waitForRequests() can return before the reply is sent.
        server_->record(r);
        reply_ = server_->answer(r);
        if (reply_.reset) {
            beast::error_code ec;
            // A linger time of zero makes close() discard unsent data and reset the connection, so
            // the client sees a failure and not a clean end.
            socket().set_option(net::socket_base::linger(true, 0), ec);
            return closeNow();
        }
        // Checked before the delay, so a held reply ignores delay and starts on release. The
        // pointer in held keeps the session alive here, where no callback is pending.
        if (reply_.hold) {
            server_->addHeld(shared_from_this());
            return;
        }
        if (reply_.delay > 0) {
            auto self = shared_from_this();
            timer_.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(reply_.delay)));
            timer_.async_wait([this, self](beast::error_code ec) {
                if (!ec) respond();
            });
            return;
        }
        respond();
    }

    // Content-Length announces the full body even when it is cut: 1000 bytes with truncateAt 500
    // announce 1000 and send 500. The connection must then close, or the client would take the
    // next reply for the missing bytes.
    void respond() {
        std::string head = "HTTP/1.1 " + std::to_string(reply_.status) + " " +
                           std::string(http::obsolete_reason(http::int_to_status(reply_.status))) + "\r\n";
        if (!reply_.contentType.empty()) head += "Content-Type: " + reply_.contentType + "\r\n";
        head += "Content-Length: " + std::to_string(reply_.body.size()) + "\r\n";
        for (const auto& c : reply_.setCookies) head += "Set-Cookie: " + c + "\r\n";
        for (const auto& h : reply_.headers) head += h + "\r\n";
        bool truncated = reply_.truncateAt < reply_.body.size();
        closeAfter_ = truncated || !keepAlive_;
        head += closeAfter_ ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
        body_ = truncated ? reply_.body.substr(0, reply_.truncateAt) : reply_.body;
        // Without chunks, head and body leave in one write, and body_ is emptied so that write()
        // finds nothing more to send. Otherwise the head goes first, alone.
        if (reply_.chunkSize == 0) {
            out_ = head + body_;
            body_.clear();
        } else {
            out_ = head;
        }
        write();
    }

    // Repeats through the timer until body_ is empty: 10 bytes with chunkSize 4 go out as head, 4,
    // 4 and 2, with chunkDelay before each piece. out_ is a member because the buffer must outlive
    // the asynchronous write.
    void write() {
        auto self = shared_from_this();
        net::async_write(stream_, net::buffer(out_), [this, self](beast::error_code ec, size_t) {
            if (ec) return closeNow();
            if (!body_.empty()) {
                size_t n = std::min(reply_.chunkSize, body_.size());
                out_ = body_.substr(0, n);
                body_.erase(0, n);
                timer_.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(reply_.chunkDelay)));
                timer_.async_wait([this, self](beast::error_code ec2) {
                    if (!ec2) write();
                });
                return;
            }
            if (closeAfter_) return closeNow();
            read();
        });
    }

    // A session closed already is left alone. Cancelling the timer makes a waiting delay or chunk
    // callback finish with an error, so it sends nothing more.
    void closeNow() {
        if (closed_) return;
        closed_ = true;
        beast::error_code ec;
        timer_.cancel();
        socket().shutdown(tcp::socket::shutdown_both, ec);
        socket().close(ec);
    }

    HttpServer::Impl* server_;
    Stream stream_;
    net::steady_timer timer_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    Reply reply_;
    std::string out_;
    std::string body_;
    bool keepAlive_ = true;
    bool closeAfter_ = false;
    bool closed_ = false;
};

}  // namespace

// Queues the next accept at the end of the callback. Expired sessions are pruned here, so the list
// does not grow with past connections.
void HttpServer::Impl::accept() {
    acceptor->async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
        if (ec) return;  // closed
        std::shared_ptr<SessionBase> s;
        if (ssl) {
            auto session = std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(
                this, beast::ssl_stream<beast::tcp_stream>(beast::tcp_stream(std::move(socket)), *ssl));
            session->run();
            s = session;
        } else {
            auto session =
                std::make_shared<Session<beast::tcp_stream>>(this, beast::tcp_stream(std::move(socket)));
            session->run();
            s = session;
        }
        sessions.erase(std::remove_if(sessions.begin(), sessions.end(), [](auto& w) { return w.expired(); }),
                       sessions.end());
        sessions.push_back(s);
        accept();
    });
}

HttpServer::HttpServer() : HttpServer(Options()) {}

HttpServer::HttpServer(const Options& options) : impl_(std::make_shared<Impl>()) {
    impl_->options = options;
    impl_->fallback = [](const Request&) { return Reply::json("{\"error\":\"not found\"}", 404); };
}

HttpServer::~HttpServer() {
    stop();
}

// If listenOn() throws, running is still false and stop() has nothing to do. The port is set
// before the thread exists, so baseUrl() is usable once this returns.
void HttpServer::start() {
    if (impl_->running) return;
    Impl* d = impl_.get();
    if (d->options.tls) d->ssl = localServerContext();
    d->acceptor = std::make_unique<tcp::acceptor>(d->ioc);
    d->boundPort = listenOn(*d->acceptor, d->options.address, d->options.port);
    // Keeps ioc.run() from returning while no operation is pending.
    d->work =
        std::make_unique<net::executor_work_guard<net::io_context::executor_type>>(d->ioc.get_executor());
    d->accept();
    d->running = true;
    d->thread = std::thread([d] { d->ioc.run(); });
}

// Closes on the network thread, which owns the sockets and the sessions list; held sessions are
// dropped unanswered. After the join no handler is running. A handler must not call this, as the
// thread cannot join itself.
void HttpServer::stop() {
    Impl* d = impl_.get();
    if (!d->running) return;
    d->running = false;
    net::post(d->ioc, [d] {
        beast::error_code ec;
        d->acceptor->close(ec);
        for (auto& w : d->sessions)
            if (auto s = w.lock()) s->abort();
        d->sessions.clear();
        std::lock_guard<std::mutex> lock(d->recordMutex);
        d->held.clear();
        d->ioc.stop();
    });
    d->thread.join();
}

unsigned short HttpServer::port() const {
    return impl_->boundPort;
}

std::string HttpServer::baseUrl() const {
    return std::string(impl_->options.tls ? "https://" : "http://") + impl_->options.address + ":" +
           std::to_string(impl_->boundPort);
}

void HttpServer::route(const std::string& method, const std::string& target, Reply reply) {
    route(method, target, [reply](const Request&) { return reply; });
}

void HttpServer::route(const std::string& method, const std::string& target, Handler handler) {
    std::lock_guard<std::mutex> lock(impl_->routesMutex);
    impl_->routes[{method, target}] = std::move(handler);
}

void HttpServer::setFallback(Handler handler) {
    std::lock_guard<std::mutex> lock(impl_->routesMutex);
    impl_->fallback = std::move(handler);
}

void HttpServer::setSessionCookie(const std::string& name, const std::string& value) {
    std::lock_guard<std::mutex> lock(impl_->routesMutex);
    impl_->sessionName = name;
    impl_->sessionValue = value;
}

void HttpServer::requireSession(const std::string& method, const std::string& target) {
    std::lock_guard<std::mutex> lock(impl_->routesMutex);
    impl_->sessionRoutes[{method, target}] = true;
}

std::vector<Request> HttpServer::requests() const {
    std::lock_guard<std::mutex> lock(impl_->recordMutex);
    return impl_->records;
}

size_t HttpServer::requestCount() const {
    std::lock_guard<std::mutex> lock(impl_->recordMutex);
    return impl_->records.size();
}

bool HttpServer::waitForRequests(size_t n, double timeoutSeconds) const {
    std::unique_lock<std::mutex> lock(impl_->recordMutex);
    return impl_->recordCv.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                    [&] { return impl_->records.size() >= n; });
}

void HttpServer::clearRequests() {
    std::lock_guard<std::mutex> lock(impl_->recordMutex);
    impl_->records.clear();
}

// The swap hands out a held session only once, even with two callers. The replies are written
// later on the network thread and may not have left when this returns.
size_t HttpServer::releaseHeld() {
    std::vector<std::shared_ptr<SessionBase>> held;
    {
        std::lock_guard<std::mutex> lock(impl_->recordMutex);
        held.swap(impl_->held);
    }
    net::post(impl_->ioc, [held] {
        for (auto& s : held) s->resumeHeld();
    });
    return held.size();
}

size_t HttpServer::dropHeld() {
    std::vector<std::shared_ptr<SessionBase>> held;
    {
        std::lock_guard<std::mutex> lock(impl_->recordMutex);
        held.swap(impl_->held);
    }
    net::post(impl_->ioc, [held] {
        for (auto& s : held) s->abort();
    });
    return held.size();
}

size_t HttpServer::heldCount() const {
    std::lock_guard<std::mutex> lock(impl_->recordMutex);
    return impl_->held.size();
}

bool HttpServer::waitForHeld(size_t n, double timeoutSeconds) const {
    std::unique_lock<std::mutex> lock(impl_->recordMutex);
    return impl_->recordCv.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                    [&] { return impl_->held.size() >= n; });
}

// Red rises from left to right and green from top to bottom: at width 5 the reds are 0, 63, 127,
// 191 and 255. max(1, ...) avoids dividing by zero when a side is one pixel.
std::string makePng(int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = static_cast<unsigned char>(x * 255 / std::max(1, width - 1));
            p[1] = static_cast<unsigned char>(y * 255 / std::max(1, height - 1));
            p[2] = 128;
        }
    std::string out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size);
        },
        &out, width, height, 3, pixels.data(), width * 3);
    return out;
}

ImageServer::ImageServer() : ImageServer(Options()) {}

ImageServer::ImageServer(const Options& options) : HttpServer(options) {
    setFallback([](const Request& r) {
        Reply reply;
        reply.contentType = "image/png";
        char kind[32] = {0};
        int w = 0, h = 0;
        char tail = 0;
        // sscanf() counts conversions, not trailing literals, so the g of ".png" is read through
        // %c and a count of 4 shows that ".pn" matched. The size limit keeps the pixels within
        // 4096 * 4096 * 3 = 50331648 bytes.
        if (std::sscanf(r.path.c_str(), "/%31[a-z]/%dx%d.pn%c", kind, &w, &h, &tail) != 4 || tail != 'g' ||
            w <= 0 || h <= 0 || w > 4096 || h > 4096) {
            reply.status = 404;
            reply.body = "not found";
            reply.contentType = "text/plain";
            return reply;
        }
        reply.body = makePng(w, h);
        std::string k = kind;
        if (k == "truncated") {
            reply.truncateAt = reply.body.size() / 2;
        } else if (k == "slow") {
            // Gives at most four pieces: 1000 bytes go out as 251, 251, 251 and 247. The added 1
            // also keeps chunkSize from being 0, which would send everything at once.
            reply.chunkSize = reply.body.size() / 4 + 1;
            reply.chunkDelay = 0.05;
        } else if (k == "held") {
            reply.hold = true;
        } else if (k != "image") {
            reply.status = 404;
            reply.body = "not found";
        }
        return reply;
    });
}

}  // namespace testservers
