/*
 * Formats printf-style messages into single lines and passes them to standard error and to
 * registered sinks. Both logging functions funnel into emit; one mutex guards the sink table, the
 * id counter and the stderr switch. LogCapture is itself such a sink, collecting lines under a
 * second mutex of its own.
 */
#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>

namespace engine {

namespace {
std::mutex g_mutex;
// A function-local static is built on first use, so sinks can be added even during static
// initialisation of another source file.
std::map<int, LogSink>& sinks() {
    static std::map<int, LogSink> s;
    return s;
}
int g_nextId = 1;
bool g_stderr = true;

void emit(const char* tag, const char* fmt, va_list ap) {
    // Longer messages are cut to 4095 characters plus the terminator.
    char buf[4096];
    vsnprintf(buf, sizeof buf, fmt, ap);
    // Trailing newlines are dropped because the stderr output adds its own: "a\n\n" is logged as
    // "a".
    std::string line(buf);
    while (!line.empty() && line.back() == '\n') line.pop_back();
    // Sinks run from a copy, outside the lock, so a sink can itself log or add and remove sinks
    // without deadlocking on the non-recursive mutex. They are called in order of id.
    std::map<int, LogSink> copy;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_stderr) fprintf(stderr, "%s: %s\n", tag, line.c_str());
        copy = sinks();
    }
    for (auto& kv : copy) kv.second(tag, line);
}
}  // namespace

void log(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    emit("engine", fmt, ap);
    va_end(ap);
}

void logTag(const char* tag, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    emit(tag, fmt, ap);
    va_end(ap);
}

int addLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(g_mutex);
    int id = g_nextId++;
    sinks()[id] = std::move(sink);
    return id;
}

void removeLogSink(int id) {
    std::lock_guard<std::mutex> lock(g_mutex);
    sinks().erase(id);
}

void setLogToStderr(bool on) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_stderr = on;
}

struct LogCapture::Impl {
    mutable std::mutex m;
    std::vector<std::string> lines;
};

LogCapture::LogCapture() : impl_(new Impl) {
    Impl* impl = impl_;
    id_ = addLogSink([impl](const std::string&, const std::string& line) {
        std::lock_guard<std::mutex> lock(impl->m);
        impl->lines.push_back(line);
    });
}

LogCapture::~LogCapture() {
    removeLogSink(id_);
    delete impl_;
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(impl_->m);
    return impl_->lines;
}

bool LogCapture::contains(const std::string& text) const {
    // Searches a snapshot, so the capture's lock is not held during the comparison.
    for (auto& l : lines())
        if (l.find(text) != std::string::npos) return true;
    return false;
}

bool LogCapture::hasLine(const std::string& line) const {
    for (auto& l : lines())
        if (l == line) return true;
    return false;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->lines.clear();
}

}  // namespace engine
