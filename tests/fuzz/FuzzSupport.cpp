#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/ui/Widget.h"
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

std::vector<engine::Node*> pressableWidgets() {
    std::vector<engine::Node*> out;
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return out;
    scene->visit([&](engine::Node* n) {
        auto* w = dynamic_cast<engine::ui::Widget*>(n);
        if (w && w->isTouchEnabled() && w->isEnabled() && w->isVisibleInTree()) out.push_back(n);
    });
    return out;
}

bool press(const std::string& which) {
    engine::Node* target = nullptr;
    if (!which.empty() && which.size() <= 9 && which.find_first_not_of("0123456789") == std::string::npos) {
        std::vector<engine::Node*> widgets = pressableWidgets();
        if (!widgets.empty()) target = widgets[std::stoul(which) % widgets.size()];
    } else if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) {
        scene->visit([&](engine::Node* n) {
            if (!target && n->getName() == which) target = n;
        });
    }
    const bool tapped = engine::input::tapNode(target);
    stepFrames(1);
    return tapped;
}

}  // namespace fuzzsupport
