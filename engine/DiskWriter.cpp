#include "engine/DiskWriter.h"

#include <pthread.h>

#include <cstdlib>
#include <new>

#include "engine/FileUtils.h"

namespace engine {

namespace {
DiskWriter* g_writer = nullptr;
}  // namespace

DiskWriter* DiskWriter::getInstance() {
    static DiskWriter* writer = [] {
        g_writer = new DiskWriter();  // never destroyed: its thread may outlive static destruction
        // A forked child has no writer thread: its first write starts one of its own.
        pthread_atfork(nullptr, nullptr, [] { g_writer->afterFork(); });
        std::atexit([] { g_writer->drain(); });
        return g_writer;
    }();
    return writer;
}

void DiskWriter::afterFork() {
    // The parent's thread and whatever it held are gone in the child.
    new (&mutex_) std::mutex();
    new (&wake_) std::condition_variable();
    new (&idle_) std::condition_variable();
    new (&thread_) std::thread();
    running_ = 0;
    started_ = false;
}

void DiskWriter::startLocked() {
    if (started_) return;
    started_ = true;
    thread_ = std::thread([this] { run(); });
    thread_.detach();
}

void DiskWriter::write(const std::string& fullPath, Clock::duration delay, Source source, Done done,
                       unsigned mode) {
    const Clock::time_point due = Clock::now() + delay;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = waiting_.find(fullPath);
    if (it == waiting_.end()) {
        waiting_[fullPath] = Job{due, std::move(source), std::move(done), mode};
    } else {
        Job& job = it->second;
        if (due < job.due) job.due = due;
        job.source = std::move(source);
        job.done = std::move(done);
        job.mode = mode;
    }
    startLocked();
    wake_.notify_one();
}

void DiskWriter::drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (waiting_.empty() && running_ == 0) return;
    const Clock::time_point now = Clock::now();
    for (auto& entry : waiting_) {
        if (entry.second.due > now) entry.second.due = now;
    }
    startLocked();
    wake_.notify_one();
    idle_.wait(lock, [this] { return waiting_.empty() && running_ == 0; });
}

void DiskWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (waiting_.empty()) {
            wake_.wait(lock);
            continue;
        }
        auto next = waiting_.begin();
        for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
            if (it->second.due < next->second.due) next = it;
        }
        if (next->second.due > Clock::now()) {
            wake_.wait_until(lock, next->second.due);
            continue;
        }
        const std::string path = next->first;
        Job job = std::move(next->second);
        waiting_.erase(next);
        ++running_;
        lock.unlock();
        std::string contents;
        if (job.source && job.source(contents)) {
            bool written = FileUtils::replaceFile(path, contents, job.mode);
            if (job.done) job.done(written);
        }
        lock.lock();
        --running_;
        if (waiting_.empty() && running_ == 0) idle_.notify_all();
    }
}

}  // namespace engine
