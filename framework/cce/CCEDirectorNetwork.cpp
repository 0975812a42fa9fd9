// The director's network services: JSON over HTTP, downloads, JSON WebSocket connections.
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/Base64.h"
#include "engine/Director.h"
#include "engine/Downloader.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/VectorUtil.h"

namespace cce {

namespace {

// A text shorter than the prefix compares unequal, so no length check is needed. The match is
// case-sensitive.
bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool isAbsoluteHttp(const std::string& address) {
    return startsWith(address, "http://") || startsWith(address, "https://");
}

// Keeps the unreserved URL characters and writes every other byte as % and two hex digits: a space
// (0x20) becomes "%20", and a two-byte UTF-8 letter becomes two such groups.
void percentEncode(const std::string& text, std::string* out) {
    static const char kHex[] = "0123456789ABCDEF";
    // The bytes must be unsigned: a negative char would make c >> 4 an index outside kHex.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            *out += static_cast<char>(c);
        } else {
            *out += '%';
            *out += kHex[c >> 4];
            *out += kHex[c & 15];
        }
    }
}

// 64-bit FNV-1a; the multiplication is meant to wrap modulo 2^64. The caller passes the basis so
// that one text can give two different hashes.
uint64_t fnv1a(const std::string& text, uint64_t basis) {
    uint64_t h = basis;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Downloads trust what the HTTP client trusts.
engine::DownloaderHints downloaderHints() {
    engine::DownloaderHints hints;
    hints.caFile = engine::HttpClient::getInstance()->getSSLVerification();
    return hints;
}

// Longest file name the cache uses (the usual file-name limit).
constexpr size_t kMaxFileName = 255;

}  // namespace

// One caller of downloadFile waiting for a transfer; its address is the task logged and listed.
struct CCEDirector::DownloadWaiter {
    DownloadFileCallback callback;
};

// One transfer to a local path, shared by every caller that asks for it while it runs.
struct CCEDirector::ActiveDownload {
    // Tells this transfer from an earlier one to the same path, so a late or repeated completion
    // cannot finish the wrong one.
    unsigned long generation = 0;
    std::unique_ptr<engine::Downloader> downloader;
    // Owns the waiters; m_downloadTasks holds only their addresses.
    std::vector<std::unique_ptr<DownloadWaiter>> waiters;
};

// One downloadData call. It has a single caller and no entry in m_downloadTasks, so
// clearDownloadTasks does not silence it.
struct CCEDirector::ActiveDataDownload {
    std::unique_ptr<engine::Downloader> downloader;
    DownloadDataCallback callback;
};

void CCEDirector::initNetwork() {
    // Every request of the process shares one cookie session, kept in the default cookie file.
    engine::HttpClient::getInstance()->enableCookies(nullptr);
}

// ---- JSON over HTTP

std::string CCEDirector::encodeFields(const HttpFields& fields) {
    std::string out;
    for (const auto& kv : fields) {
        // The "=" is written even for an empty key or value, so out is empty only before the first
        // field. The fields a="1 2" and b="" give "a=1%202&b=".
        if (!out.empty()) out += '&';
        percentEncode(kv.first, &out);
        out += '=';
        percentEncode(kv.second, &out);
    }
    return out;
}

// Joins host and path as they are, with no slash added between them.
std::string CCEDirector::httpAddress(const std::string& path, bool absoluteAllowed) const {
    if (absoluteAllowed && isAbsoluteHttp(path)) return path;
    return m_host + path;
}

void CCEDirector::sendHttp(int type, const std::string& url, const std::string& body,
                           HttpRawCallback callback, void* target) {
    auto* request = new engine::HttpRequest();
    request->setRequestType(static_cast<engine::HttpRequest::Type>(type));
    request->setUrl(url);
    request->setRequestData(body.data(), body.size());
    request->setUserData(target);
    // finishing records the target before the request is sent, so the reply finds it in the list.
    request->setResponseCallback(finishing(target, std::move(callback)));
    engine::HttpClient::getInstance()->send(request);
    // Gives up the creation reference; from here the request lives by the references the client
    // holds.
    request->release();
}

