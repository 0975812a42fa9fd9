// The framework's process-wide service object: scenes by layout path with named transitions,
// dialogs, string tables, music and effects, and (in their own files) JSON over HTTP, downloads
// and JSON WebSocket connections.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"
#include "engine/WebSocket.h"
#include "framework/cce/CCENetwork.h"

namespace engine {
class Node;
class Scene;
class Sprite;
}  // namespace engine

namespace cce {

class CCEReader;

class CCEDirector : public engine::Ref, public engine::WebSocket::Delegate {
  public:
    static CCEDirector* getInstance();

    // ---- layouts (CCEDirectorLoad.cpp)
    // Reads the layout with a new reader, hangs the user data on a node root, creates the declared
    // controllers and starts the automatic animations; null (logged) when the file does not load.
    static engine::Ref* load(engine::Ref* parent, const std::string& layout, void* userData);
    // load, then the root is added to the parent as a plain child; the root when it is a node.
    static engine::Node* addNode(engine::Node* parent, const std::string& layout, void* userData);
    // The controllers load has created; the framework keeps their creation references.
    static size_t getControllerCount();

    // ---- scenes (layouts loaded by path)
    engine::Scene* runScene(const std::string& layout);
    engine::Scene* replaceScene(const std::string& layout, const std::string& transition, float duration);
    engine::Scene* pushScene(const std::string& layout, const std::string& transition, float duration);
    // The named transition around the scene, or the scene itself for any other name.
    engine::Scene* getTransitionScene(const std::string& transition, float duration, engine::Scene* scene);

    // ---- dialogs
    void enableDialogMode(engine::Node* node, engine::Rect rect, bool closeOnOutsideTouch);

    // ---- string tables
    void loadResource(const std::string& name, const std::string& layout);
    std::string getResource(const std::string& name, const std::string& key);
    int getResourceInt(const std::string& name, const std::string& key);

    // ---- sound; stored volumes run 0..100
    void setEffectsVolume(int volume);
    int getEffectsVolume();
    void setMusicVolume(int volume);
    int getMusicVolume();
    void playEffect(const std::string& path, bool loop);
    void playMusic(const std::string& path, bool loop);
    void stopMusic();

    std::string m_host;
    std::string m_webSocketHost;
    int m_musicId = -1;
    std::map<std::string, CCEReader*> m_resources;

    // ---- network members and operations are declared below this line (see CCEDirectorNetwork.cpp)

    // JSON over HTTP. GET paths beginning with "http://" or "https://" are used as they are; every
    // other path, and every POST and PUT path, gets m_host in front. Fields are sent sorted and
    // percent-encoded (GET: as the query; POST/PUT: as the body). A non-null target is recorded
    // in m_httpTargets until its reply comes; replies for a withdrawn target are dropped. Replies arrive on
    // the main thread; a GET whose full address is in the cache is answered before the call returns.
    void httpGet(const std::string& path, const HttpFields& fields, HttpRawCallback callback, void* target,
                 bool cache);
    void httpPost(const std::string& path, const HttpFields& fields, HttpRawCallback callback, void* target);
    void httpPut(const std::string& path, const HttpFields& fields, HttpRawCallback callback, void* target);
    void httpGetJson(const std::string& path, const HttpFields& fields, HttpJsonCallback callback,
                     void* target, bool cache = false);
    void httpGetJson(const std::string& path, HttpJsonCallback callback, void* target, bool cache = false);
    void httpPostGetJson(const std::string& path, const HttpFields& fields, HttpJsonCallback callback,
                         void* target);
    void httpPostGetJson(const std::string& path, HttpJsonCallback callback, void* target);
    void httpPutGetJson(const std::string& path, const HttpFields& fields, HttpJsonCallback callback,
                        void* target);
    // Withdraws every entry of the target.
    void cancelHttpRequest(void* target);
    // Runs before the caller's callback of every JSON reply with that status (null removes it).
    void setHttpStatusCallback(int status, HttpStatusCallback callback);
    // "k=v&..." with sorted, percent-encoded keys and values.
    static std::string encodeFields(const HttpFields& fields);

    // Downloads into the writable directory, reused for ever. The callback runs on the main
    // thread (at once when the file exists) with the local path; a failure calls nothing.
    void downloadFile(const std::string& address, DownloadFileCallback callback);
    void downloadData(const std::string& address, DownloadDataCallback callback);
    // Downloads onto the sprite and scales it to show at its current content size (each side
    // truncated to a whole number), or at the given size (the image's sides truncated instead).
    // An image with a zero side leaves the sprite as it was; a sprite gone by then is not touched.
    void downloadSprite(const std::string& address, engine::Sprite* sprite);
    void downloadSprite(const std::string& address, engine::Sprite* sprite, engine::Size size);
    // The scale that shows an image of imageSize at w x h; false when a side of the image is 0.
    static bool downloadSpriteScale(float w, float h, engine::Size imageSize, bool truncateImage,
                                    engine::Vec2* scale);
    // Empties m_downloadTasks: downloads still running complete without calling back.
    void clearDownloadTasks();
    // The cache file name of an address as the caller gives it (Base64, or a hashed fallback
    // when that would hold "/" or be too long).
    static std::string downloadCacheName(const std::string& address);

    // JSON WebSocket connections: the director is the delegate; the record lives until the
    // socket's close was delivered or the user closed it. The socket stays valid for the process.
    engine::WebSocket* initWebsocket(const std::string& address, WebSocketStateCallback stateCallback,
                                     WebSocketMessageCallback messageCallback);
    void onOpen(engine::WebSocket* ws) override;
    void onMessage(engine::WebSocket* ws, const engine::WebSocket::Data& data) override;
    void onClose(engine::WebSocket* ws) override;
    void onError(engine::WebSocket* ws, const engine::WebSocket::ErrorCode& error) override;

    std::vector<void*> m_httpTargets;
    std::vector<void*> m_downloadTasks;
    std::map<engine::WebSocket*, WebSocketCallback*> m_webSockets;
    std::map<int, HttpStatusCallback> m_statusCallbacks;
    std::map<std::string, std::vector<char>> m_httpCache;

  private:
    CCEDirector();
    void initNetwork();
    std::string httpAddress(const std::string& path, bool absoluteAllowed) const;
    // Records a live request of the target; the callback given back lets it go when the reply
    // comes, and drops the reply of a withdrawn target.
    HttpRawCallback finishing(void* target, HttpRawCallback callback);
    void sendHttp(int type, const std::string& url, const std::string& body, HttpRawCallback callback,
                  void* target);
    void handleJsonReply(engine::HttpResponse* response, const HttpJsonCallback& callback, bool isGet);
    std::string downloadAddress(const std::string& address) const;
    void finishDownload(const std::string& path, unsigned long generation, bool ok);
    void finishDataDownload(unsigned long id, bool ok, std::vector<unsigned char> data);
    void downloadSpriteAt(const std::string& address, engine::Sprite* sprite, float w, float h,
                          bool truncateImage);
    WebSocketCallback* webSocketRecord(engine::WebSocket* ws);
    void dropWebSocketRecord(engine::WebSocket* ws);

    struct DownloadWaiter;
    struct ActiveDownload;
    struct ActiveDataDownload;
    std::map<std::string, ActiveDownload*> m_activeDownloads;            // by local path
    std::map<unsigned long, ActiveDataDownload*> m_activeDataDownloads;  // by id
    unsigned long m_downloadSerial = 0;
    std::vector<engine::WebSocket*> m_openedWebSockets;  // kept alive for the process
};

}  // namespace cce
