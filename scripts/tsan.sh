#!/usr/bin/env bash
# ThreadSanitizer run of the link tests: the virtual station serves from a
# thread of its own while the tests and the programs' links talk to it.
# Builds with clang into build-tsan/ (or $T17K_TSAN_BUILD_DIR). Not in CI:
# clang 14's TSan breaks on fork, so the tests that start programs (cli_*,
# the window tests that run LibreOffice, the link doctor's) are left out.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${T17K_TSAN_BUILD_DIR:-build-tsan}"
jobs="${T17K_JOBS:-$(nproc)}"
bash scripts/setup.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" -DT17K_BUILD_BENCH=OFF -DT17K_BUILD_FUZZ=OFF >/dev/null
cmake --build "$build" -j "$jobs"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan-third-party.supp:${TSAN_OPTIONS:-}"
ctest --test-dir "$build" --output-on-failure -j "${T17K_TEST_JOBS:-$jobs}" \
  -R '^(station_|tuner_calibration_station|tuner_tuner_link|tuner_tuning_window_(link|calibration)|programmer_.*(link|port_search))' \
  -E 'link_doctor' "$@"