// Wraps the callback so that cancelHttpRequest can silence it. The list gets one entry per
// request: a target with three requests running is listed three times, each reply removes one
// entry, and cancelling removes all three. A null target is not listed, so its callback is
// returned unwrapped and cannot be withdrawn.
HttpRawCallback CCEDirector::finishing(void* target, HttpRawCallback callback) {
    if (!target) return callback;
    m_httpTargets.push_back(target);
    return
        [this, target, cb = std::move(callback)](engine::HttpClient* client, engine::HttpResponse* response) {
            // A finished request leaves the list (a withdrawn target has left it already); its reply
            // is handed on only while the target is live.
            auto it = std::find(m_httpTargets.begin(), m_httpTargets.end(), target);
            if (it == m_httpTargets.end()) {
                engine::log("invalid target  %p", target);
                return;
            }
            // Erased before the callback runs, because the callback may send another request or
            // cancel this target, and either would invalidate the iterator.
            m_httpTargets.erase(it);
            if (cb) cb(client, response);
        };
}

void CCEDirector::httpGet(const std::string& path, const HttpFields& fields, HttpRawCallback callback,
                          void* target, bool cache) {
    std::string url = httpAddress(path, true);
    std::string query = encodeFields(fields);
    if (!query.empty()) url += "?" + query;
    // The full address with its query is the cache key. Sorted fields make the key independent of
    // the order in which the caller added them. The lookup ignores the cache argument, which only
    // decides whether a new reply is stored.
    auto hit = m_httpCache.find(url);
    if (hit != m_httpCache.end()) {
        engine::log("GET Cache %s", url.c_str());
        // The target is listed and removed again within this call, so a hit follows the same path
        // as a network reply.
        HttpRawCallback reply = finishing(target, std::move(callback));
        auto* request = new engine::HttpRequest();
        request->setRequestType(engine::HttpRequest::Type::GET);
        request->setUrl(url);
        request->setUserData(target);
        // A locally built reply with status 200 and the stored bytes lets callbacks treat a hit
        // and a network reply alike.
        auto* response = new engine::HttpResponse(request);
        request->release();
        response->setSucceed(true);
        response->setResponseCode(200);
        response->setResponseData(hit->second);
        reply(engine::HttpClient::getInstance(), response);
        response->release();
        return;
    }
    HttpRawCallback onReply = std::move(callback);
    if (cache) {
        // sendHttp puts the target check around this wrapper, so the reply of a withdrawn target
        // is not stored either.
        onReply = [this, url, cb = std::move(onReply)](engine::HttpClient* client,
                                                       engine::HttpResponse* response) {
            // Only status 200 is kept, and it is stored before the callback runs, so a callback
            // that repeats the GET already gets a hit.
            if (response->getResponseCode() == 200) m_httpCache[url] = *response->getResponseData();
            if (cb) cb(client, response);
        };
    }
    engine::log("GET %s", url.c_str());
    sendHttp(static_cast<int>(engine::HttpRequest::Type::GET), url, "", std::move(onReply), target);
}

void CCEDirector::httpPost(const std::string& path, const HttpFields& fields, HttpRawCallback callback,
                           void* target) {
    std::string url = httpAddress(path, false);
    // The fields travel in the body, so this log line does not show them.
    engine::log("POST %s", url.c_str());
    sendHttp(static_cast<int>(engine::HttpRequest::Type::POST), url, encodeFields(fields),
             std::move(callback), target);
}

void CCEDirector::httpPut(const std::string& path, const HttpFields& fields, HttpRawCallback callback,
                          void* target) {
    std::string url = httpAddress(path, false);
    engine::log("PUT %s", url.c_str());
    sendHttp(static_cast<int>(engine::HttpRequest::Type::PUT), url, encodeFields(fields), std::move(callback),
             target);
}

