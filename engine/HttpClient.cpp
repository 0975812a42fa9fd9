#include "engine/HttpClient.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/CurlSupport.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"

namespace engine {

HttpResponse::HttpResponse(HttpRequest* request) : request_(request) {
    if (request_) request_->retain();
}

HttpResponse::~HttpResponse() {
    if (request_) request_->release();
}

namespace {

constexpr size_t kMaxWorkers = 8;
const char* const kDefaultCookieFile = "cookieFile.txt";

// Everything a worker needs, copied on the main thread when the request is sent.
struct Job {
    HttpRequest* request = nullptr;  // retained; touched again only on the main thread
    HttpRequest::Type type = HttpRequest::Type::GET;
    std::string url;
    std::vector<char> body;
    std::vector<std::string> headers;
    std::string cookieFile;
    std::string caFile;
    long connectTimeout = 0;
    long readTimeout = 0;
    Scheduler* scheduler = nullptr;
};

struct Result {
    bool succeed = false;
    // Still this value when perform() gives up before a transfer starts.
    long code = kHttpNoReply;
    std::vector<char> data;
    std::vector<char> header;
    std::string error;
};

// Used for both body and headers. libcurl aborts the transfer if the returned count differs from
// the bytes offered.
size_t appendTo(char* ptr, size_t size, size_t nmemb, void* userdata) {
    auto* out = static_cast<std::vector<char>*>(userdata);
    out->insert(out->end(), ptr, ptr + size * nmemb);
    return size * nmemb;
}

}  // namespace

struct HttpClient::Impl {
    // Settings: main thread only.
    bool cookies = false;
    std::string cookieFile;  // empty: the default file in the writable directory
    std::string caFile;
    int connectTimeout = 30;
    int readTimeout = 60;

    // Guards queue, idle and stopping.
    std::mutex m;
    std::condition_variable cv;
    std::deque<Job> queue;
    std::vector<std::thread> workers;
    // Workers free to take a job. send() counts a new worker before its thread runs, and a worker
    // leaves the count in the same locked step that takes a job.
    size_t idle = 0;
    bool stopping = false;
    // Atomic because it is read without the mutex, by progress callbacks on workers and by posted
    // replies.
    std::atomic<bool> alive{true};

    // The cookies of every transfer live in the share; the jar file is only read when its name
    // changes and is rewritten whole (FileUtils::replaceFile) when the cookies changed.
    CURLSH* share = nullptr;
    std::mutex shareLocks[CURL_LOCK_DATA_LAST];
    std::mutex jarMutex;
    std::string jarFile;  // the file the share was loaded from
    std::string jarText;  // the cookies as that file holds them

