#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. At the end (also
# after a failure) it prints how long each stage took.
set -euo pipefail
cd "$(dirname "$0")/.."

stage_names=()
stage_seconds=()
print_stage_times() {
  local status=$?
  [ ${#stage_names[@]} -eq 0 ] && return
  echo
  echo "Stage times (s):"
  local i
  for i in "${!stage_names[@]}"; do
    printf '  %-28s %6s\n' "${stage_names[$i]}" "${stage_seconds[$i]}"
  done
  printf '  %-28s %6s\n' "whole run" "$SECONDS"
  return $status
}
trap print_stage_times EXIT

stage() {
  local name="$1"
  shift
  local started=$SECONDS
  stage_names+=("$name")
  stage_seconds+=("…")
  local index=$((${#stage_names[@]} - 1))
  "$@"
  stage_seconds[$index]=$((SECONDS - started))
}

build="${T17K_BUILD_DIR:-build}"
# CI's builds only have to pass: no debug information (a third of the
# compile time).
if [ "${CI:-}" = true ]; then export T17K_DEBUG_INFO="${T17K_DEBUG_INFO:-OFF}"; fi
stage "setup (packages)" bash scripts/setup.sh
stage "build" bash scripts/build.sh
stage "package" bash scripts/package.sh
stage "tests" ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# Further stages of CI: the whole suite again under ASan + UBSan, every fuzz
# target on its corpus (as many at once as there are cores, within four
# minutes in all), and the package on a clean Debian root (root only).
# T17K_QUICK=1 leaves them out.
if [ "${T17K_QUICK:-0}" != 1 ]; then
  stage "sanitizer suite" bash scripts/sanitize.sh
  stage "fuzz" bash scripts/fuzz.sh --budget 240
  if [ "$(id -u)" -eq 0 ]; then
    stage "package check" bash scripts/package-check.sh
  else
    echo "package check left out: scripts/package-check.sh needs root"
  fi
fi
