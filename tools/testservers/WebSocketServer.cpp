#include "tools/testservers/WebSocketServer.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "tools/testservers/Listener.h"

namespace testservers {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = net::ip::tcp;

struct WsSessionBase : std::enable_shared_from_this<WsSessionBase> {
    virtual ~WsSessionBase() = default;
    virtual void send(const WsFrame& f) = 0;
    virtual void closeNormally() = 0;
    virtual void drop() = 0;
};

struct WebSocketServer::Impl {
    net::io_context ioc;
    Options options;
    std::unique_ptr<net::ssl::context> ssl;
    std::unique_ptr<tcp::acceptor> acceptor;
    std::unique_ptr<net::executor_work_guard<net::io_context::executor_type>> work;
    std::thread thread;
    unsigned short boundPort = 0;
    bool running = false;

    mutable std::mutex m;
    mutable std::condition_variable cv;
    int refuseStatus = 0;
    std::vector<WsFrame> greeting;
    bool closeAfterGreeting = false;
    bool dropAfterClose = false;
    bool echo = false;
    std::function<std::vector<WsFrame>(const WsFrame&)> handler;
    std::vector<std::string> targets;
    std::vector<WsFrame> received;
    size_t open = 0;
    size_t closed = 0;

    std::vector<std::weak_ptr<WsSessionBase>> sessions;  // io thread only

    template <class F>
    void update(F f) {
        std::lock_guard<std::mutex> lock(m);
        f();
        cv.notify_all();
    }
    template <class P>
    bool waitFor(double timeoutSeconds, P pred) const {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), pred);
    }
    void accept();
    void forEachSession(std::function<void(WsSessionBase&)> f) {
        net::post(ioc, [this, f] {
            for (auto& w : sessions)
                if (auto s = w.lock()) f(*s);
        });
    }
};

namespace {

template <class NextLayer>
class WsSession : public WsSessionBase {
  public:
    WsSession(WebSocketServer::Impl* server, NextLayer next) : server_(server), ws_(std::move(next)) {}

    void run() {
        auto self = shared_from_this();
        if constexpr (std::is_same_v<NextLayer, beast::ssl_stream<beast::tcp_stream>>) {
            ws_.next_layer().async_handshake(net::ssl::stream_base::server,
                                             [this, self](beast::error_code ec) {
                                                 if (ec) return finish(false);
                                                 readUpgrade();
                                             });
        } else {
            readUpgrade();
        }
    }

    void send(const WsFrame& f) override {
        if (!open_) return;
        queue_.push_back(f);
        if (!writing_) writeNext();
    }

    void closeNormally() override {
        if (!open_ || closing_) return;
        closing_ = true;
        if (!writing_) writeNext();
    }

    void drop() override {
        beast::error_code ec;
        tcp::socket& s = beast::get_lowest_layer(ws_).socket();
        s.set_option(net::socket_base::linger(true, 0), ec);
        s.close(ec);
    }

  private:
    void readUpgrade() {
        auto self = shared_from_this();
        http::async_read(ws_.next_layer(), buffer_, req_, [this, self](beast::error_code ec, size_t) {
            if (ec) return finish(false);
            int refuse = 0;
            std::vector<WsFrame> greeting;
            server_->update([&] {
                server_->targets.push_back(std::string(req_.target()));
                refuse = server_->refuseStatus;
                greeting = server_->greeting;
                closeAfterGreeting_ = server_->closeAfterGreeting;
                dropAfterClose_ = server_->dropAfterClose;
            });
            if (refuse != 0 || !websocket::is_upgrade(req_)) return refuseUpgrade(refuse ? refuse : 400);
            ws_.set_option(websocket::stream_base::timeout{std::chrono::seconds(30),
                                                           websocket::stream_base::none(), false});
            ws_.async_accept(req_, [this, self, greeting](beast::error_code ec2) {
                if (ec2) return finish(false);
                open_ = true;
                server_->update([&] { ++server_->open; });
                for (const auto& f : greeting) queue_.push_back(f);
                if (closeAfterGreeting_) closing_ = true;
                if (!queue_.empty() || closing_) writeNext();
                read();
            });
        });
    }

