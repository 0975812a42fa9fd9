#include "host/ScriptRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/IMEDispatcher.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/MissingResource.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Transition.h"
#include "engine/ui/Text.h"
#include "framework/cce/CCEReader.h"

namespace host {

namespace {

std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

std::string trim(const std::string& s) {
    // "\r" counts as blank, so scripts with Windows line ends parse the same.
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool number(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // The whole word has to be consumed: "3s" is refused because parsing stops at "s". The empty
    // word needs its own test, since there the end is reached at once.
    return !s.empty() && end && *end == '\0';
}

// The shown node of that name under root: "name" the front-most (the last in draw order),
// "name[n]" the n-th in draw order; "#TAG" and "#TAG[n]" the same by tag.
engine::Node* findShown(engine::Node* root, const std::string& spec) {
    std::string name = spec;
    // Zero means that no index was given. "row[2]" becomes name "row" and nth 2, and "#7[2]" the
    // second node with tag 7.
    long nth = 0;
    size_t open = spec.find('[');
    if (open != std::string::npos && spec.back() == ']') {
        name = spec.substr(0, open);
        nth = std::strtol(spec.c_str() + open + 1, nullptr, 10);
        // Rejects "[0]", negative and non-numeric indexes; a zero let through would be taken for
        // "front-most".
        if (nth < 1) return nullptr;
    }
    engine::Node* found = nullptr;
    long seen = 0;
    if (!root) return nullptr;
    // "#TAG": a node of that tag (nodes made in code often have no name)
    bool byTag = name.size() > 1 && name[0] == '#';
    int tag = byTag ? static_cast<int>(std::strtol(name.c_str() + 1, nullptr, 10)) : 0;
    // The visit runs over the whole tree. Without an index each match overwrites the one before,
    // which leaves the last drawn. The root itself is skipped, so "A/A" needs one A beneath
    // another.
    root->visit([&](engine::Node* n) {
        if (n == root || !n->isRunning() || !n->isVisibleInTree()) return;
        if (byTag ? n->getTag() != tag : n->getName() != name) return;
        ++seen;
        if (nth == 0 || seen == nth) found = n;
    });
    return nth == 0 || seen >= nth ? found : nullptr;
}

// A path of names: each one found under the one before.
engine::Node* findPath(const std::string& path) {
    engine::Node* at = engine::Director::getInstance()->getRunningScene();
    // For "A/B", of length 3, pos goes 0, 2, 4 and the loop ends past the length. A segment that
    // is not found makes at null and ends it early.
    size_t pos = 0;
    while (at && pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        at = findShown(at, path.substr(pos, slash - pos));
        pos = slash + 1;
    }
    return at;
}

// The runner's echo of each command it has run.
constexpr const char* kEchoTag = "script";
// The id of the script's touches.
constexpr int kTouchId = 0;

bool isUnder(const engine::Node* n, const engine::Node* ancestor) {
    for (; n; n = n->getParent())
        if (n == ancestor) return true;
    return false;
}

// A node as a failure names it: its path of names from the scene ("#TAG" for a node without a
// name), with its kind.
std::string describe(const engine::Node* n) {
    if (!n) return "a node that is gone";
    std::string path;
    for (const engine::Node* at = n; at && at->getParent(); at = at->getParent()) {
        std::string part = at->getName();
        if (part.empty()) {
            if (at != n) continue;
            part = "#" + std::to_string(at->getTag());
        }
        path = path.empty() ? part : part + "/" + path;
    }
    return std::string(n->kindName()) + " " + path;
}

// The argument as the runner shows it: typed text is not shown (it can be a password).
std::string shownArgument(const ScriptRunner::Command& c) {
    if (c.verb != "type") return c.argument;
    auto* field = c.words.size() >= 2 ? dynamic_cast<engine::ui::TextField*>(findPath(c.words[0])) : nullptr;
    const size_t typed = field ? trim(c.argument.substr(c.words[0].size())).size() : c.argument.size();
    return (field ? c.words[0] + " " : std::string()) + "(" + std::to_string(typed) + " bytes of text)";
}

}  // namespace

void logMissingResources() {
    // The handler shares ownership of the set, which therefore lives as long as the handler does.
    auto seen = std::make_shared<std::pair<std::mutex, std::set<std::string>>>();
    engine::setMissingResourceHandler([seen](const std::string& kind, const std::string& name) {
        {
            std::lock_guard<std::mutex> lock(seen->first);
            // insert() reports whether the pair is new; a repeat returns here without logging. The
            // lock is released before the log call below.
            if (!seen->second.insert(kind + " " + name).second) return;
        }
        engine::logTag("host", "missing resource %s %s", kind.c_str(), name.c_str());
    });
}

std::string sceneLayout() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // While a transition is the running scene there is no layout to report, so expect-scene keeps
    // waiting until the transition is over.
    if (!scene || dynamic_cast<engine::TransitionScene*>(scene)) return "";
    auto fileOf = [](engine::Node* n) -> std::string {
        auto* reader = dynamic_cast<cce::CCEReader*>(n->getUserObject());
        return reader ? reader->getFile() : "";
    };
    std::string file = fileOf(scene);
    if (!file.empty()) return file;
    // The layout may hang on a child instead of the scene. Only direct children are looked at, and
    // the first with a layout wins.
    for (engine::Node* child : scene->getChildren()) {
        file = fileOf(child);
        if (!file.empty()) return file;
    }
    return "";
}

bool captureScene(const std::string& path) {
    if (engine::Director::getInstance()->getRunningScene() == nullptr) return false;
    // A relative name is the working directory's, as on the command line.
    return engine::utils::captureScreen(nullptr, absolutePath(path));
}

std::string absolutePath(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    // The path is tidied as text, without touching the disk: in /work, "shots/../a.png" becomes
    // "/work/a.png". If the working directory cannot be resolved, the input comes back unchanged.
    return ec ? path : full.lexically_normal().string();
}

ScriptRunner::ScriptRunner() {
    sink_ = engine::addLogSink([this](const std::string& tag, const std::string& line) {
        if (tag == kEchoTag) return;  // the runner's own lines are never waited for
        std::lock_guard<std::mutex> lock(linesMutex_);
        lines_.push_back(line);
    });
}

ScriptRunner::~ScriptRunner() {
    engine::removeLogSink(sink_);
}

bool ScriptRunner::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error_ = "script " + path + ": cannot be read";
        state_ = State::Failed;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str(), path);
}