// Runs the handler registered for the status first, then calls the JSON callback, if there is one,
// exactly once. A 404 runs the 404 handler and then callback(404, empty); a 200 ends in the parsed
// document or in one of the two HTTP_JSON codes. isGet only decides whether a failing status is
// logged.
void CCEDirector::handleJsonReply(engine::HttpResponse* response, const HttpJsonCallback& callback,
                                  bool isGet) {
    int status = static_cast<int>(response->getResponseCode());
    auto handler = m_statusCallbacks.find(status);
    if (handler != m_statusCallbacks.end() && handler->second) {
        // Copied because the handler may replace or remove its own entry through
        // setHttpStatusCallback while it runs.
        HttpStatusCallback statusCallback = handler->second;
        statusCallback(status);
    }
    // Handed over with every outcome but success. It holds a JSON null, so callbacks must check
    // the status before reading members.
    rapidjson::Document empty;
    if (status != 200) {
        if (!isGet) engine::log("http status %d", status);
        if (callback) callback(status, empty);
        return;
    }
    const std::vector<char>& body = *response->getResponseData();
    rapidjson::Document doc;
    // An empty vector may have a null data pointer, so "" is passed instead; the empty text then
    // ends as a parse error.
    doc.Parse(body.empty() ? "" : body.data(), body.size());
    if (doc.HasParseError()) {
        engine::log("json parse error %d", static_cast<int>(doc.GetParseError()));
        if (callback) callback(HTTP_JSON_PARSE_ERROR, empty);
    } else if (!doc.IsObject() && !doc.IsArray()) {
        engine::log("invalid json object");
        // Valid JSON with a bare value at the top, such as 42 or "ok", lands here.
        if (callback) callback(HTTP_JSON_INVALID_OBJECT, empty);
    } else if (callback) {
        // The document is local to this function, so a callback that needs values later must take
        // its own copy.
        callback(200, doc);
    }
}

void CCEDirector::httpGetJson(const std::string& path, const HttpFields& fields, HttpJsonCallback callback,
                              void* target, bool cache) {
    // Caching works on the raw reply below this layer, so a cached body is parsed again, and its
    // status handler runs again, on every hit.
    httpGet(
        path, fields,
        [this, cb = std::move(callback)](engine::HttpClient*, engine::HttpResponse* r) {
            handleJsonReply(r, cb, true);
        },
        target, cache);
}

void CCEDirector::httpGetJson(const std::string& path, HttpJsonCallback callback, void* target, bool cache) {
    httpGetJson(path, HttpFields(), std::move(callback), target, cache);
}

void CCEDirector::httpPostGetJson(const std::string& path, const HttpFields& fields,
                                  HttpJsonCallback callback, void* target) {
    httpPost(
        path, fields,
        [this, cb = std::move(callback)](engine::HttpClient*, engine::HttpResponse* r) {
            handleJsonReply(r, cb, false);
        },
        target);
}

void CCEDirector::httpPostGetJson(const std::string& path, HttpJsonCallback callback, void* target) {
    httpPostGetJson(path, HttpFields(), std::move(callback), target);
}

void CCEDirector::httpPutGetJson(const std::string& path, const HttpFields& fields, HttpJsonCallback callback,
                                 void* target) {
    httpPut(
        path, fields,
        [this, cb = std::move(callback)](engine::HttpClient*, engine::HttpResponse* r) {
            handleJsonReply(r, cb, false);
        },
        target);
}

void CCEDirector::cancelHttpRequest(void* target) {
    // Removes every entry of the target, one per running request. The transfers themselves go on;
    // their replies are dropped in finishing.
    m_httpTargets.erase(std::remove(m_httpTargets.begin(), m_httpTargets.end(), target), m_httpTargets.end());
}

void CCEDirector::setHttpStatusCallback(int status, HttpStatusCallback callback) {
    if (callback)
        m_statusCallbacks[status] = std::move(callback);
    else
        m_statusCallbacks.erase(status);
}

// ---- downloads

std::string CCEDirector::downloadCacheName(const std::string& address) {
    std::string name = engine::base64::encode(address);
    // A "/" would be read as a directory separator. Base64 makes 4 characters from 3 bytes, so
    // with padding an address of 189 bytes gives 252 characters and fits, while 190 bytes give 256
    // and take the fallback. An empty address takes it too.
    if (!name.empty() && name.find('/') == std::string::npos && name.size() <= kMaxFileName) return name;
    // "-" is outside the Base64 alphabet, so a fallback never meets a Base64 name.
    char buf[40];
    // Two hashes with different bases give 32 hex digits; with "dl-" and the closing zero that is
    // 36 bytes of the 40. The name depends on the address alone, so a later run finds the same
    // file.
    std::snprintf(buf, sizeof buf, "dl-%016llx%016llx",
                  static_cast<unsigned long long>(fnv1a(address, 14695981039346656037ull)),
                  static_cast<unsigned long long>(fnv1a(address, 0x6c62272e07bb0142ull)));
    return buf;
}

