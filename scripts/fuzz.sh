#!/usr/bin/env bash
# Short libFuzzer runs of every harness of outside input (needs clang): ./scripts/fuzz.sh [seconds each]
# Each starts from its seed folder and a corpus kept in build-fuzz/corpus; a crash, sanitizer report
# or time-out fails the script and leaves the input in build-fuzz/crashes. Ends with each harness's
# runs and time. GH_FUZZ_BUILD=DIR uses a clang tree configured already with GH_FUZZ=ON and
# -fsanitize=fuzzer-no-link (the test command's sanitizer tree) instead of build-fuzz. The inputs a
# run finds join the seeds the tests replay with: PROGRAM -merge=1 SEEDS BUILD/corpus/NAME.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, skipped"
  exit 0
fi
jobs=$(nproc 2>/dev/null || echo 4)
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# name, program, seeds, longest input
harnesses=(
  "room_frame tests/modules/ddz_classes/protocol/room_frame_fuzz tests/fixtures/room_frames 4096"
  "gif tests/fuzz/gif_fuzz tests/fixtures/gifs 4096"
  "cce_layout tests/fuzz/cce_layout_fuzz tests/fixtures/cce_layouts 8192"
  "holdem_message tests/fuzz/holdem_message_fuzz tests/fixtures/holdem_messages 4096"
  "service_reply tests/fuzz/service_reply_fuzz tests/fixtures/service_replies 8192"
  "room_message tests/fuzz/room_message_fuzz tests/fixtures/room_messages 4096"
)
targets=()
for h in "${harnesses[@]}"; do
  read -r name _ <<<"$h"
  targets+=("${name}_fuzz")
done
build=${GH_FUZZ_BUILD:-build-fuzz}
if [ "$build" = build-fuzz ]; then
  cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    "${launcher[@]}" -DGH_FUZZ=ON -DGH_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fsanitize-ignorelist=$PWD/cmake/sanitize-ignore.txt" \
    >/dev/null
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p "$build"/crashes
summary=()
failed=0
for h in "${harnesses[@]}"; do
  read -r name program seeds maxlen <<<"$h"
  corpus=$build/corpus/$name
  log=$build/$name.log
  mkdir -p "$corpus"
  echo "fuzz: $name for ${seconds}s"
  if "$build"/"$program" -max_total_time="$seconds" -max_len="$maxlen" -timeout=30 \
      -artifact_prefix="$build"/crashes/"$name"- "$corpus" "$seeds" >"$log" 2>&1; then
    result=$(grep -E '^Done [0-9]+ runs in [0-9]+ second' "$log" | tail -n 1)
  else
    result="FAILED (see $log)"
    tail -n 40 "$log"
    failed=1
  fi
  summary+=("$name: ${result:-no result}")
done
printf 'fuzz: %s\n' "${summary[@]}"
exit "$failed"
