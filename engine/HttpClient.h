// HTTP client: requests go out on worker threads (libcurl); every reply comes back on the main
// thread through the scheduler's main-thread queue. Cookies, when enabled, are kept in memory,
// read from a cookie file once and written back (session cookies included) whenever they
// change, by replacing the file whole, so it survives the process and failed writes alike.
// Bodies are never logged.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class HttpClient;
class HttpResponse;

// Status reported for a request that got no complete reply (connection refused, time-out,
// TLS failure, cut-off body, ...). Never a real HTTP status.
constexpr long kHttpNoReply = -1;

using HttpCallback = std::function<void(HttpClient*, HttpResponse*)>;

class HttpRequest : public Ref {
  public:
    enum class Type { GET, POST, PUT, DELETE };

    HttpRequest() = default;

    void setRequestType(Type t) { type_ = t; }
    Type getRequestType() const { return type_; }
    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    void setRequestData(const char* data, size_t len) { data_.assign(data, data + len); }
    const std::vector<char>& getRequestData() const { return data_; }
    // Extra header lines ("Name: value").
    void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
    const std::vector<std::string>& getHeaders() const { return headers_; }
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }
    void setUserData(void* p) { userData_ = p; }
    void* getUserData() const { return userData_; }
    void setResponseCallback(HttpCallback cb) { callback_ = std::move(cb); }
    const HttpCallback& getCallback() const { return callback_; }

  private:
    Type type_ = Type::GET;
    std::string url_;
    std::vector<char> data_;
    std::vector<std::string> headers_;
    std::string tag_;
    void* userData_ = nullptr;
    HttpCallback callback_;
};

class HttpResponse : public Ref {
  public:
    // Retains the request.
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return request_; }
    // True when a complete reply arrived (whatever its status).
    bool isSucceed() const { return succeed_; }
    long getResponseCode() const { return code_; }
    std::vector<char>* getResponseData() { return &data_; }
    std::vector<char>* getResponseHeader() { return &header_; }
    const char* getErrorBuffer() const { return error_.c_str(); }

    void setSucceed(bool v) { succeed_ = v; }
    void setResponseCode(long c) { code_ = c; }
    void setResponseData(std::vector<char> d) { data_ = std::move(d); }
    void setResponseHeader(std::vector<char> h) { header_ = std::move(h); }
    void setErrorBuffer(const std::string& e) { error_ = e; }

  private:
    HttpRequest* request_;
    bool succeed_ = false;
    long code_ = kHttpNoReply;
    std::vector<char> data_;
    std::vector<char> header_;
    std::string error_;
};

class HttpClient {
  public:
    static HttpClient* getInstance();
    // Aborts the requests in flight, joins the workers and drops replies not yet delivered.
    // The next getInstance() makes a fresh client (cookies off until enabled again).
    static void destroyInstance();

    // Turns cookies on. An empty name keeps them in the default file, "cookieFile.txt" in the
    // writable directory as it is when each request is sent.
    void enableCookies(const char* cookieFile);
    bool isCookiesEnabled() const;
    // The cookie file the next request uses ("" when cookies are off).
    std::string getCookieFilename() const;

    // CA bundle the peer is verified against ("" means the system's store). Peers are always
    // verified.
    void setSSLVerification(const std::string& caFile);
    std::string getSSLVerification() const;

    // Seconds to establish the connection; seconds without any data once connected.
    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect() const;
    void setTimeoutForRead(int seconds);
    int getTimeoutForRead() const;

    // Main thread. Retains the request until its callback has run on the main thread.
    void send(HttpRequest* request);
    void sendImmediate(HttpRequest* request) { send(request); }

    struct Impl;

  private:
    HttpClient();
    ~HttpClient();
    std::shared_ptr<Impl> impl_;
};

}  // namespace engine