std::string CCEDirector::downloadAddress(const std::string& address) const {
    return isAbsoluteHttp(address) ? address : m_host + address;
}

// Answers from the local file if it exists; otherwise the caller becomes a waiter on a transfer,
// either one already running to that path or a new one. Completion goes through finishDownload,
// which calls the waiters.
void CCEDirector::downloadFile(const std::string& address, DownloadFileCallback callback) {
    std::string url = downloadAddress(address);
    // The name comes from the address as given, not from url, so a relative address keeps its file
    // when m_host changes.
    std::string path = engine::FileUtils::getInstance()->getWritablePath() + downloadCacheName(address);
    if (engine::FileUtils::getInstance()->isFileExist(path)) {
        if (callback) callback(path);
        return;
    }
    engine::log("downloadfile  save to  %s ", path.c_str());
    auto waiter = std::make_unique<DownloadWaiter>();
    waiter->callback = std::move(callback);
    // Taken before the waiter is moved away; the address stays the same and serves as the caller's
    // identity.
    DownloadWaiter* task = waiter.get();
    auto running = m_activeDownloads.find(path);
    if (running != m_activeDownloads.end()) {
        // The same file is on its way: wait for that transfer.
        running->second->waiters.push_back(std::move(waiter));
    } else {
        auto* active = new ActiveDownload();
        // Shares its counter with the ids of downloadData; the first number handed out is 1.
        active->generation = ++m_downloadSerial;
        active->waiters.push_back(std::move(waiter));
        active->downloader = std::make_unique<engine::Downloader>(downloaderHints());
        engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
        unsigned long generation = active->generation;
        // Captures the path and generation instead of the ActiveDownload, which may be gone by
        // then. finishDownload deletes the transfer together with its Downloader, so the work is
        // passed to the scheduler rather than done inside the Downloader's own callback.
        active->downloader->onFileTaskSuccess = [scheduler, path, generation](const engine::DownloadTask&) {
            scheduler->performFunctionInMainThread(
                [path, generation] { CCEDirector::getInstance()->finishDownload(path, generation, true); });
        };
        active->downloader->onTaskError = [scheduler, path, generation](const engine::DownloadTask&, int code,
                                                                        int, const std::string& message) {
            engine::log("downloadData onTaskError %d %s", code, message.c_str());
            scheduler->performFunctionInMainThread(
                [path, generation] { CCEDirector::getInstance()->finishDownload(path, generation, false); });
        };
        // Listed before the transfer starts, so that its completion finds the entry.
        m_activeDownloads[path] = active;
        active->downloader->createDownloadFileTask(url, path);
    }
    m_downloadTasks.push_back(task);
    engine::log("create task %p", static_cast<void*>(task));
}

// Ends one transfer. An unknown path or another generation means it was already finished, and
// nothing happens.
void CCEDirector::finishDownload(const std::string& path, unsigned long generation, bool ok) {
    auto it = m_activeDownloads.find(path);
    if (it == m_activeDownloads.end() || it->second->generation != generation) return;
    std::unique_ptr<ActiveDownload> active(it->second);
    // Taken out of the map before any callback runs, so a callback may call downloadFile for the
    // same path without joining a finished transfer.
    m_activeDownloads.erase(it);
    for (auto& waiter : active->waiters) {
        void* task = waiter.get();
        // Checked waiter by waiter: if the first callback calls clearDownloadTasks, the remaining
        // waiters are no longer live and are skipped.
        bool live = VectorUtil::contains(m_downloadTasks, task);
        // Done after a failure too, since a later waiter could get the same address and would
        // match an entry left behind.
        m_downloadTasks.erase(std::remove(m_downloadTasks.begin(), m_downloadTasks.end(), task),
                              m_downloadTasks.end());
        if (!ok) continue;
        if (!live) {
            engine::log("download task invalid %p", task);
            continue;
        }
        engine::log("download file success %p", task);
        if (waiter->callback) waiter->callback(path);
    }
}

void CCEDirector::clearDownloadTasks() {
    // The transfers stay in m_activeDownloads and still write their files. A downloadFile call for
    // the same path joins the running transfer with a new task, which is live.
    m_downloadTasks.clear();
}

