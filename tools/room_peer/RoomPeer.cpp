/*
 * Accepts loopback connections on one thread and gives each its own thread, which takes the next
 * queued script, walks its steps over a link and then records frames until the client goes. The
 * link hides the transport: TCP bytes and WebSocket messages alike land in one buffer, from which
 * frames (a varint length, then the body) are cut. Connection threads and test threads share
 * counters, recorded bodies and failures under one mutex, and the wait calls block on its
 * condition variable. A connection picks its script once, before its first step, so a script has
 * to be queued before the client connects.
 */
#include "tools/room_peer/RoomPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <stdexcept>

namespace roompeer {

namespace {

// Limit for each expecting step on its own, not for a whole script. A wait step has no limit.
constexpr auto kStepTimeout = std::chrono::seconds(10);
// Pause between the pieces of a split frame, so that they tend to arrive in separate reads.
constexpr auto kPiecePause = std::chrono::milliseconds(15);

// Base-128 with the low seven bits first; the high bit marks that another byte follows. 300
// becomes 0xAC 0x02: 300 & 0x7f is 0x2C, plus 0x80, then 300 >> 7 is 2. Zero skips the loop and
// still gives one byte, 0x00.
std::string varint(uint64_t value) {
    std::string out;
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
    return out;
}

}  // namespace

// Throws std::invalid_argument on bad text. The script builders call it while a script is being
// written, so a typo surfaces in the test's own thread and not in a connection thread.
protocol::RMessageWrapper parseText(const std::string& text) {
    protocol::RMessageWrapper message;
    google::protobuf::TextFormat::Parser parser;
    parser.AllowPartialMessage(true);  // incomplete messages are allowed, for fault scripts
    if (!parser.ParseFromString(text, &message))
        throw std::invalid_argument("not an RMessageWrapper in text format: " + text);
    return message;
}

std::string encodeBody(const std::string& text) {
    // The partial form skips the check for required fields, matching what parseText lets through.
    return parseText(text).SerializePartialAsString();
}

// The prefix counts the body's bytes only, not itself. An empty body gives a frame of one zero
// byte.
std::string frameOfBody(const std::string& body) {
    return varint(body.size()) + body;
}

std::string encodeFrame(const std::string& text) {
    return frameOfBody(encodeBody(text));
}

RoomScript& RoomScript::expect(const std::string& text) {
    // Parsed only for its exception; the step keeps the text, which serve parses again when it
    // compares.
    parseText(text);
    steps_.push_back({Step::Expect, text, {}});
    return *this;
}

RoomScript& RoomScript::expectLike(const std::string& text) {
    parseText(text);
    steps_.push_back({Step::ExpectLike, text, {}});
    return *this;
}

RoomScript& RoomScript::expectClose() {
    steps_.push_back({Step::ExpectClose, {}, {}});
    return *this;
}

RoomScript& RoomScript::send(const std::string& text) {
    // Encoded here and not when the step runs, so the connection thread only has bytes to write.
    steps_.push_back({Step::Write, {}, {encodeFrame(text)}});
    return *this;
}

RoomScript& RoomScript::sendSplit(const std::string& text, std::vector<size_t> cuts) {
    const std::string frame = encodeFrame(text);
    Step step{Step::Write, {}, {}};
    size_t from = 0;
    for (size_t cut : cuts) {
        // Cuts must rise and lie inside the frame; others are skipped so that no piece is empty.
        // For a 10-byte frame, cuts 3, 3, 7, 12 give pieces of 3, 4 and 3 bytes.
        if (cut <= from || cut >= frame.size()) continue;
        step.chunks.push_back(frame.substr(from, cut - from));
        from = cut;
    }
    // What follows the last cut, or the whole frame when no cut applied, so a step has at least
    // one piece.
    step.chunks.push_back(frame.substr(from));
    steps_.push_back(std::move(step));
    return *this;
}

RoomScript& RoomScript::sendBatch(const std::vector<std::string>& texts, const std::string& tail) {
    std::string bytes;
    for (const auto& t : texts) bytes += encodeFrame(t);
    // The tail gets no length prefix, so it can be the start of a frame that a later sendRaw
    // completes.
    bytes += tail;
    steps_.push_back({Step::Write, {}, {bytes}});
    return *this;
}

RoomScript& RoomScript::sendRaw(const std::string& bytes) {
    steps_.push_back({Step::Write, {}, {bytes}});
    return *this;
}

RoomScript& RoomScript::sendText(const std::string& text) {
    steps_.push_back({Step::WriteText, {}, {text}});
    return *this;
}

RoomScript& RoomScript::closeAfterPartial(const std::string& text, size_t bytes) {
    std::string frame = encodeFrame(text);
    // A count at or above the frame's size sends the whole frame before the close.
    if (bytes < frame.size()) frame.resize(bytes);
    steps_.push_back({Step::Write, {}, {frame}});
    steps_.push_back({Step::Close, {}, {}});
    return *this;
}

RoomScript& RoomScript::close() {
    steps_.push_back({Step::Close, {}, {}});
    return *this;
}

RoomScript& RoomScript::reset() {
    steps_.push_back({Step::Reset, {}, {}});
    return *this;
}

RoomScript& RoomScript::waitFor(const std::string& name) {
    // The name travels in the step's text field, where serve compares it with the released names.
    steps_.push_back({Step::Wait, name, {}});
    return *this;
}

// One client connection: bytes in and out, with the peer's own frame reader on top.
class RoomPeer::Link {
  public:
    // serve owns either kind of link through a base pointer, so deleting it must reach the derived
    // destructor.
    virtual ~Link() = default;

