/*
 * Downloads each task on a thread of its own through libcurl. start() copies the callbacks and the
 * task for the thread, and Impl::run() makes the transfer, sorts out the result and reports it.
 * The threads share ownership of Impl, which holds the cancel flag, so it outlives a Downloader
 * destroyed from a callback. The destructor sets that flag, the progress function sees it and
 * stops the transfer, and the other threads are joined.
 */
#include "engine/Downloader.h"

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/CurlSupport.h"

namespace engine {

namespace {

const char kTemporaryPrefix[] = ".download-";

// Copies of the downloader's callbacks, so that a worker doesn't read members the owner may change
// or destroy.
struct Callbacks {
    decltype(Downloader::onTaskProgress) progress;
    decltype(Downloader::onDataTaskSuccess) dataSuccess;
    decltype(Downloader::onFileTaskSuccess) fileSuccess;
    decltype(Downloader::onTaskError) error;
};

// State of one transfer, handed to both libcurl callbacks. It lives on the stack of run(), and
// file stays null for a task to memory.
struct Transfer {
    std::atomic<bool>* cancelled;
    const DownloadTask* task;
    const Callbacks* cb;
    FILE* file = nullptr;
    std::vector<unsigned char> data;
    bool writeFailed = false;
    curl_off_t lastReported = 0;
};

size_t onWrite(char* ptr, size_t size, size_t nmemb, void* userdata) {
    auto* t = static_cast<Transfer*>(userdata);
    size_t n = size * nmemb;
    if (t->file) {
        if (fwrite(ptr, 1, n, t->file) != n) {
            // A return value below n makes libcurl stop with an error; the flag lets run() report
            // it as a file error rather than a transfer error.
            t->writeFailed = true;
            return 0;
        }
    } else {
        t->data.insert(t->data.end(), ptr, ptr + n);
    }
    return n;
}

int onProgress(void* clientp, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(clientp);
    // A nonzero result makes libcurl abort the transfer. It calls this function also while no data
    // arrives, so a stalled download notices the cancel too.
    if (t->cancelled->load()) return 1;
    // libcurl may call repeatedly with the same count, which is not reported. With 1000 bytes
    // reported and 1500 now, the callback gets 500 received and 1500 in total.
    if (dlnow != t->lastReported && t->cb->progress) {
        t->cb->progress(*t->task, dlnow - t->lastReported, dlnow, dltotal);
        t->lastReported = dlnow;
    }
    return 0;
}

// "a/b.bin" gives "a", "/b.bin" gives "/" and "b.bin" gives ".".
std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

// Temporary files of running tasks match as well, so call it while no file task is writing to this
// directory.
void Downloader::removeTemporaryFiles(const std::string& directory) {
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return;
    const std::string base = directory.empty() || directory.back() == '/' ? directory : directory + "/";
    // sizeof counts the closing null character, hence the minus one: 10 characters of prefix, so
    // names of 16 match.
    const size_t prefix = sizeof kTemporaryPrefix - 1;
    while (dirent* e = ::readdir(dir)) {
        // mkstemp names: the prefix and six more characters.
        if (std::strncmp(e->d_name, kTemporaryPrefix, prefix) == 0 && std::strlen(e->d_name) == prefix + 6)
            ::unlink((base + e->d_name).c_str());
    }
    ::closedir(dir);
}

struct Downloader::Impl {
    DownloaderHints hints;
    std::atomic<bool> cancelled{false};
    std::mutex m;
    std::vector<std::thread> threads;

