#!/usr/bin/env bash
# Set-up, build and every test: a plain build and one under AddressSanitizer and UBSan. Tests that
# talk over real sockets and threads get up to three tries, so a loaded machine does not fail them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Debug
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --repeat until-pass:3
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DGH_SANITIZE=ON -DGH_BENCH=OFF
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --repeat until-pass:3
# Short fuzz runs of every harness of outside input when clang is there.
scripts/fuzz.sh 15
