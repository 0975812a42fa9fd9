// Scripted input for the main program: one command a line, run between frames.
//   tap NAME | tap A/B/C   taps the centre of a shown node found by name, or by a path of names
//                          each under the one before; "NAME" is the front-most of that name,
//                          "NAME[n]" the n-th in draw order, "#TAG" a node by tag; waits
//                          until there is one and it has not moved since the frame before
//                          (a node that keeps moving: up to a second)
//   touch X Y              taps a point in design space
//   key back               presses and releases the back key
//   wait SECONDS           lets that much simulated time pass
//   until TEXT             waits for a log line containing TEXT (logged after the last match)
//   expect-scene LAYOUT    waits until the running scene is that layout
//   screenshot FILE        captures the running scene into FILE
// Blank lines and lines starting with "#" are skipped. Waiting commands (tap, until,
// expect-scene) give up after a budget of frames and pace those frames at real time; a failed
// command ends the script with a message naming its line.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace host {

class ScriptRunner {
  public:
    enum class State { Running, Done, Failed };

    ScriptRunner();
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Reads the script; false (with error()) when it cannot be read or a line is not a command.
    bool load(const std::string& path);
    bool parse(const std::string& text, const std::string& name = "script");

    // Called once before each frame with the frame's delta; runs commands until one has to
    // wait for later frames.
    State step(float dt);
    State state() const { return state_; }
    const std::string& error() const { return error_; }

    // Frames a waiting command may take (at the frame delta) before it fails.
    void setFrameBudget(int frames) { budget_ = frames; }
    // A waiting command's frames take real time (the frame delta each), also in fast mode: the
    // servers on the other side of the sockets keep real time.
    void setRealTimeWaits(bool on) { realTimeWaits_ = on; }

    struct Command {
        int line = 0;
        std::string verb;
        std::string argument;
        std::vector<std::string> words;
    };

  private:
    bool runOne(const Command& c, float dt, bool& finished);
    void fail(const Command& c, const std::string& why);
    bool findLine(const std::string& text);

    std::vector<Command> commands_;
    std::string name_;
    size_t next_ = 0;
    State state_ = State::Running;
    std::string error_;
    int budget_ = 7200;
    bool realTimeWaits_ = true;
    int waited_ = 0;        // frames the current command has waited
    float waitedTime_ = 0;  // simulated time of a "wait", or of a "tap" on a moving node
    bool started_ = false;  // the current command has run its first step
    const void* tapNode_ = nullptr;  // a "tap"'s node and its centre at the last step
    float tapX_ = 0, tapY_ = 0;

    int sink_ = -1;
    std::mutex linesMutex_;
    std::vector<std::string> lines_;
    size_t cursor_ = 0;  // first line an "until" may match
};

// Logs every missing resource the engine reports, once per kind and name:
// "missing resource KIND NAME".
void logMissingResources();

// The layout a scene was loaded from ("" when unknown).
std::string sceneLayout();

// Captures the running scene into the file; false when there is no scene or it cannot be written.
bool captureScene(const std::string& path);

// A path relative to the working directory made absolute (unchanged when empty or absolute).
std::string absolutePath(const std::string& path);

}  // namespace host
