#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
bash scripts/package.sh
build="${T17K_BUILD_DIR:-build}"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# Further stages of CI: the whole suite again under ASan + UBSan, and every
# fuzz target on its corpus, as many at once as there are cores, within four
# minutes in all. T17K_QUICK=1 leaves them out.
if [ "${T17K_QUICK:-0}" != 1 ]; then
  bash scripts/sanitize.sh
  bash scripts/fuzz.sh --budget 240
fi