    // Timeout leaves the link usable for another call. Broken comes from nextFrame alone, and as
    // the bad prefix stays in the buffer, later calls would report it again.
    enum class Read { Frame, End, Timeout, Broken };

    // One write (a binary message on a WebSocket); false when the connection is gone.
    virtual bool write(const std::string& bytes) = 0;
    virtual bool writeText(const std::string& text) = 0;
    // Orderly close of our side; reading goes on until the client closes.
    virtual void close() = 0;
    // Ends the connection with a reset.
    virtual void reset() = 0;

    // The next whole frame's body, read with the peer's own varint reader.
    Read nextFrame(std::string* body, std::chrono::milliseconds timeout) {
        // One deadline for the whole call, so a client that trickles bytes can't stretch the
        // time-out.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // Each pass tries the buffer before the connection, so the second of two frames that came
        // together is returned without a read. The prefix is decoded afresh each time, as nothing
        // is removed until the frame is whole.
        for (;;) {
            uint64_t length = 0;
            size_t prefix = 0;
            bool complete = false;
            // Five bytes carry 35 bits, enough for any 32-bit length. For 0xAC 0x02 the sum is
            // 0x2C + (2 << 7) = 44 + 256 = 300.
            while (prefix < buffer_.size() && prefix < 5) {
                uint8_t b = static_cast<uint8_t>(buffer_[prefix]);
                length |= static_cast<uint64_t>(b & 0x7f) << (7 * prefix);
                ++prefix;
                if (!(b & 0x80)) {
                    complete = true;
                    break;
                }
            }
            // The fifth byte still announces another one. With fewer than five bytes the prefix is
            // merely unfinished, and the loop reads on.
            if (!complete && prefix == 5) return Read::Broken;
            if (complete && buffer_.size() - prefix >= length) {
                *body = buffer_.substr(prefix, length);
                // Bytes after this frame stay for the next call.
                buffer_.erase(0, prefix + length);
                return Read::Frame;
            }
            // Tested only after the buffer, so whole frames that came before the close are still
            // handed out. An unfinished frame at the end is reported as End.
            if (ended_) return Read::End;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return Read::Timeout;
            switch (readSome(&buffer_, left)) {
                case Read::End:
                    // Remembered, so that later calls don't read from a finished connection again.
                    ended_ = true;
                    break;
                case Read::Timeout:
                    return Read::Timeout;
                default:
                    break;
            }
        }
    }

