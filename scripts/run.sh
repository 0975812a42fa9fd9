#!/usr/bin/env bash
# Set-up, build and run the main program; arguments go to the program (see --help). The desktop
# demo assets in host/assets are used unless --assets names others.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build -j "$jobs" --target gamehall_host
exec build/host/gamehall_host --assets host/assets "$@"
