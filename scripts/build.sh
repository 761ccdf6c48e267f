#!/usr/bin/env bash
# Configures and builds everything into build/ (or $T17K_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${T17K_BUILD_DIR:-build}"
jobs="${T17K_JOBS:-$(nproc)}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DT17K_DEBUG_INFO="${T17K_DEBUG_INFO:-ON}" >/dev/null
cmake --build "$build" -j "$jobs"
