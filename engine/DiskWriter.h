// The engine's disk writer: one thread that replaces files whole off the main thread, each with
// FileUtils::replaceFile (a temporary file, synced, renamed over the old one, so a failed write or
// a crash keeps the earlier file whole). Writes of one file coalesce: while one waits, a new
// request for the same file keeps the sooner of the two times, and the contents are taken from
// the request's source when the write starts.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

class DiskWriter {
  public:
    using Clock = std::chrono::steady_clock;
    // On the writer thread, when the write starts: the file's contents; false: nothing to write.
    using Source = std::function<bool(std::string& contents)>;
    // On the writer thread, after a write: whether the file now holds the contents.
    using Done = std::function<void(bool written)>;

    // Lives for the whole process; pending writes are finished at exit.
    static DiskWriter* getInstance();

    // Writes the file within `delay` from now.
    void write(const std::string& fullPath, Clock::duration delay, Source source, Done done = nullptr,
               unsigned mode = 0644);
    // Starts every waiting write now and returns once all of them, and any write under way, are
    // done. For the exit and tests: the game thread never waits for the disk during play.
    void drain();

  private:
    DiskWriter() = default;
    struct Job {
        Clock::time_point due;
        Source source;
        Done done;
        unsigned mode = 0644;
    };
    void startLocked();
    void run();
    void afterFork();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::map<std::string, Job> waiting_;
    int running_ = 0;
    bool started_ = false;
    std::thread thread_;
};

}  // namespace engine