    Impl() {
        curlsupport::globalInit();
        share = curl_share_init();
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Impl::lockShare);
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Impl::unlockShare);
        curl_share_setopt(share, CURLSHOPT_USERDATA, this);
    }
    // perform() and loadCookies() clean up their handles before returning, so no handle is still
    // attached to the share when the last owner lets go.
    ~Impl() { curl_share_cleanup(share); }

    static void lockShare(CURL*, curl_lock_data data, curl_lock_access, void* userptr) {
        static_cast<Impl*>(userptr)->shareLocks[data].lock();
    }
    static void unlockShare(CURL*, curl_lock_data data, void* userptr) {
        static_cast<Impl*>(userptr)->shareLocks[data].unlock();
    }
    // A non-zero result makes libcurl abort the transfer. This lets the client's destructor
    // interrupt running requests instead of waiting for their time-outs.
    static int onProgress(void* clientp, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Impl*>(clientp)->alive.load() ? 0 : 1;
    }

    // The share's cookies in the cookie-file format (session cookies included).
    static std::string jarTextOf(CURL* h) {
        std::string text = "# Netscape HTTP Cookie File\n";
        curl_slist* cookies = nullptr;
        if (curl_easy_getinfo(h, CURLINFO_COOKIELIST, &cookies) != CURLE_OK) return text;
        for (curl_slist* c = cookies; c; c = c->next) text.append(c->data).append("\n");
        curl_slist_free_all(cookies);
        return text;
    }

    // Loads the cookie file into the share when the file changed (a new writable dir).
    void loadCookies(const std::string& file) {
        std::lock_guard<std::mutex> lock(jarMutex);
        if (file == jarFile) return;
        CURL* h = curl_easy_init();
        curl_easy_setopt(h, CURLOPT_SHARE, share);
        curl_easy_setopt(h, CURLOPT_COOKIELIST, "ALL");
        curl_easy_setopt(h, CURLOPT_COOKIEFILE, file.c_str());
        curl_easy_setopt(h, CURLOPT_COOKIELIST, "RELOAD");
        jarText = jarTextOf(h);
        curl_easy_cleanup(h);
        jarFile = file;
    }

    // Writes the share's cookies when they differ from the file's. The file is replaced whole
    // or not at all: a failed write keeps the earlier file, and the next transfer tries again.
    void saveCookies(CURL* h, const std::string& file) {
        std::lock_guard<std::mutex> lock(jarMutex);
        if (file != jarFile) return;  // the share holds another file's cookies now
        std::string text = jarTextOf(h);
        if (text == jarText) return;
        // It holds the session: only the user may read it.
        if (FileUtils::replaceFile(file, text, 0600))
            jarText = std::move(text);
        else
            logTag("http", "cannot write %s", file.c_str());
    }

    Result perform(const Job& job) {
        Result r;
        CURL* h = curl_easy_init();
        if (!h) {
            r.error = "cannot create a transfer";
            return r;
        }
        char errbuf[CURL_ERROR_SIZE] = {0};
        curlsupport::applyCommonOptions(h, job.caFile);
        curl_easy_setopt(h, CURLOPT_URL, job.url.c_str());
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, job.connectTimeout);
        // Read time-out: give up when no byte arrived for that long.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, job.readTimeout);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &appendTo);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &r.data);
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &appendTo);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &r.header);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Impl::onProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
        curl_slist* headers = nullptr;
        for (const auto& line : job.headers) headers = curl_slist_append(headers, line.c_str());
        if (headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
        static const char kEmpty[] = "";
        const char* body = job.body.empty() ? kEmpty : job.body.data();
        switch (job.type) {
            case HttpRequest::Type::GET:
                curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
                break;
            case HttpRequest::Type::POST:
                curl_easy_setopt(h, CURLOPT_POST, 1L);
                curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
                curl_easy_setopt(h, CURLOPT_POSTFIELDS, body);
                break;
            case HttpRequest::Type::PUT:
                curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "PUT");
                curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
                curl_easy_setopt(h, CURLOPT_POSTFIELDS, body);
                break;
            case HttpRequest::Type::DELETE:
                curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "DELETE");
                break;
        }
        if (!job.cookieFile.empty()) {
            loadCookies(job.cookieFile);
            curl_easy_setopt(h, CURLOPT_SHARE, share);
            // Cookies on, in memory only: libcurl never writes the file itself.
            curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
        }
        CURLcode rc = curl_easy_perform(h);
        // Before the reply is handed over, so its callback finds the cookies on disk.
        if (!job.cookieFile.empty()) saveCookies(h, job.cookieFile);
        if (rc == CURLE_OK) {
            r.succeed = true;
            curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &r.code);
        } else {
            r.code = kHttpNoReply;
            r.error = errbuf[0] ? errbuf : curl_easy_strerror(rc);
            r.data.clear();
        }
        curl_easy_cleanup(h);
        curl_slist_free_all(headers);
        return r;
    }

    // self keeps Impl alive for the thread. client is a plain pointer that the worker only passes
    // on and never dereferences.
    void workerLoop(std::shared_ptr<Impl> self, HttpClient* client) {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(m);
                cv.wait(lock, [&] { return stopping || !queue.empty(); });
                // Checked before the queue, so jobs not yet started are left alone; the destructor
                // has already taken them to release their requests.
                if (stopping) return;
                job = std::move(queue.front());
                queue.pop_front();
                --idle;
            }
            Result r = perform(job);
            if (r.code == kHttpNoReply) logTag("http", "request failed: %s", r.error.c_str());
            HttpRequest* request = job.request;
            // The posted function balances the retain in send() whether or not the client still
            // exists; only the callback is skipped when it is gone.
            job.scheduler->performFunctionInMainThread([self, client, request, r = std::move(r)]() mutable {
                // The check holds for the callback that follows only if the client is destroyed on
                // this same main thread.
                if (self->alive.load()) {
                    auto* response = new HttpResponse(request);
                    response->setSucceed(r.succeed);
                    response->setResponseCode(r.code);
                    response->setResponseData(std::move(r.data));
                    response->setResponseHeader(std::move(r.header));
                    response->setErrorBuffer(r.error);
                    // A copy, so the callback may replace the one stored in the request while it
                    // is running.
                    HttpCallback cb = request->getCallback();
                    if (cb) cb(client, response);
                    // Drops the creator's reference; a callback that wants the response later must
                    // retain it.
                    response->release();
                }
                request->release();
            });
            std::lock_guard<std::mutex> lock(m);
            ++idle;
        }
    }
};