    void refuseUpgrade(int status) {
        auto self = shared_from_this();
        res_.result(static_cast<unsigned>(status));
        res_.version(11);
        res_.set(http::field::content_type, "text/plain");
        res_.keep_alive(false);
        res_.body() = "refused";
        res_.prepare_payload();
        http::async_write(ws_.next_layer(), res_, [this, self](beast::error_code, size_t) {
            beast::error_code ec;
            beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ec);
            beast::get_lowest_layer(ws_).socket().close(ec);
            finish(false);
        });
    }

    void read() {
        auto self = shared_from_this();
        ws_.async_read(rbuf_, [this, self](beast::error_code ec, size_t) {
            if (ec) return finish(true);
            WsFrame f;
            f.binary = !ws_.got_text();
            f.data = beast::buffers_to_string(rbuf_.data());
            rbuf_.consume(rbuf_.size());
            bool echo = false;
            std::function<std::vector<WsFrame>(const WsFrame&)> handler;
            server_->update([&] {
                server_->received.push_back(f);
                echo = server_->echo;
                handler = server_->handler;
            });
            if (echo) send(f);
            if (handler)
                for (const auto& out : handler(f)) send(out);
            read();
        });
    }

    void writeNext() {
        auto self = shared_from_this();
        if (!queue_.empty()) {
            writing_ = true;
            ws_.text(!queue_.front().binary);
            ws_.async_write(net::buffer(queue_.front().data), [this, self](beast::error_code ec, size_t) {
                writing_ = false;
                if (ec) return;
                queue_.pop_front();
                writeNext();
            });
            return;
        }
        if (closing_ && !closeSent_ && dropAfterClose_) {
            // the close frame (1000, unmasked as a server's) and at once a reset
            closeSent_ = true;
            const unsigned char frame[] = {0x88, 0x02, 0x03, 0xe8};
            beast::error_code ec;
            net::write(ws_.next_layer(), net::buffer(frame), ec);
            drop();
            return;
        }
        if (closing_ && !closeSent_) {
            closeSent_ = true;
            writing_ = true;
            ws_.async_close(websocket::close_code::normal,
                            [this, self](beast::error_code) { writing_ = false; });
        }
    }

    void finish(bool wasOpen) {
        if (finished_) return;
        finished_ = true;
        open_ = false;
        server_->update([&] {
            if (wasOpen) --server_->open;
            ++server_->closed;
        });
    }

    WebSocketServer::Impl* server_;
    websocket::stream<NextLayer> ws_;
    beast::flat_buffer buffer_;
    beast::flat_buffer rbuf_;
    http::request<http::string_body> req_;
    http::response<http::string_body> res_;
    std::deque<WsFrame> queue_;
    bool open_ = false;
    bool writing_ = false;
    bool closing_ = false;
    bool closeSent_ = false;
    bool closeAfterGreeting_ = false;
    bool dropAfterClose_ = false;
    bool finished_ = false;
};

}  // namespace

void WebSocketServer::Impl::accept() {
    acceptor->async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
        if (ec) return;
        std::shared_ptr<WsSessionBase> s;
        if (ssl) {
            auto session = std::make_shared<WsSession<beast::ssl_stream<beast::tcp_stream>>>(
                this, beast::ssl_stream<beast::tcp_stream>(beast::tcp_stream(std::move(socket)), *ssl));
            session->run();
            s = session;
        } else {
            auto session =
                std::make_shared<WsSession<beast::tcp_stream>>(this, beast::tcp_stream(std::move(socket)));
            session->run();
            s = session;
        }
        sessions.erase(std::remove_if(sessions.begin(), sessions.end(), [](auto& w) { return w.expired(); }),
                       sessions.end());
        sessions.push_back(s);
        accept();
    });
}

