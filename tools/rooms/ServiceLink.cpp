#include "tools/rooms/ServiceLink.h"

#include <rapidjson/document.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <climits>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

namespace tools {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;

std::string formValue(const std::string& v) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : v) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A session token goes into a cookie only when it is a plain token.
bool plainToken(const std::string& s) {
    if (s.empty() || s.size() > 128) return false;
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '-' && c != '_') return false;
    return true;
}

std::optional<RoomUser> userOf(const ServiceLink::Answer& a) {
    if (a.status != 200) return std::nullopt;
    rapidjson::Document d;
    d.Parse(a.body.c_str(), a.body.size());
    if (d.HasParseError() || !d.IsObject() || !d.HasMember("id") || !d["id"].IsInt64()) return std::nullopt;
    auto text = [&](const char* k) { return d.HasMember(k) && d[k].IsString() ? d[k].GetString() : ""; };
    RoomUser u;
    u.id = d["id"].GetInt64();
    u.nickname = text("realName");
    u.gender = d.HasMember("gender") && d["gender"].IsInt() ? d["gender"].GetInt() : 0;
    u.coins = d.HasMember("score") && d["score"].IsInt64() ? d["score"].GetInt64() : 0;
    u.avatar = text("avatar");
    return u;
}

// The zone of an answer of "/internal/rooms/zone": none unless every figure is there.
std::optional<RoomZone> zoneOf(const ServiceLink::Answer& a) {
    if (a.status != 200) return std::nullopt;
    rapidjson::Document d;
    d.Parse(a.body.c_str(), a.body.size());
    if (d.HasParseError() || !d.IsObject()) return std::nullopt;
    auto number = [&](const char* k, long long& out) {
        if (!d.HasMember(k) || !d[k].IsInt64()) return false;
        out = d[k].GetInt64();
        return true;
    };
    RoomZone z;
    long long id = 0;
    if (!number("id", id) || id < INT32_MIN || id > INT32_MAX || !number("betScore", z.betScore) ||
        !number("ticketScore", z.ticketScore) || !number("maxLoseScore", z.maxLoseScore) ||
        !number("minScore", z.minScore) || !number("maxScore", z.maxScore))
        return std::nullopt;
    z.id = static_cast<int>(id);
    return z;
}

}  // namespace

bool ServiceLink::open(const std::string& baseUrl, const std::string& roomKey) {
    const std::string scheme = "http://";
    if (baseUrl.rfind(scheme, 0) != 0) return false;
    std::string rest = baseUrl.substr(scheme.size());
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0 || rest.find('/') != std::string::npos) return false;
    host_ = rest.substr(0, colon);
    port_ = rest.substr(colon + 1);
    if (port_.empty() || port_.size() > 5 || port_.find_first_not_of("0123456789") != std::string::npos)
        return false;
    key_ = roomKey;
    return true;
}

ServiceLink::Answer ServiceLink::get(const std::string& target, const std::string& cookie) const {
    return send(false, target, "", cookie);
}

ServiceLink::Answer ServiceLink::post(const std::string& target, const std::string& form) const {
    return send(true, target, form, "");
}

ServiceLink::Answer ServiceLink::send(bool post, const std::string& target, const std::string& body,
                                      const std::string& cookie) const {
    Answer a;
    try {
        boost::asio::io_context io;
        beast::tcp_stream stream(io);
        stream.expires_after(std::chrono::seconds(5));
        boost::asio::ip::tcp::resolver resolver(io);
        stream.connect(resolver.resolve(host_, port_));
        http::request<http::string_body> req(post ? http::verb::post : http::verb::get, target, 11);
        req.set(http::field::host, host_);
        if (!key_.empty()) req.set("X-Room-Key", key_);
        if (!cookie.empty()) req.set(http::field::cookie, cookie);
        if (post) {
            req.set(http::field::content_type, "application/x-www-form-urlencoded");
            req.body() = body;
            req.prepare_payload();
        }
        http::write(stream, req);
        beast::flat_buffer buffer;
        http::response<http::string_body> res;
        http::read(stream, buffer, res);
        a.status = static_cast<int>(res.result_int());
        a.body = res.body();
        beast::error_code ignored;
        stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rooms: the game service cannot be reached: %s\n", e.what());
        a.status = 0;
    }
    return a;
}

RoomHooks ServiceLink::hooks(const std::string& game) const {
    auto link = std::make_shared<ServiceLink>(*this);
    RoomHooks h;
    h.userById = [link](long long id) {
        return userOf(link->get("/internal/rooms/user?id=" + std::to_string(id)));
    };
    h.userBySession = [link](const std::string& session) -> std::optional<RoomUser> {
        if (!plainToken(session)) return std::nullopt;
        return userOf(link->get("/rest/UserService/user", "JSESSIONID=" + session));
    };
    h.addCoins = [link, game](long long id, long long delta) {
        return link->post("/internal/rooms/coins", "id=" + std::to_string(id) + "&delta=" +
                                                       std::to_string(delta) + "&name=" + formValue(game))
                   .status == 200;
    };
    h.moveChips = [link, game](long long id, long long toTable, long long won) {
        return link->post("/internal/rooms/chips",
                          "id=" + std::to_string(id) + "&toTable=" + std::to_string(toTable) +
                              "&won=" + std::to_string(won) + "&name=" + formValue(game))
                   .status == 200;
    };
    // Asked anew for each table the server opens; nothing is kept here.
    h.zoneById = [link](int id) -> std::optional<RoomZone> {
        const Answer a = link->get("/internal/rooms/zone?id=" + std::to_string(id));
        std::optional<RoomZone> z = zoneOf(a);
        // an unknown zone (404) is no fault: the table plays at the server's own stake
        if (!z && a.status != 404)
            std::fprintf(stderr,
                         "rooms: no zone %d from the game service (status %d): the table plays at the "
                         "server's own stake\n",
                         id, a.status);
        return z;
    };
    return h;
}

bool ServiceLink::returnTableChips() const {
    return post("/internal/rooms/release", "").status == 200;
}

}  // namespace tools