  protected:
    // Appends what arrives within the time-out: Frame when something came, End when the
    // connection is over (or the peer stops), Timeout.
    virtual Read readSome(std::string* into, std::chrono::milliseconds timeout) = 0;

  private:
    bool ended_ = false;
    // Bytes received but not yet returned as frames; it lives across calls because a frame may
    // span several reads.
    std::string buffer_;
};

namespace {

class TcpLink : public RoomPeer::Link {
  public:
    // Takes ownership of fd. wake is the read end of the peer's pipe, shared by all TCP links, and
    // is not closed here.
    TcpLink(int fd, int wake) : fd_(fd), wake_(wake) {
        // Without TCP_NODELAY the kernel could hold back a small piece and join it to the next,
        // undoing a split frame.
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~TcpLink() override {
        if (fd_ >= 0) ::close(fd_);
    }

    bool write(const std::string& bytes) override {
        size_t sent = 0;
        while (fd_ >= 0 && sent < bytes.size()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
            // SIGPIPE would by default end the test process. send may take only part of the bytes,
            // hence the loop.
            ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return fd_ >= 0;
    }
    bool writeText(const std::string& text) override { return write(text); }
    void close() override {
        // Shuts only the sending half: the client sees the end of the stream while its own bytes
        // can still be read.
        if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
    }
    void reset() override {
        if (fd_ < 0) return;
        // Lingering switched on with zero seconds makes close drop unsent data and send a reset
        // instead of the normal ending.
        linger l{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        ::close(fd_);
        // Later writes now fail, reads report End, and the destructor won't close a number the
        // system may have given to another connection.
        fd_ = -1;
    }

  protected:
    Read readSome(std::string* into, std::chrono::milliseconds timeout) override {
        for (;;) {
            if (fd_ < 0) return Read::End;
            // The wake pipe is watched too, so the peer's destructor can interrupt a long read.
            // Its byte is left unread and so wakes every link.
            pollfd p[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
            int r = ::poll(p, 2, static_cast<int>(timeout.count()));
            if (r < 0 && errno == EINTR) continue;
            // Stopping wins over data that is waiting.
            if (r < 0 || p[1].revents) return Read::End;
            if (r == 0) return Read::Timeout;
            char chunk[8192];
            // A hang-up or socket error also ends the poll; recv then gives zero or less, which
            // becomes End.
            ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return Read::End;
            into->append(chunk, static_cast<size_t>(n));
            return Read::Frame;
        }
    }

  private:
    int fd_;
    int wake_;
};

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = net::ip::tcp;

// A WebSocket server side over an accepted socket, driven from the connection's own thread.
class WsLink : public RoomPeer::Link {
  public:
    using MessageFn = std::function<void(const std::string& message, bool binary)>;

    // stopping is kept by reference and must outlive the link; the peer's destructor joins the
    // connection threads before its fields go.
    WsLink(int fd, const std::atomic<bool>& stopping, MessageFn onMessage)
        : stopping_(stopping), onMessage_(std::move(onMessage)), ws_(ioc_) {
        beast::error_code ec;
        ws_.next_layer().assign(tcp::v4(), fd, ec);
        ws_.next_layer().set_option(tcp::no_delay(true), ec);
    }

    // Reads the upgrade request; answers it with the refusal status, or accepts it.
    bool handshake(int refuseStatus, std::string* target) {
        bool done = false;
        beast::error_code result;
        // The request is read here, and not by the WebSocket accept, so that its target can be
        // recorded and a plain HTTP refusal sent.
        http::async_read(ws_.next_layer(), buffer_, request_, [&](beast::error_code ec, size_t) {
            result = ec;
            done = true;
        });
        if (!run(done, std::chrono::seconds(10)) || result) return false;
        *target = std::string(request_.target());
        // The target is already stored at this point, so refused requests are listed as well.
        if (refuseStatus != 0) {
            http::response<http::string_body> res{static_cast<http::status>(refuseStatus),
                                                  request_.version()};
            res.set(http::field::content_type, "text/plain");
            res.body() = "refused";
            // Sets the length header from the body, so it has to follow the body.
            res.prepare_payload();
            done = false;
            http::async_write(ws_.next_layer(), res, [&](beast::error_code, size_t) { done = true; });
            run(done, std::chrono::seconds(10));
            beast::error_code ec;
            ws_.next_layer().shutdown(tcp::socket::shutdown_both, ec);
            return false;
        }
        done = false;
        // Accepts from the request already parsed; reading another one would wait for bytes that
        // the client doesn't send.
        ws_.async_accept(request_, [&](beast::error_code ec) {
            result = ec;
            done = true;
        });
        return run(done, std::chrono::seconds(10)) && !result;
    }

    bool write(const std::string& bytes) override { return send(bytes, true); }
    bool writeText(const std::string& text) override { return send(text, false); }
    void close() override {
        if (closed_) return;
        // Set before the closing handshake: from here on sends fail and a second close does
        // nothing.
        closed_ = true;
        bool done = false;
        // Completes when the client has answered with its own close frame or the connection has
        // failed; run gives up after five seconds.
        ws_.async_close(websocket::close_code::normal, [&](beast::error_code) { done = true; });
        run(done, std::chrono::seconds(5));
    }
    void reset() override {
        closed_ = true;
        beast::error_code ec;
        // As on TCP, zero linger makes the close a reset, with no WebSocket close frame.
        ws_.next_layer().set_option(net::socket_base::linger(true, 0), ec);
        ws_.next_layer().close(ec);
    }

  protected:
    Read readSome(std::string* into, std::chrono::milliseconds timeout) override {
        // A stream allows one read at a time, so a read that outlasts the time-out stays pending
        // and the next call goes on waiting for it. That is why its flag, error and buffer are
        // fields and not locals.
        if (!reading_) {
            reading_ = true;
            readDone_ = false;
            ws_.async_read(readBuffer_, [this](beast::error_code ec, size_t) {
                readError_ = ec;
                readDone_ = true;
            });
        }
        // run gives false for both a time-out and a stopping peer; the flag tells them apart.
        if (!run(readDone_, timeout)) return stopping_ ? Read::End : Read::Timeout;
        reading_ = false;
        if (readError_) return Read::End;
        const std::string message = beast::buffers_to_string(readBuffer_.data());
        // Recorded as a message before its bytes join the frame buffer, where message boundaries
        // vanish: a frame may span messages, or one message may hold several frames.
        onMessage_(message, ws_.got_binary());
        into->append(message);
        // Without this the next message would be appended to this one and read twice.
        readBuffer_.consume(readBuffer_.size());
        return Read::Frame;
    }

  private:
    bool send(const std::string& bytes, bool binary) {
        if (closed_) return false;
        ws_.binary(binary);
        bool done = false;
        beast::error_code result;
        ws_.async_write(net::buffer(bytes), [&](beast::error_code ec, size_t) {
            result = ec;
            done = true;
        });
        return run(done, std::chrono::seconds(10)) && !result;
    }

    // Runs handlers until the flag is set; false on time-out or when the peer stops.
    bool run(const bool& flag, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!flag) {
            if (stopping_) return false;
            auto now = std::chrono::steady_clock::now();
            if (now >= deadline) return false;
            // An io_context that has run out of work stays stopped and would run nothing more
            // until restarted.
            if (ioc_.stopped()) ioc_.restart();
            // Runs at most one handler, then looks at the flag again. Slices of 20 ms let a
            // stopping peer be noticed soon, as this link doesn't watch the wake pipe.
            ioc_.run_one_for(
                std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(20)));
        }
        return true;
    }

    const std::atomic<bool>& stopping_;
    MessageFn onMessage_;
    // Must be declared before the stream, which is built on it and has to be destroyed first.
    net::io_context ioc_;
    websocket::stream<tcp::socket> ws_;
    beast::flat_buffer buffer_;
    http::request<http::string_body> request_;
    beast::flat_buffer readBuffer_;
    bool reading_ = false;
    bool readDone_ = false;
    beast::error_code readError_;
    bool closed_ = false;
};

}  // namespace

RoomPeer::RoomPeer(Transport transport) : transport_(transport) {
    if (::pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname reads the choice back below.
    addr.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 16) != 0)
        throw std::runtime_error("listen");
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, when the sockets and the port are set. The port doesn't change afterwards, so
    // port() needs no lock.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

RoomPeer::~RoomPeer() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Set under the lock, so a script in a wait step can't test the flag and then sleep
        // through the notification.
        stopping_ = true;
        changed_.notify_all();
    }
    // One byte, never read, keeps the pipe readable and so ends the accept loop and every TCP
    // read.
    char b = 1;
    (void)!::write(wake_[1], &b, 1);
    // The acceptor goes first: once it has ended, no connection thread can be added to the list
    // taken below.
    acceptor_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Moved out so that the joins run without the lock, which the ending threads still need
        // for their last counts.
        workers.swap(workers_);
    }
    for (auto& w : workers) w.join();
    if (listenFd_ >= 0) ::close(listenFd_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

std::string RoomPeer::address() const {
    if (transport_ == Transport::WebSocket) return "ws://127.0.0.1:" + std::to_string(port_) + "/room";
    return "socket://127.0.0.1:" + std::to_string(port_);
}

void RoomPeer::setRefuseUpgrade(int status) {
    std::lock_guard<std::mutex> guard(lock_);
    // Each connection reads this once, before its handshake, so a change affects only those that
    // haven't got that far.
    refuseStatus_ = status;
}

std::vector<std::string> RoomPeer::receivedMessages() {
    std::lock_guard<std::mutex> guard(lock_);
    return messages_;
}

std::vector<std::string> RoomPeer::targets() {
    std::lock_guard<std::mutex> guard(lock_);
    return targets_;
}

void RoomPeer::queue(const RoomScript& script) {
    std::lock_guard<std::mutex> guard(lock_);
    // Scripts are copied in and stay in the list; an index moves past the used ones, and
    // waitForScripts compares against the full size.
    scripts_.push_back(script);
}

void RoomPeer::refuse() {
    std::lock_guard<std::mutex> guard(lock_);
    // Shutting down instead of closing makes accept fail, which ends the accept loop, while the
    // descriptor stays valid until the destructor.
    if (listenFd_ >= 0) ::shutdown(listenFd_, SHUT_RDWR);
}

void RoomPeer::release(const std::string& name) {
    std::lock_guard<std::mutex> guard(lock_);
    // Names are kept, so a release before the step is reached still counts, and one release opens
    // every wait of that name, later ones included.
    released_.push_back(name);
    changed_.notify_all();
}

void RoomPeer::acceptLoop() {
    for (;;) {
        pollfd p[2] = {{listenFd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        int r = ::poll(p, 2, -1);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 || p[1].revents) return;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // An interrupted call or a client that gave up before being accepted doesn't end the
            // loop.
            if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED) continue;
            return;  // refused from now on
        }
        std::lock_guard<std::mutex> guard(lock_);
        // Counted before the connection's thread does anything, so waitForConnections doesn't
        // promise a finished handshake or a started script.
        ++connections_;
        changed_.notify_all();
        workers_.emplace_back([this, fd] { serve(fd); });
    }
}

// Takes the lock itself, so callers must not hold it: the mutex isn't recursive.
void RoomPeer::fail(const std::string& what) {
    std::lock_guard<std::mutex> guard(lock_);
    failures_.push_back(what);
    changed_.notify_all();
}

void RoomPeer::serve(int fd) {
    std::unique_ptr<Link> link;
    if (transport_ == Transport::WebSocket) {
        int refuseStatus;
        {
            // Copied out under a short lock, because the handshake may take seconds and other
            // threads need the mutex.
            std::lock_guard<std::mutex> guard(lock_);
            refuseStatus = refuseStatus_;
        }
        auto ws = std::make_unique<WsLink>(fd, stopping_, [this](const std::string& message, bool binary) {
            std::lock_guard<std::mutex> guard(lock_);
            messages_.push_back(binary ? message : "text:" + message);
        });
        std::string target;
        const bool open = ws->handshake(refuseStatus, &target);
        std::lock_guard<std::mutex> guard(lock_);
        // Stored under the same lock as the closed count, so a test that has waited for a refused
        // connection also finds its target.
        if (!target.empty()) targets_.push_back(target);
        // Returns before a script is taken: a refused or failed upgrade doesn't use one up.
        if (!open) {
            ++closed_;
            changed_.notify_all();
            return;
        }
        changed_.notify_all();
        link = std::move(ws);
    } else {
        link = std::make_unique<TcpLink>(fd, wake_[0]);
    }
    RoomScript script;
    bool scripted = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (nextScript_ < scripts_.size()) {
            // A copy, because a later queue call may move the vector's elements while this script
            // runs.
            script = scripts_[nextScript_++];
            scripted = true;
        }
    }
    auto record = [this](const std::string& body) {
        std::lock_guard<std::mutex> guard(lock_);
        bodies_.push_back(body);
        changed_.notify_all();
    };
    bool clientGone = false;
    for (const auto& step : script.steps()) {
        bool ok = true;
        switch (step.kind) {
            case RoomScript::Step::Expect:
            case RoomScript::Step::ExpectLike: {
                std::string body;
                auto r = link->nextFrame(&body, kStepTimeout);
                if (r != Link::Read::Frame) {
                    fail("expected a frame like: " + step.text +
                         (r == Link::Read::Timeout ? " (timed out)" : " (connection ended)"));
                    ok = false;
                    if (r == Link::Read::End) clientGone = true;
                    break;
                }
                // Recorded before any check, so frames that fail to parse or match can still be
                // inspected afterwards.
                record(body);
                protocol::RMessageWrapper got;
                // Can't throw for bad text here, as expect and expectLike parsed the same text
                // when the step was added.
                protocol::RMessageWrapper want = parseText(step.text);
                // Unlike the script text, a received body must also have all required fields.
                if (!got.ParseFromString(body)) {
                    fail("a frame that does not parse where this was expected: " + step.text);
                    ok = false;
                    break;
                }
                google::protobuf::util::MessageDifferencer differ;
                if (step.kind == RoomScript::Step::ExpectLike)
                    differ.set_scope(google::protobuf::util::MessageDifferencer::PARTIAL);
                // The expected message has to come first: the partial scope compares only the
                // fields set in the first argument and ignores extra ones in the second.
                if (!differ.Compare(want, got)) {
                    fail("expected: " + want.ShortDebugString() + " got: " + got.ShortDebugString());
                    ok = false;
                }
                break;
            }
            case RoomScript::Step::ExpectClose: {
                std::string body;
                auto r = link->nextFrame(&body, kStepTimeout);
                if (r == Link::Read::Frame) {
                    // A frame that arrives instead of the close is kept among the bodies as well
                    // as failing the step.
                    record(body);
                    fail("expected the client to close, got a frame");
                    ok = false;
                } else if (r != Link::Read::End) {
                    fail("expected the client to close (timed out)");
                    ok = false;
                } else {
                    clientGone = true;
                }
                break;
            }
            case RoomScript::Step::Write:
                for (size_t i = 0; i < step.chunks.size() && ok; ++i) {
                    // Pauses between pieces only, not before the first one.
                    if (i > 0) std::this_thread::sleep_for(kPiecePause);
                    ok = link->write(step.chunks[i]);
                }
                if (!ok) fail("write failed");
                break;
            case RoomScript::Step::WriteText:
                ok = link->writeText(step.chunks[0]);
                if (!ok) fail("write failed");
                break;
            case RoomScript::Step::Close:
                link->close();
                break;
            case RoomScript::Step::Reset:
                link->reset();
                break;
            case RoomScript::Step::Wait: {
                std::unique_lock<std::mutex> guard(lock_);
                // The lock is released while waiting. Nothing is read from the client meanwhile;
                // its bytes wait in the socket. A stopping peer also ends the wait, or its
                // destructor could never join this thread.
                changed_.wait(guard, [&] {
                    for (const auto& n : released_)
                        if (n == step.text) return true;
                    return stopping_.load();
                });
                break;
            }
        }
        // The first failure skips the remaining steps, closes included, but the connection stays
        // open for the reading below.
        if (!ok) break;
    }
    if (scripted) {
        std::lock_guard<std::mutex> guard(lock_);
        // Failed scripts count too, so waitForScripts can return true while failures() isn't
        // empty. Connections without a script don't count.
        ++scriptsDone_;
        changed_.notify_all();
    }
    // Afterwards: read and record until the client closes (or the peer stops).
    while (!clientGone) {
        std::string body;
        // The hour is no real limit: a time-out matches none of the branches and the loop reads
        // again.
        auto r = link->nextFrame(&body, std::chrono::hours(1));
        if (r == Link::Read::Frame) {
            record(body);
        } else if (r == Link::Read::Broken) {
            // Without a readable length there is no telling where the next frame begins, so
            // reading stops.
            fail("a length prefix longer than five bytes");
            break;
        } else if (r == Link::Read::End) {
            break;
        }
    }
    // Destroys the link through the smart pointer; this isn't the link's own reset, which would
    // cut the connection. It comes before the count, so waitForClosed returning true means these
    // sockets are closed on this side.
    link.reset();
    std::lock_guard<std::mutex> guard(lock_);
    ++closed_;
    changed_.notify_all();
}

