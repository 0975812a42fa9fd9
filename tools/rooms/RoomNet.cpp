#include "tools/rooms/RoomNet.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <cstdio>
#include <deque>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "tools/testservers/Listener.h"

namespace tools {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = net::ip::tcp;

namespace {

// Lets the id map treat both transports alike. Neither close calls the handler directly; the end
// is reported later, when a pending operation fails.
struct Conn {
    virtual ~Conn() = default;
    virtual void start() = 0;
    virtual void send(const std::string& data) = 0;
    virtual void close() = 0;
};

// The output a connection holds back, bounded.
class OutQueue {
  public:
    // False when the message would take the queue past its bound (nothing is added then).
    bool push(const std::string& data) {
        const size_t cost = data.size() + RoomNet::kQueuedMessageCost;
        if (bytes_ + cost > RoomNet::kMaxQueuedBytes) return false;
        bytes_ += cost;
        items_.push_back(data);
        return true;
    }
    void pop() {
        bytes_ -= items_.front().size() + RoomNet::kQueuedMessageCost;
        items_.pop_front();
    }
    const std::string& front() const { return items_.front(); }
    bool empty() const { return items_.empty(); }
    size_t size() const { return items_.size(); }

  private:
    std::deque<std::string> items_;
    size_t bytes_ = 0;
};

void logOverflow(int id) {
    std::fprintf(stderr,
                 "room net: connection %d does not read its output (more than %zu bytes held), dropped\n", id,
                 RoomNet::kMaxQueuedBytes);
}

}  // namespace

struct RoomNet::Impl : std::enable_shared_from_this<RoomNet::Impl> {
    net::io_context ioc;
    Handler handler;
    struct Listener {
        std::unique_ptr<tcp::acceptor> acceptor;
        bool ws = false;
        bool text = false;
    };
    std::vector<Listener> listeners;
    std::map<int, std::shared_ptr<Conn>> conns;
    std::set<std::shared_ptr<net::steady_timer>> timers;
    // Timers of the clock, by due time and order of setting (network thread only); the earliest
    // due time is also kept where the clock's watcher reads it.
    std::shared_ptr<SimClock> clock;
    std::multimap<std::pair<int64_t, uint64_t>, std::function<void()>> clockTimers;
    uint64_t clockTimerSeq = 0;
    std::atomic<int64_t> nextDue{std::numeric_limits<int64_t>::max()};
    std::atomic<bool> wakePosted{false};
    int watchId = 0;
    std::unique_ptr<net::executor_work_guard<net::io_context::executor_type>> work;
    std::thread thread;
    int nextId = 1;
    bool running = false;
    bool stopping = false;

    void accept(Listener& l);
    void opened(int id, const std::string& target) {
        if (!stopping && handler.onOpen) handler.onOpen(id, target);
    }
    void data(int id, const std::string& bytes) {
        if (!stopping && conns.count(id) && handler.onData) handler.onData(id, bytes);
    }
    void ended(int id) {
        if (conns.erase(id) == 0) return;
        if (!stopping && handler.onClose) handler.onClose(id);
    }
    // Network thread: runs the clock's timers that are due, earliest first.
    void fireDue() {
        wakePosted.store(false);
        while (!stopping && !clockTimers.empty() &&
               clockTimers.begin()->first.first <= clock->now().count()) {
            std::function<void()> fn = std::move(clockTimers.begin()->second);
            clockTimers.erase(clockTimers.begin());
            fn();
        }
        nextDue.store(clockTimers.empty() ? std::numeric_limits<int64_t>::max()
                                          : clockTimers.begin()->first.first);
    }
};

namespace {

class TcpConn : public Conn, public std::enable_shared_from_this<TcpConn> {
  public:
    TcpConn(RoomNet::Impl* net, int id, tcp::socket s) : net_(net), id_(id), socket_(std::move(s)) {}
    void start() override {
        beast::error_code ec;
        socket_.set_option(tcp::no_delay(true), ec);
        net_->opened(id_, "");
        read();
    }
    void send(const std::string& data) override {
        if (closed_) return;
        if (!queue_.push(data)) {
            logOverflow(id_);
            return close();  // the pending read and write end, and with them the connection
        }
        if (queue_.size() == 1) write();
    }
    void close() override {
        if (closed_) return;
        closed_ = true;
        beast::error_code ec;
        socket_.shutdown(tcp::socket::shutdown_both, ec);
        socket_.close(ec);
    }

