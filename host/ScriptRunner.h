// Scripted input for the main program: one command a line, run between frames.
//   tap NAME | tap A/B/C   taps the centre of a shown node found by name, or by a path of names
//                          each under the one before; "NAME" is the front-most of that name,
//                          "NAME[n]" the n-th in draw order, "#TAG" a node by tag; waits
//                          until there is one and it has not moved since the frame before
//                          (a node that keeps moving: up to a second). The touch goes where a
//                          finger's would: it fails at once when what takes it there is not the
//                          node (or a node inside it or around it), when nothing takes it, or
//                          when the centre is off the screen
//   touch X Y              taps a point in design space
//   key back               presses and releases the back key
//   type TEXT              types the text into the text field that has the keyboard
//   type NAME TEXT         taps the shown text field NAME (as tap does), then types the text
//                          (the first word is a field's name when a shown text field has it)
//   wait SECONDS           lets that much simulated time pass
//   until TEXT             waits for a log line containing TEXT, logged after the last tap,
//                          type or expect-scene began and after the line an earlier until
//                          matched (touch, key, wait and screenshot do not move that point, so
//                          what happens during them counts); the runner's own lines never count
//   expect-scene LAYOUT    waits until the running scene is that layout
//   screenshot FILE        captures the running scene into FILE (a relative name: in the
//                          screenshot folder, see setScreenshotFolder)
// Blank lines and lines starting with "#" are skipped. Waiting commands (tap, type, until,
// expect-scene) give up after a budget of frames of simulated time, and not before a floor of
// wall time has passed (replies over the sockets take real time however fast the frames run);
// a failed command ends the script with a message naming its line.
#pragma once

#include <chrono>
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

    // Frames a waiting command may take before it fails (7200: two minutes at 60 Hz), and the
    // wall time it waits at least before it fails (3 s).
    void setFrameBudget(int frames) { budget_ = frames; }
    void setWallFloor(double seconds) { wallFloor_ = seconds; }
    // Where relative screenshot names go ("": the working directory); the main program sets its
    // --screenshots folder or the writable directory.
    void setScreenshotFolder(const std::string& folder) { shotFolder_ = folder; }

    struct Command {
        int line = 0;
        std::string verb;
        std::string argument;
        std::vector<std::string> words;
    };

  private:
    bool runOne(const Command& c, float dt, bool& finished);
    // A finger's tap on the node once it stands still; false when it failed.
    bool tapNode(const Command& c, void* node, float dt, bool& finished);
    bool typeInto(const Command& c, float dt, bool& finished);
    void fail(const Command& c, const std::string& why);
    bool findLine(const std::string& text);
    void finish(const Command& c);

    std::vector<Command> commands_;
    std::string name_;
    size_t next_ = 0;
    State state_ = State::Running;
    std::string error_;
    int budget_ = 7200;
    double wallFloor_ = 3;
    std::string shotFolder_;
    int waited_ = 0;                                   // frames the current command has waited
    std::chrono::steady_clock::time_point waitStart_;  // wall time of its first step
    float waitedTime_ = 0;           // simulated time of a "wait", or of a "tap" on a moving node
    bool started_ = false;           // the current command has run its first step
    const void* tapNode_ = nullptr;  // a "tap"'s node and its centre at the last step
    float tapX_ = 0, tapY_ = 0;

    int sink_ = -1;
    std::mutex linesMutex_;
    std::vector<std::string> lines_;
    size_t cursor_ = 0;       // first line an "until" may match
    size_t commandMark_ = 0;  // the lines logged when the current command began
    bool begun_ = false;      // the current command has had its first step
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