namespace {
HttpClient* g_client = nullptr;
}

HttpClient* HttpClient::getInstance() {
    if (!g_client) g_client = new HttpClient();
    return g_client;
}

void HttpClient::destroyInstance() {
    if (!g_client) return;
    delete g_client;
    g_client = nullptr;
}

HttpClient::HttpClient() : impl_(std::make_shared<Impl>()) {}

// The order matters: clearing alive aborts running transfers, stopping makes woken workers return,
// and only then are the threads joined. The lock is released before joining because a finishing
// worker takes it to update idle. Requests still queued are released without a callback.
HttpClient::~HttpClient() {
    impl_->alive = false;
    std::deque<Job> dropped;
    {
        std::lock_guard<std::mutex> lock(impl_->m);
        impl_->stopping = true;
        dropped.swap(impl_->queue);
    }
    impl_->cv.notify_all();
    for (auto& t : impl_->workers) t.join();
    for (auto& job : dropped) job.request->release();
}

void HttpClient::enableCookies(const char* cookieFile) {
    impl_->cookies = true;
    // Null and an empty name both select the default file.
    impl_->cookieFile = cookieFile ? cookieFile : "";
}

bool HttpClient::isCookiesEnabled() const {
    return impl_->cookies;
}

std::string HttpClient::getCookieFilename() const {
    if (!impl_->cookies) return "";
    if (!impl_->cookieFile.empty()) return impl_->cookieFile;
    return FileUtils::getInstance()->getWritablePath() + kDefaultCookieFile;
}

void HttpClient::setSSLVerification(const std::string& caFile) {
    impl_->caFile = caFile;
}

std::string HttpClient::getSSLVerification() const {
    return impl_->caFile;
}

void HttpClient::setTimeoutForConnect(int seconds) {
    impl_->connectTimeout = seconds;
}
int HttpClient::getTimeoutForConnect() const {
    return impl_->connectTimeout;
}
void HttpClient::setTimeoutForRead(int seconds) {
    impl_->readTimeout = seconds;
}
int HttpClient::getTimeoutForRead() const {
    return impl_->readTimeout;
}

// Settings are read here, so a later change affects only requests sent afterwards. A null request
// is ignored.
void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    request->retain();
    Job job;
    job.request = request;
    job.type = request->getRequestType();
    job.url = request->getUrl();
    job.body = request->getRequestData();
    job.headers = request->getHeaders();
    job.cookieFile = getCookieFilename();
    job.caFile = impl_->caFile;
    // Negative values become zero: libcurl then uses its own connection time-out, and for reading
    // applies no limit.
    job.connectTimeout = impl_->connectTimeout > 0 ? impl_->connectTimeout : 0;
    job.readTimeout = impl_->readTimeout > 0 ? impl_->readTimeout : 0;
    job.scheduler = Director::getInstance()->getScheduler();
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->queue.push_back(std::move(job));
    // Starts a worker only when the queue holds more jobs than there are free workers. The first
    // send has idle 0 and queue 1, so one starts and idle becomes 1; a second send before that
    // worker wakes has queue 2 and starts another. At the limit the job waits in the queue.
    if (impl_->idle < impl_->queue.size() && impl_->workers.size() < kMaxWorkers) {
        ++impl_->idle;
        std::shared_ptr<Impl> self = impl_;
        impl_->workers.emplace_back([self, this] { self->workerLoop(self, this); });
    }
    impl_->cv.notify_one();
}

}  // namespace engine