  private:
    void read() {
        auto self = shared_from_this();
        socket_.async_read_some(net::buffer(buf_), [this, self](beast::error_code ec, size_t n) {
            if (ec) return finish();
            net_->data(id_, std::string(buf_, n));
            read();
        });
    }
    void write() {
        auto self = shared_from_this();
        net::async_write(socket_, net::buffer(queue_.front()), [this, self](beast::error_code ec, size_t) {
            if (ec) return finish();
            queue_.pop();
            if (!queue_.empty()) write();
        });
    }
    void finish() {
        close();
        net_->ended(id_);
    }

    RoomNet::Impl* net_;
    int id_;
    tcp::socket socket_;
    char buf_[4096];
    OutQueue queue_;
    bool closed_ = false;
};

class WsConn : public Conn, public std::enable_shared_from_this<WsConn> {
  public:
    WsConn(RoomNet::Impl* net, int id, tcp::socket s, bool text)
        : net_(net), id_(id), ws_(beast::tcp_stream(std::move(s))), text_(text) {}
    void start() override {
        auto self = shared_from_this();
        beast::error_code nec;
        beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), nec);
        http::async_read(ws_.next_layer(), hbuf_, req_, [this, self](beast::error_code ec, size_t) {
            if (ec || !websocket::is_upgrade(req_)) return finish();
            target_ = std::string(req_.target());
            beast::get_lowest_layer(ws_).expires_never();
            ws_.set_option(websocket::stream_base::timeout{std::chrono::seconds(30),
                                                           websocket::stream_base::none(), false});
            ws_.read_message_max(1 << 20);
            ws_.async_accept(req_, [this, self](beast::error_code ec2) {
                if (ec2) return finish();
                open_ = true;
                net_->opened(id_, target_);
                read();
                if (!queue_.empty() && !writing_) write();
            });
        });
    }
    void send(const std::string& data) override {
        if (closed_) return;
        if (!queue_.push(data)) {
            // No closing handshake: the peer does not read. The pending read and write end.
            logOverflow(id_);
            closed_ = true;
            return drop();
        }
        if (open_ && queue_.size() == 1) write();
    }
    void close() override {
        if (closed_) return;
        closed_ = true;
        auto self = shared_from_this();
        if (!open_) {
            drop();
        } else if (!writing_) {
            ws_.async_close(websocket::close_code::normal, [this, self](beast::error_code) { drop(); });
        }  // else the write in progress closes when it completes
    }

  private:
    void drop() {
        beast::error_code ec;
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ec);
        beast::get_lowest_layer(ws_).socket().close(ec);
    }
    void read() {
        auto self = shared_from_this();
        ws_.async_read(rbuf_, [this, self](beast::error_code ec, size_t) {
            if (ec) return finish();
            std::string msg = beast::buffers_to_string(rbuf_.data());
            rbuf_.consume(rbuf_.size());
            net_->data(id_, msg);
            read();
        });
    }
    void write() {
        if (closed_) return;
        auto self = shared_from_this();
        writing_ = true;
        ws_.text(text_);
        ws_.binary(!text_);
        ws_.async_write(net::buffer(queue_.front()), [this, self](beast::error_code ec, size_t) {
            writing_ = false;
            if (ec) return finish();
            queue_.pop();
            if (closed_) {
                ws_.async_close(websocket::close_code::normal, [this, self](beast::error_code) { drop(); });
                return;
            }
            if (!queue_.empty()) write();
        });
    }
    void finish() {
        closed_ = true;
        drop();
        net_->ended(id_);
    }

    RoomNet::Impl* net_;
    int id_;
    websocket::stream<beast::tcp_stream> ws_;
    bool text_;
    beast::flat_buffer hbuf_;
    beast::flat_buffer rbuf_;
    http::request<http::string_body> req_;
    std::string target_;
    OutQueue queue_;
    bool open_ = false;
    bool writing_ = false;
    bool closed_ = false;
};

}  // namespace

// Takes one socket, then arms itself again. The pending operation holds a pointer into the
// listeners vector, so the vector must not grow once accepting has begun. Closing the acceptor
// completes the wait with an error, which ends the chain.
void RoomNet::Impl::accept(Listener& l) {
    Listener* lp = &l;
    l.acceptor->async_accept([this, lp](beast::error_code ec, tcp::socket socket) {
        if (ec || stopping) return;
        int id = nextId++;
        std::shared_ptr<Conn> c;
        if (lp->ws) {
            c = std::make_shared<WsConn>(this, id, std::move(socket), lp->text);
        } else {
            c = std::make_shared<TcpConn>(this, id, std::move(socket));
        }
        // Registered before start, since a TCP connection calls onOpen from within start and the
        // handler may answer by id straight away.
        conns[id] = c;
        c->start();
        accept(*lp);
    });
}

