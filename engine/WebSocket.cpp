#include "engine/WebSocket.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <atomic>
#include <cctype>
#include <deque>
#include <thread>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"

namespace engine {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = net::ip::tcp;

namespace {

// The network thread shared by every WebSocket of the process.
class Service {
  public:
    // The work guard keeps run() from returning while no connection has anything pending; without
    // it the thread would end before the first socket is opened.
    Service() : work_(net::make_work_guard(ioc_)) {
        thread_ = std::thread([this] { ioc_.run(); });
    }
    ~Service() {
        work_.reset();
        // Stopping makes run() return even with operations pending, so the join doesn't wait for
        // open connections.
        ioc_.stop();
        thread_.join();
    }
    net::io_context& ioc() { return ioc_; }

  private:
    net::io_context ioc_;
    net::executor_work_guard<net::io_context::executor_type> work_;
    std::thread thread_;
};

// Created on first use, so a process that opens no connection starts no network thread.
Service& service() {
    static Service s;
    return s;
}

// Atomic because setConnectTimeout writes it on the caller's thread while the network thread reads
// it.
std::atomic<double> g_connectTimeout{20.0};

struct ParsedUrl {
    bool tls = false;
    std::string authority;  // as written, for the Host header
    std::string host;       // without brackets
    std::string port;
    std::string target;
};

bool parseUrl(const std::string& url, ParsedUrl* out) {
    size_t sep = url.find("://");
    if (sep == std::string::npos) return false;
    std::string scheme = url.substr(0, sep);
    for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme == "ws")
        out->tls = false;
    else if (scheme == "wss")
        out->tls = true;
    else
        return false;
    size_t start = sep + 3;
    size_t end = url.find_first_of("/?#", start);
    if (end == std::string::npos) end = url.size();
    out->authority = url.substr(start, end - start);
    std::string rest = url.substr(end);
    if (rest.empty() || rest[0] != '/') rest = "/" + rest;
    for (unsigned char c : rest)
        if (c <= 0x20 || c == 0x7f) return false;  // would break the request line
    out->target = rest;
    const std::string& a = out->authority;
    // User names and passwords in the address are not supported, so an authority with an @ is
    // refused.
    if (a.empty() || a.find('@') != std::string::npos) return false;
    std::string portText;
    // An IPv6 address has to be in brackets, because its colons would otherwise look like the port
    // separator. "[::1]:9000" gives host "::1" and port "9000"; a bare "::1" is refused, as its
    // host part is empty.
    if (a[0] == '[') {
        size_t close = a.find(']');
        if (close == std::string::npos) return false;
        out->host = a.substr(1, close - 1);
        if (close + 1 < a.size()) {
            if (a[close + 1] != ':') return false;
            portText = a.substr(close + 2);
        }
    } else {
        size_t colon = a.find(':');
        out->host = a.substr(0, colon);
        if (colon != std::string::npos) portText = a.substr(colon + 1);
    }
    if (out->host.empty()) return false;
    if (portText.empty()) {
        out->port = out->tls ? "443" : "80";
    } else {
        // The length limit keeps stoi from overflowing: five digits reach at most 99999, which the
        // range check then refuses.
        if (portText.size() > 5) return false;
        for (char c : portText)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        int p = std::stoi(portText);
        if (p < 1 || p > 65535) return false;
        out->port = portText;
    }
    return true;
}

}  // namespace

struct WebSocket::Impl : std::enable_shared_from_this<Impl> {
    using PlainWs = websocket::stream<beast::tcp_stream>;
    using SecureWs = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

    WebSocket* owner;  // used only by functions that run on the main thread
    Scheduler* scheduler;
    ParsedUrl url;
    std::vector<std::string> protocols;
    tcp::resolver resolver;
    // Declared before the streams so that it is destroyed after the secure stream built on it.
    std::unique_ptr<net::ssl::context> sslContext;
    // Exactly one of plain and secure is set, by init, before start runs; withStream relies on it.
    std::unique_ptr<PlainWs> plain;
    std::unique_ptr<SecureWs> secure;
    beast::flat_buffer readBuffer;
    // Messages waiting to be written; the bool is true for binary. A deque, because appending must
    // not move the front element while its bytes are being written.
    std::deque<std::pair<bool, std::string>> outgoing;
    bool open = false;
    bool writing = false;
    bool closeRequested = false;
    bool closeStarted = false;
    bool closeReceived = false;  // the peer's close frame arrived: the end is a close
    bool finished = false;

