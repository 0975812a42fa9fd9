// Raw peers of the room servers over 127.0.0.1: a TCP peer of the Doudizhu server and a WebSocket
// peer of the hold'em server, each reading with a time-out.
#pragma once

#include <rapidjson/document.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <string>
#include <vector>

#include "modules/ddz_classes/protocol/RoomFrameReader.h"
#include "modules/ddz_classes/protocol/RoomFrameWriter.h"
#include "modules/ddz_classes/protocol/RoomMessage.pb.h"

namespace roomtest {

namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;
using protocol::RMessageWrapper;

// Runs one asynchronous read to its end or for five seconds at most; false on time-out.
template <class Start>
bool readWithin(net::io_context& io, Start start) {
    bool done = false;
    start(done);
    io.restart();
    io.run_for(std::chrono::seconds(5));
    return done;
}

// A plain TCP peer of the Doudizhu server.
class DdzPeer {
  public:
    explicit DdzPeer(uint16_t port) : socket_(io_) {
        socket_.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    }
    // False once the connection is gone.
    bool write(const std::string& bytes) {
        beast::error_code ec;
        net::write(socket_, net::buffer(bytes), ec);
        return !ec;
    }
    bool send(const RMessageWrapper& m) { return write(encodeRoomFrame(m)); }
    void close() {
        beast::error_code ec;
        socket_.shutdown(tcp::socket::shutdown_both, ec);
        socket_.close(ec);
    }
    // The next envelope; one without a type when the server closed or went quiet.
    RMessageWrapper next() {
        while (frames_.empty()) {
            char buf[4096];
            beast::error_code ec;
            size_t n = 0;
            if (!readWithin(io_, [&](bool& done) {
                    socket_.async_read_some(net::buffer(buf), [&](beast::error_code e, size_t got) {
                        ec = e;
                        n = got;
                        done = true;
                    });
                })) {
                socket_.cancel();
                return RMessageWrapper();
            }
            if (ec || n == 0) return RMessageWrapper();
            reader_.feed(buf, n, [&](const uint8_t* b, size_t len) {
                RMessageWrapper m;
                if (m.ParseFromArray(b, static_cast<int>(len))) {
                    frames_.push_back(m);
                } else {
                    ++badFrames_;
                }
            });
        }
        RMessageWrapper m = frames_.front();
        frames_.erase(frames_.begin());
        return m;
    }
    RMessageWrapper nextOf(RMessageWrapper::RMessageType type) {
        for (int i = 0; i < 200; ++i) {
            RMessageWrapper m = next();
            if (!m.has_messagetype() || m.messagetype() == type) return m;
        }
        return RMessageWrapper();
    }
    // Reads (and drops) whatever arrives until the server ends the connection; false when it
    // stays open for five seconds.
    bool closedByServer() {
        for (;;) {
            char buf[65536];
            beast::error_code ec;
            if (!readWithin(io_, [&](bool& done) {
                    socket_.async_read_some(net::buffer(buf), [&](beast::error_code e, size_t) {
                        ec = e;
                        done = true;
                    });
                })) {
                socket_.cancel();
                return false;
            }
            if (ec) return ec == net::error::eof || ec == net::error::connection_reset;
        }
    }
    // Frames that arrived incomplete or damaged.
    int badFrames() const { return badFrames_; }

  private:
    net::io_context io_;
    tcp::socket socket_;
    RoomFrameReader reader_;
    std::vector<RMessageWrapper> frames_;
    int badFrames_ = 0;
};

// A WebSocket peer of the hold'em server.
class HoldemPeer {
  public:
    HoldemPeer(uint16_t port, const std::string& target) : ws_(io_) {
        ws_.next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
        ws_.handshake("127.0.0.1", target);
        ws_.text(true);
    }
    void write(const std::string& text) { ws_.write(net::buffer(text)); }
    // The next message of that type (its parsed body), of any type for -1; an empty object when
    // the connection ends.
    rapidjson::Document nextOf(int type) {
        for (int i = 0; i < 200; ++i) {
            beast::flat_buffer b;
            beast::error_code ec;
            bool arrived = readWithin(io_, [&](bool& done) {
                ws_.async_read(b, [&](beast::error_code e, size_t) {
                    ec = e;
                    done = true;
                });
            });
            if (!arrived) ws_.next_layer().cancel();
            rapidjson::Document d;
            if (!arrived || ec) {
                d.SetObject();
                return d;
            }
            std::string text = beast::buffers_to_string(b.data());
            d.Parse(text.c_str());
            if (d.IsObject() && d.HasMember("7") && d["7"].IsInt() && (type < 0 || d["7"].GetInt() == type))
                return d;
        }
        rapidjson::Document d;
        d.SetObject();
        return d;
    }

  private:
    net::io_context io_;
    beast::websocket::stream<tcp::socket> ws_;
};

}  // namespace roomtest
