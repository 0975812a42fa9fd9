// Shared test helpers: a fresh engine state and a private writable directory per test.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// Makes a new empty directory under the system temp dir; removed by the fixture.
std::string makeTempDir(const std::string& prefix);
void removeTree(const std::string& path);
// Steps the frame loop n times with a fixed delta.
void stepFrames(int n, float dt = 1.0f / 60);
// Steps frames until pred() holds or max frames passed; for work delivered by other threads
// (sockets, workers) that arrives through the main-thread queue.
template <class Pred>
bool stepUntil(Pred pred, int maxFrames = 600, float dt = 1.0f / 60);

// Resets the director, the settings store and the search paths, and gives the test a fresh
// writable directory.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    std::string writable_;
};

// A full disk for this process while it lives: files cannot grow past the given size (writes
// beyond it fail as on a full disk).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    unsigned long long saved_ = 0;
};

bool waitBriefly();  // yields the thread ~1 ms; for stepUntil only

template <class Pred>
bool stepUntil(Pred pred, int maxFrames, float dt) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        stepFrames(1, dt);
        waitBriefly();
    }
    return pred();
}

}  // namespace testsupport