    void run(const DownloadTask& task, const Callbacks& cb) {
        // Errors are dropped once the downloader is cancelled.
        auto fail = [&](int code, int internal, const std::string& text) {
            if (!cancelled.load() && cb.error) cb.error(task, code, internal, text);
        };
        if (task.requestURL.empty()) return fail(kInvalidParams, 0, "no address");
        Transfer t;
        t.cancelled = &cancelled;
        t.task = &task;
        t.cb = &cb;
        std::string tmp;
        if (!task.storagePath.empty()) {
            // The same directory as the target, because rename cannot move a file between file
            // systems.
            std::string tmpl = directoryOf(task.storagePath) + "/" + kTemporaryPrefix + "XXXXXX";
            // mkstemp writes the chosen name into its argument, so it needs a writable,
            // null-terminated buffer.
            std::vector<char> buf(tmpl.begin(), tmpl.end());
            buf.push_back('\0');
            int fd = mkstemp(buf.data());
            if (fd < 0) return fail(kFileOpFailed, errno, "cannot create the temporary file");
            tmp = buf.data();
            t.file = fdopen(fd, "wb");
            if (!t.file) {
                ::close(fd);
                ::remove(tmp.c_str());
                return fail(kFileOpFailed, errno, "cannot open the temporary file");
            }
        }
        CURL* h = curl_easy_init();
        char errbuf[CURL_ERROR_SIZE] = {0};
        curlsupport::applyCommonOptions(h, hints.caFile);
        curl_easy_setopt(h, CURLOPT_URL, task.requestURL.c_str());
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(hints.connectTimeoutSeconds));
        // Together with the next option this aborts a transfer that stays below one byte per
        // second for readTimeoutSeconds, rather than limiting its whole duration.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(hints.readTimeoutSeconds));
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onWrite);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
        // libcurl calls no progress function unless this is switched off, and cancelling depends
        // on that function.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &onProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
        CURLcode rc = curl_easy_perform(h);
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(h);

        bool closedOk = true;
        // fclose writes out what is still buffered, so a full disk may show only here. It must
        // come before the rename.
        if (t.file) closedOk = fclose(t.file) == 0;
        auto dropTmp = [&] {
            if (!tmp.empty()) ::remove(tmp.c_str());
        };
        if (cancelled.load()) return dropTmp();
        // Tested before rc, because a failed write makes rc an error too and would be reported as
        // a transfer failure.
        if (t.writeFailed || !closedOk) {
            dropTmp();
            return fail(kFileOpFailed, 0, "cannot write the file");
        }
        if (rc != CURLE_OK) {
            dropTmp();
            return fail(kTransferFailed, rc, errbuf[0] ? errbuf : curl_easy_strerror(rc));
        }
        // libcurl counts a 404 with a body as a success, so the status is tested here and the body
        // received is dropped.
        if (status < 200 || status > 299) {
            dropTmp();
            return fail(kHttpStatus, static_cast<int>(status), "HTTP status " + std::to_string(status));
        }
        if (!tmp.empty()) {
            // Replaces an existing target in one step; until then the old file stays untouched.
            if (::rename(tmp.c_str(), task.storagePath.c_str()) != 0) {
                dropTmp();
                return fail(kFileOpFailed, errno, "cannot rename the file");
            }
            if (!cancelled.load() && cb.fileSuccess) cb.fileSuccess(task);
        } else if (!cancelled.load() && cb.dataSuccess) {
            cb.dataSuccess(task, t.data);
        }
    }
};

Downloader::Downloader(const DownloaderHints& hints) : impl_(std::make_shared<Impl>()) {
    curlsupport::globalInit();
    impl_->hints = hints;
}

Downloader::~Downloader() {
    impl_->cancelled = true;
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(impl_->m);
        // The handles are taken out under the lock but joined without it, so the mutex isn't held
        // during the wait.
        threads.swap(impl_->threads);
    }
    for (auto& t : threads) {
        // A thread cannot join itself. When a callback destroys the downloader, its thread is
        // detached and finishes on its own share of Impl.
        if (t.get_id() == std::this_thread::get_id())
            t.detach();
        else
            t.join();
    }
}

std::shared_ptr<const DownloadTask> Downloader::createDownloadDataTask(const std::string& url,
                                                                       const std::string& identifier) {
    return start(DownloadTask{identifier, url, ""});
}

std::shared_ptr<const DownloadTask> Downloader::createDownloadFileTask(const std::string& url,
                                                                       const std::string& storagePath,
                                                                       const std::string& identifier) {
    // run() takes an empty path to mean a task to memory, so it is refused here.
    if (storagePath.empty()) return nullptr;
    return start(DownloadTask{identifier, url, storagePath});
}

std::shared_ptr<const DownloadTask> Downloader::start(DownloadTask task) {
    auto shared = std::make_shared<const DownloadTask>(std::move(task));
    Callbacks cb{onTaskProgress, onDataTaskSuccess, onFileTaskSuccess, onTaskError};
    std::shared_ptr<Impl> impl = impl_;
    std::lock_guard<std::mutex> lock(impl_->m);
    // The worker starts at once, so a callback may run before the caller has the returned task.
    impl_->threads.emplace_back([impl, shared, cb] { impl->run(*shared, cb); });
    return shared;
}

}  // namespace engine