    Impl(WebSocket* o, Scheduler* s) : owner(o), scheduler(s), resolver(service().ioc()) {}

    template <class F>
    void withStream(F&& f) {
        if (secure)
            f(*secure);
        else
            f(*plain);
    }

    // Passes only the raw WebSocket pointer across threads. It stays valid because init's retain
    // is given back in deliverClose, the last call queued here.
    void toMain(std::function<void(WebSocket*)> fn) {
        WebSocket* ws = owner;
        scheduler->performFunctionInMainThread([ws, fn] { fn(ws); });
    }

    // Ends the attempt: error (unless the user closed) then the one close.
    void finish(bool failed, ErrorCode code) {
        // Several handlers may report the same end, since closing the socket below also aborts
        // whatever is still pending. The first call wins, which keeps onClose to a single
        // delivery.
        if (finished) return;
        finished = true;
        if (failed && !closeRequested) toMain([code](WebSocket* ws) { ws->deliverError(code); });
        toMain([](WebSocket* ws) { ws->deliverClose(); });
        beast::error_code ec;
        withStream([&](auto& ws) {
            auto& sock = beast::get_lowest_layer(ws).socket();
            sock.close(ec);
        });
    }

    static ErrorCode codeOf(const beast::error_code& ec) {
        return ec == beast::error::timeout ? ErrorCode::TIME_OUT : ErrorCode::CONNECTION_FAILURE;
    }

