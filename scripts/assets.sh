#!/usr/bin/env bash
# Remakes the desktop demo's pictures, sheets, fonts and sounds under host/assets from the
# manifest host/assets.txt (the layouts and string tables there are written by hand).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build --target gh_assetgen
build/tools/assetgen/gh_assetgen host/assets.txt host/assets