RoomNet::RoomNet(Handler handler, std::shared_ptr<SimClock> clock) : impl_(std::make_shared<Impl>()) {
    impl_->handler = std::move(handler);
    impl_->clock = std::move(clock);
}

RoomNet::~RoomNet() {
    stop();
}

uint16_t RoomNet::listenTcp(uint16_t port, const std::string& address) {
    return listen(port, address, false, false);
}

uint16_t RoomNet::listenWs(uint16_t port, bool textFrames, const std::string& address) {
    return listen(port, address, true, textFrames);
}

// Returns the bound port, or 0 on failure, in which case the listener is not kept. Connections are
// accepted once start has run.
uint16_t RoomNet::listen(uint16_t port, const std::string& address, bool ws, bool text) {
    Impl::Listener l;
    l.acceptor = std::make_unique<tcp::acceptor>(impl_->ioc);
    l.ws = ws;
    l.text = text;
    try {
        uint16_t bound = testservers::listenOn(*l.acceptor, address, port);
        impl_->listeners.push_back(std::move(l));
        return bound;
    } catch (const std::exception&) {
        return 0;
    }
}

// A nonzero seed is returned unchanged, for repeatable runs; 0 takes the low bits of the clock's
// tick count.
unsigned seedOrClock(unsigned seed) {
    return seed != 0 ? seed
                     : static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
}

void RoomNet::start() {
    Impl* d = impl_.get();
    if (d->running) return;
    d->running = true;
    d->work =
        std::make_unique<net::executor_work_guard<net::io_context::executor_type>>(d->ioc.get_executor());
    for (auto& l : d->listeners) d->accept(l);
    if (d->clock) {
        // On each move of the clock: a run of the due timers, when one is due and none is posted.
        d->watchId = d->clock->watch([d] {
            if (d->clock->now().count() >= d->nextDue.load() && !d->wakePosted.exchange(true))
                net::post(d->ioc, [d] { d->fireDue(); });
        });
    }
    d->thread = std::thread([d] { d->ioc.run(); });
}

void RoomNet::stop() {
    Impl* d = impl_.get();
    if (!d->running) return;
    d->running = false;
    if (d->clock) d->clock->unwatch(d->watchId);
    net::post(d->ioc, [d] {
        d->stopping = true;
        d->clockTimers.clear();
        beast::error_code ec;
        for (auto& l : d->listeners) l.acceptor->close(ec);
        auto conns = d->conns;
        for (auto& c : conns) c.second->close();
        for (auto& t : d->timers) t->cancel();
        d->timers.clear();
        d->work.reset();
        // Leaves the close handshakes a moment, then ends the loop whatever is pending.
        auto t = std::make_shared<net::steady_timer>(d->ioc, std::chrono::milliseconds(50));
        t->async_wait([d, t](beast::error_code) { d->ioc.stop(); });
    });
    d->thread.join();
    d->conns.clear();
    d->listeners.clear();
}

// An unknown or already ended id is ignored, so callers need not track closes exactly.
void RoomNet::send(int conn, const std::string& data) {
    auto it = impl_->conns.find(conn);
    if (it != impl_->conns.end()) it->second->send(data);
}

void RoomNet::close(int conn) {
    auto it = impl_->conns.find(conn);
    if (it == impl_->conns.end()) return;
    std::shared_ptr<Conn> c = it->second;
    c->close();
    // The close notification follows from the connection's read ending.
}

void RoomNet::after(std::chrono::milliseconds delay, std::function<void()> fn) {
    Impl* d = impl_.get();
    if (d->stopping) return;
    if (d->clock) {
        if (delay.count() <= 0) {
            net::post(d->ioc, [d, fn = std::move(fn)] {
                if (!d->stopping) fn();
            });
            return;
        }
        const int64_t due = (d->clock->now() + delay).count();
        d->clockTimers.emplace(std::make_pair(due, d->clockTimerSeq++), std::move(fn));
        if (due < d->nextDue.load()) d->nextDue.store(due);
        return;
    }
    auto t = std::make_shared<net::steady_timer>(d->ioc, delay);
    d->timers.insert(t);
    t->async_wait([d, t, fn = std::move(fn)](beast::error_code ec) {
        d->timers.erase(t);
        if (ec || d->stopping) return;
        fn();
    });
}

}  // namespace tools
