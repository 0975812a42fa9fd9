// Shared test helpers: a fresh engine state and a private writable directory per test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include <set>
#include <string>
#include <utility>
#include <vector>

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

// A resource the code asks for and does not find fails the running test (each kind and name
// once), while a MissingResourceCheck is on. Scene fixtures turn it on (EngineTest does when
// failOnMissingResources() says so); a test about missing resources holds an
// AllowMissingResources, which records them instead.
class MissingResourceCheck {
  public:
    MissingResourceCheck();
    ~MissingResourceCheck();
    MissingResourceCheck(const MissingResourceCheck&) = delete;
    MissingResourceCheck& operator=(const MissingResourceCheck&) = delete;
};

class AllowMissingResources {
  public:
    AllowMissingResources();
    ~AllowMissingResources();
    AllowMissingResources(const AllowMissingResources&) = delete;
    AllowMissingResources& operator=(const AllowMissingResources&) = delete;
    // (kind, name) of each resource asked for and not found while this lived.
    std::vector<std::pair<std::string, std::string>> missed() const;
    bool missed(const std::string& kind, const std::string& name) const;
};

// Resets the director, the settings store and the search paths, and gives the test a fresh
// writable directory.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Scene fixtures whose fixtures hold every resource their code asks for say true.
    virtual bool failOnMissingResources() const { return false; }
    std::string writable_;
    std::unique_ptr<MissingResourceCheck> missingCheck_;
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