bool ScriptRunner::parse(const std::string& text, const std::string& name) {
    name_ = name;
    commands_.clear();
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        std::string s = trim(raw);
        if (s.empty() || s[0] == '#') continue;
        Command c;
        c.line = line;
        size_t blank = s.find_first_of(" \t");
        c.verb = s.substr(0, blank);
        c.argument = blank == std::string::npos ? "" : trim(s.substr(blank));
        c.words = splitWords(c.argument);
        double d = 0;
        std::string bad;
        if (c.verb == "tap" || c.verb == "until" || c.verb == "expect-scene" || c.verb == "screenshot" ||
            c.verb == "type") {
            if (c.argument.empty()) bad = c.verb + " needs an argument";
        } else if (c.verb == "touch") {
            double y = 0;
            if (c.words.size() != 2 || !number(c.words[0], d) || !number(c.words[1], y))
                bad = "touch needs two numbers";
        } else if (c.verb == "key") {
            if (c.argument != "back") bad = "key knows only \"back\"";
        } else if (c.verb == "wait") {
            if (c.words.size() != 1 || !number(c.words[0], d) || d < 0)
                bad = "wait needs a number of seconds";
        } else {
            bad = "unknown command \"" + c.verb + "\"";
        }
        if (!bad.empty()) {
            error_ = name_ + ":" + std::to_string(line) + ": " + bad;
            state_ = State::Failed;
            return false;
        }
        commands_.push_back(c);
    }
    next_ = 0;
    begun_ = false;
    state_ = State::Running;
    return true;
}