WebSocketServer::WebSocketServer() : WebSocketServer(Options()) {}

WebSocketServer::WebSocketServer(const Options& options) : impl_(std::make_shared<Impl>()) {
    impl_->options = options;
}

WebSocketServer::~WebSocketServer() {
    stop();
}

void WebSocketServer::start() {
    Impl* d = impl_.get();
    if (d->running) return;
    if (d->options.tls) d->ssl = localServerContext();
    d->acceptor = std::make_unique<tcp::acceptor>(d->ioc);
    d->boundPort = listenOn(*d->acceptor, d->options.address, d->options.port);
    d->work =
        std::make_unique<net::executor_work_guard<net::io_context::executor_type>>(d->ioc.get_executor());
    d->accept();
    d->running = true;
    d->thread = std::thread([d] { d->ioc.run(); });
}

void WebSocketServer::stop() {
    Impl* d = impl_.get();
    if (!d->running) return;
    d->running = false;
    net::post(d->ioc, [d] {
        beast::error_code ec;
        d->acceptor->close(ec);
        for (auto& w : d->sessions)
            if (auto s = w.lock()) s->drop();
        d->sessions.clear();
        d->ioc.stop();
    });
    d->thread.join();
}

unsigned short WebSocketServer::port() const {
    return impl_->boundPort;
}

std::string WebSocketServer::url() const {
    return std::string(impl_->options.tls ? "wss://" : "ws://") + impl_->options.address + ":" +
           std::to_string(impl_->boundPort);
}

void WebSocketServer::setRefuseStatus(int status) {
    impl_->update([&] { impl_->refuseStatus = status; });
}
void WebSocketServer::setGreeting(const std::vector<WsFrame>& frames) {
    impl_->update([&] { impl_->greeting = frames; });
}
void WebSocketServer::setCloseAfterGreeting(bool on) {
    impl_->update([&] { impl_->closeAfterGreeting = on; });
}
void WebSocketServer::setDropAfterClose(bool on) {
    impl_->update([&] { impl_->dropAfterClose = on; });
}
void WebSocketServer::setEcho(bool on) {
    impl_->update([&] { impl_->echo = on; });
}
void WebSocketServer::setHandler(std::function<std::vector<WsFrame>(const WsFrame&)> handler) {
    impl_->update([&] { impl_->handler = std::move(handler); });
}

void WebSocketServer::sendAll(const WsFrame& frame) {
    impl_->forEachSession([frame](WsSessionBase& s) { s.send(frame); });
}
void WebSocketServer::closeAll() {
    impl_->forEachSession([](WsSessionBase& s) { s.closeNormally(); });
}
void WebSocketServer::dropAll() {
    impl_->forEachSession([](WsSessionBase& s) { s.drop(); });
}

std::vector<std::string> WebSocketServer::targets() const {
    std::lock_guard<std::mutex> lock(impl_->m);
    return impl_->targets;
}
std::vector<WsFrame> WebSocketServer::received() const {
    std::lock_guard<std::mutex> lock(impl_->m);
    return impl_->received;
}
size_t WebSocketServer::openConnections() const {
    std::lock_guard<std::mutex> lock(impl_->m);
    return impl_->open;
}
size_t WebSocketServer::closedConnections() const {
    std::lock_guard<std::mutex> lock(impl_->m);
    return impl_->closed;
}
bool WebSocketServer::waitForTargets(size_t n, double t) const {
    return impl_->waitFor(t, [&] { return impl_->targets.size() >= n; });
}
bool WebSocketServer::waitForOpen(size_t n, double t) const {
    return impl_->waitFor(t, [&] { return impl_->open >= n; });
}
bool WebSocketServer::waitForReceived(size_t n, double t) const {
    return impl_->waitFor(t, [&] { return impl_->received.size() >= n; });
}
bool WebSocketServer::waitForClosed(size_t n, double t) const {
    return impl_->waitFor(t, [&] { return impl_->closed >= n; });
}

}  // namespace testservers
