// Shared set-up of the fuzz harnesses: one private writable directory per process, quiet logs,
// and a fresh engine for every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

}  // namespace fuzzsupport
