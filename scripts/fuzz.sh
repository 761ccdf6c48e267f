#!/usr/bin/env bash
# Builds the fuzz targets with clang (ASan + UBSan + libFuzzer) into build-fuzz/
# (or $T17K_FUZZ_BUILD_DIR) and runs each for SECONDS (default 60) on a copy of
# its seed corpus. Reports executions and findings per target; exits non-zero
# when a target found something (the input is kept under build-fuzz/findings/)
# that fuzz/known-findings.txt does not list as known and open.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]     e.g. bash scripts/fuzz.sh 30 ini_document
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
build="${T17K_FUZZ_BUILD_DIR:-build-fuzz}"
jobs="${T17K_JOBS:-$(nproc)}"

bash scripts/setup.sh
flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" -DT17K_BUILD_TESTS=OFF -DT17K_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target t17k_fuzz

if [ $# -gt 0 ]; then targets=("$@"); else mapfile -t targets < "$build/fuzz/targets.txt"; fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitizer-leaks.supp:${LSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=offscreen
# The reason of the first line of fuzz/known-findings.txt that the log matches.
known_finding() {
  local target=$1 log=$2 name patterns why pattern all
  while IFS='|' read -r name patterns why; do
    [ "$name" = "$target" ] || continue
    all=1
    while read -r pattern; do
      grep -Eq -- "$pattern" "$log" || { all=0; break; }
    done < <(sed 's/ && /\n/g' <<<"$patterns")
    if [ "$all" -eq 1 ]; then echo "$why"; return; fi
  done < <(grep -v '^#' fuzz/known-findings.txt)
}

mkdir -p "$build/findings" "$build/fuzz-logs"
failed=0
passed=0
known_count=0
printf '%-16s %12s %10s  %s\n' target executions 'exec/s' result
for name in "${targets[@]}"; do
  corpus="$build/fuzz-corpus/$name"
  mkdir -p "$corpus"
  [ -d "fuzz/corpus/$name" ] && cp -n fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null || true
  log="$build/fuzz-logs/$name.log"
  dict=()
  [ -f "fuzz/$name.dict" ] && dict=("-dict=fuzz/$name.dict")
  status=0
  "$build/fuzz/fuzz_$name" "$corpus" "${dict[@]}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$name-" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  if [ "$status" -eq 0 ]; then
    result="no finding"
    passed=$((passed + 1))
  else
    known=$(known_finding "$name" "$log")
    if [ -n "$known" ]; then
      result="known, open: $known"
      known_count=$((known_count + 1))
    else
      result="FINDING (see $log)"
      failed=$((failed + 1))
    fi
  fi
  printf '%-16s %12s %10s  %s\n' "$name" "${runs:-?}" "${speed:-?}" "$result"
done
# Targets that ended in a known, open finding count as skipped.
echo "fuzz: $passed passed, $failed failed, $known_count skipped"
[ "$failed" -eq 0 ]