// With w=100, h=50 and an image of 200.5 x 100, truncating gives 200 x 100 and a scale of 0.5 on
// both axes. On false, scale is left unchanged.
bool CCEDirector::downloadSpriteScale(float w, float h, engine::Size imageSize, bool truncateImage,
                                      engine::Vec2* scale) {
    float iw = truncateImage ? std::trunc(imageSize.width) : imageSize.width;
    float ih = truncateImage ? std::trunc(imageSize.height) : imageSize.height;
    // Written as a negated comparison so that NaN is refused along with zero and negative sides. A
    // side of 0.5 counts as zero once truncated.
    if (!(iw > 0) || !(ih > 0)) return false;
    *scale = engine::Vec2(w / iw, h / ih);
    return true;
}

void CCEDirector::downloadSprite(const std::string& address, engine::Sprite* sprite) {
    if (!sprite) return;
    const engine::Size& size = sprite->getContentSize();
    // The size is taken now, before the new texture can change it: a sprite of 100.7 x 50.2 is
    // shown at 100 x 50.
    downloadSpriteAt(address, sprite, std::trunc(size.width), std::trunc(size.height), false);
}

void CCEDirector::downloadSprite(const std::string& address, engine::Sprite* sprite, engine::Size size) {
    if (!sprite) return;
    downloadSpriteAt(address, sprite, size.width, size.height, true);
}

void CCEDirector::downloadSpriteAt(const std::string& address, engine::Sprite* sprite, float w, float h,
                                   bool truncateImage) {
    // The download may outlast the sprite, so the callback holds a weak reference and does nothing
    // when the sprite is gone.
    engine::WeakRef<engine::Sprite> weak(sprite);
    downloadFile(address, [weak, w, h, truncateImage](const std::string& path) {
        engine::Sprite* target = weak.get();
        if (!target) return;
        engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(path);
        engine::Vec2 scale;
        // The image is checked before the sprite is touched, so an unusable one changes neither
        // its texture nor its scale.
        if (!texture || !downloadSpriteScale(w, h, texture->getContentSize(), truncateImage, &scale)) {
            engine::log("downloadSprite unusable image %s", path.c_str());
            return;
        }
        if (!target->setTexture(path)) return;
        // Computed again from the sprite's own content size after the change. If that size is
        // unusable, scale keeps the value from the first check.
        downloadSpriteScale(w, h, target->getContentSize(), truncateImage, &scale);
        target->setScaleX(scale.x);
        target->setScaleY(scale.y);
    });
}

// Fetches into memory under an id of its own, with no file and no sharing: two calls for one
// address make two transfers.
void CCEDirector::downloadData(const std::string& address, DownloadDataCallback callback) {
    std::string url = downloadAddress(address);
    engine::log("downloadData %s ", url.c_str());
    unsigned long id = ++m_downloadSerial;
    auto* active = new ActiveDataDownload();
    active->callback = std::move(callback);
    active->downloader = std::make_unique<engine::Downloader>(downloaderHints());
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    active->downloader->onTaskProgress = [](const engine::DownloadTask&, int64_t, int64_t total, int64_t) {
        engine::log("downloadData onTaskProgress %d", static_cast<int>(total));
    };
    active->downloader->onDataTaskSuccess = [scheduler, id](const engine::DownloadTask&,
                                                            std::vector<unsigned char>& data) {
        // The bytes are moved into the closure and on to finishDataDownload without copying;
        // moving them out again needs the lambda to be mutable.
        scheduler->performFunctionInMainThread([id, bytes = std::move(data)]() mutable {
            CCEDirector::getInstance()->finishDataDownload(id, true, std::move(bytes));
        });
    };
    active->downloader->onTaskError = [scheduler, id](const engine::DownloadTask&, int, int,
                                                      const std::string&) {
        engine::log("downloadData onTaskError");
        scheduler->performFunctionInMainThread(
            [id] { CCEDirector::getInstance()->finishDataDownload(id, false, {}); });
    };
    m_activeDataDownloads[id] = active;
    active->downloader->createDownloadDataTask(url);
}

// Erases the entry before the callback, so a second completion for the id finds nothing. After a
// failure the entry is freed and the callback is not called.
void CCEDirector::finishDataDownload(unsigned long id, bool ok, std::vector<unsigned char> data) {
    auto it = m_activeDataDownloads.find(id);
    if (it == m_activeDataDownloads.end()) return;
    std::unique_ptr<ActiveDataDownload> active(it->second);
    m_activeDataDownloads.erase(it);
    if (ok && active->callback) active->callback(data);
}

