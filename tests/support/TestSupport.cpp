#include "tests/support/TestSupport.h"

#include <ftw.h>
#include <signal.h>
#include <sys/resource.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Input.h"
#include "engine/UserDefault.h"

namespace testsupport {

std::string makeTempDir(const std::string& prefix) {
    const char* base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    char* p = mkdtemp(buf.data());
    return p ? std::string(p) + "/" : std::string();
}

void removeTree(const std::string& path) {
    if (path.empty()) return;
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

void EngineTest::SetUp() {
    writable_ = makeTempDir("gh-test-");
    engine::FileUtils::getInstance()->setWritablePath(writable_);
    engine::FileUtils::getInstance()->setSearchPaths({});
    engine::UserDefault::destroyInstance();
    engine::Director::getInstance()->reset();
    engine::input::resetTouches();
}

void EngineTest::TearDown() {
    engine::Director::getInstance()->reset();
    engine::input::resetTouches();
    engine::UserDefault::destroyInstance();
    removeTree(writable_);
}

}  // namespace testsupport
