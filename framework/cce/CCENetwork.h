// Types of the director's network services: reply codes, callbacks, WebSocket records.
#pragma once

#include <rapidjson/document.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {
class HttpClient;
class HttpResponse;
class WebSocket;
}  // namespace engine

namespace cce {

// Reply codes handed to JSON callbacks besides 200 and the HTTP status.
constexpr int HTTP_JSON_PARSE_ERROR = 600;     // status 200, body not JSON
constexpr int HTTP_JSON_INVALID_OBJECT = 601;  // status 200, root neither object nor array

using HttpFields = std::map<std::string, std::string>;
using HttpRawCallback = std::function<void(engine::HttpClient*, engine::HttpResponse*)>;
using HttpJsonCallback = std::function<void(int, rapidjson::Document&)>;
using HttpStatusCallback = std::function<void(int)>;
using DownloadFileCallback = std::function<void(const std::string& path)>;
using DownloadDataCallback = std::function<void(const std::vector<unsigned char>& data)>;

// States passed to a WebSocket's state callback.
enum WebSocketState {
    WEBSOCKET_OPEN = 1,
    WEBSOCKET_CLOSED = 2,
    WEBSOCKET_ERROR = 3,
    WEBSOCKET_INVALID_JSON = 4,
    WEBSOCKET_INVALID_OBJECT = 5,
};

using WebSocketStateCallback = std::function<void(int state, engine::WebSocket* ws)>;
using WebSocketMessageCallback = std::function<void(rapidjson::Document& doc)>;

// The director's record of one JSON WebSocket connection.
struct WebSocketCallback {
    WebSocketStateCallback stateCallback;
    WebSocketMessageCallback messageCallback;
    int state = 0;  // last of 1, 2, 3 delivered
};

}  // namespace cce