// ---- JSON WebSocket connections

engine::WebSocket* CCEDirector::initWebsocket(const std::string& address,
                                              WebSocketStateCallback stateCallback,
                                              WebSocketMessageCallback messageCallback) {
    std::string url = startsWith(address, "ws://") ? address : m_webSocketHost + address;
    auto* ws = new engine::WebSocket();
    m_openedWebSockets.push_back(ws);  // holds the creation reference
    auto* record = new WebSocketCallback();
    record->stateCallback = std::move(stateCallback);
    record->messageCallback = std::move(messageCallback);
    dropWebSocketRecord(ws);
    // Recorded before init, so that events raised while connecting already find their callbacks.
    m_webSockets[ws] = record;
    // A failed init is logged and the socket is still returned, so a non-null result does not mean
    // a connection; the state callback reports that.
    if (!ws->init(*this, url, nullptr, engine::HttpClient::getInstance()->getSSLVerification()))
        engine::log("init websocket error");
    return ws;
}

// Every socket event passes through here first. The record may be deleted by dropWebSocketRecord,
// so callers must not use the pointer after running user code.
WebSocketCallback* CCEDirector::webSocketRecord(engine::WebSocket* ws) {
    auto it = m_webSockets.find(ws);
    if (it == m_webSockets.end()) return nullptr;
    if (ws->isClosedLocally()) {
        // The user closed it: nothing more reaches its callbacks.
        dropWebSocketRecord(ws);
        return nullptr;
    }
    return it->second;
}

void CCEDirector::dropWebSocketRecord(engine::WebSocket* ws) {
    auto it = m_webSockets.find(ws);
    if (it == m_webSockets.end()) return;
    delete it->second;
    m_webSockets.erase(it);
}

void CCEDirector::onOpen(engine::WebSocket* ws) {
    WebSocketCallback* record = webSocketRecord(ws);
    if (!record) return;
    record->state = WEBSOCKET_OPEN;
    // Copied so that the function stays alive even if it causes its own record to be dropped while
    // it runs.
    WebSocketStateCallback cb = record->stateCallback;
    if (cb) cb(WEBSOCKET_OPEN, ws);
}

void CCEDirector::onError(engine::WebSocket* ws, const engine::WebSocket::ErrorCode&) {
    WebSocketCallback* record = webSocketRecord(ws);
    if (!record) return;
    // The record stays after an error, so a close that follows is still reported.
    record->state = WEBSOCKET_ERROR;
    WebSocketStateCallback cb = record->stateCallback;
    if (cb) cb(WEBSOCKET_ERROR, ws);
}

void CCEDirector::onClose(engine::WebSocket* ws) {
    WebSocketCallback* record = webSocketRecord(ws);
    if (!record) return;
    // Must be copied before the drop, which deletes the record that holds it.
    WebSocketStateCallback cb = record->stateCallback;
    dropWebSocketRecord(ws);  // the last notification of this socket
    if (cb) cb(WEBSOCKET_CLOSED, ws);
}

void CCEDirector::onMessage(engine::WebSocket* ws, const engine::WebSocket::Data& data) {
    WebSocketCallback* record = webSocketRecord(ws);
    // Without a message callback the text is not parsed, so the state callback hears nothing about
    // bad JSON either.
    if (!record || !record->messageCallback) return;
    // The text ends at the first zero byte, and never past the message.
    std::string text(data.bytes, strnlen(data.bytes, data.len));
    engine::log("\nwebsocket == %s", text.c_str());
    WebSocketStateCallback stateCb = record->stateCallback;
    WebSocketMessageCallback messageCb = record->messageCallback;
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    if (doc.HasParseError()) {
        engine::log("json parse error %d", static_cast<int>(doc.GetParseError()));
        if (stateCb) stateCb(WEBSOCKET_INVALID_JSON, ws);
    } else if (doc.IsObject()) {
        // The document lives only until this function returns; the callback must copy what it
        // keeps.
        messageCb(doc);
    } else {
        // Only an object is accepted here, while HTTP replies may also be arrays: the message [1]
        // is reported as WEBSOCKET_INVALID_OBJECT.
        engine::log("invalid json object");
        if (stateCb) stateCb(WEBSOCKET_INVALID_OBJECT, ws);
    }
}

}  // namespace cce