// The predicate runs with the lock held: it may read the shared fields directly but must not call
// the locking accessors.
template <class Pred>
bool RoomPeer::waitUntil(std::chrono::milliseconds timeout, Pred pred) {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, timeout, pred);
}

bool RoomPeer::waitForConnections(int count, std::chrono::milliseconds timeout) {
    return waitUntil(timeout, [&] { return connections_ >= count; });
}

bool RoomPeer::waitForScripts(std::chrono::milliseconds timeout) {
    // True at once when no script has been queued.
    return waitUntil(timeout, [&] { return scriptsDone_ >= scripts_.size(); });
}

bool RoomPeer::waitForClosed(int count, std::chrono::milliseconds timeout) {
    return waitUntil(timeout, [&] { return closed_ >= count; });
}

bool RoomPeer::waitForFrames(size_t count, std::chrono::milliseconds timeout) {
    // Counts frames of all connections together, both those that scripts expected and those read
    // after a script's end.
    return waitUntil(timeout, [&] { return bodies_.size() >= count; });
}

int RoomPeer::connections() {
    std::lock_guard<std::mutex> guard(lock_);
    return connections_;
}

int RoomPeer::closedConnections() {
    std::lock_guard<std::mutex> guard(lock_);
    return closed_;
}

std::vector<std::string> RoomPeer::receivedBodies() {
    std::lock_guard<std::mutex> guard(lock_);
    return bodies_;
}

std::vector<protocol::RMessageWrapper> RoomPeer::received() {
    std::vector<protocol::RMessageWrapper> out;
    for (const auto& body : receivedBodies()) {
        out.emplace_back();
        // The result is ignored: a body that doesn't parse still gets an entry, so indexes match
        // receivedBodies().
        out.back().ParsePartialFromString(body);
    }
    return out;
}

std::vector<std::string> RoomPeer::failures() {
    std::lock_guard<std::mutex> guard(lock_);
    return failures_;
}

// Binds to port 0 to learn a free number and never listens on it; the port is given up again
// before returning.
int RoomPeer::unusedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

}  // namespace roompeer
