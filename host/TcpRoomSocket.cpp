#include "host/TcpRoomSocket.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include "modules/ddz_classes/protocol/NetworkManager.h"

struct TcpRoomSocket::Connection {
    std::string host;
    int port = 0;
    int sendTimeoutMs = 0;
    int wake[2] = {-1, -1};  // written to end the connection
    std::mutex writeLock;
    int fd = -1;  // set while open; guarded by writeLock
    std::thread reader;

    // Closes only the pipe; run() closes the socket. The reader must have been joined by now, as
    // destroying a joinable std::thread terminates the program.
    ~Connection() {
        if (wake[0] >= 0) ::close(wake[0]);
        if (wake[1] >= 0) ::close(wake[1]);
    }

    void stop() {
        // The byte is never read back, so the pipe stays readable and each later poll sees the
        // stop as well.
        char b = 1;
        (void)!::write(wake[1], &b, 1);
    }

    bool stopped() {
        pollfd p{wake[0], POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }

    // Waits for fd to be ready for events; false when stopped or timed out.
    bool waitFor(int sock, short events, int timeoutMs, bool* stop) {
        pollfd p[2] = {{sock, events, 0}, {wake[0], POLLIN, 0}};
        for (;;) {
            int r = ::poll(p, 2, timeoutMs);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            // The stop is looked at before the socket, so it wins when both are ready.
            if (p[1].revents) {
                *stop = true;
                return false;
            }
            return true;
        }
    }

    int open(bool* stop) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* list = nullptr;
        const std::string service = std::to_string(port);
        if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0) return -1;
        int result = -1;
        for (addrinfo* a = list; a && result < 0 && !*stop; a = a->ai_next) {
            int sock = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
            if (sock < 0) continue;
            int r = ::connect(sock, a->ai_addr, a->ai_addrlen);
            if (r < 0 && errno == EINPROGRESS && waitFor(sock, POLLOUT, kConnectTimeoutMs, stop)) {
                int err = 0;
                socklen_t len = sizeof err;
                ::getsockopt(sock, SOL_SOCKET, SO_ERROR, &err, &len);
                r = err == 0 ? 0 : -1;
            }
            if (r == 0) {
                ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) & ~O_NONBLOCK);
                // small frames go out at once, not after the peer's delayed acknowledgement
                int one = 1;
                ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                // A peer that stops reading cannot hold the sending (main) thread for long.
                timeval sendTimeout{sendTimeoutMs / 1000, (sendTimeoutMs % 1000) * 1000};
                ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
                result = sock;
            } else {
                ::close(sock);
            }
        }
        ::freeaddrinfo(list);
        return result;
    }

    void run() {
        NetworkManager* manager = NetworkManager::sharedNetworkManager();
        // A stop may have come before this thread got to run; then no connection is attempted.
        bool stop = stopped();
        int sock = stop ? -1 : open(&stop);
        if (sock < 0) {
            manager->onRoomSocketConnectFailed();
            return;
        }
        {
            std::lock_guard<std::mutex> guard(writeLock);
            // From here on sendRoom() really sends; until now it dropped its frames.
            fd = sock;
        }
        manager->onRoomSocketConnected();
        char buffer[16384];
        while (waitFor(sock, POLLIN, -1, &stop)) {
            ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) continue;
            // Zero is the peer's orderly close. As stop is still false here, the disconnect is
            // reported as not asked for.
            if (n <= 0) break;
            manager->recvRoom(buffer, static_cast<unsigned>(n));
        }
        {
            std::lock_guard<std::mutex> guard(writeLock);
            // Cleared under the lock before the close, so a sender cannot write to a descriptor
            // number that has since been reused.
            fd = -1;
        }
        ::close(sock);
        manager->onRoomSocketDisconnected(stop);
    }
};

TcpRoomSocket::TcpRoomSocket(int sendTimeoutMs) : sendTimeoutMs_(sendTimeoutMs) {}

TcpRoomSocket::~TcpRoomSocket() {
    closeCurrent();
}

void TcpRoomSocket::closeCurrent() {
    if (!current_) return;
    current_->stop();
    // Waits for the reader to finish, so this must not be called from a NetworkManager callback on
    // that same thread.
    if (current_->reader.joinable()) current_->reader.join();
    current_.reset();
}

bool TcpRoomSocket::connectRoom(const std::string& host, int port) {
    // The old connection has delivered its last event before the new one starts.
    closeCurrent();
    auto c = std::make_unique<Connection>();
    if (::pipe2(c->wake, O_CLOEXEC) != 0) return false;
    c->host = host;
    c->port = port;
    c->sendTimeoutMs = sendTimeoutMs_;
    Connection* raw = c.get();
    c->reader = std::thread([raw] { raw->run(); });
    current_ = std::move(c);
    return true;
}

bool TcpRoomSocket::disconnectRoom() {
    // Only signals and does not wait. The reader reports the end itself, and the object stays
    // until the next connect or the destructor joins it.
    if (current_) current_->stop();
    return true;
}

bool TcpRoomSocket::sendRoom(const uint8_t* frame, size_t length) {
    if (!current_) return true;
    // Held for the whole frame, so frames from different threads do not mix and run() cannot close
    // the socket midway.
    std::lock_guard<std::mutex> guard(current_->writeLock);
    size_t sent = 0;
    while (current_->fd >= 0 && sent < length) {
        ssize_t n = ::send(current_->fd, frame + sent, length - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Timed out or failed: part of a frame may be out, so the stream is over.
            ::shutdown(current_->fd, SHUT_RDWR);
            // The shutdown wakes the reader, whose recv() then ends its loop and reports the
            // disconnect. That is how a caller learns of the loss, since the result here is true
            // either way.
            break;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}