void ScriptRunner::fail(const Command& c, const std::string& why) {
    error_ = name_ + ":" + std::to_string(c.line) + ": " + c.verb + " " + shownArgument(c) + ": " + why;
    state_ = State::Failed;
}

bool ScriptRunner::findLine(const std::string& text) {
    std::lock_guard<std::mutex> lock(linesMutex_);
    for (size_t i = cursor_; i < lines_.size(); ++i) {
        if (lines_[i].find(text) != std::string::npos) {
            // The next search starts behind the matched line, and lines skipped on the way are not
            // looked at again. A search without a match leaves the cursor alone, so no line is
            // missed between frames.
            cursor_ = i + 1;
            return true;
        }
    }
    return false;
}

void ScriptRunner::finish(const Command& c) {
    engine::logTag(kEchoTag, "%s:%d %s %s", name_.c_str(), c.line, c.verb.c_str(), shownArgument(c).c_str());
    ++next_;
    begun_ = false;
    waited_ = 0;
    waitedTime_ = 0;
    started_ = false;
    tapNode_ = nullptr;
    // a later "until" looks from where the last command that waits for a node or a scene began
    // (an "until" itself moved the cursor past its line); touches, keys, waits and pictures
    // leave the mark where it is, so what they cause in between counts
    std::lock_guard<std::mutex> lock(linesMutex_);
    if (c.verb == "tap" || c.verb == "type" || c.verb == "expect-scene")
        cursor_ = std::max(cursor_, commandMark_);
}

ScriptRunner::State ScriptRunner::step(float dt) {
    while (state_ == State::Running) {
        if (next_ >= commands_.size()) {
            state_ = State::Done;
            break;
        }
        const Command& c = commands_[next_];
        if (!begun_) {
            begun_ = true;
            waitStart_ = std::chrono::steady_clock::now();
            std::lock_guard<std::mutex> lock(linesMutex_);
            commandMark_ = lines_.size();
        }
        bool finished = false;
        if (!runOne(c, dt, finished)) break;  // failed
        if (!finished) {
            // waits for later frames: a budget of frames, but no give-up before the wall floor
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - waitStart_).count();
            if (++waited_ > budget_ && wall >= wallFloor_) {
                std::string what = c.verb == "tap" ? "no shown node of that name"
                                   : c.verb == "type"
                                       ? "no shown text field of that name, nor one with the keyboard"
                                   : c.verb == "until" ? "no such log line"
                                                       : "the scene is " + sceneLayout();
                fail(c, what + " within " + std::to_string(budget_) + " frames");
            }
            break;
        }
        finish(c);
    }
    return state_;
}

bool ScriptRunner::tapNode(const Command& c, void* target, float dt, bool& finished) {
    auto* node = static_cast<engine::Node*>(target);
    // a node that moves (a layer sliding in) is tapped once it has stood still for a frame, or
    // after a second of frames
    const engine::Size& size = node->getContentSize();
    const engine::Vec2 at = node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    const bool still = started_ && tapNode_ == node && at.x == tapX_ && at.y == tapY_;
    if (started_) waitedTime_ += dt;
    started_ = true;
    tapNode_ = node;
    tapX_ = at.x;
    tapY_ = at.y;
    if (!still && waitedTime_ < 1.0f) return true;
    char where[64];
    std::snprintf(where, sizeof where, "(%.0f, %.0f)", at.x, at.y);
    auto* director = engine::Director::getInstance();
    const engine::Vec2 origin = director->getVisibleOrigin();
    const engine::Size visible = director->getVisibleSize();
    if (at.x < origin.x || at.y < origin.y || at.x >= origin.x + visible.width ||
        at.y >= origin.y + visible.height) {
        fail(c, std::string("its centre ") + where + " is off the screen");
        return false;
    }
    // the touch goes down where a finger's would; it is let go when the node, a node inside it
    // or one around it took it, and cancelled otherwise
    engine::input::touchDown(at, kTouchId);
    const std::vector<engine::Node*> takers = engine::input::touchTakers(kTouchId);
    bool reached = false;
    for (engine::Node* t : takers)
        if (t && (isUnder(t, node) || isUnder(node, t))) reached = true;
    if (!reached) {
        engine::input::touchCancel(kTouchId);
        engine::Node* front = takers.empty() ? nullptr : takers.front();
        fail(c, takers.empty() ? std::string("nothing takes a touch at ") + where
                               : std::string("covered at ") + where + " by " + describe(front));
        return false;
    }
    engine::input::touchUp(at, kTouchId);
    finished = true;
    return true;
}

