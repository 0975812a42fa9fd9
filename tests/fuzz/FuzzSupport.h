// Shared set-up of the fuzz harnesses: one private writable directory per process, quiet logs,
// and a fresh engine for every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace fuzzsupport {

// The process's writable directory (ends in "/"), made on first use and removed at exit.
const std::string& workDir();
// Logging off (each input would print hundreds of lines) unless FUZZ_LOG=1, the writable
// directory set.
void quiet();
// The director, touches and settings reset, as at the start of a run.
void freshEngine();
void stepFrames(int n, float dt = 1.0f / 60);
// The input cut into lines (a last line without its newline included).
std::vector<std::string> lines(const uint8_t* data, size_t size);
// The widgets of the running scene a touch can reach (shown, enabled, listening), in the
// scene's order.
std::vector<engine::Node*> pressableWidgets();
// Taps the first node of the running scene named so, or for a decimal number the pressable widget
// of that index (modulo their count), with a frame stepped after; false when there is none.
bool press(const std::string& which);

}  // namespace fuzzsupport