    void start() {
        auto self = shared_from_this();
        resolver.async_resolve(
            url.host, url.port, [this, self](beast::error_code ec, tcp::resolver::results_type r) {
                // closeRequested is tested besides ec because a step may have succeeded just
                // before the close arrived. finish then leaves out the error, so the code passed
                // here doesn't matter. The later connecting steps do the same.
                if (ec || closeRequested) return finish(true, codeOf(ec));
                withStream([&](auto& ws) {
                    // One deadline for the TCP connect and the TLS handshake: with 20 seconds, a
                    // connect that takes 5 leaves 15 for TLS. onTransportReady switches it off.
                    beast::get_lowest_layer(ws).expires_after(
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(g_connectTimeout.load())));
                    beast::get_lowest_layer(ws).async_connect(
                        r, [this, self](beast::error_code ec2, const tcp::endpoint&) { onConnect(ec2); });
                });
            });
    }

    void onConnect(beast::error_code ec) {
        if (ec || closeRequested) return finish(true, codeOf(ec));
        auto self = shared_from_this();
        // small messages go out at once, not after the peer's delayed acknowledgement
        withStream([](auto& ws) {
            beast::error_code nec;
            beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true), nec);
        });
        if (secure) {
            SSL* ssl = secure->next_layer().native_handle();
            X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
            beast::error_code aec;
            net::ip::make_address(url.host, aec);
            if (!aec) {
                X509_VERIFY_PARAM_set1_ip_asc(param, url.host.c_str());
            } else {
                SSL_set_tlsext_host_name(ssl, url.host.c_str());
                X509_VERIFY_PARAM_set1_host(param, url.host.c_str(), 0);
            }
            secure->next_layer().async_handshake(
                net::ssl::stream_base::client,
                [this, self](beast::error_code ec2) { onTransportReady(ec2); });
        } else {
            onTransportReady({});
        }
    }

    void onTransportReady(beast::error_code ec) {
        if (ec || closeRequested) return finish(true, codeOf(ec));
        auto self = shared_from_this();
        withStream([&](auto& ws) {
            // The websocket layer runs its own timers from here on, so the TCP stream's deadline
            // has to be off; left on, it would cut an open connection later.
            beast::get_lowest_layer(ws).expires_never();
            websocket::stream_base::timeout t{};
            t.handshake_timeout = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(g_connectTimeout.load()));
            // No idle limit and no pings: a connection may stay quiet for as long as the peer
            // allows.
            t.idle_timeout = websocket::stream_base::none();
            t.keep_alive_pings = false;
            ws.set_option(t);
            if (!protocols.empty()) {
                std::string joined;
                for (const auto& p : protocols) joined += (joined.empty() ? "" : ", ") + p;
                // The decorator runs when the upgrade request is built, so it must be set before
                // async_handshake. The protocols go into one header value, such as "chat,
                // superchat".
                ws.set_option(websocket::stream_base::decorator([joined](websocket::request_type& req) {
                    req.set(http::field::sec_websocket_protocol, joined);
                }));
            }
            ws.async_handshake(url.authority, url.target,
                               [this, self](beast::error_code ec2) { onHandshake(ec2); });
        });
    }

    void onHandshake(beast::error_code ec) {
        if (ec || closeRequested) return finish(true, codeOf(ec));
        open = true;
        withStream([this](auto& ws) {
            // Captures a plain this because the stream that stores the callback belongs to Impl; a
            // shared_ptr here would form a cycle and keep both alive.
            ws.control_callback([this](websocket::frame_type kind, beast::string_view) {
                if (kind == websocket::frame_type::close) closeReceived = true;
            });
        });
        toMain([](WebSocket* ws) { ws->deliverOpen(); });
        // The read loop starts before the queue is written, as it also handles control frames and
        // notices the end of the connection. pump then sends what was queued while connecting.
        read();
        pump();
    }

    void read() {
        auto self = shared_from_this();
        withStream([&](auto& ws) {
            ws.async_read(readBuffer, [this, self, &ws](beast::error_code ec, size_t) {
                if (ec) {
                    // a peer that drops the connection right after its close frame still closed
                    bool clean = ec == websocket::error::closed || closeReceived;
                    // Not an error when the peer closed properly or our own close handshake had
                    // begun; in both cases only onClose follows.
                    return finish(!clean && !closeStarted, codeOf(ec));
                }
                std::string bytes = beast::buffers_to_string(readBuffer.data());
                readBuffer.consume(readBuffer.size());
                // Must be asked before the next read, which replaces the message type.
                bool binary = !ws.got_text();
                if (!closeRequested)
                    toMain([bytes = std::move(bytes), binary](WebSocket* w) {
                        w->deliverMessage(bytes, binary);
                    });
                // Starting the next read only from the handler of the last keeps a single read
                // pending, as the stream requires.
                read();
            });
        });
    }

    // Writes the queue one message at a time, then the close handshake when asked for.
    void pump() {
        // The stream allows one write at a time. Nothing is lost by returning here: onHandshake
        // and the write handler call pump again.
        if (!open || writing || finished) return;
        auto self = shared_from_this();
        if (!outgoing.empty()) {
            writing = true;
            withStream([&](auto& ws) {
                ws.text(!outgoing.front().first);
                // The buffer refers to the queued string without copying it, so the element is
                // popped only after the write has finished.
                ws.async_write(net::buffer(outgoing.front().second),
                               [this, self](beast::error_code ec, size_t) {
                                   writing = false;
                                   if (ec) return;  // the read side reports the end
                                   outgoing.pop_front();
                                   pump();
                               });
            });
            return;
        }
        // Reached only with an empty queue, so messages sent before close() go out before the
        // close frame.
        if (closeRequested && !closeStarted) {
            closeStarted = true;
            writing = true;
            withStream([&](auto& ws) {
                ws.async_close(websocket::close_code::normal, [this, self](beast::error_code ec) {
                    writing = false;
                    // A successful close handshake doesn't call finish here; the pending read ends
                    // and reports it.
                    if (ec) finish(false, ErrorCode::UNKNOWN);
                });
            });
        }
    }

    void enqueue(bool binary, std::string data) {
        if (finished || closeRequested) return;
        outgoing.emplace_back(binary, std::move(data));
        pump();
    }

    void requestClose() {
        if (finished || closeRequested) return;
        closeRequested = true;
        if (!open) {
            // Still connecting: abandon the attempt; the pending step ends with the close.
            beast::error_code ec;
            resolver.cancel();
            // Closing the socket aborts a pending connect or handshake. Its handler then sees an
            // error and calls finish, which delivers the close without an error.
            withStream([&](auto& ws) { beast::get_lowest_layer(ws).socket().close(ec); });
            return;
        }
        pump();
    }
};

WebSocket::WebSocket() = default;