bool ScriptRunner::typeInto(const Command& c, float dt, bool& finished) {
    engine::IMEDispatcher* ime = engine::IMEDispatcher::getInstance();
    if (c.words.size() >= 2) {
        engine::Node* named = findPath(c.words[0]);
        auto* field = dynamic_cast<engine::ui::TextField*>(named);
        if (field) {
            bool tapped = false;
            if (!tapNode(c, field, dt, tapped)) return false;
            if (!tapped) return true;
            if (!field->getAttachWithIME()) {
                fail(c, "the text field did not take the keyboard");
                return false;
            }
            engine::input::typeText(trim(c.argument.substr(c.words[0].size())));
            finished = true;
            return true;
        }
    }
    // the text goes to the field that has the keyboard; none yet: waits for one
    if (!ime->getAttached()) return true;
    engine::input::typeText(c.argument);
    finished = true;
    return true;
}

bool ScriptRunner::runOne(const Command& c, float dt, bool& finished) {
    finished = false;
    if (c.verb == "wait") {
        double seconds = std::strtod(c.argument.c_str(), nullptr);
        // this frame's time counts from the second step on
        if (started_) waitedTime_ += dt;
        started_ = true;
        finished = waitedTime_ + dt / 2 >= seconds;
        if (!finished) --waited_;  // a wait has no frame budget of its own
        return true;
    }
    if (c.verb == "tap") {
        // nothing is tapped during a scene change
        if (dynamic_cast<engine::TransitionScene*>(engine::Director::getInstance()->getRunningScene()))
            return true;
        engine::Node* node = findPath(c.argument);
        if (!node) {
            started_ = false;
            waitedTime_ = 0;
            return true;
        }
        return tapNode(c, node, dt, finished);
    }
    if (c.verb == "type") {
        if (dynamic_cast<engine::TransitionScene*>(engine::Director::getInstance()->getRunningScene()))
            return true;
        return typeInto(c, dt, finished);
    }
    if (c.verb == "touch") {
        engine::input::tap(engine::Vec2(static_cast<float>(std::strtod(c.words[0].c_str(), nullptr)),
                                        static_cast<float>(std::strtod(c.words[1].c_str(), nullptr))),
                           kTouchId);
        finished = true;
        return true;
    }
    if (c.verb == "key") {
        engine::input::keyPress(engine::keycode::KEY_BACK);
        engine::input::keyRelease(engine::keycode::KEY_BACK);
        finished = true;
        return true;
    }
    if (c.verb == "until") {
        finished = findLine(c.argument);
        return true;
    }
    if (c.verb == "expect-scene") {
        finished = sceneLayout() == c.argument;
        return true;
    }
    if (c.verb == "screenshot") {
        std::string path = c.argument;
        if (path[0] != '/' && !shotFolder_.empty())
            path = shotFolder_ + (shotFolder_.back() == '/' ? "" : "/") + path;
        if (!captureScene(path)) {
            fail(c, "the screen could not be captured");
            return false;
        }
        finished = true;
        return true;
    }
    fail(c, "unknown command");
    return false;
}

}  // namespace host
