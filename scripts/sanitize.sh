#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (g++)
# into build-asan/ (or $T17K_ASAN_BUILD_DIR) and runs the whole test suite
# there. Any report fails the test it came from; leaks inside third-party
# libraries are suppressed by scripts/sanitizer-leaks.supp, ours are not.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${T17K_ASAN_BUILD_DIR:-build-asan}"
bash scripts/setup.sh
source scripts/compile-setup.sh
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# -O1, as AddressSanitizer advises: reports as clear, less than half of
# -O2's compile time.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DT17K_DEBUG_INFO="${T17K_DEBUG_INFO:-ON}" -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DT17K_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
# intercept_strndup=0: libxkbcommon-x11 (the xcb platform's keymap, when a
# test runs a program on an X display) hands strndup a length past its buffer
# and stops at the terminating byte; the interceptor reads the whole length.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:intercept_strndup=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitizer-leaks.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
ctest --test-dir "$build" --output-on-failure -j "${T17K_TEST_JOBS:-$cores}"