WebSocket::~WebSocket() = default;

// Read when a connect starts and again before the upgrade, so a change can still reach an attempt
// under way.
void WebSocket::setConnectTimeout(double seconds) {
    g_connectTimeout = seconds;
}

bool WebSocket::init(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols,
                     const std::string& caFile) {
    if (started_) return false;
    ParsedUrl parsed;
    if (!parseUrl(url, &parsed)) {
        logTag("websocket", "refused: not a usable ws/wss address");
        return false;
    }
    // Held locally until all checks have passed, so a refused address or CA file leaves the object
    // unchanged and init can be called again.
    auto impl = std::make_shared<Impl>(this, Director::getInstance()->getScheduler());
    impl->url = parsed;
    if (protocols) impl->protocols = *protocols;
    if (parsed.tls) {
        impl->sslContext = std::make_unique<net::ssl::context>(net::ssl::context::tls_client);
        impl->sslContext->set_verify_mode(net::ssl::verify_peer);
        beast::error_code ec;
        // A given CA file is used instead of the system's store, not in addition to it.
        if (caFile.empty())
            impl->sslContext->set_default_verify_paths(ec);
        else
            impl->sslContext->load_verify_file(caFile, ec);
        if (ec) {
            logTag("websocket", "refused: CA bundle not usable");
            return false;
        }
        impl->secure = std::make_unique<Impl::SecureWs>(service().ioc(), *impl->sslContext);
    } else {
        impl->plain = std::make_unique<Impl::PlainWs>(service().ioc());
    }
    // Stored as a pointer, so the delegate must live until onClose has been called.
    delegate_ = &delegate;
    started_ = true;
    state_ = State::CONNECTING;
    impl_ = impl;
    // Taken before start is posted, because the network thread may reach its end, and queue the
    // close, right away.
    retain();  // released once onClose has been delivered
    net::post(service().ioc(), [impl] { impl->start(); });
    return true;
}

void WebSocket::send(const std::string& text) {
    // These flags change as soon as close() is called, so a later send is dropped here without
    // reaching the network thread.
    if (!impl_ || closedLocally_ || closeDelivered_) return;
    auto impl = impl_;
    net::post(service().ioc(), [impl, text] { impl->enqueue(false, text); });
}

void WebSocket::send(const unsigned char* data, size_t len) {
    if (!impl_ || closedLocally_ || closeDelivered_) return;
    auto impl = impl_;
    // Copied, since the caller's buffer may be gone when the network thread runs; the explicit
    // length keeps zero bytes.
    std::string bytes(reinterpret_cast<const char*>(data), len);
    net::post(service().ioc(), [impl, bytes = std::move(bytes)] { impl->enqueue(true, bytes); });
}

void WebSocket::close() {
    if (!impl_ || closedLocally_ || closeDelivered_) return;
    // Set at once, so events already queued for the main thread are dropped by the deliver
    // methods; only the close still gets through.
    closedLocally_ = true;
    state_ = State::CLOSING;
    auto impl = impl_;
    net::post(service().ioc(), [impl] { impl->requestClose(); });
}

void WebSocket::deliverOpen() {
    if (closedLocally_ || closeDelivered_) return;
    state_ = State::OPEN;
    delegate_->onOpen(this);
}

void WebSocket::deliverMessage(const std::string& bytes, bool binary) {
    if (closedLocally_ || closeDelivered_) return;
    Data d;
    // Points into the queued string, so the delegate must copy what it wants to keep beyond
    // onMessage.
    d.bytes = bytes.c_str();
    d.len = bytes.size();
    d.isBinary = binary;
    delegate_->onMessage(this, d);
}

void WebSocket::deliverError(ErrorCode code) {
    if (closedLocally_ || closeDelivered_) return;
    delegate_->onError(this, code);
}

void WebSocket::deliverClose() {
    if (closeDelivered_) return;
    // Set before the delegate is called, so that send or close from inside onClose does nothing.
    closeDelivered_ = true;
    state_ = State::CLOSED;
    delegate_->onClose(this);
    impl_.reset();  // the connection's resources; the object itself may live on
    // Must stay last: it gives back init's reference, which may be the one keeping this object
    // alive.
    release();
}

}  // namespace engine
