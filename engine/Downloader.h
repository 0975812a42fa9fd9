// File downloader on libcurl: one task per download, to a file or to memory. Each task runs on a
// worker thread of its own and reports progress, success and error there (callers hand results
// over to the main thread themselves). A file task writes to a temporary file in the target's
// directory and renames it to the target only after a complete 2xx transfer; a failed task
// leaves no file behind.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct DownloadTask {
    std::string identifier;
    std::string requestURL;
    std::string storagePath;  // empty for a task to memory
};

struct DownloaderHints {
    int connectTimeoutSeconds = 30;
    int readTimeoutSeconds = 30;  // seconds without any data
    std::string caFile;           // "" = the system's store; peers are always verified
};

class Downloader {
  public:
    enum Error {
        kNoError = 0,
        kInvalidParams = -1,
        kFileOpFailed = -2,
        kTransferFailed = -3,  // internal code: the libcurl code
        kHttpStatus = -4,      // internal code: the HTTP status (not 2xx)
        kCancelled = -5,
    };

    explicit Downloader(const DownloaderHints& hints = DownloaderHints());

    // Removes the temporary files of file tasks that never finished (the app was killed) from a
    // directory downloads are stored in.
    static void removeTemporaryFiles(const std::string& directory);
    // Cancels the unfinished tasks; none of their callbacks runs once it returns (when called from
    // a task's own callback, that task finishes quietly).
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // The callbacks are taken when a task is created: set them first.
    std::function<void(const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                       int64_t totalBytesExpected)>
        onTaskProgress;
    std::function<void(const DownloadTask& task, std::vector<unsigned char>& data)> onDataTaskSuccess;
    std::function<void(const DownloadTask& task)> onFileTaskSuccess;
    std::function<void(const DownloadTask& task, int errorCode, int errorCodeInternal,
                       const std::string& errorStr)>
        onTaskError;

    std::shared_ptr<const DownloadTask> createDownloadDataTask(const std::string& url,
                                                               const std::string& identifier = "");
    std::shared_ptr<const DownloadTask> createDownloadFileTask(const std::string& url,
                                                               const std::string& storagePath,
                                                               const std::string& identifier = "");

    struct Impl;

  private:
    std::shared_ptr<const DownloadTask> start(DownloadTask task);
    std::shared_ptr<Impl> impl_;
};

}  // namespace engine
