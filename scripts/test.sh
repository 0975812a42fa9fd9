#!/usr/bin/env bash
# Set-up, builds and every test, in three trees: a Debug and a Release build with the default
# compiler (GCC), the Release tests including a smoke run of every benchmark; a Debug build with
# clang under AddressSanitizer and UBSan (clang's UBSan checks float-to-integer casts too), which
# also holds the fuzz harnesses for the short fuzz runs at the end. Every test runs once: a test
# that fails is a fault to find, never retried.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
started=$SECONDS
jobs=$(nproc 2>/dev/null || echo 4)
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Debug "${launcher[@]}"
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release "${launcher[@]}"
cmake --build build-release -j "$jobs"
ctest --test-dir build-release --output-on-failure -j "$jobs"

# The sanitizer tree holds the fuzz harnesses too (coverage instrumentation for libFuzzer).
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DGH_SANITIZE=ON -DGH_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DGH_FUZZ=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

# Short fuzz runs of every harness of outside input, in the sanitizer tree.
GH_FUZZ_BUILD=build-asan scripts/fuzz.sh 15
echo "test: passed in $((SECONDS - started)) s"
