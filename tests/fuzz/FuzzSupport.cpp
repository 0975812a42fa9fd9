/*
 * Keeps what the fuzz harnesses share for the life of the process: one lazily made directory, the
 * log switch and the reset run around each input.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "tests/support/TestSupport.h"

namespace fuzzsupport {

const std::string& workDir() {
    struct Dir {
        std::string path = testsupport::makeTempDir("gh-fuzz-");
        ~Dir() { testsupport::removeTree(path); }
    };
    // Built by the first call and destroyed at normal exit, which removes the tree; until then the
    // returned reference stays valid.
    static const Dir dir;
    return dir.path;
}

void quiet() {
    // FUZZ_LOG=1 keeps the log, to see what an input did.
    const char* keep = std::getenv("FUZZ_LOG");
    engine::setLogToStderr(keep && *keep == '1');
    engine::FileUtils::getInstance()->setWritablePath(workDir());
}

void freshEngine() {
    engine::Director::getInstance()->reset();
    engine::input::resetTouches();
    engine::UserDefault::destroyInstance();
}

void stepFrames(int n, float dt) {
    testsupport::stepFrames(n, dt);
}

// "a\n\nb" gives "a", "" and "b", while "a\n" gives only "a", as an empty tail is dropped.
std::vector<std::string> lines(const uint8_t* data, size_t size) {
    std::vector<std::string> out;
    std::string line;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            out.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(data[i]);
        }
    }
    if (!line.empty()) out.push_back(line);
    return out;
}

}  // namespace fuzzsupport
