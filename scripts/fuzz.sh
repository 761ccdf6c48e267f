#!/usr/bin/env bash
# Builds the fuzz targets with clang (ASan + UBSan + libFuzzer) into build-fuzz/
# (or $T17K_FUZZ_BUILD_DIR) and runs them, as many at once as there are cores
# ($T17K_JOBS), each for SECONDS (default 60) with the longest input its files
# have in real use (fuzz/CMakeLists.txt), on its corpus: the seeds in
# fuzz/corpus/<name>/ and what earlier runs added in build-fuzz/fuzz-corpus/.
# Reports per target executions, executions a second (of wall time and of its
# own processor time), coverage (cov, ft) and
# findings; exits non-zero when a target found something (the input is kept
# under build-fuzz/findings/) that fuzz/known-findings.txt does not list as
# known and open.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]        e.g. bash scripts/fuzz.sh 30 ini_document
#   bash scripts/fuzz.sh --budget SECONDS [TARGET...] all targets within about SECONDS of wall time
#   T17K_FUZZ_MERGE=1 bash scripts/fuzz.sh ...        afterwards adds to fuzz/corpus/ the inputs that
#                                                     reach new coverage (-merge=1), to commit
set -euo pipefail
cd "$(dirname "$0")/.."
budget=""
if [ "${1:-}" = "--budget" ]; then
  budget="$2"
  shift 2
  seconds=""
else
  seconds="${1:-60}"
  shift || true
fi
build="${T17K_FUZZ_BUILD_DIR:-build-fuzz}"

bash scripts/setup.sh
source scripts/compile-setup.sh
# (targets at once: one a core)
running_jobs="${T17K_JOBS:-$cores}"
flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DT17K_DEBUG_INFO="${T17K_DEBUG_INFO:-ON}" \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" -DT17K_BUILD_TESTS=OFF -DT17K_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target t17k_fuzz

# targets.txt: one "name max_len" a line.
declare -A max_len=()
all=()
while read -r name len; do
  [ -n "$name" ] || continue
  all+=("$name")
  max_len[$name]=$len
done < "$build/fuzz/targets.txt"
if [ $# -gt 0 ]; then targets=("$@"); else targets=("${all[@]}"); fi
for name in "${targets[@]}"; do
  [ -n "${max_len[$name]:-}" ] || { echo "fuzz: no target $name (see $build/fuzz/targets.txt)" >&2; exit 2; }
done
if [ -n "$budget" ]; then
  # Rounds of $running_jobs targets at once share the budget.
  rounds=$(( (${#targets[@]} + running_jobs - 1) / running_jobs ))
  seconds=$(( budget / rounds ))
  [ "$seconds" -ge 10 ] || seconds=10
fi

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
# One target: its corpus, its run, its status in fuzz-logs/<name>.status.
run_target() {
  local name=$1 corpus="$build/fuzz-corpus/$1" log="$build/fuzz-logs/$1.log" dict=() status=0
  mkdir -p "$corpus"
  [ -d "fuzz/corpus/$name" ] && cp -n fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null || true
  [ -f "fuzz/$name.dict" ] && dict=("-dict=fuzz/$name.dict")
  /usr/bin/time -f '%U %S' -o "$build/fuzz-logs/$1.cpu" nice "$build/fuzz/fuzz_$name" "$corpus" "${dict[@]}" -max_len="${max_len[$name]}" \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$name-" >"$log" 2>&1 || status=$?
  echo "$status" > "$build/fuzz-logs/$name.status"
}

running=0
for name in "${targets[@]}"; do
  rm -f "$build/fuzz-logs/$name.status"
  run_target "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$running_jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=0
passed=0
known_count=0
# exec/s is libFuzzer's, over wall time; exec/cpu-s counts the target's own
# processor time only, so that a loaded machine does not lower it.
printf '%-16s %12s %10s %11s %7s %7s  %s\n' target executions 'exec/s' 'exec/cpu-s' cov ft result
for name in "${targets[@]}"; do
  log="$build/fuzz-logs/$name.log"
  status=$(cat "$build/fuzz-logs/$name.status" 2>/dev/null || echo 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  per_cpu=$(awk -v runs="${runs:-0}" 'NF == 2 && $1 + $2 > 0 { printf "%d", runs / ($1 + $2) }' \
    "$build/fuzz-logs/$name.cpu" 2>/dev/null)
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
  printf '%-16s %12s %10s %11s %7s %7s  %s\n' "$name" "${runs:-?}" "${speed:-?}" "${per_cpu:-?}" "${cov:-?}" "${ft:-?}" \
    "$result"
done
# Targets that ended in a known, open finding count as skipped.
echo "fuzz: $passed passed, $failed failed, $known_count skipped ($seconds s a target, $running_jobs at once)"

# The committed corpus stays small: of what the runs added, only inputs up to
# 4 KB that reach coverage the corpus lacks (the real-size seeds are there).
if [ "${T17K_FUZZ_MERGE:-0}" = 1 ]; then
  for name in "${targets[@]}"; do
    mkdir -p "fuzz/corpus/$name"
    before=$(ls "fuzz/corpus/$name" | wc -l)
    candidates=$(mktemp -d)
    find "$build/fuzz-corpus/$name" -type f -size -4097c -exec cp {} "$candidates"/ \;
    "$build/fuzz/fuzz_$name" -merge=1 -max_len="${max_len[$name]}" "fuzz/corpus/$name" \
      "$candidates" >"$build/fuzz-logs/$name.merge.log" 2>&1 || true
    rm -rf "$candidates"
    echo "corpus $name: $before -> $(ls "fuzz/corpus/$name" | wc -l) inputs"
  done
  du -sh fuzz/corpus
fi
[ "$failed" -eq 0 ]
