// printf-style logging: one line per call to standard error, with a capturing sink for tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logTag(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Receives every line (without tag) as it is logged; thread-safe.
using LogSink = std::function<void(const std::string& tag, const std::string& line)>;
int addLogSink(LogSink sink);
void removeLogSink(int id);
void setLogToStderr(bool on);

// Collects the lines logged while it lives.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines() const;
    bool contains(const std::string& text) const;  // some line contains text
    bool hasLine(const std::string& line) const;   // some line equals line
    void clear();

  private:
    int id_;
    struct Impl;
    Impl* impl_;
};

}  // namespace engine
