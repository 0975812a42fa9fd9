/*
 * Gives each engine test a clean engine and its own writable directory, and turns requests for
 * missing resources into test failures or into a list. The check and allow objects only move
 * counters in one shared, locked state; onMissing, installed as the engine's handler, reads those
 * counters to decide what to do. While an allowance is alive it wins over the checks. EngineTest
 * ties these together around each test.
 */
#include "tests/support/TestSupport.h"

#include <ftw.h>
#include <signal.h>
#include <sys/resource.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Input.h"
#include "engine/MissingResource.h"
#include "engine/UserDefault.h"

namespace testsupport {

std::string makeTempDir(const std::string& prefix) {
    const char* base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
    // mkdtemp overwrites the six X characters in place, so it needs a writable, null-terminated
    // buffer. With TMPDIR unset or empty, the prefix "gh-test-" gives "/tmp/gh-test-" plus six
    // characters and a slash; a failure gives an empty string.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    char* p = mkdtemp(buf.data());
    return p ? std::string(p) + "/" : std::string();
}

void removeTree(const std::string& path) {
    if (path.empty()) return;
    // FTW_DEPTH visits the contents before their directory, which can only be removed once empty.
    // FTW_PHYS keeps the walk from following symbolic links out of the tree.
    nftw(
        path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

void stepFrames(int n, float dt) {
    for (int i = 0; i < n; ++i) engine::Director::getInstance()->mainLoop(dt);
}

FileSizeLimit::FileSizeLimit(long bytes) {
    // Past the limit a write fails with EFBIG instead of raising SIGXFSZ.
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    ::getrlimit(RLIMIT_FSIZE, &limit);
    saved_ = limit.rlim_cur;
    // Only the soft limit is lowered; the hard limit stays, so the destructor can raise the soft
    // one again without special rights.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit;
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(saved_);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

bool waitBriefly() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

namespace {
// The counters let checks and allowances nest. The lists are cleared when the first object of
// their kind appears, not when the last one goes.
struct MissingState {
    std::mutex lock;
    int checks = 0;
    int allowed = 0;
    std::set<std::pair<std::string, std::string>> failed;  // reported once each
    std::vector<std::pair<std::string, std::string>> missed;
};
MissingState& missingState() {
    static MissingState s;
    return s;
}

void onMissing(const std::string& kind, const std::string& name) {
    MissingState& s = missingState();
    bool fail = false;
    {
        std::lock_guard<std::mutex> g(s.lock);
        if (s.allowed > 0) s.missed.emplace_back(kind, name);
        // The second member of emplace's result is true only for a new pair, so a repeated request
        // for the same resource does not fail the test again.
        if (s.checks > 0 && s.allowed == 0) fail = s.failed.emplace(kind, name).second;
    }
    // The failure is reported after the lock is released, since the mutex is not recursive and a
    // missing resource met while reporting would lock it again.
    if (fail)
        ADD_FAILURE() << "the code asked for the " << kind << " \"" << name
                      << "\", which the fixture does not hold";
}

void installMissingHandler() {
    engine::setMissingResourceHandler(onMissing);
}
}  // namespace

MissingResourceCheck::MissingResourceCheck() {
    MissingState& s = missingState();
    std::lock_guard<std::mutex> g(s.lock);
    if (s.checks++ == 0) s.failed.clear();
    installMissingHandler();
}

MissingResourceCheck::~MissingResourceCheck() {
    MissingState& s = missingState();
    std::lock_guard<std::mutex> g(s.lock);
    --s.checks;
}

AllowMissingResources::AllowMissingResources() {
    MissingState& s = missingState();
    std::lock_guard<std::mutex> g(s.lock);
    if (s.allowed++ == 0) s.missed.clear();
    installMissingHandler();
}

AllowMissingResources::~AllowMissingResources() {
    MissingState& s = missingState();
    std::lock_guard<std::mutex> g(s.lock);
    --s.allowed;
}

std::vector<std::pair<std::string, std::string>> AllowMissingResources::missed() const {
    MissingState& s = missingState();
    std::lock_guard<std::mutex> g(s.lock);
    return s.missed;
}

bool AllowMissingResources::missed(const std::string& kind, const std::string& name) const {
    // missed() locks and returns a copy, so this loop must not hold the lock itself.
    for (const auto& m : missed())
        if (m.first == kind && m.second == name) return true;
    return false;
}

void EngineTest::SetUp() {
    // The check starts before the resets, so a resource they ask for in vain is reported too.
    if (failOnMissingResources()) missingCheck_ = std::make_unique<MissingResourceCheck>();
    writable_ = makeTempDir("gh-test-");
    engine::FileUtils::getInstance()->setWritablePath(writable_);
    engine::FileUtils::getInstance()->setSearchPaths({});
    engine::UserDefault::destroyInstance();
    engine::Director::getInstance()->reset();
    engine::input::resetTouches();
}

// The engine is reset before its directory is deleted, and the check ends last so that it still
// covers the teardown.
void EngineTest::TearDown() {
    engine::Director::getInstance()->reset();
    engine::input::resetTouches();
    engine::UserDefault::destroyInstance();
    removeTree(writable_);
    missingCheck_.reset();
}

}  // namespace testsupport
