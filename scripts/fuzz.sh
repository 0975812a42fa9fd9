#!/usr/bin/env bash
# A short libFuzzer run of the room frame reader (needs clang): ./scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, skipped"
  exit 0
fi
jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DGH_FUZZ=ON -DGH_BENCH=OFF -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" >/dev/null
cmake --build build-fuzz -j "$jobs" --target room_frame_fuzz
corpus=build-fuzz/room_frame_corpus
mkdir -p "$corpus"
build-fuzz/tests/modules/ddz_classes/protocol/room_frame_fuzz -max_total_time="$seconds" -max_len=4096 \
  "$corpus" tests/fixtures/room_frames
